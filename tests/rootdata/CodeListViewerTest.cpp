// The code-list viewers: layouts, the grid filled from the auxiliary database, empty and
// missing tables, and lists longer than the grid's default capacity.

#include <string>

#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "CodeListViewer.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

namespace {

using Icon = UserInteraction::Icon;

// Each test gets its own temporary directory, connection and scripted interaction; the interaction
// records messages in m_messages instead of showing them, so tests can assert on their text and
// icon.
class CodeListViewerTest : public ::testing::Test {
protected:
    // Creates the auxiliary database from the schema and the given rows, and opens it.
    void OpenAux(const std::string& strRows)
    {
        // The rows are appended to the schema script and run with it, so a test can also change
        // the schema, as the DROP TABLE case does.
        CreateDatabase(m_dir.File("aux.db"), SchemaSql("auxiliary.sql") + strRows);
        std::string strError;
        // An ASSERT in this void helper ends only the helper, not the calling test, so after a
        // failed open the test goes on against a connection that is not open.
        ASSERT_TRUE(m_db.Open(m_dir.File("aux.db"), strError)) << strError;
    }

    TempDir m_dir;
    CMDaoDatabase m_db;
    ScriptedInteraction m_ui;
};

TEST_F(CodeListViewerTest, EachListShowsItsQueryWithTheFirstFieldAsRowIdentifier)
{
    // VESK gets two rows and every other table one, matching m_nRows in the cases below.
    OpenAux("INSERT INTO VESK (vesk_id, vesk_name, comb) VALUES ('1A1', 'Energy industries', 'Y'), ('2A', 'Mineral products', NULL);"
            "INSERT INTO VESK_pol (vesk_pol_id, vesk_pol_name, uni_abbr) VALUES ('CO2', 'Carbon dioxide', 'Gg');"
            "INSERT INTO NFR (nfr_id, nfr_id_ea, nfr_name) VALUES ('1A1a', '1 A 1 a', 'Public electricity and heat');"
            "INSERT INTO SNAP_link (snap_id, pol_id, vesk_id, contrib) VALUES ('010101', '006', '1A1', 0.5);");
    // One case per code list: expected form and title, column captions and widths, and the text of
    // row 0, where m_firstRow lists grid cells 1 to n.
    const struct {
        CodeList m_list;
        const char* m_pszForm;
        const char* m_pszTitle;
        std::vector<std::string> m_columnTitles;
        std::vector<int> m_widths;
        std::vector<std::string> m_firstRow;  // cells 1..n
        int m_nRows;
    } cases[] = {
        {CodeList::CrfCategories, "CFMPVESK", "Source Categories", {"Category", "Category Name", "Combustion"},
         {120, 350, 100}, {"1A1", "Energy industries", "Y"}, 2},
        {CodeList::CrfPollutants, "CFMPVESKPOLLUTANTS", "CRF Pollutants", {"Pollut. Id", "Pollutant Name", "Unit"},
         {90, 110, 80}, {"CO2", "Carbon dioxide", "Gg"}, 1},
        {CodeList::NfrCategories, "CFMPNFR", "Source Categories", {"Category", "Category EA", "Category Name"},
         {120, 120, 350}, {"1A1a", "1 A 1 a", "Public electricity and heat"}, 1},
        {CodeList::SnapToCrf, "CFMPSNAPVESK", "Conversion SNAP - VESK", {"SNAP", "VESK", "Poll. Id.", "Contribute"},
         {65, 65, 65, 85}, {"010101", "1A1", "006", "0.500"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszForm);
        CodeListViewer viewer(c.m_list, m_db, m_ui);
        EXPECT_STREQ(viewer.Layout().m_pszForm, c.m_pszForm);
        EXPECT_STREQ(viewer.Layout().m_pszTitle, c.m_pszTitle);
        viewer.SetupColumns();
        const CMGridModel& grid = viewer.Grid();
        // Columns are counted from 1 here: data column i of the case is grid column i + 1, because
        // column 0 is the row identifier.
        ASSERT_EQ(grid.ColumnCount(), static_cast<int>(c.m_columnTitles.size()));
        for (int i = 0; i < grid.ColumnCount(); ++i) {
            const MGridColumn* pColumn = grid.GetColumn(i + 1);
            EXPECT_EQ(pColumn->m_strTitle, c.m_columnTitles[i]);
            EXPECT_EQ(pColumn->m_nWidth, c.m_widths[i]);
            // Every column of every code list is left-aligned and read-only.
            EXPECT_EQ(pColumn->m_nAlign, MGridColumn::kLeft);
            EXPECT_NE(pColumn->m_Format.m_nReadOnly, 0);
        }
        ASSERT_TRUE(viewer.LoadData());
        ASSERT_EQ(grid.RowCount(), c.m_nRows);
        // Column 0 repeats the first field, so for the VESK list row 0 has 1A1 both there and in
        // cell 1.
        EXPECT_EQ(grid.GetCellText(0, 0), c.m_firstRow[0]);
        // Values come back as formatted text: the SNAP_link contribution 0.5 is expected as 0.500.
        for (int i = 0; i < static_cast<int>(c.m_firstRow.size()); ++i)
            EXPECT_EQ(grid.GetCellText(0, i + 1), c.m_firstRow[i]);
    }
    // Checked once after all four lists, so a message raised by any of them fails the test.
    EXPECT_TRUE(m_ui.m_messages.empty());
}

TEST_F(CodeListViewerTest, LoadingAgainReplacesTheRows)
{
    OpenAux("INSERT INTO VESK_pol (vesk_pol_id, vesk_pol_name, uni_abbr) VALUES ('CH4', 'Methane', 'Gg');");
    CodeListViewer viewer(CodeList::CrfPollutants, m_db, m_ui);
    viewer.SetupColumns();
    ASSERT_TRUE(viewer.LoadData());
    m_db.Execute("INSERT INTO VESK_pol (vesk_pol_id, vesk_pol_name, uni_abbr) VALUES ('N2O', 'Nitrous oxide', 'Gg')");
    // The second load must replace the grid's rows; appending to them would leave three rows, CH4
    // twice and N2O once, instead of two.
    ASSERT_TRUE(viewer.LoadData());
    ASSERT_EQ(viewer.Grid().RowCount(), 2);
    EXPECT_EQ(viewer.Grid().GetCellText(1, 2), "Nitrous oxide");
}

TEST_F(CodeListViewerTest, EmptyTableGivesAnEmptyGridWithoutMessage)
{
    OpenAux("");
    CodeListViewer viewer(CodeList::NfrCategories, m_db, m_ui);
    viewer.SetupColumns();
    EXPECT_TRUE(viewer.LoadData());
    EXPECT_EQ(viewer.Grid().RowCount(), 0);
    EXPECT_TRUE(m_ui.m_messages.empty());
}

TEST_F(CodeListViewerTest, MissingTableIsReportedAndTheGridStaysEmpty)
{
    // Dropping VESK in the creation script lets the open succeed and makes only the viewer's query
    // fail.
    OpenAux("DROP TABLE VESK;");
    CodeListViewer viewer(CodeList::CrfCategories, m_db, m_ui);
    viewer.SetupColumns();
    EXPECT_FALSE(viewer.LoadData());
    EXPECT_EQ(viewer.Grid().RowCount(), 0);
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_NE(m_ui.m_messages[0].m_strText.find("VESK"), std::string::npos) << m_ui.m_messages[0].m_strText;
    EXPECT_EQ(m_ui.m_messages[0].m_icon, Icon::Exclamation);
}

TEST_F(CodeListViewerTest, ListLongerThanTheDefaultCapacityIsShownWhole)
{
    // The recursive query inserts 1500 SNAP_link rows with ids zero-padded to six digits, 000001
    // to 001500.
    std::string strRows = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500)"
                          " INSERT INTO SNAP_link (snap_id, pol_id, vesk_id, contrib)"
                          " SELECT printf('%06d', i), '006', '1A1', 1.0 FROM n;";
    OpenAux(strRows);
    CodeListViewer viewer(CodeList::SnapToCrf, m_db, m_ui);
    viewer.SetupColumns();
    ASSERT_TRUE(viewer.LoadData());
    ASSERT_EQ(viewer.Grid().RowCount(), 1500);
    // Row index 1499, the last, must hold 001500, so no row is cut off at the end.
    EXPECT_EQ(viewer.Grid().GetCellText(1499, 1), "001500");
}

}  // namespace
