#pragma once

#include <string>
#include <vector>

#include "MGridColumn.h"

// One column of a root table as the editor shows it.
struct RootTableColumn {
    std::string m_strCaption;  // the grid column's title
    std::string m_strName;     // the database column
    int m_nWidth = 0;          // pixels
    int m_nKind = MEditFormat::kText;  // MEditFormat::Type: text, integer or decimal
    int m_nMaxLength = 0;
    bool m_bKey = false;
    // A key column whose empty value is data ("every pollutant"), not a value left out.
    bool m_bEmptyKeyAllowed = false;
    // Shown only when the stored table has the column.
    bool m_bOptional = false;
    // Why a value typed into the column is refused, as a sentence; empty when it is fit.
    // Null: any value of the column's kind.
    std::string (*m_pCheck)(const std::string& strText) = nullptr;
};

// The fixed layout of one root table of the auxiliary database: its name (the only table name
// the editor puts into SQL), the window title and the columns in grid order.
struct RootTableLayout {
    std::string m_strTable;
    std::string m_strTitle;
    std::vector<RootTableColumn> m_columns;
};

// The seven root tables the editor knows, each opened in a window of its own by a Root Data
// command of the main window.
enum class RootTable { SnapLink, SnapToNfr, NoSnapCo2, NoFuelCo2, CrfFuel1A, UneceNem, NotationKey };
// The name the editor and its window know the table by: "SNAP_LINK", "SNAP_TO_NFR",
// "NOSNAP_CO2", "NOFUEL_CO2", "CRF_FUEL_1A", "UNECE_NEM", "NOTATION_KEY".
const char* RootTableName(RootTable table);

// The layouts of the seven root tables: NOFUEL_CO2, CRF_FUEL_1A, UNECE_NEM, NOSNAP_CO2,
// SNAP_LINK, SNAP_TO_NFR and NOTATION_KEY.
const std::vector<RootTableLayout>& RootTableLayouts();
// The layout of a table (name compared without regard to case); null when there is none.
const RootTableLayout* FindRootTableLayout(const std::string& strTable);

// The grid column of a layout column: title, name, width, alignment (numbers right), an
// editable format (3 decimals for decimal columns) and the key flag in the first user word.
MGridColumn MakeGridColumn(const RootTableColumn& column);
