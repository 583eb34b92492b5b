// The area-source pass: deepest NUTS level, local-EF levels, SNAP 09 CO2 share, unit
// conversion, use flags, progress, consistency checks, and rows the merge cannot place.

#include <regex>

#include <gtest/gtest.h>

#include "CMDaoRecordset.h"
#include "CalcFixture.h"
#include "PassSupport.h"

namespace {

using Icon = UserInteraction::Icon;

// The fixture supplies the inventory schema and rows, MakeEngine, the recorded user interaction
// m_ui and Log, the text the calculation writes.
class AreaSourcePassTest : public CalcFixture {};

// Rates at the country level and at level 2: only the level-2 units count.
constexpr const char* kDeepestLevelRows = R"SQL(
INSERT INTO Act_area VALUES ('010101', 2, '', '', 4);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES
  ('010101', 2, '', '', 'XA', 0, 100), ('010101', 2, '', '', 'XA11', 2, 10), ('010101', 2, '', '', 'XA12', 2, 20);
INSERT INTO Emfa_asz VALUES ('010101', 2, '', '', '001', 2.0, 1);
)SQL";

TEST_F(AreaSourcePassTest, OnlyTheDeepestLevelWithRatesCounts)
{
    m_strInventoryRows += kDeepestLevelRows;
    auto engine = MakeEngine(CalcVariant::Crf);
    ASSERT_TRUE(engine->Calculate()) << Log();
    EXPECT_EQ(Emission(*engine, "010101", "001"), 60.0);  // 2 x 10 + 2 x 20; the 100 of XA is ignored
    EXPECT_TRUE(Defined(*engine, "010101", "001"));
    EXPECT_FALSE(Defined(*engine, "010101", "002"));  // no EF for NOx
    EXPECT_EQ(Emission(*engine, "01", "001"), 60.0);
    ASSERT_EQ(engine->Results().m_activities.size(), 1u);
    const ActivityEntry& activity = engine->Results().m_activities[0];
    EXPECT_EQ(activity.m_strSnapId, "010101");
    EXPECT_EQ(activity.m_nUnit, 4);
    // The amount is the sum of the rates of the units used, 10 + 20; the country-level 100 is not
    // added.
    EXPECT_EQ(activity.m_dAmount, 30.0);  // the rates of the units used
    EXPECT_EQ(activity.m_strFuelId, "");
    // Only the two section headers, so a clean pass writes no data lines.
    EXPECT_EQ(Log(), "\nAS calculation:\n\nPS calculation:\n");
}

// The only rate is 0 at the country level: both pollutants with a default EF get defined cells,
// and their emissions are 3 x 0 = 0.
TEST_F(AreaSourcePassTest, UnitsWithoutRateStillDefineTheCells)
{
    m_strInventoryRows += R"SQL(
INSERT INTO Act_area VALUES ('010101', 2, '', '', 4);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES ('010101', 2, '', '', 'XA', 0, 0);
INSERT INTO Emfa_asz VALUES ('010101', 2, '', '', '001', 2.0, 1), ('010101', 2, '', '', '002', 3.0, 1);
)SQL";
    auto engine = MakeEngine(CalcVariant::Crf);
    ASSERT_TRUE(engine->Calculate());
    EXPECT_TRUE(Defined(*engine, "010101", "001"));
    EXPECT_TRUE(Defined(*engine, "010101", "002"));
    EXPECT_EQ(Emission(*engine, "010101", "002"), 0.0);
}

TEST_F(AreaSourcePassTest, LocalEfHoldsForItsSubtreeAndDeeperLocalEfsStartFromTheDefaults)
{
    // A level-1 local SO2 EF at XA1 and a level-2 local NOx EF at XA12.
    m_strInventoryRows += R"SQL(
INSERT INTO Act_area VALUES ('010101', 2, '', '', 4);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES
  ('010101', 2, '', '', 'XA11', 2, 10), ('010101', 2, '', '', 'XA12', 2, 20), ('010101', 2, '', '', 'XA21', 2, 30);
INSERT INTO Emfa_asz VALUES ('010101', 2, '', '', '001', 1.0, 1), ('010101', 2, '', '', '002', 2.0, 1);
INSERT INTO Emfa_as VALUES ('010101', 2, '', '', 'XA1', 1, '001', 5.0), ('010101', 2, '', '', 'XA12', 2, '002', 7.0);
)SQL";
    auto engine = MakeEngine(CalcVariant::Crf);
    ASSERT_TRUE(engine->Calculate()) << Log();
    // SO2: XA11 5 x 10, XA12 the default 1 x 20, XA21 the default 1 x 30.
    EXPECT_EQ(Emission(*engine, "010101", "001"), 100.0);
    // NOx: XA11 2 x 10, XA12 7 x 20, XA21 2 x 30.
    EXPECT_EQ(Emission(*engine, "010101", "002"), 220.0);
}

// One Sector09Test case: the form, whether a country-level local EF of 4 replaces the default of
// 2, and the expected CO2 in t.
struct Co2Case {
    CalcVariant m_variant;
    bool m_bLocalEf;
    double m_dCo2;
};

class Sector09Test : public CalcFixture, public ::testing::WithParamInterface<Co2Case> {};

TEST_P(Sector09Test, UnfcccFormsCountTheContributionOfSector09Co2)
{
    // 100 units of activity, EF 2 kg CO2 (local EF 4 kg), reported in t.
    m_strInventoryRows += R"SQL(
INSERT INTO UConvert VALUES (5, 1, 0.001);
INSERT INTO Act_area VALUES ('090201', 2, '', '', 4);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES ('090201', 2, '', '', 'XA', 0, 100);
INSERT INTO Emfa_asz VALUES ('090201', 2, '', '', '006', 2.0, 5);
)SQL";
    if (GetParam().m_bLocalEf)
        m_strInventoryRows += "INSERT INTO Emfa_as VALUES ('090201', 2, '', '', 'XA', 0, '006', 4.0);";
    auto engine = MakeEngine(GetParam().m_variant);
    ASSERT_TRUE(engine->Calculate()) << Log();
    // 100 x 2 kg x 0.001 gives 0.2 t for Nfr, and 0.4 t with the local EF; with these data the Crf
    // form gets a quarter of that, 0.05 and 0.1.
    EXPECT_DOUBLE_EQ(Emission(*engine, "090201", "006"), GetParam().m_dCo2);
}

INSTANTIATE_TEST_SUITE_P(Variants, Sector09Test,
                         ::testing::Values(Co2Case{CalcVariant::Crf, false, 0.05}, Co2Case{CalcVariant::Nfr, false, 0.2},
                                           Co2Case{CalcVariant::Crf, true, 0.1}, Co2Case{CalcVariant::Nfr, true, 0.4}));

TEST_F(AreaSourcePassTest, MissingConversionAnsweredYesDefinesTheCellAndAddsNothing)
{
    m_strInventoryRows += R"SQL(
INSERT INTO Act_area VALUES ('010101', 2, '', '', 4);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES ('010101', 2, '', '', 'XA', 0, 10);
INSERT INTO Emfa_asz VALUES ('010101', 2, '', '', '001', 2.0, 9), ('010101', 2, '', '', '002', 3.0, 1);
)SQL";
    auto engine = MakeEngine(CalcVariant::Crf);
    // The EF of 001 is in unit 9, for which UConvert has no row, so the pass asks once; the queued
    // answer yes lets it go on.
    m_ui.m_yesNoAnswers = {true};
    ASSERT_TRUE(engine->Calculate());
    EXPECT_TRUE(Defined(*engine, "010101", "001"));
    // The cell of the unconvertible EF is defined but gets 0 instead of 2 x 10.
    EXPECT_EQ(Emission(*engine, "010101", "001"), 0.0);
    // NOx converts normally: 3 x 10 = 30.
    EXPECT_EQ(Emission(*engine, "010101", "002"), 30.0);
    ASSERT_EQ(m_ui.m_questions.size(), 1u);
    // The doubled spaces come from the empty sub-activity and fuel codes placed between the SNAP
    // code and the rest of the text.
    EXPECT_EQ(m_ui.m_questions[0].m_strText, "For  EF 010101   No conversion Mg : t .");
    EXPECT_EQ(Log(), "\nAS calculation:\nFor  EF 010101   No conversion Mg : t .\n\nPS calculation:\n");

    // No stops the calculation; the results of the first run stay.
    m_ui.m_yesNoAnswers = {false};
    // Answering no makes Calculate return false; the log ends after the question, with no PS
    // section.
    EXPECT_FALSE(engine->Calculate());
    // The failed run did not clear the results of the run before, so the 30 from that run is still
    // read.
    EXPECT_EQ(Emission(*engine, "010101", "002"), 30.0);
    EXPECT_EQ(Log(), "\nAS calculation:\nFor  EF 010101   No conversion Mg : t .\n");
}

TEST_F(AreaSourcePassTest, UnitsOutOfUseContributeNothing)
{
    m_strInventoryRows += kDeepestLevelRows;
    auto engine = MakeEngine(CalcVariant::Nfr);
    // Find gives the index of XA11 in the NUTS list, and setting m_nUse to 0 takes that unit out
    // of use for this engine only.
    engine->Lists().m_nuts.m_items[static_cast<size_t>(engine->Lists().m_nuts.Find("XA11"))].m_nUse = 0;
    ASSERT_TRUE(engine->Calculate());
    // Only XA12 is left: 2 x 20 = 40, and the activity amount is its rate, 20.
    EXPECT_EQ(Emission(*engine, "010101", "001"), 40.0);
    EXPECT_EQ(engine->Results().m_activities[0].m_dAmount, 20.0);
}

TEST_F(AreaSourcePassTest, ActivitiesWithOnlyRatesOrOnlyEfsProduceNothingQuietly)
{
    m_strInventoryRows += R"SQL(
INSERT INTO Act_area VALUES ('010101', 2, '', '', 4), ('010102', 2, '', '', 4), ('060101', 2, '', '', 4);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES
  ('010101', 2, '', '', 'XA', 0, 10), ('060101', 2, '', '', 'XA', 0, 1);
INSERT INTO Emfa_asz VALUES ('010102', 2, '', '', '001', 2.0, 1), ('060101', 2, '', '', '003', 2.0, 1);
INSERT INTO Emfa_as VALUES ('010102', 2, '', '', 'XA', 0, '001', 9.0);
)SQL";
    auto engine = MakeEngine(CalcVariant::Crf);
    ASSERT_TRUE(engine->Calculate());
    // 010101 has rates but no EF and 010102 has EFs but no rates: neither defines a cell, and the
    // log below shows that neither is reported.
    EXPECT_FALSE(Defined(*engine, "010101", "001"));
    EXPECT_FALSE(Defined(*engine, "010102", "001"));
    // 060101 has both: its rate 1 x EF 2 = 2.
    EXPECT_EQ(Emission(*engine, "060101", "003"), 2.0);
    EXPECT_EQ(Log(), "\nAS calculation:\n\nPS calculation:\n");
}

TEST_F(AreaSourcePassTest, ProgressMovesInThousandthsOfThePowerOfTen)
{
    // 2469 activities with rates in 5 units: 12345 rate rows, step 100, range 0..123.
    m_strInventoryRows += R"SQL(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2468)
INSERT INTO Act_area SELECT '010101', 2, printf('%04d', i), '', 4 FROM n;
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val)
  SELECT a.snap_id, a.lev_snap, a.spl_id, a.fuel_id, u.nuts_id, u.lev_nuts, 1.0 FROM Act_area a, Q_nuts_union u
  WHERE u.nuts_id <> 'XA21';
)SQL";
    auto engine = MakeEngine(CalcVariant::Crf);
    ASSERT_TRUE(engine->Calculate());
    ASSERT_FALSE(m_ui.m_ranges.empty());
    // A step of 100 over 12345 rows gives a range of 123.
    EXPECT_EQ(m_ui.m_ranges[0], 123);
    ASSERT_GE(m_ui.m_positions.size(), 125u);
    for (int i = 0; i <= 123; ++i)
        EXPECT_EQ(m_ui.m_positions[static_cast<size_t>(i)], i);
    EXPECT_EQ(m_ui.m_positions[124], 0);  // reset at the end of the pass
    EXPECT_EQ(m_ui.m_positions.back(), 0);
    // The wait depth is back at 0 when the calculation ends.
    EXPECT_EQ(m_ui.m_nWaitDepth, 0);
}

// One consistency case: the rows added to the deepest-level inventory and the message the form
// must stop with.
struct CheckCase {
    const char* m_pszName;
    CalcVariant m_variant;
    const char* m_pszRows;
    const char* m_pszMessage;  // empty: the form does not check this
};

class ConsistencyCheckTest : public CalcFixture, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ConsistencyCheckTest, InconsistentRowsStopTheCalculation)
{
    const CheckCase& c = GetParam();
    m_strInventoryRows += kDeepestLevelRows;
    m_strInventoryRows += c.m_pszRows;
    auto engine = MakeEngine(c.m_variant);
    const bool bOk = engine->Calculate();
    // An empty message means this form does not run the check: the calculation succeeds and no
    // message is shown.
    if (*c.m_pszMessage == '\0') {
        EXPECT_TRUE(bOk);
        EXPECT_TRUE(m_ui.m_messages.empty());
        return;
    }
    EXPECT_FALSE(bOk);
    // A failed check leaves the engine without results.
    EXPECT_FALSE(engine->HasResults());
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText, c.m_pszMessage);
    EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Error");
    EXPECT_EQ(m_ui.m_messages[0].m_icon, Icon::Stop);
    // The stop message is also written to the log as its own line.
    EXPECT_NE(Log().find(std::string(c.m_pszMessage) + "\n"), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(
    Checks, ConsistencyCheckTest,
    ::testing::Values(
        CheckCase{"EfWithoutActivity", CalcVariant::Crf, "INSERT INTO Emfa_asz VALUES ('010102', 2, 'S1', '', '001', 1.0, 1);",
                  "There are EF for activity 010102 S1  which is not defined. Terminate calculation."},
        CheckCase{"LocalEfWithoutDefault", CalcVariant::Crf,
                  "INSERT INTO Emfa_as VALUES ('010101', 2, '', '', 'XA', 0, '002', 1.0);",
                  "There are local EF for EF of activity 010101   which are not defined. Terminate calculation."},
        CheckCase{"LocalEfNotCheckedByTheNfrForm", CalcVariant::Nfr,
                  "INSERT INTO Emfa_as VALUES ('010102', 2, '', '', 'XA', 0, '002', 1.0);", ""},
        CheckCase{"RatesWithoutActivity", CalcVariant::Fuel,
                  "INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val)"
                  " VALUES ('010101', 2, '', 'GAS', 'XA', 0, 1);",
                  "There are defined rates for activity 010101  GAS which is not defined. Terminate calculation."},
        CheckCase{"PsEfWithoutRate", CalcVariant::Nfr,
                  "INSERT INTO Emfa_lps (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, pol_id, emfa_val, uni_id)"
                  " VALUES ('010101', 2, '', '', 'P1', '1', '001', 1.0, 1);",
                  "There are EF in PS P1 1 for activity 010101   which is not defined. Terminate calculation."}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

// The checks on an inventory of unknown origin: no primary key or other index, and codes that
// may be NULL. An undefined activity is found whether its fuel code is empty or NULL, a NULL
// matches an empty code, and a failing check is the only thing the user sees, even where the
// pass would have asked a question or written a log line before reaching the faulty rows.
class UnindexedCheckTest : public CalcFixture, public ::testing::WithParamInterface<CheckCase> {
protected:
    // The table-level PRIMARY KEY (...) clauses, with their leading comma, go first; removing the
    // column-level " PRIMARY KEY" first would leave a bare "(...)" in the table text. Removing "
    // NOT NULL" lets NULL codes be stored.
    void SetUp() override
    {
        m_strInventorySchema = std::regex_replace(m_strInventorySchema, std::regex(R"(,\s*PRIMARY KEY\s*\([^)]*\))"), "");
        m_strInventorySchema = std::regex_replace(m_strInventorySchema, std::regex(" PRIMARY KEY| NOT NULL"), "");
    }
};

TEST_P(UnindexedCheckTest, UndefinedActivitiesAreFoundWithEmptyAndNullCodes)
{
    const CheckCase& c = GetParam();
    m_strInventoryRows += kDeepestLevelRows;
    // Two more activities of 010102, one with sub-activity S1 and fuel GAS and one with S2 and a
    // NULL fuel, plus a point source P1 in XA11 with a rate for 010102 and fuel GAS.
    m_strInventoryRows += R"SQL(
INSERT INTO Act_area VALUES ('010102', 2, 'S1', 'GAS', 4), ('010102', 2, 'S2', NULL, 4);
INSERT INTO Lps_def (lps_id, nuts3_id) VALUES ('P1', 'XA11');
INSERT INTO Lps_parts (lps_id, part_id, snap_id, lev_snap) VALUES ('P1', '1', '010102', 2);
INSERT INTO Lps_rates (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, lpsrat_val, uni_id) VALUES
  ('010102', 2, '', 'GAS', 'P1', '1', 5, 4);
)SQL";
    m_strInventoryRows += c.m_pszRows;
    auto engine = MakeEngine(c.m_variant);
    {
        CMDaoRecordset rs(m_inventoryDb);
        rs.Open("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index'");
        // sqlite_master would list the automatic index of a primary key, so "0" confirms the
        // schema has no index; the scope closes the recordset before the calculation runs.
        ASSERT_EQ(rs.GetFieldText(0), "0");
    }
    // Any question would be answered yes, so the run could go on past it; the check at the end
    // makes sure no question was asked at all.
    m_ui.m_bDefaultYes = true;
    const bool bOk = engine->Calculate();
    if (*c.m_pszMessage == '\0') {
        EXPECT_TRUE(bOk) << Log();
        EXPECT_TRUE(m_ui.m_messages.empty());
        // From NullMatchesEmpty: the EF 2.0 of S2 with an empty fuel meets the rate 3 in XA21
        // stored with a NULL fuel, 2 x 3 = 6.
        EXPECT_EQ(Emission(*engine, "010102", "001"), 6.0);  // 2 x 3 in XA21
        return;
    }
    EXPECT_FALSE(bOk);
    EXPECT_FALSE(engine->HasResults());
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText, c.m_pszMessage);
    EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Error");
    EXPECT_EQ(m_ui.m_messages[0].m_icon, Icon::Stop);
    EXPECT_TRUE(m_ui.m_questions.empty());
    const bool bPointSource = std::string(c.m_pszMessage).find(" in PS ") != std::string::npos;
    // A point-source message is preceded by the PS header, because the area-source checks passed
    // first; the failing check is then the only other line.
    EXPECT_EQ(Log(), std::string("\nAS calculation:\n") + (bPointSource ? "\nPS calculation:\n" : "") + c.m_pszMessage + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Checks, UnindexedCheckTest,
    ::testing::Values(
        CheckCase{"EfWithEmptyFuel", CalcVariant::Crf, "INSERT INTO Emfa_asz VALUES ('010102', 2, 'S1', '', '001', 1.0, 1);",
                  "There are EF for activity 010102 S1  which is not defined. Terminate calculation."},
        CheckCase{"EfWithNullFuel", CalcVariant::Nfr, "INSERT INTO Emfa_asz VALUES ('010102', 2, 'S1', NULL, '001', 1.0, 1);",
                  "There are EF for activity 010102 S1  which is not defined. Terminate calculation."},
        CheckCase{"RatesWithNullFuel", CalcVariant::Fuel,
                  "INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val)"
                  " VALUES ('010102', 2, 'S1', NULL, 'XA21', 2, 3);",
                  "There are defined rates for activity 010102 S1  which is not defined. Terminate calculation."},
        CheckCase{"PsEfWithNullFuel", CalcVariant::Crf,
                  "INSERT INTO Emfa_lps (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, pol_id, emfa_val, uni_id)"
                  " VALUES ('010102', 2, NULL, NULL, 'P1', '1', '001', 1.0, 1);",
                  "There are EF in PS P1 1 for activity 010102   which is not defined. Terminate calculation."},
        // The pass would ask about the missing conversion (kg to t) of the first activity before
        // it meets the undefined one.
        CheckCase{"BeforeAQuestion", CalcVariant::Crf,
                  "UPDATE Emfa_asz SET uni_id = 5; INSERT INTO Emfa_asz VALUES ('010102', 2, 'S3', NULL, '001', 1.0, 1);",
                  "There are EF for activity 010102 S3  which is not defined. Terminate calculation."},
        // Default EFs without rates: the pass passes over their local EFs without a word, and the
        // local EF of a pollutant without default EF is still found.
        CheckCase{"LocalEfOfAnActivityWithoutRates", CalcVariant::Crf,
                  "INSERT INTO Emfa_asz VALUES ('010102', 2, 'S1', 'GAS', '001', 1.0, 1);"
                  "INSERT INTO Emfa_as VALUES ('010102', 2, 'S1', 'GAS', 'XA11', 2, '002', 1.0);",
                  "There are local EF for EF of activity 010102 S1 GAS which are not defined. Terminate calculation."},
        // A NULL code and an empty code are the same code.
        CheckCase{"NullMatchesEmpty", CalcVariant::Crf,
                  "INSERT INTO Emfa_asz VALUES ('010102', 2, 'S2', '', '001', 2.0, 1);"
                  "INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val)"
                  " VALUES ('010102', 2, 'S2', NULL, 'XA21', 2, 3);",
                  ""}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

// The query of a check looks the codes of one table up in those of the other through a
// temporary index, so its time grows with the rows of the two tables, not with their product.
TEST_F(AreaSourcePassTest, ChecksOfAnInventoryWithoutIndexesLookTheirCodesUp)
{
    TempDir dir;
    // Two bare tables with no key or index, so the query plan below can use no index from the
    // schema.
    CreateDatabase(dir.File("plain.db"),
                   "CREATE TABLE Emfa_lps (lps_id TEXT, part_id TEXT, snap_id TEXT, spl_id TEXT, fuel_id TEXT, pol_id TEXT);"
                   "CREATE TABLE Lps_rates (lps_id TEXT, part_id TEXT, snap_id TEXT, spl_id TEXT, fuel_id TEXT);");
    CMDaoDatabase db;
    std::string strError;
    ASSERT_TRUE(db.Open(dir.File("plain.db"), strError)) << strError;
    // The check built here compares Emfa_lps with Lps_rates on the codes given in the three lists.
    const pass_support::CodeCheck check{"Emfa_lps", "Lps_rates", {"lps_id", "part_id", "snap_id"}, {"spl_id", "fuel_id"},
                                        {"lps_id", "part_id", "snap_id", "spl_id", "fuel_id"}};
    CMDaoRecordset rs(db);
    rs.Open("EXPLAIN QUERY PLAN " + check.Sql());
    std::string strPlan;
    for (; !rs.IsEOF(); rs.MoveNext())
        strPlan += rs.GetFieldText(3) + "\n";
    EXPECT_NE(strPlan.find("SEARCH b USING AUTOMATIC"), std::string::npos) << strPlan;
    // SQLite builds an automatic index on b and searches it, instead of scanning b once for every
    // row of the outer table.
    EXPECT_EQ(strPlan.find("SCAN b"), std::string::npos) << strPlan;
}

TEST_F(AreaSourcePassTest, DataErrorsOfThePassAreLoggedAndShown)
{
    struct Case {
        const char* m_pszRows;
        const char* m_pszLine;
    };
    const Case cases[] = {
        {"INSERT INTO Emfa_asz VALUES ('010101', 2, '', '', '099', 1.0, 1);", "Unkmown pollutant 099 for EF.\n"},
        {"INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val)"
         " VALUES ('010101', 2, '', '', 'ZZ', 2, 1);",
         "Unknown NUTS ZZ for activity rate.\n"},
        {"INSERT INTO Act_area VALUES ('020202', 2, '', '', 4);"
         "INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES ('020202', 2, '', '', 'XA', 0, 1);"
         "INSERT INTO Emfa_asz VALUES ('020202', 2, '', '', '001', 1.0, 1);",
         "Unknown SNAP 020202 in activity rate.\n"},
        {"INSERT INTO Emfa_as VALUES ('010101', 2, '', '', 'XA11', 2, '002', 1.0);", "Unkmown pollutant 002 in for local EF.\n"},
        // The checks compare SNAP, sub-activity and fuel; the merge compares the SNAP level too.
        {"INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val)"
         " VALUES ('010101', 1, '', '', 'XA', 0, 1);"
         "INSERT INTO Emfa_asz VALUES ('010101', 1, '', '', '001', 1.0, 1);",
         "Unknown activity in area sources.\n"},
    };
    for (const Case& c : cases) {
        // Reset and rebuilding the rows from the base rows keep one case's rows out of the next.
        Reset();
        m_strInventoryRows = std::string(BaseInventoryRows()) + kDeepestLevelRows + c.m_pszRows;
        auto engine = MakeEngine(CalcVariant::Nfr);
        EXPECT_FALSE(engine->Calculate()) << c.m_pszLine;
        // 17 characters is the length of "\nAS calculation:\n", so each error comes after the AS
        // header.
        EXPECT_EQ(Log().substr(0, 17), "\nAS calculation:\n");
        EXPECT_NE(Log().find(c.m_pszLine), std::string::npos) << Log();
        // The line is also the message that tells the user why the calculation stopped.
        ASSERT_EQ(m_ui.m_messages.size(), 1u);
        // The message is the log line without its newline.
        EXPECT_EQ(m_ui.m_messages[0].m_strText + "\n", c.m_pszLine);
        EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Error");
        EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Stop);
    }
}

TEST_F(AreaSourcePassTest, NullCodesCountAsEmptyInChecksAndMerge)
{
    // Codes stored as NULL in one table and as '' in another belong to the same activity.
    const std::string strNotNull = "NOT NULL DEFAULT ''";
    // Replaces every occurrence, searching from the start each time, so the columns take NULL and
    // default to ''.
    for (size_t n; (n = m_strInventorySchema.find(strNotNull)) != std::string::npos;)
        m_strInventorySchema.replace(n, strNotNull.size(), "DEFAULT ''");
    m_strInventoryRows += R"SQL(
INSERT INTO Act_area VALUES ('010101', 2, '', '', 4);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES
  ('010101', 2, NULL, NULL, 'XA11', 2, 10), ('010101', 2, NULL, NULL, 'XA12', 2, 20);
INSERT INTO Emfa_asz VALUES ('010101', 2, NULL, '', '001', 2.0, 1);
INSERT INTO Emfa_as VALUES ('010101', 2, '', NULL, 'XA12', 2, '001', 3.0);
INSERT INTO Lps_def (lps_id, nuts3_id) VALUES ('P1', 'XA11');
INSERT INTO Lps_parts (lps_id, part_id, snap_id, lev_snap) VALUES ('P1', '1', '010102', 2);
INSERT INTO Lps_rates (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, lpsrat_val, uni_id) VALUES
  ('010102', 2, NULL, NULL, 'P1', '1', 5, 4);
INSERT INTO Emfa_lps (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, pol_id, emfa_val, uni_id) VALUES
  ('010102', 2, '', NULL, 'P1', '1', '001', 4.0, 1);
)SQL";
    auto engine = MakeEngine(CalcVariant::Crf);
    ASSERT_TRUE(engine->Calculate()) << Log();
    EXPECT_EQ(Emission(*engine, "010101", "001"), 80.0);  // 2 x 10 + 3 x 20
    // The point-source rate 5 with the NULL codes meets the EF 4.0 with '' and NULL codes: 5 x 4 =
    // 20.
    EXPECT_EQ(Emission(*engine, "010102", "001"), 20.0);
    // No message is shown, so none of the checks took the NULL codes for a different activity.
    EXPECT_TRUE(m_ui.m_messages.empty());
}

TEST_F(AreaSourcePassTest, LocalEfsThatFitNoUnitAreReportedAndFailThePass)
{
    m_strInventoryRows += kDeepestLevelRows;
    m_strInventoryRows += R"SQL(
INSERT INTO Emfa_as VALUES ('010101', 2, '', '', 'XA11', 1, '001', 3.0), ('010101', 2, '', '', 'XA12', 2, '001', 4.0),
  ('010101', 2, '', '', 'XA9', 2, '001', 5.0);
-- A later activity whose local EF must still be matched.
INSERT INTO Act_area VALUES ('010102', 2, '', '', 4);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES ('010102', 2, '', '', 'XA21', 2, 1);
INSERT INTO Emfa_asz VALUES ('010102', 2, '', '', '001', 1.0, 1);
)SQL";
    auto engine = MakeEngine(CalcVariant::Nfr);
    // The mismatched local EFs fail the calculation.
    EXPECT_FALSE(engine->Calculate());
    // Both misfits are logged, and nothing is logged for the later activity 010102, whose local EF
    // still matched; no PS section follows.
    EXPECT_EQ(Log(),
              "\nAS calculation:\n"
              "Unknown NUTS XA11 level 1 for local EF of activity 010101  .\n"
              "Unknown NUTS XA9 level 2 for local EF of activity 010101  .\n");
    EXPECT_FALSE(engine->HasResults());
}

TEST_F(AreaSourcePassTest, RatesOfAnotherLevelThanTheirUnitAreReported)
{
    m_strInventoryRows += kDeepestLevelRows;
    m_strInventoryRows += "INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val)"
                          " VALUES ('010101', 2, '', '', 'XA2', 2, 40);";
    auto engine = MakeEngine(CalcVariant::Crf);
    EXPECT_FALSE(engine->Calculate());
    EXPECT_NE(Log().find("Unknown NUTS XA2 level 2 for activity rate 010101  .\n"), std::string::npos) << Log();
}

TEST_F(AreaSourcePassTest, LocalEfOfAnActivityWithoutDefaultEfIsReportedAndLaterOnesStillMatch)
{
    // Activity B has rates and a local EF but no default EF; activity C after it has all three.
    m_strInventoryRows += R"SQL(
INSERT INTO Act_area VALUES ('010101', 2, 'B', '', 4), ('010102', 2, '', '', 4), ('060101', 2, '', '', 4);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES
  ('010101', 2, 'B', '', 'XA11', 2, 10), ('010102', 2, '', '', 'XA11', 2, 10), ('010102', 2, '', '', 'XA12', 2, 1);
INSERT INTO Emfa_asz VALUES ('010102', 2, '', '', '001', 1.0, 1);
INSERT INTO Emfa_as VALUES ('010101', 2, 'B', '', 'XA11', 2, '001', 9.0), ('010102', 2, '', '', 'XA11', 2, '001', 3.0),
  ('060101', 2, '', 'X', 'XA', 0, '003', 1.0);
)SQL";
    // Both forms must pass over the two local EFs without a default EF and write the same two log
    // lines.
    for (CalcVariant variant : {CalcVariant::Nfr, CalcVariant::Fuel}) {
        auto engine = MakeEngine(variant);
        ASSERT_TRUE(engine->Calculate()) << Log();
        if (variant == CalcVariant::Nfr) {
            // The local EF 3 applies in XA11 and the default 1 in XA12: 3 x 10 + 1 x 1 = 31.
            EXPECT_EQ(Emission(*engine, "010102", "001"), 31.0);  // 3 x 10 + 1 x 1
        }
        EXPECT_EQ(Log(),
                  "\nAS calculation:\n"
                  "Local EF for activity 010101 B  without default EF ignored.\n"
                  "Local EF for activity 060101  X without default EF ignored.\n"
                  "\nPS calculation:\n");
    }
}

}  // namespace
