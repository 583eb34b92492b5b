/*
 * Checks that CMDaoRecordset::VariantToString writes a text for each kind of CMVariant and returns
 * a kind number: 3 for doubles and floats, 2 for 16-, 32- and 64-bit integers, 1 for text, 0 for
 * null and 4 for dates. Booleans, currency, bytes, decimals and blobs return -1 and leave the
 * output string as it was. A second test checks that CivilToDays and DaysToCivil round-trip,
 * counting day 0 as 30.12.1899.
 */
#include <gtest/gtest.h>

#include "CMDaoRecordset.h"

namespace {

// One table row: m_pszName names the generated test, and m_nKind is the number VariantToString
// must return.
struct Case {
    const char* m_pszName;
    CMVariant m_value;
    const char* m_pszText;
    int m_nKind;

    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.m_pszName; }
};

class VariantToStringTest : public ::testing::TestWithParam<Case> {};

TEST_P(VariantToStringTest, FormatsByKind)
{
    const Case& c = GetParam();
    // The -1 cases expect this preset text to still be there, which proves the call never wrote to
    // the output.
    std::string strOut = "unchanged";
    EXPECT_EQ(CMDaoRecordset::VariantToString(c.m_value, strOut), c.m_nKind);
    EXPECT_EQ(strOut, c.m_pszText);
}

// Doubles keep at least three decimals and at most twelve (0.1234567890123 becomes
// "0.123456789012"), but floats always show twelve. Dates print as day.month.two-digit year and
// drop the time, so 38051.75 gives 05.03.04, and -1.25 lands on 29.12.1899.
INSTANTIATE_TEST_SUITE_P(
    Values, VariantToStringTest,
    ::testing::Values(
        Case{"double_one_and_a_half", 1.5, "1.500", 3},
        Case{"double_two", 2.0, "2.000", 3},
        Case{"double_millionth", 0.000001, "0.000001", 3},
        Case{"double_five_decimals", 1234.56789, "1234.56789", 3},
        Case{"double_negative_half", -0.5, "-0.500", 3},
        Case{"double_cut_to_twelve_decimals", 0.1234567890123, "0.123456789012", 3},
        Case{"double_zero", 0.0, "0.000", 3},
        Case{"double_large", 12345678.0, "12345678.000", 3},
        Case{"single_not_trimmed", 0.25f, "0.250000000000", 3},
        Case{"single_one_and_a_half", 1.5f, "1.500000000000", 3},
        Case{"int16", std::int16_t{-7}, "-7", 2},
        Case{"int32", std::int32_t{123456}, "123456", 2},
        Case{"int64", std::int64_t{5000000000}, "5000000000", 2},
        Case{"text", std::string("DATABASE-V-4"), "DATABASE-V-4", 1},
        Case{"empty_text", std::string(), "", 1},
        Case{"null", CMNull{}, "", 0},
        Case{"date_end_of_1999", CMDate{36525.0}, "31.12.99", 4},
        Case{"date_5_march_2004_with_time", CMDate{38051.75}, "05.03.04", 4},
        Case{"date_before_1900", CMDate{-1.25}, "29.12.99", 4},
        Case{"boolean_unchanged", CMBoolean{true}, "unchanged", -1},
        Case{"currency_unchanged", CMCurrency{12.5}, "unchanged", -1},
        Case{"byte_unchanged", CMByte{7}, "unchanged", -1},
        Case{"decimal_unchanged", CMDecimal{"1.5"}, "unchanged", -1},
        Case{"blob_unchanged", CMBlob{"ab"}, "unchanged", -1}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

// 1900-02-28 and 1900-03-01 sit around a February 29 that 1900 lacks; 2000-02-29 checks a century
// leap year, and 1850 checks a date before day 0.
TEST(CivilDate, RoundTripsAcrossCenturies)
{
    for (const auto& [y, m, d] : {std::tuple{1899, 12, 30}, {1900, 2, 28}, {1900, 3, 1}, {2000, 2, 29}, {2024, 12, 31}, {1850, 6, 15}}) {
        const auto date = DaysToCivil(CivilToDays(y, m, d));
        EXPECT_EQ(date.m_nYear, y);
        EXPECT_EQ(date.m_nMonth, m);
        EXPECT_EQ(date.m_nDay, d);
    }
    EXPECT_EQ(CivilToDays(1899, 12, 30), 0.0);
    EXPECT_EQ(CivilToDays(1999, 12, 31), 36525.0);
}

}  // namespace
