// The numbers the calculation reads are those of the text VariantToString writes, whatever
// road the reading takes.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "CMDaoRecordset.h"
#include "FieldValues.h"
#include "TestSupport.h"

namespace {

TEST(FieldValuesTest, NumbersAreThoseOfTheTwelveDecimalText)
{
    TempDir dir;
    std::string strSql = "CREATE TABLE v (d DOUBLE, f FLOAT, i INTEGER, s SMALLINT, t TEXT, x);"
                         "INSERT INTO v VALUES (1.5, 0.25, 7, -3, '2.75', 4.5), (NULL, NULL, NULL, NULL, NULL, NULL),"
                         "(0.1234567890123456, 0.1, 2147483647, 32767, ' 12abc', 'text'),"
                         "(-0.0000000000005, -1e-13, -2147483648, -32768, '', 9223372036854775807),"
                         "(1e300, 3.4e38, 0, 0, '1e3', -7), (0.0000000000015, 1.0000000000015, 5, 5, '-0.5', 0.5);";
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-16, 12);
    for (int i = 0; i < 300; ++i) {
        char szValue[64];
        std::snprintf(szValue, sizeof szValue, "%.17g", mantissa(random) * std::pow(10.0, exponent(random)));
        strSql += std::string("INSERT INTO v VALUES (") + szValue + ", " + szValue + ", 1, 1, '" + szValue + "', " + szValue + ");";
    }
    CreateDatabase(dir.File("v.db"), strSql);
    CMDaoDatabase db;
    std::string strError;
    ASSERT_TRUE(db.Open(dir.File("v.db"), strError)) << strError;
    CMDaoRecordset rs(db);
    rs.Open("SELECT d, f, i, s, t, x FROM v");
    int nRows = 0;
    for (; !rs.IsEOF(); rs.MoveNext(), ++nRows) {
        for (int c = 0; c < 6; ++c) {
            const std::string strText = rs.GetFieldText(c);
            EXPECT_EQ(FieldText(rs, c), strText);
            const double dExpected = std::atof(strText.c_str());
            const double dRead = FieldDouble(rs, c);
            // Bit for bit: the same double, or both zero of the same sign.
            EXPECT_TRUE(dRead == dExpected && std::signbit(dRead) == std::signbit(dExpected))
                << "row " << nRows << " column " << c << ": " << strText << " read as " << dRead;
            EXPECT_EQ(FieldInt(rs, c), std::atoi(strText.c_str())) << strText;
        }
    }
    EXPECT_EQ(nRows, 306);
}

// Doubles whose rounding to 12 decimals is hard: exact halves of the last decimal (odd
// multiples of 2^-13 and 2^-14 end in a 5 at the 13th decimal), values around the borders at
// which the reading changes its road (9007, 16384) and many values in between with all their
// digits.
TEST(FieldValuesTest, DoublesReadAsTheTextGivesThemAtEveryMagnitude)
{
    std::vector<double> values;
    for (int k = 1; k < 4000; k += 2) {
        values.push_back(k / 8192.0);
        values.push_back(-k / 16384.0);
        values.push_back(100.0 + k / 8192.0);
    }
    // 200 neighbouring doubles on either side of each border.
    for (double dBorder : {9007.0, 16384.0, 1.0, 0.5e-12, 1e-12, 4503.5}) {
        double dDown = dBorder;
        double dUp = dBorder;
        for (int i = 0; i < 200; ++i) {
            values.push_back(dDown = std::nextafter(dDown, 0.0));
            values.push_back(dUp = std::nextafter(dUp, 1e9));
        }
    }
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> wide(-20000.0, 20000.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 3000; ++i) {
        values.push_back(wide(random));
        values.push_back(unit(random) * std::pow(10.0, -static_cast<int>(unit(random) * 14)));
    }

    TempDir dir;
    CreateDatabase(dir.File("v.db"), "CREATE TABLE v (d DOUBLE);");
    CMDaoDatabase db;
    std::string strError;
    ASSERT_TRUE(db.Open(dir.File("v.db"), strError)) << strError;
    db.Execute("BEGIN");
    for (double d : values)
        db.Execute("INSERT INTO v VALUES (?)", {d});
    db.Execute("COMMIT");
    CMDaoRecordset rs(db);
    rs.Open("SELECT d FROM v");
    size_t nRows = 0;
    int nWrong = 0;
    for (; !rs.IsEOF(); rs.MoveNext(), ++nRows) {
        const std::string strText = rs.GetFieldText(0);
        const double dExpected = std::atof(strText.c_str());
        const double dRead = FieldDouble(rs, 0);
        if (!(dRead == dExpected && std::signbit(dRead) == std::signbit(dExpected)) && ++nWrong <= 10)
            ADD_FAILURE() << strText << " read as " << dRead;
    }
    EXPECT_EQ(nRows, values.size());
    EXPECT_EQ(nWrong, 0);
}

}  // namespace
