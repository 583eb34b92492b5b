// CFMPTABLE and CFMPTABLE1: conversion, roll-up, questions, log and grid on hand-made data.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "CFMPTABLE2.h"
#include "CategoryTables.h"
#include "FuelTables.h"
#include "GridCsv.h"
#include "NotationKey.h"
#include "ReportingFixture.h"

namespace {

class CategoryTablesTest : public ReportingFixture {
protected:
    void SetUp() override
    {
        ReportingFixture::SetUp();
        MakeResults(CalcVariant::Crf);
        SetEmission("010101", "002", 10);
        SetEmission("010101", "003", 4);
        SetEmission("010101", "005", 0.2);
        SetEmission("010101", "006", 2);
        SetEmission("010102", "003", 600);
        SetEmission("010102", "006", 3);
        SetEmission("020101", "002", 1);
        SetEmission("030101", "006", 100);
        m_results.m_activities = {{"010101", 9, 2.0, "LIQ01"}, {"010101", 4, 500.0, "GAS"}, {"010102", 4, 100.0, "LIQ"}};
    }

    int Category(const CategoryTableForm& form, const std::string& strId)
    {
        for (size_t i = 0; i < form.Categories().size(); ++i)
            if (form.Categories()[i].m_strId == strId)
                return static_cast<int>(i);
        ADD_FAILURE() << strId;
        return 0;
    }
    std::vector<std::string> RowTexts(const CMGridModel& grid, int nRow)
    {
        std::vector<std::string> texts;
        for (int c = 1; c <= grid.ColumnCount(); ++c)
            texts.push_back(grid.GetCellText(nRow, c));
        return texts;
    }
    std::vector<std::string> Titles(const CMGridModel& grid)
    {
        std::vector<std::string> titles;
        for (int c = 1; c <= grid.ColumnCount(); ++c)
            titles.push_back(grid.GetColumn(c)->m_strTitle);
        return titles;
    }
};

TEST_F(CategoryTablesTest, CrfTableConvertsRollsUpAndFillsTheGrid)
{
    m_ui.m_bDefaultYes = true;
    CFMPTABLE form(Source(), "T1", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    ASSERT_TRUE(form.InitForm());
    EXPECT_EQ(form.Title(), "Table one");
    EXPECT_EQ(Titles(form.Grid()),
              (std::vector<std::string>{"Category", "Rate", "CO2 [Gg]", "CH4 [Gg]", "CH4eq [Gg CO2 eq., inventory GWP]",
                                        "NOx [t]", "NOx [Gg]"}));
    EXPECT_EQ(form.Grid().FrozenColumns(), 0);

    // A1a1 (level 4) gets half of 010101 (contribution 0.5): each pollutant converted into its
    // column's unit, per link (NOx 10 t gives 5 t and 0.005 Gg); CO2 equivalents only in the
    // "Y" column (HFC 0.2 t x 0.001 x 0.5 x 100); the rate unconverted for a NULL unit.
    const int a1a1 = Category(form, "A1a1");
    EXPECT_DOUBLE_EQ(form.Value(a1a1, 0), 1.0);
    EXPECT_DOUBLE_EQ(form.Value(a1a1, 1), 0.002);
    EXPECT_DOUBLE_EQ(form.Value(a1a1, 2), 0.01);
    EXPECT_DOUBLE_EQ(form.Value(a1a1, 3), 5.0);
    EXPECT_DOUBLE_EQ(form.Value(a1a1, 4), 0.005);
    EXPECT_DOUBLE_EQ(form.Rate(a1a1), 502.0);
    // A1a: the "006" link carries CO2 and the rate; the roll-up adds A1a1.
    const int a1a = Category(form, "A1a");
    EXPECT_DOUBLE_EQ(form.Value(a1a, 0), 4.0);
    EXPECT_DOUBLE_EQ(form.Rate(a1a), 100.0);
    EXPECT_DOUBLE_EQ(form.Value(Category(form, "A"), 3), 5.0);
    EXPECT_DOUBLE_EQ(form.Rate(Category(form, "A")), 0.0);  // rates are not rolled up
    // B1x (level 3) follows B (level 1) before any level-2 row: it reaches no parent, and
    // in particular not A1 of the previous branch.
    EXPECT_DOUBLE_EQ(form.Value(Category(form, "B1x"), 1), 0.6);
    EXPECT_DOUBLE_EQ(form.Value(Category(form, "A1"), 1), 0.002);
    EXPECT_FALSE(form.IsDefined(Category(form, "B"), 1));

    const CMGridModel& grid = form.Grid();
    ASSERT_EQ(grid.RowCount(), 7);
    EXPECT_EQ(RowTexts(grid, 0), (std::vector<std::string>{"A", "0", "4", "0.00", "0.01", "5", "0.01"}));
    EXPECT_EQ(RowTexts(grid, 2), (std::vector<std::string>{"A1a", "100", "4", "0.00", "0.01", "5", "0.01"}));
    EXPECT_EQ(RowTexts(grid, 4), (std::vector<std::string>{"B", "0", "NO", "NO", "NO", "NO", "NO"}));
    EXPECT_EQ(RowTexts(grid, 5), (std::vector<std::string>{"B1x", "0", "NO", "0.60", "NO", "NO", "NO"}));
    EXPECT_EQ(grid.GetCurSel(), 0);

    // 020101 has no category: one question per link of a pollutant with emission (NOx has two).
    ASSERT_EQ(m_ui.m_questions.size(), 2u);
    EXPECT_EQ(m_ui.m_questions[0].m_strText, "Activity 020101 can't be used. No link to VESK category.");
    EXPECT_EQ(m_ui.m_questions[0].m_strCaption, "Continue?");
    EXPECT_EQ(Log(), "\nVESK conversion:\n"
                     "Unknown SNAP 099999 in Snap_link. Probably database with old SNAP definition.\n"
                     "Unknown Pollutant 007 in Pol_link.\n"
                     "Activity 020101 can't be used. No link to VESK category.\n"
                     "Activity 020101 can't be used. No link to VESK category.\n");
}

TEST_F(CategoryTablesTest, NoToTheMissingCategoryQuestionStopsButShowsThePartialResult)
{
    m_ui.m_yesNoAnswers = {false};
    CFMPTABLE form(Source(), "T1", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    form.m_bAutoRun = false;
    ASSERT_TRUE(form.InitForm());
    EXPECT_EQ(form.Grid().RowCount(), 0);
    EXPECT_FALSE(form.Calculate());
    EXPECT_EQ(m_ui.m_questions.size(), 1u);
    EXPECT_EQ(form.Grid().GetCellText(2, 3), "4");  // 010101 and 010102 came before 020101
}

TEST_F(CategoryTablesTest, MissingUnitRatioAsksAndDropsTheQuantity)
{
    m_inventoryDb.Execute("DELETE FROM UConvert WHERE uni_id1=8");
    m_ui.m_bDefaultYes = true;
    m_ui.m_continueAnswers = {UserInteraction::Answer::YesToAll};
    CFMPTABLE form(Source(), "T1", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    ASSERT_TRUE(form.InitForm());
    // One question for 002 -> NOx [Gg]; Yes to All answers the later ones (003, 005).
    ASSERT_EQ(m_ui.m_questions.size(), 3u);
    EXPECT_EQ(m_ui.m_questions[0].m_strText, "Pollutant 002. For reporting unit:\r\nNo conversion t : Gg .\r\nEmission will be lost.");
    EXPECT_NE(Log().find("Pollutant 005. For reporting unit: No conversion t : Gg .Emission will be lost.\n"), std::string::npos);
    // The dropped quantity still marks its cell: 0 is shown.
    EXPECT_EQ(form.Grid().GetCellText(5, 4), "0");
    EXPECT_DOUBLE_EQ(form.Value(3, 3), 5.0);  // NOx [t] needs no ratio
}

TEST_F(CategoryTablesTest, SecondPollutantLinksAndUnitLabelOfTable2IIs1)
{
    CFMPTABLE form(Source(), "2IIs1", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    ASSERT_TRUE(form.InitForm());
    // A unit Unidef does not know keeps the fixed label of the table.
    EXPECT_EQ(Titles(form.Grid()), (std::vector<std::string>{"Category", "Rate", "NOx [Gg]", "X [Mg]"}));
    ASSERT_EQ(form.Grid().RowCount(), 1);
    // Only the koef 2 links: 010102's "006" link finds no pollutant link but carries its rate.
    EXPECT_EQ(RowTexts(form.Grid(), 0), (std::vector<std::string>{"A1a", "100", "NO", "NO"}));
}

TEST_F(CategoryTablesTest, NfrTableRulesDiffer)
{
    MakeResults(CalcVariant::Nfr);
    SetEmission("010101", "002", 10);
    SetEmission("010101", "003", 4);
    SetEmission("010102", "003", 600);
    SetEmission("010102", "006", 3);
    m_results.m_activities = {{"010101", 9, 2.0, "LIQ01"}, {"010101", 4, 500.0, "GAS"}, {"010102", 4, 100.0, "LIQ"}};
    CFMPTABLE1 form(Source(), "1A", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    ASSERT_TRUE(form.InitForm());
    EXPECT_EQ(Titles(form.Grid()), (std::vector<std::string>{"Category", "Rate", "NOx [t]", "CH4 [t]"}));
    EXPECT_EQ(form.Grid().FrozenColumns(), 1);
    // No CO2 equivalents; only the empty pol_id carries rates (TJ converted to GJ); the level-5
    // row reaches the level-2 row above it, and that one level 1.
    const CMGridModel& grid = form.Grid();
    ASSERT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(RowTexts(grid, 0), (std::vector<std::string>{"1", "0", "10", "604"}));
    EXPECT_EQ(RowTexts(grid, 1), (std::vector<std::string>{"1A", "0", "10", "604"}));
    EXPECT_EQ(RowTexts(grid, 2), (std::vector<std::string>{"1A3b1", "2500", "10", "604"}));
    EXPECT_EQ(RowTexts(grid, 3), (std::vector<std::string>{"2", "0", "NO", "NO"}));
    EXPECT_TRUE(m_ui.m_questions.empty());
    EXPECT_EQ(Log(), "\nNFR conversion:\nUnknown VESK 9Z in Snap_link.\n");
}

// Empty cells get notation keys. Only 010101 (rate 500, linked to A1a1 for every pollutant)
// has CO2; 010102 (rate 0) is linked to A1a for CO2 and to B1x for CH4.
TEST_F(CategoryTablesTest, CellsWithoutANumberGetNotationKeys)
{
    MakeResults(CalcVariant::Crf);
    SetEmission("010101", "006", 2);
    m_results.m_activities = {{"010101", 4, 500.0, "GAS"}, {"010102", 4, 0.0, "LIQ"}};
    m_inventoryDb.Execute("INSERT INTO Strings (name, texts) VALUES ('CY', '2024')");
    m_auxDb.Execute(
        "INSERT INTO Notation_key (table_kind, category_id, pol_id, year_from, year_to, notation_key, explanation, "
        "included_in) VALUES "
        "('CRF', 'B', 'CH4', 0, 0, 'ie', 'in B1x', 'B1x'),"       // user key over the rule (NO), written normalised
        "('CRF', 'A1a1', 'CO2', 0, 0, 'NO', '', ''),"             // a number overrides it
        "('CRF', 'A1a1', 'CH4', 2025, 0, 'C', '', ''),"           // not for 2024
        "('CRF', 'A1a1', 'NOXT', 2020, 2024, 'NA,NE', '', ''),"   // for 2024
        "('NFR', 'B1', 'CO2', 0, 0, 'C', '', '')");               // another table kind
    CFMPTABLE form(Source(), "T1", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    ASSERT_TRUE(form.InitForm());

    using KeySource = CellNotationKey::Source;
    const struct {
        const char* m_pszCategory;
        int m_nColumn;  // CO2, CH4, CH4eq, NOx [t], NOx [Gg]
        const char* m_pszShown;
        KeySource m_source;
    } cases[] = {
        {"A1a1", 0, "1", KeySource::None},    // a number: the user's NO is not shown
        {"A1a1", 1, "NE", KeySource::Rule},   // a rate, but no CH4 reached the cell
        {"A1a1", 3, "NA,NE", KeySource::User},
        {"A1a1", 4, "NE", KeySource::Rule},
        {"A1a", 1, "NE", KeySource::Rule},    // rolled up from A1a1
        {"B1x", 1, "NO", KeySource::Rule},    // 010102 has no rate
        {"B", 1, "IE", KeySource::User},
        {"B", 0, "NO", KeySource::Rule},
        {"B1", 0, "NO", KeySource::Rule},     // no link at all
    };
    const CMGridModel& grid = form.Grid();
    for (const auto& c : cases) {
        const int k = Category(form, c.m_pszCategory);
        EXPECT_EQ(grid.GetCellText(k, 3 + c.m_nColumn), c.m_pszShown) << c.m_pszCategory << " " << c.m_nColumn;
        EXPECT_EQ(form.Key(k, c.m_nColumn).m_source, c.m_source) << c.m_pszCategory << " " << c.m_nColumn;
        CMColor crText = 0, crBack = 0;
        ASSERT_TRUE(grid.GetCellColours(k, 3 + c.m_nColumn, crText, crBack));
        EXPECT_EQ(crText, c.m_source == KeySource::None ? 0u : kNotationKeyColour) << c.m_pszCategory;
        // A key is no number for the exports.
        EXPECT_EQ(ExportedCellNumber(grid, k, 3 + c.m_nColumn).has_value(), c.m_source == KeySource::None);
    }
    EXPECT_EQ(form.Key(Category(form, "B"), 1).m_strWhere, "B1x");
    EXPECT_EQ(grid.GetColumn(4)->m_nAlign, MGridColumn::kRight);
    ASSERT_EQ(form.OverriddenKeys().size(), 1u);
    EXPECT_EQ(form.OverriddenKeys()[0].m_strCategory, "A1a1");
    EXPECT_EQ(form.OverriddenKeys()[0].m_strKey, "NO");
    EXPECT_DOUBLE_EQ(form.OverriddenKeys()[0].m_dValue, 1.0);

    // The CSV of the table writes the key in the cell; a computed number stays a number.
    const std::string strCsv = GridToCsv(grid, false, CsvCells::Numbers);
    EXPECT_NE(strCsv.find("\r\nB,0,NO,IE,NO,NO,NO\r\n"), std::string::npos) << strCsv;
    EXPECT_NE(strCsv.find("\r\nA1a1,500,1,NE,NE,\"NA,NE\",NE\r\n"), std::string::npos) << strCsv;

    // Without the table of user keys the rules alone give the keys.
    m_auxDb.Execute("DROP TABLE Notation_key");
    ASSERT_TRUE(form.Calculate());
    EXPECT_EQ(grid.GetCellText(Category(form, "B"), 4), "NO");
    EXPECT_TRUE(form.OverriddenKeys().empty());
}

TEST_F(CategoryTablesTest, DatabaseErrorWhileLoadingIsShown)
{
    m_auxDb.Execute("DROP TABLE Pol_table");
    CFMPTABLE form(Source(), "T1", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    EXPECT_FALSE(form.InitForm());
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_NE(m_ui.m_messages[0].m_strText.find("Pol_table"), std::string::npos);
    EXPECT_EQ(form.Grid().ColumnCount(), 0);
}

TEST_F(CategoryTablesTest, LogThatCannotBeOpenedComputesNothing)
{
    CFMPTABLE form(Source(), "T1", m_auxDb, m_inventoryDb, m_dir.File("missing"), m_ui);
    ASSERT_TRUE(form.InitForm());
    EXPECT_EQ(form.Grid().RowCount(), 0);
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText, "Can't open logfile " + m_dir.File("missing") + "/Kestrova.log");
}

TEST_F(CategoryTablesTest, UnfitRootDataKeepsEveryTableFormFromOpening)
{
    const struct {
        const char* m_pszName;
        const char* m_pszSql;
        std::function<std::unique_ptr<TableFormBase>()> m_makeForm;
        const char* m_pszProblem;  // after "... of the auxiliary database <path>"
    } cases[] = {
        {"CRF table, a share that is a word", "UPDATE SNAP_link SET contrib = 'half' WHERE snap_id = '010101'",
         [&] { return std::make_unique<CFMPTABLE>(Source(), "T1", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui); },
         "Value 'half' of contrib in table SNAP_link (snap_id '010101', pol_id '') of the auxiliary database AUX is not a "
         "number."},
        {"NFR table, no pollutant links", "DELETE FROM NFR_Pol_link",
         [&] { return std::make_unique<CFMPTABLE1>(Source(), "1A", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui); },
         "Table NFR_Pol_link of the auxiliary database AUX holds no rows; the root data is incomplete."},
        {"CRF fuel table, no fuel rows", "DELETE FROM CRF_fuel_1a",
         [&] { return std::make_unique<CFMPTABLEF>(Source(), "1Aa", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui); },
         "Table CRF_fuel_1a of the auxiliary database AUX holds no rows; the root data is incomplete."},
        {"NFR fuel table, its columns missing", "DROP TABLE NFR_fuels",
         [&] { return std::make_unique<CFMPTABLE2>(Source(), "2B", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui); },
         "Table NFR_fuels is missing from the auxiliary database AUX."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        m_auxDb.Close();
        m_inventoryDb.Close();
        m_ui.Clear();
        SetUp();
        m_auxDb.Execute(c.m_pszSql);
        const auto form = c.m_makeForm();
        EXPECT_FALSE(form->InitForm());
        EXPECT_EQ(form->Grid().ColumnCount(), 0);
        EXPECT_EQ(form->Grid().RowCount(), 0);
        std::string strProblem = c.m_pszProblem;
        strProblem.replace(strProblem.find("AUX"), 3, m_dir.File("aux.db"));
        ASSERT_EQ(m_ui.m_messages.size(), 1u);
        EXPECT_EQ(m_ui.m_messages[0].m_strText, strProblem);
        EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Stop);
        // A form opened before the root data went bad stops at its next calculation, and says why in the log.
        EXPECT_FALSE(form->Calculate());
        EXPECT_NE(Log().find(strProblem + "\n"), std::string::npos) << Log();
    }
}

}  // namespace
