/*
 * Translates the text of a saved Jet SELECT query into a SQLite SELECT, or gives the reason it
 * cannot. Tokenize splits the text into names, bracketed names, text literals, #date# literals,
 * numbers and symbols. Translator reads those tokens by recursive descent, from Statement through
 * Query and SelectTerm down the levels of the expression grammar, and builds the SQLite text as it
 * goes. Expr records whether each piece is a column, a text or a number. Functions supplies the
 * rewrite rules for Jet function calls. Each failure throws TranslateError through Fail, and
 * TranslateJetSelect catches it and hands back the message.
 */
#include "JetSql.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "JetCalendar.h"
#include "TextCase.h"

namespace {

// Lowercases each byte with std::tolower, passing it as unsigned char so bytes above 0x7F never
// arrive as negative values; month names, function names and table names in Sources are compared
// through it.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// ---------------------------------------------------------------------------------------
// Dates

const char* const kMonthNames[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

// nMonth must be 1 to 12 because it indexes kDays. Leap years follow the Gregorian rule: 1900
// gives February 28 days and 2000 gives 29.
int DaysInMonth(int nYear, int nMonth)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bLeap = (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
    return nMonth == 2 && bLeap ? 29 : kDays[nMonth - 1];
}

// Splits "12/31/95", "1995-12-31" or "31-Dec-95" into its parts; a month name gives the month.
bool ParseDatePart(const std::string& s, int& nYear, int& nMonth, int& nDay)
{
    // parts starts with one empty string and each separator opens a new one. "12/31/95" gives
    // three parts, separators may be mixed as in "12-31.95", and "12//95" leaves an empty part
    // that is rejected below.
    std::vector<std::string> parts(1);
    for (char c : s) {
        if (c == '/' || c == '-' || c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    // Exactly two separators are required, so "1995-12" fails here.
    if (parts.size() != 3)
        return false;
    int values[3] = {0, 0, 0};
    int nNamedMonth = -1;
    for (int i = 0; i < 3; ++i) {
        const std::string& p = parts[static_cast<size_t>(i)];
        if (p.empty())
            return false;
        if (std::all_of(p.begin(), p.end(), [](unsigned char c) { return std::isdigit(c); })) {
            // At most four digits are allowed, which keeps std::stoi from overflowing.
            if (p.size() > 4)
                return false;
            values[i] = std::stoi(p);
            continue;
        }
        // Only the first three letters are compared, so "December" and "Dec" both give 12. A
        // second part with a name fails, and so does a word that is not a month.
        const std::string strName = Lower(p).substr(0, 3);
        const auto it = std::find(std::begin(kMonthNames), std::end(kMonthNames), strName);
        if (it == std::end(kMonthNames) || nNamedMonth >= 0)
            return false;
        nNamedMonth = i;
        values[i] = static_cast<int>(it - std::begin(kMonthNames)) + 1;
    }
    // Order of the parts: a four-digit first part with no month name means year-month-day
    // ("1995-12-31"). A name in the middle means day-month-year ("31-Dec-95"). All digits
    // otherwise means month-day-year ("12/31/95"). A name in the first or last place is rejected.
    if (parts[0].size() == 4 && nNamedMonth < 0) {
        nYear = values[0];
        nMonth = values[1];
        nDay = values[2];
    } else if (nNamedMonth == 1) {
        nDay = values[0];
        nMonth = values[1];
        nYear = values[2];
    } else if (nNamedMonth < 0) {
        nMonth = values[0];
        nDay = values[1];
        nYear = values[2];
    } else {
        return false;
    }
    // The year's digits are counted in the part that held the year. One or two digits get a
    // century: "95" becomes 1995, "29" becomes 2029 and "30" becomes 1930. A three-digit "095"
    // stays 95 and then fails the year range.
    const size_t nYearDigits = parts[parts[0].size() == 4 && nNamedMonth < 0 ? 0 : 2].size();
    if (nYearDigits <= 2)
        nYear += nYear < 30 ? 2000 : 1900;
    // The month is checked before DaysInMonth runs, so kDays is never indexed out of range.
    // "2/29/1900" fails because 1900 is not a leap year.
    return nMonth >= 1 && nMonth <= 12 && nDay >= 1 && nDay <= DaysInMonth(nYear, nMonth) && nYear >= 100 && nYear <= 9999;
}

// "10:30", "10:30:15", "10:30 PM", "10:30:15PM" as a fraction of a day.
bool ParseTimePart(const std::vector<std::string>& tokens, double& dFraction)
{
    // The tokens are joined without spaces so that "10:30 PM" and "10:30PM" read the same, then
    // lowercased for the am/pm suffix.
    std::string s;
    for (const auto& t : tokens)
        s += t;
    s = Lower(s);
    int nAmPm = 0;
    if (s.size() >= 2 && (s.compare(s.size() - 2, 2, "am") == 0 || s.compare(s.size() - 2, 2, "pm") == 0)) {
        // nAmPm is 1 for am, 2 for pm and 0 when there is no suffix.
        nAmPm = s[s.size() - 2] == 'a' ? 1 : 2;
        s.resize(s.size() - 2);
    }
    int h = 0, m = 0, sec = 0;
    char cTail = 0;
    // The time needs two or three fields. "10" alone gives 1 and fails. A count of 4 means
    // characters follow the seconds. Seconds stay 0 when only hours and minutes are given.
    const int n = std::sscanf(s.c_str(), "%d:%d:%d%c", &h, &m, &sec, &cTail);
    if (n < 2 || n > 3 || m < 0 || m > 59 || sec < 0 || sec > 59)
        return false;
    if (nAmPm != 0) {
        if (h < 1 || h > 12)
            return false;
        // Maps 12-hour clock to 24-hour: 12 AM becomes 0, 12 PM stays 12, 3 PM becomes 15.
        h = h % 12 + (nAmPm == 2 ? 12 : 0);
    }
    if (h < 0 || h > 23)
        return false;
    // Example: 10:30 PM gives (22*3600 + 30*60) / 86400 = 81000 / 86400 = 0.9375.
    dFraction = (h * 3600 + m * 60 + sec) / 86400.0;
    return true;
}

// ---------------------------------------------------------------------------------------
// Tokens

enum class TokenType { End, Name, QuotedName, String, Number, Date, Symbol };

// m_strText holds a name without its brackets, a literal's value with doubled quotes undone, the
// text between the # signs, a number as written, or the symbol itself. The End token's text is
// empty.
struct Token {
    TokenType m_type = TokenType::End;
    std::string m_strText;
};

// Thrown only through Fail and caught in TranslateJetSelect, so it carries every error out of
// Tokenize and Translator.
struct TranslateError {
    std::string m_strMessage;
};

// Marked noreturn, so a switch case that ends in Fail never falls through into the next case.
[[noreturn]] void Fail(const std::string& strMessage)
{
    throw TranslateError{strMessage};
}

// Always appends a final End token. Translator::Peek relies on it so that it never reads past the
// vector.
std::vector<Token> Tokenize(const std::string& s)
{
    std::vector<Token> tokens;
    size_t i = 0;
    const size_t n = s.size();
    // Bytes of 0x80 and above count as name characters, so a UTF-8 letter in an unbracketed name
    // stays in one Name token.
    const auto IsNameChar = [](unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; };
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '[') {
            // A bracketed name runs to the first ], so no name written in brackets can contain ].
            const size_t nEnd = s.find(']', i + 1);
            if (nEnd == std::string::npos)
                Fail("a [name] is not closed");
            tokens.push_back({TokenType::QuotedName, s.substr(i + 1, nEnd - i - 1)});
            i = nEnd + 1;
        } else if (c == '"' || c == '\'') {
            std::string strValue;
            size_t j = i + 1;
            for (;; ++j) {
                if (j >= n)
                    Fail("a text literal is not closed");
                if (s[j] == static_cast<char>(c)) {
                    if (j + 1 < n && s[j + 1] == static_cast<char>(c)) {
                        // Appends one quote and steps over the first of the pair; the loop's ++j
                        // then skips the second.
                        strValue += s[j++];
                        continue;
                    }
                    break;
                }
                strValue += s[j];
            }
            tokens.push_back({TokenType::String, strValue});
            i = j + 1;
        } else if (c == '#') {
            // The text between the # signs is kept raw; Primary parses it into a day count.
            const size_t nEnd = s.find('#', i + 1);
            if (nEnd == std::string::npos)
                Fail("a #date# is not closed");
            tokens.push_back({TokenType::Date, s.substr(i + 1, nEnd - i - 1)});
            i = nEnd + 1;
        } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            size_t j = i;
            while (j < n && std::isdigit(static_cast<unsigned char>(s[j])))
                ++j;
            if (j < n && s[j] == '.')
                for (++j; j < n && std::isdigit(static_cast<unsigned char>(s[j]));)
                    ++j;
            // An exponent is taken only when a digit follows the e and its optional sign. "1.5e-3"
            // is one token, while "2e" ends at 2 and the e becomes a Name.
            if (j < n && (s[j] == 'e' || s[j] == 'E')) {
                size_t k = j + 1;
                if (k < n && (s[k] == '+' || s[k] == '-'))
                    ++k;
                if (k < n && std::isdigit(static_cast<unsigned char>(s[k]))) {
                    while (k < n && std::isdigit(static_cast<unsigned char>(s[k])))
                        ++k;
                    j = k;
                }
            }
            tokens.push_back({TokenType::Number, s.substr(i, j - i)});
            i = j;
        } else if (IsNameChar(c)) {
            size_t j = i;
            while (j < n && IsNameChar(static_cast<unsigned char>(s[j])))
                ++j;
            tokens.push_back({TokenType::Name, s.substr(i, j - i)});
            i = j;
        } else {
            // Two-character operators come before their one-character prefixes, so "<=" is never
            // split into "<" and "=".
            static const char* const kSymbols[] = {"<>", "<=", ">=", "=", "<", ">", "+", "-", "*", "/", "\\", "^",
                                                   "&", "(", ")", ",", ".", "!", ";"};
            const char* pszFound = nullptr;
            for (const char* psz : kSymbols)
                if (s.compare(i, std::strlen(psz), psz) == 0) {
                    pszFound = psz;
                    break;
                }
            if (pszFound == nullptr)
                Fail(std::string("the character '") + static_cast<char>(c) + "' is not Jet SQL");
            tokens.push_back({TokenType::Symbol, pszFound});
            i += std::strlen(pszFound);
        }
    }
    tokens.push_back({TokenType::End, {}});
    return tokens;
}

// ---------------------------------------------------------------------------------------
// Output helpers

std::string QuoteText(const std::string& strText)
{
    // Writes a SQLite text literal with each ' doubled, so O'Brien becomes 'O''Brien'.
    std::string s = "'";
    for (char c : strText)
        s += c == '\'' ? std::string("''") : std::string(1, c);
    return s + "'";
}

// An emitted expression and what it is, as far as the translation needs to know.
struct Expr {
    // Column makes Comparison leave out COLLATE NOCASE, makes SelectList add no Expr alias, and
    // makes OrderBy drop the table in a compound. Text turns + into ||. Number marks numeric
    // literals, dates and True/False.
    enum class Kind { Other, Column, Text, Number };
    std::string m_strSql;
    Kind m_kind = Kind::Other;
};

// Translation of Jet SQL functions into SQLite expressions over the translated arguments.
using FunctionRule = std::function<std::string(const std::vector<Expr>&)>;

// Joins the translated arguments with ", " in their given order.
std::string Args(const std::vector<Expr>& args)
{
    std::string s;
    for (size_t i = 0; i < args.size(); ++i)
        s += (i > 0 ? ", " : "") + args[i].m_strSql;
    return s;
}

// The argument counts are inclusive bounds. FunctionCall checks them before the rule runs, so a
// rule may index a[0] through a[m_nMinArgs - 1] without checks.
struct FunctionSpec {
    size_t m_nMinArgs;
    size_t m_nMaxArgs;
    FunctionRule m_rule;
    // The result is a text, so a following + joins rather than adds.
    bool m_bText = false;
};

// Keeps the arguments and their order and changes only the name, so Len(x) becomes length(x).
FunctionSpec Rename(const char* pszName, size_t nMin, size_t nMax, bool bText = false)
{
    return {nMin, nMax, [strName = std::string(pszName)](const std::vector<Expr>& a) { return strName + "(" + Args(a) + ")"; },
            bText};
}

// Puts the single argument between the two texts, so CStr(x) becomes CAST(x AS TEXT).
FunctionSpec Wrap(const char* pszBefore, const char* pszAfter, bool bText = false)
{
    return {1, 1, [strBefore = std::string(pszBefore), strAfter = std::string(pszAfter)](const std::vector<Expr>& a) {
                return strBefore + a[0].m_strSql + strAfter;
            },
            bText};
}

// The table is built once, on the first call, as a function-local static. Its keys are lower case,
// and FunctionCall lowercases the name it looks up, so Jet names match in any case.
const std::map<std::string, FunctionSpec>& Functions()
{
    static const std::map<std::string, FunctionSpec> functions = [] {
        std::map<std::string, FunctionSpec> m;
        // Functions SQLite (or RegisterJetSqlFunctions) has under another name.
        struct Renamed {
            const char* m_pszJet;
            const char* m_pszSqlite;
            size_t m_nMinArgs;
            size_t m_nMaxArgs;
            bool m_bText;
        };
        static const Renamed kRenamed[] = {
            {"sum", "sum", 1, 1, false},
            {"avg", "avg", 1, 1, false},
            {"count", "count", 1, 1, false},
            {"min", "min", 1, 1, false},
            {"max", "max", 1, 1, false},
            {"abs", "abs", 1, 1, false},
            {"exp", "exp", 1, 1, false},
            {"sin", "sin", 1, 1, false},
            {"cos", "cos", 1, 1, false},
            {"tan", "tan", 1, 1, false},
            {"atn", "atan", 1, 1, false},
            {"log", "ln", 1, 1, false},
            {"sgn", "sign", 1, 1, false},
            {"sqr", "sqrt", 1, 1, false},
            {"int", "floor", 1, 1, false},
            {"fix", "trunc", 1, 1, false},
            {"len", "length", 1, 1, false},
            {"asc", "unicode", 1, 1, false},
            {"instr", "instr", 2, 2, false},
            {"trim", "trim", 1, 1, true},
            {"ltrim", "ltrim", 1, 1, true},
            {"rtrim", "rtrim", 1, 1, true},
            {"ucase", "upper", 1, 1, true},
            {"lcase", "lower", 1, 1, true},
            {"chr", "char", 1, 1, true},
            {"mid", "substr", 2, 3, true},
            {"replace", "replace", 3, 3, true},
            {"first", "jet_first", 1, 1, false},
            {"last", "jet_last", 1, 1, false},
            {"year", "jet_year", 1, 1, false},
            {"month", "jet_month", 1, 1, false},
            {"day", "jet_day", 1, 1, false},
            {"hour", "jet_hour", 1, 1, false},
            {"minute", "jet_minute", 1, 1, false},
            {"second", "jet_second", 1, 1, false},
            {"weekday", "jet_weekday", 1, 2, false},
            {"date", "jet_date", 0, 0, false},
            {"now", "jet_now", 0, 0, false},
            {"time", "jet_time", 0, 0, false},
            {"dateserial", "jet_dateserial", 3, 3, false},
            {"timeserial", "jet_timeserial", 3, 3, false},
            {"datepart", "jet_datepart", 2, 2, false},
            {"dateadd", "jet_dateadd", 3, 3, false},
            {"datediff", "jet_datediff", 3, 3, false},
        };
        // None of the keys added after this loop repeats one from kRenamed; emplace would keep the
        // first entry if one did.
        for (const Renamed& r : kRenamed)
            m.emplace(r.m_pszJet, Rename(r.m_pszSqlite, r.m_nMinArgs, r.m_nMaxArgs, r.m_bText));
        // Jet rounds halves to even, in Round as in the conversions.
        m.emplace("round", FunctionSpec{1, 2, [](const std::vector<Expr>& a) {
                      // Round(x) becomes jet_round(x, 0), and Round(x, 2) becomes jet_round(x, 2).
                      return "jet_round(" + a[0].m_strSql + ", " + (a.size() > 1 ? a[1].m_strSql : "0") + ")";
                  }});
        m.emplace("nz", FunctionSpec{1, 2, [](const std::vector<Expr>& a) {
                      // Nz(x) defaults to 0 and becomes coalesce(x, 0); Nz(x, '') becomes
                      // coalesce(x, '').
                      return "coalesce(" + a[0].m_strSql + ", " + (a.size() > 1 ? a[1].m_strSql : "0") + ")";
                  }});
        m.emplace("iif", FunctionSpec{3, 3, [](const std::vector<Expr>& a) {
                      // IIf(c, a, b) becomes (CASE WHEN c THEN a ELSE b END).
                      return "(CASE WHEN " + a[0].m_strSql + " THEN " + a[1].m_strSql + " ELSE " + a[2].m_strSql + " END)";
                  }});
        m.emplace("isnull", Wrap("(", " IS NULL)"));
        m.emplace("left", FunctionSpec{2, 2,
                                       [](const std::vector<Expr>& a) {
                                           // Left(s, n) becomes substr(s, 1, n).
                                           return "substr(" + a[0].m_strSql + ", 1, " + a[1].m_strSql + ")";
                                       },
                                       true});
        m.emplace("right", FunctionSpec{2, 2,
                                        [](const std::vector<Expr>& a) {
                                            // Right uses SQLite's negative start, which counts
                                            // from the end: Right('abcde', 2) becomes
                                            // substr('abcde', -(2)), which is 'de'. A count of 0
                                            // or less gives ''.
                                            return "(CASE WHEN " + a[1].m_strSql + " > 0 THEN substr(" + a[0].m_strSql
                                                   + ", -(" + a[1].m_strSql + ")) ELSE '' END)";
                                        },
                                        true});
        m.emplace("cstr", Wrap("CAST(", " AS TEXT)", true));
        // These pass through jet_round before the integer cast, because a CAST from a real to an
        // integer alone truncates toward zero.
        for (const char* psz : {"cint", "clng", "cbyte"})
            m.emplace(psz, Wrap("CAST(jet_round(", ", 0) AS INTEGER)"));
        for (const char* psz : {"cdbl", "csng", "cdec", "val"})
            m.emplace(psz, Wrap("CAST(", " AS REAL)"));
        // Currency keeps four decimals.
        m.emplace("ccur", Wrap("jet_round(", ", 4)"));
        // CBool(x) becomes (x <> 0), which yields 1 or 0.
        m.emplace("cbool", Wrap("(", " <> 0)"));
        // The arguments must come in condition/value pairs, each pair becoming a WHEN...THEN. With
        // no ELSE, a row that matches no condition gets NULL.
        m.emplace("switch", FunctionSpec{2, 64, [](const std::vector<Expr>& a) {
                      if (a.size() % 2 != 0)
                          Fail("Switch needs pairs of conditions and values");
                      std::string s = "(CASE";
                      for (size_t i = 0; i < a.size(); i += 2)
                          s += " WHEN " + a[i].m_strSql + " THEN " + a[i + 1].m_strSql;
                      return s + " END)";
                  }});
        // Choose(i, a, b) becomes (CASE CAST(i AS INTEGER) WHEN 1 THEN a WHEN 2 THEN b END). An
        // index outside 1..n gives NULL, and the cast truncates 2.7 to 2.
        m.emplace("choose", FunctionSpec{2, 64, [](const std::vector<Expr>& a) {
                      std::string s = "(CASE CAST(" + a[0].m_strSql + " AS INTEGER)";
                      for (size_t i = 1; i < a.size(); ++i)
                          s += " WHEN " + std::to_string(i) + " THEN " + a[i].m_strSql;
                      return s + " END)";
                  }});
        return m;
    }();
    return functions;
}

// ---------------------------------------------------------------------------------------
// Parser

class Translator {
public:
    // Holds the tokens of one statement and a read position. The parse methods consume tokens and
    // return SQLite text, so each statement needs its own Translator.
    explicit Translator(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    // Parameter queries and crosstab queries are rejected before any parsing. WITH OWNERACCESS
    // OPTION is read and dropped, and trailing semicolons are skipped. Any other leftover token is
    // an error.
    std::string Statement()
    {
        if (IsKeyword("PARAMETERS"))
            Fail("the query asks for parameters");
        if (IsKeyword("TRANSFORM"))
            Fail("it is a crosstab query");
        std::string strSql = Query();
        if (IsKeyword("WITH")) {
            Next();
            ExpectKeyword("OWNERACCESS");
            ExpectKeyword("OPTION");
        }
        while (IsSymbol(";"))
            Next();
        if (Peek().m_type != TokenType::End)
            Fail("unexpected \"" + Peek().m_strText + "\" after the end of the statement");
        return strSql;
    }

private:
    // --- tokens ---
    const Token& Peek(size_t nAhead = 0) const { return m_tokens[std::min(m_nPos + nAhead, m_tokens.size() - 1)]; }
    // Peek clamps to the last token, which is End, and Next never moves past it. Reading beyond
    // the statement therefore keeps returning End instead of indexing out of range.
    Token Next()
    {
        Token t = Peek();
        if (m_nPos < m_tokens.size() - 1)
            ++m_nPos;
        return t;
    }
    // Only a bare Name token can match, so a bracketed name such as [From] is never taken as a
    // keyword.
    bool IsKeyword(const char* psz, size_t nAhead = 0) const
    {
        const Token& t = Peek(nAhead);
        return t.m_type == TokenType::Name && EqualNoCase(t.m_strText, psz);
    }
    bool AcceptKeyword(const char* psz)
    {
        if (!IsKeyword(psz))
            return false;
        Next();
        return true;
    }
    // At the end of the statement the found text is empty, so the message reads found "".
    void ExpectKeyword(const char* psz)
    {
        if (!AcceptKeyword(psz))
            Fail(std::string("expected ") + psz + " but found \"" + Peek().m_strText + "\"");
    }
    bool IsSymbol(const char* psz, size_t nAhead = 0) const
    {
        const Token& t = Peek(nAhead);
        return t.m_type == TokenType::Symbol && t.m_strText == psz;
    }
    bool AcceptSymbol(const char* psz)
    {
        if (!IsSymbol(psz))
            return false;
        Next();
        return true;
    }
    void ExpectSymbol(const char* psz)
    {
        if (!AcceptSymbol(psz))
            Fail(std::string("expected '") + psz + "' but found \"" + Peek().m_strText + "\"");
    }
    bool IsName(size_t nAhead = 0) const
    {
        const Token& t = Peek(nAhead);
        // Bare and bracketed names both count as names here.
        return t.m_type == TokenType::Name || t.m_type == TokenType::QuotedName;
    }
    // A name that may stand as an alias: quoted, or a plain word that is no keyword of a clause.
    bool IsAliasName() const
    {
        // Lets "FROM Orders O" take O as an alias without AS, while in "FROM Orders WHERE" the
        // WHERE is left for its clause. A bracketed name is always an alias.
        if (Peek().m_type == TokenType::QuotedName)
            return true;
        if (Peek().m_type != TokenType::Name)
            return false;
        static const char* const kClauseWords[] = {"FROM", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INNER", "LEFT",
                                                   "RIGHT", "FULL", "OUTER", "CROSS", "JOIN", "ON", "IN", "INTO", "AS",
                                                   "WITH", "SELECT", "AND", "OR", "NOT"};
        return std::none_of(std::begin(kClauseWords), std::end(kClauseWords), [&](const char* psz) { return IsKeyword(psz); });
    }
    std::string ExpectName()
    {
        if (!IsName())
            Fail("expected a name but found \"" + Peek().m_strText + "\"");
        // Returns the name without brackets; callers quote it again with QuoteSqliteName.
        return Next().m_strText;
    }

    // --- statements ---

    // The tables of one SELECT and those its output columns come from. DISTINCTROW drops
    // rows that repeat a record of the tables shown; when the columns come from some of the
    // tables only, that is (nearly) DISTINCT; when they come from all, it changes nothing.
    struct Sources {
        // m_tables holds the name each FROM item is known by: its alias when it has one, otherwise
        // the table name. m_shown holds the qualifiers of the output columns.
        std::vector<std::string> m_tables;
        std::vector<std::string> m_shown;
        // A *, or a column without its table: the tables shown are not known.
        bool m_bAllShown = false;
        // True only while the select list is parsed, so column references in WHERE, GROUP BY, ON
        // or HAVING never count as shown.
        bool m_bCollecting = false;

        // True when every shown table is in FROM and fewer distinct tables are shown than are
        // listed. With FROM Orders INNER JOIN Customers and only Customers.Name in the list,
        // {customers} is inside {customers, orders}, so the result is true. If Orders.Id is added,
        // the sizes are equal and the result is false.
        bool ShowsSomeTables() const
        {
            if (m_bAllShown)
                return false;
            std::set<std::string> tables, shown;
            for (const auto& strName : m_tables)
                tables.insert(Lower(strName));
            for (const auto& strName : m_shown)
                shown.insert(Lower(strName));
            return std::includes(tables.begin(), tables.end(), shown.begin(), shown.end()) && shown.size() < tables.size();
        }
    };

    // The SQL of one SELECT, with its TOP kept apart as m_strLimit. Query can then put the LIMIT
    // after the ORDER BY, or wrap the member of a compound.
    struct Core {
        std::string m_strSql;
        std::string m_strLimit;
    };

    // SELECT ... [UNION [ALL] SELECT ...]... [ORDER BY ...]
    std::string Query()
    {
        // The first term is read before any UNION is looked for. Each operator is kept, in order,
        // to join the parts again.
        std::vector<Core> parts{SelectTerm()};
        std::vector<std::string> operators;
        while (AcceptKeyword("UNION")) {
            operators.push_back(AcceptKeyword("ALL") ? " UNION ALL " : " UNION ");
            parts.push_back(SelectTerm());
        }
        std::vector<std::pair<Expr, bool>> order;
        // ORDER BY is read after the last UNION member, so it sorts the whole compound rather than
        // that member.
        if (AcceptKeyword("ORDER")) {
            ExpectKeyword("BY");
            do {
                Expr e = Expression();
                bool bDescending = false;
                if (AcceptKeyword("DESC"))
                    bDescending = true;
                else
                    AcceptKeyword("ASC");
                order.emplace_back(std::move(e), bDescending);
            } while (AcceptSymbol(","));
        }
        // For a single SELECT, ORDER BY comes before LIMIT. TOP 5 ... ORDER BY x becomes ... ORDER
        // BY x LIMIT 5, which gives the first five rows after sorting.
        if (parts.size() == 1) {
            std::string s = parts[0].m_strSql + OrderBy(order, false);
            if (!parts[0].m_strLimit.empty())
                s += " LIMIT " + parts[0].m_strLimit;
            return s;
        }
        // A member of a compound may have no LIMIT of its own, and the ORDER BY of a compound
        // names its result columns, so it sorts the compound wrapped as a subquery.
        std::string s;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i > 0)
                s += operators[i - 1];
            // A member with TOP is wrapped as SELECT * FROM (member LIMIT n), so its limit applies
            // to that member alone.
            s += parts[i].m_strLimit.empty() ? parts[i].m_strSql
                                             : "SELECT * FROM (" + parts[i].m_strSql + " LIMIT " + parts[i].m_strLimit + ")";
        }
        // Example: SELECT a FROM t UNION SELECT a FROM u ORDER BY t.a becomes SELECT * FROM
        // (SELECT [a] FROM [t] UNION SELECT [a] FROM [u]) ORDER BY [a].
        return order.empty() ? s : "SELECT * FROM (" + s + ")" + OrderBy(order, true);
    }

    static std::string OrderBy(const std::vector<std::pair<Expr, bool>>& order, bool bCompound)
    {
        std::string s;
        for (size_t i = 0; i < order.size(); ++i) {
            std::string strTerm = order[i].first.m_strSql;
            if (bCompound && order[i].first.m_kind == Expr::Kind::Column) {
                // Outside the compound only the column's own name is known.
                const size_t nDot = strTerm.rfind("].[");
                if (nDot != std::string::npos)
                    strTerm = strTerm.substr(nDot + 2);
            }
            s += (i == 0 ? " ORDER BY " : ", ") + strTerm + (order[i].second ? " DESC" : "");
        }
        return s;
    }

    // Three forms are accepted. A parenthesized query becomes SELECT * FROM (query). TABLE name
    // becomes SELECT * FROM name. A SELECT is parsed clause by clause.
    Core SelectTerm()
    {
        if (AcceptSymbol("(")) {
            std::string strInner = Query();
            ExpectSymbol(")");
            return {"SELECT * FROM (" + strInner + ")", {}};
        }
        if (AcceptKeyword("TABLE"))
            return {"SELECT * FROM " + QuoteSqliteName(ExpectName()), {}};
        ExpectKeyword("SELECT");
        Core core;
        Sources sources;
        // The outer Sources is saved and replaced. A subquery in the list, in FROM or in WHERE
        // then collects into its own Sources, and the outer one takes over again at the restore
        // below.
        Sources* pOuterSources = m_pSources;
        m_pSources = &sources;
        const bool bDistinct = AcceptKeyword("DISTINCT");
        // DISTINCTROW is only looked for when DISTINCT was not given; ALL is only looked for when
        // neither was.
        const bool bDistinctRow = !bDistinct && AcceptKeyword("DISTINCTROW");
        if (!bDistinct && !bDistinctRow)
            AcceptKeyword("ALL");
        if (AcceptKeyword("TOP")) {
            if (Peek().m_type != TokenType::Number)
                Fail("TOP needs a number");
            // The number's text is kept as written for the LIMIT clause.
            core.m_strLimit = Next().m_strText;
            if (IsKeyword("PERCENT"))
                Fail("TOP ... PERCENT has no equivalent");
        }
        // Collecting is switched on only for the select list, so expressions in later clauses
        // leave Sources unchanged.
        sources.m_bCollecting = true;
        const std::string strList = SelectList();
        sources.m_bCollecting = false;
        std::string s;
        if (IsKeyword("INTO"))
            Fail("it is a make-table query");
        if (AcceptKeyword("FROM")) {
            s += " FROM ";
            // Comma-separated FROM items are kept as a comma join. Each item may carry its own
            // chain of joins.
            do {
                s += TableReference();
                if (IsSymbol(","))
                    s += ", ";
            } while (AcceptSymbol(","));
            if (IsKeyword("IN"))
                Fail("it reads tables of another database");
        }
        if (AcceptKeyword("WHERE"))
            s += " WHERE " + Expression().m_strSql;
        if (AcceptKeyword("GROUP")) {
            ExpectKeyword("BY");
            s += " GROUP BY ";
            do {
                s += Expression().m_strSql;
                if (IsSymbol(","))
                    s += ", ";
            } while (AcceptSymbol(","));
        }
        if (AcceptKeyword("HAVING"))
            s += " HAVING " + Expression().m_strSql;
        m_pSources = pOuterSources;
        // DISTINCTROW turns into DISTINCT only when ShowsSomeTables holds; otherwise it is
        // dropped.
        core.m_strSql = std::string("SELECT ") + (bDistinct || (bDistinctRow && sources.ShowsSomeTables()) ? "DISTINCT " : "")
                        + strList + s;
        return core;
    }

    std::string SelectList()
    {
        std::string s;
        do {
            if (!s.empty())
                s += ", ";
            // A * makes the shown tables unknown, which keeps DISTINCTROW from turning into
            // DISTINCT.
            if (AcceptSymbol("*")) {
                s += "*";
                m_pSources->m_bAllShown = true;
                continue;
            }
            // T.* or T!* records T as shown and writes [T].*. The name is consumed by the Next
            // inside the expression, and the dot and star by the two calls after it.
            if (IsName() && (IsSymbol(".", 1) || IsSymbol("!", 1)) && IsSymbol("*", 2)) {
                m_pSources->m_shown.push_back(Peek().m_strText);
                s += QuoteSqliteName(Next().m_strText) + ".*";
                Next();
                Next();
                continue;
            }
            const Expr e = Expression();
            s += e.m_strSql;
            // An expression that is not a bare column and has no AS gets Jet's generated name. The
            // counter runs across the whole statement, subqueries included, so SELECT a+1, b*2
            // gives [Expr1000] and [Expr1001].
            if (AcceptKeyword("AS"))
                s += " AS " + QuoteSqliteName(ExpectName());
            else if (e.m_kind != Expr::Kind::Column)
                // Jet names an unnamed expression column Expr1000, Expr1001, ...
                s += " AS [Expr" + std::to_string(1000 + m_nUnnamed++) + "]";
        } while (AcceptSymbol(","));
        return s;
    }

    // table [[AS] alias] | ( join ) | ( SELECT ... ) [AS] alias, followed by joins.
    std::string TableReference()
    {
        // Joins chain from left to right, each ON read right after its table, so A INNER JOIN B ON
        // ... LEFT JOIN C ON ... nests as in Jet's written order.
        std::string s = TablePrimary();
        for (;;) {
            std::string strJoin;
            if (AcceptKeyword("INNER")) {
                strJoin = " INNER JOIN ";
            } else if (AcceptKeyword("LEFT")) {
                AcceptKeyword("OUTER");
                strJoin = " LEFT JOIN ";
            } else if (AcceptKeyword("RIGHT")) {
                AcceptKeyword("OUTER");
                strJoin = " RIGHT JOIN ";
            } else if (IsKeyword("JOIN")) {
                strJoin = " INNER JOIN ";
            } else {
                // Any other token, such as a comma or WHERE, ends the reference.
                return s;
            }
            ExpectKeyword("JOIN");
            s += strJoin + TablePrimary();
            ExpectKeyword("ON");
            s += " ON " + Expression().m_strSql;
        }
    }

    std::string TablePrimary()
    {
        std::string s;
        std::string strKey;
        if (AcceptSymbol("(")) {
            // A subquery, perhaps in further parentheses, or joins in parentheses.
            size_t nAhead = 0;
            // Further opening parentheses are looked past to tell "((SELECT ...))", which Query
            // unwraps through SelectTerm, from a parenthesized join such as "(A INNER JOIN B ON
            // ...)".
            while (IsSymbol("(", nAhead))
                ++nAhead;
            if (IsKeyword("SELECT", nAhead)) {
                s = "(" + Query() + ")";
            } else {
                s = "(" + TableReference() + ")";
                ExpectSymbol(")");
                // A parenthesized join takes no alias here. Its tables were already recorded by
                // the TablePrimary calls inside it.
                return s;
            }
            ExpectSymbol(")");
        } else {
            // strKey starts as the table name and is replaced by the alias when there is one.
            // "Orders AS O" therefore records O, the name column qualifiers use.
            strKey = ExpectName();
            s = QuoteSqliteName(strKey);
            if (IsKeyword("IN"))
                Fail("it reads tables of another database");
        }
        if (AcceptKeyword("AS") || IsAliasName()) {
            strKey = ExpectName();
            s += " AS " + QuoteSqliteName(strKey);
        }
        if (m_pSources != nullptr)
            m_pSources->m_tables.push_back(strKey);
        return s;
    }

    // --- expressions, from the weakest operator up ---
    Expr Expression()
    {
        // Precedence from weakest to strongest: OR, AND, NOT, comparisons, &, + and -, Mod, \, *
        // and /, unary sign, ^, primary. XOR, EQV and IMP are rejected after a full OR expression.
        Expr e = OrExpression();
        if (IsKeyword("XOR") || IsKeyword("EQV") || IsKeyword("IMP"))
            Fail("the operator " + Peek().m_strText + " has no equivalent");
        return e;
    }

    Expr OrExpression()
    {
        Expr e = AndExpression();
        while (AcceptKeyword("OR"))
            e = {"(" + e.m_strSql + " OR " + AndExpression().m_strSql + ")", Expr::Kind::Other};
        return e;
    }

    Expr AndExpression()
    {
        Expr e = NotExpression();
        while (AcceptKeyword("AND"))
            e = {"(" + e.m_strSql + " AND " + NotExpression().m_strSql + ")", Expr::Kind::Other};
        return e;
    }

    Expr NotExpression()
    {
        // Recursion lets NOT NOT x nest.
        if (AcceptKeyword("NOT"))
            return {"(NOT " + NotExpression().m_strSql + ")", Expr::Kind::Other};
        return Comparison();
    }

    Expr Comparison()
    {
        Expr e = Concatenation();
        // The loop lets comparisons chain, so a = b = c becomes ((a = b) = c).
        for (;;) {
            static const char* const kOperators[] = {"=", "<>", "<=", ">=", "<", ">"};
            const char* pszOperator = nullptr;
            for (const char* psz : kOperators)
                if (IsSymbol(psz))
                    pszOperator = psz;
            if (pszOperator != nullptr) {
                Next();
                const Expr right = Concatenation();
                // Jet compares texts without regard to case; a text column brings that
                // collation itself, other operands need it said.
                const bool bNoColumn = e.m_kind != Expr::Kind::Column && right.m_kind != Expr::Kind::Column;
                e = {"(" + e.m_strSql + " " + pszOperator + " " + right.m_strSql + (bNoColumn ? " COLLATE NOCASE)" : ")"),
                     Expr::Kind::Other};
                continue;
            }
            if (AcceptKeyword("IS")) {
                const bool bNot = AcceptKeyword("NOT");
                ExpectKeyword("NULL");
                e = {"(" + e.m_strSql + (bNot ? " IS NOT NULL)" : " IS NULL)"), Expr::Kind::Other};
                continue;
            }
            // NOT is taken here only when LIKE, IN or BETWEEN follows it. Any other NOT ends the
            // comparison and is left for the caller.
            const bool bNot = IsKeyword("NOT") && (IsKeyword("LIKE", 1) || IsKeyword("IN", 1) || IsKeyword("BETWEEN", 1));
            if (bNot)
                Next();
            if (AcceptKeyword("LIKE")) {
                const Expr pattern = Concatenation();
                // LIKE goes through jet_like rather than SQLite's LIKE operator; NOT LIKE wraps
                // that call in NOT.
                e = {std::string(bNot ? "(NOT " : "(") + "jet_like(" + e.m_strSql + ", " + pattern.m_strSql + "))", Expr::Kind::Other};
            } else if (AcceptKeyword("BETWEEN")) {
                const Expr low = Concatenation();
                ExpectKeyword("AND");
                const Expr high = Concatenation();
                e = {"(" + e.m_strSql + (bNot ? " NOT BETWEEN " : " BETWEEN ") + low.m_strSql + " AND " + high.m_strSql + ")",
                     Expr::Kind::Other};
            } else if (AcceptKeyword("IN")) {
                ExpectSymbol("(");
                std::string strList;
                // IN accepts either a subquery or a list of expressions inside the parentheses.
                if (IsKeyword("SELECT")) {
                    strList = Query();
                } else {
                    do {
                        strList += (strList.empty() ? "" : ", ") + Expression().m_strSql;
                    } while (AcceptSymbol(","));
                }
                ExpectSymbol(")");
                e = {"(" + e.m_strSql + (bNot ? " NOT IN (" : " IN (") + strList + "))", Expr::Kind::Other};
            } else {
                return e;
            }
        }
    }

    // & joins texts (a Null counts as empty); + joins them too when an operand is a text.
    Expr Concatenation()
    {
        Expr e = Additive();
        while (AcceptSymbol("&")) {
            const Expr right = Additive();
            // Both sides are coalesced, so Null & 'x' gives 'x'. The result is Text, so (a & b) +
            // 1 becomes a concatenation.
            e = {"(coalesce(" + e.m_strSql + ", '') || coalesce(" + right.m_strSql + ", ''))", Expr::Kind::Text};
        }
        return e;
    }

    Expr Additive()
    {
        Expr e = Modulo();
        for (;;) {
            if (AcceptSymbol("+")) {
                const Expr right = Modulo();
                // Only literals, & results and functions marked as text count as Text, so [First]
                // + [Last] with two columns stays +. Unlike &, || does not coalesce, so a Null
                // operand gives Null.
                const bool bText = e.m_kind == Expr::Kind::Text || right.m_kind == Expr::Kind::Text;
                e = {"(" + e.m_strSql + (bText ? " || " : " + ") + right.m_strSql + ")", bText ? Expr::Kind::Text : Expr::Kind::Other};
            } else if (AcceptSymbol("-")) {
                e = {"(" + e.m_strSql + " - " + Modulo().m_strSql + ")", Expr::Kind::Other};
            } else {
                return e;
            }
        }
    }

    // Mod and \ work on operands rounded to whole numbers.
    static std::string Whole(const Expr& e) { return "CAST(jet_round(" + e.m_strSql + ", 0) AS INTEGER)"; }

    Expr Modulo()
    {
        // Mod binds more loosely than \, and both operands go through Whole before %.
        Expr e = IntegerDivision();
        while (AcceptKeyword("MOD"))
            e = {"(" + Whole(e) + " % " + Whole(IntegerDivision()) + ")", Expr::Kind::Other};
        return e;
    }

    Expr IntegerDivision()
    {
        Expr e = Multiplicative();
        // Both operands are whole numbers after Whole, so SQLite's / truncates toward zero, as
        // integer division does.
        while (AcceptSymbol("\\"))
            e = {"(" + Whole(e) + " / " + Whole(Multiplicative()) + ")", Expr::Kind::Other};
        return e;
    }

    Expr Multiplicative()
    {
        Expr e = Unary();
        for (;;) {
            if (AcceptSymbol("*"))
                e = {"(" + e.m_strSql + " * " + Unary().m_strSql + ")", Expr::Kind::Other};
            else if (AcceptSymbol("/"))
                // Jet divides in floating point, also two whole numbers.
                e = {"(CAST(" + e.m_strSql + " AS REAL) / " + Unary().m_strSql + ")", Expr::Kind::Other};
            else
                return e;
        }
    }

    Expr Unary()
    {
        // A unary sign binds more loosely than ^, so -2^2 becomes (- pow(2, 2)).
        if (AcceptSymbol("-"))
            return {"(- " + Unary().m_strSql + ")", Expr::Kind::Other};
        if (AcceptSymbol("+"))
            return Unary();
        return Power();
    }

    Expr Power()
    {
        Expr e = Primary();
        // The powers group from the left, so 2^3^2 becomes pow(pow(2, 3), 2). Each operand is a
        // Primary, so a signed exponent needs parentheses, as in 2^(-1).
        while (AcceptSymbol("^")) {
            const Expr right = Primary();
            e = {"pow(" + e.m_strSql + ", " + right.m_strSql + ")", Expr::Kind::Other};
        }
        return e;
    }

    Expr Primary()
    {
        // The token is copied because the Next calls below move the position past it.
        const Token t = Peek();
        switch (t.m_type) {
        case TokenType::Number:
            Next();
            return {t.m_strText, Expr::Kind::Number};
        case TokenType::String:
            Next();
            return {QuoteText(t.m_strText), Expr::Kind::Text};
        case TokenType::Date: {
            Next();
            double dDays = 0;
            if (!ParseJetDateText(t.m_strText, dDays))
                Fail("#" + t.m_strText + "# is not a date");
            // A date is a double: the literal is written as a real number, whatever the
            // locale's decimal separator.
            char sz[40];
            // std::to_chars writes the shortest form that reads back exactly and is independent of
            // the locale. A whole day count such as 35000 gets ".0" added so SQLite reads it as a
            // real; "1e+20" is left as is.
            const auto result = std::to_chars(sz, sz + sizeof sz, dDays);
            std::string strDays(sz, result.ptr);
            if (strDays.find_first_of(".e") == std::string::npos)
                strDays += ".0";
            return {strDays, Expr::Kind::Number};
        }
        case TokenType::Symbol:
            if (AcceptSymbol("(")) {
                if (IsKeyword("SELECT")) {
                    std::string strQuery = Query();
                    ExpectSymbol(")");
                    return {"(" + strQuery + ")", Expr::Kind::Other};
                }
                Expr e = Expression();
                ExpectSymbol(")");
                return e;
            }
            // Any symbol other than "(" is an error here. Fail does not return, so control never
            // falls into the End case.
            Fail("unexpected \"" + t.m_strText + "\"");
        case TokenType::End:
            Fail("the statement ends too early");
        case TokenType::Name:
        case TokenType::QuotedName:
            break;
        }
        if (t.m_type == TokenType::Name) {
            if (AcceptKeyword("NULL"))
                return {"NULL", Expr::Kind::Other};
            // Jet's True is -1; stored Yes/No values are 1 and 0 here, so True compares as 1.
            for (const char* psz : {"TRUE", "YES", "ON"})
                if (AcceptKeyword(psz))
                    return {"1", Expr::Kind::Number};
            for (const char* psz : {"FALSE", "NO", "OFF"})
                if (AcceptKeyword(psz))
                    return {"0", Expr::Kind::Number};
            // EXISTS is a keyword only when "(" follows it; otherwise it is read as a column name.
            if (IsKeyword("EXISTS") && IsSymbol("(", 1)) {
                Next();
                Next();
                std::string strQuery = Query();
                ExpectSymbol(")");
                return {"EXISTS (" + strQuery + ")", Expr::Kind::Other};
            }
            // Only a bare name followed by "(" is a call. Date() becomes jet_date(), while Date
            // alone or [Date] becomes the column [Date].
            if (IsSymbol("(", 1))
                return FunctionCall();
        }
        // A column reference: name, table.name, table!name.
        const std::string strFirst = Next().m_strText;
        std::string s = QuoteSqliteName(strFirst);
        bool bQualified = false;
        // Qualifiers chain with . or !, so T!Col becomes [T].[Col] and A.B.C becomes [A].[B].[C].
        // The dot is taken only when a name follows it.
        while ((IsSymbol(".") || IsSymbol("!")) && IsName(1)) {
            Next();
            s += "." + QuoteSqliteName(Next().m_strText);
            bQualified = true;
        }
        // In the select list, a qualified column records its first part as a shown table. An
        // unqualified one makes the shown tables unknown.
        if (m_pSources != nullptr && m_pSources->m_bCollecting) {
            if (bQualified)
                m_pSources->m_shown.push_back(strFirst);
            else
                m_pSources->m_bAllShown = true;
        }
        return {s, Expr::Kind::Column};
    }

    Expr FunctionCall()
    {
        const std::string strName = Next().m_strText;
        ExpectSymbol("(");
        std::vector<Expr> args;
        if (!IsSymbol(")")) {
            do {
                // A bare * is accepted as an argument so that Count(*) becomes count(*).
                if (AcceptSymbol("*"))
                    args.push_back({"*", Expr::Kind::Other});
                else
                    args.push_back(Expression());
            } while (AcceptSymbol(","));
        }
        ExpectSymbol(")");
        const auto& functions = Functions();
        // Functions outside the table fail, whatever their arguments.
        const auto it = functions.find(Lower(strName));
        if (it == functions.end())
            Fail("the function " + strName + " has no equivalent");
        // The count is checked before the rule runs, because rules index their arguments directly.
        if (args.size() < it->second.m_nMinArgs || args.size() > it->second.m_nMaxArgs)
            Fail("the function " + strName + " is given " + std::to_string(args.size()) + " arguments");
        return {it->second.m_rule(args), it->second.m_bText ? Expr::Kind::Text : Expr::Kind::Other};
    }

    std::vector<Token> m_tokens;
    // Index of the next token to read; Next never moves it past the End token.
    size_t m_nPos = 0;
    // Counter behind the generated names [Expr1000], [Expr1001] and so on.
    int m_nUnnamed = 0;
    // Sources of the SELECT being parsed; null until the first SelectTerm sets it.
    Sources* m_pSources = nullptr;
};

}  // namespace

std::string QuoteSqliteName(const std::string& strName)
{
    // Brackets are used unless the name contains ]; then it is double-quoted with each " doubled.
    // a"b becomes [a"b], and x]y becomes "x]y".
    if (strName.find(']') == std::string::npos)
        return "[" + strName + "]";
    std::string s = "\"";
    for (char c : strName)
        s += c == '"' ? std::string("\"\"") : std::string(1, c);
    return s + "\"";
}

bool ParseJetDateText(const std::string& strText, double& dDays)
{
    std::vector<std::string> tokens;
    std::string strToken;
    // The added space flushes the last token, so "12/31/95 10:30" gives two tokens.
    for (char c : strText + " ") {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!strToken.empty())
                tokens.push_back(strToken);
            strToken.clear();
        } else {
            strToken += c;
        }
    }
    if (tokens.empty())
        return false;
    double dDate = 0;
    size_t nTimeStart = 0;
    // A first token without ':' is the date and the tokens after it are the time. If it holds ':',
    // the whole text is a time on day 0, so #10:30# gives 0.4375.
    if (tokens[0].find(':') == std::string::npos) {
        int nYear = 0, nMonth = 0, nDay = 0;
        if (!ParseDatePart(tokens[0], nYear, nMonth, nDay))
            return false;
        dDate = CivilToDays(nYear, nMonth, nDay);
        nTimeStart = 1;
    }
    double dTime = 0;
    if (nTimeStart < tokens.size()
        && !ParseTimePart(std::vector<std::string>(tokens.begin() + static_cast<long>(nTimeStart), tokens.end()), dTime))
        return false;
    // Before 30 December 1899 the day counts down while the time of day still counts up.
    dDays = dDate < 0 ? dDate - dTime : dDate + dTime;
    return true;
}

bool TranslateJetSelect(const std::string& strJet, std::string& strSqlite, std::string& strError)
{
    try {
        // Tokenize runs inside the try, so its errors are caught as well. strSqlite is set only on
        // success and strError only on failure.
        Translator translator(Tokenize(strJet));
        strSqlite = translator.Statement();
        return true;
    } catch (const TranslateError& error) {
        strError = error.m_strMessage;
        return false;
    }
}
