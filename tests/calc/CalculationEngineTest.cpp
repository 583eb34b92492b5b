// The calculation sequence of the forms: NMVOC carbon, both roll-ups, the result grid, the
// fuel form's tables, repeated and failed calculations, the log and the grid header.

#include <filesystem>

#include <gtest/gtest.h>

#include "CMGridModel.h"
#include "CalcFixture.h"
#include "CalcTables.h"

namespace {

using Answer = UserInteraction::Answer;

// Each test builds its engines through MakeEngine, so any row strings must be extended before that
// first call.
class CalculationEngineTest : public CalcFixture {
protected:
    // The grid of a form after its columns were built and, when bCalculate, one calculation.
    void MakeGrid(CalculationEngine& engine, CMGridModel& grid)
    {
        // The columns exist before the grid is attached; the tests read rows only after Calculate
        // has run.
        engine.BuildGridColumns(grid);
        engine.AttachGrid(&grid);
    }
    static std::vector<std::string> RowTexts(const CMGridModel& grid, int nRow)
    {
        std::vector<std::string> texts;
        // Columns are numbered from 1: the SNAP label, then one per pollutant, which makes five
        // texts for the four pollutants here.
        for (int c = 1; c <= grid.ColumnCount(); ++c)
            texts.push_back(grid.GetCellText(nRow, c));
        return texts;
    }
};

// 060101 with 2 t NMVOC; 0101 (a sub-sector activity) with 1 t SO2 and 010101 with 5 t SO2.
constexpr const char* kSectorRows = R"SQL(
INSERT INTO Act_area VALUES ('0101', 1, '', '', 4), ('010101', 2, '', '', 4), ('060101', 2, '', '', 4);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES
  ('0101', 1, '', '', 'XA', 0, 1), ('010101', 2, '', '', 'XA', 0, 5), ('060101', 2, '', '', 'XA', 0, 1);
INSERT INTO Emfa_asz VALUES ('0101', 1, '', '', '001', 1.0, 1), ('010101', 2, '', '', '001', 1.0, 1),
  ('060101', 2, '', '', '003', 2.0, 1);
)SQL";

TEST_F(CalculationEngineTest, NmvocCarbonIsAddedToCo2OfSector06BeforeTheRollUp)
{
    // kSectorRows gives 060101 NMVOC of rate 1 × factor 2.0 = 2 t, which is the input to the
    // carbon step below.
    m_strInventoryRows += kSectorRows;
    auto crf = MakeEngine(CalcVariant::Crf);
    ASSERT_TRUE(crf->Calculate());
    EXPECT_EQ(Emission(*crf, "060101", "003"), 2.0);
    EXPECT_DOUBLE_EQ(Emission(*crf, "060101", "006"), 4.4);  // 2.0 x 0.6 x 44 / 12
    EXPECT_DOUBLE_EQ(Emission(*crf, "06", "006"), 4.4);      // the sector holds it once
    // The sub-sector 0601 is flagged as defined yet holds 0, while the CO2 goes to 060101 and
    // sector 06.
    EXPECT_TRUE(Defined(*crf, "0601", "006"));
    EXPECT_EQ(Emission(*crf, "0601", "006"), 0.0);
    EXPECT_DOUBLE_EQ(crf->Results().m_dTotal[3], 4.4);

    auto nfr = MakeEngine(CalcVariant::Nfr);
    ASSERT_TRUE(nfr->Calculate());
    // The Nfr variant adds no NMVOC carbon to CO2.
    EXPECT_EQ(Emission(*nfr, "060101", "006"), 0.0);
}

TEST_F(CalculationEngineTest, NmvocStepNeedsBothPollutantsAndACoefficient)
{
    m_strInventoryRows += kSectorRows;
    // The only Koefs row is named NMVOC2, so no coefficient exists under NMVOC. CO2 of 060101
    // therefore stays 0 and undefined, and the log explains why.
    m_strAuxRows += "DELETE FROM Koefs; INSERT INTO Koefs VALUES ('NMVOC2', 0.9);";  // no NMVOC row
    auto engine = MakeEngine(CalcVariant::Crf);
    ASSERT_TRUE(engine->Calculate());
    EXPECT_EQ(Emission(*engine, "060101", "006"), 0.0);
    EXPECT_FALSE(Defined(*engine, "060101", "006"));
    EXPECT_EQ(Log(), "\nAS calculation:\n\nPS calculation:\nNo NMVOC coefficient in Koefs. NMVOC carbon not added to CO2.\n");

    // With CO2 in kt and no conversion from t, the question is asked; No skips the step only.
    ExecAux("INSERT INTO Koefs VALUES ('NMVOC', 0.5)");
    // CO2 now uses unit 2 (kt) while NMVOC stays in t, so the step needs a t-to-kt factor that
    // UConvert does not hold yet.
    ExecInventory("UPDATE pollutants SET pol_uni_re = 2 WHERE pol_id = '006'");
    auto converted = MakeEngine(CalcVariant::Crf);
    // The single No answer lets Calculate still succeed, with the CO2 cell left undefined.
    m_ui.m_yesNoAnswers = {false};
    ASSERT_TRUE(converted->Calculate());
    EXPECT_FALSE(Defined(*converted, "060101", "006"));
    EXPECT_EQ(Log(), "\nAS calculation:\n\nPS calculation:\n No conversion t : kt .\n");
    // The same engine reads the new factor on its next Calculate: 2.0 × 0.5 × 44/12 × 0.001 ≈
    // 0.00367 kt.
    ExecInventory("INSERT INTO UConvert VALUES (1, 2, 0.001)");
    ASSERT_TRUE(converted->Calculate());
    EXPECT_DOUBLE_EQ(Emission(*converted, "060101", "006"), 2.0 * 0.5 * 44.0 / 12.0 * 0.001);
}

// In Crf, 0101 keeps its own 1 t and 01 = 1 + 5 = 6 is flagged. In the Xml run, 0101 takes 1 + 5 =
// 6, 01 also shows 6 but stays unflagged, and the NMVOC total (column 2) is 2.
TEST_F(CalculationEngineTest, UnfcccAndNfrRollUps)
{
    m_strInventoryRows += kSectorRows;
    auto crf = MakeEngine(CalcVariant::Crf);
    ASSERT_TRUE(crf->Calculate());
    EXPECT_EQ(Emission(*crf, "010101", "001"), 5.0);
    EXPECT_EQ(Emission(*crf, "0101", "001"), 1.0);
    EXPECT_EQ(Emission(*crf, "01", "001"), 6.0);
    EXPECT_TRUE(Defined(*crf, "01", "001"));
    EXPECT_EQ(crf->Results().m_dTotal[0], 6.0);

    auto nfr = MakeEngine(CalcVariant::Xml);
    // The Xml variant refuses to calculate without a target path; see XmlFormNeedsATargetFile.
    nfr->m_strXmlPath = m_dir.File("out.xml");
    ASSERT_TRUE(nfr->Calculate());
    EXPECT_EQ(Emission(*nfr, "010101", "001"), 5.0);
    EXPECT_EQ(Emission(*nfr, "0101", "001"), 6.0);
    EXPECT_EQ(Emission(*nfr, "01", "001"), 6.0);
    EXPECT_FALSE(Defined(*nfr, "01", "001"));  // the NFR roll-up leaves the flags alone
    EXPECT_EQ(nfr->Results().m_dTotal[0], 6.0);
    EXPECT_EQ(nfr->Results().m_dTotal[2], 2.0);
}

TEST_F(CalculationEngineTest, GridShowsDefinedCellsOnlyInTheSectorForm)
{
    m_strInventoryRows += kSectorRows;
    auto crf = MakeEngine(CalcVariant::Crf);
    CMGridModel crfGrid;
    MakeGrid(*crf, crfGrid);
    ASSERT_TRUE(crf->Calculate());
    // There are 11 rows: Total, then 01, 0101, 010101, 010102, 06, 0601, 060101, 09, 0902 and
    // 090201. That puts 0601 at row 6 and 090201 at row 10.
    ASSERT_EQ(crfGrid.RowCount(), 11);
    EXPECT_EQ(RowTexts(crfGrid, 0), (std::vector<std::string>{"Total:", "6", "0", "2", "4.40"}));
    // In the Crf grid, cells that are not defined are blank, while the defined-zero CO2 of 0601
    // shows "0".
    EXPECT_EQ(RowTexts(crfGrid, 1), (std::vector<std::string>{"01", "6", "", "", ""}));
    EXPECT_EQ(RowTexts(crfGrid, 2), (std::vector<std::string>{"0101", "1", "", "", ""}));
    EXPECT_EQ(RowTexts(crfGrid, 6), (std::vector<std::string>{"0601", "", "", "", "0"}));
    EXPECT_EQ(RowTexts(crfGrid, 10), (std::vector<std::string>{"090201", "", "", "", ""}));
    EXPECT_EQ(crfGrid.GetCurSel(), 0);
    EXPECT_EQ(crfGrid.GetColumn(1)->m_nWidth, 60);

    auto nfr = MakeEngine(CalcVariant::Nfr);
    CMGridModel nfrGrid;
    MakeGrid(*nfr, nfrGrid);
    ASSERT_TRUE(nfr->Calculate());
    // The Nfr grid fills every cell, even with 0, and adds the SNAP name to each label; 0101 shows
    // 6 after the NFR roll-up.
    EXPECT_EQ(RowTexts(nfrGrid, 0), (std::vector<std::string>{"Total:", "6", "0", "2", "0"}));
    EXPECT_EQ(RowTexts(nfrGrid, 2), (std::vector<std::string>{"0101 - Public power", "6", "0", "0", "0"}));
    EXPECT_EQ(RowTexts(nfrGrid, 10), (std::vector<std::string>{"090201 - Municipal waste", "0", "0", "0", "0"}));
    EXPECT_EQ(nfrGrid.GetColumn(1)->m_nWidth, 180);
    EXPECT_EQ(nfrGrid.GetColumn(2)->m_nWidth, 80);
}

TEST_F(CalculationEngineTest, HeaderPairsEachPollutantWithItsOwnUnit)
{
    // NOx is reported in a unit without Unidef row; the titles after it must not shift.
    m_strInventoryRows += "UPDATE pollutants SET pol_uni_re = 77 WHERE pol_id = '002';"
                          "UPDATE pollutants SET pol_uni_re = 2 WHERE pol_id = '006';";
    for (CalcVariant variant : {CalcVariant::Crf, CalcVariant::Nfr}) {
        auto engine = MakeEngine(variant);
        // Unit 77 has no Unidef row, so NOx shows its bare id. CO2 still shows kt, which proves
        // each title takes its own pollutant's unit and not the one at the same position.
        EXPECT_EQ(engine->ColumnTitles(), (std::vector<std::string>{"SNAP", "SO2 [t]", "002", "NMVOC [t]", "CO2 [kt]"}));
        CMGridModel grid;
        engine->BuildGridColumns(grid);
        ASSERT_EQ(grid.ColumnCount(), 5);
        EXPECT_EQ(grid.GetColumn(5)->m_strTitle, "CO2 [kt]");
    }
}

TEST_F(CalculationEngineTest, CalculatingTwiceGivesTheSameNumbers)
{
    m_strInventoryRows += kSectorRows;
    auto engine = MakeEngine(CalcVariant::Crf);
    ASSERT_TRUE(engine->Calculate());
    const CalculationResults first = engine->Results();
    ASSERT_TRUE(engine->Calculate());
    // Comparing every cell with the copied first results shows that a second run starts from
    // cleared results and does not add to the earlier ones.
    EXPECT_EQ(engine->Results().m_snapEmission.Values().Cells(), first.m_snapEmission.Values().Cells());
    EXPECT_EQ(engine->Results().m_snapEmission.Flags().Cells(), first.m_snapEmission.Flags().Cells());
    EXPECT_EQ(engine->Results().m_dTotal, first.m_dTotal);
    EXPECT_EQ(engine->Results().m_activities.size(), first.m_activities.size());
}

TEST_F(CalculationEngineTest, ACalculationReadsOneStateOfAnInventoryThatAnotherProgramChanges)
{
    m_strInventoryRows += kSectorRows;
    auto engine = MakeEngine(CalcVariant::Crf);
    // In WAL mode another program's commit goes through while the calculation reads.
    ExecInventory("PRAGMA journal_mode=WAL");
    ASSERT_TRUE(engine->Calculate());
    const CalculationResults before = engine->Results();

    // Another program doubles every rate in one transaction, once the calculation has begun.
    CMDaoDatabase writer;
    std::string strError;
    ASSERT_TRUE(writer.Open(m_dir.File("inventory.db"), strError)) << strError;
    bool bWritten = false;
    // The hook fires at the first progress call, after Calculate has begun; bWritten limits it to
    // one commit.
    m_ui.m_onProgress = [&] {
        if (bWritten)
            return;
        writer.BeginTrans();
        writer.Execute("UPDATE As_rates SET asrat_val=asrat_val*2");
        writer.Execute("UPDATE Lps_rates SET lpsrat_val=lpsrat_val*2");
        writer.CommitTrans();
        bWritten = true;
    };
    ASSERT_TRUE(engine->Calculate());
    ASSERT_TRUE(bWritten);
    // The results match the first run, so the whole calculation read the state from before the
    // writer's commit.
    EXPECT_EQ(engine->Results().m_snapEmission.Values().Cells(), before.m_snapEmission.Values().Cells());
    EXPECT_EQ(engine->Results().m_dTotal, before.m_dTotal);

    // The next calculation sees the doubled rates.
    m_ui.m_onProgress = nullptr;
    ASSERT_TRUE(engine->Calculate());
    // Only a difference is checked, and it shows the doubled rates reached the results.
    EXPECT_NE(engine->Results().m_snapEmission.Values().Cells(), before.m_snapEmission.Values().Cells());
}

TEST_F(CalculationEngineTest, FailedCalculationKeepsThePreviousResultsAndGrid)
{
    m_strInventoryRows += kSectorRows;
    auto engine = MakeEngine(CalcVariant::Crf);
    CMGridModel grid;
    MakeGrid(*engine, grid);
    // HasResults stays false until a Calculate succeeds.
    EXPECT_FALSE(engine->HasResults());
    ASSERT_TRUE(engine->Calculate());
    const CalculationResults first = engine->Results();
    const std::vector<std::string> shown = RowTexts(grid, 0);

    // SO2 of 0101 is added first, then the pass fails on an unknown pollutant of 060101.
    ExecInventory("INSERT INTO Emfa_asz VALUES ('060101', 2, '', '', '099', 1.0, 1)");
    // The failed pass had already added SO2 of 0101, yet the results, totals, activities and grid
    // row all equal those of the earlier run.
    EXPECT_FALSE(engine->Calculate());
    EXPECT_TRUE(engine->HasResults());
    EXPECT_EQ(engine->Results().m_snapEmission.Values().Cells(), first.m_snapEmission.Values().Cells());
    EXPECT_EQ(engine->Results().m_dTotal, first.m_dTotal);
    EXPECT_EQ(engine->Results().m_activities.size(), first.m_activities.size());
    EXPECT_EQ(RowTexts(grid, 0), shown);
    EXPECT_EQ(Log(), "\nAS calculation:\nUnkmown pollutant 099 for EF.\n");
    // The progress bar ends back at 0 after the failure.
    EXPECT_EQ(m_ui.m_positions.back(), 0);
}

TEST_F(CalculationEngineTest, EachCalculationRewritesTheLog)
{
    m_strInventoryRows += kSectorRows;
    // Unit 9 (Mg) has no conversion to t for the 010101 factor. With default Yes the run goes on,
    // logs the gap and leaves the cell at 0.
    m_strInventoryRows += "UPDATE Emfa_asz SET uni_id = 9 WHERE snap_id = '010101';";
    auto engine = MakeEngine(CalcVariant::Nfr);
    m_ui.m_bDefaultYes = true;
    ASSERT_TRUE(engine->Calculate());
    EXPECT_EQ(Log(), "\nAS calculation:\nFor  EF 010101   No conversion Mg : t .\n\nPS calculation:\n");
    EXPECT_EQ(Emission(*engine, "010101", "001"), 0.0);
    // A Mg-to-t factor of 1.0 gives the full 5 × 1.0 = 5 t.
    ExecInventory("INSERT INTO UConvert VALUES (9, 1, 1.0)");
    ASSERT_TRUE(engine->Calculate());
    // Only the second run's lines remain, so each Calculate starts the log afresh.
    EXPECT_EQ(Log(), "\nAS calculation:\n\nPS calculation:\n");
    EXPECT_EQ(Emission(*engine, "010101", "001"), 5.0);
}

TEST_F(CalculationEngineTest, XmlFormNeedsATargetFile)
{
    auto engine = MakeEngine(CalcVariant::Xml);
    // The first choice is a cancel (nullopt) and the second picks chosen.xml.
    m_ui.m_fileChoices = {std::nullopt, m_dir.File("chosen.xml")};
    EXPECT_FALSE(engine->ChooseTargetXmlFile());
    EXPECT_EQ(engine->m_strXmlPath, "");
    // Without a path, Calculate shows a single exclamation message and never creates the log.
    EXPECT_FALSE(engine->Calculate());
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText, "Select XML file!");
    EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Exclamation);
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("Kestrova.log")));

    EXPECT_TRUE(engine->ChooseTargetXmlFile());
    EXPECT_TRUE(engine->Calculate());
    EXPECT_TRUE(engine->XmlWritten());
    EXPECT_TRUE(std::filesystem::exists(m_dir.File("chosen.xml")));
}

TEST(SectorTableIdTest, ButtonAndListEntryNameTheTable)
{
    struct Case {
        int m_nButton;
        const char* m_pszEntry;
        const char* m_pszTableId;
    };
    // Buttons 1062 with "Table1s" and 1045 with no entry give no table id, while 1044 needs no
    // entry. The loops below then demand an id for every entry of every button.
    for (const Case& c : {Case{1068, "Table1s", "1s"}, Case{1068, "Table1sMemo", "1sM"}, Case{1060, "TableIIs1", "2IIs1"},
                          Case{1060, "TableIICE", "2IICE"}, Case{1062, "Table3A-D", "3A-D"}, Case{1064, "Table4s", "4s"},
                          Case{1044, "", "5s"}, Case{1066, "Table6s", "6s"}, Case{1062, "Table1s", ""}, Case{1045, "", ""}})
        EXPECT_EQ(SectorTableId(c.m_nButton, c.m_pszEntry), c.m_pszTableId) << c.m_nButton << " " << c.m_pszEntry;
    // Every list entry opens a table.
    for (const SectorButton& button : SectorButtons())
        for (const char* pszEntry : button.m_entries)
            EXPECT_NE(SectorTableId(button.m_nButton, pszEntry), "") << pszEntry;
}

// Fuel groups GAS and LIQ; an activity per kind of fuel and a plant burning gas.
constexpr const char* kFuelRows = R"SQL(
INSERT INTO Fuel_grp (fuel_gr_id) VALUES ('LIQ'), ('GAS');
INSERT INTO Act_area VALUES ('010101', 2, '', 'GAS01', 4), ('010102', 2, '', '', 4), ('010102', 2, '', 'XYZ01', 4),
  ('060101', 2, '', 'LIQ01', 1);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES
  ('010101', 2, '', 'GAS01', 'XA11', 2, 6), ('010101', 2, '', 'GAS01', 'XA12', 2, 4),
  ('010102', 2, '', '', 'XA', 0, 5), ('010102', 2, '', 'XYZ01', 'XA', 0, 7),
  ('060101', 2, '', 'LIQ01', 'XA11', 2, 1), ('060101', 2, '', 'LIQ01', 'XA12', 2, 2);
INSERT INTO Emfa_asz VALUES ('010101', 2, '', 'GAS01', '001', 2.0, 1), ('010102', 2, '', '', '001', 1.0, 1),
  ('010102', 2, '', 'XYZ01', '001', 1.0, 1), ('060101', 2, '', 'LIQ01', '003', 1.0, 1);
INSERT INTO Lps_def (lps_id, nuts3_id) VALUES ('P1', 'XA11');
INSERT INTO Lps_parts (lps_id, part_id, snap_id, lev_snap) VALUES ('P1', '1', '010102', 2);
INSERT INTO Lps_act_emis (lps_id, part_id, pol_id, em_val, uni_id) VALUES ('P1', '1', '002', 50, 1);
INSERT INTO Lps_rates (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, lpsrat_val, uni_id) VALUES
  ('010102', 2, '', 'GAS02', 'P1', '1', 100, 4), ('010102', 2, '', '', 'P1', '1', 10, 4);
INSERT INTO Emfa_lps (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, pol_id, emfa_val, uni_id) VALUES
  ('010102', 2, '', 'GAS02', 'P1', '1', '001', 0.5, 1), ('010102', 2, '', 'GAS02', 'P1', '1', '002', 9.0, 1),
  ('010102', 2, '', '', 'P1', '1', '001', 0.1, 1);
)SQL";

TEST_F(CalculationEngineTest, FuelFormBooksByFuelGroup)
{
    m_strInventoryRows += kFuelRows;
    // Worked numbers follow. 010101 GAS01: rates 6 + 4 = 10 GJ × 2.0 = 20 t SO2. 010102: area 5 ×
    // 1.0 plus the plant's no-fuel rate 10 × 0.1 gives 6 t without fuel, and GAS02 gives 100 × 0.5
    // = 50 t in GAS. 060101 LIQ01: (1 + 2) × 1.0 = 3 t NMVOC.
    auto engine = MakeEngine(CalcVariant::Fuel);
    CMGridModel grid;
    MakeGrid(*engine, grid);
    // Yes to All answers the first question; later cases go only to the log.
    m_ui.m_continueAnswers = {Answer::YesToAll};
    ASSERT_TRUE(engine->Calculate()) << Log();

    const ReferenceLists& lists = engine->Lists();
    // The groups come out as GAS, LIQ although the rows insert LIQ first.
    ASSERT_EQ(lists.m_fuelGroups, (std::vector<std::string>{"GAS", "LIQ"}));
    const CalculationResults& results = engine->Results();
    const int n010101 = lists.m_snaps.Find("010101");
    const int n010102 = lists.m_snaps.Find("010102");
    const int n060101 = lists.m_snaps.Find("060101");
    constexpr int kGas = 0;
    constexpr int kLiq = 1;
    constexpr int kSo2 = 0;
    constexpr int kNox = 1;
    constexpr int kNmvoc = 2;
    EXPECT_EQ(results.FuelGroupEmission(n010101, kSo2, kGas), 20.0);
    EXPECT_TRUE(results.FuelGroupDefined(n010101, kSo2, kGas));
    EXPECT_EQ(results.FuelGroupActivity(n010101, kGas), 10.0);
    // Area 5 t without fuel, the plant's 1 t without fuel, its direct NOx; XYZ01 counts nowhere.
    EXPECT_EQ(results.NoFuelEmission(n010102, kSo2), 6.0);
    EXPECT_EQ(results.NoFuelEmission(n010102, kNox), 50.0);
    EXPECT_EQ(results.FuelGroupEmission(n010102, kSo2, kGas), 50.0);
    // The plant's direct 50 t NOx goes to the no-fuel cell, and the GAS02 NOx factor of 9.0 is not
    // booked.
    EXPECT_EQ(results.FuelGroupEmission(n010102, kNox, kGas), 0.0);  // NOx has a direct emission
    EXPECT_FALSE(results.FuelGroupDefined(n010102, kNox, kGas));
    EXPECT_EQ(results.FuelGroupActivity(n010102, kGas), 100.0);
    // The LIQ activity in t has no conversion to GJ: its activity counts 0, its NMVOC counts.
    EXPECT_EQ(results.FuelGroupActivity(n060101, kLiq), 0.0);
    EXPECT_EQ(results.FuelGroupEmission(n060101, kNmvoc, kLiq), 3.0);
    // The fuel form fills no activity list.
    EXPECT_TRUE(results.m_activities.empty());

    // Asked for each unit of the deepest level (XA21 without rate too): Yes to All at the
    // first, the others were only logged.
    ASSERT_EQ(m_ui.m_questions.size(), 1u);
    EXPECT_EQ(m_ui.m_questions[0].m_strText, "For area activity 060101  LIQ01\r\n No conversion t : GJ .");
    // There are three identical lines, one per unit at the deepest NUTS level (XA11, XA12 and
    // XA21), while only the first was asked.
    EXPECT_EQ(Log(),
              "\nAS calculation:\n"
              "For area activity 060101  LIQ01 No conversion t : GJ .\n"
              "For area activity 060101  LIQ01 No conversion t : GJ .\n"
              "For area activity 060101  LIQ01 No conversion t : GJ .\n"
              "\nPS calculation:\n");

    // No "Total:" row; the cells show the sum over fuel groups, not the no-fuel emissions.
    ASSERT_EQ(grid.RowCount(), 10);
    // There is no Total row, so row 0 is 01 and 010101 and 010102 sit at rows 2 and 3.
    EXPECT_EQ(RowTexts(grid, 2), (std::vector<std::string>{"010101", "20", "0", "0", "0"}));
    EXPECT_EQ(RowTexts(grid, 3), (std::vector<std::string>{"010102", "50", "0", "0", "0"}));
    EXPECT_EQ(RowTexts(grid, 0), (std::vector<std::string>{"01", "0", "0", "0", "0"}));

    // The flag holds for the form's later calculations.
    ASSERT_TRUE(engine->Calculate());
    // Yes to All stays in force for the engine's later runs, so no new question is asked.
    EXPECT_EQ(m_ui.m_questions.size(), 1u);
}

}  // namespace
