// vesk-cli calc and inventory-xml, on the demo inventory and on a small inventory of ours.

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "CalcFixture.h"

namespace {

// Path of the command-line program, fixed when this test is compiled.
const std::string kCli = VESK_CLI_PATH;

class CalcCliTest : public CalcFixture {
protected:
    // Runs vesk-cli with our database files as its program home.
    CommandResult Cli(const std::string& strArguments)
    {
        // Every run gets the test directory as --home and its inventory.db as --inventory, placed
        // after the caller's arguments. Paths are shell-quoted because RunCommand takes one
        // command line.
        OpenDatabases();
        return RunCommand(ShellQuote(kCli) + " --home " + ShellQuote(m_dir.Path()) + " " + strArguments
                          + " --inventory " + ShellQuote(m_dir.File("inventory.db")));
    }
};

// SO2 is 1 x 1.0 at 0101 plus 5 x 1.0 at 010101, giving 6 for SNAP 01. NMVOC is 1 x 2.0 = 2 at
// 060101.
constexpr const char* kRows = R"SQL(
INSERT INTO Act_area VALUES ('0101', 1, '', '', 4), ('010101', 2, '', '', 4), ('060101', 2, '', '', 4);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES
  ('0101', 1, '', '', 'XA', 0, 1), ('010101', 2, '', '', 'XA', 0, 5), ('060101', 2, '', '', 'XA', 0, 1);
INSERT INTO Emfa_asz VALUES ('0101', 1, '', '', '001', 1.0, 1), ('010101', 2, '', '', '001', 1.0, 1),
  ('060101', 2, '', '', '003', 2.0, 1);
)SQL";

TEST_F(CalcCliTest, CalcWritesTheResultGridAsCsv)
{
    m_strInventoryRows += kRows;
    // The numbers behind the cells: CO2 is the computed 4.3999999999999995, which the grid shows as 4.40.
    const CommandResult crf = Cli("calc --form crf");
    EXPECT_EQ(crf.m_nStatus, 0) << crf.m_strErr;
    EXPECT_EQ(crf.m_strErr, "");
    // These rows are the same in the raw and the --display output, so both checks share them. In
    // the CRF grid, cells with nothing booked stay empty rather than showing 0.
    const std::string strRows = "01,6,,,\r\n"
                                "0101,1,,,\r\n"
                                "010101,5,,,\r\n"
                                "010102,,,,\r\n";
    EXPECT_EQ(crf.m_strOut,
              "SNAP,SO2 [t],NOx [t],NMVOC [t],CO2 [t]\r\n"
              "Total:,6,0,2,4.3999999999999995\r\n" + strRows +
              "06,,,2,4.3999999999999995\r\n"
              "0601,,,,0\r\n"
              "060101,,,2,4.3999999999999995\r\n"
              "09,,,,\r\n"
              "0902,,,,\r\n"
              "090201,,,,\r\n");
    // --display: the grid's text.
    const CommandResult shown = Cli("calc --form crf --display");
    EXPECT_EQ(shown.m_nStatus, 0) << shown.m_strErr;
    EXPECT_EQ(shown.m_strOut,
              "SNAP,SO2 [t],NOx [t],NMVOC [t],CO2 [t]\r\n"
              "Total:,6,0,2,4.40\r\n" + strRows +
              "06,,,2,4.40\r\n"
              "0601,,,,0\r\n"
              "060101,,,2,4.40\r\n"
              "09,,,,\r\n"
              "0902,,,,\r\n"
              "090201,,,,\r\n");

    // With --csv nothing is written to standard output. The file is compared only up to the "06 -
    // " row, and this form labels rows with names and writes 0 for empty cells.
    const CommandResult nfr = Cli("calc --form nfr --csv " + ShellQuote(m_dir.File("nfr.csv")));
    EXPECT_EQ(nfr.m_nStatus, 0) << nfr.m_strErr;
    EXPECT_EQ(nfr.m_strOut, "");
    const std::string strCsv = ReadFile(m_dir.File("nfr.csv"));
    EXPECT_EQ(strCsv.substr(0, strCsv.find("06 - ")),
              "SNAP,SO2 [t],NOx [t],NMVOC [t],CO2 [t]\r\n"
              "Total:,6,0,2,0\r\n"
              "01 - Energy,6,0,0,0\r\n"
              "0101 - Public power,6,0,0,0\r\n"
              "010101 - Large boilers,5,0,0,0\r\n"
              "010102 - Small boilers,0,0,0,0\r\n");

    const CommandResult fuel = Cli("calc --form fuel");
    EXPECT_EQ(fuel.m_nStatus, 0) << fuel.m_strErr;
    // The fuel form has no Total line; its first row, SNAP 01, is compared up to the 0101 row.
    EXPECT_EQ(fuel.m_strOut.substr(0, fuel.m_strOut.find("\r\n0101,")), "SNAP,SO2 [t],NOx [t],NMVOC [t],CO2 [t]\r\n01,0,0,0,0");
}

TEST_F(CalcCliTest, ContinueQuestionsAreAnsweredNoUnlessYesToAll)
{
    m_strInventoryRows += kRows;
    // An EF unit that UConvert cannot turn into tonnes makes the calculation ask whether to
    // continue.
    m_strInventoryRows += "UPDATE Emfa_asz SET uni_id = 9 WHERE snap_id = '010101';";
    const CommandResult stopped = Cli("calc --form crf");
    EXPECT_EQ(stopped.m_nStatus, 1);
    EXPECT_EQ(stopped.m_strOut, "");
    // Without --yes-to-all the question is answered No: exit 1, nothing on standard output, and
    // the question on standard error ending in "[No]".
    EXPECT_EQ(stopped.m_strErr, "Continue?: For  EF 010101   No conversion Mg : t . [No]\n");

    const CommandResult yes = Cli("calc --form crf --yes-to-all");
    EXPECT_EQ(yes.m_nStatus, 0) << yes.m_strErr;
    // When the question is answered yes, the unconvertible EF gives 010101 an SO2 of 0 instead of
    // 5.
    EXPECT_NE(yes.m_strOut.find("\r\n010101,0,,,\r\n"), std::string::npos) << yes.m_strOut;
    EXPECT_NE(Log().find("For  EF 010101   No conversion Mg : t .\n"), std::string::npos);
}

TEST_F(CalcCliTest, InventoryXmlIsWellFormed)
{
    m_strInventoryRows += kRows;
    const std::string strXml = m_dir.File("inventory.xml");
    const CommandResult result = Cli("inventory-xml --out " + ShellQuote(strXml));
    EXPECT_EQ(result.m_nStatus, 0) << result.m_strErr;
    // The value for 0101 and 001 is 6, the 1 at 0101 plus the 5 at 010101, written with six
    // decimals.
    EXPECT_NE(ReadFile(strXml).find("\t<snap id='0101'>\r\n\t<pol id='001'>\r\n\t\t<val> 6.000000 </val>\r\n"),
              std::string::npos);
    const CommandResult lint = RunCommand("xmllint --noout " + ShellQuote(strXml));
    EXPECT_EQ(lint.m_nStatus, 0) << lint.m_strErr;

    const CommandResult unwritable = Cli("inventory-xml --out " + ShellQuote(m_dir.File("no/dir/x.xml")));
    EXPECT_EQ(unwritable.m_nStatus, 1);
    EXPECT_NE(unwritable.m_strErr.find("Can't write " + m_dir.File("no/dir/x.xml")), std::string::npos)
        << unwritable.m_strErr;

    // An inventory without SNAP codes: exit 1, and the file at --out is not touched.
    WriteFile(m_dir.File("old.xml"), "last year");
    for (const char* pszTable : {"Emfa_asz", "As_rates", "Act_area", "Snap", "Snapsbgr", "Snapgrp"})
        ExecInventory(std::string("DELETE FROM ") + pszTable);
    // With the SNAP tables emptied there is nothing to write, so the command exits 1 and "old.xml"
    // keeps its text.
    const CommandResult empty = Cli("inventory-xml --out " + ShellQuote(m_dir.File("old.xml")));
    EXPECT_EQ(empty.m_nStatus, 1) << empty.m_strErr;
    EXPECT_NE(empty.m_strErr.find("nothing to write"), std::string::npos) << empty.m_strErr;
    EXPECT_EQ(ReadFile(m_dir.File("old.xml")), "last year");
}

// A calculation that stops says why on standard error, whatever stopped it, and writes nothing.
TEST_F(CalcCliTest, EveryStopSaysWhyOnStandardError)
{
    const struct {
        const char* m_pszSql;
        const char* m_pszReason;
    } stops[] = {
        {"UPDATE As_rates SET nuts_id = 'XB' WHERE snap_id = '010101'", "Unknown NUTS XB for activity rate."},
        {"UPDATE As_rates SET lev_nuts = 7 WHERE snap_id = '010101'", "Unknown NUTS XA level 7 for activity rate 010101  ."},
        {"INSERT INTO Lps_def (lps_id, lps_name, nuts3_id) VALUES ('P1', 'Plant 1', NULL);"
         "INSERT INTO Lps_parts (lps_id, part_id, snap_id, lev_snap) VALUES ('P1', '1', '010102', 2)",
         "Unknown NUTS  for PS P1."},
        // A NULL code is named as the empty code it reads as, never as the code of another row.
        {"CREATE TABLE t AS SELECT * FROM Emfa_asz; DROP TABLE Emfa_asz; ALTER TABLE t RENAME TO Emfa_asz;"
         "UPDATE Emfa_asz SET pol_id = NULL WHERE snap_id = '010101'",
         "Unkmown pollutant  for EF."},
        {"UPDATE Emfa_asz SET emfa_val = '1,5' WHERE snap_id = '0101'",
         "Value '1,5' of emfa_val in Emfa_asz 0101 1   001 is not a number. Terminate calculation."},
    };
    for (const auto& stop : stops) {
        // Each case rebuilds the rows from scratch, so only its own SQL spoils them.
        m_strInventoryRows = std::string(BaseInventoryRows()) + kRows + stop.m_pszSql + ";";
        Reset();
        const CommandResult calc = Cli("calc --form crf");
        EXPECT_EQ(calc.m_nStatus, 1) << stop.m_pszSql;
        EXPECT_EQ(calc.m_strOut, "");
        EXPECT_EQ(calc.m_strErr, std::string("Error: ") + stop.m_pszReason + "\n");
        EXPECT_NE(Log().find(std::string(stop.m_pszReason) + "\n"), std::string::npos) << Log();

        // The same path is used in every case and must never come to exist.
        const std::string strXml = m_dir.File("stopped.xml");
        const CommandResult xml = Cli("inventory-xml --out " + ShellQuote(strXml));
        EXPECT_EQ(xml.m_nStatus, 1);
        EXPECT_EQ(xml.m_strErr, std::string("Error: ") + stop.m_pszReason + "\n");
        EXPECT_FALSE(std::filesystem::exists(strXml));
    }
}

TEST_F(CalcCliTest, UsageErrors)
{
    // Exit 2 for each usage error: a missing form, an unknown form, --csv without a path,
    // inventory-xml without --out, and --form given to inventory-xml.
    EXPECT_EQ(Cli("calc").m_nStatus, 2);
    EXPECT_EQ(Cli("calc --form unece").m_nStatus, 2);
    EXPECT_EQ(Cli("calc --form crf --csv").m_nStatus, 2);
    EXPECT_EQ(Cli("inventory-xml").m_nStatus, 2);
    EXPECT_EQ(Cli("inventory-xml --out x.xml --form crf").m_nStatus, 2);
}

TEST(CalcCliDemoTest, AllFormsOnTheDemoInventory)
{
    // Runs the program on the demo inventory under the program home, not on rows of this test.
    const std::string strHome = KESTROVA_HOME_DIR;
    const std::string strInventory = strHome + "/demo/demo_inventory_v4.db";
    for (const char* pszForm : {"crf", "fuel", "nfr"}) {
        const CommandResult result = RunCommand(ShellQuote(kCli) + " --home " + ShellQuote(strHome) + " calc --form "
                                                + pszForm + " --inventory " + ShellQuote(strInventory));
        EXPECT_EQ(result.m_nStatus, 0) << pszForm << ": " << result.m_strErr;
        EXPECT_EQ(result.m_strOut.substr(0, 5), "SNAP,") << pszForm;
        const bool bTotal = result.m_strOut.find("\r\nTotal:,") != std::string::npos;
        // Every form but fuel must have a Total line.
        EXPECT_EQ(bTotal, std::string(pszForm) != "fuel") << pszForm;
        EXPECT_GT(std::count(result.m_strOut.begin(), result.m_strOut.end(), '\n'), 10) << pszForm;
        if (std::string(pszForm) == "crf") {  // the demo's SO2 total, every value of it read
            // The +2 skips the CRLF. The 15 characters are "Total:," and the first eight
            // characters of the SO2 value.
            EXPECT_EQ(result.m_strOut.substr(result.m_strOut.find("\r\nTotal:,") + 2, 15), "Total:,60343.27")
                << result.m_strOut;
        }
        EXPECT_EQ(result.m_strErr, "") << pszForm;
    }
    TempDir dir;
    // The demo's XML goes to a temporary directory and must pass xmllint.
    const std::string strXml = dir.File("demo.xml");
    const CommandResult xml = RunCommand(ShellQuote(kCli) + " --home " + ShellQuote(strHome) + " inventory-xml --out "
                                         + ShellQuote(strXml) + " --inventory " + ShellQuote(strInventory));
    EXPECT_EQ(xml.m_nStatus, 0) << xml.m_strErr;
    const CommandResult lint = RunCommand("xmllint --noout " + ShellQuote(strXml));
    EXPECT_EQ(lint.m_nStatus, 0) << lint.m_strErr;
}

}  // namespace
