// Reports > Checks before submission over a copy of the demo inventory, offscreen.

#include <filesystem>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "ChecksWindow.h"
#include "FormUi.h"
#include "MainWindowTest.h"
#include "CommandIds.h"

namespace {

class ChecksWindowTest : public MainWindowTest {
protected:
    // Starts over the v4 demo inventory, checks the command's label and enabling, runs it through
    // OnCommand and fetches the window it opens by the form key "CHECKS".
    CChecksWindow& Open()
    {
        Start(m_home.File("inventory_v4.db"));
        QAction* pAction = m_pFrame->Action(ID_REPORT_CHECKS);
        EXPECT_EQ(pAction->text(), "Checks before submission");
        EXPECT_TRUE(pAction->isEnabled());
        EXPECT_TRUE(m_pFrame->OnCommand(ID_REPORT_CHECKS));
        auto* pWindow = dynamic_cast<CChecksWindow*>(m_pFrame->OpenForm("CHECKS"));
        EXPECT_NE(pWindow, nullptr);
        return *pWindow;
    }

    // Finds a control by its id; qobject_cast gives null when the id is missing or the control is
    // not a QPushButton.
    static QPushButton* Button(QWidget* pWindow, int nId) { return qobject_cast<QPushButton*>(FindControl(pWindow, nId)); }
};

TEST_F(ChecksWindowTest, RunsTheChecksAgainstAPreviousInventoryAndSavesTheHtmlReport)
{
    CChecksWindow& window = Open();
    EXPECT_EQ(window.windowTitle(), "Checks before submission");
    // Saving stays disabled until a run has produced a report.
    EXPECT_FALSE(Button(&window, CChecksWindow::kSaveHtmlButton)->isEnabled());

    // A file that is no inventory is refused; the previous inventory stays unset.
    WriteFile(m_home.File("notes.db"), "not a database");
    // Queues the path that the next file prompt answers with; the Previous button's prompt takes
    // it.
    m_ui.m_fileChoices.push_back(m_home.File("notes.db"));
    Button(&window, CChecksWindow::kPreviousButton)->click();
    // The refusal shows a message and leaves the previous-inventory field empty.
    EXPECT_FALSE(m_ui.m_messages.empty());
    auto* pPrevious = qobject_cast<QLineEdit*>(FindControl(&window, CChecksWindow::kPreviousEdit));
    ASSERT_NE(pPrevious, nullptr);
    EXPECT_TRUE(pPrevious->text().isEmpty());

    // The previous inventory: the demo with half as much again burnt in SNAP 020202.
    const std::string strPrevious = m_home.File("previous.db");
    std::filesystem::copy_file(m_home.File("inventory_v4.db"), strPrevious);
    {
        // The braces end the scope of this CMDaoDatabase, so it is destroyed before the window
        // opens previous.db.
        CMDaoDatabase db;
        std::string strError;
        ASSERT_TRUE(db.Open(strPrevious, strError)) << strError;
        // Raising every rate of SNAP 020202 by half makes the previous inventory the larger one,
        // so the current inventory shows falls against it.
        db.Execute("UPDATE As_rates SET asrat_val = asrat_val * 1.5 WHERE snap_id = '020202'");
    }
    m_ui.m_fileChoices.push_back(strPrevious);
    Button(&window, CChecksWindow::kPreviousButton)->click();
    EXPECT_EQ(pPrevious->text().toStdString(), strPrevious);

    // Clears what was recorded so far, so the empty-messages check below covers only the run.
    m_ui.Clear();
    Button(&window, CChecksWindow::kRunButton)->click();
    ASSERT_TRUE(window.HasReport());
    ASSERT_FALSE(window.Report().m_bFailed) << window.Report().m_strFailure;
    EXPECT_TRUE(m_ui.m_messages.empty());

    // A summary tab, then one tab per check with its number of findings.
    QTabWidget* pTabs = window.Tabs();
    // Tab 0 is the summary and each section of the report has one tab after it, so tab i matches
    // summary row i - 1.
    ASSERT_EQ(pTabs->count(), 1 + static_cast<int>(window.Report().m_sections.size()));
    EXPECT_EQ(pTabs->tabText(0), "Summary");
    auto* pSummary = pTabs->widget(0)->findChild<QTableWidget*>();
    ASSERT_NE(pSummary, nullptr);
    ASSERT_EQ(pSummary->rowCount(), pTabs->count() - 1);
    EXPECT_EQ(pSummary->item(0, 0)->text(), "Emissions that reach no table");  // in the report's order
    EXPECT_EQ(pSummary->item(0, 1)->text().toStdString(), std::to_string(window.Report().m_sections[0].m_findings.size()));
    int nChanges = -1;
    // The tab is found by the start of its title because its position follows the report's order
    // of sections; the number in brackets counts its findings.
    for (int i = 1; i < pTabs->count(); ++i)
        if (pTabs->tabText(i).startsWith("Changes against the previous inventory"))
            nChanges = i;
    ASSERT_GT(nChanges, 0);
    EXPECT_EQ(pTabs->tabText(nChanges), "Changes against the previous inventory (3)");
    auto* pFindings = pTabs->widget(nChanges)->findChild<QListWidget*>("findings_changes");
    ASSERT_NE(pFindings, nullptr);
    ASSERT_EQ(pFindings->count(), 3);
    // Worked: 1.927 - 2.512 = -0.585, and -0.585 / 2.512 is -23.3 %; the rate goes 53700 -> 40700,
    // a change of -13000, which is -24.2 %.
    EXPECT_EQ(pFindings->item(2)->text(), "Table 1A, 1A4b1, NOx (as NO2): 2.512 -> 1.927 (-23.3 %), over 20 %; changed by "
                                          "the activity rate (rate 53700 -> 40700, -24.2 %).");

    // The expected entries are listed apart from the findings, and counted apart in the summary.
    int nCrfNfr = -1;
    for (int i = 1; i < pTabs->count(); ++i)
        if (pTabs->tabText(i).startsWith("CRF against NFR"))
            nCrfNfr = i;
    ASSERT_GT(nCrfNfr, 0);
    EXPECT_EQ(pTabs->tabText(nCrfNfr), "CRF against NFR (0)");
    auto* pExpected = pTabs->widget(nCrfNfr)->findChild<QListWidget*>("expected_crfnfr");
    ASSERT_NE(pExpected, nullptr);
    // Expected entries sit in a list of their own, so the tab's count stays 0 while the summary's
    // Expected column shows 10.
    ASSERT_EQ(pExpected->count(), 10);
    EXPECT_TRUE(pExpected->item(0)->text().startsWith("NOx: ")) << pExpected->item(0)->text().toStdString();
    EXPECT_EQ(pSummary->horizontalHeaderItem(2)->text(), "Expected");
    EXPECT_EQ(pSummary->item(nCrfNfr - 1, 2)->text(), "10");
    EXPECT_EQ(pSummary->item(nCrfNfr - 1, 1)->text(), "0");

    // Its table sorts numbers by value: the largest fall of the Change column comes first.
    auto* pTable = pTabs->widget(nChanges)->findChild<QTableWidget*>();
    ASSERT_NE(pTable, nullptr);
    EXPECT_TRUE(pTable->isSortingEnabled());
    // The -13000 rate change is the largest fall, so a numeric ascending sort of column 5 puts it
    // in row 0, with "Rate" in column 2.
    pTable->sortItems(5, Qt::AscendingOrder);
    EXPECT_EQ(pTable->item(0, 5)->text(), "-13000");
    EXPECT_EQ(pTable->item(0, 2)->text(), "Rate");

    // Save HTML report: the same report as one page.
    const std::string strHtml = m_home.File("checks.html");
    m_ui.m_fileChoices.push_back(strHtml);
    ASSERT_TRUE(Button(&window, CChecksWindow::kSaveHtmlButton)->isEnabled());
    Button(&window, CChecksWindow::kSaveHtmlButton)->click();
    EXPECT_EQ(window.LastHtmlPath(), strHtml);
    // The saved page must equal SubmissionReportHtml of the same report, byte for byte.
    EXPECT_EQ(ReadFile(strHtml), SubmissionReportHtml(window.Report()));

    // Without the previous inventory the changes tab goes.
    Button(&window, CChecksWindow::kClearPreviousButton)->click();
    Button(&window, CChecksWindow::kRunButton)->click();
    for (int i = 0; i < pTabs->count(); ++i)
        EXPECT_FALSE(pTabs->tabText(i).startsWith("Changes")) << i;
}

}  // namespace
