/*
 * GoogleTest UI tests that drive the grid widget of the FormsUiTest fixture's form with Qt Test
 * key, mouse, drag and clipboard input, then check the grid model's cells and block, the cell
 * editor, keyboard focus, the form's recorded callbacks (m_dblClks, m_editorCalls, m_rowChanges,
 * m_nChanged) and the messages caught in m_ui. GoogleTest builds a fresh fixture for each test, so
 * every test starts from the form's ten rows, whose column 1 holds texts such as "n0" to "n9".
 * Grid(), Editor(), Key, Type, DoubleClickCell and CellCentre are fixture helpers. Tests that need
 * another owner or an enclosing main window build their own TestForm.
 */
#include <QClipboard>
#include <QDropEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>

#include "CMFindDialog.h"
#include "CMGridFrm.h"
#include "CMHeader.h"
#include "FormsUiFixture.h"

using Texts = std::vector<std::string>;

// Covers the editor's walk through row 2: column 5 is read-only and is skipped, and column 6 hands
// editing to the form's own combo box instead of the grid's line editor.
TEST_F(FormsUiTest, EditingMovesWithTabEnterAndWraps)
{
    DoubleClickCell(2, 2);
    ASSERT_TRUE(Grid().IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), &Editor());
    // The double-click reaches the form with the row index only, here 2.
    EXPECT_EQ(m_form.m_dblClks, std::vector<int>{2});
    Type("42");
    Key(Qt::Key_Tab);
    // Tab stores the typed text before it moves, so the cell holds "42" even though editing goes
    // on in column 3.
    EXPECT_EQ(Grid().Model().GetCellText(2, 2), "42");
    int nRow = -1;
    int nColumn = 0;
    std::string strText;
    ASSERT_TRUE(Grid().GetEditCell(nRow, nColumn, strText));
    EXPECT_EQ(nColumn, 3);
    // The number column's editor turns the typed comma into a decimal point, so "1,5" reads "1.5"
    // before it is stored.
    Type("1,5");
    EXPECT_EQ(Editor().text(), "1.5");
    Key(Qt::Key_Return);
    EXPECT_EQ(Grid().Model().GetCellText(2, 3), "1.5");
    // The date column: the empty cell shows ".." with all of it selected.
    ASSERT_TRUE(Grid().GetEditCell(nRow, nColumn, strText));
    EXPECT_EQ(nColumn, 4);
    EXPECT_EQ(strText, "..");
    EXPECT_EQ(Editor().selectedText(), "..");
    // Tab in the last editable column (5 is read-only, 6 is the form's combo box): the combo.
    Key(Qt::Key_Tab);
    ASSERT_TRUE(Grid().GetEditCell(nRow, nColumn, strText));
    EXPECT_EQ(nColumn, 6);
    EXPECT_EQ(QApplication::focusWidget(), m_form.m_pKinds);
    // "1:" is the first call the form records when the combo box takes over the cell.
    EXPECT_EQ(m_form.m_editorCalls.front(), "1:");
    // Tab in the last column continues in column 1 of the same row.
    Key(Qt::Key_Tab);
    ASSERT_TRUE(Grid().GetEditCell(nRow, nColumn, strText));
    EXPECT_EQ(nRow, 2);
    EXPECT_EQ(nColumn, 1);
    EXPECT_EQ(strText, "n2");
    EXPECT_EQ(Editor().selectedText(), "n2");
    // Shift+Tab before column 1 goes to the last column.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(Grid().GetEditCell(nRow, nColumn, strText));
    EXPECT_EQ(nColumn, 6);
    // Enter in the last column continues in column 1 of the next row.
    Key(Qt::Key_Return);
    ASSERT_TRUE(Grid().GetEditCell(nRow, nColumn, strText));
    EXPECT_EQ(nRow, 3);
    EXPECT_EQ(nColumn, 1);
    // Moving the editor to a new row also moves the model's current row, so both read 3.
    EXPECT_EQ(Grid().Model().GetCurSel(), 3);
}

// Esc drops whatever was typed, while Up and Down store the text first and then move the editor
// vertically, wrapping at both ends.
TEST_F(FormsUiTest, EscLeavesTheCellAndUpDownWrap)
{
    DoubleClickCell(0, 1);
    Type("zzz");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Grid().IsEditing());
    EXPECT_FALSE(Editor().isVisible());
    EXPECT_EQ(Grid().Model().GetCellText(0, 1), "n0");
    EXPECT_EQ(QApplication::focusWidget(), &Grid());
    // No change is counted, because Esc stored nothing and "n0" stayed.
    EXPECT_EQ(m_form.m_nChanged, 0);

    // Up from the first row wraps to the last; Down from the last to the first.
    DoubleClickCell(0, 2);
    Type("5");
    Key(Qt::Key_Up);
    EXPECT_EQ(Grid().Model().GetCellText(0, 2), "5");
    int nRow = -1;
    int nColumn = 0;
    std::string strText;
    ASSERT_TRUE(Grid().GetEditCell(nRow, nColumn, strText));
    // Up from row 0 wraps to row 9, the last of the ten rows, and keeps column 2.
    EXPECT_EQ(nRow, 9);
    EXPECT_EQ(nColumn, 2);
    Type("9");
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid().Model().GetCellText(9, 2), "9");
    ASSERT_TRUE(Grid().GetEditCell(nRow, nColumn, strText));
    EXPECT_EQ(nRow, 0);
    // Each store counts once: the "5" in row 0 and the "9" in row 9 give 2.
    EXPECT_EQ(m_form.m_nChanged, 2);
}

// The fixture form refuses the text "veto": Enter keeps the editor open with the refused text
// selected, and the cell keeps "n1" until a value the form accepts arrives.
TEST_F(FormsUiTest, OwnerVetoKeepsTheEditorOpen)
{
    DoubleClickCell(1, 1);
    // Ctrl+A selects "n1", so the typed text replaces it instead of being appended.
    QTest::keyClick(&Editor(), Qt::Key_A, Qt::ControlModifier);  // select all
    Type("veto");
    Key(Qt::Key_Return);
    EXPECT_TRUE(Grid().IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), &Editor());
    EXPECT_EQ(Editor().selectedText(), "veto");
    EXPECT_EQ(Grid().Model().GetCellText(1, 1), "n1");
    // The refused text is still selected, so typing replaces it and the stored text is exactly
    // "fine".
    Type("fine");
    Key(Qt::Key_Return);
    EXPECT_EQ(Grid().Model().GetCellText(1, 1), "fine");
}

// Column 4 takes dates through a mask: eight digits fill "31.04.2004", which names no real day, so
// Enter shows a stop-icon message and stores nothing.
TEST_F(FormsUiTest, InvalidCellValueStaysInTheEditor)
{
    DoubleClickCell(4, 4);
    Type("31042004");
    EXPECT_EQ(Editor().text(), "31.04.2004");
    Key(Qt::Key_Return);
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText, "Nesprávny údaj");
    EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Pozor");
    EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Stop);
    EXPECT_TRUE(Grid().IsEditing());
    EXPECT_EQ(Grid().Model().GetCellText(4, 4), "");
    // Down does nothing while the content is invalid.
    Key(Qt::Key_Down);
    int nRow = -1;
    int nColumn = 0;
    std::string strText;
    ASSERT_TRUE(Grid().GetEditCell(nRow, nColumn, strText));
    // The editor stays in row 4 because the invalid content blocks the move.
    EXPECT_EQ(nRow, 4);
    Key(Qt::Key_Escape);
    // Esc throws the invalid text away, and the cell keeps its empty value.
    EXPECT_EQ(Grid().Model().GetCellText(4, 4), "");
}

TEST_F(FormsUiTest, ComboBoxEditorKeepsItsSelectionOnArrowKeys)
{
    DoubleClickCell(3, 6);
    ASSERT_EQ(QApplication::focusWidget(), m_form.m_pKinds);
    m_form.m_pKinds->setCurrentIndex(1);
    Key(Qt::Key_Down);  // ends editing here and continues one row down
    EXPECT_EQ(Grid().Model().GetCellText(3, 6), "point");  // not "mobile": the arrow did not move the list
    int nRow = -1;
    int nColumn = 0;
    std::string strText;
    ASSERT_TRUE(Grid().GetEditCell(nRow, nColumn, strText));
    EXPECT_EQ(nRow, 4);
    // The recorded calls bracket the store: "1:" comes with each opening of the combo box, at rows
    // 3 and 4, and "2:point" with the value stored between them.
    EXPECT_EQ(m_form.m_editorCalls, (Texts{"1:", "2:point", "1:"}));
}

// Starts from the grid with no editor open and the current cell in column 1.
TEST_F(FormsUiTest, KeyboardNavigationAndBlockSelection)
{
    Grid().setFocus();
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid().Model().GetCurSel(), 2);
    // Each Down reports the new row to the form, so the log reads 1 then 2.
    EXPECT_EQ(m_form.m_rowChanges, (std::vector<int>{1, 2}));
    // Shift+Down and Shift+Right grow a block from the current cell (2, 1), so it spans rows 2 to
    // 3 and columns 1 to 2.
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    const CMGridModel& model = Grid().Model();
    ASSERT_TRUE(model.HasBlock());
    EXPECT_EQ(model.BlockTop(), 2);
    EXPECT_EQ(model.BlockBottom(), 3);
    EXPECT_EQ(model.BlockLeft(), 1);
    EXPECT_EQ(model.BlockRight(), 2);
    Key(Qt::Key_C, Qt::ControlModifier);
    // Copy writes cells separated by tabs and ends each row with CR LF; column 2 is empty in rows
    // 2 and 3, so each row reads "nX\t".
    EXPECT_EQ(QApplication::clipboard()->text(), "n2\t\r\nn3\t\r\n");
    // End drops the block and jumps to row 9, the last row.
    Key(Qt::Key_End);
    EXPECT_FALSE(model.HasBlock());
    EXPECT_EQ(Grid().Model().GetCurSel(), 9);
    Key(Qt::Key_Home);
    EXPECT_EQ(Grid().Model().GetCurSel(), 0);
    // Home also scrolls back, so row 0 is the first visible row again.
    EXPECT_EQ(Grid().FirstVisibleRow(), 0);
    // Enter asks the owner (column 0); the form then opens its detail, which has no template.
    Key(Qt::Key_Return);
    EXPECT_EQ(m_form.m_dblClks, std::vector<int>{0});
}

TEST_F(FormsUiTest, MouseSelectsABlockByDragging)
{
    QTest::mousePress(&Grid(), Qt::LeftButton, {}, CellCentre(1, 1));
    // The move event carries LeftButton as a held button, so the grid treats it as a drag and not
    // as a plain hover.
    QMouseEvent move(QEvent::MouseMove, CellCentre(3, 3), Grid().mapToGlobal(CellCentre(3, 3)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Grid(), &move);
    QTest::mouseRelease(&Grid(), Qt::LeftButton, {}, CellCentre(3, 3));
    const CMGridModel& model = Grid().Model();
    ASSERT_TRUE(model.HasBlock());
    EXPECT_EQ(model.BlockTop(), 1);
    EXPECT_EQ(model.BlockBottom(), 3);
    EXPECT_EQ(model.BlockRight(), 3);
    // The current row follows the release point, row 3.
    EXPECT_EQ(Grid().Model().GetCurSel(), 3);
    // Shift+click extends from the anchor.
    QTest::mouseClick(&Grid(), Qt::LeftButton, Qt::ShiftModifier, CellCentre(5, 2));
    EXPECT_EQ(model.BlockTop(), 1);
    EXPECT_EQ(model.BlockBottom(), 5);
    EXPECT_EQ(model.BlockRight(), 2);
    // A plain click ends the block.
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, CellCentre(6, 1));
    EXPECT_FALSE(model.HasBlock());
    EXPECT_EQ(Grid().Model().GetCurSel(), 6);
}

// A paste fills as many cells as the clipboard holds, starting at the current cell: two rows of
// two values land in rows 5 to 6, columns 2 to 3.
TEST_F(FormsUiTest, PasteAndUndoThroughTheContextMenu)
{
    Grid().setFocus();
    QApplication::clipboard()->setText("1\t2.5\r\n3\t4\r\n");
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, CellCentre(5, 2));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Grid().Model().GetCellText(5, 2), "1");
    EXPECT_EQ(Grid().Model().GetCellText(5, 3), "2.5");
    EXPECT_EQ(Grid().Model().GetCellText(6, 2), "3");
    EXPECT_EQ(Grid().Model().GetCellText(6, 3), "4");
    // Every pasted value is a valid number, so no message appears.
    EXPECT_TRUE(m_ui.m_messages.empty());

    QTest::mouseClick(&Grid(), Qt::RightButton, {}, CellCentre(2, 2));
    QMenu* pMenu = Grid().ContextMenu();
    ASSERT_TRUE(pMenu->isVisible());
    // Menu actions are found by the object name ControlName gives each command ID.
    QAction* pUndo = pMenu->findChild<QAction*>(ControlName(ID_EDIT_UNDO));
    ASSERT_NE(pUndo, nullptr);
    EXPECT_TRUE(pUndo->isEnabled());
    EXPECT_TRUE(pMenu->findChild<QAction*>(ControlName(ID_EDIT_PASTE))->isEnabled());
    // A single Undo clears all four pasted cells and leaves nothing more to undo, so the whole
    // paste is one undo step.
    QTest::mouseClick(pMenu, Qt::LeftButton, {}, pMenu->actionGeometry(pUndo).center());
    EXPECT_EQ(Grid().Model().GetCellText(5, 2), "");
    EXPECT_EQ(Grid().Model().GetCellText(6, 3), "");
    EXPECT_FALSE(Grid().Model().CanUndo());

    // Without edit rights the menu offers only Copy, and a paste is refused.
    Grid().Model().m_bEditable = false;
    QTest::mouseClick(&Grid(), Qt::RightButton, {}, CellCentre(2, 2));
    EXPECT_TRUE(pMenu->findChild<QAction*>(ControlName(ID_EDIT_COPY))->isEnabled());
    EXPECT_FALSE(pMenu->findChild<QAction*>(ControlName(ID_EDIT_CUT))->isEnabled());
    EXPECT_FALSE(pMenu->findChild<QAction*>(ControlName(ID_EDIT_PASTE))->isEnabled());
    pMenu->hide();
    Grid().setFocus();
    Key(Qt::Key_V, Qt::ControlModifier);
    // The keyboard paste is refused with a message, not ignored in silence.
    EXPECT_EQ(m_ui.MessageTexts(), Texts{"Grid is not editable."});
}

TEST_F(FormsUiTest, PasteOfSomethingThatIsNotText)
{
    // QClipboard::setMimeData takes ownership of pData, so the test does not delete it.
    auto* pData = new QMimeData;
    pData->setData("application/octet-stream", QByteArray("\x01\x02", 2));
    QApplication::clipboard()->setMimeData(pData);
    Grid().setFocus();
    Key(Qt::Key_V, Qt::ControlModifier);
    // Data with no text format ends in a message and changes no cell.
    EXPECT_EQ(m_ui.MessageTexts(), Texts{"Bad clipboard format."});
}

TEST_F(FormsUiTest, DropPastesAtTheDropPoint)
{
    QMimeData data;
    data.setText("7\t8\r\n9\tx\r\n");
    const QPoint pos = CellCentre(3, 2);
    // The drag events come in the order a real drag sends them: enter, move, then drop at the same
    // point.
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Grid(), &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Grid(), &move);
    // The move is accepted over cell (3, 2) because column 2 is editable.
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Grid(), &drop);
    EXPECT_EQ(Grid().Model().GetCellText(3, 2), "7");
    EXPECT_EQ(Grid().Model().GetCellText(3, 3), "8");
    EXPECT_EQ(Grid().Model().GetCellText(4, 2), "9");
    EXPECT_EQ(Grid().Model().GetCellText(4, 3), "");  // "x" is no number
    // A single message reports the bad value, while the other three values are still stored.
    EXPECT_EQ(m_ui.MessageTexts(), Texts{"Problems with data format."});
    // The pasted rows end up as a block, whose bottom is row 4.
    EXPECT_EQ(Grid().Model().BlockBottom(), 4);
    // Not over a read-only column.
    QDragMoveEvent overReadOnly(CellCentre(3, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Grid(), &overReadOnly);
    EXPECT_FALSE(overReadOnly.isAccepted());
}

TEST_F(FormsUiTest, HeaderDoubleClickSortsAndClickOpensFind)
{
    Grid().Model().SetCellText(0, 1, "b");
    Grid().Model().SetCellText(1, 1, "A");
    CMHeader* pHeader = Grid().Header();
    // The point lies at column 1's horizontal centre, 8 pixels down inside the header.
    const QPoint title(Grid().CellRect(0, 1).center().x(), 8);
    // The first double-click sorts column 1 so that "A" comes before "b"; the second reverses the
    // order, so "A" ends in row 9.
    QTest::mouseDClick(pHeader, Qt::LeftButton, {}, title);
    EXPECT_EQ(Grid().Model().GetCellText(0, 1), "A");
    EXPECT_EQ(Grid().Model().GetCellText(1, 1), "b");
    QTest::mouseDClick(pHeader, Qt::LeftButton, {}, title);
    EXPECT_EQ(Grid().Model().GetCellText(9, 1), "A");
    // Waiting past the 300 ms delay shows that double-clicks leave no pending single click behind.
    QTest::qWait(400);
    EXPECT_FALSE(Grid().FindDialog()->isVisible());  // double-clicks open no dialog

    // A single click opens Find/Select for the column after 300 ms.
    QTest::mouseClick(pHeader, Qt::LeftButton, {}, title);
    EXPECT_FALSE(Grid().FindDialog()->isVisible());
    // QTRY polls for up to 2000 ms until the delayed dialog shows.
    QTRY_VERIFY_WITH_TIMEOUT(Grid().FindDialog()->isVisible(), 2000);
    CMFindDialog* pDialog = Grid().FindDialog();
    auto* pColumn = pDialog->findChild<QLineEdit*>(ControlName(IDC_FIND_COLUMN));
    auto* pMatch = pDialog->findChild<QLineEdit*>(ControlName(IDC_FIND_MATCH));
    EXPECT_EQ(pColumn->text(), "Name");
    // The mark mode stays disabled while the model's m_bMarking is off; FindNextAndMarking turns
    // it on.
    EXPECT_FALSE(pDialog->findChild<QWidget*>(ControlName(IDC_FIND_MODE_MARK))->isEnabled());
    QTest::keyClicks(pMatch, "n4");
    // Typing searches as it goes and moves the current row to a row whose column 1 starts with the
    // text.
    EXPECT_EQ(Grid().Model().GetCellText(Grid().Model().GetCurSel(), 1), "n4");
    // No row starts with "n4x": the text reverts and is selected.
    QTest::keyClicks(pMatch, "x");
    EXPECT_EQ(pMatch->text(), "n4");
    EXPECT_EQ(pMatch->selectedText(), "n4");
}

TEST_F(FormsUiTest, FindNextAndMarking)
{
    Grid().Model().m_bMarking = true;
    for (int r = 0; r < 10; ++r)
        Grid().Model().SetCellText(r, 1, r % 3 == 0 ? "Brno" : "Praha");
    CMFindDialog* pDialog = Grid().FindDialog();
    pDialog->ShowForColumn(1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(pDialog));
    auto* pMatch = pDialog->findChild<QLineEdit*>(ControlName(IDC_FIND_MATCH));
    // The lowercase "br" still finds "Brno" in row 0, so the match ignores case.
    QTest::keyClicks(pMatch, "br");
    EXPECT_EQ(Grid().Model().GetCurSel(), 0);
    pDialog->FindNext();
    EXPECT_EQ(Grid().Model().GetCurSel(), 3);
    // Alt+D steps to the next match as FindNext does, moving from row 3 to row 6.
    QTest::keyClick(pMatch, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(Grid().Model().GetCurSel(), 6);

    auto* pMarkMode = pDialog->findChild<QRadioButton*>(ControlName(IDC_FIND_MODE_MARK));
    ASSERT_TRUE(pMarkMode->isEnabled());
    // The click lands 6 pixels in from the left, on the radio button's indicator.
    QTest::mouseClick(pMarkMode, Qt::LeftButton, {}, QPoint(6, pMarkMode->height() / 2));
    ASSERT_TRUE(pMarkMode->isChecked());
    // The mark button marks every matching row: 0, 3, 6 and 9, four in all.
    QTest::mouseClick(pDialog->findChild<QPushButton*>(ControlName(IDC_FIND_MARK_BUTTON)), Qt::LeftButton);
    int nMarked = 0;
    for (int r = 0; r < 10; ++r) {
        MGridRow record;
        Grid().Model().GetRowRecord(r, record);
        nMarked += record.m_nMarked;
        EXPECT_EQ(record.m_nMarked, r % 3 == 0 ? 1 : 0) << r;
    }
    EXPECT_EQ(nMarked, 4);
    // A click on a row marker toggles the mark.
    CMGridFrm* pFrame = Grid().Frame();
    // The point lies 5 pixels into the frame's left margin, at the vertical middle of row 0 just
    // below the header.
    const QPoint marker(pFrame->contentsRect().left() + 5,
                        pFrame->contentsRect().top() + Grid().m_nHeaderHeight + Grid().m_nRowHeight / 2);
    QTest::mouseClick(pFrame, Qt::LeftButton, {}, marker);
    MGridRow first;
    Grid().Model().GetRowRecord(0, first);
    EXPECT_EQ(first.m_nMarked, 0);
}

TEST_F(FormsUiTest, ScrollingShowsOnlyTheVisibleRows)
{
    // Reserves room for 100000 rows before the appends; EndAppend then closes the append.
    Grid().Model().SetRowCapacity(100000);
    for (int i = 0; i < 100000; ++i)
        Grid().Model().SetCellInt(Grid().Model().AppendRow(), 2, i);
    Grid().Model().EndAppend(0);
    // The vertical range grows with the row count, so it is well above 99000 for 100000 rows.
    EXPECT_GT(Grid().VerticalRange(), 99000);
    Grid().setFocus();
    Key(Qt::Key_End);
    EXPECT_EQ(Grid().Model().GetCurSel(), 99999);
    // End scrolls so that row 99999 is the last visible row.
    EXPECT_EQ(Grid().FirstVisibleRow() + Grid().VisibleRows() - 1, 99999);
    Key(Qt::Key_PageUp);
    // PageUp moves up by one page and puts the new row at the top; with 20 visible rows it goes to
    // 99979, which becomes the first visible row.
    EXPECT_EQ(Grid().Model().GetCurSel(), 99999 - Grid().VisibleRows());
    EXPECT_EQ(Grid().FirstVisibleRow(), Grid().Model().GetCurSel());
    // The row under a point follows the scroll position.
    EXPECT_EQ(Grid().RowAt(Grid().CellRect(Grid().FirstVisibleRow(), 1).center().y()), Grid().FirstVisibleRow());
    Key(Qt::Key_Home);
    EXPECT_EQ(Grid().FirstVisibleRow(), 0);
}

TEST_F(FormsUiTest, HeaderDragResizesAColumn)
{
    CMHeader* pHeader = Grid().Header();
    // CellRect gives column 1's right edge, where a resize can start.
    const int nEdge = Grid().CellRect(0, 1).right();  // column 1 is 90 pixels wide
    // Within 2 pixels of the edge the header offers column 1 for resizing, while 40 pixels away it
    // offers nothing and returns 0.
    EXPECT_EQ(pHeader->ResizeColumnAt(nEdge - 2), 1);
    EXPECT_EQ(pHeader->ResizeColumnAt(nEdge - 40), 0);
    QTest::mousePress(pHeader, Qt::LeftButton, {}, QPoint(nEdge - 2, 8));
    QMouseEvent move(QEvent::MouseMove, QPointF(nEdge + 38, 8), pHeader->mapToGlobal(QPointF(nEdge + 38, 8)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pHeader, &move);
    QTest::mouseRelease(pHeader, Qt::LeftButton, {}, QPoint(nEdge + 38, 8));
    // Dragging 40 pixels right leaves column 2 starting at the release point.
    EXPECT_EQ(Grid().Model().GetColumn(1)->m_nWidth, nEdge + 38);  // the width reaches the pointer
    EXPECT_EQ(Grid().CellRect(0, 2).left(), nEdge + 38);
    // Not narrower than the minimum width.
    QTest::mousePress(pHeader, Qt::LeftButton, {}, QPoint(nEdge + 36, 8));
    // Dragging far left to x = 3 stops at the 30-pixel minimum width.
    QTest::mouseRelease(pHeader, Qt::LeftButton, {}, QPoint(3, 8));
    EXPECT_EQ(Grid().Model().GetColumn(1)->m_nWidth, 30);
    // A press that resizes a column opens no Find dialog.
    EXPECT_FALSE(Grid().FindDialog()->isVisible());
}

namespace {

// Answers the right-click question with a suppression.
class MenuSuppressingForm : public TestForm {
public:
    // Returning true tells the grid to skip its own context menu.
    bool OnGridRightClick(CMGridModel&, int, int) override { return true; }
};

}  // namespace

TEST_F(FormsUiTest, OwnerCanSuppressTheContextMenu)
{
    // This test uses its own form so that the override is the owner the grid asks.
    MenuSuppressingForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(&form.m_Grid, Qt::RightButton, {}, form.m_Grid.CellRect(1, 1).center());
    EXPECT_FALSE(form.m_Grid.ContextMenu()->isVisible());
}

TEST_F(FormsUiTest, InvalidEditorRefusesAVerticalScroll)
{
    for (int i = 0; i < 50; ++i)
        Grid().Model().AppendRow();
    Grid().Model().EndAppend(0);
    ASSERT_GT(Grid().VerticalRange(), 0);
    DoubleClickCell(1, 4);
    Type("3102");  // 31 February does not exist
    // Moving the scroll bar first checks the open editor; "31.02" is refused, so the grid does not
    // scroll and shows the date message.
    Grid().Frame()->VerticalBar()->setValue(5);
    EXPECT_EQ(Grid().FirstVisibleRow(), 0);
    EXPECT_EQ(m_ui.MessageTexts(), Texts{"Nesprávny údaj"});
    EXPECT_TRUE(Grid().IsEditing());
    // A valid value is stored and the scroll goes ahead.
    QTest::keyClick(&Editor(), Qt::Key_A, Qt::ControlModifier);
    Type("28022004");
    Grid().Frame()->VerticalBar()->setValue(5);
    // A valid date is stored first, then the scroll to row 5 goes ahead.
    EXPECT_EQ(Grid().FirstVisibleRow(), 5);
    EXPECT_EQ(Grid().Model().GetCellText(1, 4), "28.02.2004");
}

TEST_F(FormsUiTest, StatusLineShowsTheCurrentCell)
{
    QMainWindow window;
    auto* pStatus = window.statusBar();
    // setCentralWidget gives the window ownership of the form, so it is not deleted here.
    TestForm* pForm = new TestForm;
    window.setCentralWidget(pForm);
    window.resize(700, 480);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(&pForm->m_Grid, Qt::LeftButton, {}, pForm->m_Grid.CellRect(3, 1).center());
    pForm->m_Grid.repaint();
    // The message shows the row count, the current row counted from 1 (row 3 shows "Akt: 4") and
    // the cell's text.
    EXPECT_EQ(pStatus->currentMessage(), "Max: 10, Akt: 4 ---  n3");
    pForm->m_pDecimalEdit->setFocus();
    // Once the grid loses focus, the status line goes back to "Ready".
    EXPECT_EQ(pStatus->currentMessage(), "Ready");
}

// A key typed on a cell starts editing it: a character takes the place of the text (as far as
// the column's format lets it in), F2 keeps the text with the caret at its end; read-only
// cells and a grid in view mode start nothing.
TEST_F(FormsUiTest, TypingOrF2StartsEditingTheCurrentCell)
{
    // Each case gives the cell, the edit rights, the key pressed and the expected editor and cell
    // texts afterwards.
    const struct {
        const char* m_pszCase;
        int m_nRow, m_nColumn;
        bool m_bEditable;
        Qt::Key m_key;
        const char* m_pszText;     // the character typed (F2: none)
        bool m_bEditing;
        const char* m_pszEditor;   // the editor's text afterwards
        const char* m_pszStored;   // the cell after Enter
    } cases[] = {
        {"character in a text cell", 3, 1, true, Qt::Key_Z, "Z", true, "Z", "Z"},
        {"digit in a number cell", 2, 2, true, Qt::Key_7, "7", true, "7", "7"},
        {"letter refused by a number cell", 5, 2, true, Qt::Key_X, "x", true, "", ""},
        {"F2 keeps the text", 4, 1, true, Qt::Key_F2, "", true, "n4", "n4q"},
        {"read-only cell", 4, 5, true, Qt::Key_Z, "Z", false, "", "c4"},
        {"grid in view mode", 6, 1, false, Qt::Key_Z, "Z", false, "", "n6"},
    };
    // All cases share one fixture, so each case sets the edit rights and the current cell itself
    // before it sends its key.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszCase);
        Grid().Model().m_bEditable = c.m_bEditable;
        Grid().Model().SetCurrentCell(c.m_nRow, c.m_nColumn);
        Grid().setFocus();
        if (c.m_key == Qt::Key_F2)
            QTest::keyClick(&Grid(), Qt::Key_F2);
        else
            QTest::keyClick(&Grid(), c.m_pszText[0]);
        EXPECT_EQ(Grid().IsEditing(), c.m_bEditing);
        if (c.m_bEditing) {
            EXPECT_EQ(QApplication::focusWidget(), &Editor());
            EXPECT_EQ(Editor().text().toStdString(), c.m_pszEditor);
            if (c.m_key == Qt::Key_F2)
                QTest::keyClicks(&Editor(), QStringLiteral("q"));  // the caret stands at the end
            Key(Qt::Key_Return);
            // If Enter leaves the editor open, Esc closes it so the next case starts from the
            // grid.
            if (Grid().IsEditing())
                Key(Qt::Key_Escape);
        }
        EXPECT_EQ(Grid().Model().GetCellText(c.m_nRow, c.m_nColumn), c.m_pszStored);
    }
}

// Enter at the end of the last row ends editing there instead of jumping to the first row.
TEST_F(FormsUiTest, EnterInTheLastRowStaysThere)
{
    // StartEdit opens the editor directly in the last cell of row 9, the last row.
    ASSERT_TRUE(Grid().StartEdit(9, 6, true));  // the form's combo box in the last column
    Key(Qt::Key_Return);
    EXPECT_FALSE(Grid().IsEditing());
    EXPECT_EQ(Grid().Model().GetCurSel(), 9);
    // Focus returns to the grid once editing ends.
    EXPECT_EQ(QApplication::focusWidget(), &Grid());
}

// Alt+letter presses the form's own button before the menu bar's item of the same letter;
// letters no button has still open the menu bar's menus.
TEST_F(FormsUiTest, FormMnemonicsWinOverTheMenuBar)
{
    // Sets up a menu bar with "&Edit" as a plain action plus two menus, so Alt+E and Alt+R each
    // have a menu-bar target.
    QMainWindow window;
    window.menuBar()->addAction(QStringLiteral("&Edit"));
    window.menuBar()->addMenu(QStringLiteral("R&eports"))->addAction(QStringLiteral("Emissions"));
    window.menuBar()->addMenu(QStringLiteral("&Root Data"))->addAction(QStringLiteral("Pollutants"));
    auto* pForm = new TestForm;
    // The form's button uses the same "&Edit" letter as the menu bar's action, so both compete for
    // Alt+E.
    auto* pEdit = new QPushButton(QStringLiteral("&Edit"), pForm);
    pEdit->setGeometry(600, 300, 80, 24);
    int nClicks = 0;
    QObject::connect(pEdit, &QPushButton::clicked, [&] { ++nClicks; });
    window.setCentralWidget(pForm);
    window.resize(760, 520);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    pForm->m_Grid.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &pForm->m_Grid);

    // Alt+E clicks the form's button once and opens no popup, and no menu-bar action becomes
    // active.
    QTest::keyClick(&pForm->m_Grid, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(nClicks, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(window.menuBar()->activeAction(), nullptr);

    // A disabled button leaves the letter to the menu bar.
    pEdit->setEnabled(false);
    pForm->m_Grid.setFocus();
    // With the button disabled, Alt+R falls through to the menu bar, whose "&Root Data" menu opens
    // as the active popup.
    QTest::keyClick(&pForm->m_Grid, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(nClicks, 1);
    QWidget* pPopup = QApplication::activePopupWidget();
    EXPECT_NE(pPopup, nullptr) << "Alt+R opens Root Data";
    if (pPopup != nullptr)
        pPopup->close();
}
