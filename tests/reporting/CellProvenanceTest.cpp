// Where a table cell's number comes from: the tree of a small hand-made inventory checked step
// by step, and on the demo inventory every number cell of every table against its contributions.

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "CategoryTables.h"
#include "CellProvenance.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

namespace {

// Units: 1 t, 4 GJ. Pollutants 002 NOx, 003 NMVOC, 006 CO2, all in t. NUTS XA (0) > XA1 (1) >
// XA11, XA12 (2). Area activity 010101: 10 GJ at XA11 with the default NOx EF 2, 20 GJ at XA12
// with the local NOx EF 5 of XA12. Plant P1 part 1 (XA11, SNAP 010102): 100 GJ with NOx EF 3.
// Area activity 060101: 10 GJ at XA11 with NMVOC EF 1, whose carbon (Koefs NMVOC 0.6) adds
// 10 x 0.6 x 44/12 = 22 t of CO2.
constexpr const char* kInventoryRows = R"SQL(
INSERT INTO Strings (name, texts) VALUES ('VR', 'DATABASE-V-4'), ('CY', '2024');
INSERT INTO Unidef (uni_id, uni_abbr) VALUES (1, 't'), (4, 'GJ');
INSERT INTO pollutants (pol_id, pol_abbr, pol_uni_re, pol_Ceq) VALUES
  ('002', 'NOx', 1, 0), ('003', 'NMVOC', 1, 0), ('006', 'CO2', 1, 1);
INSERT INTO Snapgrp (snapgr_id, snapgr_name) VALUES ('01', 'Energy'), ('06', 'Solvents');
INSERT INTO Snapsbgr (snapsg_id, snapgr_id, snapsg_name) VALUES ('0101', '01', 'Public power'), ('0601', '06', 'Paint');
INSERT INTO Snap (snap_id, snapsg_id, snap_name) VALUES
  ('010101', '0101', 'Large boilers'), ('010102', '0101', 'Small boilers'), ('060101', '0601', 'Car paint');
INSERT INTO Nuts0 (nuts0_id) VALUES ('XA');
INSERT INTO Nuts1 (nuts1_id, nuts0_id) VALUES ('XA1', 'XA');
INSERT INTO Nuts2 (nuts2_id, nuts1_id) VALUES ('XA11', 'XA1'), ('XA12', 'XA1');
INSERT INTO Act_area VALUES ('010101', 2, '', '', 4), ('060101', 2, '', '', 4);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES
  ('010101', 2, '', '', 'XA11', 2, 10), ('010101', 2, '', '', 'XA12', 2, 20), ('060101', 2, '', '', 'XA11', 2, 10);
INSERT INTO Emfa_asz VALUES ('010101', 2, '', '', '002', 2.0, 1), ('060101', 2, '', '', '003', 1.0, 1);
INSERT INTO Emfa_as VALUES ('010101', 2, '', '', 'XA12', 2, '002', 5.0);
INSERT INTO Lps_def (lps_id, lps_name, nuts3_id) VALUES ('P1', 'Plant 1', 'XA11');
INSERT INTO Lps_parts (lps_id, part_id, snap_id, lev_snap) VALUES ('P1', '1', '010102', 2);
INSERT INTO Lps_rates (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, lpsrat_val, uni_id) VALUES
  ('010102', 2, '', '', 'P1', '1', 100, 4);
INSERT INTO Emfa_lps (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, pol_id, emfa_val, uni_id) VALUES
  ('010102', 2, '', '', 'P1', '1', '002', 3.0, 1);
)SQL";

// Table "1s": 1A1 (2) > 1A1a, 1A1b (3); 2A (1). 010101 -> 1A1a, 010102 -> 1A1b at half,
// 060101 -> 2A. Columns NOx [t] and CO2 [t].
constexpr const char* kAuxRows = R"SQL(
INSERT INTO Coll_pol (pol_id, param) VALUES ('002', 1), ('003', 1), ('006', 1);
INSERT INTO Koefs (name, kvalue) VALUES ('NMVOC', 0.6);
INSERT INTO Table_text VALUES ('1s', 'Sectoral report');
INSERT INTO VESK (vesk_id, vesk_name, lev_vesk, uni_id, vesk_ord) VALUES
  ('1A1', 'Energy industries', 2, NULL, 1), ('1A1a', 'Public power', 3, NULL, 2), ('1A1b', 'Refining', 3, NULL, 3),
  ('2A', 'Mineral products', 1, NULL, 4);
INSERT INTO Unfccc_table VALUES ('1A1', '1s', 1), ('1A1a', '1s', 1), ('1A1b', '1s', 1), ('2A', '1s', 1);
INSERT INTO VESK_pol (vesk_pol_id, vesk_pol_name, uni_id, order_pol) VALUES ('NOX', 'NOx', 1, 1), ('CO2', 'CO2', 1, 2);
INSERT INTO Pol_table VALUES ('NOX', '1s', 'N', 0), ('CO2', '1s', 'N', 0);
INSERT INTO Pol_link VALUES ('002', 'NOX', 1), ('006', 'CO2', 1);
INSERT INTO SNAP_link VALUES ('010101', '', '1A1a', 1.0), ('010102', '', '1A1b', 0.5), ('060101', '', '2A', 1.0);
)SQL";

// A step of a tree in pre-order: its depth under the cell, item, value and a part of its detail.
struct Step {
    // Depth 1 is a direct child of the cell's root; the root itself never becomes a step.
    int m_nDepth;
    std::string m_strItem;
    double m_dValue;
    // Compared by containment, so an empty expected detail matches any detail.
    std::string m_strDetail;
};

// Appends a node and then its whole subtree, each level one deeper, so an expected list reads as a
// node followed by its descendants.
void Flatten(const ProvenanceNode& node, int nDepth, std::vector<Step>& steps)
{
    // Pushing before recursing gives pre-order: a category appears before its SNAP rows, and a
    // SNAP row before its sources.
    steps.push_back({nDepth, node.m_strItem, node.m_dValue, node.m_strDetail});
    for (const ProvenanceNode& child : node.m_children)
        Flatten(child, nDepth + 1, steps);
}

// Checks the cell's tree against a flat pre-order list. The root is left out and only its children
// are walked, so the first expected level is 1. A tree root > 1A1a > SNAP 010101 gives the depths
// 1 and 2.
void ExpectSteps(const ProvenanceNode& root, const std::vector<Step>& expected)
{
    std::vector<Step> steps;
    for (const ProvenanceNode& child : root.m_children)
        Flatten(child, 1, steps);
    // ASSERT stops the test on a count mismatch, so expected[i] below is never read past its end.
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i) + ": " + steps[i].m_strItem + " / " + steps[i].m_strDetail);
        EXPECT_EQ(steps[i].m_nDepth, expected[i].m_nDepth);
        EXPECT_EQ(steps[i].m_strItem, expected[i].m_strItem);
        // An absolute tolerance is enough here, because the hand-made values stay small: 10 x 2,
        // 20 x 5, 100 x 3 x 0.5.
        EXPECT_NEAR(steps[i].m_dValue, expected[i].m_dValue, 1e-9);
        EXPECT_NE(steps[i].m_strDetail.find(expected[i].m_strDetail), std::string::npos) << steps[i].m_strDetail;
    }
}

// Each test gets fresh databases in its own temporary folder, built from the schema plus the rows
// above, so one test's data never reaches another.
class HandMadeProvenanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The schema is for version 4, matching the 'DATABASE-V-4' string that kInventoryRows
        // stores under 'VR'.
        CreateDatabase(m_dir.File("inventory.db"), InventorySchemaSql(4) + kInventoryRows);
        CreateDatabase(m_dir.File("Kestrova_III.db"), SchemaSql("auxiliary.sql") + kAuxRows);
        std::string strError;
        // An ASSERT in SetUp ends the test before any explainer touches a database that failed to
        // open.
        ASSERT_TRUE(m_inventoryDb.Open(m_dir.File("inventory.db"), strError)) << strError;
        ASSERT_TRUE(m_auxDb.Open(m_dir.File("Kestrova_III.db"), strError)) << strError;
    }
    // The explanation of a cell of table 1s.
    CellExplanation Explain(const std::string& strCategory, const std::string& strColumn)
    {
        // Builds a new explainer on each call and loads table 1s in full. Failures are only
        // EXPECTs, so the caller gets an empty CellExplanation from value_or. Its root has no
        // children, and ExpectSteps then fails on the step count.
        TableExplainer explainer(m_inventoryDb, m_auxDb, m_dir.Path(), m_ui);
        std::string strError;
        EXPECT_TRUE(explainer.Load("1s", strError)) << strError;
        // FindRow and FindColumn return -1 when nothing matches, as UnknownTableCategoryAndColumn
        // shows.
        const int nRow = explainer.FindRow(strCategory);
        const int nColumn = explainer.FindColumn(strColumn);
        EXPECT_GE(nRow, 0);
        EXPECT_GE(nColumn, 0);
        auto explanation = explainer.Explain(nRow, nColumn);
        EXPECT_TRUE(explanation.has_value());
        return explanation.value_or(CellExplanation{});
    }

    // Members are destroyed in reverse order, so both databases close before m_dir, declared
    // first, goes away with its files.
    TempDir m_dir;
    CMDaoDatabase m_inventoryDb;
    CMDaoDatabase m_auxDb;
    ScriptedInteraction m_ui;
};

TEST_F(HandMadeProvenanceTest, EmissionsThroughLinksRollUpAreaUnitsAndPlant)
{
    const CellExplanation explanation = Explain("1A1", "NOx");
    EXPECT_EQ(explanation.m_strColumn, "NOx [t]");
    EXPECT_EQ(explanation.m_strUnit, "t");
    // 1A1 is a level-2 row holding nothing of its own. It rolls up 1A1a, which is 10 GJ x 2 + 20
    // GJ x 5 = 120, and 1A1b, which is 100 GJ x 3 x 0.5 = 150.
    EXPECT_DOUBLE_EQ(explanation.m_dCellValue, 20.0 + 100.0 + 150.0);
    EXPECT_DOUBLE_EQ(explanation.m_root.m_dValue, 270.0);
    // The plant's leaf already carries 150, not 300: the 0.5 contribution applies at every level
    // under SNAP 010102. XA12 uses its local EF 5 in place of the default 2.
    ExpectSteps(explanation.m_root,
                {
                    {1, "Category 1A1a", 120.0, "rolled up"},
                    {2, "SNAP 010101", 120.0, "SNAP_link 010101 -> 1A1a, contribution 1; Pol_link 002 -> NOX"},
                    {3, "Area sources 010101", 120.0, "As_rates"},
                    {4, "NUTS XA11", 20.0, "rate 10 GJ x EF 2 (default EF)"},
                    {4, "NUTS XA12", 100.0, "rate 20 GJ x EF 5 (local EF of NUTS XA12)"},
                    {1, "Category 1A1b", 150.0, "rolled up"},
                    {2, "SNAP 010102", 150.0, "SNAP_link 010102 -> 1A1b, contribution 0.5"},
                    {3, "Plant P1 part 1", 150.0, "point source"},
                    {4, "Activity 010102", 150.0, "rate 100 GJ x EF 3"},
                });
    const std::string strText = ExplanationText(explanation);
    // The first line of the text is a header with the cell total.
    EXPECT_EQ(strText.substr(0, strText.find('\n')), "Table 1s, category 1A1, column NOx [t]: 270 t");
    // The share is the leaf over the cell: 100 / 270 = 37.0 %.
    EXPECT_NE(strText.find("\n        NUTS XA12  100 t  37.0 %  rate 20 GJ x EF 5 (local EF of NUTS XA12)\n"),
              std::string::npos)
        << strText;
}

TEST_F(HandMadeProvenanceTest, NmvocCarbonAndRates)
{
    const CellExplanation co2 = Explain("2A", "CO2");
    // 10 GJ x EF 1 = 10 t NMVOC, x 0.6 x 44/12 = 22 t CO2. A tolerance is used because 0.6 x 44/12
    // is not exact in binary floating point.
    EXPECT_NEAR(co2.m_dCellValue, 22.0, 1e-12);
    ExpectSteps(co2.m_root, {
                                {1, "SNAP 060101", 22.0, "SNAP_link 060101 -> 2A"},
                                {2, "NMVOC carbon", 22.0, "Koefs NMVOC 0.6 x 44/12"},
                                {3, "Area sources 060101", 22.0, ""},
                                {4, "NUTS XA11", 22.0, "rate 10 GJ x EF 1 (default EF)"},
                            });
    // The rate column: the area activity's rates per unit, not rolled up.
    const CellExplanation rate = Explain("1A1a", "Rate");
    // 10 + 20 GJ. The rate comes through SNAP_link at contribution 1, and no other activity links
    // to 1A1a.
    EXPECT_DOUBLE_EQ(rate.m_dCellValue, 30.0);
    // Rate trees are only two levels deep: activity, then NUTS. In the CSV below the shares are
    // 10/30 = 33.3 and 20/30 = 66.7, and the Unit column stays empty.
    ExpectSteps(rate.m_root, {
                                 {1, "Activity 010101", 30.0, "SNAP_link 010101 -> 1A1a"},
                                 {2, "NUTS XA11", 10.0, "rate 10 GJ"},
                                 {2, "NUTS XA12", 20.0, "rate 20 GJ"},
                             });
    // CSV: one row per leaf with its path.
    EXPECT_EQ(ExplanationCsv(rate), "Level 1,Level 2,Value,Unit,Share %,Detail\r\n"
                                    "Activity 010101,NUTS XA11,10,,33.3,activity 010101: rate 10 GJ\r\n"
                                    "Activity 010101,NUTS XA12,20,,66.7,activity 010101: rate 20 GJ\r\n");
}

// LoadGrid computes the table without recording contributions. FocusOn then recalculates,
// recording only what feeds the chosen cell.
TEST_F(HandMadeProvenanceTest, FocusedCalculationRecordsOnlyTheCellsRows)
{
    TableExplainer explainer(m_inventoryDb, m_auxDb, m_dir.Path(), m_ui);
    std::string strError;
    ASSERT_TRUE(explainer.LoadGrid("1s", strError)) << strError;
    // Nothing is recorded until FocusOn is called.
    EXPECT_TRUE(explainer.Collector().Emissions().empty());
    const int nRow = explainer.FindRow("1A1b");
    const int nColumn = explainer.FindColumn("NOx");
    ASSERT_TRUE(explainer.FocusOn(nRow, nColumn, strError)) << strError;
    // Only the plant's SNAP row 010102 is kept: one rate times its EF, one rate.
    ASSERT_EQ(explainer.Collector().Emissions().size(), 1u);
    // The place is the plant id and the part id joined by a space.
    EXPECT_EQ(explainer.Collector().Emissions()[0].m_strPlace, "P1 1");
    EXPECT_EQ(explainer.Collector().Rates().size(), 1u);
    EXPECT_TRUE(explainer.Collector().NmvocSteps().empty());
    const auto explanation = explainer.Explain(nRow, nColumn);
    ASSERT_TRUE(explanation.has_value());
    // 100 GJ x EF 3 x contribution 0.5.
    EXPECT_DOUBLE_EQ(explanation->m_root.m_dValue, 150.0);
}

TEST_F(HandMadeProvenanceTest, UnknownTableCategoryAndColumn)
{
    TableExplainer explainer(m_inventoryDb, m_auxDb, m_dir.Path(), m_ui);
    std::string strError;
    EXPECT_FALSE(explainer.Load("9x", strError));
    // The error names the four table kinds that Load accepts.
    EXPECT_EQ(strError, "Unknown table 9x: not a CRF, CRF fuel, NFR or NFR fuel table.");
    ASSERT_TRUE(explainer.Load("1s", strError)) << strError;
    EXPECT_EQ(explainer.FindRow("1A9"), -1);
    EXPECT_EQ(explainer.FindColumn("SO2"), -1);
    // The label column is not a number column, so it cannot be explained.
    EXPECT_EQ(explainer.FindColumn("Category"), -1);  // not a number column
    // A column can be found by its full title or by the pollutant name alone.
    EXPECT_EQ(explainer.FindColumn("NOx [t]"), explainer.FindColumn("NOx"));
    // Grid columns count from 1, and column 1 is the category label, so it has no explanation.
    EXPECT_FALSE(explainer.Explain(0, 1).has_value());
}

// ---- the demo inventory --------------------------------------------------------------------

class DemoProvenanceTest : public ::testing::Test {
protected:
    // The tests open copies in a fresh temporary folder, not the shipped demo files. copy_file
    // needs the destination to be absent, which the new TempDir provides.
    void SetUp() override
    {
        const std::string strHome = KESTROVA_HOME_DIR;
        std::filesystem::copy_file(strHome + "/demo/demo_inventory_v4.db", m_dir.File("inventory.db"));
        std::filesystem::copy_file(strHome + "/Kestrova_III.db", m_dir.File("Kestrova_III.db"));
        std::string strError;
        ASSERT_TRUE(m_inventoryDb.Open(m_dir.File("inventory.db"), strError)) << strError;
        ASSERT_TRUE(m_auxDb.Open(m_dir.File("Kestrova_III.db"), strError)) << strError;
    }

    // Declared first, so it is destroyed after the databases close.
    TempDir m_dir;
    CMDaoDatabase m_inventoryDb;
    CMDaoDatabase m_auxDb;
    ScriptedInteraction m_ui;
};

TEST_F(DemoProvenanceTest, EveryNumberCellIsTheSumOfItsContributions)
{
    // All CRF tables, plus ids that make TableFormKindOf report the fuel and NFR kinds. The check
    // at the end needs each kind to appear.
    std::vector<std::string> ids = CrfTableIds();
    ids.insert(ids.end(), {"1Aa", "1C", "1A", "1B", "2B", "2D"});
    std::map<TableFormKind, int> nonZeroCells;
    for (const std::string& strId : ids) {
        SCOPED_TRACE("table " + strId);
        TableExplainer explainer(m_inventoryDb, m_auxDb, m_dir.Path(), m_ui);
        std::string strError;
        ASSERT_TRUE(explainer.Load(strId, strError)) << strError;
        const CMGridModel& grid = explainer.Form().Grid();
        for (int r = 0; r < grid.RowCount(); ++r) {
            // Starts at 2 to skip the category label in column 1.
            for (int c = 2; c <= grid.ColumnCount(); ++c) {
                const std::optional<double> dCell = ExportedCellNumber(grid, r, c);
                // Cells that export no number, such as notation keys, are skipped, as is any
                // column titled "Fuel type".
                if (!dCell || grid.GetColumn(c)->m_strTitle == "Fuel type")
                    continue;
                const auto explanation = explainer.Explain(r, c);
                ASSERT_TRUE(explanation.has_value()) << grid.GetCellText(r, 1) << " column " << c;
                double dSum = 0.0;
                // The tolerance grows with the largest magnitude among the cell and its children.
                // Large contributions that cancel may still differ by rounding: a cell of 418.56
                // allows about 4.2e-7.
                double dMagnitude = std::abs(*dCell);
                for (const ProvenanceNode& child : explanation->m_root.m_children) {
                    dSum += child.m_dValue;
                    dMagnitude = std::max(dMagnitude, std::abs(child.m_dValue));
                }
                // Only the root's direct children are summed. Their own subtrees are checked in
                // the hand-made tests.
                EXPECT_NEAR(dSum, *dCell, 1e-9 * dMagnitude)
                    << grid.GetCellText(r, 1) << ", " << grid.GetColumn(c)->m_strTitle;
                // Only non-zero cells are counted, so the loop below shows each kind had a real
                // number to explain, not just zeros.
                if (*dCell != 0.0)
                    ++nonZeroCells[TableFormKindOf(strId)];
            }
        }
    }
    // Every kind of table had numbers to explain.
    for (TableFormKind kind : {TableFormKind::Crf, TableFormKind::CrfFuel, TableFormKind::Nfr, TableFormKind::NfrFuel})
        EXPECT_GT(nonZeroCells[kind], 0) << static_cast<int>(kind);
}

// Cells whose values were checked by hand on the demo data. Each case is explained in full and
// also through the focused path.
TEST_F(DemoProvenanceTest, HandCheckedCells)
{
    // An empty m_strFirstItem skips the check of the first child's item.
    struct Case {
        std::string m_strTable;
        std::string m_strCategory;
        std::string m_strColumn;
        double m_dValue;
        std::string m_strFirstItem;
    };
    const std::vector<Case> cases{
        {"1s", "1A1c", "CO2", 418.56, "SNAP 010406"},
        {"1As", "1A1c", "CO2", 418.56, "SNAP 010406"},
        {"1As", "1A1c", "Rate", 3600.0, "Activity 010406 fuel 30501"},
        {"2IA-G", "2A1", "CO2", 603.75, "SNAP 040612"},
        {"1A", "1A1c", "NOx", 0.396, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_strTable + " " + test.m_strCategory + " " + test.m_strColumn);
        TableExplainer explainer(m_inventoryDb, m_auxDb, m_dir.Path(), m_ui);
        std::string strError;
        ASSERT_TRUE(explainer.Load(test.m_strTable, strError)) << strError;
        // Columns are looked up by short name, for example "CO2" or "Rate", not by full title.
        const auto explanation = explainer.Explain(explainer.FindRow(test.m_strCategory), explainer.FindColumn(test.m_strColumn));
        ASSERT_TRUE(explanation.has_value());
        // A relative tolerance of 1e-9 times the expected value, for example about 4.2e-7 for
        // 418.56.
        EXPECT_NEAR(explanation->m_dCellValue, test.m_dValue, 1e-9 * test.m_dValue);
        EXPECT_NEAR(explanation->m_root.m_dValue, test.m_dValue, 1e-9 * test.m_dValue);
        // Guards the index into m_children below.
        ASSERT_FALSE(explanation->m_root.m_children.empty());
        if (!test.m_strFirstItem.empty()) {
            EXPECT_EQ(explanation->m_root.m_children[0].m_strItem, test.m_strFirstItem);
        }
        // Recording only what the cell needs gives the same tree.
        TableExplainer focused(m_inventoryDb, m_auxDb, m_dir.Path(), m_ui);
        // The focused explainer loads only the grid and records nothing until FocusOn.
        ASSERT_TRUE(focused.LoadGrid(test.m_strTable, strError)) << strError;
        const int nRow = focused.FindRow(test.m_strCategory);
        const int nColumn = focused.FindColumn(test.m_strColumn);
        ASSERT_TRUE(focused.FocusOn(nRow, nColumn, strError)) << strError;
        const auto focusedExplanation = focused.Explain(nRow, nColumn);
        ASSERT_TRUE(focusedExplanation.has_value());
        // Comparing the rendered text checks items, values, shares, details and order at once.
        EXPECT_EQ(ExplanationText(*focusedExplanation), ExplanationText(*explanation));
    }
}

}  // namespace
