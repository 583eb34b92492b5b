/*
 * Unit tests for the value checks behind the edit fields and grid cells. SetFormat fills the
 * format words by type. CheckNumber and CheckDate sort text into valid, invalid or incomplete,
 * incomplete being text that more typing may still make valid. Further helpers expand years, count
 * days, normalise dates, check cell values, and group and format digits. Results are compared as
 * names from Name so a failure prints words, and each table row streams its input so the failing
 * row is shown. The test that uses theLastYearEntered sets it itself and zeroes it at the end.
 */
#include <gtest/gtest.h>

#include "ValueChecks.h"

namespace {

// Always passes 0, meaning editable, as SetFormat's second argument.
MEditFormat Format(int nType, int nLength = 0, int nExtra = 0, int nNegative = 0)
{
    MEditFormat format;
    format.SetFormat(nType, 0, nLength, nExtra, nNegative);
    return format;
}

const char* Name(CheckResult result)
{
    // Any result other than Valid or Invalid maps to "incomplete".
    return result == CheckResult::Valid ? "valid" : result == CheckResult::Invalid ? "invalid" : "incomplete";
}

}  // namespace

TEST(MEditFormatTest, SetFormatFillsTheWordsByType)
{
    MEditFormat format;
    // For a decimal, the length sets the maximum length and the extra sets the decimal count;
    // upper case stays 0.
    format.SetFormat(MEditFormat::kDecimal, 0, 12, 3, 1);
    EXPECT_EQ(format.m_nMaxLength, 12);
    EXPECT_EQ(format.m_nDecimals, 3);
    EXPECT_EQ(format.m_nUpperCase, 0);
    EXPECT_EQ(format.m_nNegative, 1);
    // For text the same extra argument turns on upper case instead, and the decimals drop to 0.
    format.SetFormat(MEditFormat::kText, 0, 40, 1, 0);
    EXPECT_EQ(format.m_nUpperCase, 1);
    EXPECT_EQ(format.m_nDecimals, 0);
    // Dates ignore the given length: 10 fits dd.mm.yyyy and 19 fits dd.mm.yyyy hh:mm:ss.
    format.SetFormat(MEditFormat::kDate, 0, 3, 0, 0);
    EXPECT_EQ(format.m_nMaxLength, 10);
    format.SetFormat(MEditFormat::kDateTime, 0, 3, 0, 0);
    EXPECT_EQ(format.m_nMaxLength, 19);
    format.SetFormat(MEditFormat::kText, 0, 1000, 0, 0);
    // Even when 1000 is asked, the effective length is capped at 255.
    EXPECT_EQ(format.EffectiveMaxLength(), 255);
}

TEST(ValueChecksTest, NumberCheck)
{
    struct Case {
        const char* pszText;
        int nType;
        int nDecimals;
        int nNegative;
        CheckResult expected;
    };
    // Empty text is valid. A lone "+" or "." (in a decimal) is incomplete, and a lone "-" is
    // incomplete only with negatives allowed. The comma is invalid here; only typing converts it.
    // "1." is valid. The last row has 11 digits against the length 10 used below.
    const Case cases[] = {
        {"", MEditFormat::kInteger, 0, 0, CheckResult::Valid},
        {"123", MEditFormat::kInteger, 0, 0, CheckResult::Valid},
        {"+12", MEditFormat::kInteger, 0, 0, CheckResult::Valid},
        {"+", MEditFormat::kInteger, 0, 0, CheckResult::Incomplete},
        {"-", MEditFormat::kInteger, 0, 1, CheckResult::Incomplete},
        {"-", MEditFormat::kInteger, 0, 0, CheckResult::Invalid},
        {"-5", MEditFormat::kInteger, 0, 0, CheckResult::Invalid},
        {"-5", MEditFormat::kInteger, 0, 1, CheckResult::Valid},
        {"12.5", MEditFormat::kInteger, 0, 0, CheckResult::Invalid},
        {".", MEditFormat::kInteger, 0, 0, CheckResult::Invalid},
        {"1,5", MEditFormat::kDecimal, 2, 0, CheckResult::Invalid},
        {"1a", MEditFormat::kInteger, 0, 0, CheckResult::Invalid},
        {"1.5", MEditFormat::kDecimal, 2, 0, CheckResult::Valid},
        {"1.55", MEditFormat::kDecimal, 2, 0, CheckResult::Valid},
        {"1.555", MEditFormat::kDecimal, 2, 0, CheckResult::Invalid},
        {"1.", MEditFormat::kDecimal, 2, 0, CheckResult::Valid},
        {".", MEditFormat::kDecimal, 2, 0, CheckResult::Incomplete},
        {".25", MEditFormat::kDecimal, 2, 0, CheckResult::Valid},
        {".255", MEditFormat::kDecimal, 2, 0, CheckResult::Invalid},
        {"1.2.3", MEditFormat::kDecimal, 2, 0, CheckResult::Invalid},
        {"-1.25", MEditFormat::kDecimal, 2, 1, CheckResult::Valid},
        {"12345678901", MEditFormat::kInteger, 0, 0, CheckResult::Invalid},  // longer than 10
    };
    for (const Case& c : cases) {
        // Every case uses length 10; only the type, the decimals and the negative flag vary.
        const MEditFormat format = Format(c.nType, 10, c.nDecimals, c.nNegative);
        EXPECT_EQ(Name(CheckNumber(c.pszText, format)), Name(c.expected)) << '"' << c.pszText << '"';
    }
}

TEST(ValueChecksTest, DateCheck)
{
    struct Case {
        const char* pszText;
        int nType;
        CheckResult expected;
    };
    // Years before 1900 are invalid. "0.6" is incomplete because a second digit may follow the 0,
    // while "00" is invalid. A three-digit year is incomplete and a five-digit one invalid. A
    // date-time is valid without its time or with a trailing space, incomplete while hour or
    // minute is open, and hours stop at 23.
    const Case cases[] = {
        {"", MEditFormat::kDate, CheckResult::Valid},
        {"29.02.2000", MEditFormat::kDate, CheckResult::Valid},
        {"29.02.2004", MEditFormat::kDate, CheckResult::Valid},
        {"29.02.2003", MEditFormat::kDate, CheckResult::Invalid},
        {"29.02.1900", MEditFormat::kDate, CheckResult::Invalid},  // not a leap year
        {"29.02.1999", MEditFormat::kDate, CheckResult::Invalid},
        {"29.02.03", MEditFormat::kDate, CheckResult::Incomplete},  // two digits may still grow
        {"31.04.2004", MEditFormat::kDate, CheckResult::Invalid},
        {"30.04.2004", MEditFormat::kDate, CheckResult::Valid},
        {"5.6.03", MEditFormat::kDate, CheckResult::Valid},
        {"5.6.203", MEditFormat::kDate, CheckResult::Incomplete},
        {"5.6.1899", MEditFormat::kDate, CheckResult::Invalid},
        {"5.6.", MEditFormat::kDate, CheckResult::Incomplete},
        {"5.6", MEditFormat::kDate, CheckResult::Incomplete},
        {"..", MEditFormat::kDate, CheckResult::Incomplete},
        {"0.6.2003", MEditFormat::kDate, CheckResult::Incomplete},
        {"00.6.2003", MEditFormat::kDate, CheckResult::Invalid},
        {"32.1.2003", MEditFormat::kDate, CheckResult::Invalid},
        {"1.13.2003", MEditFormat::kDate, CheckResult::Invalid},
        {"123.1.2003", MEditFormat::kDate, CheckResult::Invalid},
        {"1.1.20034", MEditFormat::kDate, CheckResult::Invalid},
        {"1.1.2003 10:00", MEditFormat::kDate, CheckResult::Invalid},
        {"1/1/2003", MEditFormat::kDate, CheckResult::Invalid},
        {"1.2.2004 7:5", MEditFormat::kDateTime, CheckResult::Valid},
        {"1.2.2004 ", MEditFormat::kDateTime, CheckResult::Valid},
        {"1.2.2004", MEditFormat::kDateTime, CheckResult::Valid},
        {"1.2.2004 7", MEditFormat::kDateTime, CheckResult::Incomplete},
        {"1.2.2004 7:", MEditFormat::kDateTime, CheckResult::Incomplete},
        {"1.2.2004 24:00", MEditFormat::kDateTime, CheckResult::Invalid},
        {"1.2.2004 23:60", MEditFormat::kDateTime, CheckResult::Invalid},
        {"1.2.2004 23:59:59", MEditFormat::kDateTime, CheckResult::Valid},
        {"1.2.2004 23:59:60", MEditFormat::kDateTime, CheckResult::Invalid},
        {"1.2.2004 23:59:", MEditFormat::kDateTime, CheckResult::Incomplete},
    };
    for (const Case& c : cases) {
        const MEditFormat format = Format(c.nType);
        // Only the type varies; the format gets no length of its own.
        EXPECT_EQ(Name(CheckDate(c.pszText, format)), Name(c.expected)) << '"' << c.pszText << '"';
    }
}

TEST(ValueChecksTest, DateCheckOffersTheNextSeparator)
{
    const MEditFormat date = Format(MEditFormat::kDate);
    const MEditFormat dateTime = Format(MEditFormat::kDateTime);
    // Starting from 'x' shows that CheckDate really overwrites the offered separator.
    char cInsert = 'x';
    CheckDate("12", date, &cInsert);
    EXPECT_EQ(cInsert, '.');
    CheckDate("12.03", date, &cInsert);
    EXPECT_EQ(cInsert, '.');
    // After a single day digit nothing is offered (0), since a second digit may still follow.
    CheckDate("1", date, &cInsert);
    EXPECT_EQ(cInsert, 0);
    // After two hour digits the offered separator is ':'.
    CheckDate("12.03.2004 07", dateTime, &cInsert);
    EXPECT_EQ(cInsert, ':');
}

TEST(ValueChecksTest, TwoDigitYearsAndLeapYears)
{
    // The pivot is 50: 0..50 map to 2000..2050, and 51..99 to 1951..1999.
    EXPECT_EQ(ExpandTwoDigitYear(3), 2003);
    EXPECT_EQ(ExpandTwoDigitYear(50), 2050);
    EXPECT_EQ(ExpandTwoDigitYear(51), 1951);
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2004));
    // 1900 is divisible by 100 but not by 400, so it is not a leap year; 2000 is divisible by 400.
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2003));
    EXPECT_EQ(DaysInMonth(2, 2004), 29);
    // 2100 is not a leap year either, so February has 28 days.
    EXPECT_EQ(DaysInMonth(2, 2100), 28);
    EXPECT_EQ(DaysInMonth(4, 2004), 30);
}

TEST(ValueChecksTest, DateNormalisation)
{
    const MEditFormat date = Format(MEditFormat::kDate);
    const MEditFormat dateTime = Format(MEditFormat::kDateTime);
    theLastYearEntered = 0;
    EXPECT_EQ(NormalizeDate("..", date), "");
    EXPECT_EQ(NormalizeDate("12.03.04", date), "12.03.2004");
    // Day and month are padded to two digits and 99 expands to 1999.
    EXPECT_EQ(NormalizeDate("1.2.99", date), "01.02.1999");
    EXPECT_EQ(NormalizeDate("5.6.203", date), "5.6.203");  // three-digit year: as typed
    EXPECT_EQ(NormalizeDate("5.6", date), "5.6");          // no year known yet
    theLastYearEntered = 2007;
    EXPECT_EQ(NormalizeDate("5.6", date), "05.06.2007");
    // A trailing '.' with no year is treated like no year at all.
    EXPECT_EQ(NormalizeDate("5.6.", date), "05.06.2007");
    EXPECT_EQ(NormalizeDate("1.2.2004 7:5", dateTime), "01.02.2004 07:05:00");
    // A date-time typed without a time gets midnight.
    EXPECT_EQ(NormalizeDate("1.2.2004", dateTime), "01.02.2004 00:00:00");
    theLastYearEntered = 0;
}

TEST(ValueChecksTest, CellValueCheck)
{
    struct Case {
        const char* pszText;
        MEditFormat format;
        const char* pszResult;  // nullptr: refused
    };
    // Read-only is set on the field directly instead of through SetFormat.
    MEditFormat readOnly = Format(MEditFormat::kText, 10);
    readOnly.m_nReadOnly = 1;
    // Unlike leaving a field, a cell keeps incomplete numbers such as "-", "+" and ".". A cell
    // date must be complete ("5.6" and a three-digit year are refused), is not expanded ("5.6.03"
    // stays), and needs its time. Extra decimals are cut, not rounded (.98765 → .98). Length
    // counts after cutting, so "123456.7" with 8 characters fails length 6. Text is upper-cased,
    // non-ASCII letters included, and cut to length.
    const Case cases[] = {
        {"12.5", Format(MEditFormat::kInteger, 10), nullptr},
        {"-3", Format(MEditFormat::kInteger, 10), nullptr},
        {"-3", Format(MEditFormat::kInteger, 10, 0, 1), "-3"},
        {"-", Format(MEditFormat::kInteger, 10, 0, 1), "-"},
        {"+", Format(MEditFormat::kInteger, 10), "+"},
        {".", Format(MEditFormat::kInteger, 10), nullptr},
        {".", Format(MEditFormat::kDecimal, 10, 2), "."},
        {"", Format(MEditFormat::kInteger, 10), ""},
        {"12a", Format(MEditFormat::kInteger, 10), nullptr},
        {"1.23456", Format(MEditFormat::kDecimal, 10, 2), "1.23"},
        {".98765", Format(MEditFormat::kDecimal, 10, 2), ".98"},
        {"123456.7", Format(MEditFormat::kDecimal, 6, 2), nullptr},  // longer than 6 after cutting
        {"1.2.3", Format(MEditFormat::kDecimal, 10, 2), nullptr},
        {"29.02.2000", Format(MEditFormat::kDate), "29.02.2000"},
        {"29.02.2004", Format(MEditFormat::kDate), "29.02.2004"},
        {"29.02.2003", Format(MEditFormat::kDate), nullptr},
        {"31.04.2004", Format(MEditFormat::kDate), nullptr},
        {"5.6.03", Format(MEditFormat::kDate), "5.6.03"},
        {"5.6.203", Format(MEditFormat::kDate), nullptr},
        {"5.6", Format(MEditFormat::kDate), nullptr},
        {"1.2.2004 7:05", Format(MEditFormat::kDateTime), "1.2.2004 7:05"},
        {"1.2.2004", Format(MEditFormat::kDateTime), nullptr},
        {"abcdef", Format(MEditFormat::kText, 4, 1), "ABCD"},
        {"žltý kôň", Format(MEditFormat::kText, 20, 1), "ŽLTÝ KÔŇ"},
        {"anything", readOnly, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> result = CheckCellValue(c.pszText, c.format);
        if (c.pszResult == nullptr)
            EXPECT_FALSE(result.has_value()) << '"' << c.pszText << "\" gave " << result.value_or("");
        else
            EXPECT_EQ(result.value_or("<refused>"), c.pszResult) << '"' << c.pszText << '"';
    }
    // A field longer than 255 characters is cut to 255.
    EXPECT_EQ(CheckCellValue(std::string(300, 'x'), Format(MEditFormat::kText, 0))->size(), 255u);
}

TEST(ValueChecksTest, DigitGrouping)
{
    EXPECT_EQ(GroupDigits("1234567"), "1 234 567");
    EXPECT_EQ(GroupDigits("-1234"), "-1 234");
    // Only the integer part is grouped; the fraction stays as it is.
    EXPECT_EQ(GroupDigits("1234.56789"), "1 234.56789");
    EXPECT_EQ(GroupDigits("123"), "123");
    // Spaces already present are removed, and the digits are grouped afresh.
    EXPECT_EQ(GroupDigits("1 234567"), "1 234 567");
    EXPECT_EQ(UngroupDigits("1 234 567"), "1234567");

    EXPECT_EQ(GroupDigitsForDisplay("1234567", 0), "1 234 567");
    // Display also pads the fraction to the decimals, so 1234.5 → 1 234.50. Text that is not a
    // number, and empty text, come back unchanged.
    EXPECT_EQ(GroupDigitsForDisplay("1234", 2), "1 234.00");
    EXPECT_EQ(GroupDigitsForDisplay("1234.5", 2), "1 234.50");
    EXPECT_EQ(GroupDigitsForDisplay("-1234.5", 2), "-1234.5");  // negatives as stored
    EXPECT_EQ(GroupDigitsForDisplay("n/a", 2), "n/a");
    EXPECT_EQ(GroupDigitsForDisplay("", 2), "");
}

TEST(ValueChecksTest, NumberFormatting)
{
    // The value is rounded to the decimals (3.256 → 3.26), but a fraction of only zeros is dropped
    // (3.0 → "3"). 3.25 with 4 decimals keeps its zeros: 3.2500.
    EXPECT_EQ(FormatNumber(3.0, 2), "3");
    EXPECT_EQ(FormatNumber(3.25, 2), "3.25");
    EXPECT_EQ(FormatNumber(3.256, 2), "3.26");
    EXPECT_EQ(FormatNumber(3.25, 4), "3.2500");
    EXPECT_EQ(FormatNumber(-0.0, 2), "0");
    EXPECT_EQ(FormatNumber(-12.5, 1), "-12.5");
    // Negative zero prints as "0". Large values print in full, with neither exponent nor grouping.
    EXPECT_EQ(FormatNumber(1e15, 2), "1000000000000000");
}
