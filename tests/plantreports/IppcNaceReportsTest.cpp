// The IPPC and NACE reports: booking by the plant's code, pairs of IPPC activity and NOSE-P
// process, sums over plants, the pollutant selection, and every code of the table printed.

#include <gtest/gtest.h>

#include "CMPRINTOBJ.h"
#include "IppcNaceReports.h"
#include "PlantFixture.h"

namespace {

// Fixture for the IPPC and NACE tests. It builds a CodeReportEngine on the fixture's two databases
// and sends every printed report into m_output.
class IppcNaceReportsTest : public PlantFixture {
protected:
    // Row edits made through m_strInventoryRows or m_strAuxRows must come before this call,
    // because OpenDatabases builds the files only once. LoadLists is checked with EXPECT, so the
    // engine is returned and the test goes on even if loading fails.
    std::unique_ptr<CodeReportEngine> MakeEngine(CodeReportEngine::Kind kind)
    {
        OpenDatabases();
        auto engine = std::make_unique<CodeReportEngine>(kind, m_inventoryDb, m_auxDb, m_dir.Path(), m_ui);
        EXPECT_TRUE(engine->LoadLists());
        return engine;
    }

    RecordingOutput m_output;
    // m_print writes to m_output, and each Output call replaces m_output.m_lines, so the lines
    // always belong to the latest PrintEmissions.
    CMPRINTOBJ m_print{m_ui, &m_output};
};

TEST_F(IppcNaceReportsTest, IppcBooksEveryPartOnThePairOfItsPlantForThePollutantsOfIppcPol)
{
    auto engine = MakeEngine(CodeReportEngine::Kind::Ippc);
    ASSERT_TRUE(engine->Calculate()) << Log();
    ASSERT_TRUE(engine->PrintEmissions(m_print));
    // 999 of IPPC_Pol has no pollutant; the selection follows the pollutant list, not IPPC_Pol.
    const std::vector<std::string> expected = {
        "MainDet|1.1|Combustion installations|101.01|Combustion plants >= 300 MW|Rated thermal input exceeding 50 MW",
        "EmisDet|SO2|6.000|t",
        "EmisDet|NOx|6.450|t",
        "MainDet|1.1|Combustion installations|101.02|Combustion plants < 300 MW|Rated thermal input exceeding 50 MW",
        "EmisDet|SO2|5.000|t",
        "EmisDet|NOx|0.000|t",
        "MainDet|2.2|Production of pig iron or steel|104.12|Iron and steel|Capacity exceeding 2.5 tonnes per hour",
        "EmisDet|SO2|0.000|t",
        "EmisDet|NOx|0.000|t",
    };
    EXPECT_EQ(m_output.m_lines, expected);
    EXPECT_TRUE(m_ui.m_messages.empty());

    // The pair decides: 1.1 and 104.12 each exist, but not together.
    ExecInventory("UPDATE Lps_def SET nose_p = '104.12' WHERE lps_id = 'P2'");
    // The calculation reads the changed row on this call, and it fails because (1.1, 104.12) is
    // not a row of IPPC.
    EXPECT_FALSE(engine->Calculate());
    EXPECT_EQ(Log(), "\nPS calculation:\nUnknown IPPC code 1.1 104.12 for PS P2.\n");
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{"Unknown IPPC code 1.1 104.12 for PS P2."});
}

TEST_F(IppcNaceReportsTest, WithoutIppcPollutantsEveryActivityIsListedWithoutEmissionLines)
{
    // DELETE empties the table that the fixture filled, so this test starts with no IPPC
    // pollutants.
    m_strAuxRows += "DELETE FROM IPPC_Pol;";
    auto engine = MakeEngine(CodeReportEngine::Kind::Ippc);
    ASSERT_TRUE(engine->Calculate()) << Log();
    ASSERT_TRUE(engine->PrintEmissions(m_print));
    // Three lines is one MainDet for each IPPC row, with no EmisDet after any of them.
    ASSERT_EQ(m_output.m_lines.size(), 3u);
    for (const std::string& strLine : m_output.m_lines)
        EXPECT_EQ(strLine.rfind("MainDet|", 0), 0u) << strLine;
}

// For 40.11, SO2 is P1's 6 plus P2's 5 = 11, while NOx comes from P1 alone at 6.45. The codes
// 40.30 and 90.02 have no plant and still get a block of zeros. CO2 shows kt because its
// pol_uni_re is unit 2.
TEST_F(IppcNaceReportsTest, NaceSumsThePlantsOfOneCodeAndPrintsEveryCode)
{
    auto engine = MakeEngine(CodeReportEngine::Kind::Nace);
    ASSERT_TRUE(engine->Calculate()) << Log();
    ASSERT_TRUE(engine->PrintEmissions(m_print));
    // P1 and P2 share 40.11; P3 has no code and counts nowhere. Every pollutant, with its unit.
    const std::vector<std::string> expected = {
        "MainDet|40.11|Production of electricity",
        "EmisDet|SO2|11.000|t", "EmisDet|NOx|6.450|t", "EmisDet|NMVOC|0.000|t", "EmisDet|CO2|0.000|kt",
        "MainDet|40.30|Steam and hot water supply",
        "EmisDet|SO2|0.000|t", "EmisDet|NOx|0.000|t", "EmisDet|NMVOC|0.000|t", "EmisDet|CO2|0.000|kt",
        "MainDet|90.02|Collection of waste",
        "EmisDet|SO2|0.000|t", "EmisDet|NOx|0.000|t", "EmisDet|NMVOC|0.000|t", "EmisDet|CO2|0.000|kt",
    };
    EXPECT_EQ(m_output.m_lines, expected);
}

TEST_F(IppcNaceReportsTest, PlantsWithoutACodeAreStillCalculatedAndUnknownCodesEndTheCalculation)
{
    auto engine = MakeEngine(CodeReportEngine::Kind::Nace);
    // 019999 has no row in Snap, so P3's part cannot be resolved even though P3 has no NACE code.
    ExecInventory("UPDATE Lps_parts SET snap_id = '019999' WHERE lps_id = 'P3'");
    EXPECT_FALSE(engine->Calculate());
    EXPECT_EQ(Log(), "\nPS calculation:\nUnknown snap 019999 for PS P3.\n");
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{"Unknown snap 019999 for PS P3."});

    ExecInventory("UPDATE Lps_parts SET snap_id = '010101' WHERE lps_id = 'P3'");
    // The snap is restored first, so the only fault left is the NACE code missing from the NACE
    // table.
    ExecInventory("UPDATE Lps_def SET nace_code = '99.99' WHERE lps_id = 'P2'");
    EXPECT_FALSE(engine->Calculate());
    EXPECT_EQ(Log(), "\nPS calculation:\nUnknown NACE code 99.99 for PS P2.\n");
    EXPECT_EQ(m_ui.MessageTexts().back(), "Unknown NACE code 99.99 for PS P2.");
    // Both calculations on this engine failed, so the engine has no results to print.
    EXPECT_FALSE(engine->HasResults());
}

// The added part gives 10 m3 x 0.5 kt = 5 kt of CO2 under 40.11 through P2. The report shows 5,
// not 5 x 0.25 = 1.25.
TEST_F(IppcNaceReportsTest, Co2CountsInFullAndAMissingConversionIsAskedYesOrNo)
{
    // SNAP 090201 counts only a quarter of its CO2 in the UNFCCC forms, but in full here.
    m_strInventoryRows += R"SQL(
INSERT INTO Snapgrp (snapgr_id, snapgr_name) VALUES ('09', 'Waste');
INSERT INTO Snapsbgr (snapsg_id, snapgr_id, snapsg_name) VALUES ('0902', '09', 'Incineration');
INSERT INTO Snap (snap_id, snapsg_id, snap_name) VALUES ('090201', '0902', 'Municipal waste');
INSERT INTO Lps_parts (lps_id, part_id, snap_id, lev_snap, lcp_flag) VALUES ('P2', 'W1', '090201', 2, 0);
INSERT INTO Lps_rates (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, lpsrat_val, uni_id) VALUES
  ('090201', 2, '', '', 'P2', 'W1', 10, 8);
INSERT INTO Emfa_lps (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, pol_id, emfa_val, uni_id) VALUES
  ('090201', 2, '', '', 'P2', 'W1', '006', 0.5, 2);
)SQL";
    m_strAuxRows += "INSERT INTO NoSNAP_CO2 (snap_id, contrib) VALUES ('090201', 0.25);";
    auto engine = MakeEngine(CodeReportEngine::Kind::Nace);
    ASSERT_TRUE(engine->Calculate()) << Log();
    ASSERT_TRUE(engine->PrintEmissions(m_print));
    // Index 4 is the CO2 line of the first block: MainDet, SO2, NOx, NMVOC, then CO2.
    EXPECT_EQ(m_output.m_lines[4], "EmisDet|CO2|5.000|kt");

    // The factor is now in kg while CO2 is reported in kt. UConvert holds only kg to t, so no
    // ratio is found and the engine asks the user.
    ExecInventory("UPDATE Emfa_lps SET uni_id = 5 WHERE pol_id = '006'");
    // The scripted "No" answer to the question makes Calculate return false.
    m_ui.m_yesNoAnswers = {false};
    EXPECT_FALSE(engine->Calculate());
    ASSERT_EQ(m_ui.m_questions.size(), 1u);
    // The double space is part of the message text as the engine builds it.
    EXPECT_EQ(m_ui.m_questions[0].m_strText, "For  EF P2 W1 No conversion kg : kt .");
    EXPECT_EQ(m_ui.m_questions[0].m_strCaption, "Continue?");
    EXPECT_EQ(Log(), "\nPS calculation:\nFor  EF P2 W1 No conversion kg : kt .\n");
}

// With no NACE rows and no plant codes the calculation succeeds, but printing finds nothing. It
// reports "No data" and never reaches the output.
TEST_F(IppcNaceReportsTest, AnEmptyCodeTableHasNoData)
{
    m_strAuxRows += "DELETE FROM NACE;";
    auto engine = MakeEngine(CodeReportEngine::Kind::Nace);
    ExecInventory("UPDATE Lps_def SET nace_code = ''");
    ASSERT_TRUE(engine->Calculate()) << Log();
    EXPECT_FALSE(engine->PrintEmissions(m_print));
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{"No data"}));
    EXPECT_EQ(m_output.m_nOutputs, 0);
}

}  // namespace
