// The point-source pass: direct emissions replacing rate x EF, booking on the part's SNAP
// row, use flags, the 16-bit progress range, and rows of parts the plant tables do not know.

#include <gtest/gtest.h>

#include "CalcFixture.h"

namespace {

// Adds nothing to CalcFixture. Each test appends its plant rows to the fixture's base inventory
// rows.
class PointSourcePassTest : public CalcFixture {};

// Plant P1 (NUTS XA11) with part 1 on SNAP 010102: a direct NOx emission of 50 t and a rate
// of 100 GJ with EFs for SO2 (0.4 t/GJ) and NOx (3 t/GJ).
constexpr const char* kPlantRows = R"SQL(
INSERT INTO Lps_def (lps_id, lps_name, nuts3_id) VALUES ('P1', 'Plant 1', 'XA11'), ('P2', 'Plant 2', 'XA21');
INSERT INTO Lps_parts (lps_id, part_id, snap_id, lev_snap) VALUES ('P1', '1', '010102', 2);
INSERT INTO Lps_act_emis (lps_id, part_id, pol_id, em_val, uni_id) VALUES ('P1', '1', '002', 50, 1);
INSERT INTO Lps_rates (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, lpsrat_val, uni_id) VALUES
  ('010102', 2, '', '', 'P1', '1', 100, 4);
INSERT INTO Emfa_lps (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, pol_id, emfa_val, uni_id) VALUES
  ('010102', 2, '', '', 'P1', '1', '001', 0.4, 1), ('010102', 2, '', '', 'P1', '1', '002', 3.0, 1);
)SQL";

// SO2 comes from rate x EF: 100 x 0.4 = 40. NOx would be 100 x 3 = 300, but the direct 50 t
// replaces that product for NOx alone. Pollutant 003 has neither a direct emission nor an EF and
// stays undefined. One activity entry keeps the rate of 100 in unit 4.
TEST_F(PointSourcePassTest, DirectEmissionReplacesRateTimesEfOfItsPollutantOnly)
{
    m_strInventoryRows += kPlantRows;
    // The CRF and NFR forms must give the same figures for point sources.
    for (CalcVariant variant : {CalcVariant::Crf, CalcVariant::Nfr}) {
        auto engine = MakeEngine(variant);
        ASSERT_TRUE(engine->Calculate()) << Log();
        EXPECT_EQ(Emission(*engine, "010102", "002"), 50.0);
        EXPECT_EQ(Emission(*engine, "010102", "001"), 40.0);
        EXPECT_TRUE(Defined(*engine, "010102", "001"));
        EXPECT_FALSE(Defined(*engine, "010102", "003"));
        ASSERT_EQ(engine->Results().m_activities.size(), 1u);
        EXPECT_EQ(engine->Results().m_activities[0].m_strSnapId, "010102");
        EXPECT_EQ(engine->Results().m_activities[0].m_dAmount, 100.0);
        EXPECT_EQ(engine->Results().m_activities[0].m_nUnit, 4);
    }
}

TEST_F(PointSourcePassTest, EverythingIsBookedOnThePartsSnapRow)
{
    m_strInventoryRows += kPlantRows;
    // A second rate of the same part, under SNAP 010101 and fuel GAS01, adds 1.5 x 10 = 15 to the
    // part's row 010102, giving 55. SNAP 010101 itself gets 0.
    m_strInventoryRows += R"SQL(
INSERT INTO Lps_rates (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, lpsrat_val, uni_id) VALUES
  ('010101', 2, '', 'GAS01', 'P1', '1', 10, 4);
INSERT INTO Emfa_lps (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, pol_id, emfa_val, uni_id) VALUES
  ('010101', 2, '', 'GAS01', 'P1', '1', '001', 1.5, 1);
)SQL";
    auto engine = MakeEngine(CalcVariant::Nfr);
    ASSERT_TRUE(engine->Calculate()) << Log();
    EXPECT_EQ(Emission(*engine, "010102", "001"), 55.0);  // 0.4 x 100 + 1.5 x 10
    EXPECT_EQ(Emission(*engine, "010101", "001"), 0.0);
    ASSERT_EQ(engine->Results().m_activities.size(), 2u);
    // The activity list still keeps each rate under its own SNAP code and fuel, and the 010101
    // rate comes first.
    const ActivityEntry& activity = engine->Results().m_activities[0];
    EXPECT_EQ(activity.m_strSnapId, "010101");  // the rate's own SNAP code
    EXPECT_EQ(activity.m_strFuelId, "GAS01");
    EXPECT_EQ(activity.m_dAmount, 10.0);
}

TEST_F(PointSourcePassTest, PlantInAUnitOutOfUseBooksNothingButIsStillChecked)
{
    m_strInventoryRows += kPlantRows;
    auto engine = MakeEngine(CalcVariant::Crf);
    // Switching off the plant's NUTS unit XA11 between MakeEngine and Calculate makes the pass
    // book no emission and no activity for P1.
    engine->Lists().m_nuts.m_items[static_cast<size_t>(engine->Lists().m_nuts.Find("XA11"))].m_nUse = 0;
    ASSERT_TRUE(engine->Calculate());
    EXPECT_FALSE(Defined(*engine, "010102", "001"));
    EXPECT_FALSE(Defined(*engine, "010102", "002"));
    EXPECT_TRUE(engine->Results().m_activities.empty());

    // An unknown SNAP code or NUTS code of the plant still fails the calculation, even while its
    // unit is out of use. Log() holds only the latest run's text.
    ExecInventory("UPDATE Lps_parts SET snap_id = '010199'");
    EXPECT_FALSE(engine->Calculate());
    EXPECT_EQ(Log(), "\nAS calculation:\n\nPS calculation:\nUnknown snap 010199 for PS P1.\n");
    ExecInventory("UPDATE Lps_parts SET snap_id = '010102'");
    ExecInventory("UPDATE Lps_def SET nuts3_id = 'XB'");
    EXPECT_FALSE(engine->Calculate());
    EXPECT_EQ(Log(), "\nAS calculation:\n\nPS calculation:\nUnknown NUTS XB for PS P1.\n");
}

TEST_F(PointSourcePassTest, DirectSector09Co2CountsItsContribution)
{
    // In sector 09, CRF cuts the direct CO2 (006) from 8 t to 2 t, while NFR keeps 8 t. SO2 is
    // given as 3000 in unit 5, which UConvert turns into 3000 x 0.001 = 3 t. Direct emissions add
    // no activity entry.
    m_strInventoryRows += R"SQL(
INSERT INTO Lps_def (lps_id, nuts3_id) VALUES ('P9', 'XA21');
INSERT INTO Lps_parts (lps_id, part_id, snap_id, lev_snap) VALUES ('P9', '1', '090201', 2);
INSERT INTO Lps_act_emis (lps_id, part_id, pol_id, em_val, uni_id) VALUES ('P9', '1', '006', 8, 1), ('P9', '1', '001', 3000, 5);
INSERT INTO UConvert VALUES (5, 1, 0.001);
)SQL";
    auto crf = MakeEngine(CalcVariant::Crf);
    ASSERT_TRUE(crf->Calculate()) << Log();
    EXPECT_EQ(Emission(*crf, "090201", "006"), 2.0);
    EXPECT_DOUBLE_EQ(Emission(*crf, "090201", "001"), 3.0);
    auto nfr = MakeEngine(CalcVariant::Nfr);
    ASSERT_TRUE(nfr->Calculate());
    EXPECT_EQ(Emission(*nfr, "090201", "006"), 8.0);
    EXPECT_TRUE(nfr->Results().m_activities.empty());
}

TEST_F(PointSourcePassTest, PollutantsAndConversionsOfThePass)
{
    struct Case {
        const char* m_pszRows;
        const char* m_pszLine;
    };
    // Each case adds one faulty row to the plant rows. Calculate must fail, and the log must hold
    // exactly that one line after the pass headers, spacing included.
    const Case cases[] = {
        {"INSERT INTO Lps_act_emis (lps_id, part_id, pol_id, em_val, uni_id) VALUES ('P1', '1', '0X9', 1, 1);",
         "Unkmown pollutant 0X9 in direct em. for PS.\n"},
        {"INSERT INTO Emfa_lps (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, pol_id, emfa_val, uni_id)"
         " VALUES ('010102', 2, '', '', 'P1', '1', '0X9', 1, 1);",
         "Unknown pollutant 0X9 for EF in PS P1 1.\n"},
        {"UPDATE Lps_act_emis SET uni_id = 9;", "For direct em. in P1 1 No conversion Mg : t .\n"},
        {"UPDATE Emfa_lps SET uni_id = 9 WHERE pol_id = '001';", "For  EF P1 1 No conversion Mg : t .\n"},
    };
    for (const Case& c : cases) {
        // Reset clears the previous case, and the rows are rebuilt from the base rather than
        // appended, so the cases never pile up.
        Reset();
        m_strInventoryRows = std::string(BaseInventoryRows()) + kPlantRows + c.m_pszRows;
        auto engine = MakeEngine(CalcVariant::Crf);
        EXPECT_FALSE(engine->Calculate()) << c.m_pszLine;
        EXPECT_EQ(Log(), std::string("\nAS calculation:\n\nPS calculation:\n") + c.m_pszLine);
    }
}

TEST_F(PointSourcePassTest, ProgressRangeIsASixteenBitValue)
{
    // Creates 40000 rates of 1.0 with spl ids 00001 to 40000. Only the last of them has an EF, so
    // the emission is 0.5 x 1.0 = 0.5.
    m_strInventoryRows += R"SQL(
INSERT INTO Lps_def (lps_id, nuts3_id) VALUES ('P1', 'XA11');
INSERT INTO Lps_parts (lps_id, part_id, snap_id, lev_snap) VALUES ('P1', '1', '010102', 2);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000)
INSERT INTO Lps_rates (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, lpsrat_val, uni_id)
  SELECT '010102', 2, printf('%05d', i), '', 'P1', '1', 1.0, 4 FROM n;
INSERT INTO Emfa_lps (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, pol_id, emfa_val, uni_id) VALUES
  ('010102', 2, '40000', '', 'P1', '1', '001', 0.5, 1);
)SQL";
    auto engine = MakeEngine(CalcVariant::Crf);
    ASSERT_TRUE(engine->Calculate()) << Log();
    ASSERT_EQ(m_ui.m_ranges.size(), 2u);
    // The range is passed on as a signed 16-bit value, so 40000 arrives as 40000 - 65536 = -25536.
    EXPECT_EQ(m_ui.m_ranges[1], 40000 - 65536);
    ASSERT_GE(m_ui.m_positions.size(), 3u);
    // The progress position keeps the full count of 40000 and is the third value from the end.
    EXPECT_EQ(m_ui.m_positions[m_ui.m_positions.size() - 3], 40000);
    EXPECT_EQ(Emission(*engine, "010102", "001"), 0.5);
    EXPECT_EQ(engine->Results().m_activities.size(), 40000u);
}

TEST_F(PointSourcePassTest, RatesOfAPartMissingFromTheHeadersAreReported)
{
    // A rate row for part 9 of P1, which Lps_parts does not have, stands between P1/1 and P2/1.
    m_strInventoryRows += kPlantRows;
    // Part 9 of P1 is missing from Lps_parts. Both its rate and its EF are reported, one line
    // each, and the calculation fails.
    m_strInventoryRows += R"SQL(
INSERT INTO Lps_parts (lps_id, part_id, snap_id, lev_snap) VALUES ('P2', '1', '010101', 2);
INSERT INTO Lps_rates (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, lpsrat_val, uni_id) VALUES
  ('010102', 2, '', '', 'P1', '9', 7, 4), ('010101', 2, '', '', 'P2', '1', 2, 4);
INSERT INTO Emfa_lps (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, pol_id, emfa_val, uni_id) VALUES
  ('010102', 2, '', '', 'P1', '9', '001', 1.0, 1), ('010101', 2, '', '', 'P2', '1', '001', 1.0, 1);
)SQL";
    auto engine = MakeEngine(CalcVariant::Crf);
    EXPECT_FALSE(engine->Calculate());
    EXPECT_EQ(Log(),
              "\nAS calculation:\n\nPS calculation:\n"
              "Unknown part P1 9 for activity rate 010102   in PS.\n"
              "EF in PS P1 9 for activity 010102   without activity rate.\n");

    // Without it, the later part gets its emission.
    ExecInventory("DELETE FROM Lps_rates WHERE part_id = '9'");
    // Once part 9 is gone, P2/1 is booked: rate 2 x EF 1.0 = 2 on SNAP 010101.
    ExecInventory("DELETE FROM Emfa_lps WHERE part_id = '9'");
    ASSERT_TRUE(engine->Calculate()) << Log();
    EXPECT_EQ(Emission(*engine, "010101", "001"), 2.0);
}

TEST_F(PointSourcePassTest, EfOfAnotherSnapLevelThanItsRateIsReported)
{
    m_strInventoryRows += kPlantRows;
    // The EF sits at lev_snap 1 while its rate is at level 2. The two do not pair, so the EF
    // counts as one without a rate.
    m_strInventoryRows += "UPDATE Emfa_lps SET lev_snap = 1 WHERE pol_id = '001';";
    auto engine = MakeEngine(CalcVariant::Nfr);
    EXPECT_FALSE(engine->Calculate());
    EXPECT_EQ(Log(), "\nAS calculation:\n\nPS calculation:\nEF in PS P1 1 for activity 010102   without activity rate.\n");
}

}  // namespace
