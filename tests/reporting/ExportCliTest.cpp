// vesk-cli table, crf-xml and nfr-xlsx on the demo inventory of the program home.

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "CalculationEngine.h"
#include "CategoryTables.h"
#include "NfrWorkbook.h"
#include "ScriptedInteraction.h"
#include "SpreadsheetTestSupport.h"
#include "TableForms.h"
#include "TestSupport.h"

namespace {

// Runs the vesk-cli binary as a child process and checks what its table, calc, crf-xml, nfr-xlsx,
// explain and check commands print, return and write for the demo inventory. Most cases go through
// Cli, which puts the shared program home and demo inventory in front of the arguments. The
// SpoiledHome cases instead run the binary on copies of the auxiliary database and inventory,
// altered with the sqlite3 shell. Written files are read back as text, validated with xmllint, or
// opened with openpyxl through python3. One case also recomputes the NFR tables in-process through
// CalculationEngine and the table forms, and compares those sums with the workbook.
const std::string kCli = VESK_CLI_PATH;
// The home is expected to hold Kestrova_III.db, ExcelDir and demo/demo_inventory_v4.db, which the
// cases below read or copy.
const std::string kHome = KESTROVA_HOME_DIR;

// Each fixed part is passed through ShellQuote, but strArguments is appended as it is. Callers
// therefore quote their own values and can put several options in one string.
CommandResult Cli(const std::string& strArguments)
{
    return RunCommand(ShellQuote(kCli) + " --home " + ShellQuote(kHome) + " --inventory " +
                      ShellQuote(kHome + "/demo/demo_inventory_v4.db") + " " + strArguments);
}

// How many records each (UID, YearName) has in a CRF XML file of one variable per line.
std::map<std::pair<std::string, std::string>, int> RecordsPerVariableAndYear(const std::string& strXml)
{
    std::map<std::pair<std::string, std::string>, int> counts;
    // The pattern [^\r\n]* is greedy and cannot cross a line break, so each line yields at most
    // one match. That match pairs the first Variable UID on the line with the last Record YearName
    // on it, which is why the file must hold one variable per line.
    const std::regex record("<Variable UID=\"([^\"]*)\"[^\r\n]*<Record YearName=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(strXml.begin(), strXml.end(), record); it != std::sregex_iterator(); ++it)
        ++counts[{(*it)[1].str(), (*it)[2].str()}];
    return counts;
}

// Lines of a CSV text.
std::vector<std::string> Lines(const std::string& strText)
{
    std::vector<std::string> lines;
    // Only CRLF ends a line, as in the CLI's CSV output. Text after the last CRLF is dropped, so
    // "a\r\nb\r\nc" gives {"a", "b"}, and text with bare LF line ends gives an empty vector.
    for (size_t nStart = 0, nEnd; (nEnd = strText.find("\r\n", nStart)) != std::string::npos; nStart = nEnd + 2)
        lines.push_back(strText.substr(nStart, nEnd - nStart));
    return lines;
}

TEST(ExportCliTest, EveryTableOfTheDemoInventory)
{
    // The ids appended next join the CRF ids, so one loop runs the table command on all of them.
    std::vector<std::string> ids = CrfTableIds();
    ids.insert(ids.end(), {"1Aa", "1C", "1A", "1B", "2B", "2D"});
    for (const auto& strId : ids) {
        const CommandResult result = Cli("table --table " + ShellQuote(strId));
        EXPECT_EQ(result.m_nStatus, 0) << strId << ": " << result.m_strErr;
        EXPECT_EQ(result.m_strErr, "") << strId;
        const auto lines = Lines(result.m_strOut);
        ASSERT_FALSE(lines.empty()) << strId;
        // rfind with position 0 only looks at the start, so this is a prefix test: the header must
        // begin with "Category,".
        EXPECT_EQ(lines[0].rfind("Category,", 0), 0u) << strId;
    }
    const CommandResult fuel = Cli("table --table 2B");
    // The leading CRLF anchors E1A1a to the start of a row, so the code cannot match inside
    // another row's field.
    EXPECT_NE(fuel.m_strOut.find("\r\nE1A1a,NO,28300,NO,NO,1200,NO,NO,19800,"), std::string::npos) << fuel.m_strOut;
    // An unknown id is exit status 2. The cases below use status 2 for usage errors and status 1
    // for failures of data or writing.
    EXPECT_EQ(Cli("table --table nope").m_nStatus, 2);
}

TEST(ExportCliTest, CrfXmlOfAllTablesIsWellFormed)
{
    TempDir dir;
    // The ids form a single comma-separated value, quoted as a whole when the command is built.
    std::string strIds = "1Aa,1C";
    for (const auto& strId : CrfTableIds())
        strIds += "," + strId;
    const std::string strPath = dir.File("crf.xml");
    const CommandResult result = Cli("crf-xml --tables " + ShellQuote(strIds) + " --out " + ShellQuote(strPath));
    ASSERT_EQ(result.m_nStatus, 0) << result.m_strErr;
    // regex_match has to cover all of standard error, so nothing else may be printed. The captured
    // count is compared below with the number of distinct variable and year pairs.
    const std::regex success("Kestrova: Export into XML file was successful: ([0-9]+) records written to " + strPath +
                             "\\.\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(result.m_strErr, match, success)) << result.m_strErr;
    const CommandResult lint = RunCommand("xmllint --noout " + ShellQuote(strPath));
    EXPECT_EQ(lint.m_nStatus, 0) << lint.m_strErr;
    // Tables that show the same category and gas share its variable: the file holds it once.
    const auto counts = RecordsPerVariableAndYear(ReadFile(strPath));
    // If the reported count equals the number of distinct pairs, no pair was written twice, even
    // where several tables share a variable.
    EXPECT_EQ(counts.size(), std::stoul(match[1].str()));
    EXPECT_EQ(counts.count({"DEMO-VAR-00714", "2024"}), 1u);  // 3.A CO2 of tables 3s and 3A-D
    // Exporting table 1s twice more into the file replaces its records: one per variable and year.
    for (int i = 0; i < 2; ++i) {
        // With --existing the message says "written into" and counts replacements. Both runs must
        // report all 175 records as replacements, since the full export above already holds every
        // 1s variable for the year.
        const CommandResult again = Cli("crf-xml --existing --tables 1s --out " + ShellQuote(strPath));
        ASSERT_EQ(again.m_nStatus, 0) << again.m_strErr;
        EXPECT_EQ(again.m_strErr, "Kestrova: Export into XML file was successful: 175 records written into " + strPath +
                                      ", 175 of them in place of the record of the same variable and year.\n");
    }
    const auto after = RecordsPerVariableAndYear(ReadFile(strPath));
    // The same pairs with the same counts, each equal to 1, means replacing records neither added
    // nor duplicated any. xmllint then checks that the merged file is still well-formed.
    EXPECT_EQ(after, counts);
    for (const auto& [key, nCount] : after)
        EXPECT_EQ(nCount, 1) << key.first << " " << key.second;
    EXPECT_EQ(RunCommand("xmllint --noout " + ShellQuote(strPath)).m_nStatus, 0);
}

TEST(ExportCliTest, ATableWithoutRecordsIsAUsageErrorAndEveryShippedTableHasRecords)
{
    // Table 2(II) sheet 2 holds SF6, CF4 and C2F6 (t) of the demo; its variables are shipped.
    TempDir dir;
    const std::string strPath = dir.File("2IIs2.xml");
    const CommandResult result = Cli("crf-xml --tables 2IIs2 --out " + ShellQuote(strPath));
    ASSERT_EQ(result.m_nStatus, 0) << result.m_strErr;
    // The exact message pins the record count of this one sheet to 112.
    EXPECT_EQ(result.m_strErr, "Kestrova: Export into XML file was successful: 112 records written to " + strPath + ".\n");
    const std::string strXml = ReadFile(strPath);
    // Each expected text is a substring of a record line. The C2F6 entry starts at its Gas
    // attribute, so its category is not pinned.
    for (const char* pszRecord : {"Category=\"2.C.3 Aluminium production\" Measure=\"Emissions\" Parameter=\"\" "
                                  "Gas=\"CF4\" AWMS=\"\" Classification=\"\" Climate=\"\" CountrySpecific=\"\"><Record "
                                  "YearName=\"2024\" DValue=\"48.000\"",
                                  "Gas=\"C2F6\" AWMS=\"\" Classification=\"\" Climate=\"\" CountrySpecific=\"\"><Record "
                                  "YearName=\"2024\" DValue=\"6.400\"",
                                  "Category=\"2.F.7 Electrical equipment\" Measure=\"Emissions\" Parameter=\"\" Gas=\"SF6\" "
                                  "AWMS=\"\" Classification=\"\" Climate=\"\" CountrySpecific=\"\"><Record YearName=\"2024\" "
                                  "DValue=\"1.350\""})
        EXPECT_NE(strXml.find(pszRecord), std::string::npos) << pszRecord;

    // Without the table's rows in the auxiliary database: a usage error naming the tables that
    // have them, before anything is calculated or written.
    const std::string strHome = dir.File("home");
    // The home copy holds only the auxiliary database, with the XML rows of groups 2IIs2 and 4A
    // deleted.
    ASSERT_EQ(RunCommand("mkdir -p " + ShellQuote(strHome) + " && cp " + ShellQuote(kHome + "/Kestrova_III.db") + " " +
                         ShellQuote(strHome) + " && sqlite3 " + ShellQuote(strHome + "/Kestrova_III.db") +
                         " \"DELETE FROM XML_variable_and_unit WHERE gr_id IN ('2IIs2', '4A')\"")
                  .m_nStatus,
              0);
    const std::string strOut = dir.File("none.xml");
    // The command is built by hand because Cli would point --home at the shared home; only the
    // inventory stays shared. Table 1s comes first, so the error must be raised for a later table
    // too, not only the first one.
    const CommandResult missing =
        RunCommand(ShellQuote(kCli) + " --home " + ShellQuote(strHome) + " --inventory " +
                   ShellQuote(kHome + "/demo/demo_inventory_v4.db") + " crf-xml --tables 1s,2IIs2 --out " + ShellQuote(strOut));
    // Status 2 marks a usage error.
    EXPECT_EQ(missing.m_nStatus, 2);
    EXPECT_EQ(missing.m_strErr.rfind("vesk-cli: table 2IIs2 has no CRF XML records (no row of XML_variable_and_unit); "
                                     "crf-xml exports the tables 1Aa, 1As, ",
                                     0),
              0u)
        << missing.m_strErr;
    // In the listed order, 4A would sit between 3s and 4Ba. This fragment has no room for it, so
    // the list follows the rows still present.
    EXPECT_NE(missing.m_strErr.find(", 2IIs1, 2s, 3A-D, 3s, 4Ba, "), std::string::npos) << missing.m_strErr;
    // The output path must not exist afterwards, which shows the check runs before the writer
    // creates anything.
    EXPECT_FALSE(std::filesystem::exists(strOut));
}

TEST(ExportCliTest, TableCsvHoldsTheNumbersBehindTheCells)
{
    // SF6 of 2F7 is 1.35 t and of 2C4 2 t: 0.00135 and 0.002 Gg, which the grid shows as 0.00.
    // The other gases of both have a rate but no emission factor: not estimated (NE).
    const auto full = Lines(Cli("table --table 2s").m_strOut);
    const auto shown = Lines(Cli("table --table 2s --display").m_strOut);
    // Returns the first line that starts with the code and a comma. The comma keeps "2" from
    // matching "2F7". An empty result makes the equality checks fail.
    auto row = [](const std::vector<std::string>& lines, const std::string& strCode) {
        for (const auto& strLine : lines)
            if (strLine.rfind(strCode + ",", 0) == 0)
                return strLine;
        return std::string();
    };
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(full[0], "Category,Rate,CO2 [Gg],CH4 [Gg],N2O [Gg],\"HFCs [Gg CO2 eq., inventory GWP]\","
                       "\"PFCs [Gg CO2 eq., inventory GWP]\",SF6 [Gg],NOx [Gg],CO [Gg],NMVOC [Gg],SO2 [Gg]");
    // 1.35 t / 1000 = 0.00135 Gg, written without rounding in the full output.
    EXPECT_EQ(row(full, "2F7"), "2F7,90,0,NE,NE,NE,NE,0.00135,NE,NE,NE,NE");
    EXPECT_EQ(row(full, "2C4"), "2C4,2000,NE,NE,NE,NE,NE,0.002,NE,NE,NE,NE");
    // The sector row is checked by prefix. Its HFC and PFC cells keep the floating-point tail of
    // the sum (485.62699999999995), so the full CSV writes the computed double as it is. SF6 is
    // 0.00135 + 0.002 = 0.00335.
    EXPECT_EQ(row(full, "2").rfind("2,0,1655.05,NE,2.65,485.62699999999995,389.28000000000003,0.00335,", 0), 0u)
        << row(full, "2");
    // With --display the same cell comes out as the grid's two-decimal text, 0.00.
    EXPECT_EQ(row(shown, "2F7"), "2F7,90,0,NE,NE,NE,NE,0.00,NE,NE,NE,NE");
    // calc writes its grid the same way.
    const auto calc = Lines(Cli("calc --form crf").m_strOut);
    const auto calcShown = Lines(Cli("calc --form crf --display").m_strOut);
    ASSERT_GT(calc.size(), 1u);
    ASSERT_GT(calcShown.size(), 1u);
    // The total line: CO2 [kt] as summed, and as the grid shows it.
    EXPECT_NE(calc[1].find(",15927.971999999998,"), std::string::npos) << calc[1];
    EXPECT_NE(calcShown[1].find(",15927.97,"), std::string::npos) << calcShown[1];
}

TEST(ExportCliTest, NfrWorkbookHoldsTheGridNumbers)
{
    TempDir dir;
    const std::string strBook = dir.File("nfr.xlsx");
    const CommandResult result = Cli("nfr-xlsx --out " + ShellQuote(strBook));
    ASSERT_EQ(result.m_nStatus, 0) << result.m_strErr;
    // The grid of 1A shows NOx of 1A1a in its third column; the template's C6 is that cell.
    const auto lines = Lines(Cli("table --table 1A --display").m_strOut);
    std::string strNox;
    for (const auto& strLine : lines)
        if (strLine.rfind("1A1a,", 0) == 0)
            strNox = strLine.substr(strLine.find(',', 5) + 1, strLine.find(',', strLine.find(',', 5) + 1) - strLine.find(',', 5) - 1);
    ASSERT_FALSE(strNox.empty());
    // The script prints A6 as stored and C6 formatted with %.2f. A numeric cell is compared at
    // display precision, while a text cell would make the format fail and the status check below
    // fail.
    WriteFile(dir.File("check.py"), "import openpyxl\nws = openpyxl.load_workbook(" + ShellQuote(strBook) +
                                        ")['Table IV 1A']\nprint(ws['A6'].value, '%.2f' % ws['C6'].value)\n");
    const CommandResult check = RunCommand("/usr/bin/python3 " + ShellQuote(dir.File("check.py")));
    ASSERT_EQ(check.m_nStatus, 0) << check.m_strErr;
    // A6 must read "1 A 1 a", followed by the same two-decimal NOx the grid shows.
    EXPECT_EQ(check.m_strOut, "1 A 1 a " + strNox + "\n");
}

// The national totals and memo items of the demo's NFR tables, computed here at full precision
// by table, column title without its unit and "total" or "memo": tables 1A and 1B add their
// sector rows 1 to 7 (each the sum of its categories) and their memo rows M and 11, tables 2B and
// 2D the rows outside the memo items of international and cruise traffic (TM...).
std::map<std::string, double> DemoNfrTotals(const std::string& strProgramDir)
{
    std::map<std::string, double> totals;
    // Both databases are opened read-only, so computing the expected sums cannot change the shared
    // home. An open failure is recorded, but the code goes on.
    CMDaoDatabase auxDb, inventoryDb;
    std::string strError;
    EXPECT_TRUE(auxDb.Open(kHome + "/Kestrova_III.db", strError, CMDaoDatabase::OpenMode::ReadOnly)) << strError;
    EXPECT_TRUE(inventoryDb.Open(kHome + "/demo/demo_inventory_v4.db", strError, CMDaoDatabase::OpenMode::ReadOnly))
        << strError;
    ScriptedInteraction ui;
    CalculationEngine engine(CalcVariant::Nfr, inventoryDb, auxDb, strProgramDir, ui);
    // Because of the short-circuit, Calculate runs only after LoadReferenceLists succeeds.
    if (!engine.LoadReferenceLists() || !engine.Calculate()) {
        ADD_FAILURE() << "the NFR calculation of the demo failed";
        // An empty map reaches the caller, whose ASSERT_FALSE on it stops that test.
        return totals;
    }
    for (const char* pszTable : {"1A", "1B", "2B", "2D"}) {
        const auto form = MakeTableForm(pszTable, SourceOf(engine), auxDb, inventoryDb, strProgramDir, ui);
        // The flag is cleared before InitForm, and the form is then calculated by the explicit
        // call below.
        form->m_bAutoRun = false;
        if (!form->InitForm() || !form->Calculate()) {
            ADD_FAILURE() << "table " << pszTable;
            continue;
        }
        const CMGridModel& grid = form->Grid();
        // A table whose first workbook column is 2 is treated as a fuel table. Its total takes
        // every row outside the TM memo rows; other tables take only the one-character sector
        // rows.
        const bool bFuel = FirstWorkbookColumn(pszTable) == 2;
        for (int c = FirstWorkbookColumn(pszTable); c <= grid.ColumnCount(); ++c) {
            std::string strTitle = grid.GetColumn(c)->m_strTitle;
            // Cutting at the last " [" drops the unit, so "NOx (as NO2) [Gg]" becomes "NOx (as
            // NO2)", matching the workbook header the script prints. A title without " [" stays
            // whole, because substr(0, npos) takes everything.
            strTitle = strTitle.substr(0, strTitle.rfind(" ["));
            // operator[] creates both keys even when no row adds to them. A column holding only
            // notation keys still yields a total of 0, which the script also prints as a sum of
            // zeros.
            double& dTotal = totals[std::string(pszTable) + "|" + strTitle + "|total"];
            double& dMemo = totals[std::string(pszTable) + "|" + strTitle + "|memo"];
            for (int r = 0; r < grid.RowCount(); ++r) {
                const std::string strCode = grid.GetCellText(r, 1);
                // A cell with no exported number adds 0, like the script's lambda for text cells.
                const double dValue = ExportedCellNumber(grid, r, c).value_or(0.0);
                // In 1A, row "1" adds to the total, "1A1a" adds nothing because its code is longer
                // than one character, and "M" and "11" go to the memo. In 2B, a row "TM1" goes to
                // the memo and every other row to the total.
                const bool bMemo = bFuel ? strCode.rfind("TM", 0) == 0 : strCode == "M" || strCode == "11";
                if (bMemo)
                    dMemo += dValue;
                else if (bFuel || (strCode.size() == 1 && strCode[0] >= '1' && strCode[0] <= '7'))
                    dTotal += dValue;
            }
        }
    }
    return totals;
}

TEST(ExportCliTest, NfrWorkbookDataRowsAddUpToTheNationalTotalsOfTheTables)
{
    TempDir dir;
    const std::string strBook = dir.File("nfr.xlsx");
    const CommandResult result = Cli("nfr-xlsx --out " + ShellQuote(strBook));
    ASSERT_EQ(result.m_nStatus, 0) << result.m_strErr;
    EXPECT_EQ(result.m_strErr, "");
    // The temporary directory is passed as the engine's and forms' program directory.
    const std::map<std::string, double> expected = DemoNfrTotals(dir.Path());
    ASSERT_FALSE(expected.empty());

    // Every value column of every table sheet: the sum of the rows above the total row, and of
    // the rows below the memo title.
    const CommandResult sums = RunPython("path = " + PyText(strBook) + "\n" + R"PY(
import openpyxl
wb = openpyxl.load_workbook(path)
for name in ["Table IV 1A", "Table IV 1B", "Table IV 2B", "Table IV 2D"]:
    ws = wb[name]
    total = next(r for r in range(6, ws.max_row + 1) if ws.cell(r, 1).value is None)
    memo = [r for r in range(total + 1, ws.max_row + 1) if ws.cell(r, 1).value and ws.cell(r, 2).value]
    for col in range(3, ws.max_column + 1):
        cells = [ws.cell(r, col).value for r in range(6, total)]
        if any(isinstance(v, str) and v.startswith("=") for v in cells):
            continue  # a formula column
        # A notation key (text) stands for no number.
        value = lambda r: ws.cell(r, col).value if isinstance(ws.cell(r, col).value, (int, float)) else 0.0
        numbers = lambda rows: repr(sum(value(r) for r in rows))
        print("%s|%s|total=%s" % (name[9:], ws.cell(4, col).value, numbers(range(6, total))))
        print("%s|%s|memo=%s" % (name[9:], ws.cell(4, col).value, numbers(memo)))
)PY");
    ASSERT_EQ(sums.m_nStatus, 0) << sums.m_strOut << sums.m_strErr;
    std::map<std::string, double> written;
    for (size_t nStart = 0, nEnd; (nEnd = sums.m_strOut.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1) {
        const std::string strLine = sums.m_strOut.substr(nStart, nEnd - nStart);
        // The key is the text before the first '=', and the number is parsed from the text after
        // it.
        written[strLine.substr(0, strLine.find('='))] = std::stod(strLine.substr(strLine.find('=') + 1));
    }
    // Every column of the tables is in the workbook, and the workbook has no column of its own.
    for (const auto& [strKey, dTotal] : expected) {
        const auto found = written.find(strKey);
        ASSERT_NE(found, written.end()) << strKey << " has no column in the workbook";
        // The tolerance is relative to the expected value. When that value is 0 the tolerance is 0
        // too, so the workbook column must sum to exactly 0.
        EXPECT_NEAR(found->second, dTotal, std::fabs(dTotal) * 1e-9) << strKey;
    }
    // Every expected key found plus equal sizes means the two key sets are identical.
    EXPECT_EQ(written.size(), expected.size());
    // The numbers the issue was about: NOx 64.16 Gg, Pb 30.16 t, Table IV 2B 155,650 TJ.
    EXPECT_NEAR(written["1A|NOx (as NO2)|total"], 64.16, 0.005);
    EXPECT_NEAR(written["1B|Pb|total"], 30.17, 0.01);
    double dStationary = 0.0;
    // Every total of table 2B is added up across its columns, 155,650 TJ in all.
    for (const auto& [strKey, dValue] : written)
        if (strKey.rfind("2B|", 0) == 0 && strKey.find("|total") != std::string::npos)
            dStationary += dValue;
    EXPECT_NEAR(dStationary, 155650.0, 1e-6);

    // The cover names the inventory's country and year, the date of the fill and the version.
    const CommandResult cover = RunPython("path = " + PyText(strBook) + "\n" + R"PY(
import openpyxl
ws = openpyxl.load_workbook(path)["Cover"]
print("|".join(str(ws.cell(r, 2).value) for r in range(4, 9)))
)PY");
    ASSERT_EQ(cover.m_nStatus, 0) << cover.m_strErr;
    std::vector<std::string> fields;
    // Fields end at '|' or '\n'. Without a final newline the fifth field would never be pushed,
    // and the size check would fail.
    for (size_t nStart = 0, nEnd;; nStart = nEnd + 1) {
        nEnd = cover.m_strOut.find_first_of("|\n", nStart);
        if (nEnd == std::string::npos)
            break;
        fields.push_back(cover.m_strOut.substr(nStart, nEnd - nStart));
    }
    ASSERT_EQ(fields.size(), 5u) << cover.m_strOut;
    EXPECT_EQ(fields[0], "Valdoria");
    EXPECT_EQ(fields[1], "2024");
    EXPECT_TRUE(std::regex_match(fields[2], std::regex(R"(\d{4}-\d{2}-\d{2})"))) << fields[2];
    // The version cell must equal what --version prints after "vesk-cli ".
    EXPECT_EQ("vesk-cli " + fields[3] + "\n", RunCommand(ShellQuote(kCli) + " --version").m_strOut);
    // An empty cell arrives as the text None.
    EXPECT_EQ(fields[4], "None");  // the contact is the user's
}

// The field of a CSV line (no quoted commas before it), counted from 0.
std::string Field(const std::string& strLine, int nIndex)
{
    // Each pass moves past the next comma. Field("1A1c,10,418.56,0.00,0.00", 3) steps to index 5,
    // then 8, then 15 and returns "0.00". For the last field, find gives npos and substr takes the
    // rest of the line.
    size_t nStart = 0;
    for (int i = 0; i < nIndex; ++i)
        nStart = strLine.find(',', nStart) + 1;
    return strLine.substr(nStart, strLine.find(',', nStart) - nStart);
}

std::string LineStarting(const std::vector<std::string>& lines, const std::string& strStart)
{
    // Returns the first line with the given prefix. The empty result makes the field checks below
    // fail.
    for (const auto& strLine : lines)
        if (strLine.rfind(strStart, 0) == 0)
            return strLine;
    return {};
}

TEST(ExportCliTest, SmallDemoEmissionsAreSubmittedAsComputed)
{
    // 1A1c (SNAP 010406): 3 600 000 GJ at 1 g/GJ CH4 and 0.1 g/GJ N2O is 3.6 t and 0.36 t,
    // which table 1s shows as 0.00 Gg.
    const std::string strLine = LineStarting(Lines(Cli("table --table 1s --display").m_strOut), "1A1c,");
    // Fields 3 and 4 are expected to be the display cells of CH4 and N2O.
    EXPECT_EQ(Field(strLine, 3), "0.00") << strLine;
    EXPECT_EQ(Field(strLine, 4), "0.00") << strLine;
    TempDir dir;
    const std::string strXmlPath = dir.File("crf.xml");
    ASSERT_EQ(Cli("crf-xml --tables 1s --out " + ShellQuote(strXmlPath)).m_nStatus, 0);
    const std::string strXml = ReadFile(strXmlPath);
    // 3,600,000 GJ × 1 g/GJ = 3.6 t = 0.0036 Gg, and 0.1 g/GJ gives 0.00036 Gg. The 1e-9 relative
    // tolerance shows the XML carries the computed value, not the displayed 0.00.
    for (const auto& [strGas, dExpected] : {std::pair<std::string, double>{"CH4", 0.0036}, {"N2O", 0.00036}}) {
        const size_t nRecord = strXml.find("Category=\"1.A.1.c Manufacture of solid fuels and other energy industries\" "
                                           "Measure=\"Emissions\" Parameter=\"\" Gas=\"" + strGas + "\"");
        ASSERT_NE(nRecord, std::string::npos) << strGas;
        // The search starts at the matched record, so it takes the first DValue after that
        // variable's attributes; 8 is the length of DValue=".
        const size_t nValue = strXml.find("DValue=\"", nRecord) + 8;
        const std::string strValue = strXml.substr(nValue, strXml.find('"', nValue) - nValue);
        EXPECT_NEAR(std::stod(strValue), dExpected, dExpected * 1e-9) << strGas << ": " << strValue;
    }

    // Cd of 1A1a: 40.2 kg of the power plants and 3.6 kg of the area boilers, 0.0438 t; table 1B
    // shows 0.04, the workbook cell holds the computed value.
    const std::string strCd = LineStarting(Lines(Cli("table --table 1B --display").m_strOut), "1A1a,");
    // 40.2 kg + 3.6 kg = 43.8 kg = 0.0438 t, which the grid rounds to 0.04.
    EXPECT_EQ(Field(strCd, 3), "0.04") << strCd;
    const std::string strBook = dir.File("nfr.xlsx");
    // --tables 1B has the workbook filled from table 1B alone.
    ASSERT_EQ(Cli("nfr-xlsx --tables 1B --out " + ShellQuote(strBook)).m_nStatus, 0);
    WriteFile(dir.File("check.py"), "import openpyxl\nws = openpyxl.load_workbook(" + ShellQuote(strBook) +
                                        ")['Table IV 1B']\nprint(ws['A6'].value, repr(ws['D6'].value))\n");
    const CommandResult check = RunCommand("/usr/bin/python3 " + ShellQuote(dir.File("check.py")));
    ASSERT_EQ(check.m_nStatus, 0) << check.m_strErr;
    ASSERT_EQ(check.m_strOut.rfind("1 A 1 a ", 0), 0u) << check.m_strOut;
    // The number starts after "1 A 1 a ", eight characters. The script printed it with repr, so
    // the full precision reaches stod.
    EXPECT_NEAR(std::stod(check.m_strOut.substr(8)), 0.0438, 0.0438 * 1e-9) << check.m_strOut;
}

}  // namespace

namespace {

bool IsFifo(const std::string& strPath)
{
    // symlink_status looks at the path itself, so a link to a FIFO does not count.
    return std::filesystem::is_fifo(std::filesystem::symlink_status(strPath));
}

// crf-xml --existing and nfr-xlsx --out against targets the writer must not replace or cut.
TEST(ExportCliTest, OddTargetsAreRefusedAndAFailedWriteLeavesTheOldFile)
{
    TempDir dir;
    ASSERT_EQ(Cli("crf-xml --tables 1s --out " + ShellQuote(dir.File("crf.xml"))).m_nStatus, 0);
    ASSERT_EQ(Cli("nfr-xlsx --out " + ShellQuote(dir.File("nfr.xlsx"))).m_nStatus, 0);
    const std::string strXml = ReadFile(dir.File("crf.xml"));
    const std::string strBook = ReadFile(dir.File("nfr.xlsx"));
    // The FIFO and the two read-only copies are the odd targets.
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
    WriteFile(dir.File("ro.xml"), strXml);
    WriteFile(dir.File("ro.xlsx"), strBook);
    ASSERT_EQ(chmod(dir.File("ro.xml").c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.File("ro.xlsx").c_str(), 0444), 0);

    // crf-xml runs with --existing, which merges into its target, while nfr-xlsx writes its target
    // afresh. Both must refuse the same kinds of path.
    const std::vector<std::string> commands = {"crf-xml --existing --tables 1s --out ", "nfr-xlsx --out "};
    for (const std::string& strCommand : commands) {
        const bool bXml = strCommand.rfind("crf-xml", 0) == 0;
        // A FIFO: refused at once (never opened, so nothing blocks) and still a FIFO.
        CommandResult result = Cli(strCommand + ShellQuote(dir.File("fifo")));
        // Status 1 separates a refused target from a usage error.
        EXPECT_EQ(result.m_nStatus, 1) << strCommand;
        EXPECT_NE(result.m_strErr.find(dir.File("fifo") + " is not a regular file"), std::string::npos) << result.m_strErr;
        EXPECT_TRUE(IsFifo(dir.File("fifo")));
        // A read-only file: refused and unchanged.
        const std::string strReadOnly = dir.File(bXml ? "ro.xml" : "ro.xlsx");
        result = Cli(strCommand + ShellQuote(strReadOnly));
        EXPECT_EQ(result.m_nStatus, 1) << strCommand;
        EXPECT_NE(result.m_strErr.find(strReadOnly + " is read-only"), std::string::npos) << result.m_strErr;
        // The read-only copy must be identical byte for byte, and no success line may appear.
        EXPECT_EQ(ReadFile(strReadOnly), bXml ? strXml : strBook);
        EXPECT_EQ(result.m_strErr.find("successful"), std::string::npos) << result.m_strErr;
    }

    // A symbolic link: the file it names is written, the link stays a link.
    std::filesystem::create_directory(dir.File("real"));
    WriteFile(dir.File("real/crf.xml"), strXml);
    // The relative target resolves against the link's directory, so it names real/crf.xml.
    std::filesystem::create_symlink("real/crf.xml", dir.File("link.xml"));
    ASSERT_EQ(Cli("crf-xml --existing --tables 2s --out " + ShellQuote(dir.File("link.xml"))).m_nStatus, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.xml")));
    // The file grows because the 2s records are merged into the existing 1s records.
    EXPECT_GT(ReadFile(dir.File("real/crf.xml")).size(), strXml.size());
    // real/nfr.xlsx does not exist yet. The link dangles, so the writer must create the file it
    // names and leave the link in place.
    std::filesystem::create_symlink("real/nfr.xlsx", dir.File("link.xlsx"));
    ASSERT_EQ(Cli("nfr-xlsx --out " + ShellQuote(dir.File("link.xlsx"))).m_nStatus, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.xlsx")));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.File("real/nfr.xlsx")));
    // Only the two target files are in real, so the writes left no other entry behind.
    EXPECT_EQ(DirectoryEntries(dir.File("real")), (std::vector<std::string>{"crf.xml", "nfr.xlsx"}));

    // A file-size limit below the new file's size (SIGXFSZ ignored, so writes fail with
    // EFBIG): the command fails, says why, and the old file is whole.
    const std::string strLimited = "ulimit -f 4; trap '' XFSZ; ";
    const CommandResult xml = RunCommand(strLimited + ShellQuote(kCli) + " --home " + ShellQuote(kHome) + " --inventory " +
                                         ShellQuote(kHome + "/demo/demo_inventory_v4.db") +
                                         " crf-xml --existing --tables 1s,2s,3s,4s --out " + ShellQuote(dir.File("crf.xml")));
    EXPECT_EQ(xml.m_nStatus, 1) << xml.m_strErr;
    EXPECT_NE(xml.m_strErr.find("File too large"), std::string::npos) << xml.m_strErr;
    EXPECT_EQ(xml.m_strErr.find("successful"), std::string::npos) << xml.m_strErr;
    // The old file must be unchanged after the failed merge.
    EXPECT_EQ(ReadFile(dir.File("crf.xml")), strXml);
    const CommandResult book = RunCommand(strLimited + ShellQuote(kCli) + " --home " + ShellQuote(kHome) + " --inventory " +
                                          ShellQuote(kHome + "/demo/demo_inventory_v4.db") + " nfr-xlsx --out " +
                                          ShellQuote(dir.File("nfr.xlsx")));
    EXPECT_EQ(book.m_nStatus, 1) << book.m_strErr;
    EXPECT_EQ(ReadFile(dir.File("nfr.xlsx")), strBook);
    // The directory must hold only the entries made above, with nothing added by the failed
    // writes.
    EXPECT_EQ(DirectoryEntries(dir.Path()), (std::vector<std::string>{"crf.xml", "fifo", "link.xlsx", "link.xml", "nfr.xlsx",
                                                                       "real", "ro.xlsx", "ro.xml"}));
}

}  // namespace

namespace {

TEST(ExplainCliTest, TreeCsvAndErrors)
{
    // The column is given without its unit, and the tree's first line names it with its unit.
    const CommandResult tree = Cli("explain --table 1s --category 1A1c --column CO2");
    ASSERT_EQ(tree.m_nStatus, 0) << tree.m_strErr;
    EXPECT_EQ(tree.m_strOut.substr(0, tree.m_strOut.find('\n')), "Table 1s, category 1A1c, column CO2 [Gg]: 418.56 Gg");
    // Deeper tree levels are indented by two more spaces each.
    EXPECT_NE(tree.m_strOut.find("\n  SNAP 010406  418.56 Gg  100.0 %  SNAP_link 010406 -> 1A1c"), std::string::npos)
        << tree.m_strOut;
    EXPECT_NE(tree.m_strOut.find("\n    Plant ST01 part CO1  418.56 Gg  100.0 %"), std::string::npos) << tree.m_strOut;

    TempDir dir;
    const std::string strCsv = dir.File("sources.csv");
    // The column is given with its unit, in shell quotes. With --csv the tree goes to the file and
    // standard output stays empty.
    const CommandResult csv = Cli("explain --table 1s --category 1A1c --column 'CO2 [Gg]' --csv " + ShellQuote(strCsv));
    ASSERT_EQ(csv.m_nStatus, 0) << csv.m_strErr;
    EXPECT_EQ(csv.m_strOut, "");
    const auto lines = Lines(ReadFile(strCsv));
    // A header and two source rows, each ended by CRLF.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Level 1,Level 2,Level 3,Value,Unit,Share %,Detail");
    // 106.56 / 418.56 = 0.2546, printed as 25.5 %.
    EXPECT_EQ(lines[1].rfind("SNAP 010406,Plant ST01 part CO1,Activity 010406 fuel 30501,106.56,Gg,25.5,rate 2400000 GJ", 0), 0u)
        << lines[1];

    struct Case {
        const char* m_pszArguments;
        const char* m_pszError;
    };
    // Each error is checked as a prefix, since a message such as the column list goes on past the
    // expected text. Every case must exit with status 2.
    for (const Case& test : {
             Case{"explain --table 1s --category 1A1c", "vesk-cli: explain needs --table ID, --category CODE and --column TITLE\n"},
             Case{"explain --table 9Z --category 1A1c --column CO2",
                  "vesk-cli: unknown table \"9Z\": explain needs a CRF, CRF fuel, NFR or NFR fuel table id\n"},
             Case{"explain --table 1s --category 9Z9 --column CO2", "vesk-cli: table 1s has no category \"9Z9\"\n"},
             Case{"explain --table 1s --category 1A1c --column XYZ", "vesk-cli: table 1s has no number column \"XYZ\" (columns: Rate"},
         }) {
        const CommandResult result = Cli(test.m_pszArguments);
        EXPECT_EQ(result.m_nStatus, 2) << test.m_pszArguments;
        EXPECT_EQ(result.m_strErr.rfind(test.m_pszError, 0), 0u) << result.m_strErr;
    }
}

}  // namespace

namespace {

// The program home and the demo inventory copied, so that a case can spoil either.
class SpoiledHome {
public:
    // Only Kestrova_III.db, ExcelDir and the demo inventory are copied. Each instance owns its own
    // TempDir, so a spoiled copy never reaches the shared home or another case.
    SpoiledHome()
    {
        std::filesystem::create_directory(m_dir.File("home"));
        std::filesystem::copy_file(kHome + "/Kestrova_III.db", m_dir.File("home/Kestrova_III.db"));
        std::filesystem::copy(kHome + "/ExcelDir", m_dir.File("home/ExcelDir"), std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(kHome + "/demo/demo_inventory_v4.db", m_dir.File("inventory.db"));
    }
    // Runs SQL on a copied database file with the sqlite3 shell.
    void Spoil(const std::string& strFile, const std::string& strSql)
    {
        // Empty SQL is skipped, which lets a case spoil just one of the two databases.
        if (strSql.empty())
            return;
        // The whole script is passed as one quoted argument. A failing ASSERT here leaves only
        // Spoil, and the calling test goes on with the failure recorded.
        const CommandResult result = RunCommand("sqlite3 " + ShellQuote(m_dir.File(strFile)) + " " + ShellQuote(strSql));
        ASSERT_EQ(result.m_nStatus, 0) << result.m_strErr;
    }
    CommandResult Cli(const std::string& strArguments)
    {
        return RunCommand(ShellQuote(kCli) + " --home " + ShellQuote(m_dir.File("home")) + " --inventory " +
                          ShellQuote(m_dir.File("inventory.db")) + " " + strArguments);
    }

    // The copies live as long as this directory.
    TempDir m_dir;
};

TEST(SpoiledHomeTest, UnfitRootDataOrYearStopsTheExportAndWritesNothing)
{
    const struct {
        const char* m_pszName;
        const char* m_pszAuxSql;
        const char* m_pszInventorySql;
        const char* m_pszCommand;  // writes OUT
        // The command's OUT is replaced by a path inside the copy.
        const char* m_pszMessage;  // a line of standard error, AUX standing for the auxiliary database
    } cases[] = {
        {"empty SNAP_link", "DELETE FROM SNAP_link", "", "table --table 1s --csv OUT",
         "Error: Table SNAP_link of the auxiliary database AUX holds no rows; the root data is incomplete."},
        {"a share that is a word", "UPDATE SNAP_link SET contrib = 'half' WHERE snap_id = '010101'", "",
         "crf-xml --tables 1s,2s --out OUT",
         "Error: Value 'half' of contrib in table SNAP_link (snap_id '010101', pol_id '') of the auxiliary database AUX "
         "is not a number."},
        {"a coefficient that is a word", "UPDATE Koefs SET kvalue = 'six'", "", "calc --form crf --csv OUT",
         "Error: Value 'six' of kvalue in table Koefs (name 'NMVOC') of the auxiliary database AUX is not a number."},
        {"pollutant link kind that is a word", "UPDATE Pol_link SET koef = 'x' WHERE pol_id = '001'", "",
         "table --table 1s --csv OUT",
         "Error: Value 'x' of koef in table Pol_link (pol_id '001', vesk_pol_id 'SO2') of the auxiliary database AUX is "
         "not a number."},
        {"missing category table", "DROP TABLE VESK", "", "crf-xml --tables 1s --out OUT",
         "Error: Table VESK is missing from the auxiliary database AUX."},
        {"missing fuel rows", "DROP TABLE CRF_fuel_1a", "", "crf-xml --tables 1Aa --out OUT",
         "Error: Table CRF_fuel_1a is missing from the auxiliary database AUX."},
        {"empty NFR links of the second table", "DELETE FROM NFRtoNapfueLink", "", "nfr-xlsx --tables 1A,2B --out OUT",
         "Error: Table NFRtoNapfueLink of the auxiliary database AUX holds no rows; the root data is incomplete."},
        {"no CRF XML records", "DELETE FROM XML_variable_and_unit", "", "crf-xml --tables 1s --out OUT",
         "Error: Table XML_variable_and_unit of the auxiliary database AUX holds no rows; the root data is incomplete."},
        {"no inventory year", "", "DELETE FROM Strings WHERE name = 'CY'", "crf-xml --tables 1s --out OUT",
         "Error: The inventory database has no inventory year: table Strings has no row CY. The inventory year must be a "
         "year of four digits; correct row CY of table Strings of the inventory database. Nothing was exported."},
        {"inventory year NULL", "", "UPDATE Strings SET texts = NULL WHERE name = 'CY'", "crf-xml --tables 1Aa --out OUT",
         "Error: The inventory year (row CY of table Strings) is empty or NULL. The inventory year must be a year of four "
         "digits; correct row CY of table Strings of the inventory database. Nothing was exported."},
        {"inventory year not a year", "", "UPDATE Strings SET texts = '20x4' WHERE name = 'CY'",
         "crf-xml --tables 1s --out OUT",
         "Error: The inventory year (row CY of table Strings) is '20x4', not a year. The inventory year must be a year of "
         "four digits; correct row CY of table Strings of the inventory database. Nothing was exported."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        // A fresh copy for each case keeps spoils from adding up.
        SpoiledHome home;
        home.Spoil("home/Kestrova_III.db", c.m_pszAuxSql);
        home.Spoil("inventory.db", c.m_pszInventorySql);
        std::string strCommand = c.m_pszCommand;
        const std::string strOut = home.m_dir.File("out");
        // Only the first OUT is replaced; each command holds exactly one.
        strCommand.replace(strCommand.find("OUT"), 3, ShellQuote(strOut));
        const CommandResult result = home.Cli(strCommand);
        EXPECT_EQ(result.m_nStatus, 1) << result.m_strErr;
        std::string strMessage = c.m_pszMessage;
        // Only the first AUX is replaced, and each message holds it at most once.
        if (const size_t nAux = strMessage.find("AUX"); nAux != std::string::npos)
            strMessage.replace(nAux, 3, home.m_dir.File("home/Kestrova_III.db"));
        // The trailing newline makes the message match to the end of a line. Neither the output
        // file nor any standard output may appear.
        EXPECT_NE(result.m_strErr.find(strMessage + "\n"), std::string::npos) << result.m_strErr;
        EXPECT_FALSE(std::filesystem::exists(strOut));
        EXPECT_EQ(result.m_strOut, "");
    }
}

TEST(SpoiledHomeTest, APlantListedTwiceStopsTheCalculation)
{
    // The demo inventory's Lps_def without its key, plant PP01 in it twice.
    SpoiledHome home;
    // CREATE TABLE AS SELECT copies the columns without their constraints, so the duplicate PP01
    // row can be inserted. Table k is TEMP and ends with this sqlite3 session.
    home.Spoil("inventory.db", "CREATE TEMP TABLE k AS SELECT * FROM Lps_def; DROP TABLE Lps_def; "
                          "CREATE TABLE Lps_def AS SELECT * FROM k; INSERT INTO Lps_def SELECT * FROM Lps_def WHERE lps_id = 'PP01';");
    const CommandResult result = home.Cli("calc --form crf --csv " + ShellQuote(home.m_dir.File("out.csv")));
    EXPECT_EQ(result.m_nStatus, 1);
    // The message must be all of standard error, and the CSV must not be created.
    EXPECT_EQ(result.m_strErr, "Error: Plant PP01 is listed twice in table Lps_def. Terminate calculation.\n");
    EXPECT_FALSE(std::filesystem::exists(home.m_dir.File("out.csv")));
}

}  // namespace

namespace {

TEST(SpoiledHomeTest, AValueWithoutAWorkbookCellIsNamedAndTheWorkbookIsIncomplete)
{
    const struct {
        const char* m_pszName;
        const char* m_pszAuxSql;
        // The first line is the header with OUT in it; the rest name one unmapped value each.
        std::vector<std::string> m_lines;  // of standard error, after the first (OUT for the workbook)
    } cases[] = {
        // Grid rows 67 to 72 of 1A are 2B1 to 2C; column 4 is CO.
        {"the CO block of 2B1 to 2C", "DELETE FROM NFR_Excel WHERE table_id = '1A' AND row = 67 AND col = 4",
         {"Kestrova: The workbook OUT is incomplete: 2 values of table 1A reached no cell of it (no NFR_Excel mapping):",
          "Table 1A, 2B1, CO [Gg]: 0.035", "Table 1A, 2C, CO [Gg]: 35.2"}},
        // The three memo rows of table 2D (international aviation and shipping, domestic cruise).
        {"the memo items of table 2D", "DELETE FROM NFR_Excel WHERE table_id = '2D' AND row = 14",
         {"Kestrova: The workbook OUT is incomplete: 3 values of table 2D reached no cell of it (no NFR_Excel mapping):",
          "Table 2D, TM1, Jet kerosene [TJ]: 6500", "Table 2D, TM2, Residual fuel oil [TJ]: 3000",
          "Table 2D, TM3, Jet kerosene [TJ]: 140"}},
    };
    for (const auto& c : cases) {
        SpoiledHome home;
        home.Spoil("home/Kestrova_III.db", c.m_pszAuxSql);
        const std::string strBook = home.m_dir.File("nfr.xlsx");
        const CommandResult result = home.Cli("nfr-xlsx --out " + ShellQuote(strBook));
        EXPECT_EQ(result.m_nStatus, 1) << c.m_pszName;
        std::string strExpected;
        // strLine is a copy, so replacing OUT leaves the case data unchanged.
        for (std::string strLine : c.m_lines) {
            if (const size_t nOut = strLine.find("OUT"); nOut != std::string::npos)
                strLine.replace(nOut, 3, strBook);
            strExpected += strLine + "\n";
        }
        // Standard error must equal the header and value lines exactly, in this order.
        EXPECT_EQ(result.m_strErr, strExpected) << c.m_pszName;
        // The workbook is written all the same, with everything the mapping has room for.
        const CommandResult check = RunPython("import openpyxl\nws = openpyxl.load_workbook(" + PyText(strBook) +
                                              ")['Table IV 1A']\nassert isinstance(ws['C6'].value, float), ws['C6'].value\n");
        EXPECT_PYTHON_OK(check) << c.m_pszName;

        // The checks before submission list the same values.
        const CommandResult checks = home.Cli("check");
        // The values are searched only from the submission section onward.
        const size_t nSection = checks.m_strOut.find("== Submission files ==");
        ASSERT_NE(nSection, std::string::npos) << checks.m_strOut;
        // Index 1 skips the header, so only the value lines are looked up.
        for (size_t i = 1; i < c.m_lines.size(); ++i)
            EXPECT_NE(checks.m_strOut.find(c.m_lines[i] + " reaches no cell of the NFR workbook", nSection),
                      std::string::npos)
                << c.m_pszName << ": " << c.m_lines[i] << "\n" << checks.m_strOut.substr(nSection);
    }
}

}  // namespace
