// The GWP set of the CO2 equivalents through vesk-cli: table 2s against the species tables,
// the CRF XML records, the checks' finding and the species a set does not list.

#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

const std::string kCli = VESK_CLI_PATH;
const std::string kHome = KESTROVA_HOME_DIR;
const std::string kDemo = kHome + "/demo/demo_inventory_v4.db";

// The 100-year GWPs of the demo's species: the 1995 values the demo was written with, and the
// values of the IPCC Fourth and Fifth Assessment Reports.
struct SpeciesGwps {
    const char* m_pszSpecies;
    double m_dSar;
    double m_dAr4;
    double m_dAr5;
};
const SpeciesGwps kSpecies[] = {
    {"HFC-23", 11700, 14800, 12400},  {"HFC-32", 650, 675, 677},        {"HFC-125", 2800, 3500, 3170},
    {"HFC-134a", 1300, 1430, 1300},   {"HFC-143a", 3800, 4470, 4800},   {"HFC-152a", 140, 124, 138},
    {"HFC-227ea", 2900, 3220, 3350},  {"CF4", 6500, 7390, 6630},        {"C2F6", 9200, 12200, 11100},
    {"SF6", 23900, 22800, 23500},     {"CH4", 21, 25, 28},              {"N2O", 310, 298, 265},
};

CommandResult Cli(const std::string& strInventory, const std::string& strArguments)
{
    return RunCommand(ShellQuote(kCli) + " --home " + ShellQuote(kHome) + " --inventory " + ShellQuote(strInventory) +
                      " " + strArguments);
}

// The cells of the CSV lines (fields in double quotes may hold commas).
std::vector<std::vector<std::string>> CsvRows(const std::string& strText)
{
    std::vector<std::vector<std::string>> rows(1);
    std::string strCell;
    bool bQuoted = false;
    for (size_t i = 0; i < strText.size(); ++i) {
        const char ch = strText[i];
        if (bQuoted) {
            if (ch == '"' && i + 1 < strText.size() && strText[i + 1] == '"')
                strCell += strText[++i];
            else if (ch == '"')
                bQuoted = false;
            else
                strCell += ch;
        } else if (ch == '"') {
            bQuoted = true;
        } else if (ch == ',') {
            rows.back().push_back(std::move(strCell));
            strCell.clear();
        } else if (ch == '\n') {
            rows.back().push_back(std::move(strCell));
            strCell.clear();
            rows.emplace_back();
        } else if (ch != '\r') {
            strCell += ch;
        }
    }
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

// The table's CSV on an inventory: column title -> number of the category's row (empty cells 0).
std::map<std::string, double> TableRow(const std::string& strInventory, const std::string& strTable,
                                       const std::string& strCategory, const std::string& strGwp)
{
    const CommandResult result = Cli(strInventory, strGwp + " table --table " + strTable);
    EXPECT_EQ(result.m_nStatus, 0) << strTable << ": " << result.m_strErr;
    EXPECT_EQ(result.m_strErr, "") << strTable;
    const auto rows = CsvRows(result.m_strOut);
    std::map<std::string, double> cells;
    for (const auto& row : rows) {
        if (row.empty() || row[0] != strCategory)
            continue;
        for (size_t j = 1; j < row.size() && j < rows[0].size(); ++j)
            // An empty cell or a notation key (NO, NE, ...) holds no number.
            cells[rows[0][j]] = row[j].empty() || std::isalpha(static_cast<unsigned char>(row[j][0])) ? 0.0 : std::stod(row[j]);
    }
    EXPECT_FALSE(cells.empty()) << strTable << " has no row " << strCategory;
    return cells;
}

// A copy of the demo inventory whose pollutants still hold the 1995 GWPs, as inventories of its age do.
class GwpCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(kDemo, m_strSar);
        std::string strSql = "BEGIN;";
        for (const auto& species : kSpecies)
            strSql += "UPDATE pollutants SET pol_Ceq = " + std::to_string(species.m_dSar) + " WHERE pol_abbr = '" +
                      species.m_pszSpecies + "';";
        strSql += "COMMIT;";
        const CommandResult update = RunCommand("sqlite3 " + ShellQuote(m_strSar) + " " + ShellQuote(strSql));
        ASSERT_EQ(update.m_nStatus, 0) << update.m_strErr;
    }

    TempDir m_dir;
    std::string m_strSar = m_dir.File("inventory_1995.db");
};

TEST_F(GwpCliTest, Table2sWeighsEachSpeciesOfTheSpeciesTablesWithTheChosenGwps)
{
    enum class Values { Sar, Ar4, Ar5 };
    struct Case {
        const char* m_pszWhat;
        bool m_bDemo;           // the demo as shipped, else its copy with the 1995 values
        const char* m_pszGwp;   // the option given
        Values m_values;        // the GWPs the cells must have been weighted with
        const char* m_pszLabel; // what the titles of CO2-equivalent columns say
    };
    for (const Case& c : {Case{"demo", true, "", Values::Ar5, "inventory GWP"},
                          Case{"1995 copy, --gwp ar5", false, "--gwp ar5", Values::Ar5, "AR5 GWP"},
                          Case{"1995 copy", false, "", Values::Sar, "inventory GWP"},
                          Case{"1995 copy, --gwp ar4", false, "--gwp AR4", Values::Ar4, "AR4 GWP"},
                          Case{"demo, --gwp inventory", true, "--gwp inventory", Values::Ar5, "inventory GWP"}}) {
        SCOPED_TRACE(c.m_pszWhat);
        const std::string strInventory = c.m_bDemo ? kDemo : m_strSar;
        // The species tables hold masses in t, whatever the GWPs.
        std::map<std::string, double> species = TableRow(strInventory, "2IIs1", "2", c.m_pszGwp);
        for (const auto& [strTitle, dValue] : TableRow(strInventory, "2IIs2", "2", c.m_pszGwp))
            species[strTitle] = dValue;
        double dHfc = 0.0, dPfc = 0.0, dSf6 = 0.0;
        for (const auto& s : kSpecies) {
            const auto found = species.find(std::string(s.m_pszSpecies) + " [t]");
            if (found == species.end())
                continue;
            const double dGwp = c.m_values == Values::Sar ? s.m_dSar : c.m_values == Values::Ar4 ? s.m_dAr4 : s.m_dAr5;
            const std::string strSpecies = s.m_pszSpecies;
            if (strSpecies == "SF6")
                dSf6 = found->second / 1000.0;  // table 2s holds SF6 as a mass (Gg), not in CO2 equivalents
            else
                (strSpecies.rfind("HFC", 0) == 0 ? dHfc : dPfc) += found->second * dGwp / 1000.0;
        }
        ASSERT_GT(dHfc, 0.0);
        ASSERT_GT(dPfc, 0.0);
        ASSERT_GT(dSf6, 0.0);
        const std::string strLabel = c.m_pszLabel;
        const auto table2s = TableRow(strInventory, "2s", "2", c.m_pszGwp);
        for (const auto& [strTitle, dExpected] : std::map<std::string, double>{
                 {"HFCs [Gg CO2 eq., " + strLabel + "]", dHfc},
                 {"PFCs [Gg CO2 eq., " + strLabel + "]", dPfc},
                 {"SF6 [Gg]", dSf6}}) {
            const auto found = table2s.find(strTitle);
            ASSERT_NE(found, table2s.end()) << strTitle;
            EXPECT_NEAR(found->second, dExpected, 1e-9 * dExpected) << strTitle;
        }
    }
}

TEST_F(GwpCliTest, CrfXmlRecordsOfCo2EquivalentsNameTheGwps)
{
    const std::string strOut = m_dir.File("2s.xml");
    const CommandResult result = Cli(m_strSar, "--gwp ar5 crf-xml --tables 2s --out " + ShellQuote(strOut));
    ASSERT_EQ(result.m_nStatus, 0) << result.m_strErr;
    const std::string strXml = ReadFile(strOut);
    const std::regex record("Category=\"2\\.F\\.[^\"]*\" Measure=\"[^\"]*\" Parameter=\"\" Gas=\"(HFCs|CO2)\"[^\\r\\n]*"
                            " DValue=\"([^\"]*)\"[^\\r\\n]* Comment=\"([^\"]*)\"");
    // Per gas, the comments of the records with a number and of those with a notation key.
    std::map<std::string, std::set<std::string>> comments, keyedComments;
    for (auto it = std::sregex_iterator(strXml.begin(), strXml.end(), record); it != std::sregex_iterator(); ++it)
        ((*it)[2].str().empty() ? keyedComments : comments)[(*it)[1].str()].insert((*it)[3].str());
    EXPECT_EQ(comments["HFCs"], (std::set<std::string>{"CO2 equivalents with the AR5 GWP"}));
    EXPECT_EQ(comments["CO2"], (std::set<std::string>{""}));
    EXPECT_EQ(keyedComments["HFCs"], (std::set<std::string>{""}));
}

// The text of a section of the check report, from its heading to the next one.
std::string CheckSectionText(const std::string& strInventory, const std::string& strGwp)
{
    const CommandResult result = Cli(strInventory, strGwp + " check");
    EXPECT_EQ(result.m_nStatus, 1) << result.m_strErr;  // the demo has findings of its own
    const size_t nStart = result.m_strOut.find("== CO2 equivalents ==");
    if (nStart == std::string::npos)
        return {};
    const size_t nEnd = result.m_strOut.find("\n== ", nStart + 1);
    return result.m_strOut.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
}

TEST_F(GwpCliTest, TheChecksFindGwpsThatAreNotAr5s)
{
    const std::string strSar = CheckSectionText(m_strSar, "");
    for (const char* pszFinding : {"Pollutant 004 (CH4) has the GWP 21, AR5 gives 28.",
                                   "Pollutant 007 (N2O) has the GWP 310, AR5 gives 265.",
                                   "Pollutant 045 (SF6) has the GWP 23900, AR5 gives 23500."})
        EXPECT_NE(strSar.find(pszFinding), std::string::npos) << pszFinding << "\n" << strSar;
    // HFC-134a has 1300 in both.
    EXPECT_EQ(strSar.find("(HFC-134a) has"), std::string::npos) << strSar;
    for (const auto& [strInventory, strGwp] : std::vector<std::pair<std::string, std::string>>{
             {m_strSar, "--gwp ar5"}, {kDemo, ""}}) {
        const std::string strSection = CheckSectionText(strInventory, strGwp);
        EXPECT_NE(strSection.find("\nNo findings.\n"), std::string::npos) << strGwp << "\n" << strSection;
    }
    EXPECT_NE(CheckSectionText(m_strSar, "--gwp ar4").find("Pollutant 033 (HFC-134a) has the GWP 1430, AR5 gives 1300."),
              std::string::npos);
}

TEST_F(GwpCliTest, ASpeciesTheSetDoesNotListIsNamedAndABadSetIsAUsageError)
{
    const CommandResult add = RunCommand(
        "sqlite3 " + ShellQuote(m_strSar) +
        " \"INSERT INTO pollutants (pol_id, pol_grp_id, med_id, pol_name, pol_abbr, pol_uni_ca, pol_uni_re, pol_Aeq, "
        "pol_Ceq) VALUES ('050', '05', '01', 'Pentafluorobutane', 'HFC-365mfc', 18, 8, 0, 794);\"");
    ASSERT_EQ(add.m_nStatus, 0) << add.m_strErr;
    const CommandResult named = Cli(m_strSar, "table --table 2s --gwp ar5");
    EXPECT_EQ(named.m_nStatus, 0) << named.m_strErr;
    EXPECT_EQ(named.m_strErr,
              "CO2 equivalents: The 100-year GWPs of the IPCC Fifth Assessment Report (AR5) do not list these species of "
              "table pollutants: HFC-365mfc (050). Their CO2 equivalents keep the inventory's own GWP (column "
              "pol_Ceq).\n");
    // The inventory's own values need no species list.
    EXPECT_EQ(Cli(m_strSar, "table --table 2s").m_strErr, "");

    const CommandResult bad = Cli(kDemo, "table --table 2s --gwp sar");
    EXPECT_EQ(bad.m_nStatus, 2);
    EXPECT_EQ(bad.m_strErr, "vesk-cli: --gwp needs inventory, ar5 or ar4\n");
}

}  // namespace
