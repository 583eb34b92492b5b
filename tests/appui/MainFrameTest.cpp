/*
 * Drives the Kestrova main window through its commands against a test home that holds the demo
 * inventories. The scripted interaction in m_ui answers every question: file prompts and yes/no
 * questions take their answers from queues that are filled before the action that asks, and the
 * messages and questions shown are read back afterwards. MainFrameTest adds to MainWindowTest a
 * Start that records URL opens instead of reaching the desktop, and helpers that find menu-bar
 * items, read command enabling, open the emissions form and press form buttons. Each test starts
 * the frame first, then issues commands through OnCommand and finds the form windows they open by
 * their key through OpenForm.
 */
#include <clocale>
#include <filesystem>
#include <regex>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "CFMPCALC1.h"
#include "CFMPCALCF.h"
#include "CFMPCALCN.h"
#include "CFMPCALCX.h"
#include "CMDaoDatabase.h"
#include "CMDaoRecordset.h"
#include "CMGrid.h"
#include "CMGridFrm.h"
#include "CMHeader.h"
#include "CommandIds.h"
#include "DesktopOpener.h"
#include "CrfXml.h"
#include "ExcelConnection.h"
#include "NfrWorkbook.h"
#include "FormTemplates.h"
#include "FormUi.h"
#include "GridCsv.h"
#include "IniFile.h"
#include "KestrovaApp.h"
#include "MainFrame.h"
#include "NotationKey.h"
#include "ResourceIds.h"
#include "ScriptedInteraction.h"
#include "TableAllWindow.h"
#include "TableFormWindow.h"
#include "MainWindowTest.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// A program home with the built auxiliary database and a copy of the demo inventories; the
// main window over it, with every message and question recorded.
class MainFrameTest : public MainWindowTest {
protected:
    // Starts the program; the remembered database (none when empty) is opened at start-up.
    // What View Log file and Help open is recorded instead of reaching the desktop.
    void Start(const std::string& strRemembered = "")
    {
        MainWindowTest::Start(strRemembered);
        // Every URL open appends its local path to m_opened and reports success, so tests can
        // check what would have reached the desktop.
        m_pFrame->m_openUrl = [this](const QUrl& url) {
            m_opened.push_back(url.toLocalFile().toStdString());
            return true;
        };
    }

    // Matches the exact action text, mnemonic '&' included. On a miss it records a failure and
    // returns a fresh QAction owned by the frame, so callers can still dereference the result.
    QAction* MenuBarItem(const QString& strText)
    {
        for (QAction* pAction : m_pFrame->menuBar()->actions())
            if (pAction->text() == strText)
                return pAction;
        ADD_FAILURE() << strText.toStdString();
        return new QAction(m_pFrame.get());
    }

    bool Enabled(int nId) { return m_pFrame->Action(nId)->isEnabled(); }

    CFMPCALCN& OpenEmissions()
    {
        // The form is looked up by its key "CFMPCALCN" after the command has run.
        EXPECT_TRUE(m_pFrame->OnCommand(ID_REPORT_EMISSIONS));
        auto* pForm = dynamic_cast<CFMPCALCN*>(m_pFrame->OpenForm("CFMPCALCN"));
        EXPECT_NE(pForm, nullptr);
        return *pForm;
    }

    // Asserts that the button exists and is enabled before clicking, so pressing a disabled button
    // fails the test instead of doing nothing; a failed ASSERT returns only from this helper.
    static void Click(QWidget* pForm, int nId)
    {
        auto* pButton = qobject_cast<QPushButton*>(FindControl(pForm, nId));
        ASSERT_NE(pButton, nullptr) << nId;
        ASSERT_TRUE(pButton->isEnabled()) << nId;
        pButton->click();
    }

    // Local file paths passed to m_openUrl, in call order.
    std::vector<std::string> m_opened;
};

TEST_F(MainFrameTest, CaptionAndEnablingFollowTheOpenDatabase)
{
    Start();
    // Without a database the caption ends in an empty file name.
    EXPECT_EQ(m_pFrame->windowTitle(), "Kestrova  File: ");
    EXPECT_TRUE(Enabled(ID_FILE_OPEN_DATABASE));
    EXPECT_FALSE(Enabled(ID_FILE_CLOSE_DATABASE));
    EXPECT_FALSE(Enabled(ID_REPORT_EMISSIONS));
    EXPECT_FALSE(Enabled(ID_REPORT_NFR));
    EXPECT_TRUE(Enabled(ID_APP_ABOUT));
    // OnCommand returns false for a disabled command and opens no form.
    EXPECT_FALSE(m_pFrame->OnCommand(ID_REPORT_EMISSIONS));  // a disabled command does nothing
    EXPECT_EQ(m_pFrame->OpenForm("CFMPCALCN"), nullptr);

    // Open database: the caption names the file, the report commands come on.
    const std::string strV4 = m_home.File("inventory_v4.db");
    m_ui.m_fileChoices.push_back(strV4);
    ASSERT_TRUE(m_pFrame->OnCommand(ID_FILE_OPEN_DATABASE));
    EXPECT_EQ(m_pFrame->windowTitle().toStdString(), "Kestrova  File: " + strV4);
    // m_strCY holds the inventory year while a database is open and "----" once it is closed.
    EXPECT_EQ(m_pApp->m_strCY, "2024");
    EXPECT_TRUE(Enabled(ID_FILE_CLOSE_DATABASE));
    EXPECT_TRUE(Enabled(ID_REPORT_EMISSIONS));
    EXPECT_TRUE(Enabled(ID_REPORT_NFR));
    // Forms without a window yet are shown disabled, never as commands that do nothing.
    EXPECT_TRUE(Enabled(ID_REPORT_FUELS));
    EXPECT_TRUE(Enabled(ID_REPORT_XML));
    for (int nId : {ID_ROOT_POLLUTANTS, ID_ROOT_CRF_CATEGORIES, ID_ROOT_SNAP_LINK, ID_ROOT_NMVOC, ID_ROOT_ENERGY_BALANCE,
                    ID_ROOT_UNECE_NEM, ID_REPORT_LCP, ID_REPORT_IPPC, ID_REPORT_NACE})
        EXPECT_TRUE(Enabled(nId)) << nId;

    // A version 3 database keeps the plant reports off; menu 128 has no Edit item or Window popup.
    m_ui.m_fileChoices.push_back(m_home.File("inventory_v3.db"));
    ASSERT_TRUE(m_pFrame->OnCommand(ID_FILE_OPEN_DATABASE));
    EXPECT_EQ(m_ui.MessageTexts().back(), "Older version of database. Not all reports are available.");
    EXPECT_TRUE(Enabled(ID_REPORT_EMISSIONS));
    EXPECT_FALSE(MenuBarItem("&Window")->isVisible());
    EXPECT_FALSE(MenuBarItem("&Edit")->isVisible());

    ASSERT_TRUE(m_pFrame->OnCommand(ID_FILE_CLOSE_DATABASE));
    EXPECT_EQ(m_pFrame->windowTitle(), "Kestrova  File: ");
    EXPECT_EQ(m_pApp->m_strCY, "----");
    EXPECT_FALSE(Enabled(ID_REPORT_EMISSIONS));
}

TEST_F(MainFrameTest, AFailedOpenKeepsTheOpenInventoryWithItsTitleAndYear)
{
    const std::string strV4 = m_home.File("inventory_v4.db");
    Start(strV4);
    ASSERT_EQ(m_pFrame->windowTitle().toStdString(), "Kestrova  File: " + strV4);
    // The text file can be neither kind of database, so the open fails with exactly one message
    // quoting its path.
    WriteFile(m_home.File("notes.txt"), "a list of things to do, not a database\n");
    m_ui.m_fileChoices.push_back(m_home.File("notes.txt"));
    ASSERT_TRUE(m_pFrame->OnCommand(ID_FILE_OPEN_DATABASE));
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{"\"" + m_home.File("notes.txt") +
                                                            "\" is not a Kestrova inventory database (it is neither a "
                                                            "SQLite nor an Access database)."});
    // The title, year, open database and enabling all stay those of the v4 inventory.
    EXPECT_EQ(m_pFrame->windowTitle().toStdString(), "Kestrova  File: " + strV4);
    EXPECT_EQ(m_pApp->m_strCY, "2024");
    EXPECT_TRUE(m_pApp->theInventoryDb.IsOpen());
    EXPECT_TRUE(Enabled(ID_REPORT_EMISSIONS));
    EXPECT_TRUE(Enabled(ID_FILE_CLOSE_DATABASE));
}

TEST_F(MainFrameTest, RootDataImportedFromAccessAreUsedAtOnce)
{
    // The current file loses its table titles; the imported root data have them.
    Start();
    // Emptying Table_text inside a committed transaction gives the import something it must
    // visibly restore.
    m_pApp->theAuxDb.BeginTrans();
    m_pApp->theAuxDb.Execute("DELETE FROM Table_text");
    m_pApp->theAuxDb.CommitTrans();
    // Counts the rows of Table_text; VariantToString turns the count into text, so it compares
    // with "0".
    const auto Titles = [this] {
        CMDaoRecordset rs(m_pApp->theAuxDb);
        rs.Open("SELECT count(*) FROM Table_text");
        std::string strCount;
        CMDaoRecordset::VariantToString(rs.GetFieldValue(0), strCount);
        return strCount;
    };
    ASSERT_EQ(Titles(), "0");

    EXPECT_TRUE(Enabled(ID_FILE_IMPORT_AUX));
    // The file prompt of the import answers with the fixture database.
    m_ui.m_fileChoices.push_back(std::string(KESTROVA_FIXTURE_DIR) + "/jet/Kestrova_III.mdb");
    ASSERT_TRUE(m_pFrame->OnCommand(ID_FILE_IMPORT_AUX));
    ASSERT_FALSE(m_ui.MessageTexts().empty());
    EXPECT_NE(m_ui.MessageTexts().back().find("The program uses it from now on."), std::string::npos)
        << m_ui.MessageTexts().back();
    EXPECT_TRUE(m_pApp->theAuxDb.IsOpen());
    // The count read through theAuxDb is no longer 0 right after the import, without a restart.
    EXPECT_NE(Titles(), "0");
}

TEST_F(MainFrameTest, GwpSetDialogKeepsTheChoiceForTheFormsOpenedAfterIt)
{
    Start(m_home.File("inventory_v4.db"));
    // Opens the dialog, picks a radio button by name, presses the given standard button, then lets
    // events run so the closed dialog is gone; an ASSERT in here returns only from this lambda.
    auto choose = [this](const char* pszButton, QDialogButtonBox::StandardButton button) {
        ASSERT_TRUE(m_pFrame->OnCommand(ID_ROOT_GWP_SET));
        auto* pDialog = m_pFrame->findChild<QDialog*>("dialog_gwp");
        ASSERT_NE(pDialog, nullptr);
        auto* pRadio = pDialog->findChild<QRadioButton*>(pszButton);
        ASSERT_NE(pRadio, nullptr) << pszButton;
        pRadio->click();
        pDialog->findChild<QDialogButtonBox*>()->button(button)->click();
        Settle();
        EXPECT_EQ(m_pFrame->findChild<QDialog*>("dialog_gwp"), nullptr) << "the dialog closes";
    };
    // The dialog starts at the set in use; Cancel changes nothing.
    ASSERT_TRUE(m_pFrame->OnCommand(ID_ROOT_GWP_SET));
    auto* pFirst = m_pFrame->findChild<QDialog*>("dialog_gwp");
    ASSERT_NE(pFirst, nullptr);
    // The first dialog starts on the set in use and is closed by reject before the dialogs opened
    // through the lambda.
    EXPECT_TRUE(pFirst->findChild<QRadioButton*>("gwp_inventory")->isChecked());
    pFirst->reject();
    Settle();
    choose("gwp_ar4", QDialogButtonBox::Cancel);
    EXPECT_EQ(m_pApp->GwpSetInUse(), GwpSet::Inventory);
    // Cancel leaves the set in use and writes nothing to the settings file.
    EXPECT_EQ(IniFile::ReadString(m_pApp->SettingsPath(), "LOKAL", "GWP"), "");

    choose("gwp_ar5", QDialogButtonBox::Ok);
    EXPECT_EQ(m_pApp->GwpSetInUse(), GwpSet::Ar5);
    // Ok applies AR5 at once and stores "ar5" under LOKAL/GWP.
    EXPECT_EQ(IniFile::ReadString(m_pApp->SettingsPath(), "LOKAL", "GWP"), "ar5");
    EXPECT_TRUE(m_ui.m_messages.empty());

    // A calculation form opened now calculates with AR5; the command waits until it is closed.
    CFMPCALCN& form = OpenEmissions();
    // The form takes the set that is in use when it opens, and the GWP command stays disabled
    // while the form is open.
    EXPECT_EQ(form.Engine().Lists().m_gwpSet, GwpSet::Ar5);
    EXPECT_FALSE(Enabled(ID_ROOT_GWP_SET));
}

TEST_F(MainFrameTest, EnergyBalanceCommandOpensOnlyItsOwnForm)
{
    Start();
    ASSERT_TRUE(m_pFrame->OnCommand(ID_ROOT_ENERGY_BALANCE));
    Settle();
    EXPECT_NE(m_pFrame->OpenForm("CFMPFUEL"), nullptr);
    // Exactly one MDI window exists, the one for CFMPCALCN.
    EXPECT_EQ(m_pFrame->MdiClient().subWindowList().size(), 1);
}

TEST_F(MainFrameTest, EmissionsFormCalculatesAndOpensItsTableBeforeClosing)
{
    const std::string strV4 = m_home.File("inventory_v4.db");
    Start(strV4);
    ASSERT_TRUE(m_pApp->theInventoryDb.IsOpen());
    CFMPCALCN& form = OpenEmissions();

    // The form window: title, caption, menu 129 state, database commands off while it is open.
    EXPECT_EQ(form.windowTitle(), "Reports - UNFCCC 1999");
    EXPECT_EQ(qobject_cast<QLabel*>(FindControl(&form, IDC_CAPTION))->text(), "Emissions (by SNAP) ");
    // The frame's caption puts the active form's title between "Kestrova - " and the file.
    EXPECT_EQ(m_pFrame->windowTitle().toStdString(), "Kestrova - Reports - UNFCCC 1999  File: " + strV4);
    EXPECT_FALSE(Enabled(ID_FILE_OPEN_DATABASE));
    EXPECT_FALSE(Enabled(ID_FILE_CLOSE_DATABASE));
    EXPECT_FALSE(Enabled(ID_FILE_IMPORT_AUX));
    EXPECT_TRUE(MenuBarItem("&Window")->isVisible());
    EXPECT_TRUE(MenuBarItem("&Edit")->isVisible());
    EXPECT_FALSE(m_pFrame->Action(ID_REPORT_COUNTRY_PROFILE)->isVisible());
    // These controls stay disabled until a calculation has results, and are enabled after it.
    for (int nId : {1068, 1060, 1062, 1064, 1044, 1066, CFMPCALCN::kAllSectors})
        EXPECT_FALSE(FindControl(&form, nId)->isEnabled()) << nId;

    // Before Calculate the grid has only its header: "SNAP" and the report's pollutants.
    CMGridModel& grid = form.m_Grid.Model();
    EXPECT_EQ(grid.RowCount(), 0);
    // ColumnTitles comes from the engine and exists before any calculation; only the rows are
    // missing.
    const std::vector<std::string> titles = form.Engine().ColumnTitles();
    ASSERT_GT(titles.size(), 1u);
    EXPECT_EQ(titles[0], "SNAP");

    // The same command again only brings the window to the front.
    EXPECT_TRUE(m_pFrame->OnCommand(ID_REPORT_EMISSIONS));
    // Still one MDI window: the repeated command brought the open form forward.
    EXPECT_EQ(m_pFrame->MdiClient().subWindowList().size(), 1);

    Click(&form, IDC_CALCULATE);
    ASSERT_TRUE(form.Engine().HasResults());
    // The progress bar is back at 0 once the calculation ends.
    EXPECT_EQ(form.ProgressBar()->value(), 0);
    for (int nId : {1068, 1060, 1062, 1064, 1044, 1066, CFMPCALCN::kAllSectors})
        EXPECT_TRUE(FindControl(&form, nId)->isEnabled()) << nId;

    // The grid shows what a calculation of its own over the same databases gives.
    ScriptedInteraction otherUi;
    CalculationEngine reference(CalcVariant::Crf, m_pApp->theInventoryDb, m_pApp->theAuxDb, m_pApp->theProgramDir,
                                otherUi);
    ASSERT_TRUE(reference.LoadReferenceLists());
    CMGridModel referenceGrid;
    reference.BuildGridColumns(referenceGrid);
    reference.AttachGrid(&referenceGrid);
    ASSERT_TRUE(reference.Calculate());
    // Comparing both grids as CSV checks every cell and column the form shows.
    EXPECT_EQ(GridToCsv(grid), GridToCsv(referenceGrid));
    ASSERT_GT(grid.RowCount(), 1);
    EXPECT_EQ(grid.GetCellText(0, 1), "Total:");
    EXPECT_FALSE(grid.GetCellText(0, 2).empty());

    // Sector2 with "TableIIs1": the CRF table window over this calculation, with its XML button.
    auto* pList = qobject_cast<QComboBox*>(FindControl(&form, 1059));
    // Choosing "TableIIs1" and pressing 1060 opens the window keyed "table 2IIs1", whose engine
    // reports the table id "2IIs1".
    pList->setCurrentText(QStringLiteral("TableIIs1"));
    Click(&form, 1060);
    auto* pTable = dynamic_cast<CTableFormWindow*>(m_pFrame->OpenForm("table 2IIs1"));
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->Engine().TableId(), "2IIs1");
    EXPECT_NE(FindControl(pTable, IDC_XML), nullptr);
    EXPECT_GT(pTable->m_Grid.Model().RowCount(), 0);
    // The window's grid shows the engine's own grid model, not a copy of it.
    EXPECT_EQ(&pTable->m_Grid.Model(), &pTable->Engine().Grid());
    EXPECT_EQ(m_pFrame->windowTitle().toStdString(),
              "Kestrova - " + pTable->windowTitle().toStdString() + "  File: " + strV4);

    // XML into a new file: the table's records inside the document frame.
    const std::string strXml = m_home.File("crf.xml");
    m_ui.m_fileChoices.push_back(strXml);
    // Answers the window's question about an existing file with false.
    pTable->m_askExistingFile = [] { return std::optional<bool>(false); };
    m_ui.m_messages.clear();
    Click(pTable, IDC_XML);
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{"Export into XML file was successful: 182 records written to " +
                                                            strXml + "."});
    const std::string strWritten = ReadFile(strXml);
    // rfind with position 0 checks that the written file starts with the XML head.
    EXPECT_EQ(strWritten.rfind(CrfXmlHead(), 0), 0u);
    EXPECT_NE(strWritten.find("<Record"), std::string::npos) << strWritten.substr(0, 400);

    // Copy (Ctrl+C) in the focused grid goes to the clipboard through the Edit command.
    m_pFrame->activateWindow();
    // Key events need an active window, so the frame is activated and awaited before Shift+Down
    // selects a block in the grid.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame.get()));
    pTable->m_Grid.setFocus();
    QTest::keyClick(&pTable->m_Grid, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_TRUE(pTable->m_Grid.Model().HasBlock());
    QApplication::clipboard()->clear();
    // Refreshing the command states first enables Copy for the new block; OnCommand would refuse
    // it while disabled.
    m_pFrame->UpdateCommandUI();
    ASSERT_TRUE(m_pFrame->OnCommand(ID_EDIT_COPY));
    EXPECT_FALSE(QApplication::clipboard()->text().isEmpty());

    // The calculation form refuses to close while the table reads it.
    m_pFrame->MdiClient().setActiveSubWindow(m_pFrame->MdiClient().subWindowList().front());
    m_ui.m_messages.clear();
    Click(&form, IDC_CLOSE);
    Settle();
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{"Close Detail!"});
    ASSERT_NE(m_pFrame->OpenForm("CFMPCALCN"), nullptr);
    // The refusal shows "Close Detail!" and brings the table window to the front.
    EXPECT_EQ(static_cast<CChildFrame*>(m_pFrame->MdiClient().activeSubWindow())->Form(), pTable);

    // The title-bar close of a form window does nothing; the form's Close button closes it.
    m_pFrame->MdiClient().activeSubWindow()->close();
    Settle();
    ASSERT_NE(m_pFrame->OpenForm("table 2IIs1"), nullptr);
    Click(pTable, IDC_CLOSE);
    Settle();
    EXPECT_EQ(m_pFrame->OpenForm("table 2IIs1"), nullptr);
    // With the table window gone the form closes, and the database commands and the plain title
    // return.
    Click(&form, IDC_CLOSE);
    Settle();
    EXPECT_EQ(m_pFrame->OpenForm("CFMPCALCN"), nullptr);
    EXPECT_TRUE(Enabled(ID_FILE_CLOSE_DATABASE));
    EXPECT_EQ(m_pFrame->windowTitle().toStdString(), "Kestrova  File: " + strV4);
}

// A calculation that stops tells the user why in a message box, whatever stopped it, and the
// form keeps its empty grid and disabled table buttons.
TEST_F(MainFrameTest, EveryStopOfACalculationShowsItsReason)
{
    const std::string strV4 = m_home.File("inventory_v4.db");
    CMDaoDatabase inventory;
    std::string strError;
    ASSERT_TRUE(inventory.Open(strV4, strError)) << strError;
    // Selects the row with the smallest rowid, so each update below changes the same single rate.
    const std::string strFirstRate = "rowid = (SELECT MIN(rowid) FROM As_rates)";
    // The change is made through a connection of the test's own before Start, so the program reads
    // the altered file.
    inventory.Execute("UPDATE As_rates SET nuts_id = 'ZZ' WHERE " + strFirstRate);
    Start(strV4);
    CFMPCALCN& form = OpenEmissions();

    m_ui.m_messages.clear();
    Click(&form, IDC_CALCULATE);
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText, "Unknown NUTS ZZ for activity rate.");
    EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Error");
    EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Stop);

    // A text in a column of numbers, read before as its leading digit.
    inventory.Execute("UPDATE As_rates SET nuts_id = (SELECT MIN(nuts_id) FROM As_rates WHERE nuts_id <> 'ZZ'), "
                      "asrat_val = '1,5' WHERE " + strFirstRate);
    m_ui.m_messages.clear();
    Click(&form, IDC_CALCULATE);
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    // Only the first 30 and last 39 characters are compared; the text between them is left
    // unchecked.
    EXPECT_EQ(m_ui.m_messages[0].m_strText.substr(0, 30), "Value '1,5' of asrat_val in As");
    EXPECT_EQ(m_ui.m_messages[0].m_strText.substr(m_ui.m_messages[0].m_strText.size() - 39),
              "is not a number. Terminate calculation.");
    // The stopped calculation leaves no results, an empty grid and the table button disabled.
    EXPECT_FALSE(form.Engine().HasResults());
    EXPECT_EQ(form.m_Grid.Model().RowCount(), 0);
    EXPECT_FALSE(FindControl(&form, 1068)->isEnabled());
    inventory.Close();
}

TEST_F(MainFrameTest, ExitAsksOnlyWhileAFormIsActive)
{
    Start(m_home.File("inventory_v4.db"));
    OpenEmissions();
    // The yes/no queue answers the exit question: false keeps the program running with its
    // databases open.
    m_ui.m_yesNoAnswers.push_back(false);
    ASSERT_TRUE(m_pFrame->OnCommand(ID_APP_EXIT));
    ASSERT_EQ(m_ui.m_questions.size(), 1u);
    EXPECT_EQ(m_ui.m_questions[0].m_strText, "Do you want to quit this application?");
    EXPECT_TRUE(m_pFrame->isVisible());
    EXPECT_TRUE(m_pApp->theAuxDb.IsOpen());

    m_ui.m_yesNoAnswers.push_back(true);
    ASSERT_TRUE(m_pFrame->OnCommand(ID_APP_EXIT));
    // Yes hides the frame, closes both databases and removes every MDI window.
    EXPECT_FALSE(m_pFrame->isVisible());
    EXPECT_FALSE(m_pApp->theAuxDb.IsOpen());
    EXPECT_FALSE(m_pApp->theInventoryDb.IsOpen());
    EXPECT_TRUE(m_pFrame->MdiClient().subWindowList().isEmpty());
}

TEST_F(MainFrameTest, AllSectorsExportsTheTickedTablesAndKeepsTheTicks)
{
    Start(m_home.File("inventory_v4.db"));
    CFMPCALCN& form = OpenEmissions();
    Click(&form, IDC_CALCULATE);
    Click(&form, CFMPCALCN::kAllSectors);
    auto* pAll = dynamic_cast<CTableAllWindow*>(m_pFrame->OpenForm("table All"));
    ASSERT_NE(pAll, nullptr);
    // Captures pAll by reference, so after pAll is reassigned below it reads the boxes of the
    // reopened window.
    auto box = [&](int nId) { return qobject_cast<QCheckBox*>(FindControl(pAll, nId)); };
    EXPECT_FALSE(box(1073)->isChecked());
    box(1073)->setChecked(true);  // Table1s
    box(1078)->setChecked(true);  // TableIIs1

    const std::string strXml = m_home.File("all.xml");
    m_ui.m_fileChoices.push_back(strXml);
    Click(pAll, CTableAllWindow::kXmlButton);
    // One message reports the count of records written across both ticked tables.
    EXPECT_EQ(m_ui.MessageTexts().back(), "Export into XML file was successful: 357 records written to " + strXml + ".");
    // The same records as the two single-table forms build over this calculation.
    std::string strExpected;
    // Builds each ticked table's records with a CFMPTABLE of its own over the form's results and
    // appends them to strExpected in the order of the ticks.
    for (const char* pszId : {"1s", "2IIs1"}) {
        CFMPTABLE table(SourceOf(form.Engine()), pszId, m_pApp->theAuxDb, m_pApp->theInventoryDb,
                        m_pApp->theProgramDir, m_ui);
        table.m_strYear = m_pApp->m_strCY;
        table.m_bAutoRun = false;
        ASSERT_TRUE(table.InitForm() && table.Calculate());
        ASSERT_TRUE(table.BuildXmlRecords(strExpected));
    }
    ASSERT_FALSE(strExpected.empty());
    // The records carry the time of their making, to the second: the export and the records
    // built here may fall on two sides of a second, so the times are left out of the comparison.
    const auto withoutTimes = [](const std::string& strText) {
        // Blanks every LastModified value so that records made in different seconds compare equal.
        return std::regex_replace(strText, std::regex("LastModified=\"[^\"]*\""), "LastModified=\"\"");
    };
    const std::string strWritten = ReadFile(strXml);
    const std::string strExpectedRecords = withoutTimes(strExpected);
    // Looks for the first 200 characters of the expected records, from the first "<Record", inside
    // the written file.
    EXPECT_NE(withoutTimes(strWritten).find(strExpectedRecords.substr(strExpectedRecords.find("<Record"), 200)),
              std::string::npos);
    // This size check uses the texts with their times, so it holds only while every time has the
    // same length in both.
    EXPECT_EQ(strWritten.size(), CrfXmlHead().size() + strExpected.size() + std::string(kCrfXmlTail).size());

    // The ticks outlive the window: closed and opened again, the boxes show them.
    Click(pAll, IDC_CLOSE);
    Settle();
    ASSERT_EQ(m_pFrame->OpenForm("table All"), nullptr);
    // The boxes of the new window must show the ticks set in the closed one.
    Click(&form, CFMPCALCN::kAllSectors);
    pAll = dynamic_cast<CTableAllWindow*>(m_pFrame->OpenForm("table All"));
    ASSERT_NE(pAll, nullptr);
    EXPECT_TRUE(box(1073)->isChecked());
    EXPECT_TRUE(box(1078)->isChecked());
    EXPECT_FALSE(box(1077)->isChecked());
}

TEST_F(MainFrameTest, ExitWithoutAFormAsksNothing)
{
    Start();
    ASSERT_TRUE(m_pFrame->OnCommand(ID_APP_EXIT));
    // Without an active form, exit hides the frame and closes the auxiliary database without
    // asking.
    EXPECT_TRUE(m_ui.m_questions.empty());
    EXPECT_FALSE(m_pFrame->isVisible());
    EXPECT_FALSE(m_pApp->theAuxDb.IsOpen());
}

TEST_F(MainFrameTest, NfrFormOpensItsTables)
{
    Start(m_home.File("inventory_v4.db"));
    ASSERT_TRUE(m_pFrame->OnCommand(ID_REPORT_NFR));
    auto* pForm = dynamic_cast<CFMPCALC1*>(m_pFrame->OpenForm("CFMPCALC1"));
    ASSERT_NE(pForm, nullptr);
    EXPECT_EQ(pForm->windowTitle(), "Reports - NFR");
    Click(pForm, IDC_CALCULATE);
    ASSERT_TRUE(pForm->Engine().HasResults());
    EXPECT_EQ(pForm->m_Grid.Model().GetCellText(0, 1), "Total:");
    // Button 1083 opens "table 1A" and button 1085 opens "table 2B".
    Click(pForm, 1083);
    auto* pTable = dynamic_cast<CTableFormWindow*>(m_pFrame->OpenForm("table 1A"));
    ASSERT_NE(pTable, nullptr);
    EXPECT_GT(pTable->m_Grid.Model().RowCount(), 0);
    Click(pForm, 1085);
    auto* pFuelTable = dynamic_cast<CTableFormWindow*>(m_pFrame->OpenForm("table 2B"));
    ASSERT_NE(pFuelTable, nullptr);
    // Both kinds of NFR table form are dialog 279: the static "NFR table" (the table's title is
    // the window's caption), "&Close" and "&Excel".
    for (CTableFormWindow* pWindow : {pTable, pFuelTable}) {
        EXPECT_EQ(pWindow->TemplateId(), CTableFormWindow::kNfrTemplateId);
        EXPECT_EQ(qobject_cast<QLabel*>(FindControl(pWindow, IDC_CAPTION))->text(), "NFR table");
        EXPECT_EQ(qobject_cast<QPushButton*>(FindControl(pWindow, IDC_CLOSE))->text(), "&Close");
        EXPECT_EQ(qobject_cast<QPushButton*>(FindControl(pWindow, IDC_EXCEL))->text(), "&Excel");
        EXPECT_NE(pWindow->windowTitle(), "NFR table");
    }

    // Excel of table 1A into a new workbook made from the template: the cells of the NFR_Excel
    // mapping hold the numbers behind the grid's cells times their factor.
    fs::create_directories(m_home.File("ExcelDir"));
    fs::copy_file(fs::path(KESTROVA_BUILD_HOME_DIR) / "ExcelDir" / "NFRsheets.xlsx", m_home.File("ExcelDir/NFRsheets.xlsx"));
    const std::string strBook = m_home.File("nfr.xlsx");
    m_ui.m_fileChoices.push_back(strBook);
    pTable->m_askExistingFile = [] { return std::optional<bool>(false); };
    Click(pTable, IDC_EXCEL);
    ASSERT_TRUE(fs::exists(strBook)) << testing::PrintToString(m_ui.MessageTexts());

    ExcelConnection book;
    std::string strError;
    ASSERT_TRUE(book.Open(strBook, strError)) << strError;
    CMDaoRecordset rs(m_pApp->theAuxDb);
    // Each NFR_Excel row maps a grid cell (row, col) to a worksheet cell (sheet, exrow, excol)
    // with a factor koef; rows are counted from 1, so 1 is subtracted for the grid.
    rs.Open("SELECT row,col,sheet,exrow,excol,koef FROM NFR_Excel WHERE table_id='1A' ORDER BY sheet");
    int nChecked = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const int nRow = std::stoi(rs.GetFieldText(0)) - 1;
        const int nColumn = std::stoi(rs.GetFieldText(1));
        const std::string strText = pTable->m_Grid.Model().GetCellText(nRow, nColumn);
        // Empty grid cells are not written, so they are skipped.
        if (strText.empty())
            continue;
        const std::optional<double> dNumber = pTable->m_Grid.Model().GetCellValue(nRow, nColumn);
        ASSERT_TRUE(book.SelectWorksheet(rs.GetFieldText(2), strError)) << strError;
        XlsxCellValue value;
        ASSERT_TRUE(book.CellValue(std::stoi(rs.GetFieldText(3)), std::stoi(rs.GetFieldText(4)), value, strError));
        if (!dNumber) {
            // A cell without a number holds its notation key, written as text.
            EXPECT_EQ(GridCellNotationKey(pTable->m_Grid.Model(), nRow, nColumn), strText);
            EXPECT_EQ(value.m_kind, XlsxCellValue::Kind::Text) << strText;
            EXPECT_EQ(value.m_strText, strText);
            continue;
        }
        // A number is written times its factor: a grid value of 2.5 with koef 1000 must read 2500
        // in the workbook.
        EXPECT_DOUBLE_EQ(value.m_dNumber, *dNumber * std::stod(rs.GetFieldText(5))) << strText;
        ++nChecked;
    }
    // At least one mapped cell held a number, so the loop checked more than text cells.
    EXPECT_GT(nChecked, 0);
    const std::string strNote = "Table 1A was written into the workbook " + strBook + ".";
    EXPECT_EQ(m_ui.MessageTexts().back(), strNote);
    EXPECT_EQ(m_pFrame->statusBar()->currentMessage().toStdString(), strNote);

    // A second Excel press asks before writing into the workbook chosen before: No chooses
    // another one, Yes writes the first again.
    m_ui.m_questions.clear();
    const std::string strOther = m_home.File("nfr-other.xlsx");
    m_ui.m_yesNoAnswers = {false};
    m_ui.m_fileChoices.push_back(strOther);
    Click(pTable, IDC_EXCEL);
    ASSERT_EQ(m_ui.m_questions.size(), 1u);
    EXPECT_EQ(m_ui.m_questions[0].m_strText,
              "Write table 1A into the workbook " + strBook + " chosen before?\n\nNo chooses the workbook anew.");
    EXPECT_TRUE(fs::exists(strOther));
    EXPECT_EQ(m_ui.MessageTexts().back(), "Table 1A was written into the workbook " + strOther + ".");
    m_ui.m_yesNoAnswers = {true};
    // Records the time so the next check can tell whether the file was written again; GE allows
    // for coarse file times.
    const auto modified = fs::last_write_time(strOther);
    Click(pTable, IDC_EXCEL);
    EXPECT_EQ(m_ui.m_questions.size(), 2u);
    // Yes writes without a new file prompt; the queue stays empty.
    EXPECT_TRUE(m_ui.m_fileChoices.empty());
    EXPECT_GE(fs::last_write_time(strOther), modified);
    EXPECT_EQ(m_ui.MessageTexts().back(), "Table 1A was written into the workbook " + strOther + ".");
}

TEST_F(MainFrameTest, FuelFormShowsFuelGroupSumsAndOpensItsTables)
{
    Start(m_home.File("inventory_v4.db"));
    ASSERT_TRUE(m_pFrame->OnCommand(ID_REPORT_FUELS));
    auto* pForm = dynamic_cast<CFMPCALCF*>(m_pFrame->OpenForm("CFMPCALCF"));
    ASSERT_NE(pForm, nullptr);
    // Control 1048 stays disabled until Calculate has run.
    EXPECT_FALSE(FindControl(pForm, 1048)->isEnabled());
    Click(pForm, IDC_CALCULATE);
    ASSERT_TRUE(pForm->Engine().HasResults());
    ASSERT_GT(pForm->m_Grid.Model().RowCount(), 0);
    EXPECT_NE(pForm->m_Grid.Model().GetCellText(0, 1), "Total:");  // this form has no total row
    // Button 1049 opens "table 1C".
    Click(pForm, 1049);
    auto* pTable = dynamic_cast<CTableFormWindow*>(m_pFrame->OpenForm("table 1C"));
    ASSERT_NE(pTable, nullptr);
    EXPECT_NE(FindControl(pTable, IDC_XML), nullptr);
    EXPECT_GT(pTable->m_Grid.Model().RowCount(), 0);
}

TEST_F(MainFrameTest, XmlFormAsksForItsTargetAndSavesTheInventoryXml)
{
    Start(m_home.File("inventory_v4.db"));
    ASSERT_TRUE(m_pFrame->OnCommand(ID_REPORT_XML));
    auto* pForm = dynamic_cast<CFMPCALCX*>(m_pFrame->OpenForm("CFMPCALCX"));
    ASSERT_NE(pForm, nullptr);
    EXPECT_EQ(qobject_cast<QPushButton*>(FindControl(pForm, IDC_CALCULATE))->text(), "&Calculate and Save");

    // Without a target file, Calculate only asks for one and computes nothing.
    Click(pForm, IDC_CALCULATE);  // no target yet
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{"Select XML file!"});
    EXPECT_FALSE(pForm->Engine().HasResults());

    const std::string strXml = m_home.File("inventory.xml");
    m_ui.m_fileChoices.push_back(strXml);
    // The target button's file prompt takes the queued path and shows it in the target edit.
    Click(pForm, CFMPCALCX::kTargetButton);
    EXPECT_EQ(qobject_cast<QLineEdit*>(FindControl(pForm, CFMPCALCX::kTargetEdit))->text().toStdString(), strXml);
    m_ui.m_messages.clear();
    Click(pForm, IDC_CALCULATE);
    ASSERT_TRUE(pForm->Engine().XmlWritten());
    EXPECT_EQ(pForm->m_Grid.Model().GetCellText(0, 1), "Total:");
    EXPECT_NE(ReadFile(strXml).find("style.xsl"), std::string::npos);
    // The user is told where the file went, in a message and in the status bar.
    const std::string strNote = "The inventory XML file " + strXml + " was written.";
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{strNote});
    EXPECT_EQ(m_pFrame->statusBar()->currentMessage().toStdString(), strNote);
}

TEST_F(MainFrameTest, LogHelpAboutAndTheBackground)
{
    Start();
    // The log opens in the program's own viewer, which says when there is no log yet; a second
    // View Log file reads it again, and the view stands at its end.
    ASSERT_TRUE(m_pFrame->OnCommand(ID_VIEW_LOG_FILE));
    CTextFileViewer* pLog = m_pFrame->LogViewer();
    ASSERT_NE(pLog, nullptr);
    EXPECT_TRUE(pLog->isVisible());
    EXPECT_EQ(pLog->Text().toStdString(),
              "The log file " + m_home.File("Kestrova.log") + " does not exist yet: every calculation writes it.");
    std::string strLog;
    // 300 lines make the text long enough for the scroll-to-end check below to mean something.
    for (int i = 1; i <= 300; ++i)
        strLog += "Unknown snap 0101" + std::to_string(i) + " for PS 7.\n";
    WriteFile(m_home.File("Kestrova.log"), strLog);
    ASSERT_TRUE(m_pFrame->OnCommand(ID_VIEW_LOG_FILE));
    // A second command reuses the same viewer and reads the file anew.
    EXPECT_EQ(m_pFrame->LogViewer(), pLog);
    EXPECT_TRUE(pLog->Text().toStdString() == strLog);
    auto* pLogText = pLog->findChild<QPlainTextEdit*>(QStringLiteral("viewer_text"));
    ASSERT_NE(pLogText, nullptr);
    EXPECT_TRUE(pLogText->isReadOnly());
    EXPECT_EQ(pLogText->verticalScrollBar()->value(), pLogText->verticalScrollBar()->maximum());
    // The log never goes through m_openUrl.
    EXPECT_TRUE(m_opened.empty());

    // Help: no manual in this home gives a message; with one, the desktop's browser opens it,
    // and where the desktop cannot, the program's own viewer shows it.
    ASSERT_TRUE(m_pFrame->OnCommand(ID_HELP_INDEX));
    // With no manual in the home, Help shows one message naming the path it looked for.
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{"Help file " + m_home.File("Kestrova_III_man.html") + " not found."});
    WriteFile(m_home.File("Kestrova_III_man.html"), "<html><body><h1>Kestrova manual</h1></body></html>");
    ASSERT_TRUE(m_pFrame->OnCommand(ID_HELP_INDEX));
    // With the manual present it goes to m_openUrl and no viewer is made.
    EXPECT_EQ(m_opened, std::vector<std::string>{m_home.File("Kestrova_III_man.html")});
    EXPECT_EQ(m_pFrame->ManualViewer(), nullptr);
    // An opener that reports failure makes Help fall back to the program's viewer, and no further
    // message is shown.
    m_pFrame->m_openUrl = [](const QUrl&) { return false; };
    ASSERT_TRUE(m_pFrame->OnCommand(ID_HELP_INDEX));
    ASSERT_NE(m_pFrame->ManualViewer(), nullptr);
    EXPECT_TRUE(m_pFrame->ManualViewer()->isVisible());
    EXPECT_EQ(m_pFrame->ManualViewer()->Text().trimmed().toStdString(), "Kestrova manual");
    ASSERT_EQ(m_ui.m_messages.size(), 1u);

    // Made without a parent, the box belongs to the unique_ptr; without the frame it has no
    // "program_home" label.
    std::unique_ptr<QDialog> pAbout(CMainFrame::CreateAboutBox(nullptr));
    EXPECT_EQ(pAbout->windowTitle(), "About Kestrova II");
    QStringList texts;
    for (QLabel* pLabel : pAbout->findChildren<QLabel*>())
        texts << pLabel->text();
    EXPECT_TRUE(texts.contains("Kestrova III Version 1.0 Beta rel. 2"));
    EXPECT_TRUE(texts.contains("Database version 4"));
    EXPECT_EQ(pAbout->findChild<QLabel*>("program_home"), nullptr);

    // Help > About names the program home in use.
    ASSERT_TRUE(m_pFrame->OnCommand(ID_APP_ABOUT));
    auto* pShown = m_pFrame->findChild<QDialog*>("dialog_100");
    ASSERT_NE(pShown, nullptr);
    auto* pHome = pShown->findChild<QLabel*>("program_home");
    ASSERT_NE(pHome, nullptr);
    // The about box opened through the command adds the home and how it was given.
    EXPECT_EQ(pHome->text().toStdString(), "Program home: " + m_home.Path() + " (from --home)");
    pShown->close();

    // For a 1024x768 view the picture starts at (112, 84); a 700x500 view starts it at (0, 0).
    EXPECT_EQ(CMdiClient::PictureOrigin(QSize(1024, 768)), QPoint(112, 84));
    // The CY rectangle lies from 700,20 to 779,49 past the picture's origin.
    EXPECT_EQ(CMdiClient::CyArea(QPoint(112, 84)), QRect(QPoint(812, 104), QPoint(891, 133)));
    EXPECT_EQ(CMdiClient::PictureOrigin(QSize(700, 500)), QPoint(0, 0));

    // The CY text is painted in blue inside its rectangle.
    m_ui.m_fileChoices.push_back(m_home.File("inventory_v4.db"));
    ASSERT_TRUE(m_pFrame->OnCommand(ID_FILE_OPEN_DATABASE));
    QWidget* pViewport = m_pFrame->MdiClient().viewport();
    // Resizing the viewport to 1024x768 makes its picture origin the one checked above.
    pViewport->resize(1024, 768);
    const QImage image = pViewport->grab().toImage();
    const QRect area = CMdiClient::CyArea(CMdiClient::PictureOrigin(pViewport->size()));
    int nBlue = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == QColor(0, 0, 255))
                ++nBlue;
    // More than 20 pure blue pixels inside the rectangle count as the painted text.
    EXPECT_GT(nBlue, 20);
}

}  // namespace

namespace {

// Help > Index with the program's own opener: the desktop gets the manual only when it has a
// program for HTML; otherwise the program's viewer shows it. The desktop is a folder of fake
// xdg-open and xdg-mime on PATH and a folder of application entries.
TEST_F(MainFrameTest, HelpIndexOpensTheViewerWhenTheDesktopHasNoProgramForTheManual)
{
    Start();
    // Uses the program's real desktop opener, so the scripts below decide the outcome.
    m_pFrame->m_openUrl = [](const QUrl& url) { return OpenWithDesktopHandler(url.toLocalFile()); };
    const std::string strManual = m_home.File("Kestrova_III_man.html");
    WriteFile(strManual, "<html><body><h1>Kestrova manual</h1></body></html>");
    const std::string strBin = m_home.File("bin");
    const std::string strApps = m_home.File("share/applications");
    const std::string strOpened = m_home.File("opened.txt");
    fs::create_directories(strBin);
    fs::create_directories(strApps);
    // The destructor restores the three variables when the test ends, even when an ASSERT returns
    // early.
    struct Environment {
        QByteArray m_path = qgetenv("PATH"), m_dataHome = qgetenv("XDG_DATA_HOME"), m_dataDirs = qgetenv("XDG_DATA_DIRS");
        ~Environment()
        {
            qputenv("PATH", m_path);
            qputenv("XDG_DATA_HOME", m_dataHome);
            qputenv("XDG_DATA_DIRS", m_dataDirs);
        }
    } saved;
    // PATH holds only the script folder, so xdg-open and xdg-mime resolve to the fakes or to
    // nothing.
    qputenv("PATH", QByteArray::fromStdString(strBin));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(m_home.File("share")));
    // XDG_DATA_DIRS points at a missing folder, so only share/applications under XDG_DATA_HOME can
    // hold the handler's entry.
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(m_home.File("none")));
    const auto writeScript = [&](const char* pszName, const std::string& strBody) {
        const std::string strPath = strBin + "/" + pszName;
        WriteFile(strPath, "#!/bin/sh\n" + strBody + "\n");
        // owner_all makes the script executable.
        fs::permissions(strPath, fs::perms::owner_all);
    };
    // The fake opener exits 0 whatever happens, as xdg-open does when it finds no browser.
    const std::string strOpener = "printf '%s' \"$1\" > '" + strOpened + "'\nexit 0";
    // Each case sets whether xdg-open exists, what xdg-mime answers, whether browser.desktop is
    // installed, and whether the desktop is expected to take the manual.
    const struct {
        const char* m_pszName;
        bool m_bOpener;
        const char* m_pszHandler;  // what xdg-mime answers
        bool m_bEntry;             // whether the handler's entry is installed
        bool m_bDesktopOpens;
    } cases[] = {
        {"no opener", false, "browser.desktop", true, false},
        {"no handler", true, "", false, false},
        {"handler not installed", true, "browser.desktop", false, false},
        {"handler installed", true, "browser.desktop", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        // Leftovers of the previous case are removed before this case sets up its own.
        fs::remove(strBin + "/xdg-open");
        fs::remove(strOpened);
        fs::remove(strApps + "/browser.desktop");
        if (c.m_bOpener)
            writeScript("xdg-open", strOpener);
        writeScript("xdg-mime", std::string("echo '") + c.m_pszHandler + "'");
        if (c.m_bEntry)
            WriteFile(strApps + "/browser.desktop", "[Desktop Entry]\nType=Application\nName=Browser\nExec=browser %u\n");
        // Hiding the viewer left by an earlier case makes the visibility checks below speak for
        // this case alone.
        if (m_pFrame->ManualViewer() != nullptr)
            m_pFrame->ManualViewer()->hide();

        ASSERT_TRUE(m_pFrame->OnCommand(ID_HELP_INDEX));
        if (c.m_bDesktopOpens) {
            // Polls for up to 5000 ms until the script has written a non-empty path.
            EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(strOpened) && fs::file_size(strOpened) > 0; }, 5000));
            EXPECT_EQ(ReadFile(strOpened), strManual);
            EXPECT_TRUE(m_pFrame->ManualViewer() == nullptr || !m_pFrame->ManualViewer()->isVisible());
        } else {
            ASSERT_NE(m_pFrame->ManualViewer(), nullptr);
            EXPECT_TRUE(m_pFrame->ManualViewer()->isVisible());
            EXPECT_EQ(m_pFrame->ManualViewer()->Text().trimmed().toStdString(), "Kestrova manual");
            EXPECT_FALSE(fs::exists(strOpened));
        }
    }
    // No case shows a message: the viewer fallback is silent.
    EXPECT_TRUE(m_ui.m_messages.empty()) << m_ui.MessageTexts().front();
}

TEST_F(MainFrameTest, FormWindowsUseTheirSpaceAndAreListedInTheWindowMenu)
{
    Start(m_home.File("inventory_v4.db"));
    m_pFrame->resize(1600, 1200);
    CFMPCALCN& form = OpenEmissions();
    auto* pWindow = static_cast<CChildFrame*>(m_pFrame->MdiClient().activeSubWindow());
    ASSERT_EQ(pWindow->Form(), &form);
    const QSize templateSize = form.TemplateSize();
    QWidget* pGrid = form.m_Grid.Frame();
    ASSERT_NE(pGrid, nullptr);
    const QSize gridAtTemplate = pGrid->size();
    QWidget* pClose = FindControl(&form, IDC_CLOSE);
    QWidget* pProgress = FindControl(&form, IDC_PROGRESS);

    // Maximised: the grid takes the room, Close stays at the bottom right, the progress bar
    // spans the grid, and no control leaves the window.
    pWindow->showMaximized();
    Settle();
    // dx and dy are how far the maximised form exceeds its template size.
    const int dx = form.width() - templateSize.width();
    const int dy = form.height() - templateSize.height();
    ASSERT_GT(dx, 300);
    ASSERT_GT(dy, 200);
    // The grid grows by exactly the form's growth, in both directions.
    EXPECT_EQ(pGrid->size(), gridAtTemplate + QSize(dx, dy));
    EXPECT_EQ(pProgress->width(), pGrid->width());
    EXPECT_GT(pClose->geometry().left(), pGrid->geometry().right());
    EXPECT_GT(pClose->geometry().top(), pGrid->geometry().bottom());
    for (QWidget* pControl : {pClose, pProgress, FindControl(&form, IDC_CALCULATE), FindControl(&form, CFMPCALCN::kAllSectors)})
        EXPECT_TRUE(form.rect().contains(pControl->geometry())) << pControl->objectName().toStdString();

    // Smaller than the template (a second form, tiled): the form keeps its template size and
    // the window scrolls.
    ASSERT_TRUE(m_pFrame->OnCommand(ID_REPORT_NFR));
    m_pFrame->resize(900, 600);
    ASSERT_TRUE(m_pFrame->OnCommand(ID_WINDOW_TILE));
    Settle();
    auto* pScroll = qobject_cast<QScrollArea*>(pWindow->widget());
    ASSERT_NE(pScroll, nullptr);
    // The form keeps its template width and scrolls horizontally rather than shrinking below it.
    EXPECT_LT(pScroll->viewport()->width(), templateSize.width());
    EXPECT_EQ(form.width(), templateSize.width());
    EXPECT_GE(form.height(), templateSize.height());
    EXPECT_TRUE(pScroll->horizontalScrollBar()->isVisible());
    EXPECT_EQ(pGrid->width(), gridAtTemplate.width());

    // The Window menu lists both forms, the active one checked; its entries and F6 switch.
    QMenu* pWindowMenu = MenuBarItem("&Window")->menu();
    // Emitting aboutToShow rebuilds the window list, as opening the menu would.
    emit pWindowMenu->aboutToShow();
    QList<QAction*> entries = m_pFrame->WindowListActions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), "&1 Reports - UNFCCC 1999");
    EXPECT_EQ(entries[1]->text(), "&2 Reports - NFR");
    EXPECT_FALSE(entries[0]->isChecked());
    // The NFR form, opened last, is the active one and the only checked entry.
    EXPECT_TRUE(entries[1]->isChecked());
    entries[0]->trigger();
    EXPECT_EQ(m_pFrame->MdiClient().activeSubWindow(), pWindow);
    // F6 moves to the next window and Shift+F6 back.
    ASSERT_TRUE(m_pFrame->OnCommand(ID_NEXT_PANE));
    EXPECT_NE(m_pFrame->MdiClient().activeSubWindow(), pWindow);
    ASSERT_TRUE(m_pFrame->OnCommand(ID_PREV_PANE));
    EXPECT_EQ(m_pFrame->MdiClient().activeSubWindow(), pWindow);
    EXPECT_EQ(m_pFrame->Action(ID_NEXT_PANE)->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_EQ(m_pFrame->Action(ID_PREV_PANE)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F6));

    // Two forms of one title are told apart by their captions.
    ASSERT_TRUE(m_pFrame->OnCommand(ID_REPORT_FUELS));
    emit pWindowMenu->aboutToShow();
    entries = m_pFrame->WindowListActions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->text(), "&1 Reports - UNFCCC 1999 - Emissions (by SNAP)");
    EXPECT_EQ(entries[2]->text(), "&3 Reports - UNFCCC 1999 - Emissions (by SNAP)");
}

TEST_F(MainFrameTest, TableCaptionsAndColumnTitlesShowWhole)
{
    Start(m_home.File("inventory_v4.db"));
    m_pFrame->resize(1600, 1200);
    CFMPCALCN& form = OpenEmissions();
    Click(&form, IDC_CALCULATE);
    auto* pList = qobject_cast<QComboBox*>(FindControl(&form, 1059));
    pList->setCurrentText(QStringLiteral("TableIIs1"));
    Click(&form, 1060);
    auto* pTable = dynamic_cast<CTableFormWindow*>(m_pFrame->OpenForm("table 2IIs1"));
    ASSERT_NE(pTable, nullptr);
    Settle();

    // Every column is at least as wide as its title.
    const CMGridModel& grid = pTable->m_Grid.Model();
    const QFontMetrics metrics = pTable->m_Grid.Header()->fontMetrics();
    // Columns are numbered from 1 to ColumnCount; columns with no width and titles with a '\r'
    // line break are skipped.
    for (int c = 1; c <= grid.ColumnCount(); ++c) {
        const MGridColumn& column = *grid.GetColumn(c);
        if (column.m_nWidth > 0 && column.m_strTitle.find('\r') == std::string::npos) {
            // Each column must be at least its title's advance plus 6 pixels wide.
            EXPECT_GE(column.m_nWidth, metrics.horizontalAdvance(QString::fromStdString(column.m_strTitle)) + 6)
                << column.m_strTitle;
        }
    }
    // The caption spans the form; when it is still too long it is cut with "...", and its
    // whole text stays available.
    auto* pCaption = qobject_cast<CMStaticText*>(FindControl(pTable, IDC_CAPTION));
    ASSERT_NE(pCaption, nullptr);
    EXPECT_EQ(pCaption->text(), pTable->windowTitle());
    // The caption reaches at least to the grid's right edge, within one pixel.
    EXPECT_GE(pCaption->geometry().right(), pTable->m_Grid.Frame()->geometry().right() - 1);
    // Six copies of the title overflow the caption, so it elides; a short text does not.
    pCaption->setText(pCaption->text().repeated(6));
    EXPECT_TRUE(pCaption->IsElided());
    pCaption->setText(QStringLiteral("Short"));
    EXPECT_FALSE(pCaption->IsElided());
}

}  // namespace

namespace {

TEST_F(MainFrameTest, Version3InventoryCalculationSaysWhatToDo)
{
    Start(m_home.File("inventory_v3.db"));
    // m_bVersion4 is false for the v3 demo inventory.
    ASSERT_FALSE(m_pApp->m_bVersion4);
    // Each calculation form, opened by its command and found by its key, is tried in turn.
    for (const auto& [nCommand, strTemplate] : std::vector<std::pair<int, std::string>>{
             {ID_REPORT_EMISSIONS, "CFMPCALCN"}, {ID_REPORT_FUELS, "CFMPCALCF"}, {ID_REPORT_NFR, "CFMPCALC1"}}) {
        ASSERT_TRUE(m_pFrame->OnCommand(nCommand)) << strTemplate;
        auto* pForm = dynamic_cast<CFMPCALCFORM*>(m_pFrame->OpenForm(strTemplate));
        ASSERT_NE(pForm, nullptr) << strTemplate;
        m_ui.m_messages.clear();
        Click(pForm, IDC_CALCULATE);
        EXPECT_FALSE(pForm->Engine().HasResults());
        ASSERT_EQ(m_ui.m_messages.size(), 1u) << strTemplate;
        EXPECT_EQ(m_ui.m_messages[0].m_strText, CalculationEngine::kVersion3Message);
        EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Stop);
        // The message is the fixed version-3 text with a Stop icon, and no raw "no such table"
        // database error reaches the user.
        EXPECT_EQ(m_ui.m_messages[0].m_strText.find("no such table"), std::string::npos);
    }
}

}  // namespace
