#pragma once

#include <string>

class CMGridModel;

// What the grid tells an owner-supplied cell editor (the numbers are those of the editor
// notification).
enum class GridEditorCode {
    kStart = 1,   // editing of a cell starts
    kEnd = 2,     // editing ends
    kCommit = 3,  // a value was committed to the cell by paste or drop
};

// The grid's notifications to the window that owns it (the form). Every function has a
// default that does nothing, so an owner overrides only what it needs.
class CMGridOwner {
public:
    virtual ~CMGridOwner() = default;

    // The current row changed (nRow the new current row).
    virtual void OnGridRowChanged(CMGridModel& grid, int nRow);
    // A header item was double-clicked (nColumn from 1).
    virtual void OnGridHeaderDblClk(CMGridModel& grid, int nColumn);
    // Double-click on a cell (nColumn from 1), or Enter in the grid (nColumn 0).
    virtual void OnGridActivate(CMGridModel& grid, int nColumn);
    // The user changed the content of a cell.
    virtual void OnGridChanged(CMGridModel& grid);
    // Asked before a changed cell is stored; true vetoes (the value is not stored).
    virtual bool OnGridVetoCell(CMGridModel& grid, int nRow, int nColumn, const std::string& strText);
    // Owner-supplied cell editor: editing starts or ends, or a value was committed to it
    // (strText, by paste or drop); a non-zero answer to kCommit clears it.
    virtual int OnGridEditor(CMGridModel& grid, GridEditorCode code, int nRow, int nColumn, const std::string& strText);
    // The mark of a row was toggled; true stops the grid from taking the focus and repainting.
    virtual bool OnGridMarkToggled(CMGridModel& grid, int nRow);
    // Right-click at (x, y) in grid coordinates before the context menu; true suppresses it.
    virtual bool OnGridRightClick(CMGridModel& grid, int x, int y);
};
