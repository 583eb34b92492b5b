#include "GridCsv.h"

#include "CMGridModel.h"

std::string CsvField(const std::string& strText)
{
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

std::string GridToCsv(const CMGridModel& grid, bool bHiddenColumns)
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
        writeLine([&grid, r](int c) { return grid.GetDisplayText(r, c); });
    return strCsv;
}
