#include <stdexcept>

#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "CMFormDet.h"
#include "EditCommands.h"
#include "FormsUiFixture.h"

using Texts = std::vector<std::string>;

namespace {

// A detail template whose forms are made on demand; records what the owner asked.
class TestDetailTemplate : public CMDetailTemplate {
public:
    CMFormDet* OpenDetailForm() override { return m_pOpen.get(); }
    CMFormDet* CreateDetailForm() override
    {
        m_pOpen = std::make_unique<CMFormDet>();
        return m_pOpen.get();
    }
    void ActivateDetailForm(CMFormDet*) override { ++m_nActivations; }

    std::unique_ptr<CMFormDet> m_pOpen;
    int m_nActivations = 0;
};

// A detail form that counts its loads and keeps the key of the owner's current row.
class TestDetail : public CMFormDet {
public:
    bool LoadData() override
    {
        ++m_nLoads;
        m_strKey = m_pOwner->m_Grid.Model().GetCellText(m_pOwner->m_Grid.Model().GetCurSel(), 1);
        return true;
    }
    bool SaveData() override
    {
        ++m_nSaves;
        return true;
    }
    int m_nLoads = 0;
    int m_nSaves = 0;
};

}  // namespace

TEST_F(FormsUiTest, MaskedEditTypingRules)
{
    CMEdit& decimal = *m_form.m_pDecimalEdit;
    decimal.setFocus();
    Type("1,5");
    EXPECT_EQ(decimal.text(), "1.5");
    Type("79");
    EXPECT_EQ(decimal.text(), "1.57");  // a third fraction digit is ignored
    Type("-");
    EXPECT_EQ(decimal.text(), "1.57");  // no negatives in this field

    CMEdit& date = *m_form.m_pDateEdit;
    date.setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &date);
    EXPECT_EQ(date.text(), "..");
    Type("120304");
    EXPECT_EQ(date.text(), "12.03.04");
    Key(Qt::Key_Tab);
    EXPECT_EQ(date.text(), "12.03.2004");
    EXPECT_NE(QApplication::focusWidget(), &date);
    EXPECT_TRUE(m_form.m_bChanged);
    EXPECT_TRUE(m_ui.m_messages.empty());
    EXPECT_EQ(theLastYearEntered, 2004);

    // Leaving an emptied date field leaves it empty; a year-less date takes the last year.
    date.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(date.selectedText(), "12.03.2004");
    Key(Qt::Key_Delete);
    EXPECT_EQ(date.text(), "..");
    Type("5.6");
    Key(Qt::Key_Return);
    EXPECT_EQ(date.text(), "05.06.2004");

    // Digit grouping: shown grouped after leaving, plain while typing; an empty number shows 0.
    decimal.SetGrouping(true);
    decimal.setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Delete);
    Type("1234567,5");
    date.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(decimal.text(), "1 234 567.5");
    decimal.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(decimal.text(), "1234567.5");
    Key(Qt::Key_Delete);
    date.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(decimal.text(), "0");
}

TEST_F(FormsUiTest, InvalidFieldKeepsTheFocusAndSwallowsTheClick)
{
    QSignalSpy closing(&m_form, &CMForm::FormClosing);
    CMEdit& date = *m_form.m_pDateEdit;
    date.setFocus(Qt::TabFocusReason);
    Type("31042004");
    EXPECT_EQ(date.text(), "31.04.2004");
    // Tab reports and stays.
    Key(Qt::Key_Tab);
    EXPECT_EQ(m_ui.MessageTexts(), Texts{"Nesprávny údaj"});
    EXPECT_EQ(QApplication::focusWidget(), &date);

    // A click on Close: the field reports, the click is swallowed, the form stays open.
    m_ui.Clear();
    auto* pClose = m_form.findChild<QPushButton*>(ControlName(IDC_CLOSE));
    ClickThroughWindow(pClose);
    EXPECT_EQ(m_ui.MessageTexts(), Texts{"Nesprávny údaj"});
    EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Pozor");
    EXPECT_EQ(QApplication::focusWidget(), &date);
    QApplication::processEvents();
    EXPECT_EQ(closing.count(), 0);
    EXPECT_TRUE(m_form.isVisible());

    // A click into the grid is swallowed the same way.
    ClickThroughWindow(&Grid());
    EXPECT_EQ(QApplication::focusWidget(), &date);

    // With a valid date the click goes through and the form closes.
    m_ui.Clear();
    date.selectAll();
    Type("30042004");
    ClickThroughWindow(pClose);
    EXPECT_TRUE(m_ui.m_messages.empty());
    EXPECT_EQ(closing.count(), 1);
    QTRY_VERIFY(!m_form.isVisible());
}

TEST_F(FormsUiTest, GridEditorIsValidatedBeforeAClickElsewhere)
{
    DoubleClickCell(2, 2);
    Type("17");
    // A click on the decimal field: the grid's editor stores its value and editing ends.
    ClickThroughWindow(m_form.m_pDecimalEdit);
    EXPECT_EQ(Grid().Model().GetCellText(2, 2), "17");
    EXPECT_FALSE(Grid().IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), m_form.m_pDecimalEdit);

    // An invalid date in the editor keeps the focus there.
    DoubleClickCell(3, 4);
    Type("290203");
    ClickThroughWindow(m_form.m_pDecimalEdit);
    EXPECT_EQ(m_ui.MessageTexts(), Texts{"Nesprávny údaj"});
    EXPECT_TRUE(Grid().IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), &Editor());
}

TEST_F(FormsUiTest, CodeListButtonGivesTheFocusBack)
{
    m_form.m_pDecimalEdit->setFocus();
    auto* pCodeList = m_form.findChild<QPushButton*>(ControlName(IDC_CODE_LIST));
    ClickThroughWindow(pCodeList);
    EXPECT_EQ(m_form.FocusReturnWindow(), m_form.m_pDecimalEdit);
    EXPECT_EQ(QApplication::focusWidget(), m_form.m_pDecimalEdit);
}

TEST_F(FormsUiTest, CloseAsksToSaveChanges)
{
    QSignalSpy closing(&m_form, &CMForm::FormClosing);
    m_form.m_bModified = true;
    m_form.m_bSaveResult = false;
    m_ui.m_yesNoCancel = {YesNoCancel::Yes};
    m_form.OnCommand(IDC_CLOSE);
    ASSERT_EQ(m_ui.m_questions.size(), 1u);
    EXPECT_EQ(m_ui.m_questions[0].m_strText, "Save changes?");
    EXPECT_EQ(m_ui.m_questions[0].m_icon, UserInteraction::Icon::Question);
    EXPECT_EQ(m_form.m_nSaves, 1);
    EXPECT_EQ(closing.count(), 0);  // saving failed: the form stays

    m_ui.m_yesNoCancel = {YesNoCancel::Cancel};
    EXPECT_TRUE(m_form.CanCloseForm());  // Cancel closes too
    EXPECT_EQ(m_form.m_nSaves, 1);
    EXPECT_EQ(closing.count(), 1);
}

TEST_F(FormsUiTest, DetailTemplatesAndCloseDetail)
{
    // Without templates Detail, New and a grid double-click do nothing visible.
    EXPECT_FALSE(m_form.OpenDetail());
    EXPECT_FALSE(m_form.OpenSecondDetail());
    Grid().Model().m_bEditable = false;
    DoubleClickCell(1, 1);
    QApplication::processEvents();
    EXPECT_EQ(m_form.m_nDetails, 1 + 1);  // the double-click posted the Detail command
    EXPECT_FALSE(Grid().IsEditing());

    TestDetailTemplate detail;
    m_form.m_pDetailTemplate = &detail;
    m_form.OnCommand(IDC_DETAIL);
    ASSERT_NE(detail.m_pOpen, nullptr);
    EXPECT_EQ(detail.m_pOpen->m_pOwner, &m_form);
    EXPECT_TRUE(detail.m_pOpen->m_bNewRecord);
    // A second Detail activates and refreshes the open one.
    m_form.OnCommand(IDC_DETAIL);
    EXPECT_EQ(detail.m_nActivations, 1);

    QSignalSpy closing(&m_form, &CMForm::FormClosing);
    EXPECT_FALSE(m_form.CanCloseForm());
    EXPECT_EQ(m_ui.MessageTexts(), Texts{"Close Detail!"});
    EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Exclamation);
    EXPECT_EQ(detail.m_nActivations, 2);
    EXPECT_EQ(closing.count(), 0);

    // New opens the second template without the new-record flag, even without rows.
    TestDetailTemplate second;
    m_form.m_pDetailTemplate2 = &second;
    Grid().DeleteRow(-1);
    EXPECT_TRUE(m_form.OpenSecondDetail());
    EXPECT_FALSE(second.m_pOpen->m_bNewRecord);
    m_form.m_pDetailTemplate = nullptr;
    m_form.m_pDetailTemplate2 = nullptr;
}

TEST_F(FormsUiTest, ControlStylesHoldAHundredEntries)
{
    const int nBefore = m_form.ControlStyleCount();  // the initial update styled control 1000
    EXPECT_EQ(nBefore, 1);
    auto* pTitle = m_form.findChild<QLabel*>(ControlName(IDC_STATIC_TITLE));
    EXPECT_TRUE(pTitle->font().bold());
    EXPECT_EQ(pTitle->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(m_form.SetControlStyle(4711, nullptr, 255), nullptr);  // no such control
    QFont big;
    big.setPointSize(20);
    for (int i = nBefore; i < CMControlStyles::kMaxEntries; ++i)
        EXPECT_NE(m_form.SetControlStyle(IDC_DETAIL, nullptr, 0x00FF00), nullptr);
    EXPECT_EQ(m_form.SetControlStyle(IDC_PRINT, &big, 255), nullptr);
    EXPECT_EQ(m_form.ControlStyleCount(), 100);
    m_form.ApplyControlStyles();
    auto* pPrint = m_form.findChild<QPushButton*>(ControlName(IDC_PRINT));
    EXPECT_NE(pPrint->font().pointSize(), 20);
    EXPECT_EQ(m_form.findChild<QPushButton*>(ControlName(IDC_DETAIL))->palette().color(QPalette::ButtonText),
              QColor(0, 255, 0));
}

TEST_F(FormsUiTest, DetailFormNavigatesTheOwnersGrid)
{
    TestDetail detail;
    detail.SetInteraction(&m_ui);
    detail.m_pOwner = &m_form;
    detail.m_bNewRecord = true;
    Grid().Model().SetCurSel(0);
    detail.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&detail));
    EXPECT_EQ(detail.windowTitle(), "Form Detail");
    auto button = [&detail](int nId) { return detail.findChild<QPushButton*>(ControlName(nId)); };
    EXPECT_TRUE(button(IDC_DETAIL_NEXT)->isVisible());
    EXPECT_FALSE(button(IDC_DETAIL_FIRST)->isEnabled());
    EXPECT_FALSE(button(IDC_DETAIL_PREVIOUS)->isEnabled());
    QTest::mouseClick(button(IDC_DETAIL_NEXT), Qt::LeftButton);
    EXPECT_EQ(Grid().Model().GetCurSel(), 1);
    EXPECT_EQ(detail.m_nLoads, 1);
    EXPECT_TRUE(button(IDC_DETAIL_FIRST)->isEnabled());
    QTest::mouseClick(button(IDC_DETAIL_LAST), Qt::LeftButton);
    EXPECT_EQ(Grid().Model().GetCurSel(), 9);
    EXPECT_FALSE(button(IDC_DETAIL_NEXT)->isEnabled());
    EXPECT_FALSE(button(IDC_DETAIL_LAST)->isEnabled());
    detail.m_bBusy = true;
    EXPECT_FALSE(detail.MoveRecord(0));
    detail.m_bBusy = false;
    QTest::mouseClick(button(IDC_DETAIL_PREVIOUS), Qt::LeftButton);
    EXPECT_EQ(Grid().Model().GetCurSel(), 8);
    EXPECT_EQ(detail.m_strKey, "n8");

    // Close: the owner reloads its grid and the record's row becomes current.
    Grid().Model().SetCurSel(2);
    const int nLoadsBefore = m_form.m_nLoads;
    QSignalSpy closing(&detail, &CMFormDet::FormClosing);
    QTest::mouseClick(button(IDC_CLOSE), Qt::LeftButton);
    EXPECT_EQ(m_form.m_nLoads, nLoadsBefore + 1);
    EXPECT_EQ(Grid().Model().GetCurSel(), 8);
    EXPECT_EQ(closing.count(), 1);
}

TEST_F(FormsUiTest, DetailFormCloseWithChanges)
{
    TestDetail detail;
    detail.SetInteraction(&m_ui);
    detail.m_pOwner = &m_form;
    detail.m_bModified = true;
    QSignalSpy closing(&detail, &CMFormDet::FormClosing);
    m_ui.m_yesNoCancel = {YesNoCancel::Cancel, YesNoCancel::Yes};
    EXPECT_FALSE(detail.CanCloseForm());
    EXPECT_EQ(closing.count(), 0);
    EXPECT_TRUE(detail.CanCloseForm());
    EXPECT_EQ(detail.m_nSaves, 1);
    EXPECT_EQ(closing.count(), 1);
    EXPECT_EQ(m_ui.m_questions.size(), 2u);
}

TEST_F(FormsUiTest, EditCommandsGoToTheFocusedWindow)
{
    Grid().setFocus();
    QApplication::clipboard()->setText("77");
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, CellCentre(1, 2));
    EXPECT_EQ(QueryUndo(&Grid()), 0);
    EXPECT_TRUE(ForwardEditCommand(&Grid(), ID_EDIT_PASTE));
    EXPECT_EQ(Grid().Model().GetCellText(1, 2), "77");
    EXPECT_EQ(QueryUndo(&Grid()), 1);
    EXPECT_TRUE(ForwardEditCommand(&Grid(), ID_EDIT_UNDO));
    EXPECT_EQ(Grid().Model().GetCellText(1, 2), "");
    EXPECT_FALSE(ForwardEditCommand(nullptr, ID_EDIT_COPY));
    EXPECT_EQ(QueryUndo(nullptr), 0);
}

// The progress window: only for work a form announced that reports progress, owned by the
// form and modal to its window while the work runs, gone when the work ends, also by an exception.
TEST_F(FormsUiTest, ProgressWindowOnlyWhileAnnouncedWorkReportsProgress)
{
    m_form.setWindowTitle(QStringLiteral("Emissions"));
    m_form.show();
    QtInteraction ui(&m_form);
    const auto visibleDialogs = [] {
        int nCount = 0;
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            nCount += pWidget->isVisible() && qobject_cast<QDialog*>(pWidget) != nullptr ? 1 : 0;
        return nCount;
    };

    // Progress of no announced work, with no bar of the form: nothing is shown apart.
    ui.SetProgressRange(0, 10);
    ui.SetProgressPos(5);
    QApplication::processEvents();
    EXPECT_EQ(ui.ProgressWindow(), nullptr);
    EXPECT_EQ(visibleDialogs(), 0);

    // Work that reports no progress shows no window either.
    {
        CMProgressWork work(ui, &m_form);
        QApplication::processEvents();
        EXPECT_EQ(ui.ProgressWindow(), nullptr);
    }

    // Work that reports progress and then fails by an exception.
    try {
        CMProgressWork work(ui, &m_form);
        ui.SetProgressRange(0, 10);
        ui.SetProgressPos(3);
        QDialog* pWindow = ui.ProgressWindow();
        ASSERT_NE(pWindow, nullptr);
        EXPECT_TRUE(pWindow->isVisible());
        EXPECT_EQ(pWindow->parentWidget(), &m_form);
        EXPECT_EQ(pWindow->windowModality(), Qt::WindowModal);
        EXPECT_EQ(pWindow->windowTitle(), "Emissions");
        EXPECT_FALSE(work.Cancelled());
        throw std::runtime_error("the work failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ui.ProgressWindow(), nullptr);
    EXPECT_EQ(visibleDialogs(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(ui.CancelRequested());
}

TEST_F(FormsUiTest, QtInteractionShowsMessageBoxes)
{
    EXPECT_EQ(QtInteraction::ToQtFilter("Text (*.txt)|*.txt|All files (*.*)|*.*||"), "Text (*.txt);;All files (*.*)");
    EXPECT_EQ(QtInteraction::ToQtFilter("Workbook|*.xlsx||"), "Workbook (*.xlsx)");

    QtInteraction ui(&m_form);
    QString strSeen;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    auto answer = [&](QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [&, button] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(pBox, nullptr);
            strSeen = pBox->windowTitle() + "|" + pBox->text();
            seenIcon = pBox->icon();
            pBox->button(button)->click();
        });
    };
    answer(QMessageBox::Ok);
    ui.ShowMessage("Nesprávny údaj", "Pozor", UserInteraction::Icon::Stop);
    EXPECT_EQ(strSeen, "Pozor|Nesprávny údaj");
    EXPECT_EQ(seenIcon, QMessageBox::Critical);
    answer(QMessageBox::No);
    EXPECT_FALSE(ui.AskYesNo("Continue?", "Kestrova", UserInteraction::Icon::Question));
    EXPECT_EQ(seenIcon, QMessageBox::Question);
    answer(QMessageBox::YesToAll);
    EXPECT_EQ(ui.AskContinue("Continue?", "Kestrova"), UserInteraction::Answer::YesToAll);
    answer(QMessageBox::Cancel);
    EXPECT_EQ(ui.AskYesNoCancel("Save changes?", "Kestrova", UserInteraction::Icon::Question), YesNoCancel::Cancel);

    ui.BeginWaitCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.EndWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    QProgressBar bar;
    ui.SetProgressBar(&bar);
    ui.SetProgressRange(0, 40);
    ui.SetProgressPos(30);
    EXPECT_EQ(bar.maximum(), 40);
    EXPECT_EQ(bar.value(), 30);
}
