#pragma once

#include <memory>
#include <string>

#include <QBasicTimer>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "CMGridModel.h"
#include "FormUi.h"

class CMCellEditor;
class CMEdit;
class CMFindDialog;
class CMGridFrm;
class CMHeader;
class QMenu;
class QAction;

// The data grid: a thin view over a CMGridModel that draws the visible rows, edits cells in
// place, selects blocks with keyboard and mouse, and carries the clipboard, undo, the
// context menu and the Find/Select dialog. It lives inside its scrolling frame (CMGridFrm)
// with the header (CMHeader) over its top. Rows are display positions from 0, columns are
// numbered from 1. The owner (the form) receives the notifications of CMGridOwner.
// All functions are to be called from the user-interface thread.
class CMGrid : public QWidget, public CMGridListener, public CMValidating {
    Q_OBJECT
public:
    explicit CMGrid(QWidget* pParent = nullptr);
    ~CMGrid() override;

    // Geometry in pixels.
    int m_nHeaderHeight = 18;   // the header and the gap above the first row
    int m_nRowHeight = 18;
    int m_nMinColumnWidth = 30; // a column cannot be dragged narrower
    int m_nMarkerWidth = 12;    // the row-marker column of the frame
    int m_nTextMargin = 3;

    // Creates the frame over the placeholder (taking its place and size), the grid inside it,
    // the header, the context menu and the Find/Select dialog; the parent becomes the owner
    // when it is a CMGridOwner. Reserves 1000 rows when none are reserved.
    bool Create(QWidget* pParent, QWidget* pPlaceholder);

    CMGridModel& Model() { return *m_pModel; }
    const CMGridModel& Model() const { return *m_pModel; }
    // Shows another model (owned by the caller, which keeps it alive while shown); null
    // returns to the grid's own model.
    void SetModel(CMGridModel* pModel);
    // Where the grid's messages go; null: message boxes.
    void SetInteraction(UserInteraction* pInteraction);
    UserInteraction& Interaction() const;
    // The font of cells and header, sent to all child windows.
    void SetGridFont(const QFont& font);

    // Operations that involve the window as well as the model; the data goes through Model().
    // Appends a column: an editable column of kind 0 gets the grid's editor, an editor
    // supplied by the owner gets the grid. Its number, or -1 when 149 exist.
    int AddColumn(MGridColumn column);
    bool DeleteAllColumns();
    bool DeleteRow(int nRow, bool bRedraw = true);
    // The cell being edited and the editor's text; false when no editing is in progress.
    bool GetEditCell(int& nRow, int& nColumn, std::string& strText) const;
    // Repaints frame and grid, shows the grid and sends the grid font to all child windows.
    void Redraw();
    void RedrawCells() { update(); }

    // Editing in place.
    // Starts editing a cell when the grid is editable and neither row nor column is read-only.
    bool StartEdit(int nRow, int nColumn, bool bSelectAll = false);
    // Starts editing the first editable (not read-only, not hidden) cell of a row.
    bool StartEditInRow(int nRow);
    // The editor gives up (its value is valid): store, veto or move on according to the key
    // (Esc, Tab, Backtab, Return, Up, Down, or 0 when the focus simply moves elsewhere).
    // True when the owner vetoed the value, which keeps the editor open.
    bool EditorFinished(CMCellEditor* pEditor, int nKey);
    bool IsEditing() const { return m_bEditing; }
    // Ends editing from outside the grid: bStore stores the editor's text (as leaving the cell
    // would), else it is dropped. False, the editor kept open, when the text is invalid.
    bool FinishEdit(bool bStore);
    // Whether an open editor holds a text that differs from its cell's.
    bool HasUnstoredEdit() const;
    CMEdit& Editor() { return *m_pEdit; }
    // The content of an open editor is invalid (asked by the focus protocol of the form).
    bool IsContentInvalid() override;

    // Clipboard and undo (the Edit commands and the context menu).
    void Copy();
    void Cut();
    void Paste();
    void Undo();

    // Moves the current cell as the navigation keys do (PageUp, PageDown, Home, End, Up,
    // Down, Left, Right; Shift extends the block) and tells the owner.
    void MoveByKey(int nKey, bool bExtend = false);

    // Geometry.
    int VisibleRows() const;
    int FirstVisibleRow() const { return m_nFirstRow; }
    int HorizontalPos() const { return m_nHorzPos; }
    // The rectangle of a cell in grid coordinates (frozen columns unscrolled).
    QRect CellRect(int nRow, int nColumn) const;
    // The row (may be beyond the last) and column (0: none) at a point.
    int RowAt(int y) const;
    int ColumnAt(int x) const;
    int FrozenWidth() const;
    void SetFirstVisibleRow(int nRow);
    void SetHorizontalPos(int nPos);
    int VerticalRange() const;
    int HorizontalRange() const;
    // Scrolls so that the row is visible (bAtTop: as the first visible row, else minimally).
    void EnsureRowVisible(int nRow);
    void ScrollRowTo(int nRow, bool bTop);
    // Horizontal scrolling after a move to the column (nMargin: left margin when scrolling
    // left; a right edge within 100 pixels of the client's right edge scrolls right).
    void EnsureColumnVisible(int nColumn);
    // The resize tracking line of the header (-1: none).
    void SetTrackingLine(int x);

    CMHeader* Header() const { return m_pHeader; }
    CMGridFrm* Frame() const { return m_pFrame; }
    CMFindDialog* FindDialog() const { return m_pFindDialog; }
    QMenu* ContextMenu() const { return m_pMenu; }

    // From the header: a click (shows the Find/Select dialog after 300 ms without a
    // double-click) or a double-click (sorting, owner notified) on column nColumn.
    void HeaderClicked(int nColumn);
    void HeaderDoubleClicked(int nColumn);
    // From the frame: a click on the marker of a row.
    void MarkerClicked(int nRow);
    // Opens the context menu at a point of the grid (after asking the owner).
    void OpenContextMenu(const QPoint& pos);

    void OnGridModelChanged(Change change, int nRow) override;

signals:
    // The text for the status line: the current cell ("Max: %d, Akt: %d ---  %s") while the
    // grid has the focus and paints, "Ready" when the focus leaves it or it goes. Whoever shows
    // a status line connects to it; the grid knows no status bar.
    void StatusLineChanged(const QString& strText);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    void StopEdit();
    void PlaceEditor();
    void RowsOrColumnsChanged();
    // Widens the columns added since the last call so that each single-line title fits.
    void FitNewColumnsToTitles();
    void UpdateStatusLine(bool bReady);
    void RepaintRow(int nRow);
    bool InDragHandle(int nRow, int nColumn, const QPoint& pos) const;
    void StartDrag();
    bool AcceptsDropAt(const QPoint& pos) const;
    void NotifyRowChanged();
    void PaintRow(class QPainter& painter, int nRow, int nFirstColumn, int nLastColumn, int nOffset) const;

    std::unique_ptr<CMGridModel> m_pOwnModel;
    CMGridModel* m_pModel;
    UserInteraction* m_pInteraction = nullptr;
    CMGridFrm* m_pFrame = nullptr;
    CMHeader* m_pHeader = nullptr;
    CMEdit* m_pEdit = nullptr;
    CMFindDialog* m_pFindDialog = nullptr;
    QMenu* m_pMenu = nullptr;
    QAction* m_pCopyAction = nullptr;
    QAction* m_pCutAction = nullptr;
    QAction* m_pPasteAction = nullptr;
    QAction* m_pUndoAction = nullptr;

    int m_nFirstRow = 0;
    int m_nHorzPos = 0;
    int m_nTrackingX = -1;

    bool m_bEditing = false;
    int m_nEditRow = -1;
    int m_nEditColumn = 0;
    CMCellEditor* m_pActiveEditor = nullptr;

    bool m_bSelecting = false;
    QPoint m_lastOutside;
    QBasicTimer m_autoScrollTimer;
    QBasicTimer m_headerClickTimer;
    int m_nClickedColumn = 0;
    bool m_bLayoutPending = false;
    int m_nFittedColumns = 0;  // columns already widened to their titles
};
