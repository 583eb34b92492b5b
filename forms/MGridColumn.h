#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "MEditFormat.h"

// A colour as 0x00BBGGRR (0xFF0000 is blue, 255 red); 0 stands for "none" where a colour
// is optional.
using CMColor = std::uint32_t;

// The editor control of a column; defined by the window layer.
class CMCellEditor;

// Description of one grid column, passed by value to AddColumn. A fresh one is all zeros
// with empty strings.
struct MGridColumn {
    enum Align : std::int32_t { kLeft = 0, kCentre = 1, kRight = 2 };

    CMColor m_crHeaderText = 0;
    CMColor m_crHeaderBack = 0;  // 0: none
    CMColor m_crText = 0;        // 0: keep the row's colour
    CMColor m_crBack = 0;        // 0: none
    std::string m_strTitle;      // a title holding "\r" is drawn word-wrapped from the top left
    std::int32_t m_nWidth = 0;   // pixels; 0 hides the column
    std::int32_t m_nAlign = kLeft;
    MEditFormat m_Format;
    // 0: the grid's own editor; > 0: a control supplied by the owner; -1: own editor placed like 0.
    std::int32_t m_nEditorKind = 0;
    CMCellEditor* m_pEditor = nullptr;  // filled in by the grid for editable kind-0 columns
    std::string m_strName;              // key of the by-name operations; empty: none
    // 1: SetCellDouble/SetCellFloat use this column's decimals; non-zero: digits are grouped.
    std::int32_t m_nNumberDisplay = 0;
    std::int32_t m_nUser1 = 0;  // kept for the owner, unused by the grid
    std::int32_t m_nUser2 = 0;
};

// The words of a row record that forms read and write (GetRowRecord / SetRowRecord).
struct MGridRow {
    std::int32_t m_nMarked = 0;    // 1 when the row is marked
    std::int32_t m_nRepaint = 0;   // set when only this row must be redrawn
    CMColor m_crText = 0;          // the row's text colour
    std::int32_t m_nReadOnly = 0;  // non-zero: the row's cells cannot be edited
    bool m_bInUse = false;         // set while the row is part of the grid
};

// One cell that received a value. The column number need not belong to a column: such
// cells carry hidden values of the row.
struct MGridCell {
    std::string m_strText;
    std::int32_t m_nColumn = 0;
    CMColor m_crText = 0;  // 0: none
    CMColor m_crBack = 0;  // 0: none
    // The number the text was formatted from (SetCellDouble, SetCellFloat, SetCellInt), kept
    // at full precision for exports; none once the cell received a text.
    std::optional<double> m_dValue;
};
