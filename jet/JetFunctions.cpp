/*
 * Registers SQLite functions named jet_* that give queries Jet SQL behaviour for dates, rounding,
 * Like and First/Last. Date functions take a Jet day count or text read by ParseJetDateText and
 * split it into calendar fields. Their arithmetic runs on a linear day count, which ToLinear and
 * FromLinear map to and from the Jet form. The fixed-interval and clock functions get their
 * interval or kind as user data, and jet_last is told apart from jet_first the same way.
 * RegisterJetSqlFunctions must run on a connection before SQL using these names is prepared there.
 */
#include "JetFunctions.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include <glib.h>
#include <sqlite3.h>

#include "JetCalendar.h"
#include "JetSql.h"

namespace {

// --- dates -------------------------------------------------------------------------------
// A Jet date counts days from 30 December 1899; before that day the whole part counts down
// while the fraction (the time of day) still counts up, so -1.25 is 29 December 1899 06:00.
// The "linear" form used for arithmetic is the plain number of days: -0.75 for that moment.

double ToLinear(double dJet)
{
    // Keeps the signed whole day and adds the fraction as a positive amount. A date after day 0 is
    // unchanged (2.5 stays 2.5), while -2.5 becomes -1.5.
    const double dDay = std::trunc(dJet);
    return dDay + std::fabs(dJet - dDay);
}

double FromLinear(double dLinear)
{
    // Inverse of ToLinear: below zero the fraction is subtracted from the floored day. So -0.25
    // (floor -1, fraction 0.75) gives -1.75, which is 29 December 1899 18:00; whole days come back
    // unchanged.
    const double dDay = std::floor(dLinear);
    const double dFraction = dLinear - dDay;
    return dDay >= 0 ? dDay + dFraction : dDay - dFraction;
}

struct DateParts {
    int m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute, m_nSecond;
    long m_nDayNumber;
};

DateParts Split(double dJet)
{
    const CMCivilDate date = DaysToCivil(dJet);
    const double dDay = std::trunc(dJet);
    // The time comes from the absolute fraction. Rounding to seconds can reach 86400 (a fraction
    // of 0.999999995), so the value is held at 23:59:59 rather than giving an hour 24.
    long nSeconds = std::lround(std::fabs(dJet - dDay) * 86400.0);
    if (nSeconds >= 86400)
        nSeconds = 86399;
    return {date.m_nYear, date.m_nMonth, date.m_nDay, static_cast<int>(nSeconds / 3600),
            static_cast<int>(nSeconds / 60 % 60), static_cast<int>(nSeconds % 60), static_cast<long>(dDay)};
}

// Weekday 1 to 7 counted from nFirstDay (1 Sunday ... 7 Saturday); day 0 was a Saturday.
int Weekday(long nDayNumber, int nFirstDay)
{
    // The inner remainder is negative for days before 30 December 1899, hence the second +7 and
    // %7. Day -10 gives (-4 % 7 + 7) % 7 = 3, so 4, Wednesday, with Sunday first.
    return static_cast<int>(((nDayNumber + 6 - (nFirstDay - 1)) % 7 + 7) % 7) + 1;
}

// Days of 1 January of a year, and of the first of a month with months beyond 12 or
// below 1 carried into the year.
double MonthStart(long nYear, long nMonth)
{
    // Months are indexed from year 0 and split by floor division, so out-of-range months carry
    // into the year. MonthStart(2000, 0) has index 23999, which is December 1999; MonthStart(2000,
    // 13) is 1 January 2001.
    const long nIndex = nYear * 12 + (nMonth - 1);
    const long nNormalYear = nIndex >= 0 ? nIndex / 12 : (nIndex - 11) / 12;
    return CivilToDays(static_cast<int>(nNormalYear), static_cast<int>(nIndex - nNormalYear * 12 + 1), 1);
}

// Numbers are taken as Jet days as they stand. NULL, blobs and text that does not parse return
// false, which every caller turns into a NULL result.
bool DateArgument(sqlite3_value* pValue, double& dJet)
{
    switch (sqlite3_value_type(pValue)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        dJet = sqlite3_value_double(pValue);
        return true;
    case SQLITE_TEXT:
        return ParseJetDateText(reinterpret_cast<const char*>(sqlite3_value_text(pValue)), dJet);
    default:
        return false;
    }
}

std::string TextArgument(sqlite3_value* pValue)
{
    const auto* p = sqlite3_value_text(pValue);
    return p != nullptr ? std::string(reinterpret_cast<const char*>(p)) : std::string();
}

std::string LowerAscii(const std::string& s)
{
    gchar* psz = g_ascii_strdown(s.c_str(), -1);
    std::string strResult = psz;
    g_free(psz);
    return strResult;
}

// Interval names are matched after lowering, and an unknown name gives -1. "y" is the day of the
// year, 1 for 1 January. "ww" is the week of the year: week 1 holds 1 January, and each week
// starts on nFirstDay.
int PartOfDate(const std::string& strInterval, const DateParts& d, int nFirstDay)
{
    if (strInterval == "yyyy")
        return d.m_nYear;
    if (strInterval == "q")
        return (d.m_nMonth - 1) / 3 + 1;
    if (strInterval == "m")
        return d.m_nMonth;
    if (strInterval == "y")
        return static_cast<int>(d.m_nDayNumber - static_cast<long>(CivilToDays(d.m_nYear, 1, 1))) + 1;
    if (strInterval == "d")
        return d.m_nDay;
    if (strInterval == "w")
        return Weekday(d.m_nDayNumber, nFirstDay);
    if (strInterval == "ww") {
        const long nJanuaryFirst = static_cast<long>(CivilToDays(d.m_nYear, 1, 1));
        // Offsetting by the weekday of 1 January aligns weeks on nFirstDay. With Sunday first and
        // 1 January a Saturday (weekday 7), 2 January gives (1 + 7 - 1) / 7 + 1 = 2.
        return static_cast<int>((d.m_nDayNumber - nJanuaryFirst + Weekday(nJanuaryFirst, nFirstDay) - 1) / 7) + 1;
    }
    if (strInterval == "h")
        return d.m_nHour;
    if (strInterval == "n")
        return d.m_nMinute;
    if (strInterval == "s")
        return d.m_nSecond;
    return -1;
}

void DatePartFunction(sqlite3_context* pContext, int nArgs, sqlite3_value** ppArgs)
{
    // Year, Month, ... carry their interval as user data; DatePart takes it as argument.
    const char* pszFixed = static_cast<const char*>(sqlite3_user_data(pContext));
    // With a fixed interval, the date is the first argument and an optional second one gives the
    // first day of the week. jet_datepart takes the interval first and the date second, and it
    // always counts weeks from Sunday.
    const std::string strInterval = pszFixed != nullptr ? pszFixed : TextArgument(ppArgs[0]);
    sqlite3_value* pDate = pszFixed != nullptr ? ppArgs[0] : ppArgs[1];
    double dJet = 0;
    if (!DateArgument(pDate, dJet))
        return sqlite3_result_null(pContext);
    int nFirstDay = 1;
    if (pszFixed != nullptr && nArgs > 1 && sqlite3_value_type(ppArgs[1]) != SQLITE_NULL)
        nFirstDay = sqlite3_value_int(ppArgs[1]);
    if (nFirstDay < 1 || nFirstDay > 7)
        nFirstDay = 1;
    const int nPart = PartOfDate(LowerAscii(strInterval), Split(dJet), nFirstDay);
    if (nPart < 0)
        return sqlite3_result_error(pContext, ("unknown date interval \"" + strInterval + "\"").c_str(), -1);
    sqlite3_result_int(pContext, nPart);
}

void DateAddFunction(sqlite3_context* pContext, int, sqlite3_value** ppArgs)
{
    const std::string strInterval = LowerAscii(TextArgument(ppArgs[0]));
    double dJet = 0;
    if (sqlite3_value_type(ppArgs[1]) == SQLITE_NULL || !DateArgument(ppArgs[2], dJet))
        return sqlite3_result_null(pContext);
    // The count is cut towards zero, so 1.9 adds one unit and -1.9 takes one away. A NULL count
    // gives NULL.
    const double dCount = std::trunc(sqlite3_value_double(ppArgs[1]));
    const double dLinear = ToLinear(dJet);
    long nMonths = 0;
    if (strInterval == "yyyy")
        nMonths = static_cast<long>(dCount) * 12;
    else if (strInterval == "q")
        nMonths = static_cast<long>(dCount) * 3;
    else if (strInterval == "m")
        nMonths = static_cast<long>(dCount);
    if (nMonths != 0 || strInterval == "yyyy" || strInterval == "q" || strInterval == "m") {
        // The day stays, cut to the end of a shorter month; the time of day stays.
        const DateParts d = Split(dJet);
        const double dStart = MonthStart(d.m_nYear, d.m_nMonth + nMonths);
        const CMCivilDate target = DaysToCivil(dStart);
        const double dNextMonth = MonthStart(target.m_nYear, target.m_nMonth + 1);
        // The month length is the gap to the next month start. Adding one month to 31 January 2000
        // gives MonthStart(2000, 2) + min(31, 29) - 1, which is 29 February. The linear fraction
        // added afterwards keeps the time of day.
        const int nLastDay = static_cast<int>(dNextMonth - dStart);
        const double dDay = dStart + std::min(d.m_nDay, nLastDay) - 1;
        return sqlite3_result_double(pContext, FromLinear(dDay + (dLinear - std::floor(dLinear))));
    }
    double dStep = 0;
    // "w" steps by whole days, as "d" and "y" do. Hour steps are fractions of a day, so
    // DateAdd("h", -12, 0.25) gives linear -0.25, which FromLinear returns as -1.75.
    if (strInterval == "y" || strInterval == "d" || strInterval == "w")
        dStep = 1;
    else if (strInterval == "ww")
        dStep = 7;
    else if (strInterval == "h")
        dStep = 1.0 / 24;
    else if (strInterval == "n")
        dStep = 1.0 / 1440;
    else if (strInterval == "s")
        dStep = 1.0 / 86400;
    else
        return sqlite3_result_error(pContext, ("unknown date interval \"" + strInterval + "\"").c_str(), -1);
    sqlite3_result_double(pContext, FromLinear(dLinear + dCount * dStep));
}

// Counts the interval boundaries crossed from the first date to the second, positive when the
// second is later. For example, "yyyy" from 31 December 2000 to 1 January 2001 is 1.
void DateDiffFunction(sqlite3_context* pContext, int, sqlite3_value** ppArgs)
{
    const std::string strInterval = LowerAscii(TextArgument(ppArgs[0]));
    double dFirst = 0, dSecond = 0;
    if (!DateArgument(ppArgs[1], dFirst) || !DateArgument(ppArgs[2], dSecond))
        return sqlite3_result_null(pContext);
    const DateParts a = Split(dFirst), b = Split(dSecond);
    const double dA = ToLinear(dFirst), dB = ToLinear(dSecond);
    long nResult = 0;
    // "d" and "y" count midnights between the linear values. "w" divides whole days by 7, cut
    // towards zero. "ww" counts the Sundays crossed by comparing each date's week start. "h" and
    // "n" floor each side after a 1e-9 nudge, so a time a hair below a whole hour still counts
    // that hour. "s" rounds the difference.
    if (strInterval == "yyyy")
        nResult = b.m_nYear - a.m_nYear;
    else if (strInterval == "q")
        nResult = (b.m_nYear * 4 + (b.m_nMonth - 1) / 3) - (a.m_nYear * 4 + (a.m_nMonth - 1) / 3);
    else if (strInterval == "m")
        nResult = (b.m_nYear * 12 + b.m_nMonth) - (a.m_nYear * 12 + a.m_nMonth);
    else if (strInterval == "y" || strInterval == "d")
        nResult = static_cast<long>(std::floor(dB) - std::floor(dA));
    else if (strInterval == "w")
        nResult = static_cast<long>((std::floor(dB) - std::floor(dA)) / 7);
    else if (strInterval == "ww")
        nResult = static_cast<long>(std::floor((std::floor(dB) - Weekday(b.m_nDayNumber, 1) + 1) / 7)
                                    - std::floor((std::floor(dA) - Weekday(a.m_nDayNumber, 1) + 1) / 7));
    else if (strInterval == "h")
        nResult = static_cast<long>(std::floor(dB * 24 + 1e-9) - std::floor(dA * 24 + 1e-9));
    else if (strInterval == "n")
        nResult = static_cast<long>(std::floor(dB * 1440 + 1e-9) - std::floor(dA * 1440 + 1e-9));
    else if (strInterval == "s")
        nResult = std::lround((dB - dA) * 86400);
    else
        return sqlite3_result_error(pContext, ("unknown date interval \"" + strInterval + "\"").c_str(), -1);
    sqlite3_result_int64(pContext, nResult);
}

void DateSerialFunction(sqlite3_context* pContext, int, sqlite3_value** ppArgs)
{
    for (int i = 0; i < 3; ++i)
        if (sqlite3_value_type(ppArgs[i]) == SQLITE_NULL)
            return sqlite3_result_null(pContext);
    // Only years 0 to 99 are windowed: 0 to 29 become 2000 to 2029, and 30 to 99 become 1930 to
    // 1999. Other years, negative ones included, stay as given. The day is added to the month
    // start, so day 0 is the last day of the month before.
    long nYear = sqlite3_value_int(ppArgs[0]);
    if (nYear >= 0 && nYear < 100)
        nYear += nYear < 30 ? 2000 : 1900;
    // Months and days out of range carry over, as in Jet: DateSerial(2000, 13, 0) is 31.12.2000.
    sqlite3_result_double(pContext, FromLinear(MonthStart(nYear, sqlite3_value_int(ppArgs[1])) + sqlite3_value_int(ppArgs[2]) - 1));
}

void TimeSerialFunction(sqlite3_context* pContext, int, sqlite3_value** ppArgs)
{
    for (int i = 0; i < 3; ++i)
        if (sqlite3_value_type(ppArgs[i]) == SQLITE_NULL)
            return sqlite3_result_null(pContext);
    // The parts are summed before dividing, so they carry into each other and past a whole day.
    // TimeSerial(-6, 0, 0) is linear -0.25, which FromLinear returns as -1.75, that is 29 December
    // 1899 18:00.
    const double dSeconds = sqlite3_value_int(ppArgs[0]) * 3600.0 + sqlite3_value_int(ppArgs[1]) * 60.0 + sqlite3_value_int(ppArgs[2]);
    sqlite3_result_double(pContext, FromLinear(dSeconds / 86400.0));
}

// Now (with the time), Date (the day) or Time (the time of day) from the local clock.
void ClockFunction(sqlite3_context* pContext, int, sqlite3_value**)
{
    // The user data is "date", "now" or "time"; any value other than "date" or "time" gives the
    // date plus the time, both from one reading of the local clock.
    const char* pszWhat = static_cast<const char*>(sqlite3_user_data(pContext));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const double dDate = CivilToDays(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const double dTime = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
    const std::string strWhat = pszWhat;
    sqlite3_result_double(pContext, strWhat == "date" ? dDate : strWhat == "time" ? dTime : dDate + dTime);
}

// --- rounding ----------------------------------------------------------------------------

// Round(x, n) as Jet does it: to n decimals, a half to the even neighbour.
void RoundFunction(sqlite3_context* pContext, int, sqlite3_value** ppArgs)
{
    if (sqlite3_value_type(ppArgs[0]) == SQLITE_NULL || sqlite3_value_type(ppArgs[1]) == SQLITE_NULL)
        return sqlite3_result_null(pContext);
    // Digits are clamped to 0 through 15, so a negative count rounds to a whole number. nearbyint
    // in the default rounding mode sends halves to the even neighbour: Round(2.5, 0) is 2, and
    // Round(0.125, 2) scales to 12.5 and gives 0.12.
    const int nDigits = std::clamp(sqlite3_value_int(ppArgs[1]), 0, 15);
    const double dScale = std::pow(10.0, nDigits);
    const double dScaled = sqlite3_value_double(ppArgs[0]) * dScale;
    sqlite3_result_double(pContext, std::nearbyint(dScaled) / dScale);
}

// --- Like --------------------------------------------------------------------------------

// One element of a Jet pattern.
struct PatternElement {
    // Set holds inclusive code point ranges, negated by a leading !. Digit accepts only ASCII 0 to
    // 9. Literal keeps its code point in m_c.
    enum class Kind { AnyRun, AnyChar, Digit, Set, Literal };
    explicit PatternElement(Kind kind, gunichar c = 0) : m_kind(kind), m_c(c) {}
    Kind m_kind;
    gunichar m_c;
    bool m_bNegated = false;
    std::vector<std::pair<gunichar, gunichar>> m_ranges;
};

// Text and pattern are both lowered per code point, so Like ignores case: [A-Z] becomes [a-z] and
// matches "Q". A null pointer gives no code points.
std::vector<gunichar> CodePoints(const char* psz)
{
    std::vector<gunichar> result;
    if (psz == nullptr)
        return result;
    glong nCount = 0;
    gunichar* pChars = g_utf8_to_ucs4_fast(psz, -1, &nCount);
    for (glong i = 0; i < nCount; ++i)
        result.push_back(g_unichar_tolower(pChars[i]));
    g_free(pChars);
    return result;
}

std::vector<PatternElement> ParsePattern(const std::vector<gunichar>& pattern)
{
    std::vector<PatternElement> elements;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const gunichar c = pattern[i];
        if (c == '*') {
            elements.emplace_back(PatternElement::Kind::AnyRun);
        } else if (c == '?') {
            elements.emplace_back(PatternElement::Kind::AnyChar);
        } else if (c == '#') {
            elements.emplace_back(PatternElement::Kind::Digit);
        } else if (c == '[') {
            size_t nEnd = i + 1;
            while (nEnd < pattern.size() && pattern[nEnd] != ']')
                ++nEnd;
            if (nEnd >= pattern.size()) {
                elements.emplace_back(PatternElement::Kind::Literal, c);
                continue;
            }
            PatternElement set(PatternElement::Kind::Set);
            size_t j = i + 1;
            if (j < nEnd && pattern[j] == '!') {
                set.m_bNegated = true;
                ++j;
            }
            for (; j < nEnd; ++j) {
                // x-y is a range only when a character stands on each side before the ]. In [a-]
                // the - is itself a member, and a range whose first is above its last matches
                // nothing. An empty [] matches no character, while [!] matches any. A [ with no
                // later ] is a literal.
                if (j + 2 < nEnd && pattern[j + 1] == '-') {
                    set.m_ranges.emplace_back(pattern[j], pattern[j + 2]);
                    j += 2;
                } else {
                    set.m_ranges.emplace_back(pattern[j], pattern[j]);
                }
            }
            elements.push_back(set);
            i = nEnd;
        } else {
            elements.emplace_back(PatternElement::Kind::Literal, c);
        }
    }
    return elements;
}

bool MatchesOne(const PatternElement& element, gunichar c)
{
    switch (element.m_kind) {
    case PatternElement::Kind::AnyChar: return true;
    case PatternElement::Kind::Digit: return c >= '0' && c <= '9';
    case PatternElement::Kind::Literal: return c == element.m_c;
    case PatternElement::Kind::Set: {
        bool bIn = false;
        for (const auto& [first, last] : element.m_ranges)
            bIn = bIn || (c >= first && c <= last);
        return bIn != element.m_bNegated;
    }
    case PatternElement::Kind::AnyRun: break;
    }
    return false;
}

// On a mismatch, the match resumes right after the last * with that * taking one more character.
// It fails only when no * has been passed. For text "abcb" and pattern "*b", the b matches at
// position 1, then c fails; the * takes "ab", then "abc", and the last b matches.
bool JetLike(const std::vector<gunichar>& text, const std::vector<PatternElement>& pattern)
{
    // Greedy matching that goes back to the last * when the rest does not match.
    size_t t = 0, p = 0;
    size_t nStar = std::string::npos, nMark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p].m_kind == PatternElement::Kind::AnyRun) {
            nStar = p++;
            nMark = t;
        } else if (p < pattern.size() && MatchesOne(pattern[p], text[t])) {
            ++p;
            ++t;
        } else if (nStar != std::string::npos) {
            p = nStar + 1;
            t = ++nMark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p].m_kind == PatternElement::Kind::AnyRun)
        ++p;
    return p == pattern.size();
}

void LikeFunction(sqlite3_context* pContext, int, sqlite3_value** ppArgs)
{
    if (sqlite3_value_type(ppArgs[0]) == SQLITE_NULL || sqlite3_value_type(ppArgs[1]) == SQLITE_NULL)
        return sqlite3_result_null(pContext);
    const auto text = CodePoints(reinterpret_cast<const char*>(sqlite3_value_text(ppArgs[0])));
    const auto pattern = ParsePattern(CodePoints(reinterpret_cast<const char*>(sqlite3_value_text(ppArgs[1]))));
    sqlite3_result_int(pContext, JetLike(text, pattern) ? 1 : 0);
}

// --- First and Last ----------------------------------------------------------------------

struct KeptValue {
    // m_pValue is a copy owned by the aggregate, freed when it is replaced or after the result is
    // set. SQLite zeroes the context when it first allocates it, so both fields start empty.
    sqlite3_value* m_pValue;
    bool m_bSet;
};

void FirstLastStep(sqlite3_context* pContext, int, sqlite3_value** ppArgs)
{
    auto* pKept = static_cast<KeptValue*>(sqlite3_aggregate_context(pContext, sizeof(KeptValue)));
    if (pKept == nullptr)
        return sqlite3_result_error_nomem(pContext);
    // jet_last is registered with non-null user data and keeps every row's value. jet_first stops
    // after its first row; m_bSet records that row even when its value is NULL.
    const bool bLast = sqlite3_user_data(pContext) != nullptr;
    if (pKept->m_bSet && !bLast)
        return;
    sqlite3_value_free(pKept->m_pValue);
    pKept->m_pValue = sqlite3_value_dup(ppArgs[0]);
    pKept->m_bSet = true;
}

void FirstLastFinal(sqlite3_context* pContext)
{
    // Asking for zero bytes allocates nothing, so a group that never stepped gets a null pointer
    // and the result is NULL.
    auto* pKept = static_cast<KeptValue*>(sqlite3_aggregate_context(pContext, 0));
    if (pKept == nullptr || pKept->m_pValue == nullptr)
        return sqlite3_result_null(pContext);
    sqlite3_result_value(pContext, pKept->m_pValue);
    sqlite3_value_free(pKept->m_pValue);
    pKept->m_pValue = nullptr;
}

}  // namespace

void RegisterJetSqlFunctions(sqlite3* pConnection)
{
    constexpr int kDeterministic = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Each name takes one date argument, with its interval as user data. jet_weekday is registered
    // with a variable argument count so it can also take the first day of the week.
    static const char* const kParts[][2] = {{"jet_year", "yyyy"},   {"jet_month", "m"},  {"jet_day", "d"},
                                            {"jet_hour", "h"},      {"jet_minute", "n"}, {"jet_second", "s"},
                                            {"jet_weekday", "w"}};
    for (const auto& part : kParts)
        sqlite3_create_function(pConnection, part[0], part[1][0] == 'w' ? -1 : 1, kDeterministic,
                                const_cast<char*>(part[1]), DatePartFunction, nullptr, nullptr);
    sqlite3_create_function(pConnection, "jet_datepart", 2, kDeterministic, nullptr, DatePartFunction, nullptr, nullptr);
    sqlite3_create_function(pConnection, "jet_dateadd", 3, kDeterministic, nullptr, DateAddFunction, nullptr, nullptr);
    sqlite3_create_function(pConnection, "jet_datediff", 3, kDeterministic, nullptr, DateDiffFunction, nullptr, nullptr);
    sqlite3_create_function(pConnection, "jet_dateserial", 3, kDeterministic, nullptr, DateSerialFunction, nullptr, nullptr);
    sqlite3_create_function(pConnection, "jet_timeserial", 3, kDeterministic, nullptr, TimeSerialFunction, nullptr, nullptr);
    // The clock functions are not marked deterministic, since each call reads the time. jet_first
    // and jet_last are unmarked too, because their result depends on row order.
    for (const char* pszClock : {"date", "now", "time"})
        sqlite3_create_function(pConnection, (std::string("jet_") + pszClock).c_str(), 0, SQLITE_UTF8,
                                const_cast<char*>(pszClock), ClockFunction, nullptr, nullptr);
    sqlite3_create_function(pConnection, "jet_round", 2, kDeterministic, nullptr, RoundFunction, nullptr, nullptr);
    sqlite3_create_function(pConnection, "jet_like", 2, kDeterministic, nullptr, LikeFunction, nullptr, nullptr);
    sqlite3_create_function(pConnection, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, FirstLastStep, FirstLastFinal);
    // Only the address of kLast matters: a non-null user data pointer makes FirstLastStep keep the
    // value of every row.
    static char kLast = 'L';
    sqlite3_create_function(pConnection, "jet_last", 1, SQLITE_UTF8, &kLast, nullptr, FirstLastStep, FirstLastFinal);
}
