// Integrity of the root data of the auxiliary database, read against the demo inventory (version 4),
// whose codes the root data must know.
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "SqlTestDatabase.h"

namespace {

// Opens the auxiliary root database with the demo inventory attached as demo, and checks with SQL
// that its links, categories, table layouts, units, code widths and coefficients agree with each
// other and with the demo's codes. The RootData fixture builds that connection for each test.
// ExpectNone turns a query for bad rows into a failure that lists them, so most checks are written
// as such queries. CheckTree validates category display orders, while ReadProfile and Dotted
// rebuild the demo country profile and the XML category labels for the last test. The three
// table-id lists feed both the layout test and the export test.
const std::string kHome = KESTROVA_HOME_DIR;

// The CRF tables that the calculation forms open, the other CRF table ids, the fuel tables, the NFR tables.
const char* const kOpenedCrfTables[] = {"1s", "1sM", "2s", "2IIs1", "2IICE", "3s", "3A-D", "4s", "5s", "6s"};
const char* const kOtherCrfTables[] = {"1As", "1Bs", "1B1", "1B2", "2", "2IIs2", "2IA-G", "4A", "4Ba", "4Bb", "6A", "6B", "6C"};
// The fuel tables use their own layout: rows come from Table_1a joined with CRF_fuel_1a, and gas
// columns start at grid column 4 instead of 3.
const char* const kFuelTables[] = {"1Aa", "1C"};

// Each test gets a fresh connection to Kestrova_III.db with the demo attached, so queries name the
// root tables without a prefix and the demo tables with demo.
class RootData : public ::testing::Test {
protected:
    RootData() : m_db(kHome + "/Kestrova_III.db") { m_db.Attach(kHome + "/demo/demo_inventory_v4.db", "demo"); }

    // Fails with the rows when the query finds any.
    void ExpectNone(const std::string& strWhat, const std::string& strSql)
    {
        // When a query fails to prepare, Rows records its own failure and returns no rows, so the
        // SQL error is reported rather than hidden as a pass.
        const auto rows = m_db.Rows(strSql);
        EXPECT_TRUE(rows.empty()) << strWhat << ": " << Describe(rows);
    }

    SqlTestDatabase m_db;
};

TEST_F(RootData, SnapLinksCoverExactlyTheDemoSnapActivities)
{
    // Level 2 of the demo's Q_snap_union holds the SNAP activities that both link tables must
    // cover.
    const std::string strDemoActivities = "SELECT snap_id FROM demo.Q_snap_union WHERE lev_snap = 2";
    // Each table is checked with EXCEPT in both directions: no code outside the demo, and no demo
    // activity without a row. Together these mean the table holds exactly that set.
    for (const char* pszTable : {"SNAP_link", "SNAP_to_NFR"}) {
        const std::string strTable = pszTable;
        ExpectNone(strTable + " codes that are not demo SNAP activities",
                   "SELECT snap_id FROM " + strTable + " EXCEPT " + strDemoActivities);
        ExpectNone("demo SNAP activities without a row in " + strTable,
                   strDemoActivities + " EXCEPT SELECT snap_id FROM " + strTable);
    }
    // Without a lower bound, an empty demo list would pass both EXCEPT checks above.
    EXPECT_GT(m_db.Count(strDemoActivities), 400);
    EXPECT_EQ(m_db.Count("SELECT * FROM demo.Q_snap_union WHERE lev_snap = 0"), 11);
}

TEST_F(RootData, LinksNameExistingCategoriesGasesAndPollutants)
{
    // An empty vesk_id is allowed and is not looked up in VESK.
    ExpectNone("SNAP_link to unknown CRF category",
               "SELECT snap_id, vesk_id FROM SNAP_link WHERE vesk_id <> '' AND vesk_id NOT IN (SELECT vesk_id FROM VESK)");
    ExpectNone("SNAP_to_NFR to unknown NFR category",
               "SELECT snap_id, nfr_id FROM SNAP_to_NFR WHERE nfr_id NOT IN (SELECT nfr_id FROM NFR)");
    // Each link's nfr_id_ea must equal the value stored on its NFR category.
    ExpectNone("SNAP_to_NFR notation differing from its category's",
               "SELECT s.snap_id FROM SNAP_to_NFR s JOIN NFR n ON n.nfr_id = s.nfr_id WHERE s.nfr_id_ea <> n.nfr_id_ea");
    // Pollutant ids from seven link and selection tables are pooled with UNION and compared with
    // the demo list. Empty ids are dropped only for SNAP_link and SNAP_to_NFR.
    ExpectNone("pollutant of a link that the demo does not have",
               "SELECT pol_id FROM SNAP_link WHERE pol_id <> '' UNION SELECT pol_id FROM SNAP_to_NFR WHERE pol_id <> ''"
               " UNION SELECT pol_id FROM Pol_link UNION SELECT pol_id FROM NFR_Pol_link UNION SELECT pol_id FROM Coll_pol"
               " UNION SELECT pol_id FROM IPPC_Pol UNION SELECT pol_id FROM UNECE_NEM EXCEPT SELECT pol_id FROM demo.pollutants");
    // A row fails either for a gas missing from VESK_pol or for a koef that is not 1 or 2.
    ExpectNone("Pol_link to unknown gas or with a koef other than 1 and 2",
               "SELECT pol_id, vesk_pol_id, koef FROM Pol_link WHERE vesk_pol_id NOT IN (SELECT vesk_pol_id FROM VESK_pol)"
               " OR koef NOT IN (1, 2)");
    ExpectNone("NFR_Pol_link to unknown NFR pollutant",
               "SELECT pol_id FROM NFR_Pol_link WHERE nfr_pol_id NOT IN (SELECT nfr_pol_id FROM NFR_pol)");
    // A linked pollutant the report does not select is logged as unknown by every conversion.
    ExpectNone("Pol_link pollutant not selected for the CRF sector tables",
               "SELECT pol_id FROM Pol_link EXCEPT SELECT pol_id FROM Coll_pol WHERE param = 1");
    // The same rule applies to the NFR links, whose selection is Coll_pol param 3.
    ExpectNone("NFR_Pol_link pollutant not selected for the NFR tables",
               "SELECT pol_id FROM NFR_Pol_link EXCEPT SELECT pol_id FROM Coll_pol WHERE param = 3");
    ExpectNone("columns of unknown gases",
               "SELECT vesk_pol_id FROM Pol_table EXCEPT SELECT vesk_pol_id FROM VESK_pol");
    ExpectNone("NFR columns of unknown pollutants",
               "SELECT nfr_pol_id FROM NFR_pol_table EXCEPT SELECT nfr_pol_id FROM NFR_pol");
    ExpectNone("Unfccc_table rows of unknown categories",
               "SELECT vesk_id, table_id FROM Unfccc_table WHERE vesk_id NOT IN (SELECT vesk_id FROM VESK)");
    // UNECE_NEM is compared with the whole Q_snap_union, so its codes may be of any SNAP level,
    // unlike the level-2 rule for SNAP_link.
    ExpectNone("UNECE_NEM codes that are not demo SNAP activities",
               "SELECT snap_id FROM UNECE_NEM EXCEPT SELECT snap_id FROM demo.Q_snap_union");
}

TEST_F(RootData, FormTablesHaveTitlesCategoriesAndColumns)
{
    // The opened CRF tables, the other CRF tables and the fuel tables all get the same title,
    // category and column checks; the NFR tables follow below with their own checks.
    std::vector<std::string> tables(std::begin(kOpenedCrfTables), std::end(kOpenedCrfTables));
    tables.insert(tables.end(), std::begin(kOtherCrfTables), std::end(kOtherCrfTables));
    tables.insert(tables.end(), std::begin(kFuelTables), std::end(kFuelTables));
    for (const auto& strTable : tables) {
        SCOPED_TRACE(strTable);
        EXPECT_FALSE(m_db.Value("SELECT text FROM Table_text WHERE table_id = '" + strTable + "'").empty());
        // A table id that is unknown to Unfccc_table or Pol_table counts zero rows and fails the
        // lower bound.
        const long long nCategories = m_db.Count("SELECT * FROM Unfccc_table WHERE table_id = '" + strTable + "'");
        EXPECT_GT(nCategories, 0);
        EXPECT_LE(nCategories, 500);
        const long long nColumns = m_db.Count("SELECT * FROM Pol_table WHERE table_id = '" + strTable + "'");
        EXPECT_GT(nColumns, 0);
        EXPECT_LE(nColumns, 50);
    }
    for (const char* pszTable : kFuelTables) {
        SCOPED_TRACE(pszTable);
        const std::string strTable = pszTable;
        // The fuel table fill sums at most 5 gas columns per row.
        EXPECT_LE(m_db.Count("SELECT * FROM Pol_table WHERE table_id = '" + strTable + "'"), 5);
        EXPECT_GT(m_db.Count("SELECT * FROM Table_1a WHERE table_id = '" + strTable + "'"), 0);
        // Both fuel tables read the categories of table 1Aa.
        ExpectNone("fuel rows whose category is not a row of table 1Aa",
                   "SELECT category FROM Table_1a WHERE table_id = '" + strTable + "'"
                   " EXCEPT SELECT vesk_id FROM Unfccc_table WHERE table_id = '1Aa'");
    }
    ExpectNone("fuel-type rows without fuels, or fuels without a fuel-type row",
               "SELECT category, fuel_type FROM Table_1a EXCEPT SELECT category, fuel_type FROM CRF_fuel_1a"
               " UNION SELECT category, fuel_type FROM CRF_fuel_1a EXCEPT SELECT category, fuel_type FROM Table_1a");
    // Rows of one category are grouped by ordf: two fuel types with one order number would mix.
    ExpectNone("fuel-type rows sharing an order number",
               "SELECT category, table_id, ordf FROM Table_1a GROUP BY category, table_id, ordf HAVING count(*) > 1");
    // The fuel-group ids used by the fuel tables and by the NFR fuel links must exist in the
    // demo's Fuel_grp.
    ExpectNone("fuel groups of the fuel tables that the demo does not have",
               "SELECT fuel_id FROM CRF_fuel_1a UNION SELECT fuel_id FROM NFRtoNapfueLink EXCEPT SELECT fuel_gr_id FROM demo.Fuel_grp");

    for (const char* pszTable : {"1A", "1B"}) {
        SCOPED_TRACE(pszTable);
        const std::string strTable = pszTable;
        EXPECT_FALSE(m_db.Value("SELECT text FROM Table_text WHERE table_id = '" + strTable + "'").empty());
        EXPECT_GT(m_db.Count("SELECT * FROM NFR_pol_table WHERE table_id = '" + strTable + "'"), 0);
    }
    // The NFR list must have more than 100 and at most 500 rows.
    EXPECT_GT(m_db.Count("SELECT * FROM NFR"), 100);
    EXPECT_LE(m_db.Count("SELECT * FROM NFR"), 500);
    for (const char* pszTable : {"2B", "2D"}) {
        SCOPED_TRACE(pszTable);
        const std::string strTable = pszTable;
        EXPECT_FALSE(m_db.Value("SELECT text FROM Table_text WHERE table_id = '" + strTable + "'").empty());
        // Rows and columns are placed by their order numbers, which must run 1, 2, 3, ...
        for (const auto& [strOrder, strFrom] : std::map<std::string, std::string>{{"tnfr_order", "NFR_EC_T"}, {"fu_order", "NFR_fuels"}}) {
            // Orders come back as text and are sorted, so a duplicate shows at the next index. For
            // example, 1, 2, 2, 3 fails at index 2, which expects "3". A stored real 1.0 would
            // also fail, since its text is "1.0".
            const auto orders = m_db.Column("SELECT " + strOrder + " FROM " + strFrom + " WHERE table_id = '" + strTable
                                            + "' ORDER BY " + strOrder);
            // ASSERT leaves the whole test body, so the remaining tables are not checked after an
            // empty list.
            ASSERT_FALSE(orders.empty()) << strFrom;
            for (size_t i = 0; i < orders.size(); ++i)
                EXPECT_EQ(orders[i], std::to_string(i + 1)) << strFrom;
        }
    }
    // A non-empty enfr_id must be a row of table 2B, and a non-empty tnfr_id a row of table 2D.
    ExpectNone("NFR energy / transport rows that are not rows of table 2B / 2D",
               "SELECT nfr_id, enfr_id FROM NFR WHERE enfr_id <> ''"
               " AND enfr_id NOT IN (SELECT tnfr_id FROM NFR_EC_T WHERE table_id = '2B')"
               " UNION SELECT nfr_id, tnfr_id FROM NFR WHERE tnfr_id <> ''"
               " AND tnfr_id NOT IN (SELECT tnfr_id FROM NFR_EC_T WHERE table_id = '2D')");
    // The SNAP-to-row map joins NFR_EC_T without its table id: a row id must belong to one table only.
    ExpectNone("NFR_EC_T row ids used by both tables",
               "SELECT tnfr_id FROM NFR_EC_T GROUP BY tnfr_id HAVING count(*) > 1");
    // A link is left after the EXCEPT only if no NFR_fuels row has both its nfr_fu_id and its
    // table_id, so each link must name a column of its own table.
    ExpectNone("fuel links to columns of another table",
               "SELECT fuel_id, nfr_fu_id, table_id FROM NFRtoNapfueLink EXCEPT SELECT l.fuel_id, l.nfr_fu_id, l.table_id"
               " FROM NFRtoNapfueLink l JOIN NFR_fuels f ON f.nfr_fu_id = l.nfr_fu_id AND f.table_id = l.table_id");
}

// Walks categories in display order: the first has level nFirstLevel or more, every later one is at most
// one level deeper than the row before it; with bPrefix, a row's parent (the last row one level up) has a
// code that begins the row's code.
void CheckTree(const std::vector<std::vector<std::string>>& rows, bool bPrefix, const std::string& strWhat)
{
    // Each row is (code, level as text). ASSERT inside this void helper returns from CheckTree
    // only; the calling test goes on with the next tree.
    ASSERT_FALSE(rows.empty()) << strWhat;
    // Holds the latest code seen at each level, which is the parent candidate for the next row one
    // level deeper.
    std::map<int, std::string> lastAtLevel;
    // Zero means no row has been seen yet, so the first row skips the depth check.
    int nPrevious = 0;
    // The first row's level is the floor for every later row; stoi throws on a level that is not
    // numeric.
    const int nFirst = std::stoi(rows[0][1]);
    for (const auto& row : rows) {
        const std::string& strCode = row[0];
        const int nLevel = std::stoi(row[1]);
        EXPECT_GE(nLevel, nFirst) << strWhat << ": " << strCode;
        if (nPrevious > 0) {
            // A level may drop by any amount but may rise by at most one: 1, 2, 3, 1 passes, while
            // 1, 3 fails.
            EXPECT_LE(nLevel, nPrevious + 1) << strWhat << ": " << strCode << " follows a row of level " << nPrevious;
        }
        // Level-1 rows have no parent to check. A deeper row needs a row one level up to have
        // appeared before it.
        if (bPrefix && nLevel > 1) {
            ASSERT_TRUE(lastAtLevel.count(nLevel - 1)) << strWhat << ": " << strCode;
            // rfind at position 0 only tests for a prefix. For 1A3a under 1A3 it returns 0 and
            // passes; under 1A2 it returns npos.
            EXPECT_EQ(strCode.rfind(lastAtLevel[nLevel - 1], 0), 0u)
                << strWhat << ": " << strCode << " under " << lastAtLevel[nLevel - 1];
        }
        // Rewriting the slot switches to the new branch. A deeper row can only follow after its
        // own parent level has been rewritten, because a level rises by at most one.
        lastAtLevel[nLevel] = strCode;
        nPrevious = nLevel;
    }
}

TEST_F(RootData, CategoryLevelsFormTrees)
{
    CheckTree(m_db.Rows("SELECT vesk_id, lev_vesk FROM VESK ORDER BY vesk_ord"), true, "VESK");
    // The min and max levels are joined into one text, so levels must span exactly 1 to 4.
    EXPECT_EQ(m_db.Value("SELECT min(lev_vesk) || '-' || max(lev_vesk) FROM VESK"), "1-4");
    CheckTree(m_db.Rows("SELECT nfr_id, lev_nfr FROM NFR ORDER BY nfr_ord"), true, "NFR");
    ExpectNone("display orders used twice",
               "SELECT 'VESK', vesk_ord FROM VESK GROUP BY vesk_ord HAVING count(*) > 1"
               " UNION SELECT 'NFR', nfr_ord FROM NFR GROUP BY nfr_ord HAVING count(*) > 1");
    // Within one table, the first row's level is the floor, so a table may start below level 1,
    // and the prefix rule is off.
    for (const auto& strTable : m_db.Column("SELECT DISTINCT table_id FROM Unfccc_table"))
        CheckTree(m_db.Rows("SELECT a.vesk_id, a.lev_vesk FROM VESK a, Unfccc_table b WHERE a.vesk_id = b.vesk_id"
                            " AND b.table_id = '" + strTable + "' ORDER BY a.vesk_ord"),
                  false, "table " + strTable);
}

TEST_F(RootData, GreenhouseGasesCarryCo2Equivalents)
{
    // Any pollutant linked to one of the six listed gases must have a positive CO2-equivalent
    // factor in the demo.
    ExpectNone("greenhouse gas pollutants without a CO2-equivalent factor",
               "SELECT p.pol_id, p.pol_Ceq FROM demo.pollutants p JOIN Pol_link l ON l.pol_id = p.pol_id"
               " WHERE l.vesk_pol_id IN ('CO2', 'CH4', 'N2O', 'HFC', 'PFC', 'SF6') AND NOT p.pol_Ceq > 0");
    // Only koef 1 links into columns flagged fl_ceq = 'Y' are checked here.
    ExpectNone("pollutants summed into a CO2-equivalent column without a factor",
               "SELECT p.pol_id FROM demo.pollutants p JOIN Pol_link l ON l.pol_id = p.pol_id AND l.koef = 1"
               " JOIN Pol_table t ON t.vesk_pol_id = l.vesk_pol_id AND t.fl_ceq = 'Y' WHERE NOT p.pol_Ceq > 0");
    // Pollutant 006, the CO2 pollutant of the NMVOC check in InventoryProblems, must have factor
    // 1.0. The expected text "1.0" also requires a stored real, not an integer.
    EXPECT_EQ(m_db.Value("SELECT pol_Ceq FROM demo.pollutants WHERE pol_id = '006'"), "1.0");
    // HFC and PFC must be the only gases whose columns are flagged for CO2 equivalents.
    EXPECT_EQ(m_db.Column("SELECT DISTINCT vesk_pol_id FROM Pol_table WHERE fl_ceq = 'Y' ORDER BY 1"),
              (std::vector<std::string>{"HFC", "PFC"}));
    ExpectNone("flags other than Y and N", "SELECT fl_ceq FROM Pol_table WHERE fl_ceq NOT IN ('Y', 'N')"
                                           " UNION SELECT fl_ceq FROM NFR_pol_table WHERE fl_ceq NOT IN ('Y', 'N')");
}

TEST_F(RootData, CodesFitTheFieldWidths)
{
    struct Width {
        const char* m_pszWhat;
        const char* m_pszCodes;  // a query of one column named code
        int m_nWidth;
    };
    // Each entry pools every table that stores the code with UNION, which also removes duplicates,
    // and names the maximum length.
    const Width widths[] = {
        {"vesk_id", "SELECT vesk_id AS code FROM VESK UNION SELECT vesk_id FROM SNAP_link UNION SELECT vesk_id FROM"
                    " Unfccc_table UNION SELECT category FROM CRF_fuel_1a UNION SELECT category FROM Table_1a", 5},
        {"nfr_id", "SELECT nfr_id AS code FROM NFR UNION SELECT nfr_id FROM SNAP_to_NFR", 5},
        {"snap_id", "SELECT snap_id AS code FROM SNAP_link UNION SELECT snap_id FROM SNAP_to_NFR UNION SELECT snap_id"
                    " FROM NoSNAP_CO2 UNION SELECT snap_id FROM UNECE_NEM", 6},
        {"pol_id", "SELECT pol_id AS code FROM SNAP_link UNION SELECT pol_id FROM SNAP_to_NFR UNION SELECT pol_id FROM"
                   " Pol_link UNION SELECT pol_id FROM NFR_Pol_link UNION SELECT pol_id FROM Coll_pol UNION SELECT pol_id"
                   " FROM IPPC_Pol UNION SELECT pol_id FROM UNECE_NEM", 3},
        {"gas id", "SELECT vesk_pol_id AS code FROM VESK_pol UNION SELECT nfr_pol_id FROM NFR_pol", 5},
        {"IPPC code", "SELECT ippc_code AS code FROM IPPC", 5},
        {"NOSE-P code", "SELECT nose_p AS code FROM IPPC", 6},
        {"NACE code", "SELECT nace_code AS code FROM NACE", 5},
        {"energy-balance fuel id", "SELECT ebfuel_id AS code FROM EB_fuel", 3},
        {"energy-balance fuel name", "SELECT ebfuel_name AS code FROM EB_fuel", 45},
        {"energy-balance fuel abbreviation", "SELECT ebfuel_abbr AS code FROM EB_fuel", 15},
    };
    // The pool is wrapped in a subquery so that its first column, aliased code by the first
    // SELECT, can be filtered by length.
    for (const Width& width : widths)
        ExpectNone(std::string(width.m_pszWhat) + " longer than " + std::to_string(width.m_nWidth),
                   "SELECT code FROM (" + std::string(width.m_pszCodes) + ") WHERE length(code) > "
                       + std::to_string(width.m_nWidth));
    // The fuel tables look fuels up in the calculation's fuel-group list.
    ExpectNone("fuel groups of root tables that are not 3 characters",
               "SELECT fuel_id FROM (SELECT fuel_id FROM CRF_fuel_1a UNION SELECT fuel_id FROM NFRtoNapfueLink"
               " UNION SELECT fuel_id FROM NoFuel_CO2) WHERE length(fuel_id) <> 3");
}

TEST_F(RootData, EmptyCodesAreEmptyTextsAndMissingUnitsMinusOne)
{
    // Each table is paired with comma-separated columns that must never be NULL; root tables and
    // demo tables are checked alike.
    const std::pair<const char*, const char*> columns[] = {
        {"SNAP_link", "snap_id, pol_id, vesk_id, contrib"}, {"SNAP_to_NFR", "snap_id, pol_id, nfr_id, nfr_id_ea"},
        {"Pol_link", "pol_id, vesk_pol_id"}, {"NFR_Pol_link", "pol_id, nfr_pol_id"},
        {"VESK", "vesk_id, lev_vesk, uni_id, vesk_ord, comb"}, {"NFR", "nfr_id, lev_nfr, uni_id, nfr_ord, enfr_id, tnfr_id, fnfr_id"},
        {"CRF_fuel_1a", "category, fuel_type, fuel_id, contrib"}, {"Table_1a", "category, fuel_type, table_id, ordf"},
        {"XML_variable_and_unit", "variable_uid, measure, unit_uid, category, gas, classification"},
        {"NFR_EC_T", "tnfr_id, table_id, tnfr_order, fnfr_id"}, {"NFRtoNapfueLink", "fuel_id, nfr_fu_id, table_id"},
        {"demo.Act_area", "snap_id, spl_id, fuel_id, uni_id"}, {"demo.As_rates", "snap_id, spl_id, fuel_id, nuts_id, lev_nuts"},
        {"demo.Emfa_asz", "snap_id, spl_id, fuel_id, pol_id, uni_id"}, {"demo.Emfa_as", "snap_id, spl_id, fuel_id, nuts_id, pol_id"},
        {"demo.Lps_rates", "snap_id, spl_id, fuel_id, uni_id"}, {"demo.Emfa_lps", "snap_id, spl_id, fuel_id, pol_id, uni_id"},
        {"demo.Lps_def", "nuts3_id, ippc_code, nose_p, nace_code"}, {"demo.Lps_parts", "snap_id, lcp_flag"},
    };
    for (const auto& [pszTable, pszColumns] : columns) {
        std::string strWhere;
        // Spaces after the commas stay in the column names, which SQL ignores. For example,
        // "snap_id, pol_id" gives "snap_id IS NULL OR  pol_id IS NULL".
        std::stringstream list(pszColumns);
        for (std::string strColumn; std::getline(list, strColumn, ',');)
            strWhere += (strWhere.empty() ? "" : " OR ") + strColumn + " IS NULL";
        ExpectNone(std::string("NULL codes in ") + pszTable, "SELECT * FROM " + std::string(pszTable) + " WHERE " + strWhere);
    }
    // Minus one marks a category without a unit; any other value must be a demo unit.
    ExpectNone("category units that are neither -1 nor a demo unit",
               "SELECT vesk_id, uni_id FROM VESK WHERE uni_id <> -1 AND uni_id NOT IN (SELECT uni_id FROM demo.Unidef)"
               " UNION SELECT nfr_id, uni_id FROM NFR WHERE uni_id <> -1 AND uni_id NOT IN (SELECT uni_id FROM demo.Unidef)");
    // Aggregate rows carry no rate of their own.
    ExpectNone("categories with sub-categories that carry a rate unit",
               "SELECT vesk_id FROM VESK v WHERE uni_id <> -1 AND EXISTS (SELECT 1 FROM VESK c WHERE c.vesk_ord > v.vesk_ord"
               " AND c.lev_vesk = v.lev_vesk + 1 AND NOT EXISTS (SELECT 1 FROM VESK m WHERE m.vesk_ord > v.vesk_ord"
               " AND m.vesk_ord < c.vesk_ord AND m.lev_vesk <= v.lev_vesk))");
    // The uni_id > 0 filter applies only to the Pol_table part of the union; VESK_pol and NFR_pol
    // units are all checked.
    ExpectNone("gas and pollutant units that the demo does not have",
               "SELECT uni_id FROM VESK_pol UNION SELECT uni_id FROM NFR_pol UNION SELECT uni_id FROM Pol_table WHERE uni_id > 0"
               " EXCEPT SELECT uni_id FROM demo.Unidef");
}

TEST_F(RootData, CalculationCoefficientsFitTheirBuffers)
{
    // The calculation stops with "Internal buffer overflow!" when a table fills its buffer.
    EXPECT_LT(m_db.Count("SELECT * FROM NoFuel_CO2"), 20);
    // The limits are strict: exactly 100 rows already fails, as do 20 rows above and 1000 below.
    EXPECT_LT(m_db.Count("SELECT * FROM NoSNAP_CO2"), 100);
    EXPECT_LT(m_db.Count("SELECT * FROM demo.UConvert"), 1000);
    // NoSNAP_CO2 rows must lie in SNAP sector 09 and carry a contribution between 0 and 1.
    ExpectNone("CO2 contributions outside SNAP sector 09 (never read) or outside 0..1",
               "SELECT snap_id, contrib FROM NoSNAP_CO2 WHERE snap_id NOT LIKE '09%' OR contrib < 0 OR contrib > 1");
    // The NMVOC factor is read as text; stod throws if it is not numeric, and the value must lie
    // strictly between 0.5 and 0.9.
    const std::string strNmvoc = m_db.Value("SELECT kvalue FROM Koefs WHERE name = 'NMVOC'");
    ASSERT_FALSE(strNmvoc.empty());
    EXPECT_GT(std::stod(strNmvoc), 0.5);
    EXPECT_LT(std::stod(strNmvoc), 0.9);
    // SNAP_link snap ids and CRF_fuel_1a categories are pooled as one column of findings.
    ExpectNone("SNAP link contributions outside 0..1",
               "SELECT snap_id FROM SNAP_link WHERE contrib < 0 OR contrib > 1 UNION SELECT category FROM CRF_fuel_1a"
               " WHERE contrib < 0 OR contrib > 1");
    // A fuel group split over fuel types must not count more than once.
    ExpectNone("fuel groups counted more than once in a category",
               "SELECT f.category, t.table_id, f.fuel_id, sum(f.contrib) FROM CRF_fuel_1a f JOIN Table_1a t"
               " ON t.category = f.category AND t.fuel_type = f.fuel_type GROUP BY 1, 2, 3 HAVING abs(sum(f.contrib) - 1) > 1e-9");
    // Each of the selection params 1, 2 and 3 must select at least one pollutant.
    for (int nParam : {1, 2, 3})
        EXPECT_GT(m_db.Count("SELECT * FROM Coll_pol WHERE param = " + std::to_string(nParam)), 0) << nParam;
}

// Rows of the demo country profile, each split at ";" into its fields, without the header line.
std::vector<std::vector<std::string>> ReadProfile(const std::string& strPath)
{
    // A file that cannot be opened yields no rows, and the caller's ASSERT on emptiness then
    // reports it.
    std::ifstream file(strPath);
    std::vector<std::vector<std::string>> rows;
    std::string strLine;
    // The first line is the header and is dropped unread.
    std::getline(file, strLine);
    while (std::getline(file, strLine)) {
        // A trailing carriage return from CRLF line ends is removed so that the last field
        // compares cleanly.
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        std::vector<std::string> fields;
        std::string strField;
        // There is no quoting: every semicolon splits, so "a;;b" gives three fields with an empty
        // middle one.
        for (char c : strLine) {
            if (c == ';') {
                fields.push_back(strField);
                strField.clear();
            } else {
                strField += c;
            }
        }
        // The last field is pushed after the loop, so n separators give n + 1 fields, and an empty
        // line gives one empty field.
        fields.push_back(strField);
        rows.push_back(fields);
    }
    return rows;
}

// The code of a CRF category written the way the XML mapping writes it: "1A3a" as "1.A.3.a".
std::string Dotted(const std::string& strCode)
{
    // The code must not be empty. A dot goes before each character except a digit that follows a
    // digit: "1A3a" gives "1.A.3.a" and "1A10" gives "1.A.10".
    std::string strOut(1, strCode[0]);
    for (size_t i = 1; i < strCode.size(); ++i) {
        const bool bJoin = std::isdigit(static_cast<unsigned char>(strCode[i]))
                           && std::isdigit(static_cast<unsigned char>(strCode[i - 1]));
        if (!bJoin)
            strOut += '.';
        strOut += strCode[i];
    }
    return strOut;
}

TEST_F(RootData, XmlIdentifiersPointAtGridCellsAndMatchTheDemoCountryProfile)
{
    const auto profile = ReadProfile(kHome + "/demo/demo_country_profile.txt");
    ASSERT_FALSE(profile.empty());
    std::set<std::string> profileVariables;
    for (const auto& row : profile) {
        // The import takes lines of exactly 11 fields.
        ASSERT_EQ(row.size(), 11u) << Describe({row});
        // Variable and unit ids in the demo profile must carry their demo prefixes.
        EXPECT_EQ(row[0].rfind("DEMO-VAR-", 0), 0u) << row[0];
        EXPECT_EQ(row[8].rfind("DEMO-UNIT-", 0), 0u) << row[8];
        // variable, category, measure, gas, classification, unit
        profileVariables.insert(row[0] + "|" + row[1] + "|" + row[2] + "|" + row[4] + "|" + row[6] + "|" + row[8]);
    }

    // Sorting by grid, row and column makes each grid's layout load once, when its first cell
    // appears.
    const auto xml = m_db.Rows("SELECT gr_id, gr_row, gr_col, variable_uid, measure, unit_uid, category, gas, classification"
                               " FROM XML_variable_and_unit ORDER BY gr_id, gr_row, gr_col");
    ASSERT_FALSE(xml.empty());
    std::set<std::string> exported;
    // Caches, per table id, the rows in display order that gr_row indexes from 0.
    std::map<std::string, std::vector<std::vector<std::string>>> gridRows;
    for (const auto& row : xml) {
        const std::string& strTable = row[0];
        const int nRow = std::stoi(row[1]);
        const int nColumn = std::stoi(row[2]);
        exported.insert(strTable);
        // The key is built in the profile's field order (variable, category, measure, gas,
        // classification, unit), which is XML columns 3, 6, 4, 7, 8 and 5.
        EXPECT_TRUE(profileVariables.count(row[3] + "|" + row[6] + "|" + row[4] + "|" + row[7] + "|" + row[8] + "|" + row[5]))
            << "not in the demo country profile: " << Describe({row});
        const bool bFuel = strTable == "1Aa" || strTable == "1C";
        auto& grid = gridRows[strTable];
        // Fuel grids list (category, fuel type, ordf) ordered by category and ordf; the other
        // grids list (vesk_id, vesk_name) in VESK display order.
        if (grid.empty())
            grid = bFuel ? m_db.Rows("SELECT DISTINCT a.category, a.fuel_type, b.ordf FROM CRF_fuel_1a a, Table_1a b"
                                     " WHERE a.category = b.category AND a.fuel_type = b.fuel_type AND b.table_id = '"
                                     + strTable + "' ORDER BY a.category, b.ordf")
                         : m_db.Rows("SELECT a.vesk_id, a.vesk_name FROM VESK a, Unfccc_table b WHERE a.vesk_id = b.vesk_id"
                                     " AND b.table_id = '" + strTable + "' ORDER BY a.vesk_ord");
        ASSERT_LT(nRow, static_cast<int>(grid.size())) << Describe({row});
        // The gases of the grid are listed in order_pol order; column minus first gas column
        // indexes them, so column 5 of a fuel grid is gases[1].
        const auto gases = m_db.Column("SELECT a.vesk_pol_name FROM VESK_pol a, Pol_table b WHERE a.vesk_pol_id = b.vesk_pol_id"
                                       " AND table_id = '" + strTable + "' ORDER BY a.order_pol");
        // Column 3 of a fuel grid holds fuel consumption, so gases start one column later than in
        // the other grids.
        const int nFirstGas = bFuel ? 4 : 3;
        // The category text is the dotted code, a space and the name, for example "1.A.3.a"
        // followed by the name. Fuel rows take the name from VESK because their grid row carries
        // none.
        EXPECT_EQ(row[6], Dotted(grid[nRow][0]) + " " + (bFuel ? m_db.Value("SELECT vesk_name FROM VESK WHERE vesk_id = '"
                                                                             + grid[nRow][0] + "'")
                                                                : grid[nRow][1]))
            << Describe({row});
        if (bFuel) {
            // In fuel grids the classification must be the fuel type of the row.
            EXPECT_EQ(row[8], grid[nRow][1]) << Describe({row});
        }
        if (bFuel && nColumn == 3) {
            EXPECT_EQ(row[4], "Fuel Consumption");
        } else {
            // Every other column must fall inside the gas range; a column below it ends the test.
            ASSERT_GE(nColumn, nFirstGas) << Describe({row});
            ASSERT_LT(nColumn - nFirstGas, static_cast<int>(gases.size())) << Describe({row});
            EXPECT_EQ(row[7], gases[nColumn - nFirstGas]) << Describe({row});
            EXPECT_EQ(row[4], "Emissions");
        }
    }
    // Every CRF table gives records: a table without them would export nothing.
    std::set<std::string> expected(std::begin(kOpenedCrfTables), std::end(kOpenedCrfTables));
    expected.insert(std::begin(kOtherCrfTables), std::end(kOtherCrfTables));
    expected.insert(std::begin(kFuelTables), std::end(kFuelTables));
    // The set of grids with records must equal the union of the three lists, so an unexpected grid
    // id also fails.
    EXPECT_EQ(exported, expected);
}

}  // namespace
