#pragma once

#include <string>

#include "MEditFormat.h"

class CMGrid;
class QWidget;

// A control that edits grid cells in place: the grid's own masked edit, or a control the
// owner form supplies for a column (usually a combo box).
class CMCellEditor {
public:
    virtual ~CMCellEditor() = default;

    virtual QWidget* EditorWidget() = 0;
    // The grid this editor works for; null for a field of a form.
    virtual void AttachGrid(CMGrid* pGrid) = 0;
    // Editing of a cell starts with its text; the grid's own editor also takes the column's
    // format. bSelectAll selects the whole text, else the caret goes to the start.
    virtual void BeginCellEdit(const MEditFormat& format, const std::string& strText, bool bSelectAll) = 0;
    // Editing of a cell ended; the editor is hidden.
    virtual void EndCellEdit() = 0;
    virtual std::string EditorText() const = 0;
};
