// The large-combustion-plant reports: the LCP choice, the plant pass booked per part, the
// Emissions report with its implied emission factors, and the report frame.

#include <algorithm>
#include <regex>

#include <gtest/gtest.h>

#include "CMPRINTOBJ.h"
#include "CMPdfOutput.h"
#include "LcpReports.h"
#include "PlantFixture.h"

namespace {

// Fixture for the LCP tests. It builds an LcpReportEngine and records every printed report in
// m_output.
class LcpReportsTest : public PlantFixture {
protected:
    // An empty strProgramDir means the temporary directory, whose reportdir link holds the
    // templates. Any other directory lacks them.
    std::unique_ptr<LcpReportEngine> MakeEngine(const std::string& strProgramDir = "")
    {
        OpenDatabases();
        auto engine = std::make_unique<LcpReportEngine>(m_inventoryDb, m_auxDb,
                                                        strProgramDir.empty() ? m_dir.Path() : strProgramDir, m_ui);
        EXPECT_TRUE(engine->LoadPollutants());
        return engine;
    }

    RecordingOutput m_output;
    CMPRINTOBJ m_print{m_ui, &m_output};
};

// The fields of the detail lines of one region, each line's fields picked by position.
std::vector<std::string> Pick(const std::vector<std::string>& lines, const std::string& strRegion, std::vector<size_t> fields)
{
    std::vector<std::string> picked;
    for (const std::string& strLine : lines) {
        std::vector<std::string> parts;
        size_t nStart = 0;
        // Empty fields are kept. "MainDet|Q1|XA11|040101|||50.000|m3|No" splits into nine parts,
        // so fields {1, 5, 8} give "Q1  No" with an empty fuel.
        for (size_t nBar; (nBar = strLine.find('|', nStart)) != std::string::npos; nStart = nBar + 1)
            parts.push_back(strLine.substr(nStart, nBar - nStart));
        parts.push_back(strLine.substr(nStart));
        if (parts[0] != strRegion)
            continue;
        std::string strPicked;
        for (size_t f : fields)
            strPicked += (strPicked.empty() ? "" : " ") + (f < parts.size() ? parts[f] : "?");
        picked.push_back(strPicked);
    }
    return picked;
}

// As the cases show, kNo takes lcp_flag 0, kNew takes 1, kOld takes 2, and kNewOld takes 1, 2 and
// the odd flag 3 of X1. The parts report has one line per rate row, which is why K1 appears twice.
TEST_F(LcpReportsTest, TheLcpChoiceSelectsThePartsOfAllThreeReports)
{
    auto engine = MakeEngine();
    ASSERT_TRUE(engine->Calculate()) << Log();
    struct Case {
        int m_nChoice;
        std::vector<std::string> m_parts;   // PS and parts: part, fuel, label
        std::vector<std::string> m_stacks;  // Stacks: stack, share, label (sorted)
        std::vector<std::string> m_emissionParts;
    };
    const std::vector<Case> cases = {
        {LcpReportEngine::kNo, {"Z1 GAS01 No", "Q1  No", "B1 GAS01 No"}, {"S9 100.000 No"}, {"Z1 No", "B1 No"}},
        {LcpReportEngine::kNew, {"N1 GAS01 New"}, {"S1 40.000 New"}, {"N1 New"}},
        {LcpReportEngine::kOld, {"K1 COA01 Old", "K1 GAS01 Old"}, {"S1 60.000 Old"}, {"K1 Old"}},
        {LcpReportEngine::kNewOld,
         {"K1 COA01 Old", "K1 GAS01 Old", "N1 GAS01 New", "X1 ODD01 Other (3)"},
         {"S1 40.000 New", "S1 60.000 Old"},
         {"K1 Old", "N1 New", "X1 Other (3)"}},
    };
    // The same engine and the same calculation serve every case. Only m_nLcpChoice changes between
    // them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_nChoice);
        engine->m_nLcpChoice = c.m_nChoice;
        ASSERT_TRUE(engine->PrintPlantsAndParts(m_print));
        EXPECT_EQ(Pick(m_output.m_lines, "MainDet", {1, 5, 8}), c.m_parts);
        ASSERT_TRUE(engine->PrintStacks(m_print));
        // Fields 10 and 11 are the share and the label. They are sorted so the comparison does not
        // depend on print order.
        std::vector<std::string> stacks = Pick(m_output.m_lines, "MainDet", {1, 10, 11});
        std::sort(stacks.begin(), stacks.end());
        EXPECT_EQ(stacks, c.m_stacks);
        ASSERT_TRUE(engine->PrintEmissions(m_print));
        EXPECT_EQ(Pick(m_output.m_lines, "PartDet", {1, 2}), c.m_emissionParts);
    }
    // The streamed m_messages[0] is evaluated only when the check fails, and then the vector is
    // not empty.
    EXPECT_TRUE(m_ui.m_messages.empty()) << m_ui.m_messages[0].m_strText;
}

TEST_F(LcpReportsTest, PlantsAndPartsShowTheRatesAsTheDatabaseGivesThemWithAPlantHeaderAtEveryChange)
{
    auto engine = MakeEngine();
    // No Calculate is needed here: the rates appear as stored, including Z1's 0 GJ and Q1's 50 m3.
    ASSERT_TRUE(engine->PrintPlantsAndParts(m_print));
    const std::vector<std::string> expected = {
        "LpsDet|P1|Alpha Power",  "MainDet|Z1|XA11|010101||GAS01|0.000|GJ|No",
        "LpsDet|P2|Beta Works",   "MainDet|Q1|XA11|040101|||50.000|m3|No",
        "LpsDet|P3|Gamma Boiler", "MainDet|B1|XA11|010101||GAS01|100.000|GJ|No",
    };
    EXPECT_EQ(m_output.m_lines, expected);
    EXPECT_TRUE(m_output.m_bPreview);  // the output choice starts at Preview
    // The footer date has the form dd.mm.yyyy hh:mm.
    EXPECT_TRUE(std::regex_match(m_output.m_strPrintDate, std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d)")))
        << m_output.m_strPrintDate;

    // Two plants of one name: their rows interleave by part and each change of plant gets a header.
    ExecInventory("UPDATE Lps_def SET lps_name = 'Alpha Power' WHERE lps_id = 'P3'");
    // P3's part becomes A1, so under the shared name "Alpha Power" P3/A1 sorts before P1/Z1. P2
    // "Beta Works" follows, giving the header order P3, P1, P2.
    ExecInventory("UPDATE Lps_parts SET part_id = 'A1' WHERE lps_id = 'P3'");
    ExecInventory("UPDATE Lps_rates SET part_id = 'A1' WHERE lps_id = 'P3'");
    // Output choice 0 makes the engine pass bPreview false to the output.
    engine->m_nOutputChoice = 0;
    ASSERT_TRUE(engine->PrintPlantsAndParts(m_print));
    EXPECT_EQ(Pick(m_output.m_lines, "LpsDet", {1}), (std::vector<std::string>{"P3", "P1", "P2"}));
    EXPECT_FALSE(m_output.m_bPreview);
}

TEST_F(LcpReportsTest, EmissionsGiveEachPartItsEmissionsFuelGroupsAndImpliedFactors)
{
    auto engine = MakeEngine();
    ASSERT_TRUE(engine->Calculate()) << Log();
    // A log holding only the header means the pass raised no warnings.
    EXPECT_EQ(Log(), "\nPS calculation:\n");

    engine->m_nLcpChoice = LcpReportEngine::kNewOld;
    // K1 burns 1500 GJ, so SO2 2 t gives 2,000,000 / 1500 = 1 333.33 and NOx 1.25 gives 833.33. N1
    // burns 200 GJ, so 3 t of SO2 gives 15 000.00 and 0.2 t of NOx gives 1 000.00.
    ASSERT_TRUE(engine->PrintEmissions(m_print));
    // VEF = emission x 1,000,000 / fuel use in GJ; the direct SO2 of N1 was given in kg; X1 burns
    // a fuel without a fuel group, so it has no fuel lines and no implied factors.
    const std::vector<std::string> newOld = {
        "LpsDet|P1|Alpha Power",
        "PartDet|K1|Old|2.000|t|1 333.33|t|1.250|t|833.33|t",
        "MainDet|COA|1 000|GJ",
        "MainDet|GAS|500|GJ",
        "PartDet|N1|New|3.000|t|15 000.00|t|0.200|t|1 000.00|t",
        "MainDet|GAS|200|GJ",
        "PartDet|X1|Other (3)|1.000|t||t|0.000|t||t",
    };
    EXPECT_EQ(m_output.m_lines, newOld);

    // Z1 burns 0 GJ: no implied factors. Q1 has no rate in GJ: not listed although it emits.
    engine->m_nLcpChoice = LcpReportEngine::kNo;
    ASSERT_TRUE(engine->PrintEmissions(m_print));
    const std::vector<std::string> none = {
        "LpsDet|P1|Alpha Power",
        "PartDet|Z1|No|0.000|t||t|5.000|t||t",
        "MainDet|GAS|0|GJ",
        "LpsDet|P3|Gamma Boiler",
        "PartDet|B1|No|1.000|t|10 000.00|t|0.000|t|0.00|t",
        "MainDet|GAS|100|GJ",
    };
    EXPECT_EQ(m_output.m_lines, none);
    EXPECT_TRUE(m_ui.m_messages.empty());
}

TEST_F(LcpReportsTest, ACancelledCalculationKeepsTheEmissionsOfTheLastOne)
{
    auto engine = MakeEngine();
    ASSERT_TRUE(engine->Calculate()) << Log();
    engine->m_nLcpChoice = LcpReportEngine::kNewOld;
    ASSERT_TRUE(engine->PrintEmissions(m_print));
    // The lines are copied so they can be compared after the cancelled pass has printed again.
    const std::vector<std::string> before = m_output.m_lines;
    ASSERT_FALSE(before.empty());

    // The user cancels at the second rate row: the pass stops there and says so in the log.
    m_ui.m_nCancelAtStep = m_ui.m_nProgressSteps + 2;
    const int nStepsBefore = m_ui.m_nProgressSteps;
    EXPECT_FALSE(engine->Calculate());
    EXPECT_EQ(m_ui.m_nProgressSteps - nStepsBefore, 3);  // two rows, then the bar set back
    EXPECT_NE(Log().find("Calculation was cancelled.\n"), std::string::npos) << Log();
    // The cancelled pass leaves the earlier results in place, so the second print matches the
    // first.
    EXPECT_TRUE(engine->HasResults());
    ASSERT_TRUE(engine->PrintEmissions(m_print));
    EXPECT_EQ(m_output.m_lines, before);
    EXPECT_TRUE(m_ui.m_messages.empty()) << m_ui.MessageTexts().front();
}

TEST_F(LcpReportsTest, AMissingPollutantIsLoggedAndTheOtherKeepsItsPlace)
{
    // The factor rows and direct emissions of 001 are removed too, so no remaining row names the
    // missing pollutant.
    m_strInventoryRows += "DELETE FROM pollutants WHERE pol_id = '001'; DELETE FROM Emfa_lps WHERE pol_id = '001';"
                          "DELETE FROM Lps_act_emis WHERE pol_id = '001';";
    auto engine = MakeEngine();
    ASSERT_TRUE(engine->Calculate()) << Log();
    EXPECT_EQ(Log(), "\nPS calculation:\nPollutant 001 is not in pollutants: the LCP emissions report shows 0 for it.\n");
    engine->m_nLcpChoice = LcpReportEngine::kNew;
    ASSERT_TRUE(engine->PrintEmissions(m_print));
    // The SO2 column keeps its place with 0.000 and an empty unit. NOx stays in fields 7 to 9 with
    // 0.200 t and 1 000.00.
    EXPECT_EQ(Pick(m_output.m_lines, "PartDet", {1, 3, 4, 5, 7, 8, 9}),
              (std::vector<std::string>{"N1 0.000  0.00 0.200 t 1 000.00"}));
}

TEST_F(LcpReportsTest, MoreThanAThousandNutsUnitsEndTheCalculationWithoutAMessage)
{
    auto engine = MakeEngine();
    // 3 units of the fixture plus 997 make 1000, which still load.
    ExecInventory("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 997) "
                  "INSERT INTO Nuts3 (nuts3_id, nuts2_id) SELECT 'Z' || i, 'XA11' FROM n");
    EXPECT_TRUE(engine->Calculate()) << Log();
    ExecInventory("INSERT INTO Nuts3 (nuts3_id, nuts2_id) VALUES ('Y1', 'XA11')");
    // The 1001st unit makes Calculate fail. The log holds only its header and no message is shown.
    EXPECT_FALSE(engine->Calculate());
    EXPECT_EQ(Log(), "\nPS calculation:\n");
    EXPECT_TRUE(m_ui.m_messages.empty());
    EXPECT_TRUE(engine->HasResults());  // the first calculation enabled "Emissions" for good
}

TEST_F(LcpReportsTest, NoRowsOrNoTemplatePrintNothing)
{
    // No part remains with lcp_flag 1, 2 or 3, so kNewOld selects no rows.
    ExecInventory("UPDATE Lps_parts SET lcp_flag = 0");
    auto engine = MakeEngine();
    engine->m_nLcpChoice = LcpReportEngine::kNewOld;
    EXPECT_FALSE(engine->PrintPlantsAndParts(m_print));
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText, "No data");
    EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::None);
    EXPECT_EQ(m_output.m_nOutputs, 0);

    m_ui.Clear();
    // This engine's program directory has no reportdir. The stacks report therefore cannot find
    // LCPB.mrp, and its message names that path.
    auto elsewhere = MakeEngine(m_dir.File("nowhere"));
    EXPECT_FALSE(elsewhere->PrintStacks(m_print));
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{"Report " + m_dir.File("nowhere") + "/reportdir/LCPB.mrp neexistuje"}));
    EXPECT_EQ(m_output.m_nOutputs, 0);
}

TEST_F(LcpReportsTest, TheEmissionsReportAsPdf)
{
    auto engine = MakeEngine();
    ASSERT_TRUE(engine->Calculate()) << Log();
    engine->m_nLcpChoice = LcpReportEngine::kNewOld;
    // The real PDF output replaces RecordingOutput, so the checks read the text from the written
    // file.
    CMPdfOutput pdf(m_dir.File("lcpc.pdf"), m_ui);
    CMPRINTOBJ print(m_ui, &pdf);
    ASSERT_TRUE(engine->PrintEmissions(print));
    const std::string strText = PdfText(m_dir.File("lcpc.pdf"));
    for (const char* pszExpected : {"Large Combustion Plants", "Alpha Power", "Other (3)", "1 333.33", "15 000.00",
                                    "1 000", "Implied EF", "Printed:"})
        EXPECT_NE(strText.find(pszExpected), std::string::npos) << pszExpected << " in\n" << strText;
    // \s+ allows for the spacing that pdftotext -layout keeps between the words of the footer.
    EXPECT_TRUE(std::regex_search(strText, std::regex(R"(page\s+1\s+of\s+1)"))) << strText;
}

}  // namespace
