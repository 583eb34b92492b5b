// The "Sources of this value" window of a table window, opened on the demo inventory.

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "CFMPCALCN.h"
#include "CMGrid.h"
#include "CellSourcesWindow.h"
#include "CommandIds.h"
#include "FormUi.h"
#include "MainWindowTest.h"
#include "ResourceIds.h"
#include "TableFormWindow.h"

namespace {

class CellSourcesWindowTest : public MainWindowTest {
protected:
    // Table 1s over a calculated Emissions form of the demo inventory.
    CTableFormWindow* OpenTable1s()
    {
        // The code runs the Emissions report, presses Calculate on the CFMPCALCN form, picks
        // "Table1s" in the combo box with id 1067 and clicks the button with id 1068, then looks
        // up the form named "table 1s".
        Start(m_home.File("inventory_v4.db"));
        EXPECT_TRUE(m_pFrame->OnCommand(ID_REPORT_EMISSIONS));
        auto* pForm = dynamic_cast<CFMPCALCN*>(m_pFrame->OpenForm("CFMPCALCN"));
        if (pForm == nullptr)
            return nullptr;
        qobject_cast<QPushButton*>(FindControl(pForm, IDC_CALCULATE))->click();
        qobject_cast<QComboBox*>(FindControl(pForm, 1067))->setCurrentText(QStringLiteral("Table1s"));
        qobject_cast<QPushButton*>(FindControl(pForm, 1068))->click();
        return dynamic_cast<CTableFormWindow*>(m_pFrame->OpenForm("table 1s"));
    }
    // Column 1 holds the category text; -1 when no row matches.
    static int FindRow(const CMGridModel& grid, const std::string& strCategory)
    {
        for (int r = 0; r < grid.RowCount(); ++r)
            if (grid.GetCellText(r, 1) == strCategory)
                return r;
        return -1;
    }
    static int FindColumn(const CMGridModel& grid, const std::string& strTitle)
    {
        // Columns are numbered from 1 through ColumnCount inclusive.
        for (int c = 1; c <= grid.ColumnCount(); ++c)
            if (grid.GetColumn(c)->m_strTitle == strTitle)
                return c;
        return -1;
    }
    static CCellSourcesWindow* SourcesWindow(QWidget* pParent)
    {
        const auto windows = pParent->findChildren<CCellSourcesWindow*>();
        // The last child found is taken, and nullptr means no sources window is open.
        return windows.isEmpty() ? nullptr : windows.back();
    }
};

TEST_F(CellSourcesWindowTest, DoubleClickAndContextMenuShowTheTreeOfTheCell)
{
    CTableFormWindow* pTable = OpenTable1s();
    ASSERT_NE(pTable, nullptr);
    CMGridModel& grid = pTable->m_Grid.Model();
    const int nRow = FindRow(grid, "1A1c");
    const int nColumn = FindColumn(grid, "CO2 [Gg]");
    ASSERT_GE(nRow, 0);
    ASSERT_GE(nColumn, 0);

    // A double-click on the cell: the window with one top-level row, the SNAP activity.
    grid.SetCurrentCell(nRow, nColumn);
    // OnGridActivate is called directly for the current cell in place of a real double-click.
    pTable->OnGridActivate(grid, nColumn);
    CCellSourcesWindow* pWindow = SourcesWindow(pTable);
    ASSERT_NE(pWindow, nullptr);
    EXPECT_EQ(pWindow->windowTitle(), "Sources of this value");
    EXPECT_TRUE(pWindow->isVisible());
    EXPECT_EQ(pWindow->Heading().toStdString(), "Table 1s, category 1A1c, column CO2 [Gg]: 418.56 Gg");
    QTreeWidget* pTree = pWindow->Tree();
    ASSERT_EQ(pTree->columnCount(), 5);
    EXPECT_EQ(pTree->headerItem()->text(0), "Item");
    EXPECT_EQ(pTree->headerItem()->text(3), "Share %");
    double dSum = 0.0;
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        dSum += pTree->topLevelItem(i)->data(1, Qt::UserRole).toDouble();
    EXPECT_NEAR(dSum, *ExportedCellNumber(grid, nRow, nColumn), 1e-9 * 418.56);
    ASSERT_EQ(pTree->topLevelItemCount(), 1);
    QTreeWidgetItem* pSnap = pTree->topLevelItem(0);
    EXPECT_EQ(pSnap->text(0), "SNAP 010406");
    EXPECT_EQ(pSnap->text(1), "418.56");
    EXPECT_EQ(pSnap->text(2), "Gg");
    // A single top-level row carries the whole value, hence "100.0" percent.
    EXPECT_EQ(pSnap->text(3), "100.0");
    EXPECT_TRUE(pSnap->isExpanded());
    // Under it the plant, and under the plant its two rates, which can be opened.
    ASSERT_EQ(pSnap->childCount(), 1);
    QTreeWidgetItem* pPlant = pSnap->child(0);
    EXPECT_EQ(pPlant->text(0), "Plant ST01 part CO1");
    EXPECT_FALSE(pPlant->isExpanded());
    ASSERT_EQ(pPlant->childCount(), 2);
    EXPECT_EQ(pPlant->child(0)->text(1), "106.56");
    // The two children, 106.56 and 312, add up to the SNAP row's 418.56.
    EXPECT_EQ(pPlant->child(1)->text(1), "312");
    pPlant->setExpanded(true);
    EXPECT_TRUE(pPlant->isExpanded());
    pWindow->close();
    // Settle lets pending events run; after that no sources window is found under the table any
    // more.
    Settle();
    EXPECT_EQ(SourcesWindow(pTable), nullptr);

    // The context menu of the cell opens the same window; a text cell opens none.
    QMenu* pMenu = pTable->m_Grid.ContextMenu();
    ASSERT_NE(pMenu, nullptr);
    QAction* pSources = pMenu->findChild<QAction*>(QStringLiteral("action_cell_sources"));
    ASSERT_NE(pSources, nullptr);
    EXPECT_EQ(pSources->text(), "Sources of this value");
    grid.SetCurrentCell(nRow, nColumn);
    pSources->trigger();
    ASSERT_NE(SourcesWindow(pTable), nullptr);
    EXPECT_EQ(SourcesWindow(pTable)->Tree()->topLevelItem(0)->text(0), "SNAP 010406");
    SourcesWindow(pTable)->close();
    Settle();
    // Column 1 is the category text cell; triggering the action there opens no window and shows no
    // message.
    grid.SetCurrentCell(nRow, 1);
    pSources->trigger();
    EXPECT_EQ(SourcesWindow(pTable), nullptr);
    EXPECT_TRUE(m_ui.m_messages.empty());
}

}  // namespace
