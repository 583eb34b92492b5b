// vesk-cli check on the demo inventory of the program home.

#include <filesystem>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "TestSupport.h"

namespace {

const std::string kCli = VESK_CLI_PATH;
const std::string kHome = KESTROVA_HOME_DIR;
const std::string kDemo = kHome + "/demo/demo_inventory_v4.db";

CommandResult Check(const std::string& strInventory, const std::string& strArguments)
{
    return RunCommand(ShellQuote(kCli) + " --home " + ShellQuote(kHome) + " --inventory " + ShellQuote(strInventory) +
                      " check " + strArguments);
}

// Copies the demo inventory to strCopy and runs strSql on the copy; the number of rows it
// changed, -1 when the copy could not be opened.
int CopyDemoAndChange(const std::string& strCopy, const std::string& strSql)
{
    std::filesystem::copy_file(kDemo, strCopy);
    CMDaoDatabase db;
    std::string strError;
    if (!db.Open(strCopy, strError)) {
        ADD_FAILURE() << strError;
        return -1;
    }
    return db.Execute(strSql);
}

// The text of a section of the text report, from its heading to the next one.
std::string SectionText(const std::string& strReport, const std::string& strTitle)
{
    const size_t nStart = strReport.find("== " + strTitle + " ==");
    if (nStart == std::string::npos)
        return {};
    const size_t nEnd = strReport.find("\n== ", nStart + 1);
    return strReport.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
}

// The cells of a text table's rows (cells are separated by two blanks or more); the first row
// is the header.
std::vector<std::vector<std::string>> TableRows(const std::string& strSection, const std::string& strTitle)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(strSection.substr(strSection.find("  " + strTitle + " (")));
    std::string strLine;
    std::getline(in, strLine);
    while (std::getline(in, strLine) && strLine.size() > 4) {
        std::vector<std::string> cells;
        std::string strRest = strLine.substr(4);
        for (size_t nGap; (nGap = strRest.find("  ")) != std::string::npos;) {
            cells.push_back(strRest.substr(0, nGap));
            strRest = strRest.substr(strRest.find_first_not_of(' ', nGap));
        }
        cells.push_back(strRest);
        rows.push_back(cells);
    }
    return rows;
}

TEST(CheckCliTest, OneChangedActivityRateShowsOnlyItsCategory)
{
    // The previous inventory burns half as much again in SNAP 020202 (residential boilers,
    // CRF 1A4b, NFR 1A4b1), whose rates add up to 26 000 000 GJ in the demo.
    TempDir dir;
    const std::string strPrevious = dir.File("previous.db");
    EXPECT_GT(CopyDemoAndChange(strPrevious, "UPDATE As_rates SET asrat_val = asrat_val * 1.5 WHERE snap_id = '020202'"), 0);
    const std::string strHtml = dir.File("report.html");
    const CommandResult result = Check(kDemo, "--previous " + ShellQuote(strPrevious) + " --html " + ShellQuote(strHtml));
    EXPECT_EQ(result.m_nStatus, 1) << result.m_strErr;
    EXPECT_EQ(result.m_strErr, "");

    const std::string strChanges = SectionText(result.m_strOut, "Changes against the previous inventory");
    ASSERT_FALSE(strChanges.empty()) << result.m_strOut;
    const auto rows = TableRows(strChanges, "Changed values");
    ASSERT_GT(rows.size(), 1u) << strChanges;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Tables", "Category", "Gas", "Previous", "Current", "Change", "Change %",
                                                 "Rate change %", "Cause", "Note"}));
    // Every changed value is that category's, for the gases whose factors the activity has,
    // once per category and gas, and caused by the activity rate.
    std::multiset<std::string> crfGases, nfrGases;
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_GE(rows[i].size(), 8u) << strChanges;
        if (rows[i][0] == "1s") {
            EXPECT_EQ(rows[i][1], "1A4b") << strChanges;
            crfGases.insert(rows[i][2]);
        } else {
            EXPECT_EQ(rows[i][0], "1A") << strChanges;
            EXPECT_EQ(rows[i][1], "1A4b1") << strChanges;
            nfrGases.insert(rows[i][2]);
        }
        // A third of 26 000 000 GJ less (13 000 TJ), at 45 g NOx per GJ 585 t = 0.585 Gg less.
        if (rows[i][2] == "Rate") {
            EXPECT_EQ(rows[i][5], "-13000") << strChanges;
        } else {
            EXPECT_EQ(rows[i][8], "activity rate") << strChanges;
        }
        if (rows[i][2] == "NOx" || rows[i][2] == "NOx (as NO2)") {
            EXPECT_EQ(rows[i][5], "-0.585") << strChanges;
        }
    }
    EXPECT_EQ(crfGases, (std::multiset<std::string>{"Rate", "CO2", "CH4", "N2O", "NOx", "CO", "NMVOC", "SO2"}));
    EXPECT_EQ(nfrGases, (std::multiset<std::string>{"Rate", "NOx (as NO2)", "CO", "NMVOC", "SOx (as SO2)", "TSP", "PM10",
                                                    "PM2.5"}));
    // Over 20 %: NOx and CO2 of the category, and NOx of the NFR category, each once; the rate
    // is their cause, not a finding of its own.
    EXPECT_NE(strChanges.find("Findings: 3\n"), std::string::npos) << strChanges;
    EXPECT_NE(strChanges.find("  - Table 1s, 1A4b, NOx: 2.524 -> 1.939 (-23.2 %), over 20 %; changed by the activity rate "
                              "(rate 53820 -> 40820, -24.2 %).\n"),
              std::string::npos)
        << strChanges;

    // The HTML report: one file that parses, with its sortable tables and charts.
    const std::string strPage = ReadFile(strHtml);
    EXPECT_EQ(strPage.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(strPage.find("<table class=\"sortable\">"), std::string::npos);
    EXPECT_NE(strPage.find("<figcaption>Largest changes against the previous inventory (%)</figcaption>"),
              std::string::npos);
    EXPECT_NE(strPage.find("<figcaption>CRF CO2 [Gg]</figcaption>"), std::string::npos);
    EXPECT_EQ(strPage.find("src="), std::string::npos);   // nothing loaded from elsewhere
    EXPECT_EQ(strPage.find("href=\"http"), std::string::npos);
    const CommandResult parse = RunCommand("python3 " + ShellQuote(HTML_CHECK_SCRIPT) + " " + ShellQuote(strHtml));
    EXPECT_EQ(parse.m_nStatus, 0) << parse.m_strOut;
}

TEST(CheckCliTest, TheDemoAgainstItselfChangesNothing)
{
    const CommandResult result = Check(kDemo, "--previous " + ShellQuote(kDemo) + " --threshold 5");
    const std::string strChanges = SectionText(result.m_strOut, "Changes against the previous inventory");
    EXPECT_NE(strChanges.find("No findings.\n"), std::string::npos) << strChanges;
    EXPECT_NE(strChanges.find("  Changed values (0 rows)"), std::string::npos) << strChanges;
    EXPECT_NE(result.m_strOut.find("threshold 5 %"), std::string::npos);
    // The demo's own findings (a link to a category no table shows) still make the status 1.
    EXPECT_EQ(result.m_nStatus, 1);
    EXPECT_NE(SectionText(result.m_strOut, "Emissions that reach no table").find("  - CRF: the link of SNAP 050700"),
              std::string::npos);
}

TEST(CheckCliTest, TheDemosDifferencesOfScopeAreExpectedNotFindings)
{
    const CommandResult result = Check(kDemo, "");
    EXPECT_EQ(result.m_nStatus, 1) << result.m_strErr;
    // International aviation LTO, domestic cruise and forest fires: counted on one side only.
    const std::string strCrfNfr = SectionText(result.m_strOut, "CRF against NFR");
    EXPECT_NE(strCrfNfr.find("\nNo findings.\nExpected (not findings): 10\n"), std::string::npos) << strCrfNfr;
    for (const char* pszExpected :
         {"  = NOx: 0.27 Gg in NFR 1A3a2 (inside the NFR national total) go to CRF M1a (outside the CRF national total): "
          "SNAP 080502.\n",
          "  = NOx: 0.0462 Gg in CRF 1A3a (inside the CRF national total) go to NFR M3 (outside the NFR national total): "
          "SNAP 080503.\n",
          "  = CO: 0.45 Gg in CRF 5E (inside the CRF national total) go to NFR 11B (outside the NFR national total): "
          "SNAP 110301.\n"})
        EXPECT_NE(strCrfNfr.find(pszExpected), std::string::npos) << pszExpected << strCrfNfr;
    // NOx: CRF 63.9457 against NFR 64.1605 Gg, all of it expected.
    const auto totals = TableRows(strCrfNfr, "National and sector totals");
    ASSERT_GT(totals.size(), 1u) << strCrfNfr;
    EXPECT_EQ(totals[1], (std::vector<std::string>{"NOx", "National", "Gg", "63.9457", "64.1605", "-0.2148", "-0.2148",
                                                   "0", "-0.3 %"}));
    // Implied factors compare only within a category and fuel group: none is far from its group.
    EXPECT_NE(SectionText(result.m_strOut, "Implied emission factors").find("\nNo findings.\n"), std::string::npos);
    // The demo's national and regional rates beside the rates of the counted level, with their amounts.
    const std::string strFiles = SectionText(result.m_strOut, "Submission files");
    EXPECT_NE(strFiles.find("\nNo findings.\nExpected (not findings): 3\n"), std::string::npos) << strFiles;
    EXPECT_NE(strFiles.find("  = SNAP 020202 fuel 30101: the rate of NUTS XA (level 0), 2.6e+07 GJ, is not counted; the "
                            "level-3 rates within it, 2.6e+07 GJ, are.\n"),
              std::string::npos)
        << strFiles;
    EXPECT_NE(strFiles.find("  = SNAP 020205 fuel 10501: the rate of NUTS XA2 (level 1), 810000 GJ, is not counted; the "
                            "level-3 rates within it, 810000 GJ, are.\n"),
              std::string::npos)
        << strFiles;
    EXPECT_NE(result.m_strOut.find("\nExpected in all (not findings): 13\n"), std::string::npos);
}

TEST(CheckCliTest, ARegionWhoseRatesAreOnlyCoarserIsFoundAndExplained)
{
    // SNAP 020205 fuel 10501 without the NUTS-3 rows of XA2: its NUTS-1 row of 810 000 GJ remains
    // and counts for nothing, since the rows of XA1 keep level 3 the counted one.
    TempDir dir;
    const std::string strCut = dir.File("cut.db");
    EXPECT_EQ(CopyDemoAndChange(strCut, "DELETE FROM As_rates WHERE snap_id = '020205' AND fuel_id = '10501' AND "
                                        "lev_nuts = 3 AND nuts_id LIKE 'XA2%'"),
              4);
    const CommandResult result = Check(strCut, "");
    EXPECT_EQ(result.m_nStatus, 1) << result.m_strErr;
    const std::string strFiles = SectionText(result.m_strOut, "Submission files");
    EXPECT_NE(strFiles.find("Findings: 1\n  - SNAP 020205 fuel 10501: the rate of NUTS XA2 (level 1), 810000 GJ, counts "
                            "for nothing at XA211, XA212, XA221, XA222: only rates at level 3 are counted, and these units "
                            "of it have none (its counted level-3 rates add up to 0 GJ).\n"),
              std::string::npos)
        << strFiles;
    const auto units = TableRows(strFiles, "Units of the counted level without a rate below a rate that is not counted");
    ASSERT_EQ(units.size(), 5u) << strFiles;
    EXPECT_EQ(units[1], (std::vector<std::string>{"020205", "10501", "XA211", "3", "XA2", "810000", "GJ"}));

    // explain on table 1s, 1A4b, SO2 (1.26 Gg instead of 2.23) names the rows not counted.
    const CommandResult explain =
        RunCommand(ShellQuote(kCli) + " --home " + ShellQuote(kHome) + " --inventory " + ShellQuote(strCut) +
                   " explain --table 1s --category 1A4b --column SO2");
    EXPECT_EQ(explain.m_nStatus, 0) << explain.m_strErr;
    EXPECT_EQ(explain.m_strOut.rfind("Table 1s, category 1A4b, column SO2 [Gg]: 1.25586 Gg\n", 0), 0u) << explain.m_strOut;
    EXPECT_NE(explain.m_strOut.find("      NUTS XA2 (not counted)  0 Gg  0.0 %  rate 810000 GJ at NUTS level 1 adds nothing: "
                                    "only the activity's rates at level 3 are counted; XA211, XA212, XA221, XA222 of "
                                    "level 3 within it have no rate; the level-3 rates within it add up to 0 GJ\n"),
              std::string::npos)
        << explain.m_strOut;
}

TEST(CheckCliTest, EveryNfrValueOfTheDemoHasACellInTheWorkbook)
{
    const CommandResult result = Check(kDemo, "");
    const std::string strSection = SectionText(result.m_strOut, "Submission files");
    ASSERT_FALSE(strSection.empty()) << result.m_strOut;
    EXPECT_EQ(strSection.find("reaches no cell"), std::string::npos) << strSection;
    EXPECT_NE(strSection.find("NFR table values without a cell in the NFR workbook (0 rows)"), std::string::npos)
        << strSection;
}

TEST(CheckCliTest, FailuresExitWithTwo)
{
    TempDir dir;
    WriteFile(dir.File("notes.db"), "not a database");
    struct Case {
        const char* m_pszName;
        std::string m_strInventory;
        std::string m_strArguments;
        std::string m_strError;  // expected on standard error
    };
    const std::vector<Case> cases{
        {"missing inventory", dir.File("missing.db"), "", ""},
        {"inventory that is no database", dir.File("notes.db"), "", ""},
        {"previous that is no database", kDemo, "--previous " + ShellQuote(dir.File("notes.db")),
         "vesk-cli: the previous inventory " + dir.File("notes.db") + " cannot be opened\n"},
        {"threshold that is no number", kDemo, "--threshold 2x",
         "vesk-cli: --threshold takes a percentage greater than 0 and at most 100000 (for example 20)\n"},
        {"HTML into a folder", kDemo, "--html " + ShellQuote(dir.Path()), "vesk-cli: the HTML report cannot be written: "},
    };
    for (const auto& c : cases) {
        const CommandResult result = Check(c.m_strInventory, c.m_strArguments);
        EXPECT_EQ(result.m_nStatus, 2) << c.m_pszName << ": " << result.m_strErr;
        EXPECT_FALSE(result.m_strErr.empty()) << c.m_pszName;
        if (!c.m_strError.empty()) {
            EXPECT_NE(result.m_strErr.find(c.m_strError), std::string::npos) << c.m_pszName << ": " << result.m_strErr;
        }
    }
}

}  // namespace
