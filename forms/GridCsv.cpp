/*
 * Writes a grid as CSV text. GridToCsv walks the columns once for the title line and once per row,
 * quotes each field through CsvField and, when asked, writes a cell's number through
 * ShortestNumberText.
 */
#include "GridCsv.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "CMGridModel.h"

std::string CsvField(const std::string& strText)
{
    // Quotes are doubled inside the quoted field: a"b becomes "a""b".
    if (strText.find_first_of(",\"\r\n") == std::string::npos)
        return strText;
    std::string strQuoted = "\"";
    for (char c : strText) {
        if (c == '"')
            strQuoted += '"';
        strQuoted += c;
    }
    return strQuoted + '"';
}

std::string ShortestNumberText(double dValue)
{
    // Both zeros compare equal to 0.0, so negative zero is written as '0', not '-0'.
    if (dValue == 0.0)
        return "0";
    char szBuffer[64];
    // std::to_chars without a format gives the shortest text that reads back as the same double;
    // 64 characters hold any double.
    const auto result = std::to_chars(szBuffer, szBuffer + sizeof szBuffer, dValue);
    return std::string(szBuffer, result.ptr);
}

std::string GridToCsv(const CMGridModel& grid, bool bHiddenColumns, CsvCells cells)
{
    std::string strCsv;
    auto writeLine = [&grid, &strCsv, bHiddenColumns](auto textOf) {
        bool bFirst = true;
        for (int c = 1; c <= grid.ColumnCount(); ++c) {
            if (!bHiddenColumns && grid.GetColumn(c)->m_nWidth == 0)
                continue;
            if (!bFirst)
                strCsv += ',';
            strCsv += CsvField(textOf(c));
            bFirst = false;
        }
        strCsv += "\r\n";
    };
    writeLine([&grid](int c) { return grid.GetColumn(c)->m_strTitle; });
    for (int r = 0; r < grid.RowCount(); ++r)
        writeLine([&grid, r, cells](int c) {
            if (cells == CsvCells::Numbers)
                if (const std::optional<double> dValue = grid.GetCellValue(r, c); dValue && std::isfinite(*dValue))
                    return ShortestNumberText(*dValue);
            return grid.GetDisplayText(r, c);
        });
    return strCsv;
}
