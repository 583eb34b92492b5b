#pragma once

#include <string>

class CMGridModel;

// The grid as CSV (RFC 4180, comma, "\r\n" line ends): a first line of column titles, then
// one line per row in display order with the cell texts as the grid displays them. Columns
// of width 0 are hidden and left out unless bHiddenColumns is set.
std::string GridToCsv(const CMGridModel& grid, bool bHiddenColumns = false);

// One CSV field, quoted when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& strText);
