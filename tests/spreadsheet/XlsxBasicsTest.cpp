/*
 * Unit tests of the cell-reference helpers and of formula shifting. They check that column letters
 * and numbers convert both ways within columns 1 to 16384, and that cell names and ranges parse
 * with dollar signs and normalise reversed corners. They also check that XlsxShiftFormula moves
 * only relative references, leaving text, names and functions alone.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "XlsxCellRef.h"
#include "XlsxFormula.h"

TEST(XlsxCellRef, ColumnNamesRoundTripAtTheLetterBoundaries)
{
    const struct {
        int m_nColumn;
        const char* m_pszName;
    } cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& c : cases) {
        EXPECT_EQ(XlsxColumnName(c.m_nColumn), c.m_pszName);
        EXPECT_EQ(XlsxColumnNumber(c.m_pszName), c.m_nColumn);
    }
    EXPECT_EQ(XlsxColumnName(0), "");
    EXPECT_EQ(XlsxColumnName(16385), "");
    EXPECT_EQ(XlsxColumnNumber("XFE"), 0);
    EXPECT_EQ(XlsxColumnNumber("A1"), 0);
}

TEST(XlsxCellRef, CellNamesParseWithinTheSheetOnly)
{
    int nRow = 0, nColumn = 0;
    // Lowercase letters and dollar signs are accepted, so "$c$10" gives row 10 and column 3.
    ASSERT_TRUE(XlsxParseCellName("$c$10", nRow, nColumn));
    EXPECT_EQ(nRow, 10);
    EXPECT_EQ(nColumn, 3);
    // Each bad name lacks a row or a column, has row 0, lies beyond XFD or row 1048576, or has
    // trailing or signed parts.
    for (const char* pszBad : {"", "C", "10", "C0", "XFE1", "A1048577", "A1B", "C-1"})
        EXPECT_FALSE(XlsxParseCellName(pszBad, nRow, nColumn)) << pszBad;
    XlsxRange range;
    // Reversed corners are normalised, so D7:B2 comes back as B2:D7. Contains takes (row, column):
    // row 5, column 3 is inside, and row 8 is outside.
    ASSERT_TRUE(XlsxParseRange("D7:B2", range));
    EXPECT_EQ(XlsxRangeName(range), "B2:D7");
    EXPECT_TRUE(range.Contains(5, 3));
    EXPECT_FALSE(range.Contains(8, 3));
}

TEST(XlsxFormula, RelativeReferencesMoveAndEverythingElseStays)
{
    const struct {
        const char* m_pszFormula;
        int m_nRows;
        int m_nColumns;
        const char* m_pszExpected;
    } cases[] = {
        {"B2*2", 1, 0, "B3*2"},
        {"SUM(B2:B4)+$C$1+C$1+$C1", 2, 1, "SUM(C4:C6)+$C$1+D$1+$C3"},
        {"'Sheet 1'!A1+Data!B2", 1, 1, "'Sheet 1'!B2+Data!C3"},
        {"\"A1\"&A1", 1, 0, "\"A1\"&A2"},
        {"LOG10(A1)+ATAN2(B1,C1)", 1, 0, "LOG10(A2)+ATAN2(B2,C2)"},
        {"SUM(A:A)+SUM($B:C)+SUM(2:3)", 1, 1, "SUM(B:B)+SUM($B:D)+SUM(3:4)"},
        {"1.5E+3*A1+10", 1, 0, "1.5E+3*A2+10"},
        {"Table1[[#This Row],[A1]]+A1", 1, 0, "Table1[[#This Row],[A1]]+A2"},
        {"IF(A1=TRUE,#N/A,A1)", 0, 1, "IF(B1=TRUE,#N/A,B1)"},
        {"Totals*A1", 1, 0, "Totals*A2"},
        {"A1", -1, 0, "#REF!"},
        {"_xlfn.CONCAT(A1,\"x\"\"y\")", 0, 2, "_xlfn.CONCAT(C1,\"x\"\"y\")"},
    };
    // Each case shifts by m_nRows rows and m_nColumns columns, and a dollar sign fixes only its
    // own part. Shifting by 2 rows and 1 column turns C$1 into D$1 and $C1 into $C3. Quoted text,
    // structured table references, function names such as LOG10, numbers with exponents and the
    // name Totals stay as they are. A1 moved up one row would leave the sheet, so it becomes
    // #REF!.
    for (const auto& c : cases)
        EXPECT_EQ(XlsxShiftFormula(c.m_pszFormula, c.m_nRows, c.m_nColumns), c.m_pszExpected) << c.m_pszFormula;
}
