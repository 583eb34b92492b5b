#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "CMGridOwner.h"
#include "CMGridUndo.h"
#include "MGridColumn.h"

class UserInteraction;

// Told by the model when what it shows changed; the grid window repaints from it.
class CMGridListener {
public:
    enum Change {
        kCells,     // cell texts or colours of nRow (-1: of any row) changed
        kRows,      // rows were added, removed or reordered: scroll ranges change
        kColumns,   // columns were added, removed or resized
        kCurrent,   // the current cell or the block selection changed
        kScrollTo,  // nRow should be scrolled into view
    };
    virtual ~CMGridListener() = default;
    virtual void OnGridModelChanged(Change change, int nRow) = 0;
};

// The data of a grid, without a display: columns, rows addressed through a display order,
// row records, cells (hidden ones too), the current cell and block selection, sorting,
// clipboard text, the undo history and the find functions. Engine code fills it; the grid
// window (CMGrid) shows and edits it; exports read the numbers behind its cells back.
// Rows are display positions from 0 unless a function says record; columns are numbered
// from 1. Functions addressing a missing row, column or cell do nothing and return false,
// -1 or an empty text. All functions are to be called from the user-interface thread.
class CMGridModel {
public:
    static constexpr int kMaxColumns = 149;
    static constexpr int kDefaultCapacity = 1000;
    static constexpr CMColor kFrozenColour = 0xFFD5D5;  // light blue
    static constexpr CMColor kCurrentRowColour = 0xDCFFFF;  // light yellow

    enum class EditMove { Tab, BackTab, Enter, Up, Down };
    enum class Commit { Stored, Refused, Vetoed };

    CMGridModel();
    CMGridModel(const CMGridModel&) = delete;
    CMGridModel& operator=(const CMGridModel&) = delete;

    // Grid-wide settings.
    int m_nDefaultDecimals = 2;
    CMColor m_crDefaultRowText = 0;
    bool m_bEditable = false;
    bool m_bDragEnabled = true;
    bool m_bDropTarget = true;
    bool m_bRowColours = true;
    bool m_bMarking = false;
    bool m_bSorting = false;
    bool m_bFindDialog = true;

    // The owner receives the notifications; the model does not own it.
    void SetOwner(CMGridOwner* pOwner) { m_pOwner = pOwner; }
    CMGridOwner* Owner() const { return m_pOwner; }
    // Where the grid's messages go; without one they are only kept as LastMessage().
    void SetInteraction(UserInteraction* pInteraction) { m_pInteraction = pInteraction; }
    UserInteraction* Interaction() const { return m_pInteraction; }
    void SetListener(CMGridListener* pListener) { m_pListener = pListener; }
    CMGridListener* Listener() const { return m_pListener; }

    // Rows.
    // Deletes all rows and reserves n row records (0 only deletes); false when memory runs out.
    bool SetRowCapacity(int nCapacity);
    int RowCapacity() const { return m_nCapacity; }
    // Takes the next record and appends it to the display order; -1 when the capacity is used up.
    int AppendRow();
    // Inserts a row before nPos (past the end: appends) and makes it current. Returns the
    // index of the last row with bRedraw, 1 without, -1 when the capacity is used up.
    int InsertRow(int nPos, bool bRedraw = true);
    // Deletes a row with its cells (-1: all rows with repaint, -2: all rows without).
    bool DeleteRow(int nRow, bool bRedraw = true);
    // Takes a row out of the display order, keeping its record and cells readable by record
    // number until all rows are deleted; returns the record number or -1.
    int RemoveRow(int nRow, bool bRedraw = true);
    // Records taken since all rows were last deleted, removed rows included.
    int GetRowRecordCount() const { return static_cast<int>(m_records.size()); }
    int RowCount() const { return static_cast<int>(m_order.size()); }
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    void GetSize(int& nRows, int& nColumns) const;
    bool GetRowRecord(int nRow, MGridRow& row) const;
    bool GetRowRecordByRecord(int nRecord, MGridRow& row) const;
    // Writes the record's words into the row, keeping its cells.
    bool SetRowRecord(int nRow, const MGridRow& row);
    int RecordOfRow(int nRow) const;
    // Display position of a record; -1 when it is not in the display order.
    int RowOfRecord(int nRecord) const;

    // Columns.
    // Appends a column; its number, or -1 when 149 exist.
    int AddColumn(const MGridColumn& column);
    // Deletes all rows and all columns; false when there were no columns.
    bool DeleteAllColumns();
    // Columns 1..n get the colour (0: light blue) as background and stop scrolling.
    bool SetFrozenColumns(int nColumns, CMColor crColour = 0);
    int FrozenColumns() const { return m_nFrozenColumns; }
    const MGridColumn* GetColumn(int nColumn) const;
    bool SetColumnWidth(int nColumn, int nWidth);
    bool SetColumnEditor(int nColumn, CMCellEditor* pEditor);
    // The column registered under the name (case-insensitive); 0 for none.
    int FindColumn(const std::string& strName) const;
    int TotalColumnWidth() const;

    // Cells. bByPosition: nRow is a display position, else a record number. A cell written
    // with a text holds no number; SetCellInt, SetCellDouble and SetCellFloat keep the
    // number the text was formatted from (GetCellValue).
    bool SetCellText(int nRow, int nColumn, const std::string& strText, bool bByPosition = true);
    bool SetCellInt(int nRow, int nColumn, int nValue, bool bByPosition = true);
    // Integral values as "%.0f", others with the column's decimals when its number display
    // is 1, else with the default decimals.
    bool SetCellDouble(int nRow, int nColumn, double dValue, bool bByPosition = true);
    bool SetCellFloat(int nRow, int nColumn, float fValue, bool bByPosition = true);
    std::string GetCellText(int nRow, int nColumn) const;
    void GetCellText(int nRow, int nColumn, std::string& strText) const { strText = GetCellText(nRow, nColumn); }
    std::string GetCellTextByRecord(int nRecord, int nColumn) const;
    // The number behind a cell, as it was given to SetCellInt, SetCellDouble or SetCellFloat;
    // none when the cell does not exist or holds a text (typed, pasted or set by SetCellText).
    std::optional<double> GetCellValue(int nRow, int nColumn) const;
    void GetCellTextByRecord(int nRecord, int nColumn, std::string& strText) const
    {
        strText = GetCellTextByRecord(nRecord, nColumn);
    }
    // By-name variants: an unknown or empty name stands for column 0, a hidden value of the row.
    bool SetCellText(int nRow, const std::string& strName, const std::string& strText, bool bByPosition = true);
    bool SetCellInt(int nRow, const std::string& strName, int nValue, bool bByPosition = true);
    bool SetCellDouble(int nRow, const std::string& strName, double dValue, bool bByPosition = true);
    bool SetCellFloat(int nRow, const std::string& strName, float fValue, bool bByPosition = true);
    std::string GetCellText(int nRow, const std::string& strName) const;
    void GetCellText(int nRow, const std::string& strName, std::string& strText) const
    {
        strText = GetCellText(nRow, strName);
    }
    std::string GetCellTextByRecord(int nRecord, const std::string& strName) const;
    // Colours of cells that exist.
    bool SetCellTextColour(int nRow, int nColumn, CMColor crColour);
    bool SetCellBackColour(int nRow, int nColumn, CMColor crColour);
    // The cell's own colours (0: none); false when the cell does not exist.
    bool GetCellColours(int nRow, int nColumn, CMColor& crText, CMColor& crBack) const;
    // The text as the grid shows it: digits grouped in integer and decimal columns with
    // number display.
    std::string GetDisplayText(int nRow, int nColumn) const;
    // How a cell's text is aligned (MGridColumn::Align): the column's alignment, except that
    // numbers stand right in a left-aligned column (a number column, or a cell that holds a
    // number, SetCellDouble).
    std::int32_t CellAlignment(int nRow, int nColumn) const;

    // Current cell and block selection.
    // -1 when the grid is empty.
    int GetCurSel() const { return m_order.empty() ? -1 : m_nCurRow; }
    // Makes the row current and clears the block; scrolls it into view when asked and
    // tells the owner when bNotify.
    void SetCurSel(int nRow, bool bScroll = true, bool bNotify = true);
    int CurrentColumn() const { return m_nCurColumn; }
    // Moves the current cell without touching the block or telling the owner.
    void SetCurrentCell(int nRow, int nColumn);
    // Ends a run of AppendRow calls: the row becomes current as SetCurSel with scrolling and notification.
    void EndAppend(int nRow);
    bool HasBlock() const { return m_bBlock; }
    // The block spanning the anchor and the cell (corners stored top-left, bottom-right).
    void SetBlock(int nAnchorRow, int nAnchorColumn, int nRow, int nColumn);
    void ClearBlock();
    int AnchorRow() const { return m_nAnchorRow; }
    int AnchorColumn() const { return m_nAnchorColumn; }
    void SetAnchor(int nRow, int nColumn);
    int BlockTop() const { return m_nBlockTop; }
    int BlockBottom() const { return m_nBlockBottom; }
    int BlockLeft() const { return m_nBlockLeft; }
    int BlockRight() const { return m_nBlockRight; }
    // True for the cells of the block, or the current cell when there is no block.
    bool IsSelected(int nRow, int nColumn) const;

    // Sorting. A header double-click: the owner is told, and with sorting on the rows are
    // sorted by the column (reversed when it is already the sort column).
    void HeaderDblClk(int nColumn);
    void SortByColumn(int nColumn);
    int SortColumn() const { return m_nSortColumn; }

    // Clipboard text: cells of a row joined by tabs, every row ended by "\r\n"; a single
    // cell (no block) is its text alone.
    std::string CopyText() const;
    // Cut: the text to put on the clipboard, then the cells are emptied in one undo group.
    // False (after "Grid is not editable.") when the grid is not editable.
    bool Cut(std::string& strText);
    // Pastes at the current cell in one undo group; false after a message when the grid is
    // not editable or some fields were refused.
    bool Paste(const std::string& strText);
    // Drops text at a cell: it becomes current, the text is pasted and the block covers the
    // pasted area; false after "Problems with data format." when fields were refused.
    bool Drop(int nRow, int nColumn, const std::string& strText);
    // Checks a value for a cell and stores it (owner notified and asked first).
    Commit CommitEdit(int nRow, int nColumn, const std::string& strText);

    // Undo of the latest clipboard operations.
    bool CanUndo() const { return m_bEditable && m_undo.CanUndo(); }
    // Restores the cells of the newest undo group; false when there is nothing to undo.
    bool Undo();
    CMGridUndo& UndoHistory() { return m_undo; }

    // Find/Select: the first row from nStartRow downwards (wrapping to the top) whose cell
    // starts with the match (capitals, leading blanks removed); -1 when none.
    int FindRow(int nColumn, const std::string& strMatch, int nStartRow) const;
    // Marks (bMark) or unmarks matching rows (whole cell or prefix); with bOnlySelected,
    // marking keeps marks only on marked rows that match. The owner hears of every changed
    // mark. Returns the number of changed marks.
    int MarkRows(int nColumn, const std::string& strMatch, bool bWholeWords, bool bOnlySelected, bool bMark);
    // Toggles the mark of a row; the owner's answer (true: do not take focus) is returned.
    bool ToggleMark(int nRow);

    // Editing helpers.
    bool IsCellReadOnly(int nRow, int nColumn) const;
    // The cell where editing continues after leaving (nRow, nColumn) with a key, passing over
    // read-only and hidden columns (Tab, Shift+Tab, Enter) or read-only rows (Up, Down);
    // false when there is none (also Enter at the end of the last row).
    bool NextEditCell(EditMove move, int& nRow, int& nColumn) const;

    // "Max: %d, Akt: %d ---  %s", or "Ready" for an empty grid.
    std::string StatusText() const;

    // Shows a plain message box (through the interaction) and keeps its text.
    void ShowMessage(const std::string& strText);
    const std::string& LastMessage() const { return m_strLastMessage; }

    // Asks the listener to repaint everything.
    void Redraw() const { Notify(CMGridListener::kCells, -1); }

private:
    struct RowStorage {
        MGridRow m_record;
        std::vector<MGridCell> m_cells;
    };

    void Notify(CMGridListener::Change change, int nRow) const;
    void DeleteAllRows();
    void OrderChanged() { m_bInverseValid = false; }
    RowStorage* StorageOf(int nRow, bool bByPosition);
    const RowStorage* StorageOf(int nRow, bool bByPosition) const;
    static const MGridCell* FindCell(const RowStorage& storage, int nColumn);
    std::string CellTextOf(int nRow, int nColumn, bool bByPosition) const;
    // Stores a cell's text and the number behind it (none for a plain text).
    bool StoreCell(int nRow, int nColumn, const std::string& strText, std::optional<double> dValue, bool bByPosition);
    bool SetCellColour(int nRow, int nColumn, CMColor MGridCell::*pColour, CMColor crColour);
    int DecimalsFor(int nColumn) const;
    void ClampCurrent();
    // Pastes text from (nRow, nColumn); the bottom-right cell reached; true when a field was refused.
    bool PasteAt(int nRow, int nColumn, const std::string& strText, int& nLastRow, int& nLastColumn);
    std::string ColumnKey(const std::string& strName) const;
    void NotifyRowChanged();

    std::vector<MGridColumn> m_columns;
    std::unordered_map<std::string, int> m_columnNames;  // lower-case name -> column
    std::vector<RowStorage> m_records;
    std::vector<int> m_order;  // record numbers in display order
    mutable std::vector<int> m_rowOfRecord;
    mutable bool m_bInverseValid = false;
    int m_nCapacity = kDefaultCapacity;
    int m_nFrozenColumns = 0;

    int m_nCurRow = 0;
    int m_nCurColumn = 1;
    bool m_bBlock = false;
    int m_nAnchorRow = 0;
    int m_nAnchorColumn = 1;
    int m_nBlockTop = 0;
    int m_nBlockBottom = 0;
    int m_nBlockLeft = 1;
    int m_nBlockRight = 1;
    int m_nSortColumn = 0;

    CMGridUndo m_undo;
    CMGridOwner* m_pOwner = nullptr;
    UserInteraction* m_pInteraction = nullptr;
    CMGridListener* m_pListener = nullptr;
    std::string m_strLastMessage;
};
