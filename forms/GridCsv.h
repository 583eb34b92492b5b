#pragma once

#include <string>

class CMGridModel;

// What a CSV line holds for a cell.
enum class CsvCells {
    Display,  // the text as the grid displays it
    Numbers,  // a cell with a number behind it (GetCellValue): that number at full precision,
              // the shortest text that reads back as the same double; other cells as displayed
};

// The grid as CSV (RFC 4180, comma, "\r\n" line ends): a first line of column titles, then
// one line per row in display order with the cells as cells says. Columns of width 0 are
// hidden and left out unless bHiddenColumns is set.
std::string GridToCsv(const CMGridModel& grid, bool bHiddenColumns = false, CsvCells cells = CsvCells::Display);

// A number as the shortest text that reads back as the same double ("0.00335", "1e-20");
// negative zero as "0".
std::string ShortestNumberText(double dValue);

// One CSV field, quoted when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& strText);
