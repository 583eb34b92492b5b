#pragma once

#include <string>
#include <string_view>

// Rows and columns of a worksheet, 1-based, within the limits of the .xlsx format.
inline constexpr int kXlsxMaxRow = 1048576;
inline constexpr int kXlsxMaxColumn = 16384;

// Column letters of a 1-based column number ("A" for 1, "AA" for 27); empty when out of range.
std::string XlsxColumnName(int nColumn);
// 1-based column number of column letters in either case; 0 when they name no column.
int XlsxColumnNumber(std::string_view strLetters);
// Reference of one cell ("C10").
std::string XlsxCellName(int nRow, int nColumn);
// Parses a cell reference such as "C10" or "$C$10"; false when it is none or out of range.
bool XlsxParseCellName(std::string_view strName, int& nRow, int& nColumn);

// A rectangle of cells; a one-cell reference gives a one-cell range.
struct XlsxRange {
    int m_nFirstRow = 0;
    int m_nFirstColumn = 0;
    int m_nLastRow = 0;
    int m_nLastColumn = 0;

    bool Contains(int nRow, int nColumn) const
    {
        return nRow >= m_nFirstRow && nRow <= m_nLastRow && nColumn >= m_nFirstColumn && nColumn <= m_nLastColumn;
    }
    bool IsSingleCell() const { return m_nFirstRow == m_nLastRow && m_nFirstColumn == m_nLastColumn; }
};

// Parses "A1:C3" or "B2"; false when it is neither.
bool XlsxParseRange(std::string_view strRange, XlsxRange& range);
std::string XlsxRangeName(const XlsxRange& range);
