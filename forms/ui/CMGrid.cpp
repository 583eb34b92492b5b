/*
 * Draws and edits rows of a CMGridModel, which it owns or borrows through SetModel. The model
 * reports changes back through OnGridModelChanged, and the model's owner receives activation,
 * row-change, edit and veto calls. The widget sits in a CMGridFrm that holds the scroll bars.
 * m_nFirstRow and m_nHorzPos are the scroll position, kept within ranges derived from the row
 * count, visible rows and total column width. Leading frozen columns are drawn unscrolled over the
 * rest. Keyboard, mouse, auto-scroll and editing all act by setting the model's current cell,
 * anchor and block, and one cell editor is shown between StartEdit and StopEdit.
 */
#include "CMGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QTimerEvent>

#include "CMEdit.h"
#include "CMFindDialog.h"
#include "CMGridFrm.h"
#include "CMHeader.h"
#include "ResourceIds.h"
#include "UserInteraction.h"

namespace {

// The fill for rows below the last one.
constexpr CMColor kEmptyAreaColour = 0xF2F2F2;

}  // namespace

// The grid starts on its own model, listens to it, and creates the CMEdit that text columns
// without an editor of their own use.
CMGrid::CMGrid(QWidget* pParent)
    : QWidget(pParent), m_pOwnModel(std::make_unique<CMGridModel>()), m_pModel(m_pOwnModel.get())
{
    setObjectName(ControlName(IDC_GRID_WINDOW));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pModel->SetListener(this);
    m_pEdit = new CMEdit(this);
    m_pEdit->setObjectName(QStringLiteral("grid_edit"));
    m_pEdit->AttachGrid(this);
    m_pEdit->hide();
    m_pHeader = new CMHeader(this);
}

// The status line returns to "Ready" if the grid held the focus. A borrowed model outlives the
// grid, so columns (numbered from 1) that point at the grid's editor are cleared. The listener is
// removed only if it is still this grid, and the model's interaction is cleared.
CMGrid::~CMGrid()
{
    if (hasFocus())
        UpdateStatusLine(true);
    if (m_pModel != m_pOwnModel.get()) {
        // The shown model outlives the grid: it must not keep the grid's editor.
        for (int c = 1; c <= m_pModel->ColumnCount(); ++c)
            if (m_pModel->GetColumn(c)->m_pEditor == m_pEdit)
                m_pModel->SetColumnEditor(c, nullptr);
    }
    if (m_pModel->Listener() == this)
        m_pModel->SetListener(nullptr);
    m_pModel->SetInteraction(nullptr);
}

// Fails with a null parent or on a second call, once the frame exists. The frame takes the
// placeholder's parent, geometry and layout slot; the placeholder is hidden, not deleted. The find
// dialog and drop acceptance are read from the model's flags here, so those flags must be set
// before Create.
bool CMGrid::Create(QWidget* pParent, QWidget* pPlaceholder)
{
    if (pParent == nullptr || m_pFrame != nullptr)
        return false;
    if (m_pModel->RowCapacity() == 0)
        m_pModel->SetRowCapacity(CMGridModel::kDefaultCapacity);

    m_pFrame = new CMGridFrm(this, pPlaceholder ? pPlaceholder->parentWidget() : pParent);
    if (pPlaceholder != nullptr) {
        m_pFrame->setGeometry(pPlaceholder->geometry());
        if (QWidget* pHolderParent = pPlaceholder->parentWidget(); pHolderParent && pHolderParent->layout())
            if (QLayoutItem* pOld = pHolderParent->layout()->replaceWidget(pPlaceholder, m_pFrame))
                delete pOld;
        pPlaceholder->hide();
    }
    setParent(m_pFrame);

    m_pMenu = new QMenu(this);
    m_pMenu->setObjectName(QStringLiteral("menu_%1").arg(IDR_GRID_MENU));
    // Each action's object name comes from its id. The text after the tab is the shortcut text the
    // menu shows; the keys themselves are handled in keyPressEvent.
    auto addAction = [this](int nId, const QString& strText, void (CMGrid::*pSlot)()) {
        QAction* pAction = m_pMenu->addAction(strText);
        pAction->setObjectName(ControlName(nId));
        connect(pAction, &QAction::triggered, this, pSlot);
        return pAction;
    };
    m_pCopyAction = addAction(ID_EDIT_COPY, QStringLiteral("&Copy\tCtrl+C"), &CMGrid::Copy);
    m_pCutAction = addAction(ID_EDIT_CUT, QStringLiteral("Cu&t\tCtrl+X"), &CMGrid::Cut);
    m_pPasteAction = addAction(ID_EDIT_PASTE, QStringLiteral("&Paste\tCtrl+V"), &CMGrid::Paste);
    m_pUndoAction = addAction(ID_EDIT_UNDO, QStringLiteral("&Undo\tCtrl+Z"), &CMGrid::Undo);

    if (m_pModel->m_bFindDialog) {
        m_pFindDialog = new CMFindDialog(this);
        m_pFindDialog->hide();
    }
    setAcceptDrops(m_pModel->m_bDropTarget);
    // When the model has no owner, the parent becomes it if it is a CMGridOwner; otherwise the
    // owner stays null.
    if (m_pModel->Owner() == nullptr)
        m_pModel->SetOwner(dynamic_cast<CMGridOwner*>(pParent));
    m_pModel->SetInteraction(&Interaction());
    m_pFrame->show();
    show();
    RowsOrColumnsChanged();
    return true;
}

// Editing stops on the old model first, and a null model restores the grid's own. The owner
// carries over when the new model has none. Scrolling restarts at the top left, and
// m_nFittedColumns is reset so every column of the new model is fitted to its title.
void CMGrid::SetModel(CMGridModel* pModel)
{
    StopEdit();
    CMGridOwner* pOwner = m_pModel->Owner();
    if (m_pModel->Listener() == this)
        m_pModel->SetListener(nullptr);
    m_pModel = pModel != nullptr ? pModel : m_pOwnModel.get();
    m_pModel->SetListener(this);
    if (m_pModel->Owner() == nullptr)
        m_pModel->SetOwner(pOwner);
    m_pModel->SetInteraction(&Interaction());
    m_nFirstRow = 0;
    m_nHorzPos = 0;
    m_nFittedColumns = 0;
    RowsOrColumnsChanged();
}

// The grid's own editor gets the pointer as given. The model always gets the resolved interaction,
// the default one when null.
void CMGrid::SetInteraction(UserInteraction* pInteraction)
{
    m_pInteraction = pInteraction;
    m_pEdit->SetInteraction(pInteraction);
    m_pModel->SetInteraction(&Interaction());
}

UserInteraction& CMGrid::Interaction() const
{
    return m_pInteraction != nullptr ? *m_pInteraction : DefaultInteraction();
}

// The font goes to every child widget too, so the header and editors match the cells.
void CMGrid::SetGridFont(const QFont& font)
{
    setFont(font);
    for (QWidget* pChild : findChildren<QWidget*>())
        pChild->setFont(font);
    update();
}

// A column with editor kind 0 or less, no editor and not read-only gets the grid's CMEdit. A
// column with a positive kind and its own editor has that editor's widget moved into the grid and
// hidden until editing starts. Returns the model's result.
int CMGrid::AddColumn(MGridColumn column)
{
    if (column.m_nEditorKind <= 0 && column.m_pEditor == nullptr && !column.m_Format.m_nReadOnly)
        column.m_pEditor = m_pEdit;
    if (column.m_nEditorKind > 0 && column.m_pEditor != nullptr) {
        column.m_pEditor->AttachGrid(this);
        QWidget* pWidget = column.m_pEditor->EditorWidget();
        pWidget->setParent(this);
        pWidget->hide();
    }
    return m_pModel->AddColumn(column);
}

bool CMGrid::DeleteAllColumns()
{
    StopEdit();
    return m_pModel->DeleteAllColumns();
}

bool CMGrid::DeleteRow(int nRow, bool bRedraw)
{
    StopEdit();
    return m_pModel->DeleteRow(nRow, bRedraw);
}

// The text is the editor's live text, not yet stored in the model.
bool CMGrid::GetEditCell(int& nRow, int& nColumn, std::string& strText) const
{
    if (!m_bEditing || m_pActiveEditor == nullptr)
        return false;
    nRow = m_nEditRow;
    nColumn = m_nEditColumn;
    strText = m_pActiveEditor->EditorText();
    return true;
}

void CMGrid::Redraw()
{
    SetGridFont(font());
    show();
    if (m_pFrame != nullptr) {
        m_pFrame->UpdateScrollBars();
        m_pFrame->update();
    }
    m_pHeader->update();
    update();
}

// ---- geometry ------------------------------------------------------------------------

int CMGrid::VisibleRows() const
{
    // Counts whole rows only. Example: height 200, header 20 and rows of 18 give 10.
    return std::max(0, (height() - m_nHeaderHeight) / m_nRowHeight);
}

int CMGrid::FrozenWidth() const
{
    int nWidth = 0;
    for (int c = 1; c <= m_pModel->FrozenColumns(); ++c)
        nWidth += m_pModel->GetColumn(c)->m_nWidth;
    return nWidth;
}

// The left edge sums the widths of the columns before nColumn; scrolled columns are shifted by
// m_nHorzPos and frozen ones are not. The top is relative to the first visible row, so a row above
// it gets a negative top. A column that does not exist gets width 0.
QRect CMGrid::CellRect(int nRow, int nColumn) const
{
    int nLeft = 0;
    for (int c = 1; c < nColumn && c <= m_pModel->ColumnCount(); ++c)
        nLeft += m_pModel->GetColumn(c)->m_nWidth;
    if (nColumn > m_pModel->FrozenColumns())
        nLeft -= m_nHorzPos;
    const MGridColumn* pColumn = m_pModel->GetColumn(nColumn);
    const int nTop = (nRow - m_nFirstRow) * m_nRowHeight + m_nHeaderHeight;
    return QRect(nLeft, nTop, pColumn ? pColumn->m_nWidth : 0, m_nRowHeight);
}

// The result may lie past the last row; callers compare it with RowCount.
int CMGrid::RowAt(int y) const
{
    if (y < m_nHeaderHeight)
        return -1;
    return m_nFirstRow + (y - m_nHeaderHeight) / m_nRowHeight;
}

// Zero-width columns are never hit, and a scrolled column under the frozen area is not hit there.
// Example: frozen column 1 is 80 wide, column 2 is 100 wide, scroll position 50, so column 2 spans
// 30 to 130. x=50 gives 1 and x=90 gives 2. With no hit the result is 0.
int CMGrid::ColumnAt(int x) const
{
    const int nFrozen = m_pModel->FrozenColumns();
    const int nFrozenWidth = FrozenWidth();
    int nLeft = 0;
    for (int c = 1; c <= m_pModel->ColumnCount(); ++c) {
        const int nWidth = m_pModel->GetColumn(c)->m_nWidth;
        const int nScreenLeft = c > nFrozen ? nLeft - m_nHorzPos : nLeft;
        nLeft += nWidth;
        if (nWidth == 0 || x < nScreenLeft || x >= nScreenLeft + nWidth)
            continue;
        if (c > nFrozen && x < nFrozenWidth)
            continue;  // under the frozen columns
        return c;
    }
    return 0;
}

// The greatest first row: with 30 rows and 10 visible, scrolling stops at row 20, which shows the
// last row at the bottom.
int CMGrid::VerticalRange() const
{
    return std::max(0, m_pModel->RowCount() - VisibleRows());
}

int CMGrid::HorizontalRange() const
{
    return std::max(0, m_pModel->TotalColumnWidth() - width());
}

// The scroll bar is moved with its signals blocked, so its value change does not call back into
// the grid. The editor moves with its cell.
void CMGrid::SetFirstVisibleRow(int nRow)
{
    nRow = std::clamp(nRow, 0, VerticalRange());
    if (nRow == m_nFirstRow)
        return;
    m_nFirstRow = nRow;
    if (m_pFrame != nullptr) {
        m_pFrame->VerticalBar()->blockSignals(true);
        m_pFrame->VerticalBar()->setValue(nRow);
        m_pFrame->VerticalBar()->blockSignals(false);
        m_pFrame->update();
    }
    PlaceEditor();
    update();
}

void CMGrid::SetHorizontalPos(int nPos)
{
    nPos = std::clamp(nPos, 0, HorizontalRange());
    if (nPos == m_nHorzPos)
        return;
    m_nHorzPos = nPos;
    if (m_pFrame != nullptr) {
        m_pFrame->HorizontalBar()->blockSignals(true);
        m_pFrame->HorizontalBar()->setValue(nPos);
        m_pFrame->HorizontalBar()->blockSignals(false);
    }
    PlaceEditor();
    m_pHeader->update();
    update();
}

// Scrolls as little as needed. A row below the view becomes the last visible row: first row 10, 10
// visible, row 25 gives first row 16.
void CMGrid::EnsureRowVisible(int nRow)
{
    if (nRow < m_nFirstRow)
        SetFirstVisibleRow(nRow);
    else if (nRow >= m_nFirstRow + VisibleRows())
        SetFirstVisibleRow(nRow - VisibleRows() + 1);
}

void CMGrid::ScrollRowTo(int nRow, bool bTop)
{
    SetFirstVisibleRow(bTop ? nRow : nRow - VisibleRows() + 1);
}

// Frozen columns and unknown columns never scroll. A column whose left edge is under the frozen
// columns scrolls to start 10 pixels right of them. A column ending past 100 pixels short of the
// right edge scrolls so it ends there. Example: width 600, a cell at 450 that is 200 wide ends at
// 650, past 500, so the position grows by 150.
void CMGrid::EnsureColumnVisible(int nColumn)
{
    if (nColumn <= m_pModel->FrozenColumns() || m_pModel->GetColumn(nColumn) == nullptr)
        return;
    const QRect cell = CellRect(m_nFirstRow, nColumn);
    const int nFrozenWidth = FrozenWidth();
    if (cell.left() < nFrozenWidth)
        SetHorizontalPos(m_nHorzPos - (nFrozenWidth - cell.left()) - 10);
    else if (cell.left() + cell.width() > width() - 100)
        SetHorizontalPos(m_nHorzPos + cell.left() + cell.width() - (width() - 100));
}

// A negative x means no tracking line; paintEvent draws it only from 0 up.
void CMGrid::SetTrackingLine(int x)
{
    m_nTrackingX = x;
    update();
}

// Fits only the columns added since the last call, and a lower column count means the columns were
// rebuilt. Columns are widened, never narrowed, to the title's advance plus 12. Hidden columns and
// titles containing a carriage return are left alone. Example: a 60-pixel title needs 72, so a
// 50-wide column becomes 72.
void CMGrid::FitNewColumnsToTitles()
{
    const int nCount = m_pModel->ColumnCount();
    if (nCount < m_nFittedColumns)
        m_nFittedColumns = 0;  // the columns were built anew
    const int nFirst = m_nFittedColumns + 1;
    m_nFittedColumns = nCount;  // set first: widening a column notifies again
    const QFontMetrics metrics = m_pHeader->fontMetrics();
    for (int c = nFirst; c <= nCount; ++c) {
        const MGridColumn& column = *m_pModel->GetColumn(c);
        const QString strTitle = QString::fromStdString(column.m_strTitle);
        if (column.m_nWidth <= 0 || strTitle.contains(QLatin1Char('\r')))
            continue;
        // The header draws the title 3 pixels in from each edge of its frame.
        const int nNeeded = metrics.horizontalAdvance(strTitle) + 12;
        if (column.m_nWidth < nNeeded)
            m_pModel->SetColumnWidth(c, nNeeded);
    }
}

// Clearing the pending flag makes any queued deferred layout call do nothing. The second clamping
// uses the ranges as they are after UpdateScrollBars, which differ when the frame resizes the
// grid.
void CMGrid::RowsOrColumnsChanged()
{
    m_bLayoutPending = false;
    FitNewColumnsToTitles();
    m_nFirstRow = std::clamp(m_nFirstRow, 0, VerticalRange());
    m_nHorzPos = std::clamp(m_nHorzPos, 0, HorizontalRange());
    if (m_pFrame != nullptr)
        m_pFrame->UpdateScrollBars();
    m_nFirstRow = std::clamp(m_nFirstRow, 0, VerticalRange());
    m_nHorzPos = std::clamp(m_nHorzPos, 0, HorizontalRange());
    m_pHeader->update();
    PlaceEditor();
    update();
}

void CMGrid::OnGridModelChanged(Change change, int nRow)
{
    switch (change) {
    // A cell change with a row repaints that row only, and with -1 the whole grid. The frame
    // repaints too when marking is on.
    case kCells:
        if (nRow >= 0)
            RepaintRow(nRow);
        else
            update();
        if (m_pFrame != nullptr && m_pModel->m_bMarking)
            m_pFrame->update();
        break;
    case kRows:
        if (nRow >= 0) {
            // A row appended: while a form fills its grid the layout is brought up to date
            // once, when the event loop turns (or at once by EndAppend).
            RepaintRow(nRow);
            if (!m_bLayoutPending) {
                m_bLayoutPending = true;
                // The queued call is tied to the grid, so it does not run after the grid is gone.
                // It checks the flag, so a RowsOrColumnsChanged in the meantime cancels it.
                // Example: 500 appended rows cause one layout pass, not 500.
                QTimer::singleShot(0, this, [this] {
                    if (m_bLayoutPending)
                        RowsOrColumnsChanged();
                });
            }
            break;
        }
        [[fallthrough]];
    case kColumns:
        // Editing stops when the edited cell no longer exists after rows or columns went.
        if (m_bEditing && (m_nEditRow >= m_pModel->RowCount() || m_nEditColumn > m_pModel->ColumnCount()))
            StopEdit();
        RowsOrColumnsChanged();
        break;
    case kCurrent:
        update();
        if (m_pFrame != nullptr)
            m_pFrame->update();
        break;
    case kScrollTo:
        EnsureRowVisible(nRow);
        break;
    }
}

// Rows outside the view are skipped. The test allows one row past the last whole one, because that
// row can be partly visible.
void CMGrid::RepaintRow(int nRow)
{
    if (nRow < m_nFirstRow || nRow > m_nFirstRow + VisibleRows())
        return;
    update(QRect(0, (nRow - m_nFirstRow) * m_nRowHeight + m_nHeaderHeight, width(), m_nRowHeight));
}

// The header spans the top m_nHeaderHeight pixels, and the scroll position is clamped to the new
// size before the editor is placed again.
void CMGrid::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    m_pHeader->setGeometry(0, 0, width(), m_nHeaderHeight);
    m_nFirstRow = std::clamp(m_nFirstRow, 0, VerticalRange());
    m_nHorzPos = std::clamp(m_nHorzPos, 0, HorizontalRange());
    PlaceEditor();
}

// ---- painting ------------------------------------------------------------------------

void CMGrid::PaintRow(QPainter& painter, int nRow, int nFirstColumn, int nLastColumn, int nOffset) const
{
    // Paints columns nFirstColumn to nLastColumn of one row, shifted left by nOffset: the
    // horizontal position for scrolled columns, 0 for frozen ones. Rows past the end get only grid
    // lines.
    const CMGridModel& model = *m_pModel;
    const int nTop = (nRow - m_nFirstRow) * m_nRowHeight + m_nHeaderHeight;
    const bool bExists = nRow < model.RowCount();
    const bool bCurrent = bExists && nRow == model.GetCurSel();
    const QPalette::ColorGroup group = hasFocus() || m_bEditing ? QPalette::Active : QPalette::Inactive;
    MGridRow record;
    if (bExists)
        model.GetRowRecord(nRow, record);
    const QColor rowText = model.m_bRowColours && bExists ? ToQColor(record.m_crText) : QColor(Qt::black);

    // Starting at -nOffset and adding the widths before the first painted column puts scrolled
    // columns where they are when unscrolled; the clip in paintEvent hides what falls under the
    // frozen ones.
    int nLeft = -nOffset;
    for (int c = 1; c < nFirstColumn; ++c)
        nLeft += model.GetColumn(c)->m_nWidth;
    const QFontMetrics metrics = painter.fontMetrics();
    for (int c = nFirstColumn; c <= nLastColumn; ++c) {
        const MGridColumn& column = *model.GetColumn(c);
        const QRect cell(nLeft, nTop, column.m_nWidth, m_nRowHeight);
        nLeft += column.m_nWidth;
        // nLeft has already advanced, so skipping hidden or off-screen columns keeps later columns
        // in place.
        if (column.m_nWidth == 0 || cell.right() < 0 || cell.left() > width())
            continue;
        CMColor crCellText = 0;
        CMColor crCellBack = 0;
        if (bExists)
            model.GetCellColours(nRow, c, crCellText, crCellBack);
        // Colour 0 means unset, so each colour falls back in turn: cell, then column, then the
        // row's text colour when row colours are on, then black.
        const CMColor crText = crCellText != 0 ? crCellText : column.m_crText;
        const CMColor crBack = crCellBack != 0 ? crCellBack : column.m_crBack;
        QColor textColour = crText != 0 ? ToQColor(crText) : rowText;
        if (bExists && crBack != 0)
            painter.fillRect(cell, ToQColor(crBack));
        // With a block, its cells are highlighted. Without one, only the current cell of the
        // current row is, and not while editing, since the editor covers it.
        const bool bSelected = bExists && ((model.HasBlock() && model.IsSelected(nRow, c)) ||
                                           (!model.HasBlock() && bCurrent && c == model.CurrentColumn() && !m_bEditing));
        if (bSelected) {
            painter.fillRect(cell, palette().brush(group, QPalette::Highlight));
            textColour = palette().color(group, QPalette::HighlightedText);
        }
        painter.setPen(Qt::black);
        painter.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
        painter.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
        if (!bExists)
            continue;
        const std::string strText = model.GetDisplayText(nRow, c);
        if (strText.empty())
            continue;
        const QRect textRect = cell.adjusted(m_nTextMargin, 0, -m_nTextMargin, 0);
        // Text wider than the cell less both margins is cut with an ellipsis instead of being
        // clipped.
        const QString strShown = CutWithEllipsis(QString::fromStdString(strText), metrics, textRect.width());
        const std::int32_t nCellAlign = model.CellAlignment(nRow, c);
        const int nAlign = nCellAlign == MGridColumn::kCentre  ? Qt::AlignHCenter
                           : nCellAlign == MGridColumn::kRight ? Qt::AlignRight
                                                               : Qt::AlignLeft;
        painter.setPen(textColour);
        painter.drawText(textRect, nAlign | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, strShown);
    }
}

void CMGrid::paintEvent(QPaintEvent* pEvent)
{
    QPainter painter(this);
    const CMGridModel& model = *m_pModel;
    const int nRows = model.RowCount();
    const int nColumns = model.ColumnCount();
    const int nFrozen = model.FrozenColumns();
    const int nFrozenWidth = FrozenWidth();
    const QRect dirty = pEvent->rect();
    // The top is held at the header, so RowAt never gives -1 here; rows are painted only where the
    // dirty rectangle reaches.
    const int nFirstPainted = std::max(m_nFirstRow, RowAt(std::max(dirty.top(), m_nHeaderHeight)));
    const int nLastPainted = RowAt(dirty.bottom());

    // Row backgrounds: the current row light yellow, other rows the window colour, the
    // empty area below the last row light grey.
    painter.fillRect(QRect(0, 0, width(), m_nHeaderHeight), palette().button());
    for (int r = nFirstPainted; r <= nLastPainted; ++r) {
        const QRect row(0, (r - m_nFirstRow) * m_nRowHeight + m_nHeaderHeight, width(), m_nRowHeight);
        QColor background = palette().color(QPalette::Base);
        if (r >= nRows)
            background = ToQColor(kEmptyAreaColour);
        else if (r == model.GetCurSel())
            background = ToQColor(CMGridModel::kCurrentRowColour);
        painter.fillRect(row, background);
    }
    // Scrolled columns are painted first, clipped right of the frozen width; frozen columns come
    // second, clipped to that width, so they cover the scrolled ones.
    painter.save();
    painter.setClipRect(QRect(nFrozenWidth, 0, width() - nFrozenWidth, height()));
    for (int r = nFirstPainted; r <= nLastPainted; ++r)
        PaintRow(painter, r, nFrozen + 1, nColumns, m_nHorzPos);
    painter.restore();
    if (nFrozen > 0) {
        painter.save();
        painter.setClipRect(QRect(0, 0, nFrozenWidth, height()));
        for (int r = nFirstPainted; r <= nLastPainted; ++r)
            PaintRow(painter, r, 1, nFrozen, 0);
        painter.restore();
    }

    // The current row's focus rectangle and the current cell's frame.
    const int nCurrent = model.GetCurSel();
    if (nCurrent >= m_nFirstRow && nCurrent <= nLastPainted && nColumns > 0) {
        const int nTop = (nCurrent - m_nFirstRow) * m_nRowHeight + m_nHeaderHeight;
        // The row's focus rectangle ends where the columns end. The scroll position is taken off
        // only when scrolled columns exist.
        const int nRight = std::min(width(), model.TotalColumnWidth() - (nFrozen < nColumns ? m_nHorzPos : 0));
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(0, nTop, std::max(nRight - 1, 0), m_nRowHeight - 1));
        const QRect cell = CellRect(nCurrent, model.CurrentColumn());
        // The current cell's frame is skipped when the cell is hidden or lies wholly under the
        // frozen columns.
        if (cell.width() > 0 && !(model.CurrentColumn() > nFrozen && cell.right() < nFrozenWidth)) {
            painter.setPen(QPen(Qt::black, 2));
            painter.drawRect(cell.adjusted(1, 1, -1, -1));
        }
    }
    if (m_nTrackingX >= 0) {
        // XOR keeps the tracking line visible on any background.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(Qt::white);
        painter.drawLine(m_nTrackingX, 0, m_nTrackingX, height());
    }
    // While the grid has the focus, every paint re-sends the model's status text.
    if (hasFocus())
        UpdateStatusLine(false);
}

void CMGrid::UpdateStatusLine(bool bReady)
{
    emit StatusLineChanged(QString::fromStdString(bReady ? std::string("Ready") : m_pModel->StatusText()));
}

// The editor covers the cell except its right and bottom pixel, where the grid lines are.
void CMGrid::PlaceEditor()
{
    if (!m_bEditing || m_pActiveEditor == nullptr)
        return;
    const QRect cell = CellRect(m_nEditRow, m_nEditColumn);
    m_pActiveEditor->EditorWidget()->setGeometry(cell.adjusted(0, 0, -1, -1));
}

// ---- keyboard ------------------------------------------------------------------------

void CMGrid::NotifyRowChanged()
{
    // The owner hears of a row change only when the model has rows.
    if (m_pModel->Owner() != nullptr && m_pModel->RowCount() > 0)
        m_pModel->Owner()->OnGridRowChanged(*m_pModel, m_pModel->GetCurSel());
}

// Works from the current cell, or row 0 when none is current. Pages move by the visible rows, at
// least 1; Home and End always scroll, Up and Down only when the row leaves the view. Left and
// Right skip zero-width columns and stay put at an edge. Other keys return without change.
// Example: 100 rows, 10 visible, row 5, PageDown gives row 15 as the last visible row.
void CMGrid::MoveByKey(int nKey, bool bExtend)
{
    CMGridModel& model = *m_pModel;
    const int nRows = model.RowCount();
    const int nColumns = model.ColumnCount();
    int nRow = std::max(model.GetCurSel(), 0);
    int nColumn = model.CurrentColumn();
    const int nVisible = std::max(VisibleRows(), 1);
    auto usable = [&model](int c) { return model.GetColumn(c)->m_nWidth > 0; };
    switch (nKey) {
    case Qt::Key_PageUp:
        nRow = std::max(0, nRow - nVisible);
        ScrollRowTo(nRow, true);
        break;
    case Qt::Key_PageDown:
        nRow = std::max(0, std::min(nRows - 1, nRow + nVisible));
        ScrollRowTo(nRow, false);
        break;
    case Qt::Key_Home:
        nRow = 0;
        ScrollRowTo(0, true);
        break;
    case Qt::Key_End:
        nRow = std::max(nRows - 1, 0);
        ScrollRowTo(nRow, false);
        break;
    case Qt::Key_Up:
        nRow = std::max(0, nRow - 1);
        if (nRow < m_nFirstRow)
            ScrollRowTo(nRow, true);
        break;
    case Qt::Key_Down:
        nRow = std::max(0, std::min(nRows - 1, nRow + 1));
        if (nRow >= m_nFirstRow + nVisible)
            ScrollRowTo(nRow, false);
        break;
    case Qt::Key_Left:
        for (int c = nColumn - 1; c >= 1; --c)
            if (usable(c)) {
                nColumn = c;
                break;
            }
        break;
    case Qt::Key_Right:
        for (int c = nColumn + 1; c <= nColumns; ++c)
            if (usable(c)) {
                nColumn = c;
                break;
            }
        break;
    default:
        return;
    }
    model.SetCurrentCell(nRow, nColumn);
    // Extending spans the block from the anchor to the new cell; otherwise the block goes and the
    // anchor follows the cell.
    if (bExtend)
        model.SetBlock(model.AnchorRow(), model.AnchorColumn(), nRow, nColumn);
    else {
        model.ClearBlock();
        model.SetAnchor(nRow, nColumn);
    }
    if (nKey == Qt::Key_Left || nKey == Qt::Key_Right)
        EnsureColumnVisible(nColumn);
    update();
    if (m_pFrame != nullptr)
        m_pFrame->update();
    NotifyRowChanged();
}

void CMGrid::keyPressEvent(QKeyEvent* pEvent)
{
    const int nKey = pEvent->key();
    const Qt::KeyboardModifiers modifiers = pEvent->modifiers();
    switch (nKey) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // A drag selection in progress extends the block as Shift would.
        MoveByKey(nKey, (modifiers & Qt::ShiftModifier) || m_bSelecting);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_pModel->Owner() != nullptr)
            m_pModel->Owner()->OnGridActivate(*m_pModel, 0);
        return;
    case Qt::Key_F2:
        // Editing of the current cell with its text, the caret at the end.
        if (modifiers == Qt::NoModifier && m_pModel->GetCurSel() >= 0 && StartEdit(m_pModel->GetCurSel(), m_pModel->CurrentColumn(), false)) {
            if (auto* pLine = qobject_cast<QLineEdit*>(m_pActiveEditor->EditorWidget()))
                pLine->end(false);
            return;
        }
        break;
    default:
        break;
    }
    const bool bCtrl = modifiers & Qt::ControlModifier;
    const bool bShift = modifiers & Qt::ShiftModifier;
    // A character typed on a cell starts editing it with that character in place of the text,
    // as far as the column's format lets it in.
    const QString strTyped = pEvent->text();
    // Editing starts with the text selected, and the key is sent again to the editor as a copy, so
    // the typed character replaces the text.
    if (!m_bEditing && !strTyped.isEmpty() && strTyped.at(0).isPrint() &&
        !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && m_pModel->GetCurSel() >= 0 &&
        StartEdit(m_pModel->GetCurSel(), m_pModel->CurrentColumn(), true)) {
        QKeyEvent typed(QEvent::KeyPress, nKey, modifiers, strTyped, pEvent->isAutoRepeat(), pEvent->count());
        QCoreApplication::sendEvent(m_pActiveEditor->EditorWidget(), &typed);
        return;
    }
    // Besides the standard sequences, Ctrl+Insert copies, Shift+Delete cuts, Shift+Insert pastes
    // and Alt+Backspace undoes.
    if (pEvent->matches(QKeySequence::Copy) || (bCtrl && nKey == Qt::Key_Insert))
        Copy();
    else if (pEvent->matches(QKeySequence::Cut) || (bShift && nKey == Qt::Key_Delete))
        Cut();
    else if (pEvent->matches(QKeySequence::Paste) || (bShift && nKey == Qt::Key_Insert))
        Paste();
    else if (pEvent->matches(QKeySequence::Undo) || ((modifiers & Qt::AltModifier) && nKey == Qt::Key_Backspace))
        Undo();
    else
        QWidget::keyPressEvent(pEvent);
}

void CMGrid::focusInEvent(QFocusEvent* pEvent)
{
    QWidget::focusInEvent(pEvent);
    update();
}

void CMGrid::focusOutEvent(QFocusEvent* pEvent)
{
    QWidget::focusOutEvent(pEvent);
    // Losing the focus puts "Ready" back on the status line.
    UpdateStatusLine(true);
    update();
}

// ---- mouse ---------------------------------------------------------------------------

bool CMGrid::InDragHandle(int nRow, int nColumn, const QPoint& pos) const
{
    // The handle is the 9x9 interior at the top left of the current cell, or of the block's
    // top-left cell when a block exists; dx and dy must each lie from 1 to 9.
    const CMGridModel& model = *m_pModel;
    const bool bCurrent = model.HasBlock() ? (nRow == model.BlockTop() && nColumn == model.BlockLeft())
                                           : (nRow == model.GetCurSel() && nColumn == model.CurrentColumn());
    if (!bCurrent)
        return false;
    const QRect cell = CellRect(nRow, nColumn);
    const int dx = pos.x() - cell.left();
    const int dy = pos.y() - cell.top();
    return dx > 0 && dx < 10 && dy > 0 && dy < 10;
}

void CMGrid::mousePressEvent(QMouseEvent* pEvent)
{
    const QPoint pos = pEvent->position().toPoint();
    const int nRow = RowAt(pos.y());
    const int nColumn = ColumnAt(pos.x());
    const bool bOnCell = nRow >= 0 && nRow < m_pModel->RowCount() && nColumn > 0;
    // A right click opens the menu without moving the current cell.
    if (pEvent->button() == Qt::RightButton) {
        OpenContextMenu(pos);
        return;
    }
    if (pEvent->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    if (pEvent->modifiers() & Qt::ShiftModifier)
        return;  // the block is extended when the button is released
    if (bOnCell && m_pModel->m_bDragEnabled && InDragHandle(nRow, nColumn, pos)) {
        StartDrag();
        return;
    }
    // A click off the cells clears the block but keeps the current cell, and still starts a
    // selection drag.
    m_pModel->ClearBlock();
    if (bOnCell) {
        m_pModel->SetCurrentCell(nRow, nColumn);
        m_pModel->SetAnchor(nRow, nColumn);
    }
    m_bSelecting = true;
    update();
    if (m_pFrame != nullptr)
        m_pFrame->update();
}

void CMGrid::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint pos = pEvent->position().toPoint();
    const int nRow = RowAt(pos.y());
    const int nColumn = ColumnAt(pos.x());
    const bool bOnCell = nRow >= 0 && nRow < m_pModel->RowCount() && nColumn > 0;
    // Inside the cell area the block follows the pointer. Outside it, the last position is kept
    // and a 100 ms timer scrolls towards it.
    if (m_bSelecting) {
        if (rect().contains(pos) && pos.y() >= m_nHeaderHeight) {
            m_autoScrollTimer.stop();
            if (bOnCell && (nRow != m_pModel->GetCurSel() || nColumn != m_pModel->CurrentColumn())) {
                m_pModel->SetBlock(m_pModel->AnchorRow(), m_pModel->AnchorColumn(), nRow, nColumn);
                m_pModel->SetCurrentCell(nRow, nColumn);
            }
        } else {
            m_lastOutside = pos;
            if (!m_autoScrollTimer.isActive())
                m_autoScrollTimer.start(100, this);
        }
    }
    const bool bHandle = bOnCell && m_pModel->m_bDragEnabled && InDragHandle(nRow, nColumn, pos);
    setCursor(bHandle ? Qt::DragCopyCursor : Qt::ArrowCursor);
}

// A Shift release spans the block from the anchor to the cell under the pointer. Every left
// release ends the selection and notifies the owner of the current row, changed or not.
void CMGrid::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    const QPoint pos = pEvent->position().toPoint();
    if (pEvent->modifiers() & Qt::ShiftModifier) {
        const int nRow = RowAt(pos.y());
        const int nColumn = ColumnAt(pos.x());
        if (nRow >= 0 && nRow < m_pModel->RowCount() && nColumn > 0) {
            m_pModel->SetBlock(m_pModel->AnchorRow(), m_pModel->AnchorColumn(), nRow, nColumn);
            m_pModel->SetCurrentCell(nRow, nColumn);
        }
    }
    m_bSelecting = false;
    m_autoScrollTimer.stop();
    if (m_pFrame != nullptr)
        m_pFrame->update();
    NotifyRowChanged();
}

void CMGrid::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    const QPoint pos = pEvent->position().toPoint();
    const int nRow = RowAt(pos.y());
    const int nColumn = ColumnAt(pos.x());
    if (nRow < 0 || nRow >= m_pModel->RowCount() || nColumn <= 0)
        return;
    m_bSelecting = false;
    // The owner is told before any editing starts; the owner's own handler decides what the double
    // click does for it.
    if (m_pModel->Owner() != nullptr)
        m_pModel->Owner()->OnGridActivate(*m_pModel, nColumn);
    if (m_pModel->m_bEditable && !m_pModel->IsCellReadOnly(nRow, nColumn))
        StartEdit(nRow, nColumn, false);
}

void CMGrid::timerEvent(QTimerEvent* pEvent)
{
    // A header click waits 300 ms before showing the find dialog; a double click stops the timer
    // first, so it never opens the dialog.
    if (pEvent->timerId() == m_headerClickTimer.timerId()) {
        m_headerClickTimer.stop();
        if (m_pFindDialog != nullptr)
            m_pFindDialog->ShowForColumn(m_nClickedColumn);
        return;
    }
    if (pEvent->timerId() != m_autoScrollTimer.timerId())
        return;
    if (!m_bSelecting) {
        m_autoScrollTimer.stop();
        return;
    }
    // One row or column per tick towards the pointer; the block follows.
    CMGridModel& model = *m_pModel;
    int nRow = model.GetCurSel();
    int nColumn = model.CurrentColumn();
    if (m_lastOutside.y() < m_nHeaderHeight)
        nRow = std::max(0, nRow - 1);
    else if (m_lastOutside.y() >= height())
        nRow = std::min(model.RowCount() - 1, nRow + 1);
    // Each tick moves one row and/or one column towards the pointer, held within the rows and
    // columns.
    if (m_lastOutside.x() < 0)
        nColumn = std::max(1, nColumn - 1);
    else if (m_lastOutside.x() >= width())
        nColumn = std::min(model.ColumnCount(), nColumn + 1);
    // An empty grid gives row -1, and nothing changes.
    if (nRow < 0 || nColumn < 1)
        return;
    model.SetBlock(model.AnchorRow(), model.AnchorColumn(), nRow, nColumn);
    model.SetCurrentCell(nRow, nColumn);
    EnsureRowVisible(nRow);
    EnsureColumnVisible(nColumn);
}

void CMGrid::OpenContextMenu(const QPoint& pos)
{
    // An owner returning true from its right-click handler takes the click, and no menu opens.
    if (m_pModel->Owner() != nullptr && m_pModel->Owner()->OnGridRightClick(*m_pModel, pos.x(), pos.y()))
        return;
    if (m_pMenu == nullptr)
        return;
    const bool bEditable = m_pModel->m_bEditable;
    const QClipboard* pClipboard = QGuiApplication::clipboard();
    const bool bClipboardText = pClipboard && pClipboard->mimeData() && pClipboard->mimeData()->hasText();
    // Copy is always offered. Cut needs an editable grid, Paste also needs text on the clipboard,
    // and Undo also needs something the model can undo.
    m_pCopyAction->setEnabled(true);
    m_pCutAction->setEnabled(bEditable);
    m_pPasteAction->setEnabled(bEditable && bClipboardText);
    m_pUndoAction->setEnabled(bEditable && m_pModel->CanUndo());
    m_pMenu->popup(mapToGlobal(pos));
}

void CMGrid::MarkerClicked(int nRow)
{
    if (!m_pModel->m_bMarking)
        return;
    // Only when ToggleMark returns false does the grid take the focus and repaint with its frame.
    if (!m_pModel->ToggleMark(nRow)) {
        setFocus(Qt::MouseFocusReason);
        update();
        if (m_pFrame != nullptr)
            m_pFrame->update();
    }
}

void CMGrid::HeaderClicked(int nColumn)
{
    m_nClickedColumn = nColumn;
    // Each click restarts the timer for the latest column.
    m_headerClickTimer.start(300, this);
}

void CMGrid::HeaderDoubleClicked(int nColumn)
{
    m_headerClickTimer.stop();
    m_pModel->HeaderDblClk(nColumn);
}

// ---- editing -------------------------------------------------------------------------

bool CMGrid::StartEdit(int nRow, int nColumn, bool bSelectAll)
{
    // Fails for a non-editable grid, an unknown column or a read-only cell, and when no editor can
    // be found. Another active editor is ended first; the same editor is reused as it is.
    CMGridModel& model = *m_pModel;
    const MGridColumn* pColumn = model.GetColumn(nColumn);
    if (!model.m_bEditable || pColumn == nullptr || model.IsCellReadOnly(nRow, nColumn))
        return false;
    // A model filled elsewhere has no editors: kind-0 columns take the grid's own.
    CMCellEditor* pEditor = pColumn->m_pEditor;
    if (pEditor == nullptr && pColumn->m_nEditorKind <= 0)
        pEditor = m_pEdit;
    if (pEditor == nullptr)
        return false;
    if (m_bEditing && m_pActiveEditor != nullptr && m_pActiveEditor != pEditor)
        m_pActiveEditor->EndCellEdit();
    const bool bRowChanged = nRow != model.GetCurSel();
    model.SetCurrentCell(nRow, nColumn);
    model.ClearBlock();
    model.SetAnchor(nRow, nColumn);
    m_nEditRow = nRow;
    m_nEditColumn = nColumn;
    m_pActiveEditor = pEditor;
    m_bEditing = true;
    EnsureRowVisible(nRow);
    // The column scrolls only when its cell starts under the frozen columns or ends within 100
    // pixels of the right edge.
    if (CellRect(nRow, nColumn).left() < FrozenWidth() || CellRect(nRow, nColumn).right() > width() - 100)
        EnsureColumnVisible(nColumn);

    std::string strText = model.GetCellText(nRow, nColumn);
    // A column with a positive editor kind lets the owner act at the start of the edit. An empty
    // date cell in a text column opens with ".." as its text.
    if (pColumn->m_nEditorKind > 0) {
        if (model.Owner() != nullptr)
            model.Owner()->OnGridEditor(model, GridEditorCode::kStart, nRow, nColumn, strText);
    } else if (strText.empty() && pColumn->m_Format.IsDate()) {
        strText = "..";
    }
    pEditor->BeginCellEdit(pColumn->m_Format, strText, bSelectAll);
    PlaceEditor();
    QWidget* pWidget = pEditor->EditorWidget();
    pWidget->show();
    pWidget->raise();
    pWidget->setFocus(bSelectAll ? Qt::TabFocusReason : Qt::MouseFocusReason);
    update();
    if (m_pFrame != nullptr)
        m_pFrame->update();
    // The owner hears of the row change only after the editor is shown and focused.
    if (bRowChanged)
        NotifyRowChanged();
    return true;
}

bool CMGrid::StartEditInRow(int nRow)
{
    // The first visible, writable column of the row is edited, with its text selected.
    for (int c = 1; c <= m_pModel->ColumnCount(); ++c) {
        const MGridColumn* pColumn = m_pModel->GetColumn(c);
        if (pColumn->m_nWidth > 0 && !m_pModel->IsCellReadOnly(nRow, c))
            return StartEdit(nRow, c, true);
    }
    return false;
}

void CMGrid::StopEdit()
{
    if (!m_bEditing)
        return;
    // The flag and editor are cleared before EndCellEdit, so an EditorFinished that the editor's
    // focus loss may cause finds no edit and does nothing.
    m_bEditing = false;
    CMCellEditor* pEditor = m_pActiveEditor;
    m_pActiveEditor = nullptr;
    if (pEditor != nullptr)
        pEditor->EndCellEdit();
    update();
}

bool CMGrid::EditorFinished(CMCellEditor* pEditor, int nKey)
{
    // Returns true only when the owner vetoes the cell; editing then stays on it and nothing is
    // stored. Any other result is false.
    if (!m_bEditing || pEditor != m_pActiveEditor)
        return false;
    CMGridModel& model = *m_pModel;
    const int nRow = m_nEditRow;
    const int nColumn = m_nEditColumn;
    const MGridColumn* pColumn = model.GetColumn(nColumn);
    if (pColumn == nullptr) {
        StopEdit();
        return false;
    }
    const std::string strText = pEditor->EditorText();
    if (pColumn->m_nEditorKind <= 0) {
        // Escape, or unchanged text, stores nothing. The owner hears OnGridChanged before it is
        // asked to veto.
        if (nKey != Qt::Key_Escape && strText != model.GetCellText(nRow, nColumn)) {
            if (model.Owner() != nullptr) {
                model.Owner()->OnGridChanged(model);
                if (model.Owner()->OnGridVetoCell(model, nRow, nColumn, strText))
                    return true;
            }
            // The owner may have rewritten the editor's text while accepting it (a number
            // with its decimals): the editor's text is what is stored.
            model.SetCellText(nRow, nColumn, pEditor->EditorText());
        }
    } else if (model.Owner() != nullptr) {
        // Columns with a positive editor kind store nothing here; the owner receives the final
        // text.
        model.Owner()->OnGridEditor(model, GridEditorCode::kEnd, nRow, nColumn, strText);
    }

    CMGridModel::EditMove move;
    switch (nKey) {
    case Qt::Key_Tab:
        move = CMGridModel::EditMove::Tab;
        break;
    case Qt::Key_Backtab:
        move = CMGridModel::EditMove::BackTab;
        break;
    case Qt::Key_Return:
        move = CMGridModel::EditMove::Enter;
        break;
    case Qt::Key_Up:
        move = CMGridModel::EditMove::Up;
        break;
    case Qt::Key_Down:
        move = CMGridModel::EditMove::Down;
        break;
    default: {
        // Esc, or the focus simply moving elsewhere: editing ends here.
        const bool bKeepFocus = nKey == Qt::Key_Escape;
        StopEdit();
        if (bKeepFocus)
            setFocus(Qt::OtherFocusReason);
        return false;
    }
    }
    int nNextRow = nRow;
    int nNextColumn = nColumn;
    // With no next cell, editing ends and the grid takes the focus back.
    if (!model.NextEditCell(move, nNextRow, nNextColumn)) {
        StopEdit();
        setFocus(Qt::OtherFocusReason);
        return false;
    }
    StartEdit(nNextRow, nNextColumn, true);
    return false;
}

bool CMGrid::FinishEdit(bool bStore)
{
    // Nothing to finish counts as success. Storing invalid content fails and keeps the edit, key 0
    // stores and stops, and Escape discards.
    if (!m_bEditing || m_pActiveEditor == nullptr)
        return true;
    if (bStore && IsContentInvalid())
        return false;
    return !EditorFinished(m_pActiveEditor, bStore ? 0 : Qt::Key_Escape);
}

bool CMGrid::HasUnstoredEdit() const
{
    if (!m_bEditing || m_pActiveEditor == nullptr)
        return false;
    // Compares the editor's live text with the model's stored text for the cell.
    return m_pActiveEditor->EditorText() != m_pModel->GetCellText(m_nEditRow, m_nEditColumn);
}

bool CMGrid::IsContentInvalid()
{
    if (!m_bEditing || m_pActiveEditor == nullptr)
        return false;
    // Editors that are not CMValidating count as valid.
    if (auto* pValidating = dynamic_cast<CMValidating*>(m_pActiveEditor))
        return pValidating->IsContentInvalid();
    return false;
}

// ---- clipboard, drag and drop ----------------------------------------------------------

void CMGrid::Copy()
{
    // The clipboard is read back after setting it, and a mismatch is reported as a failure to set
    // it.
    QClipboard* pClipboard = QGuiApplication::clipboard();
    if (pClipboard == nullptr) {
        m_pModel->ShowMessage("Cannot open the Clipboard");
        return;
    }
    const QString strText = QString::fromStdString(m_pModel->CopyText());
    pClipboard->setText(strText);
    if (pClipboard->text() != strText)
        m_pModel->ShowMessage("Unable to set Clipboard data");
}

void CMGrid::Cut()
{
    std::string strText;
    // The model takes the cells' text out before the clipboard is opened.
    if (!m_pModel->Cut(strText))
        return;
    QClipboard* pClipboard = QGuiApplication::clipboard();
    if (pClipboard == nullptr) {
        m_pModel->ShowMessage("Cannot open the Clipboard");
        return;
    }
    pClipboard->setText(QString::fromStdString(strText));
    if (pClipboard->text() != QString::fromStdString(strText))
        m_pModel->ShowMessage("Unable to set Clipboard data");
}

void CMGrid::Paste()
{
    if (!m_pModel->m_bEditable) {
        m_pModel->ShowMessage("Grid is not editable.");
        return;
    }
    const QClipboard* pClipboard = QGuiApplication::clipboard();
    if (pClipboard == nullptr) {
        m_pModel->ShowMessage("Cannot open the Clipboard");
        return;
    }
    const QMimeData* pData = pClipboard->mimeData();
    if (pData == nullptr || !pData->hasText()) {
        m_pModel->ShowMessage("Bad clipboard format.");
        return;
    }
    // Editing stops before the paste, so no editor sits over cells the paste changes.
    StopEdit();
    m_pModel->Paste(pData->text().toStdString());
    update();
}

void CMGrid::Undo()
{
    if (!m_pModel->Undo())
        return;
    EnsureRowVisible(m_pModel->GetCurSel());
    update();
}

// The drag carries the same text Copy would put on the clipboard and offers only copying; exec
// returns when the drag ends.
void CMGrid::StartDrag()
{
    auto* pData = new QMimeData;
    pData->setText(QString::fromStdString(m_pModel->CopyText()));
    auto* pDrag = new QDrag(this);
    pDrag->setMimeData(pData);
    pDrag->exec(Qt::CopyAction);
}

// A drop needs an editable drop-target grid, a writable column and an existing row. Off the
// columns, ColumnAt gives 0, which finds no column.
bool CMGrid::AcceptsDropAt(const QPoint& pos) const
{
    const int nRow = RowAt(pos.y());
    const int nColumn = ColumnAt(pos.x());
    const MGridColumn* pColumn = m_pModel->GetColumn(nColumn);
    return m_pModel->m_bEditable && m_pModel->m_bDropTarget && pColumn != nullptr && !pColumn->m_Format.m_nReadOnly &&
           nRow >= 0 && nRow < m_pModel->RowCount();
}

void CMGrid::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Entry is accepted on the flags alone; each position is checked in dragMoveEvent.
    if (m_pModel->m_bEditable && m_pModel->m_bDropTarget)
        pEvent->acceptProposedAction();
}

void CMGrid::dragMoveEvent(QDragMoveEvent* pEvent)
{
    if (AcceptsDropAt(pEvent->position().toPoint()))
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
}

void CMGrid::dropEvent(QDropEvent* pEvent)
{
    const QPoint pos = pEvent->position().toPoint();
    if (!AcceptsDropAt(pos)) {
        pEvent->ignore();
        return;
    }
    pEvent->acceptProposedAction();
    // An accepted drop without text is reported with the same message Paste uses.
    if (!pEvent->mimeData()->hasText()) {
        m_pModel->ShowMessage("Bad clipboard format.");
        return;
    }
    StopEdit();
    m_pModel->Drop(RowAt(pos.y()), ColumnAt(pos.x()), pEvent->mimeData()->text().toStdString());
    update();
}
