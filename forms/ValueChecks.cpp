/*
 * Validates and reformats typed numbers and dates for fields and grid cells. CheckNumber and
 * CheckDate return Incomplete for text that could still grow into a valid value, so an editor can
 * accept keystrokes before the value is final. CheckCellValue applies the same rules to a whole
 * pasted or dropped value and trims it instead. Date texts go through ParseDate, which splits
 * "d.m.y h:m:s" into digit runs and separator flags that the checks then judge part by part.
 * NormalizeDate reads theLastYearEntered to complete a date typed without a year, and the grouping
 * functions insert or remove the spaces between thousands.
 */
#include "ValueChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "FormText.h"

int theLastYearEntered = 0;

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// One run of digits of a date or time: how many and their value (up to 9 digits counted).
struct DigitRun {
    int m_nDigits = 0;
    int m_nValue = 0;
};

// The parts of a date or date-and-time text as typed: "d.m.y h:m:s", any part may be
// missing from the end on. m_bBad is set when a character stands where no part can be.
struct DateParts {
    DigitRun m_day, m_month, m_year, m_hour, m_minute, m_second;
    bool m_bDot1 = false, m_bDot2 = false, m_bSpace = false, m_bColon1 = false, m_bColon2 = false;
    bool m_bBad = false;
};

DigitRun ReadDigits(const std::string& strText, size_t& nPos)
{
    DigitRun run;
    while (nPos < strText.size() && IsDigit(strText[nPos])) {
        // Only the first nine digits add to the value, so it stays below 1,000,000,000 and fits an
        // int. m_nDigits still counts every digit, which lets the callers reject runs that are too
        // long.
        if (run.m_nDigits < 9)
            run.m_nValue = run.m_nValue * 10 + (strText[nPos] - '0');
        ++run.m_nDigits;
        ++nPos;
    }
    return run;
}

// Reads the next separator; false (with m_bBad set when another character stands there)
// when the text ends or holds something else.
bool ReadSeparator(const std::string& strText, size_t& nPos, char cSeparator, DateParts& parts)
{
    if (nPos >= strText.size())
        return false;
    if (strText[nPos] != cSeparator) {
        parts.m_bBad = true;
        return false;
    }
    ++nPos;
    return true;
}

// Parsing stops at the first missing separator, and the flags record how far it got. "12.3" gives
// day 12, m_bDot1 set and month 3 without m_bBad. "12/3" sets m_bBad because '/' stands where '.'
// must be.
DateParts ParseDate(const std::string& strText)
{
    DateParts parts;
    size_t nPos = 0;
    parts.m_day = ReadDigits(strText, nPos);
    if (!(parts.m_bDot1 = ReadSeparator(strText, nPos, '.', parts)))
        return parts;
    parts.m_month = ReadDigits(strText, nPos);
    if (!(parts.m_bDot2 = ReadSeparator(strText, nPos, '.', parts)))
        return parts;
    parts.m_year = ReadDigits(strText, nPos);
    if (!(parts.m_bSpace = ReadSeparator(strText, nPos, ' ', parts)))
        return parts;
    parts.m_hour = ReadDigits(strText, nPos);
    // Once the space after the year has been read, a character other than a digit cannot start the
    // hour. For example, "1.2.2004 :30" is marked bad.
    if (parts.m_hour.m_nDigits == 0 && nPos < strText.size())
        parts.m_bBad = true;
    if (!(parts.m_bColon1 = ReadSeparator(strText, nPos, ':', parts)))
        return parts;
    parts.m_minute = ReadDigits(strText, nPos);
    if (!(parts.m_bColon2 = ReadSeparator(strText, nPos, ':', parts)))
        return parts;
    parts.m_second = ReadDigits(strText, nPos);
    // Text left after the seconds, such as "…:30:15x", is marked bad.
    if (nPos < strText.size())
        parts.m_bBad = true;
    return parts;
}

// A two-digit time part of at most nMax; false when invalid, sets bIncomplete when missing.
bool CheckTimePart(const DigitRun& run, int nMax, bool& bIncomplete)
{
    // A missing part counts as still to come, not as an error. Two digits above the limit are
    // refused: an hour of "24" against nMax 23 fails.
    if (run.m_nDigits == 0) {
        bIncomplete = true;
        return true;
    }
    return run.m_nDigits <= 2 && run.m_nValue <= nMax;
}

// Day or month: one or two digits, from 1 to nMax; a lone "0" may still become valid.
bool CheckDayOrMonth(const DigitRun& run, int nMax, bool& bIncomplete)
{
    if (run.m_nDigits == 0) {
        bIncomplete = true;
        return true;
    }
    if (run.m_nDigits > 2 || run.m_nValue > nMax)
        return false;
    // A single "0" may still become "05", so it counts as Incomplete. "00" is refused outright.
    if (run.m_nValue == 0) {
        bIncomplete = true;
        return run.m_nDigits == 1;
    }
    return true;
}

}  // namespace

int ExpandTwoDigitYear(int nYear)
{
    // Example: 50 becomes 2050 and 51 becomes 1951. A one-digit "7" becomes 2007.
    return nYear <= 50 ? 2000 + nYear : 1900 + nYear;
}

bool IsLeapYear(int nYear)
{
    // Example: 2004 and 2000 are leap years, 1900 is not.
    return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
}

int DaysInMonth(int nMonth, int nYear)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Months outside 1–12 have 0 days, so any day compared against them fails.
    if (nMonth < 1 || nMonth > 12)
        return 0;
    if (nMonth == 2 && IsLeapYear(nYear))
        return 29;
    return kDays[nMonth - 1];
}

CheckResult CheckNumber(const std::string& strText, const MEditFormat& format)
{
    // The length is counted in UTF-8 characters, not bytes, and is compared with the format's
    // effective maximum before any other rule.
    if (Utf8Length(strText) > format.EffectiveMaxLength())
        return CheckResult::Invalid;
    if (strText.empty())
        return CheckResult::Valid;
    const bool bDecimal = format.m_nType == MEditFormat::kDecimal;
    const char cFirst = strText[0];
    bool bLeadingPoint = false;
    // A leading '-' needs m_nNegative, and a leading '.' needs a decimal format. '+' is always
    // allowed.
    if (cFirst == '-') {
        if (!format.m_nNegative)
            return CheckResult::Invalid;
    } else if (cFirst == '.') {
        if (!bDecimal)
            return CheckResult::Invalid;
        bLeadingPoint = true;
    } else if (cFirst != '+' && !IsDigit(cFirst)) {
        return CheckResult::Invalid;
    }
    size_t nPos = 1;
    while (nPos < strText.size() && IsDigit(strText[nPos]))
        ++nPos;
    if (bLeadingPoint) {
        // The digits after a leading point are the fraction.
        if (static_cast<int>(nPos - 1) > format.m_nDecimals || nPos < strText.size())
            return CheckResult::Invalid;
        return strText.size() == 1 ? CheckResult::Incomplete : CheckResult::Valid;
    }
    if (nPos == strText.size())
        return strText.size() == 1 && !IsDigit(cFirst) ? CheckResult::Incomplete : CheckResult::Valid;
    if (strText[nPos] != '.' || !bDecimal)
        return CheckResult::Invalid;
    const size_t nFractionStart = ++nPos;
    while (nPos < strText.size() && IsDigit(strText[nPos]))
        ++nPos;
    // "12." gives an empty fraction and is Valid. "12.345" with 2 decimals is Invalid.
    if (nPos < strText.size() || static_cast<int>(nPos - nFractionStart) > format.m_nDecimals)
        return CheckResult::Invalid;
    return CheckResult::Valid;
}

CheckResult CheckDate(const std::string& strText, const MEditFormat& format, char* pAutoInsert)
{
    // The separator offer is cleared first, so every early return leaves 0 behind.
    if (pAutoInsert != nullptr)
        *pAutoInsert = 0;
    if (Utf8Length(strText) > format.EffectiveMaxLength())
        return CheckResult::Invalid;
    if (strText.empty())
        return CheckResult::Valid;
    const DateParts parts = ParseDate(strText);
    if (parts.m_bBad)
        return CheckResult::Invalid;
    auto offer = [pAutoInsert](char c) {
        if (pAutoInsert != nullptr)
            *pAutoInsert = c;
    };

    bool bIncomplete = false;
    if (!CheckDayOrMonth(parts.m_day, 31, bIncomplete))
        return CheckResult::Invalid;
    if (!parts.m_bDot1) {
        // The separator is offered only when a two-digit day has just ended the text: "12" offers
        // '.', and "1" offers nothing.
        if (parts.m_day.m_nDigits == 2)
            offer('.');
        return CheckResult::Incomplete;
    }
    if (!CheckDayOrMonth(parts.m_month, 12, bIncomplete))
        return CheckResult::Invalid;
    // Year 2000 is a leap year, so "29.02" passes before the year is known. Days such as "31.04"
    // are refused at once. The leap-year test against the real year follows below.
    if (parts.m_month.m_nValue > 0 && parts.m_day.m_nValue > DaysInMonth(parts.m_month.m_nValue, 2000))
        return CheckResult::Invalid;
    if (!parts.m_bDot2) {
        if (parts.m_month.m_nDigits == 2)
            offer('.');
        return CheckResult::Incomplete;
    }

    const DigitRun& year = parts.m_year;
    if (year.m_nDigits > 4)
        return CheckResult::Invalid;
    // Three digits may still grow into four, so they count as Incomplete. More than four digits
    // are refused.
    if (year.m_nDigits == 0 || year.m_nDigits == 3) {
        bIncomplete = true;
    } else {
        const int nYear = year.m_nDigits == 4 ? year.m_nValue : ExpandTwoDigitYear(year.m_nValue);
        if (year.m_nDigits == 4 && nYear < 1900)
            return CheckResult::Invalid;
        // A two-digit year can still get more digits: after "29.02.01", typing "04" completes
        // "29.02.0104"… so only a four-digit year makes 29 February of a non-leap year Invalid.
        if (parts.m_month.m_nValue == 2 && parts.m_day.m_nValue == 29 && !IsLeapYear(nYear)) {
            if (year.m_nDigits == 4)
                return CheckResult::Invalid;
            bIncomplete = true;
        }
    }

    if (parts.m_bSpace) {
        if (format.m_nType != MEditFormat::kDateTime)
            return CheckResult::Invalid;
        // A bare trailing space with no hour and no colon skips the time checks, so the result
        // depends only on the date.
        if (parts.m_hour.m_nDigits > 0 || parts.m_bColon1) {
            if (!CheckTimePart(parts.m_hour, 23, bIncomplete))
                return CheckResult::Invalid;
            if (!parts.m_bColon1) {
                if (parts.m_hour.m_nDigits == 2)
                    offer(':');
                return CheckResult::Incomplete;
            }
            if (!CheckTimePart(parts.m_minute, 59, bIncomplete))
                return CheckResult::Invalid;
            // Seconds are checked only after a second colon, so "12.03.2004 8:30" is Valid.
            if (parts.m_bColon2 && !CheckTimePart(parts.m_second, 59, bIncomplete))
                return CheckResult::Invalid;
        }
    }
    return bIncomplete ? CheckResult::Incomplete : CheckResult::Valid;
}

std::string NormalizeDate(const std::string& strText, const MEditFormat& format)
{
    // Any other text is read part by part without being validated first, so callers are expected
    // to pass text that CheckDate accepts.
    if (strText == ".." || strText.empty())
        return {};
    // Day, month and year are the digits up to the next "." (atoi-like: leading digits count).
    size_t nPos = 0;
    // Each call consumes text up to its stop character and skips that character. atoi then reads
    // only the leading digits, and pDigits reports how many there were.
    auto readNumber = [&strText, &nPos](const char* pszStops, int* pDigits) {
        std::string strPart;
        while (nPos < strText.size() && std::string(pszStops).find(strText[nPos]) == std::string::npos)
            strPart += strText[nPos++];
        if (nPos < strText.size())
            ++nPos;
        size_t nDigits = 0;
        while (nDigits < strPart.size() && IsDigit(strPart[nDigits]))
            ++nDigits;
        if (pDigits != nullptr)
            *pDigits = static_cast<int>(nDigits);
        return std::atoi(strPart.c_str());
    };
    const int nDay = readNumber(".", nullptr);
    const int nMonth = readNumber(".", nullptr);
    int nYearDigits = 0;
    int nYear = readNumber(" ", &nYearDigits);
    // Example: "5.3." with theLastYearEntered 2004 gives "05.03.2004". If no year has been entered
    // yet, the text is returned as typed.
    if (nYearDigits == 0) {
        if (theLastYearEntered == 0)
            return strText;
        nYear = theLastYearEntered;
    } else if (nYearDigits == 3) {
        return strText;
    } else if (nYearDigits <= 2) {
        // Four digits are kept as they are, and one or two digits are expanded: "5.3.4" gives
        // "05.03.2004".
        nYear = ExpandTwoDigitYear(nYear);
    }
    char szBuffer[96];
    if (format.m_nType == MEditFormat::kDateTime) {
        const int nHour = readNumber(":", nullptr);
        const int nMinute = readNumber(":", nullptr);
        // An empty stop set reads the rest of the text as the seconds. A missing time part comes
        // out of atoi as 0 and is written as "00".
        const int nSecond = readNumber("", nullptr);
        std::snprintf(szBuffer, sizeof szBuffer, "%02d.%02d.%4d %02d:%02d:%02d", nDay, nMonth, nYear, nHour,
                      nMinute, nSecond);
    } else {
        std::snprintf(szBuffer, sizeof szBuffer, "%02d.%02d.%4d", nDay, nMonth, nYear);
    }
    return szBuffer;
}

std::optional<std::string> CheckCellValue(const std::string& strValue, const MEditFormat& format)
{
    if (format.m_nReadOnly)
        return std::nullopt;
    // The value is first cut to kMaxFieldLength characters, so over-long pastes are shortened
    // rather than refused.
    const std::string strText = Utf8Left(strValue, kMaxFieldLength);
    const int nMaxLength = format.EffectiveMaxLength();

    if (format.IsNumber()) {
        if (strText.empty())
            return strText;
        const bool bDecimal = format.m_nType == MEditFormat::kDecimal;
        const char cFirst = strText[0];
        if (!(IsDigit(cFirst) || cFirst == '+' || (cFirst == '-' && format.m_nNegative) ||
              (cFirst == '.' && bDecimal)))
            return std::nullopt;
        size_t nPos = 1;
        size_t nFractionStart = cFirst == '.' ? 1 : std::string::npos;
        while (nPos < strText.size() && IsDigit(strText[nPos]))
            ++nPos;
        // A point is taken only once. If the text already started with '.', a second point ends
        // the digits and is refused below.
        if (nPos < strText.size() && strText[nPos] == '.' && bDecimal && nFractionStart == std::string::npos) {
            nFractionStart = ++nPos;
            while (nPos < strText.size() && IsDigit(strText[nPos]))
                ++nPos;
        }
        if (nPos < strText.size())
            return std::nullopt;
        std::string strCut = strText;
        // Extra decimals are cut off, not rounded: "12.345" with 2 decimals becomes "12.34". The
        // length limit is checked only after that cut.
        if (nFractionStart != std::string::npos &&
            static_cast<int>(strText.size() - nFractionStart) > format.m_nDecimals)
            strCut = strText.substr(0, nFractionStart + std::max(format.m_nDecimals, 0));
        if (static_cast<int>(strCut.size()) > nMaxLength)
            return std::nullopt;
        return strCut;
    }

    if (format.IsDate()) {
        if (strText.empty())
            return strText;
        // An Incomplete date is refused as well: a pasted value must be a whole date.
        if (CheckDate(strText, format) != CheckResult::Valid)
            return std::nullopt;
        if (format.m_nType == MEditFormat::kDateTime) {
            const DateParts parts = ParseDate(strText);
            // A date-and-time cell needs at least hour and minute, so "12.03.2004" alone is
            // refused for it.
            if (parts.m_hour.m_nDigits == 0 || parts.m_minute.m_nDigits == 0)
                return std::nullopt;
        }
        return strText;
    }

    std::string strCut = Utf8Left(strText, nMaxLength);
    if (format.m_nUpperCase)
        strCut = ToUpperText(strCut);
    return strCut;
}

std::string UngroupDigits(const std::string& strText)
{
    std::string strPlain;
    for (char c : strText)
        if (c != ' ')
            strPlain += c;
    return strPlain;
}

namespace {

// Inserts one space before every group of three digits of a run of integer digits.
std::string GroupIntegerDigits(const std::string& strDigits)
{
    std::string strGrouped;
    const size_t nCount = strDigits.size();
    for (size_t i = 0; i < nCount; ++i) {
        // A space goes before each digit whose remaining count, itself included, is a multiple of
        // three: "1234567" becomes "1 234 567".
        if (i > 0 && (nCount - i) % 3 == 0)
            strGrouped += ' ';
        strGrouped += strDigits[i];
    }
    return strGrouped;
}

}  // namespace

std::string GroupDigits(const std::string& strText)
{
    // Spaces are removed first, so grouping an already grouped text changes nothing: "1 234"
    // becomes "1234", then "1 234" again.
    const std::string strPlain = UngroupDigits(strText);
    const size_t nPoint = strPlain.find('.');
    const std::string strInteger = strPlain.substr(0, nPoint);
    const std::string strFraction = nPoint == std::string::npos ? std::string() : strPlain.substr(nPoint);
    size_t nDigitsStart = 0;
    if (!strInteger.empty() && (strInteger[0] == '-' || strInteger[0] == '+'))
        nDigitsStart = 1;
    const std::string strDigits = strInteger.substr(nDigitsStart);
    // When anything other than digits stands in the integer part (after an optional sign), the
    // original text is returned with its spaces unchanged.
    for (char c : strDigits)
        if (!IsDigit(c))
            return strText;
    return strInteger.substr(0, nDigitsStart) + GroupIntegerDigits(strDigits) + strFraction;
}

std::string GroupDigitsForDisplay(const std::string& strText, int nDecimals)
{
    if (strText.empty())
        return strText;
    for (char c : strText)
        if (!IsDigit(c) && c != '.')
            return strText;
    std::string strInteger = strText;
    std::string strFraction;
    const size_t nPoint = strText.find('.');
    if (nPoint != std::string::npos) {
        strInteger = strText.substr(0, nPoint);
        strFraction = strText.substr(nPoint);
    }
    // Example: "1234.5" with 2 decimals becomes "1 234.50", and "1234" becomes "1 234.00". A
    // longer fraction is not shortened.
    if (nDecimals > 0) {
        if (strFraction.empty())
            strFraction = ".";
        while (static_cast<int>(strFraction.size()) - 1 < nDecimals)
            strFraction += '0';
    }
    return GroupIntegerDigits(strInteger) + strFraction;
}

std::string FormatNumber(double dValue, int nDecimals)
{
    char szBuffer[512];
    // Integral values ignore nDecimals: 3.0 with 2 decimals gives "3". Non-integral values are
    // padded: 2.5 gives "2.50". Infinities and NaN take the fixed-point branch.
    if (std::isfinite(dValue) && std::floor(dValue) == dValue) {
        // -0.0 compares equal to 0, so this assignment replaces it with +0 before printing.
        if (dValue == 0)
            dValue = 0;  // no "-0"
        std::snprintf(szBuffer, sizeof szBuffer, "%.0f", dValue);
    } else {
        std::snprintf(szBuffer, sizeof szBuffer, "%.*f", std::max(nDecimals, 0), dValue);
    }
    return szBuffer;
}
