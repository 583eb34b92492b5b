#pragma once

#include <string>
#include <vector>

// The table forms a calculation form opens with its buttons.

// A button of CFMPCALCN's "Sector-by-sector" group and the drop-down list beside it.
struct SectorButton {
    int m_nButton;                       // control id of the button
    const char* m_pszCaption;
    int m_nList;                         // control id of the list, 0 for none
    std::vector<const char*> m_entries;  // list entries (the first is selected at the start)
};

// The six sector buttons of CFMPCALCN in the order of the form.
const std::vector<SectorButton>& SectorButtons();

// Table id of the CFMPTABLE that a sector button opens while its list shows strEntry (ignored
// for Sector5, which has no list); empty when the pair names no table.
std::string SectorTableId(int nButton, const std::string& strEntry);
