// CFMPTABLEF (CRF fuel background tables) and CFMPTABLE2 (NFR fuel tables) on hand-made data.

#include <gtest/gtest.h>

#include "CFMPTABLE2.h"
#include "FuelTables.h"
#include "NotationKey.h"
#include "ReportingFixture.h"

namespace {

class FuelTablesTest : public ReportingFixture {
protected:
    std::vector<std::string> RowTexts(const CMGridModel& grid, int nRow)
    {
        std::vector<std::string> texts;
        for (int c = 1; c <= grid.ColumnCount(); ++c)
            texts.push_back(grid.GetCellText(nRow, c));
        return texts;
    }
};

TEST_F(FuelTablesTest, CrfFuelTableFoldsFuelGroupsIntoFuelTypes)
{
    MakeResults(CalcVariant::Fuel);
    const int liq = 0;
    const int sol = 1;
    const int s1 = Snap("010101");
    const int s2 = Snap("010102");
    const int co2 = Col("006");
    m_results.FuelGroupEmission(s1, co2, liq) = 2;
    m_results.FuelGroupDefined(s1, co2, liq) = 1;
    m_results.FuelGroupEmission(s1, co2, sol) = 4;
    m_results.FuelGroupDefined(s1, co2, sol) = 1;
    m_results.FuelGroupEmission(s2, co2, liq) = 10;
    m_results.FuelGroupDefined(s2, co2, liq) = 1;
    m_results.FuelGroupActivity(s1, liq) = 100;
    m_results.FuelGroupActivity(s1, sol) = 300;
    m_results.FuelGroupActivity(s2, liq) = 1000;
    m_results.NoFuelEmission(s1, co2) = 0.5;
    m_results.NoFuelEmission(s2, co2) = 0.5;
    m_ui.m_continueAnswers = {UserInteraction::Answer::YesToAll};

    CFMPTABLEF form(Source(), "1Aa", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    ASSERT_TRUE(form.InitForm());
    const CMGridModel& grid = form.Grid();
    ASSERT_EQ(grid.ColumnCount(), 4);
    EXPECT_EQ(grid.GetColumn(3)->m_strTitle, "Rate [GJ]");
    EXPECT_EQ(grid.GetColumn(4)->m_strTitle, "CO2 [Gg]");
    // A1a Liquid, contrib 0.5: its own rate (1000, the "006" link; rates are not rolled up)
    // and CO2 of A1a (10) plus its level-4 child A1a1 (2 x 0.5), halved.
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(RowTexts(grid, 0), (std::vector<std::string>{"A1a", "Liquid", "500", "5.50"}));
    // A1a Solid: A1a1's 4 x 0.5 rolled up; the unknown fuel group XXX adds nothing.
    EXPECT_EQ(RowTexts(grid, 1), (std::vector<std::string>{"A1a", "Solid", "0", "2"}));
    // A fuel row whose category is not a row of table 1Aa: rate 0, empty cells, a log line.
    EXPECT_EQ(RowTexts(grid, 2), (std::vector<std::string>{"QQ", "Liquid", "0", ""}));

    // The no-fuel emission asks once; Yes to All holds for the other SNAP.
    ASSERT_EQ(m_ui.m_questions.size(), 1u);
    EXPECT_EQ(m_ui.m_questions[0].m_strText, "SNAP 010101, pollutant 006 - emission for \r\nactivity with no fuel or "
                                             "direct emission can't \r\nbe allocated.");
    EXPECT_EQ(Log(), "\nVESK conversion:\n"
                     "Unknown SNAP 099999 in Snap_link. Probably database with old SNAP definition.\n"
                     "SNAP 010101, pollutant 006 - emission for activity with no fuel or direct emission can't be allocated.\n"
                     "SNAP 010102, pollutant 006 - emission for activity with no fuel or direct emission can't be allocated.\n"
                     "Unknown fuel group XXX.\n"
                     "Category QQ of CRF_fuel_1a is not in table 1Aa.\n");

    // No to the question stops the conversion; the part before it is shown.
    m_ui.Clear();
    form.m_bFuelYesToAll = false;
    m_ui.m_continueAnswers = {UserInteraction::Answer::No};
    EXPECT_FALSE(form.Calculate());
    EXPECT_EQ(RowTexts(grid, 0), (std::vector<std::string>{"A1a", "Liquid", "0", "NO"}));
    EXPECT_EQ(RowTexts(grid, 1), (std::vector<std::string>{"A1a", "Solid", "0", "NO"}));
}

// A fuel row without an emission holds NE when its fuels are used (rate not zero), else NO; a
// computed zero stays a number.
TEST_F(FuelTablesTest, CrfFuelRowsWithoutEmissionGetNotationKeys)
{
    const struct {
        const char* m_pszName;
        double m_dActivity;        // 010102, liquid fuels (A1a Liquid, contribution 0.5)
        bool m_bZeroEmission;      // a computed CO2 emission of 0
        const char* m_pszCo2;
    } cases[] = {
        {"no fuel used", 0.0, false, "NO"},
        {"fuel used, no emission", 1000.0, false, "NE"},
        {"computed zero", 1000.0, true, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        MakeResults(CalcVariant::Fuel);
        m_results.FuelGroupActivity(Snap("010102"), 0) = c.m_dActivity;
        if (c.m_bZeroEmission)
            m_results.FuelGroupDefined(Snap("010102"), Col("006"), 0) = 1;
        CFMPTABLEF form(Source(), "1Aa", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
        ASSERT_TRUE(form.InitForm());
        EXPECT_EQ(form.Grid().GetCellText(0, 4), c.m_pszCo2);
        EXPECT_EQ(form.Grid().GetCellValue(0, 4).has_value(), c.m_bZeroEmission);
    }
}

TEST_F(FuelTablesTest, CrfFuelTableTakesMorePollutantColumnsThanFive)
{
    MakeResults(CalcVariant::Fuel);
    std::string strSql;
    for (int i = 0; i < 7; ++i) {
        const std::string strId = "P" + std::to_string(i);
        strSql += "INSERT INTO VESK_pol VALUES ('" + strId + "', '" + strId + "', 10, NULL, " + std::to_string(10 + i) + ");"
                  "INSERT INTO Pol_table VALUES ('" + strId + "', '1Aa', 'N', 0);"
                  "INSERT INTO Pol_link VALUES ('006', '" + strId + "', 1);";
    }
    m_auxDb.Execute("DELETE FROM SNAP_link WHERE snap_id<>'010101'");
    for (const auto& strStatement : {strSql})
        for (size_t nStart = 0, nEnd; (nEnd = strStatement.find(';', nStart)) != std::string::npos; nStart = nEnd + 1)
            m_auxDb.Execute(strStatement.substr(nStart, nEnd - nStart));
    m_results.FuelGroupEmission(Snap("010101"), Col("006"), 1) = 8;
    m_results.FuelGroupDefined(Snap("010101"), Col("006"), 1) = 1;
    CFMPTABLEF form(Source(), "1Aa", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    ASSERT_TRUE(form.InitForm());
    ASSERT_EQ(form.Grid().ColumnCount(), 11);
    // The 010101 link with empty pol_id applies every link of 006: each column gets 8 x 0.5.
    for (int c = 4; c <= 11; ++c)
        EXPECT_EQ(form.Grid().GetCellText(1, c), "4") << c;
}

TEST_F(FuelTablesTest, NfrFuelTableSumsActivitiesInTerajoules)
{
    MakeResults(CalcVariant::Nfr);
    m_results.m_activities = {{"010101", 4, 5000.0, "LIQ01"},  // 5000 GJ: 5 TJ
                              {"010101", 4, 3000.0, "LIQ02"},  // the same first three characters
                              {"010101", 9, 2.0, "GAS"},       // 2 TJ through UConvert TJ -> GJ
                              {"040101", 4, 100.0, "LIQ"},     // row order 7 of a 2-row table
                              {"010102", 4, 7.0, "ZZZ"}};      // no fuel column
    CFMPTABLE2 form(Source(), "2B", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    ASSERT_TRUE(form.InitForm());
    EXPECT_EQ(form.Title(), "Energy");
    const CMGridModel& grid = form.Grid();
    ASSERT_EQ(grid.ColumnCount(), 3);
    EXPECT_EQ(grid.GetColumn(2)->m_strTitle, "Liquid [TJ]");
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(RowTexts(grid, 0), (std::vector<std::string>{"E1", "8", "2"}));
    EXPECT_EQ(RowTexts(grid, 1), (std::vector<std::string>{"E2", "NO", "NO"}));  // no activity: not occurring, not 0
    EXPECT_EQ(GridCellNotationKey(grid, 1, 2), "NO");
    EXPECT_TRUE(m_ui.m_questions.empty());
    EXPECT_EQ(Log(), "\nFuel conversion:\n"
                     "SNAP 040101, fuel LIQ: row 7 or column 1 is outside the table. The activity is skipped.\n");
}

TEST_F(FuelTablesTest, NfrFuelTableAsksForAMissingRatio)
{
    MakeResults(CalcVariant::Nfr);
    m_results.m_activities = {{"010101", 8, 5.0, "LIQ01"}, {"010101", 4, 5000.0, "LIQ01"}};
    m_ui.m_continueAnswers = {UserInteraction::Answer::Yes};
    CFMPTABLE2 form(Source(), "2B", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    ASSERT_TRUE(form.InitForm());
    ASSERT_EQ(m_ui.m_questions.size(), 1u);
    EXPECT_EQ(m_ui.m_questions[0].m_strText, "Fuel LIQ01. For reporting unit:\r\nNo conversion t : GJ .\r\nEmission will be lost.");
    EXPECT_EQ(form.Grid().GetCellText(0, 2), "5");
}

}  // namespace
