/*
 * Reads rows from one SQLite query on a CMDaoDatabase's connection, moving forward only. Open
 * prepares, checks and binds the statement and steps to the first row; IsEOF and MoveNext then
 * walk the rows. The column kinds classified at Open drive each field read, together with the
 * value's storage, and their count bounds every index. GetFieldValue builds a CMVariant.
 * ReadFieldText, GetFieldInt32, GetFieldDouble and CheckNumber read the engine value directly, and
 * the number reads count each refusal in m_nOddNumberReads. GetRecordCount reruns the saved SQL
 * with the saved parameters.
 */
#include "CMDaoRecordset.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <sqlite3.h>

#include "CMDaoDatabase.h"
#include "CMDaoException.h"
#include "SqliteSupport.h"

namespace {

// Fixed texts: cursor errors after Open do not carry the engine's message, unlike Open's own
// failures.
constexpr const char* kErrorInRecordset = "Error in recordset.";
constexpr const char* kNoSuchField = "No such field.";
constexpr const char* kErrorClosing = "Error closing recordset.";

// "%.12f" of a value, always with a point whatever the process locale.
std::string FixedTwelve(double d)
{
    char buffer[400];
    // std::to_chars ignores the locale; for example, 2.5 gives "2.500000000000".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed, 12);
    // If the conversion reports an error, NaN and the infinities still get a text, chosen by sign.
    if (result.ec != std::errc())
        return std::isnan(d) ? "nan" : (d < 0 ? "-inf" : "inf");
    return std::string(buffer, result.ptr);
}

// A number of two digits with a leading zero.
std::string TwoDigits(int n)
{
    // Only the last two digits are kept: 7 gives "07" and 124 gives "24"; the date caller first
    // brings its year into 0..99.
    return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

// A substring test on an already upper-cased type name, so "VARCHAR(20)" contains "CHAR".
bool Contains(const std::string& strUpper, const char* pszPart)
{
    return strUpper.find(pszPart) != std::string::npos;
}

// Reads "YYYY-MM-DD" (optionally followed by a time) as a day count; false when it is not a date.
bool ParseIsoDate(const char* psz, double& dDays)
{
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    // %*[ T] skips the space or T between date and time; n counts the fields assigned, so a bare
    // date gives 3 and leaves the time at zero.
    const int n = std::sscanf(psz, "%4d-%2d-%2d%*[ T]%2d:%2d:%2d", &y, &m, &d, &hh, &mm, &ss);
    // Only the month and day ranges are checked here, so a day of 31 in a 30-day month is passed
    // on unchanged.
    if (n < 3 || m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    // The time becomes a fraction of a day: 12:00:00 adds 43200 / 86400 = 0.5.
    dDays = CivilToDays(y, m, d) + (hh * 3600 + mm * 60 + ss) / 86400.0;
    return true;
}

}  // namespace

// Tests run in order and the first match wins: "TINYINT" is Byte, "SMALLINT" Int16 and "BIGINT"
// Int64 before the general "INT" test, and "FLOAT8" is Double before "FLOAT" gives Single.
CMDaoRecordset::ColumnKind CMDaoRecordset::KindOfDeclaredType(const char* pszDeclType)
{
    // A column with no declared type, such as an expression, leaves the choice to each value's
    // storage.
    if (pszDeclType == nullptr || *pszDeclType == '\0')
        return ColumnKind::ByStorage;
    std::string s(pszDeclType);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (Contains(s, "BOOL") || Contains(s, "YESNO") || s == "BIT" || Contains(s, "LOGICAL"))
        return ColumnKind::Boolean;
    if (Contains(s, "CURRENCY") || Contains(s, "MONEY"))
        return ColumnKind::Currency;
    if (Contains(s, "DATE") || Contains(s, "TIME"))
        return ColumnKind::Date;
    if (Contains(s, "TINYINT") || s == "BYTE" || Contains(s, "UNSIGNED BYTE"))
        return ColumnKind::Byte;
    if (Contains(s, "SMALLINT") || Contains(s, "SHORT") || Contains(s, "INT2") || s == "INTEGER16")
        return ColumnKind::Int16;
    if (Contains(s, "BIGINT") || Contains(s, "INT8"))
        return ColumnKind::Int64;
    // Any remaining name containing INT lands here, for example "INTEGER" or "MEDIUMINT".
    if (Contains(s, "INT") || s == "LONG" || Contains(s, "COUNTER") || Contains(s, "AUTOINCREMENT"))
        return ColumnKind::Int32;
    if (Contains(s, "DOUBLE") || Contains(s, "REAL") || Contains(s, "FLOAT8"))
        return ColumnKind::Double;
    if (Contains(s, "FLOAT") || Contains(s, "SINGLE"))
        return ColumnKind::Single;
    if (Contains(s, "DECIMAL") || Contains(s, "NUMERIC"))
        return ColumnKind::Decimal;
    if (Contains(s, "CHAR") || Contains(s, "TEXT") || Contains(s, "CLOB") || Contains(s, "MEMO")
        || Contains(s, "STRING"))
        return ColumnKind::Text;
    if (Contains(s, "BLOB") || Contains(s, "BINARY") || Contains(s, "OLE") || Contains(s, "IMAGE"))
        return ColumnKind::Blob;
    return ColumnKind::ByStorage;
}

void CMDaoRecordset::Open(const std::string& strSql, const CMParams& params)
{
    // The previous statement is dropped first, so a failed Open leaves the recordset closed and a
    // later IsEOF raises.
    m_pStatement.reset();
    m_bEOF = true;
    m_nRecordCount = -1;
    m_columnKinds.clear();
    sqlite3* pConnection = m_pDatabase->Handle();
    if (pConnection == nullptr)
        throw CMDaoException("The database is not open.");

    SqliteStmt statement;
    const char* pszTail = nullptr;
    if (SqlitePrepare(pConnection, strSql, statement, &pszTail) != SQLITE_OK) {
        const char* pszError = sqlite3_errmsg(pConnection);
        throw CMDaoException(pszError != nullptr && *pszError != '\0' ? pszError : "Unknown error");
    }
    // Text holding only blanks or comments prepares to no statement.
    if (!statement)
        throw CMDaoException("The query is empty.");
    if (HasMoreStatements(pConnection, pszTail, strSql.c_str() + strSql.size()))
        throw CMDaoException("Characters found after end of SQL statement.");
    sqlite3_stmt* pStatement = statement.get();
    // A statement that writes, or one with no result columns, is refused, because this class only
    // reads rows.
    if (!sqlite3_stmt_readonly(pStatement) || sqlite3_column_count(pStatement) == 0)
        throw CMDaoException("Only a query that returns rows can be opened as a recordset.");
    std::string strError;
    if (!BindParams(pStatement, params, strError))
        throw CMDaoException(strError);
    // The first step runs now, so errors surface from Open and IsEOF is known before any read; the
    // cursor then sits on the first row.
    const int rc = sqlite3_step(pStatement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // The text is taken before the statement is finalized, which may change it.
        std::string strMessage = sqlite3_errmsg(pConnection);
        throw CMDaoException(strMessage.empty() ? "Unknown error" : strMessage);
    }
    // These are kept only after success, because GetRecordCount reruns m_strSql with m_params.
    m_pStatement = std::move(statement);
    m_strSql = strSql;
    m_params = params;
    m_bEOF = rc == SQLITE_DONE;
    const int nColumns = sqlite3_column_count(pStatement);
    m_columnKinds.reserve(static_cast<size_t>(nColumns));
    // The declared type is null for expression columns, which then become ByStorage.
    for (int i = 0; i < nColumns; ++i)
        m_columnKinds.push_back(KindOfDeclaredType(sqlite3_column_decltype(pStatement, i)));
}

bool CMDaoRecordset::IsEOF() const
{
    if (m_pStatement == nullptr)
        throw CMDaoException(kErrorInRecordset);
    return m_bEOF;
}

void CMDaoRecordset::MoveNext()
{
    // Stepping past the end is an error, not a no-op.
    if (m_pStatement == nullptr || m_bEOF)
        throw CMDaoException(kErrorInRecordset);
    const int rc = sqlite3_step(m_pStatement.get());
    if (rc == SQLITE_DONE)
        m_bEOF = true;
    else if (rc != SQLITE_ROW)
        throw CMDaoException(kErrorInRecordset);
}

CMVariant CMDaoRecordset::GetFieldValue(int nIndex) const
{
    // The declared kind decides first, and returns early only when the storage suits it; every
    // other case breaks out to the storage switch at the end.
    if (m_pStatement == nullptr || m_bEOF || nIndex < 0 || nIndex >= static_cast<int>(m_columnKinds.size()))
        throw CMDaoException(kNoSuchField);
    sqlite3_stmt* p = m_pStatement.get();
    const int nStorage = sqlite3_column_type(p, nIndex);
    if (nStorage == SQLITE_NULL)
        return CMNull{};
    // The text is built with its byte count, so embedded zero bytes are kept.
    const auto Text = [&] {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(p, nIndex)),
                           static_cast<size_t>(sqlite3_column_bytes(p, nIndex)));
    };
    const bool bNumber = nStorage == SQLITE_INTEGER || nStorage == SQLITE_FLOAT;
    switch (m_columnKinds[static_cast<size_t>(nIndex)]) {
    case ColumnKind::Int16:
        if (nStorage == SQLITE_INTEGER)
            return static_cast<std::int16_t>(sqlite3_column_int(p, nIndex));
        break;
    // An Int32 column holding a value beyond 32 bits comes back as int64 rather than being cut:
    // 3000000000 gives std::int64_t.
    case ColumnKind::Int32:
        if (nStorage == SQLITE_INTEGER) {
            const auto n = sqlite3_column_int64(p, nIndex);
            if (n >= INT32_MIN && n <= INT32_MAX)
                return static_cast<std::int32_t>(n);
            return static_cast<std::int64_t>(n);
        }
        break;
    case ColumnKind::Int64:
        if (nStorage == SQLITE_INTEGER)
            return static_cast<std::int64_t>(sqlite3_column_int64(p, nIndex));
        break;
    case ColumnKind::Single:
        if (bNumber)
            return static_cast<float>(sqlite3_column_double(p, nIndex));
        break;
    case ColumnKind::Double:
        if (bNumber)
            return sqlite3_column_double(p, nIndex);
        break;
    // A number is taken as a day count as it stands. A text is parsed as an ISO date and time; any
    // other text falls through and is returned as text.
    case ColumnKind::Date:
        if (bNumber)
            return CMDate{sqlite3_column_double(p, nIndex)};
        if (nStorage == SQLITE_TEXT) {
            double dDays = 0;
            if (ParseIsoDate(reinterpret_cast<const char*>(sqlite3_column_text(p, nIndex)), dDays))
                return CMDate{dDays};
        }
        break;
    // Integers and reals come back in their text form, converted by the engine; only a blob falls
    // through.
    case ColumnKind::Text:
        if (nStorage != SQLITE_BLOB)
            return Text();
        break;
    // Any non-zero number, 0.5 included, is true.
    case ColumnKind::Boolean:
        if (bNumber)
            return CMBoolean{sqlite3_column_double(p, nIndex) != 0.0};
        break;
    case ColumnKind::Currency:
        if (bNumber)
            return CMCurrency{sqlite3_column_double(p, nIndex)};
        break;
    case ColumnKind::Byte:
        if (nStorage == SQLITE_INTEGER)
            return CMByte{static_cast<std::uint8_t>(sqlite3_column_int(p, nIndex))};
        break;
    // The engine's text form of the number is carried; for example, a real 1.5 gives "1.5".
    case ColumnKind::Decimal:
        if (bNumber)
            return CMDecimal{Text()};
        break;
    // No typed reading exists for these kinds, so a Blob column holding text returns a string.
    case ColumnKind::Blob:
    case ColumnKind::ByStorage:
        break;
    }
    // A value whose storage does not fit its declared type (or an expression column) keeps the
    // kind of its storage, so a text in a number column still reaches the caller unchanged.
    switch (nStorage) {
    // Integers that fit in 32 bits become int32 and the rest int64, as in Int32 columns.
    case SQLITE_INTEGER: {
        const auto n = sqlite3_column_int64(p, nIndex);
        if (n >= INT32_MIN && n <= INT32_MAX)
            return static_cast<std::int32_t>(n);
        return static_cast<std::int64_t>(n);
    }
    case SQLITE_FLOAT:
        return sqlite3_column_double(p, nIndex);
    case SQLITE_TEXT:
        return Text();
    // Only SQLITE_BLOB reaches here, because NULL returned at the top.
    default:
        return CMBlob{std::string(static_cast<const char*>(sqlite3_column_blob(p, nIndex)),
                                  static_cast<size_t>(sqlite3_column_bytes(p, nIndex)))};
    }
}

std::string CMDaoRecordset::GetFieldText(int nIndex) const
{
    // Kinds that VariantToString does not convert, such as blobs, booleans or currency, give an
    // empty string.
    std::string strText;
    VariantToString(GetFieldValue(nIndex), strText);
    return strText;
}

// The short reads take the column's value once and ask it for its storage and content, one call
// into the engine per column rather than one per question.
CMDaoRecordset::Stored CMDaoRecordset::ReadFieldText(int nIndex, std::string& strOut) const
{
    // A negative index turns into a huge size_t, so one comparison checks both bounds.
    if (m_pStatement == nullptr || m_bEOF || static_cast<size_t>(nIndex) >= m_columnKinds.size()) [[unlikely]]
        throw CMDaoException(kNoSuchField);
    sqlite3_value* pValue = sqlite3_column_value(m_pStatement.get(), nIndex);
    const int nStorage = sqlite3_value_type(pValue);
    // NULL clears strOut. Non-text storage, or any value in a Date column, returns Other and
    // leaves strOut untouched.
    if (nStorage != SQLITE_TEXT || m_columnKinds[static_cast<size_t>(nIndex)] == ColumnKind::Date) [[unlikely]] {
        if (nStorage != SQLITE_NULL)
            return Stored::Other;  // a date column reads an ISO text as a date
        strOut.clear();
        return Stored::Null;
    }
    const char* pText = reinterpret_cast<const char*>(sqlite3_value_text(pValue));
    const size_t nLength = static_cast<size_t>(sqlite3_value_bytes(pValue));
    // strOut is rewritten only when its content differs, so a buffer kept across rows skips an
    // unchanged value.
    if (strOut.size() != nLength || std::memcmp(strOut.data(), pText, nLength) != 0)
        strOut.assign(pText, nLength);
    return Stored::Text;
}

// Succeeds only for integer storage whose value fits the column's kind. Each refusal leaves nValue
// unchanged and increments m_nOddNumberReads, which is mutable since the method is const.
bool CMDaoRecordset::GetFieldInt32(int nIndex, int& nValue) const
{
    if (m_pStatement == nullptr || m_bEOF || nIndex < 0 || nIndex >= static_cast<int>(m_columnKinds.size()))
        throw CMDaoException(kNoSuchField);
    sqlite3_value* pValue = sqlite3_column_value(m_pStatement.get(), nIndex);
    if (sqlite3_value_type(pValue) != SQLITE_INTEGER) {
        ++m_nOddNumberReads;
        return false;
    }
    const ColumnKind kind = m_columnKinds[static_cast<size_t>(nIndex)];
    const auto n = sqlite3_value_int64(pValue);
    // An Int16 column holding 40000 fails, while an undeclared column holding 40000 passes; Int64,
    // Byte and every other kind always fail, even for 5.
    const bool bFits = kind == ColumnKind::Int16 ? n >= INT16_MIN && n <= INT16_MAX
                       : kind == ColumnKind::Int32 || kind == ColumnKind::ByStorage ? n >= INT32_MIN && n <= INT32_MAX
                                                                                     : false;
    if (!bFits) {
        ++m_nOddNumberReads;
        return false;
    }
    nValue = static_cast<int>(n);
    return true;
}

bool CMDaoRecordset::GetFieldDouble(int nIndex, double& dValue) const
{
    if (m_pStatement == nullptr || m_bEOF || nIndex < 0 || nIndex >= static_cast<int>(m_columnKinds.size()))
        throw CMDaoException(kNoSuchField);
    sqlite3_value* pValue = sqlite3_column_value(m_pStatement.get(), nIndex);
    const int nStorage = sqlite3_value_type(pValue);
    const ColumnKind kind = m_columnKinds[static_cast<size_t>(nIndex)];
    // A Double column accepts integer or real storage, but an undeclared column accepts only real
    // storage, so an integer there is refused.
    if (!(kind == ColumnKind::Double && (nStorage == SQLITE_FLOAT || nStorage == SQLITE_INTEGER))
        && !(kind == ColumnKind::ByStorage && nStorage == SQLITE_FLOAT)) {
        ++m_nOddNumberReads;
        return false;
    }
    dValue = sqlite3_value_double(pValue);
    // A non-finite value is still returned, but it is counted as odd.
    if (!std::isfinite(dValue))
        ++m_nOddNumberReads;
    return true;
}

CMDaoRecordset::NumberCheck CMDaoRecordset::CheckNumber(int nIndex, std::string* pText) const
{
    if (m_pStatement == nullptr || m_bEOF || nIndex < 0 || nIndex >= static_cast<int>(m_columnKinds.size()))
        throw CMDaoException(kNoSuchField);
    sqlite3_value* pValue = sqlite3_column_value(m_pStatement.get(), nIndex);
    // The storage alone decides, whatever the declared kind. pText is written only for non-finite
    // reals and for text, and is left alone otherwise.
    switch (sqlite3_value_type(pValue)) {
    case SQLITE_INTEGER:
        return NumberCheck::Finite;
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(pValue);
        if (std::isfinite(d))
            return NumberCheck::Finite;
        if (pText != nullptr)
            *pText = std::isnan(d) ? "NaN" : (d < 0 ? "-Infinity" : "Infinity");
        return NumberCheck::NonFinite;
    }
    case SQLITE_NULL:
        return NumberCheck::Null;
    case SQLITE_TEXT:
        if (pText != nullptr)
            pText->assign(reinterpret_cast<const char*>(sqlite3_value_text(pValue)),
                          static_cast<size_t>(sqlite3_value_bytes(pValue)));
        return NumberCheck::Text;
    default:
        return NumberCheck::Blob;
    }
}

long CMDaoRecordset::GetRecordCount()
{
    if (m_pStatement == nullptr)
        throw CMDaoException(kErrorInRecordset);
    // The count is cached until the next Open resets it to -1, so rows added later are not
    // counted.
    if (m_nRecordCount >= 0)
        return m_nRecordCount;
    // The rows are counted on a second run of the same query, so the position stays.
    SqliteStmt count;
    std::string strError;
    // A failure in preparing or binding gives the fixed text, and the engine's message is dropped.
    if (SqlitePrepare(m_pDatabase->Handle(), m_strSql, count) != SQLITE_OK || !BindParams(count.get(), m_params, strError))
        throw CMDaoException(kErrorInRecordset);
    long n = 0;
    int rc;
    while ((rc = sqlite3_step(count.get())) == SQLITE_ROW)
        ++n;
    if (rc != SQLITE_DONE)
        throw CMDaoException(kErrorInRecordset);
    m_nRecordCount = n;
    return n;
}

void CMDaoRecordset::Close()
{
    // Closing a recordset that is not open raises. The SQL and parameters stay, but every read
    // raises until the next Open.
    if (m_pStatement == nullptr)
        throw CMDaoException(kErrorClosing);
    m_pStatement.reset();
    m_bEOF = true;
    m_columnKinds.clear();
}

int CMDaoRecordset::GetFieldCount() const
{
    return static_cast<int>(m_columnKinds.size());
}

std::string CMDaoRecordset::GetFieldName(int nIndex) const
{
    // Unlike the value reads, a name can still be read at the end of the rows.
    if (m_pStatement == nullptr || nIndex < 0 || nIndex >= GetFieldCount())
        throw CMDaoException(kNoSuchField);
    return sqlite3_column_name(m_pStatement.get(), nIndex);
}

int CMDaoRecordset::VariantToString(const CMVariant& value, std::string& strOut)
{
    // Returns a code for the kind written. Integers are written in decimal, reals in fixed
    // notation and dates as day.month.two-digit year. Any other alternative leaves strOut as it
    // was and returns kNotConverted.
    if (std::holds_alternative<CMNull>(value)) {
        strOut.clear();
        return kEmpty;
    }
    if (const auto* p = std::get_if<std::int16_t>(&value)) {
        strOut = std::to_string(*p);
        return kInteger;
    }
    if (const auto* p = std::get_if<std::int32_t>(&value)) {
        strOut = std::to_string(*p);
        return kInteger;
    }
    if (const auto* p = std::get_if<std::int64_t>(&value)) {
        strOut = std::to_string(*p);
        return kInteger;
    }
    if (const auto* p = std::get_if<float>(&value)) {
        // A float keeps all twelve decimals; only double is trimmed below.
        strOut = FixedTwelve(static_cast<double>(*p));
        return kReal;
    }
    if (const auto* p = std::get_if<double>(&value)) {
        strOut = FixedTwelve(*p);
        // Trailing zeros go, but at least three decimals stay.
        const auto d = strOut.rfind('.');
        const auto z = strOut.find_last_not_of('0');
        if (d != std::string::npos && d > 0)
            strOut.resize(std::max(z, d + 3) + 1);
        return kReal;
    }
    if (const auto* p = std::get_if<CMDate>(&value)) {
        const auto date = DaysToCivil(p->m_dDays);
        // The year keeps its last two digits even when negative: -5 % 100 is -5, plus 100 gives
        // 95, which prints as "95".
        strOut = TwoDigits(date.m_nDay) + "." + TwoDigits(date.m_nMonth) + "." + TwoDigits(((date.m_nYear % 100) + 100) % 100);
        return kDate;
    }
    if (const auto* p = std::get_if<std::string>(&value)) {
        strOut = *p;
        return kText;
    }
    return kNotConverted;
}
