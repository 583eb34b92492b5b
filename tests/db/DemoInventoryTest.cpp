// The demo inventories: sound for a calculation, every report filled, and version 3 the same country
// as version 4 before the upgrade.
#include <filesystem>

#include <gtest/gtest.h>

#include "SqlTestDatabase.h"
#include "TestSupport.h"
#include "UpgradeEngine.h"

namespace {

const std::string kHome = KESTROVA_HOME_DIR;
const std::string kV4 = kHome + "/demo/demo_inventory_v4.db";
const std::string kV3 = kHome + "/demo/demo_inventory_v3.db";

class DemoInventory : public ::testing::Test {
protected:
    DemoInventory() : m_db(kV4) { m_db.Attach(kHome + "/Kestrova_III.db", "aux"); }

    void ExpectNone(const std::string& strWhat, const std::string& strSql)
    {
        const auto rows = m_db.Rows(strSql);
        EXPECT_TRUE(rows.empty()) << strWhat << ": " << Describe(rows);
    }

    SqlTestDatabase m_db;
};

// (snap_id, fuel_id, pol_id) of every emission of the demo, booked on the SNAP row the calculation books
// it on: area factors of activities with rates, the factors of a plant part's rates and its measured
// emissions, both on the part's SNAP code.
const char* const kEmissions =
    "SELECT DISTINCT e.snap_id AS snap_id, e.fuel_id AS fuel_id, e.pol_id AS pol_id FROM Emfa_asz e"
    " WHERE e.emfa_val <> 0 AND EXISTS (SELECT 1 FROM As_rates r WHERE r.snap_id = e.snap_id AND r.spl_id = e.spl_id"
    " AND r.fuel_id = e.fuel_id AND r.asrat_val <> 0)"
    " UNION SELECT p.snap_id, e.fuel_id, e.pol_id FROM Emfa_lps e JOIN Lps_parts p ON p.lps_id = e.lps_id"
    " AND p.part_id = e.part_id WHERE e.emfa_val <> 0"
    " UNION SELECT p.snap_id, '', d.pol_id FROM Lps_act_emis d JOIN Lps_parts p ON p.lps_id = d.lps_id"
    " AND p.part_id = d.part_id";

// (snap_id, fuel_id, uni_id) of every activity the calculation lists: area activities and plant rates.
const char* const kActivities =
    "SELECT snap_id, fuel_id, uni_id FROM Act_area UNION SELECT snap_id, fuel_id, uni_id FROM Lps_rates";

TEST_F(DemoInventory, CalculationFindsNothingToComplainAbout)
{
    const auto problems = InventoryProblems(m_db);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

TEST_F(DemoInventory, ConversionsNeedNoContinueQuestion)
{
    // Rates carried into CRF categories (links of all pollutants or of CO2) and NFR categories (links of all
    // pollutants) convert into the category's unit.
    ExpectNone("activity units without conversion into their CRF category's unit",
               "SELECT DISTINCT a.snap_id, a.uni_id, v.vesk_id, v.uni_id FROM (" + std::string(kActivities) + ") a"
               " JOIN aux.SNAP_link l ON l.snap_id = a.snap_id AND l.pol_id IN ('', '006')"
               " JOIN aux.VESK v ON v.vesk_id = l.vesk_id WHERE v.uni_id >= 0 AND a.uni_id <> v.uni_id"
               " AND NOT EXISTS (SELECT 1 FROM UConvert c WHERE c.uni_id1 = a.uni_id AND c.uni_id2 = v.uni_id)");
    ExpectNone("activity units without conversion into their NFR category's unit",
               "SELECT DISTINCT a.snap_id, a.uni_id, n.nfr_id, n.uni_id FROM (" + std::string(kActivities) + ") a"
               " JOIN aux.SNAP_to_NFR l ON l.snap_id = a.snap_id AND l.pol_id = ''"
               " JOIN aux.NFR n ON n.nfr_id = l.nfr_id WHERE n.uni_id >= 0 AND a.uni_id <> n.uni_id"
               " AND NOT EXISTS (SELECT 1 FROM UConvert c WHERE c.uni_id1 = a.uni_id AND c.uni_id2 = n.uni_id)");
    // Selected pollutants convert into the unit of every CRF and NFR column they are linked to.
    ExpectNone("pollutant units without conversion into their CRF columns",
               "SELECT DISTINCT p.pol_id, t.table_id FROM pollutants p JOIN aux.Coll_pol s ON s.pol_id = p.pol_id AND s.param IN (1, 2)"
               " JOIN aux.Pol_link l ON l.pol_id = p.pol_id JOIN aux.Pol_table t ON t.vesk_pol_id = l.vesk_pol_id"
               " AND l.koef = CASE WHEN t.table_id IN ('2IIs1', '2IIs2', '2IICE') THEN 2 ELSE 1 END"
               " JOIN aux.VESK_pol g ON g.vesk_pol_id = l.vesk_pol_id"
               " WHERE p.pol_uni_re <> CASE WHEN t.uni_id > 0 THEN t.uni_id ELSE g.uni_id END AND NOT EXISTS"
               " (SELECT 1 FROM UConvert c WHERE c.uni_id1 = p.pol_uni_re AND c.uni_id2 = CASE WHEN t.uni_id > 0"
               " THEN t.uni_id ELSE g.uni_id END)");
    ExpectNone("pollutant units without conversion into their NFR columns",
               "SELECT DISTINCT p.pol_id FROM pollutants p JOIN aux.Coll_pol s ON s.pol_id = p.pol_id AND s.param = 3"
               " JOIN aux.NFR_Pol_link l ON l.pol_id = p.pol_id JOIN aux.NFR_pol g ON g.nfr_pol_id = l.nfr_pol_id"
               " WHERE p.pol_uni_re <> g.uni_id AND NOT EXISTS"
               " (SELECT 1 FROM UConvert c WHERE c.uni_id1 = p.pol_uni_re AND c.uni_id2 = g.uni_id)");
    // A link to no category asks for every pollutant with an emission.
    ExpectNone("emissions of CRF pollutants on SNAP codes linked to no CRF category",
               "SELECT e.snap_id, e.pol_id FROM (" + std::string(kEmissions) + ") e JOIN aux.SNAP_link l"
               " ON l.snap_id = e.snap_id AND l.vesk_id = '' JOIN aux.Pol_link k ON k.pol_id = e.pol_id AND k.koef = 1"
               " JOIN aux.Coll_pol s ON s.pol_id = e.pol_id AND s.param = 1");
    // The fuel tables ask about emissions without fuel (and measured ones) in their categories.
    ExpectNone("emissions without fuel of the fuel tables' gases in the categories of table 1Aa",
               "SELECT e.snap_id, e.pol_id FROM (" + std::string(kEmissions) + ") e JOIN aux.SNAP_link l ON l.snap_id = e.snap_id"
               " JOIN aux.Unfccc_table u ON u.vesk_id = l.vesk_id AND u.table_id = '1Aa'"
               " JOIN aux.Coll_pol s ON s.pol_id = e.pol_id AND s.param = 2 WHERE e.fuel_id = ''");
}

// Non-empty rows of a query, with the table id inserted, for the tables of a list.
long long CountFor(const SqlTestDatabase& db, const std::string& strSql, const std::string& strTable)
{
    std::string strFilled = strSql;
    for (size_t at; (at = strFilled.find("@T")) != std::string::npos;)
        strFilled.replace(at, 2, "'" + strTable + "'");
    return db.Count(strFilled);
}

TEST_F(DemoInventory, EveryTableAndReportReceivesData)
{
    const std::string strCrf =
        "SELECT 1 FROM (" + std::string(kEmissions) + ") e JOIN aux.SNAP_link l ON l.snap_id = e.snap_id"
        " AND l.pol_id IN ('', e.pol_id) JOIN aux.Unfccc_table u ON u.vesk_id = l.vesk_id AND u.table_id = @T"
        " JOIN aux.Coll_pol s ON s.pol_id = e.pol_id AND s.param = 1"
        " JOIN aux.Pol_link k ON k.pol_id = e.pol_id AND k.koef = CASE WHEN @T IN ('2IIs1', '2IIs2', '2IICE') THEN 2 ELSE 1 END"
        " JOIN aux.Pol_table t ON t.vesk_pol_id = k.vesk_pol_id AND t.table_id = @T";
    for (const char* pszTable : {"1s", "1sM", "2s", "2IIs1", "2IICE", "3s", "3A-D", "4s", "5s", "6s",
                                 "1As", "1Bs", "1B1", "1B2", "2", "2IIs2", "2IA-G", "4A", "4Ba", "4Bb", "6A", "6B", "6C"})
        EXPECT_GT(CountFor(m_db, strCrf, pszTable), 0) << "CRF table " << pszTable;

    const std::string strFuel =
        "SELECT 1 FROM (" + std::string(kEmissions) + ") e JOIN aux.SNAP_link l ON l.snap_id = e.snap_id"
        " JOIN aux.Table_1a r ON r.category = l.vesk_id AND r.table_id = @T"
        " JOIN aux.CRF_fuel_1a f ON f.category = r.category AND f.fuel_type = r.fuel_type AND f.fuel_id = substr(e.fuel_id, 1, 3)"
        " JOIN aux.Coll_pol s ON s.pol_id = e.pol_id AND s.param = 2"
        " JOIN aux.Pol_link k ON k.pol_id = e.pol_id AND k.koef = 1 JOIN aux.Pol_table t ON t.vesk_pol_id = k.vesk_pol_id"
        " AND t.table_id = @T";
    for (const char* pszTable : {"1Aa", "1C"})
        EXPECT_GT(CountFor(m_db, strFuel, pszTable), 0) << "CRF fuel table " << pszTable;

    const std::string strNfr =
        "SELECT 1 FROM (" + std::string(kEmissions) + ") e JOIN aux.SNAP_to_NFR l ON l.snap_id = e.snap_id"
        " AND l.pol_id IN ('', e.pol_id) JOIN aux.Coll_pol s ON s.pol_id = e.pol_id AND s.param = 3"
        " JOIN aux.NFR_Pol_link k ON k.pol_id = e.pol_id JOIN aux.NFR_pol_table t ON t.nfr_pol_id = k.nfr_pol_id"
        " AND t.table_id = @T";
    for (const char* pszTable : {"1A", "1B"})
        EXPECT_GT(CountFor(m_db, strNfr, pszTable), 0) << "NFR table " << pszTable;
    // Every pollutant column of the main-pollutant table gets a value.
    ExpectNone("NFR columns of table 1A that no demo emission reaches",
               "SELECT nfr_pol_id FROM aux.NFR_pol_table WHERE table_id = '1A' EXCEPT SELECT k.nfr_pol_id FROM ("
                   + std::string(kEmissions) + ") e JOIN aux.NFR_Pol_link k ON k.pol_id = e.pol_id");

    const std::string strEnergy =
        "SELECT 1 FROM (" + std::string(kActivities) + ") a JOIN aux.SNAP_to_NFR l ON l.snap_id = a.snap_id"
        " JOIN aux.NFR n ON n.nfr_id = l.nfr_id JOIN aux.NFR_EC_T r ON r.tnfr_id = CASE WHEN @T = '2B' THEN n.enfr_id"
        " ELSE n.tnfr_id END AND r.table_id = @T JOIN aux.NFRtoNapfueLink f ON f.fuel_id = substr(a.fuel_id, 1, 3)"
        " AND f.table_id = @T";
    for (const char* pszTable : {"2B", "2D"})
        EXPECT_GT(CountFor(m_db, strEnergy, pszTable), 0) << "NFR energy table " << pszTable;

    // Plant reports: the queries of the PS and parts, Stacks and Emissions reports find rows for every
    // large-combustion-plant category; every IPPC and NACE code of a plant is known.
    for (const char* pszFlag : {"0", "1", "2"}) {
        const std::string strFlag = pszFlag;
        EXPECT_GT(m_db.Count("SELECT 1 FROM Lps_def a, Lps_parts b, Lps_rates c, Unidef d WHERE a.lps_id = b.lps_id"
                             " AND b.lps_id = c.lps_id AND b.part_id = c.part_id AND c.uni_id = d.uni_id AND b.lcp_flag = " + strFlag), 0)
            << "PS and parts, lcp_flag " << strFlag;
        EXPECT_GT(m_db.Count("SELECT 1 FROM Lps_def a, Lps_stack b, Lps_parts c, Act_stack d WHERE a.lps_id = b.lps_id"
                             " AND a.lps_id = c.lps_id AND c.lps_id = d.lps_id AND c.part_id = d.part_id"
                             " AND b.lpsst_id = d.lpsst_id AND c.lcp_flag = " + strFlag), 0)
            << "Stacks, lcp_flag " << strFlag;
        EXPECT_GT(m_db.Count("SELECT 1 FROM Lps_def a, Lps_parts b, Lps_rates c, Fuels d WHERE a.lps_id = b.lps_id"
                             " AND b.lps_id = c.lps_id AND b.part_id = c.part_id AND c.fuel_id = d.fuel_id AND c.uni_id = 4"
                             " AND b.lcp_flag = " + strFlag), 0)
            << "Emissions, lcp_flag " << strFlag;
    }
    ExpectNone("plants whose IPPC activity and NOSE-P process are not an IPPC pair",
               "SELECT lps_id, ippc_code, nose_p FROM Lps_def WHERE ippc_code <> '' AND NOT EXISTS (SELECT 1 FROM aux.IPPC i"
               " WHERE i.ippc_code = Lps_def.ippc_code AND i.nose_p = Lps_def.nose_p)");
    ExpectNone("plants with an unknown NACE code",
               "SELECT lps_id, nace_code FROM Lps_def WHERE nace_code <> '' AND nace_code NOT IN (SELECT nace_code FROM aux.NACE)");
    EXPECT_GT(m_db.Count("SELECT 1 FROM Lps_def WHERE ippc_code <> ''"), 1);
    EXPECT_GT(m_db.Count("SELECT 1 FROM Lps_def WHERE ippc_code = ''"), 0);
    EXPECT_GT(m_db.Count("SELECT 1 FROM Emfa_lps e JOIN Lps_parts p ON p.lps_id = e.lps_id AND p.part_id = e.part_id"
                         " JOIN aux.IPPC_Pol i ON i.pol_id = e.pol_id JOIN Lps_def d ON d.lps_id = p.lps_id WHERE d.ippc_code <> ''"),
              0);
    // The Emissions report prints pollutants 001 and 002.
    EXPECT_EQ(m_db.Count("SELECT 1 FROM pollutants WHERE pol_id IN ('001', '002')"), 2);
}

TEST_F(DemoInventory, ExercisesTheRulesOfTheCalculation)
{
    // Local emission factors at NUTS levels 1 and 2.
    EXPECT_GT(m_db.Count("SELECT 1 FROM Emfa_as WHERE lev_nuts = 1"), 0);
    EXPECT_GT(m_db.Count("SELECT 1 FROM Emfa_as WHERE lev_nuts = 2"), 0);
    // Rates of one activity at two levels, and rates at every level somewhere.
    EXPECT_GT(m_db.Count("SELECT snap_id, spl_id, fuel_id FROM As_rates GROUP BY 1, 2, 3 HAVING count(DISTINCT lev_nuts) > 1"), 0);
    EXPECT_EQ(m_db.Count("SELECT DISTINCT lev_nuts FROM As_rates"), 4);
    // A rate given at several levels agrees with the sum of its units one level down the deepest.
    ExpectNone("national rates that disagree with their level-3 units",
               "SELECT a.snap_id, a.asrat_val, sum(b.asrat_val) FROM As_rates a JOIN As_rates b ON b.snap_id = a.snap_id"
               " AND b.spl_id = a.spl_id AND b.fuel_id = a.fuel_id AND b.lev_nuts = 3 AND b.nuts_id LIKE a.nuts_id || '%'"
               " WHERE a.lev_nuts < 3 GROUP BY a.snap_id, a.spl_id, a.fuel_id, a.nuts_id"
               " HAVING abs(a.asrat_val - sum(b.asrat_val)) > 0.01 * a.asrat_val");
    // NMVOC of solvent use (SNAP sector 06), counted as CO2 by the UNFCCC calculation.
    EXPECT_GT(m_db.Count("SELECT 1 FROM Emfa_asz WHERE snap_id LIKE '06%' AND pol_id = '003' AND emfa_val > 0"), 0);
    // CO2 of waste activities whose contribution is less than 1.
    EXPECT_GT(m_db.Count("SELECT 1 FROM (" + std::string(kEmissions) + ") e JOIN aux.NoSNAP_CO2 c ON c.snap_id = e.snap_id"
                         " WHERE e.snap_id LIKE '09%' AND e.pol_id = '006' AND c.contrib > 0 AND c.contrib < 1"), 1);
    // Measured emissions that replace rate times factor of the same pollutant.
    EXPECT_GT(m_db.Count("SELECT 1 FROM Lps_act_emis d JOIN Emfa_lps e ON e.lps_id = d.lps_id AND e.part_id = d.part_id"
                         " AND e.pol_id = d.pol_id"), 0);
    // A part whose rates carry another SNAP code than the part.
    EXPECT_GT(m_db.Count("SELECT 1 FROM Lps_rates r JOIN Lps_parts p ON p.lps_id = r.lps_id AND p.part_id = r.part_id"
                         " WHERE r.snap_id <> p.snap_id"), 0);
    // Sub-activities, and a fuel group shared by two fuels.
    EXPECT_GT(m_db.Count("SELECT 1 FROM Act_area WHERE spl_id <> ''"), 0);
    EXPECT_GT(m_db.Count("SELECT fuel_gr_id FROM Fuels GROUP BY fuel_gr_id HAVING count(*) > 1"), 0);
    // Every SNAP sector has area or point sources.
    EXPECT_EQ(m_db.Count("SELECT DISTINCT substr(snap_id, 1, 2) FROM (" + std::string(kEmissions) + ")"), 11);
}

TEST_F(DemoInventory, MagnitudesAreThoseOfASmallCountry)
{
    // CO2 in kt and SO2 in t over all area and point sources, by rate times factor with the demo's
    // own conversions, before measured emissions replace any.
    const std::string strSum =
        "SELECT sum(r.asrat_val * e.emfa_val * c.ratio) FROM As_rates r JOIN Emfa_asz e ON e.snap_id = r.snap_id"
        " AND e.spl_id = r.spl_id AND e.fuel_id = r.fuel_id JOIN UConvert c ON c.uni_id1 = e.uni_id"
        " AND c.uni_id2 = (SELECT pol_uni_re FROM pollutants WHERE pol_id = e.pol_id)"
        " WHERE r.lev_nuts = (SELECT max(lev_nuts) FROM As_rates x WHERE x.snap_id = r.snap_id AND x.spl_id = r.spl_id"
        " AND x.fuel_id = r.fuel_id) AND e.pol_id = @P AND r.snap_id NOT IN ('080404', '080502', '080504', '112102')";
    const std::string strPlants =
        "SELECT sum(r.lpsrat_val * e.emfa_val * c.ratio) FROM Lps_rates r JOIN Emfa_lps e ON e.lps_id = r.lps_id"
        " AND e.part_id = r.part_id AND e.snap_id = r.snap_id AND e.fuel_id = r.fuel_id JOIN UConvert c ON c.uni_id1 = e.uni_id"
        " AND c.uni_id2 = (SELECT pol_uni_re FROM pollutants WHERE pol_id = e.pol_id) WHERE e.pol_id = @P";
    auto total = [&](const std::string& strPollutant) {
        double dSum = 0;
        for (std::string strSql : {strSum, strPlants}) {
            strSql.replace(strSql.find("@P"), 2, "'" + strPollutant + "'");
            dSum += std::stod(m_db.Value(strSql));
        }
        return dSum;
    };
    const double dCo2 = total("006");
    EXPECT_GT(dCo2, 10000.0) << "kt";
    EXPECT_LT(dCo2, 40000.0) << "kt";
    const double dSo2 = total("001");
    EXPECT_GT(dSo2, 20000.0) << "t";
    EXPECT_LT(dSo2, 150000.0) << "t";
}

TEST(DemoInventoryCalculation, EveryFormCalculatesWithoutAQuestionOrMessage)
{
    // The batch line answers every question with No and writes every message to standard error.
    for (const char* pszForm : {"crf", "fuel", "nfr"}) {
        const CommandResult result = RunCommand(ShellQuote(VESK_CLI_PATH) + " --home " + ShellQuote(kHome) + " calc --form "
                                                + pszForm + " --inventory " + ShellQuote(kV4));
        EXPECT_EQ(result.m_nStatus, 0) << pszForm;
        EXPECT_EQ(result.m_strErr, "") << pszForm;
        EXPECT_NE(result.m_strOut.find("\r\n010101"), std::string::npos) << pszForm;
    }
}

TEST(DemoInventoryVersion3, IsTheDemoCountryBeforeTheUpgrade)
{
    SqlTestDatabase v3(kV3);
    EXPECT_EQ(v3.Value("SELECT texts FROM Strings WHERE name = 'VR'"), "DATABASE-V-3");
    EXPECT_EQ(v3.Count("SELECT 1 FROM sqlite_master WHERE name IN ('UConvert', 'Convert')"), 1);
    EXPECT_EQ(v3.Count("SELECT 1 FROM sqlite_master WHERE name = 'Convert'"), 1);
    EXPECT_EQ(v3.Count("SELECT 1 FROM pragma_table_info('Lps_parts') WHERE name = 'lcp_flag'"
                       " UNION ALL SELECT 1 FROM pragma_table_info('Lps_def') WHERE name IN ('ippc_code', 'nose_p', 'nace_code')"),
              0);
    // The pollutants the upgrade inserts are not there yet, and activity codes of sub-sectors without
    // activities have 4 digits.
    EXPECT_EQ(v3.Count("SELECT 1 FROM pollutants WHERE pol_id IN ('013', '014') OR pol_id BETWEEN 'P17' AND 'P29'"), 0);
    EXPECT_GT(v3.Count("SELECT 1 FROM Act_area WHERE length(snap_id) = 4 AND lev_snap = 1"), 0);
    EXPECT_EQ(v3.Count("SELECT 1 FROM Snap WHERE snap_id LIKE '____00'"), 0);

    TempDir dir;
    const std::string strUpgraded = dir.File("upgraded.db");
    const Upgrade::Result result = Upgrade::Convert(kV3, strUpgraded);
    ASSERT_TRUE(result.m_bOk) << result.m_strMessage;

    SqlTestDatabase db(strUpgraded);
    db.Attach(kV4, "v4");
    db.Attach(kHome + "/Kestrova_III.db", "aux");
    const auto problems = InventoryProblems(db);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    // Tables the same in both, row for row.
    for (const char* pszTable : {"Strings", "pollutants", "Unidef", "UConvert", "Fuel_grp", "Fuels", "Snapgrp", "Snapsbgr", "Snap",
                                 "Snap_spl", "Nuts0", "Nuts1", "Nuts2", "Nuts3", "Actdef", "Act_area", "As_rates", "As_ratold",
                                 "Surrform", "Lps_rates", "Lps_act_emis", "Lps_stack", "Act_stack"}) {
        const std::string strTable = pszTable;
        const auto diff = db.Rows("SELECT 'upgraded', * FROM (SELECT * FROM main." + strTable + " EXCEPT SELECT * FROM v4." + strTable
                                  + ") UNION ALL SELECT 'v4', * FROM (SELECT * FROM v4." + strTable + " EXCEPT SELECT * FROM main."
                                  + strTable + ")");
        EXPECT_TRUE(diff.empty()) << strTable << ": " << Describe(diff);
    }
    // Factors of the pollutants that only version 4 has are the only addition.
    for (const char* pszTable : {"Emfa_asz", "Emfa_as", "Emfa_defa", "Emfa_lps"}) {
        const std::string strTable = pszTable;
        const auto missing = db.Rows("SELECT * FROM main." + strTable + " EXCEPT SELECT * FROM v4." + strTable);
        EXPECT_TRUE(missing.empty()) << strTable << ": " << Describe(missing);
        const auto added = db.Rows("SELECT DISTINCT pol_id FROM (SELECT * FROM v4." + strTable + " EXCEPT SELECT * FROM main."
                                   + strTable + ") WHERE pol_id NOT IN ('013', '014') AND pol_id NOT BETWEEN 'P17' AND 'P29'");
        EXPECT_TRUE(added.empty()) << strTable << ": " << Describe(added);
    }
    // Plants and parts: the same but for the columns the upgrade adds.
    const auto plants = db.Rows("SELECT lps_id, lps_name, nuts3_id, lps_lg, lps_lg_c, lps_lt, lps_lt_c FROM main.Lps_def"
                                " EXCEPT SELECT lps_id, lps_name, nuts3_id, lps_lg, lps_lg_c, lps_lt, lps_lt_c FROM v4.Lps_def");
    EXPECT_TRUE(plants.empty()) << Describe(plants);
    EXPECT_EQ(db.Count("SELECT * FROM main.Lps_def"), db.Count("SELECT * FROM v4.Lps_def"));
    const auto parts = db.Rows("SELECT lps_id, part_id, snap_id, lev_snap, part_name FROM main.Lps_parts"
                               " EXCEPT SELECT lps_id, part_id, snap_id, lev_snap, part_name FROM v4.Lps_parts");
    EXPECT_TRUE(parts.empty()) << Describe(parts);
    EXPECT_EQ(db.Count("SELECT * FROM main.Lps_parts"), db.Count("SELECT * FROM v4.Lps_parts"));
    EXPECT_EQ(db.Count("SELECT * FROM main.Lps_parts WHERE lcp_flag <> 0"), 0);
}

}  // namespace
