/*
 * Tells which table a sector button opens. SectorButtons builds its button list once, on the first
 * call, and returns the same list after that. SectorTableId looks up a button id together with the
 * list entry it shows in kTables, and returns an empty string when the pair is not there. Button
 * 1044 has no list, so its entry is never read.
 */
#include "CalcTables.h"

#include <utility>

namespace {

// Entry text -> table id of each list.
struct TableOfEntry {
    int m_nButton;
    const char* m_pszEntry;
    const char* m_pszTableId;
};

const TableOfEntry kTables[] = {
    {1068, "Table1s", "1s"},     {1068, "Table1sMemo", "1sM"}, {1060, "Table2s", "2s"},
    {1060, "TableIIs1", "2IIs1"}, {1060, "TableIICE", "2IICE"}, {1062, "Table3s", "3s"},
    {1062, "Table3A-D", "3A-D"}, {1064, "Table4s", "4s"},     {1066, "Table6s", "6s"},
};

}  // namespace

const std::vector<SectorButton>& SectorButtons()
{
    static const std::vector<SectorButton> buttons = {
        {1068, "Sector1", 1067, {"Table1s", "Table1sMemo"}},
        {1060, "Sector2", 1059, {"Table2s", "TableIIs1", "TableIICE"}},
        {1062, "Sector3", 1061, {"Table3s", "Table3A-D"}},
        {1064, "Sector4", 1063, {"Table4s"}},
        {1044, "Sector5", 0, {}},
        {1066, "Sector6", 1065, {"Table6s"}},
    };
    return buttons;
}

std::string SectorTableId(int nButton, const std::string& strEntry)
{
    if (nButton == 1044)
        return "5s";
    for (const TableOfEntry& table : kTables)
        if (table.m_nButton == nButton && strEntry == table.m_pszEntry)
            return table.m_pszTableId;
    return {};
}
