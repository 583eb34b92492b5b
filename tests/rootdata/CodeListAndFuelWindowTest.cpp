// The code-list viewers, the NMVOC dialog and the energy-balance form, opened from their menu
// commands in the main window over a copy of the demo home, driven offscreen.

#include <clocale>
#include <filesystem>
#include <set>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "CFMPFUEL.h"
#include "CMDaoRecordset.h"
#include "CMEdit.h"
#include "CodeListForm.h"
#include "CommandIds.h"
#include "FormUi.h"
#include "KestrovaApp.h"
#include "MainFrame.h"
#include "NmvocDialog.h"
#include "ResourceIds.h"
#include "ScriptedInteraction.h"
#include "MainWindowTest.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

using Icon = UserInteraction::Icon;
using Texts = std::vector<std::string>;
// The same text answers a year below 1980, above 2100, or an empty year field.
constexpr const char* kOutOfRange = "Year is out of range! Enter a year from 1980 to 2100.";

class CodeListAndFuelWindowTest : public MainWindowTest {
protected:
    // Starts the program, with the demo inventory open when bInventory.
    void Start(bool bInventory)
    {
        // An empty path starts the program without an inventory.
        MainWindowTest::Start(bInventory ? m_home.File("inventory_v4.db") : std::string());
        // Waits until the frame is on screen, so menu, focus and mouse steps act on a shown
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame.get()));
    }

    // Reopens the auxiliary database for reading only, as a program home on a read-only
    // medium would have it.
    void MakeAuxReadOnly()
    {
        std::string strError;
        // The open database is closed first so the same file can be reopened in the other mode.
        m_pApp->theAuxDb.Close();
        ASSERT_TRUE(m_pApp->theAuxDb.Open(m_home.File("Kestrova_III.db"), strError, CMDaoDatabase::OpenMode::ReadOnly))
            << strError;
    }

    // Chooses the Root Data menu entry of that text, as the user would.
    void ChooseRootData(const QString& strText)
    {
        // Menu text includes the ampersand as stored in the action; the last match wins if names
        // repeat.
        QMenu* pRoot = nullptr;
        for (QAction* pAction : m_pFrame->menuBar()->actions())
            if (pAction->text() == QStringLiteral("&Root Data"))
                pRoot = pAction->menu();
        ASSERT_NE(pRoot, nullptr);
        QAction* pItem = nullptr;
        for (QAction* pAction : pRoot->findChildren<QAction*>())
            if (pAction->text() == strText)
                pItem = pAction;
        ASSERT_NE(pItem, nullptr) << strText.toStdString();
        // Enabled states are refreshed first, as they would be before the menu is shown. A
        // disabled entry then fails the test instead of being triggered anyway.
        m_pFrame->UpdateCommandUI();
        ASSERT_TRUE(pItem->isEnabled()) << strText.toStdString();
        pItem->trigger();
    }

    // Returns the first field of the first row as text, or "none" when there is no row. Comparing
    // text lets the checks include the stored format, such as "0.600".
    std::string Value(const std::string& strSql, const CMParams& params = {})
    {
        CMDaoRecordset rs(m_pApp->theAuxDb);
        rs.Open(strSql, params);
        return rs.IsEOF() ? "none" : rs.GetFieldText(0);
    }

    static void Click(QWidget* pForm, int nId)
    {
        auto* pButton = qobject_cast<QAbstractButton*>(FindControl(pForm, nId));
        ASSERT_NE(pButton, nullptr) << nId;
        // QAbstractButton::click does nothing on a disabled button, so a disabled one fails here
        // instead of passing with no effect.
        ASSERT_TRUE(pButton->isEnabled()) << nId;
        pButton->click();
    }

    static bool IsEnabled(QWidget* pForm, int nId)
    {
        QWidget* pControl = FindControl(pForm, nId);
        // EXPECT rather than ASSERT because the function returns a value; a missing control is
        // reported and also counts as disabled.
        EXPECT_NE(pControl, nullptr) << nId;
        return pControl != nullptr && pControl->isEnabled();
    }

    CNmvocDialog* NmvocDialog() { return m_pFrame->findChild<CNmvocDialog*>(); }

    // Replaces the field's text by typing, as the user would.
    static void TypeInto(CMEdit& field, const char* pszText)
    {
        // The text is typed as key events so the field's handlers see what a user would send.
        // Backspace over the whole selection empties it, so "" leaves the field blank.
        field.setFocus();
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Backspace);
        QTest::keyClicks(&field, QString::fromUtf8(pszText));
    }

};

// OpenForm with a template name returns the form already open under that name, or nullptr when
// none is, as the close check at the end shows.
TEST_F(CodeListAndFuelWindowTest, EachCodeListOpensFromItsMenuEntryWithTheWholeTable)
{
    Start(false);
    const struct {
        const char* m_pszMenu;
        const char* m_pszTemplate;
        const char* m_pszTitle;
        const char* m_pszCaption;
        const char* m_pszTable;
        const char* m_pszFirstKey;  // the first key column, in table order
    } cases[] = {
        {"Pollutants", "CFMPVESKPOLLUTANTS", "CRF Pollutants", "CRF Pollutants", "VESK_pol", "vesk_pol_id"},
        {"CRF Source  Categories", "CFMPVESK", "Source Categories", "CRF Source Categories", "VESK", "vesk_id"},
        {"NFR Source  Categories", "CFMPNFR", "Source Categories", "NFR Source Categories", "NFR", "nfr_id"},
        {"Conversion SNAP - VESK", "CFMPSNAPVESK", "Conversion SNAP - VESK", "Conversion SNAP - VESK", "Snap_link",
         "snap_id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszTemplate);
        ChooseRootData(QString::fromUtf8(c.m_pszMenu));
        CMFormBase* pForm = m_pFrame->OpenForm(c.m_pszTemplate);
        auto* pList = dynamic_cast<CCodeListForm*>(pForm);
        ASSERT_NE(pList, nullptr);
        EXPECT_EQ(pList->windowTitle().toStdString(), c.m_pszTitle);
        EXPECT_EQ(qobject_cast<QLabel*>(FindControl(pList, IDC_CAPTION))->text().toStdString(), c.m_pszCaption);
        // The form's grid is the one its viewer shows. It is read-only and has as many rows as the
        // table.
        const CMGridModel& grid = pList->m_Grid.Model();
        EXPECT_EQ(&grid, &pList->Viewer().Grid());
        EXPECT_FALSE(grid.m_bEditable);
        EXPECT_EQ(std::to_string(grid.RowCount()), Value(std::string("SELECT COUNT(*) FROM ") + c.m_pszTable));
        ASSERT_GT(grid.RowCount(), 0);
        // Every row of the table is there, its first field also as the row's identifier.
        std::set<std::string> shown;
        for (int nRow = 0; nRow < grid.RowCount(); ++nRow) {
            shown.insert(grid.GetCellText(nRow, 1));
            EXPECT_EQ(grid.GetCellText(nRow, 0), grid.GetCellText(nRow, 1));
        }
        std::set<std::string> stored;
        CMDaoRecordset rs(m_pApp->theAuxDb);
        rs.Open(std::string("SELECT ") + c.m_pszFirstKey + " FROM " + c.m_pszTable);
        for (; !rs.IsEOF(); rs.MoveNext())
            stored.insert(rs.GetFieldText(0));
        EXPECT_EQ(shown, stored);
        // Every code-list window opens at the same spot, 10,10.
        EXPECT_EQ(FrameWindowOf(pList)->pos(), QPoint(10, 10));
    }
    EXPECT_EQ(m_pFrame->MdiClient().subWindowList().size(), 4);
    EXPECT_TRUE(m_ui.m_messages.empty()) << m_ui.MessageTexts().front();

    // The second command of the CRF categories brings the open window to the front.
    m_pFrame->MdiClient().setActiveSubWindow(m_pFrame->MdiClient().subWindowList().front());
    ASSERT_TRUE(m_pFrame->OnCommand(ID_ROOT_CRF_CATEGORIES_2));
    EXPECT_EQ(m_pFrame->MdiClient().subWindowList().size(), 4);
    EXPECT_EQ(static_cast<CChildFrame*>(m_pFrame->MdiClient().activeSubWindow())->Form(), m_pFrame->OpenForm("CFMPVESK"));

    // Close closes the viewer.
    Click(m_pFrame->OpenForm("CFMPNFR"), IDC_CLOSE);
    // Settle lets queued events, among them the closing of the window, run before the checks.
    Settle();
    EXPECT_EQ(m_pFrame->OpenForm("CFMPNFR"), nullptr);
    EXPECT_EQ(m_pFrame->MdiClient().subWindowList().size(), 3);
}

TEST_F(CodeListAndFuelWindowTest, NmvocDialogSavesAShareCancelsAndCanAlwaysBeLeft)
{
    Start(false);
    ChooseRootData(QStringLiteral("NMVOC Contribution to CO2"));
    CNmvocDialog* pDialog = NmvocDialog();
    ASSERT_NE(pDialog, nullptr);
    ASSERT_TRUE(pDialog->isVisible());
    CMEdit& field = pDialog->ValueField();
    // The stored value 0.600 shows as 0.6; outside editing the field is read-only, and Save and
    // Cancel are off.
    EXPECT_EQ(field.text(), "0.6");
    EXPECT_TRUE(field.isReadOnly());
    EXPECT_FALSE(IsEnabled(pDialog, CNmvocDialog::kSaveButton));
    EXPECT_FALSE(IsEnabled(pDialog, CNmvocDialog::kCancelButton));

    // Edit, 0.8, Cancel: the old value again, nothing written.
    Click(pDialog, CNmvocDialog::kEditButton);
    EXPECT_FALSE(field.isReadOnly());
    // While editing, Edit is off, so a second Edit cannot restart editing.
    EXPECT_FALSE(IsEnabled(pDialog, CNmvocDialog::kEditButton));
    TypeInto(field, "0.8");
    EXPECT_EQ(field.text(), "0.8");
    Click(pDialog, CNmvocDialog::kCancelButton);
    EXPECT_EQ(field.text(), "0.6");
    EXPECT_TRUE(field.isReadOnly());
    EXPECT_EQ(Value("SELECT kvalue FROM Koefs WHERE name = 'NMVOC'"), "0.600");

    // Edit, 1.5, Save: refused with the range named, still editing, nothing written.
    Click(pDialog, CNmvocDialog::kEditButton);
    TypeInto(field, "1.5");
    Click(pDialog, CNmvocDialog::kSaveButton);
    // 1.5 is above the allowed 0 to 1, so Save refuses it and names the value.
    EXPECT_EQ(m_ui.MessageTexts(), Texts{"The carbon content of NMVOC must lie between 0 and 1: 1.5 was not saved."});
    EXPECT_FALSE(field.isReadOnly());
    EXPECT_TRUE(IsEnabled(pDialog, CNmvocDialog::kSaveButton));
    EXPECT_EQ(Value("SELECT kvalue FROM Koefs WHERE name = 'NMVOC'"), "0.600");
    // Messages are cleared so the later checks for no message start empty.
    m_ui.Clear();

    // 0.8, Save: stored.
    TypeInto(field, "0.8");
    Click(pDialog, CNmvocDialog::kSaveButton);
    EXPECT_EQ(Value("SELECT kvalue FROM Koefs WHERE name = 'NMVOC'"), "0.800");
    EXPECT_TRUE(field.isReadOnly());
    EXPECT_TRUE(IsEnabled(pDialog, CNmvocDialog::kEditButton));

    // Escape (the dialog's cancel action) while editing restores the value and keeps it open.
    Click(pDialog, CNmvocDialog::kEditButton);
    TypeInto(field, "0.35");
    EXPECT_EQ(field.text(), "0.35");
    // reject is what Escape triggers. While editing it acts as Cancel and leaves the dialog open.
    pDialog->reject();
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(field.text(), "0.8");
    EXPECT_FALSE(IsEnabled(pDialog, CNmvocDialog::kSaveButton));

    // Close while the field holds no number closes all the same and writes nothing.
    Click(pDialog, CNmvocDialog::kEditButton);
    // "." holds no number, yet closing with IDOK_DEFAULT shows nothing and leaves the stored
    // 0.800.
    TypeInto(field, ".");
    // QPointer turns null when the dialog object is destroyed, so isNull shows it was deleted and
    // not just hidden.
    QPointer<CNmvocDialog> pGuard(pDialog);
    Click(pDialog, IDOK_DEFAULT);
    Settle();
    EXPECT_TRUE(pGuard.isNull());
    EXPECT_TRUE(m_ui.m_messages.empty()) << m_ui.MessageTexts().front();
    EXPECT_EQ(Value("SELECT kvalue FROM Koefs WHERE name = 'NMVOC'"), "0.800");

    // Outside editing, Escape (or the title-bar close) closes the dialog.
    ChooseRootData(QStringLiteral("NMVOC Contribution to CO2"));
    pGuard = NmvocDialog();
    ASSERT_FALSE(pGuard.isNull());
    QTest::keyClick(pGuard.data(), Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(pGuard.isNull());
}

TEST_F(CodeListAndFuelWindowTest, ReadOnlyAuxiliaryDatabaseOffersViewingOnly)
{
    Start(true);
    MakeAuxReadOnly();
    const std::string strQuestion = "The auxiliary database " + m_home.File("Kestrova_III.db") +
                                    " is open for reading only. Changes cannot be saved.\nOpen the form for viewing only?";

    // Declined: nothing opens.
    m_ui.m_yesNoAnswers = {false, false};
    ChooseRootData(QStringLiteral("NMVOC Contribution to CO2"));
    ChooseRootData(QStringLiteral("Energy Balance - Fuels"));
    EXPECT_EQ(NmvocDialog(), nullptr);
    EXPECT_EQ(m_pFrame->OpenForm("CFMPFUEL"), nullptr);
    ASSERT_EQ(m_ui.m_questions.size(), 2u);
    EXPECT_EQ(m_ui.m_questions[0].m_strText, strQuestion);
    // The question names the file and ends by offering viewing only, with the exclamation icon.
    EXPECT_EQ(m_ui.m_questions[0].m_icon, Icon::Exclamation);

    // Accepted: the forms show the data without Edit or Prepare.
    m_ui.m_yesNoAnswers = {true, true};
    ChooseRootData(QStringLiteral("NMVOC Contribution to CO2"));
    ASSERT_NE(NmvocDialog(), nullptr);
    EXPECT_EQ(NmvocDialog()->ValueField().text(), "0.6");
    EXPECT_FALSE(IsEnabled(NmvocDialog(), CNmvocDialog::kEditButton));
    Click(NmvocDialog(), IDOK_DEFAULT);
    Settle();

    ChooseRootData(QStringLiteral("Energy Balance - Fuels"));
    auto* pFuel = dynamic_cast<CFMPFUEL*>(m_pFrame->OpenForm("CFMPFUEL"));
    ASSERT_NE(pFuel, nullptr);
    // All 25 fuels still load. Edit and the new-year radio are off, but Apply stays on because
    // choosing a year only reads.
    EXPECT_EQ(pFuel->m_Grid.Model().RowCount(), 25);
    EXPECT_FALSE(IsEnabled(pFuel, CFMPFUEL::kEditButton));
    EXPECT_FALSE(IsEnabled(pFuel, CFMPFUEL::kNewRadio));
    EXPECT_TRUE(IsEnabled(pFuel, CFMPFUEL::kApplyButton));
    EXPECT_TRUE(m_ui.m_messages.empty()) << m_ui.MessageTexts().front();
}

TEST_F(CodeListAndFuelWindowTest, EnergyBalanceAppliesPreparesAndSavesAYear)
{
    Start(true);
    ChooseRootData(QStringLiteral("Energy Balance - Fuels"));
    auto* pFuel = dynamic_cast<CFMPFUEL*>(m_pFrame->OpenForm("CFMPFUEL"));
    ASSERT_NE(pFuel, nullptr);
    EXPECT_EQ(pFuel->windowTitle(), "Energy Balance - Fuels");
    CMGridModel& grid = pFuel->m_Grid.Model();
    QComboBox& years = pFuel->YearList();
    CMEdit& yearField = pFuel->YearField();

    // The inventory's year 2024 has no statistics: the first listed year is shown.
    ASSERT_EQ(years.count(), 2);
    EXPECT_EQ(years.currentText(), "2022");
    EXPECT_TRUE(qobject_cast<QRadioButton*>(FindControl(pFuel, CFMPFUEL::kExistingRadio))->isChecked());
    ASSERT_EQ(grid.RowCount(), 25);
    EXPECT_EQ(grid.GetCurSel(), 0);
    EXPECT_EQ(grid.GetCellText(0, 1), "001");
    EXPECT_EQ(grid.GetCellText(0, 2), "Hard coal");
    // Column 4 must match the stored text of the statistic exactly.
    EXPECT_EQ(grid.GetCellText(0, 4), Value("SELECT statistic FROM EB_f_statistic WHERE ebfuel_id = '001' AND year = '2022'"));
    EXPECT_FALSE(yearField.isEnabled());
    EXPECT_FALSE(IsEnabled(pFuel, CFMPFUEL::kPrepareButton));

    // Choosing 2023 changes nothing until Apply.
    years.setCurrentIndex(1);
    EXPECT_EQ(grid.GetCellText(0, 4), Value("SELECT statistic FROM EB_f_statistic WHERE ebfuel_id = '001' AND year = '2022'"));
    Click(pFuel, CFMPFUEL::kApplyButton);
    EXPECT_EQ(grid.GetCellText(0, 4), Value("SELECT statistic FROM EB_f_statistic WHERE ebfuel_id = '001' AND year = '2023'"));

    // New year: the year is checked when it is prepared; the field itself can always be left.
    Click(pFuel, CFMPFUEL::kNewRadio);
    EXPECT_TRUE(yearField.isEnabled());
    EXPECT_FALSE(yearField.isReadOnly());
    EXPECT_FALSE(years.isEnabled());
    // Cases: below the range, above it, empty, and a year that already has rows. Each is accepted
    // on Return by the field itself and refused only by Prepare, which leaves the form in new-year
    // mode.
    const struct {
        const char* m_pszYear;
        const char* m_pszMessage;
    } refused[] = {{"1979", kOutOfRange}, {"2101", kOutOfRange}, {"", kOutOfRange},
                   {"2023", "This year is already exist!"}};
    for (const auto& check : refused) {
        SCOPED_TRACE(check.m_pszYear);
        m_ui.Clear();
        TypeInto(yearField, check.m_pszYear);
        EXPECT_FALSE(yearField.Validate(Qt::Key_Return));
        EXPECT_TRUE(m_ui.m_messages.empty());
        Click(pFuel, CFMPFUEL::kPrepareButton);
        EXPECT_EQ(m_ui.MessageTexts(), Texts{check.m_pszMessage});
        EXPECT_TRUE(qobject_cast<QRadioButton*>(FindControl(pFuel, CFMPFUEL::kNewRadio))->isChecked());
    }
    // None of the refused years wrote any rows.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM EB_f_statistic WHERE year NOT IN ('2022', '2023')"), "0");

    // Prepare 2005: one zero row per fuel, shown in existing-year mode.
    m_ui.Clear();
    TypeInto(yearField, "2005");
    Click(pFuel, CFMPFUEL::kPrepareButton);
    // 2005 gets 25 rows, one for each fuel, each with statistic '0.00'. The list grows to three
    // with 2005 chosen, and the year field is emptied.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM EB_f_statistic WHERE year = '2005' AND statistic = '0.00'"), "25");
    EXPECT_EQ(years.count(), 3);
    EXPECT_EQ(years.currentText(), "2005");
    EXPECT_TRUE(qobject_cast<QRadioButton*>(FindControl(pFuel, CFMPFUEL::kExistingRadio))->isChecked());
    EXPECT_EQ(yearField.text(), "");
    ASSERT_EQ(grid.RowCount(), 25);
    EXPECT_EQ(grid.GetCellText(3, 4), "0.00");

    // Edit through the grid: 1234.5 is shown as 1234.50, eleven digits are refused.
    Click(pFuel, CFMPFUEL::kEditButton);
    EXPECT_TRUE(grid.m_bEditable);
    EXPECT_FALSE(IsEnabled(pFuel, IDC_CLOSE));
    EXPECT_FALSE(IsEnabled(pFuel, CFMPFUEL::kExistingRadio));
    EXPECT_FALSE(years.isEnabled());
    m_ui.Clear();
    // Return commits 1234.5, stores it with two decimals as 1234.50, and moves the editor down to
    // row 1 in the same column, as GetEditCell shows.
    ASSERT_TRUE(pFuel->m_Grid.StartEdit(0, 4, true));
    QTest::keyClicks(&pFuel->m_Grid.Editor(), QStringLiteral("1234.5"));
    QTest::keyClick(&pFuel->m_Grid.Editor(), Qt::Key_Return);
    EXPECT_EQ(grid.GetCellText(0, 4), "1234.50");
    int nRow = -1;
    int nColumn = 0;
    std::string strText;
    ASSERT_TRUE(pFuel->m_Grid.GetEditCell(nRow, nColumn, strText));
    EXPECT_EQ(nRow, 1);
    EXPECT_EQ(nColumn, 4);
    pFuel->m_Grid.Editor().selectAll();
    // Eleven digits are refused with "Number is too long." The cell keeps 0.00 and the editor
    // stays open until Escape.
    QTest::keyClicks(&pFuel->m_Grid.Editor(), QStringLiteral("12345678901"));
    QTest::keyClick(&pFuel->m_Grid.Editor(), Qt::Key_Return);
    EXPECT_EQ(m_ui.MessageTexts(), Texts{"Number is too long."});
    EXPECT_EQ(grid.GetCellText(1, 4), "0.00");
    ASSERT_TRUE(pFuel->m_Grid.IsEditing());
    QTest::keyClick(&pFuel->m_Grid.Editor(), Qt::Key_Escape);

    // Save writes the edited and the untouched row and leaves edit mode. The message list still
    // holds only the earlier message, so Save added none.
    Click(pFuel, CFMPFUEL::kSaveButton);
    EXPECT_EQ(Value("SELECT statistic FROM EB_f_statistic WHERE ebfuel_id = '001' AND year = '2005'"), "1234.50");
    EXPECT_EQ(Value("SELECT statistic FROM EB_f_statistic WHERE ebfuel_id = '002' AND year = '2005'"), "0.00");
    EXPECT_FALSE(grid.m_bEditable);
    EXPECT_TRUE(IsEnabled(pFuel, CFMPFUEL::kEditButton));
    EXPECT_TRUE(IsEnabled(pFuel, IDC_CLOSE));
    EXPECT_TRUE(years.isEnabled());
    EXPECT_EQ(m_ui.MessageTexts(), Texts{"Number is too long."});
}

TEST_F(CodeListAndFuelWindowTest, EnergyBalanceWithoutStatisticsOpensForANewYear)
{
    Start(true);
    m_pApp->theAuxDb.Execute("DELETE FROM EB_f_statistic");
    ChooseRootData(QStringLiteral("Energy Balance - Fuels"));
    auto* pFuel = dynamic_cast<CFMPFUEL*>(m_pFrame->OpenForm("CFMPFUEL"));
    // With no statistics at all the form opens in new-year mode, with the field set to 2024, an
    // empty year list and grid, and Prepare on.
    ASSERT_NE(pFuel, nullptr);
    EXPECT_TRUE(qobject_cast<QRadioButton*>(FindControl(pFuel, CFMPFUEL::kNewRadio))->isChecked());
    EXPECT_EQ(pFuel->YearField().text(), "2024");
    EXPECT_TRUE(pFuel->YearField().isEnabled());
    EXPECT_EQ(pFuel->YearList().count(), 0);
    EXPECT_EQ(pFuel->m_Grid.Model().RowCount(), 0);
    EXPECT_TRUE(IsEnabled(pFuel, CFMPFUEL::kPrepareButton));

    // The emptied year field is left by a click on Close without a word, and the form closes.
    m_pFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame.get()));
    TypeInto(pFuel->YearField(), "");
    ASSERT_EQ(QApplication::focusWidget(), &pFuel->YearField());
    const auto click = [&](int nId) {
        QWidget* pButton = FindControl(pFuel, nId);
        // The click goes through the frame's window handle at the button's centre, mapped into
        // frame coordinates, rather than calling click(), so the emptied field loses focus first.
        QTest::mouseClick(m_pFrame->windowHandle(), Qt::LeftButton, {},
                          pButton->mapTo(m_pFrame.get(), pButton->rect().center()));
        Settle();
    };
    QPointer<CFMPFUEL> pGuard(pFuel);
    click(IDC_CLOSE);
    EXPECT_TRUE(pGuard.isNull());
    EXPECT_TRUE(m_ui.m_messages.empty()) << m_ui.MessageTexts().front();

    // Open again: a year out of range is refused by Prepare, with the range named.
    ChooseRootData(QStringLiteral("Energy Balance - Fuels"));
    pFuel = dynamic_cast<CFMPFUEL*>(m_pFrame->OpenForm("CFMPFUEL"));
    ASSERT_NE(pFuel, nullptr);
    TypeInto(pFuel->YearField(), "2101");
    // Prepare refuses 2101 with the range named and writes no rows.
    click(CFMPFUEL::kPrepareButton);
    EXPECT_EQ(m_ui.MessageTexts(), Texts{kOutOfRange});
    EXPECT_EQ(Value("SELECT COUNT(*) FROM EB_f_statistic"), "0");

    m_ui.Clear();
    // The program's starting year 2024 is accepted: 25 rows are written, it becomes the chosen
    // year, and the grid shows them.
    TypeInto(pFuel->YearField(), "2024");
    Click(pFuel, CFMPFUEL::kPrepareButton);
    EXPECT_TRUE(m_ui.m_messages.empty());
    EXPECT_EQ(Value("SELECT COUNT(*) FROM EB_f_statistic WHERE year = '2024'"), "25");
    EXPECT_EQ(pFuel->YearList().currentText(), "2024");
    EXPECT_EQ(pFuel->m_Grid.Model().RowCount(), 25);
}

}  // namespace
