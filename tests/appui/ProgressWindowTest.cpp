// The progress window of long work (calculation, checks, sources of a value) and its Cancel,
// with the forms' real window interaction, offscreen.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "CFMPCALCN.h"
#include "CMDaoDatabase.h"
#include "CellSourcesWindow.h"
#include "ChecksWindow.h"
#include "CommandIds.h"
#include "FormUi.h"
#include "MainWindowTest.h"
#include "QtInteraction.h"
#include "ResourceIds.h"
#include "TableFormWindow.h"

namespace {

// The window interaction of the forms with its progress window and Cancel as they are; only
// its message boxes are recorded instead of shown (questions are answered No). At the
// m_nCancelAtStep-th progress step it presses the progress window's Cancel, as a user would.
class RecordingWindowInteraction : public QtInteraction {
public:
    int RunMessageBox(Icon icon, const std::string& strText, const std::string& strCaption, int nButtons) override
    {
        if (nButtons == QMessageBox::Ok) {
            m_script.ShowMessage(strText, strCaption, icon);
            return QMessageBox::Ok;
        }
        m_script.m_questions.push_back({strText, strCaption, icon});
        return QMessageBox::No;
    }
    void SetProgressRange(int nLower, int nUpper) override
    {
        QtInteraction::SetProgressRange(nLower, nUpper);
        m_nUpper = std::max(m_nUpper, nUpper);
        if (QDialog* pWindow = ProgressWindow())
            m_progressParents.push_back(pWindow->parentWidget());
    }
    void SetProgressPos(int nPos) override
    {
        QtInteraction::SetProgressPos(nPos);
        if (nPos <= 0)
            return;  // the bar set back at the end of a pass: no row
        ++m_nSteps;
        m_nHighest = std::max(m_nHighest, nPos);
        QDialog* pWindow = ProgressWindow();
        if (pWindow != nullptr) {
            m_bWindowSeen = true;
            m_bModal = m_bModal || pWindow->windowModality() == Qt::WindowModal;
        }
        if (m_nSteps == m_nCancelAtStep && pWindow != nullptr) {
            auto* pCancel = pWindow->findChild<QPushButton*>(QStringLiteral("progress_cancel"));
            ASSERT_NE(pCancel, nullptr);
            pCancel->click();
            m_nStepAtCancel = m_nSteps;
        }
    }
    void Reset()
    {
        m_script.Clear();
        m_nSteps = 0;
        m_nHighest = 0;
        m_nUpper = 0;
        m_nStepAtCancel = 0;
        m_bWindowSeen = false;
        m_bModal = false;
        m_progressParents.clear();
    }

    ScriptedInteraction m_script;
    int m_nCancelAtStep = 0;  // 0: never
    int m_nSteps = 0;  // rows reported
    int m_nHighest = 0;
    int m_nUpper = 0;  // the largest progress range of the work
    int m_nStepAtCancel = 0;
    bool m_bWindowSeen = false;
    bool m_bModal = false;
    std::vector<QWidget*> m_progressParents;
};

class ProgressWindowTest : public MainWindowTest {
protected:
    void Start(const std::string& strInventory)
    {
        MainWindowTest::Start(strInventory);
        m_pFrame->m_pFormUi = &m_windowUi;
    }

    // The visible top-level windows by title, menus and tool tips left out.
    static std::vector<std::string> VisibleWindows()
    {
        std::vector<std::string> titles;
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (pWidget->isVisible() && qobject_cast<QMenu*>(pWidget) == nullptr && pWidget->windowType() != Qt::ToolTip)
                titles.push_back(pWidget->windowTitle().toStdString());
        std::sort(titles.begin(), titles.end());
        return titles;
    }
    std::vector<std::string> MainAnd(const std::string& strOther) const
    {
        std::vector<std::string> titles{m_pFrame->windowTitle().toStdString(), strOther};
        std::sort(titles.begin(), titles.end());
        return titles;
    }

    CFMPCALCN* OpenEmissions()
    {
        EXPECT_TRUE(m_pFrame->OnCommand(ID_REPORT_EMISSIONS));
        return dynamic_cast<CFMPCALCN*>(m_pFrame->OpenForm("CFMPCALCN"));
    }
    static void Calculate(QWidget* pForm) { qobject_cast<QPushButton*>(FindControl(pForm, IDC_CALCULATE))->click(); }
    static std::vector<std::string> GridTexts(const CMGridModel& grid)
    {
        std::vector<std::string> texts;
        for (int r = 0; r < grid.RowCount(); ++r)
            for (int c = 1; c <= grid.ColumnCount(); ++c)
                texts.push_back(grid.GetCellText(r, c));
        return texts;
    }

    RecordingWindowInteraction m_windowUi;
};

TEST_F(ProgressWindowTest, SourcesAndChecksLeaveNoWindowBehindAndCancelledChecksKeepTheReport)
{
    Start(m_home.File("inventory_v4.db"));
    CFMPCALCN* pEmissions = OpenEmissions();
    ASSERT_NE(pEmissions, nullptr);
    Calculate(pEmissions);
    qobject_cast<QComboBox*>(FindControl(pEmissions, 1067))->setCurrentText(QStringLiteral("Table1s"));
    qobject_cast<QPushButton*>(FindControl(pEmissions, 1068))->click();
    auto* pTable = dynamic_cast<CTableFormWindow*>(m_pFrame->OpenForm("table 1s"));
    ASSERT_NE(pTable, nullptr);
    Settle();
    EXPECT_EQ(VisibleWindows(), std::vector<std::string>{m_pFrame->windowTitle().toStdString()});

    // Sources of a number cell: a calculation of its own, whose progress window belongs to the
    // table window, blocks the main window only while it runs and is gone afterwards.
    const CMGridModel& grid = pTable->m_Grid.Model();
    int nRow = -1;
    for (int r = 0; r < grid.RowCount() && nRow < 0; ++r)
        if (grid.GetCellText(r, 1) == "1A1c")
            nRow = r;
    int nColumn = -1;
    for (int c = 1; c <= grid.ColumnCount() && nColumn < 0; ++c)
        if (grid.GetColumn(c)->m_strTitle == "CO2 [Gg]")
            nColumn = c;
    ASSERT_GE(nRow, 0);
    ASSERT_GE(nColumn, 0);
    m_windowUi.Reset();
    CCellSourcesWindow* pSources = pTable->OpenCellSources(nRow, nColumn);
    ASSERT_NE(pSources, nullptr);
    Settle();
    EXPECT_TRUE(m_windowUi.m_bWindowSeen);
    EXPECT_TRUE(m_windowUi.m_bModal);
    EXPECT_EQ(m_windowUi.m_progressParents, std::vector<QWidget*>(m_windowUi.m_progressParents.size(), pTable));
    EXPECT_EQ(m_windowUi.ProgressWindow(), nullptr);
    EXPECT_EQ(VisibleWindows(), MainAnd("Sources of this value"));
    EXPECT_TRUE(m_windowUi.m_script.m_messages.empty()) << m_windowUi.m_script.MessageTexts().front();
    pSources->close();
    Settle();

    // Checks before submission: the same, and the Checks window answers clicks afterwards.
    ASSERT_TRUE(m_pFrame->OnCommand(ID_REPORT_CHECKS));
    auto* pChecks = dynamic_cast<CChecksWindow*>(m_pFrame->OpenForm("CHECKS"));
    ASSERT_NE(pChecks, nullptr);
    m_windowUi.Reset();
    ASSERT_TRUE(pChecks->RunChecks());
    Settle();
    EXPECT_TRUE(m_windowUi.m_bWindowSeen);
    EXPECT_EQ(m_windowUi.ProgressWindow(), nullptr);
    EXPECT_EQ(VisibleWindows(), std::vector<std::string>{m_pFrame->windowTitle().toStdString()});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    auto* pTabs = qobject_cast<QTabWidget*>(FindControl(pChecks, CChecksWindow::kTabs));
    ASSERT_NE(pTabs, nullptr);
    const int nTabs = pTabs->count();
    ASSERT_GT(nTabs, 2);
    const QString strSummary = pTabs->tabText(1);

    // Cancelled at the third step of the first calculation: the checks stop there, say so
    // once, and the report shown before stays.
    m_windowUi.Reset();
    m_windowUi.m_nCancelAtStep = 3;
    EXPECT_FALSE(pChecks->RunChecks());
    Settle();
    EXPECT_EQ(m_windowUi.m_nStepAtCancel, 3);
    EXPECT_EQ(m_windowUi.m_nSteps, 3);
    EXPECT_EQ(m_windowUi.m_script.MessageTexts(), std::vector<std::string>{"Calculation was cancelled."});
    EXPECT_EQ(pTabs->count(), nTabs);
    EXPECT_EQ(pTabs->tabText(1), strSummary);
    EXPECT_EQ(m_windowUi.ProgressWindow(), nullptr);
    EXPECT_EQ(VisibleWindows(), std::vector<std::string>{m_pFrame->windowTitle().toStdString()});
}

TEST_F(ProgressWindowTest, CancelStopsALargeCalculationAtTheNextRowAndKeepsThePreviousGrid)
{
    // The demo inventory with 400 more districts, each with the area rates of XA111: some
    // eleven thousand rate rows.
    const std::string strInventory = m_home.File("large.db");
    std::filesystem::copy_file(m_home.File("inventory_v4.db"), strInventory);
    {
        CMDaoDatabase db;
        std::string strError;
        ASSERT_TRUE(db.Open(strInventory, strError)) << strError;
        db.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                   "INSERT INTO Nuts3 (nuts3_id, nuts2_id, nuts3_name) "
                   "SELECT printf('G%04d', i), 'XA11', printf('District %d', i) FROM n");
        db.Execute("INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) "
                   "SELECT a.snap_id, a.lev_snap, a.spl_id, a.fuel_id, d.nuts3_id, 3, a.asrat_val "
                   "FROM As_rates a, Nuts3 d WHERE a.nuts_id = 'XA111' AND d.nuts3_id LIKE 'G%'");
    }
    Start(strInventory);
    CFMPCALCN* pEmissions = OpenEmissions();
    ASSERT_NE(pEmissions, nullptr);
    Calculate(pEmissions);
    ASSERT_TRUE(m_windowUi.m_script.m_messages.empty()) << m_windowUi.m_script.MessageTexts().front();
    const std::vector<std::string> previous = GridTexts(pEmissions->m_Grid.Model());
    ASSERT_GT(previous.size(), 10u);
    const int nFullSteps = m_windowUi.m_nSteps;
    ASSERT_GT(m_windowUi.m_nUpper, 100);

    // Cancel at the tenth step: no further row is read, the point sources never start, the
    // grid shows the previous results and the table buttons stay as they were.
    m_windowUi.Reset();
    m_windowUi.m_nCancelAtStep = 10;
    Calculate(pEmissions);
    Settle();
    EXPECT_EQ(m_windowUi.m_nStepAtCancel, 10);
    EXPECT_EQ(m_windowUi.m_nSteps, 10);
    EXPECT_LT(m_windowUi.m_nSteps, nFullSteps);
    EXPECT_LT(m_windowUi.m_nHighest, m_windowUi.m_nUpper);
    EXPECT_EQ(m_windowUi.m_script.MessageTexts(), std::vector<std::string>{"Calculation was cancelled."});
    EXPECT_EQ(GridTexts(pEmissions->m_Grid.Model()), previous);
    EXPECT_TRUE(FindControl(pEmissions, 1045)->isEnabled());
    EXPECT_EQ(m_windowUi.ProgressWindow(), nullptr);
    EXPECT_EQ(VisibleWindows(), std::vector<std::string>{m_pFrame->windowTitle().toStdString()});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The next calculation runs to its end again.
    m_windowUi.Reset();
    m_windowUi.m_nCancelAtStep = 0;
    Calculate(pEmissions);
    EXPECT_EQ(m_windowUi.m_nSteps, nFullSteps);
    EXPECT_TRUE(m_windowUi.m_script.m_messages.empty());
    EXPECT_EQ(GridTexts(pEmissions->m_Grid.Model()), previous);
}

}  // namespace
