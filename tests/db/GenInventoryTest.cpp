// vesk-geninventory: synthetic inventories that a calculation accepts, in the numbers asked for.
#include <filesystem>

#include <gtest/gtest.h>

#include "SqlTestDatabase.h"
#include "TestSupport.h"

namespace {

// Runs the inventory generator as a child process against the demo inventory and checks the
// database it writes, using SQL. Generate adds the tool path and the --demo source to every call,
// so each test supplies only its output and count options. The first test checks the requested
// counts, the derived row counts and InventoryProblems, then compares codes against the auxiliary
// and demo databases. The second checks that scale fixes the counts and the seed fixes the values.
// The third checks exit status 2 with a usage text for bad options, status 1 for requests that
// cannot be met, and that no output file is left behind.
const std::string kHome = KESTROVA_HOME_DIR;
const std::string kTool = GENINVENTORY_PATH;

// Every argument is quoted before joining, so a path with spaces reaches the tool as one word;
// strArguments is appended as given and must already be quoted by the caller.
CommandResult Generate(const std::string& strArguments)
{
    return RunCommand(ShellQuote(kTool) + " --demo " + ShellQuote(kHome + "/demo/demo_inventory_v4.db") + " " + strArguments);
}

TEST(GenInventory, WritesTheCountsAskedForAndASoundInventory)
{
    TempDir dir;
    const std::string strPath = dir.File("synthetic.db");
    const auto result = Generate("--output " + ShellQuote(strPath) + " --nuts 30 --activities 700 --pollutants 12 --plants 7");
    ASSERT_EQ(result.m_nStatus, 0) << result.m_strErr;
    // A zero status is not enough: the standard output must also contain the text As_rates:
    // somewhere.
    EXPECT_NE(result.m_strOut.find("As_rates: "), std::string::npos) << result.m_strOut;

    SqlTestDatabase db(strPath);
    // Attaching as aux lets the later queries compare codes with the SNAP_link and IPPC tables of
    // the auxiliary database.
    db.Attach(kHome + "/Kestrova_III.db", "aux");
    EXPECT_EQ(db.Value("SELECT texts FROM Strings WHERE name = 'VR'"), "DATABASE-V-4");
    EXPECT_EQ(db.Count("SELECT * FROM Nuts3"), 30);
    EXPECT_EQ(db.Count("SELECT * FROM Act_area"), 700);
    EXPECT_EQ(db.Count("SELECT DISTINCT pol_id FROM Emfa_asz"), 12);
    EXPECT_EQ(db.Count("SELECT * FROM Lps_def"), 7);
    // One rate per activity and level-3 unit, plus the national rates of every tenth activity.
    EXPECT_EQ(db.Count("SELECT * FROM As_rates WHERE lev_nuts = 3"), 700 * 30);
    // With 700 activities, the every-tenth rule gives 70 national rows at level 0; the level-3
    // count above is 700 × 30 = 21000.
    EXPECT_EQ(db.Count("SELECT * FROM As_rates WHERE lev_nuts = 0"), 70);
    EXPECT_GT(db.Count("SELECT * FROM Emfa_as WHERE lev_nuts = 1"), 0);
    EXPECT_GT(db.Count("SELECT * FROM Emfa_as WHERE lev_nuts = 2"), 0);
    EXPECT_GT(db.Count("SELECT * FROM Lps_act_emis"), 0);
    // Plant parts must use exactly three distinct lcp_flag values.
    EXPECT_EQ(db.Count("SELECT DISTINCT lcp_flag FROM Lps_parts"), 3);

    // An empty list means that every consistency query of InventoryProblems returned no rows.
    const auto problems = InventoryProblems(db);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    // Territorial units fit 5 characters and follow their parents.
    EXPECT_EQ(db.Count("SELECT * FROM Q_nuts_union WHERE length(nuts_id) > 5 OR length(nuts_id) <> lev_nuts + 2"), 0);
    // UNION ALL keeps the orphans of both levels in one count: NUTS3 rows without an existing
    // NUTS2 parent and NUTS2 rows without an existing NUTS1 parent.
    EXPECT_EQ(db.Count("SELECT * FROM Nuts3 WHERE nuts2_id NOT IN (SELECT nuts2_id FROM Nuts2)"
                       " UNION ALL SELECT * FROM Nuts2 WHERE nuts1_id NOT IN (SELECT nuts1_id FROM Nuts1)"),
              0);
    // The root codes are the demo's, so the auxiliary database knows them.
    EXPECT_EQ(db.Count("SELECT snap_id FROM Act_area EXCEPT SELECT snap_id FROM aux.SNAP_link"), 0);
    EXPECT_EQ(db.Count("SELECT lps_id FROM Lps_def WHERE ippc_code <> '' AND NOT EXISTS (SELECT 1 FROM aux.IPPC i"
                       " WHERE i.ippc_code = Lps_def.ippc_code AND i.nose_p = Lps_def.nose_p)"),
              0);
    // Activities, factors and plants are copies of the demo's, which need no unit question.
    db.Attach(kHome + "/demo/demo_inventory_v4.db", "demo");
    // EXCEPT leaves only the generated keys that the demo lacks, so zero means every (snap, fuel,
    // unit) combination exists in the demo.
    EXPECT_EQ(db.Count("SELECT snap_id, fuel_id, uni_id FROM Act_area EXCEPT SELECT snap_id, fuel_id, uni_id FROM demo.Act_area"), 0);
    EXPECT_EQ(db.Count("SELECT snap_id, fuel_id, pol_id, uni_id FROM Emfa_asz"
                       " EXCEPT SELECT snap_id, fuel_id, pol_id, uni_id FROM demo.Emfa_asz"),
              0);
    EXPECT_EQ(db.Count("SELECT snap_id, fuel_id, pol_id, uni_id FROM Emfa_lps"
                       " EXCEPT SELECT snap_id, fuel_id, pol_id, uni_id FROM demo.Emfa_lps"),
              0);
    // Every pollutant used must be one of the first 12 pollutant ids in sorted order, which
    // matches --pollutants 12.
    EXPECT_EQ(db.Count("SELECT pol_id FROM Emfa_asz UNION SELECT pol_id FROM Emfa_lps UNION SELECT pol_id FROM Lps_act_emis"
                       " EXCEPT SELECT pol_id FROM (SELECT pol_id FROM pollutants ORDER BY pol_id LIMIT 12)"),
              0);
}

TEST(GenInventory, ScaleSetsTheCountsAndTheSeedTheValues)
{
    TempDir dir;
    // Runs a and b share seed 7 and run c uses seed 8; all three use scale 2.
    ASSERT_EQ(Generate("--output " + ShellQuote(dir.File("a.db")) + " --scale 2 --seed 7").m_nStatus, 0);
    ASSERT_EQ(Generate("--output " + ShellQuote(dir.File("b.db")) + " --scale 2 --seed 7").m_nStatus, 0);
    ASSERT_EQ(Generate("--output " + ShellQuote(dir.File("c.db")) + " --scale 2 --seed 8").m_nStatus, 0);
    SqlTestDatabase db(dir.File("a.db"));
    // Scale 2 gives 100 level-3 units, 200 activities and 20 plants.
    EXPECT_EQ(db.Count("SELECT * FROM Nuts3"), 100);
    EXPECT_EQ(db.Count("SELECT * FROM Act_area"), 200);
    EXPECT_EQ(db.Count("SELECT * FROM Lps_def"), 20);
    db.Attach(dir.File("b.db"), "b");
    db.Attach(dir.File("c.db"), "c");
    // With the same seed, no rate of a is missing from b; with a different seed, at least one rate
    // of a is absent from c.
    EXPECT_EQ(db.Count("SELECT * FROM As_rates EXCEPT SELECT * FROM b.As_rates"), 0);
    EXPECT_GT(db.Count("SELECT * FROM As_rates EXCEPT SELECT * FROM c.As_rates"), 0);
}

TEST(GenInventory, RefusesWrongOptionsAndLeavesNoFile)
{
    TempDir dir;
    const std::string strPath = dir.File("never.db");
    // Each case must fail with status 2 and a usage text. The cases are a zero count, a count that
    // is too large, a non-numeric count, a missing value, an unknown option, and a call without
    // --output, because the empty string also drops the --output prefix.
    for (const std::string strOptions : {"--nuts 0", "--nuts 50000", "--activities x", "--scale", "--frobnicate 1", ""}) {
        const auto result = Generate((strOptions.empty() ? "" : "--output " + ShellQuote(strPath) + " ") + strOptions);
        EXPECT_EQ(result.m_nStatus, 2) << strOptions;
        EXPECT_NE(result.m_strErr.find("usage:"), std::string::npos) << strOptions;
    }
    // More activities than 100 copies of each demo activity.
    const auto tooMany = Generate("--output " + ShellQuote(strPath) + " --activities 10000000 --nuts 1");
    // A count that the demo cannot supply is a runtime failure with status 1, not a usage error.
    EXPECT_EQ(tooMany.m_nStatus, 1);
    EXPECT_NE(tooMany.m_strErr.find("activities can be generated"), std::string::npos) << tooMany.m_strErr;
    // A demo path that does not exist also ends with status 1.
    const auto noDemo = RunCommand(ShellQuote(kTool) + " --demo " + ShellQuote(dir.File("missing.db")) + " --output " + ShellQuote(strPath));
    EXPECT_EQ(noDemo.m_nStatus, 1);
    // After all the failed runs, neither the output file nor its .building work file may exist.
    EXPECT_FALSE(std::filesystem::exists(strPath));
    EXPECT_FALSE(std::filesystem::exists(strPath + ".building"));
}

}  // namespace
