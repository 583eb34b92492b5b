/*
 * Runs the vesk-cli and Ravelin programs as shell commands on Access fixture files and checks
 * their exit status, their exact output and error text, and the files left on disk. Helpers build
 * quoted command lines, read fixtures, and make damaged copies by renaming a catalog entry in
 * place or by zeroing a whole page. Every test compares results against the shipped version-4 demo
 * inventory and the program home in kHome, which are only read. Tests that import into a home use
 * ImportHome, whose private copy of the auxiliary database lets them check that a refused import
 * leaves that copy byte for byte as it was.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

// Access files end to end: Ravelin upgrading a version-3 .mdb inventory, and root data in
// Access format imported as the program's auxiliary database, checked through vesk-cli.

namespace {

namespace fs = std::filesystem;

const std::string kCli = VESK_CLI_PATH;
const std::string kRavelin = RAVELIN_PATH;
const std::string kHome = KESTROVA_HOME_DIR;
// The reference inventory: its calc and table output under kHome is what converted or imported
// data must reproduce.
const std::string kDemoV4 = kHome + "/demo/demo_inventory_v4.db";

std::string Fixture(const std::string& strName)
{
    return std::string(KESTROVA_FIXTURE_DIR) + "/jet/" + strName;
}

CommandResult Cli(const std::string& strHome, const std::string& strArguments)
{
    // Every path is quoted, so temporary folders with spaces or shell characters reach the program
    // as one argument.
    return RunCommand(ShellQuote(kCli) + " --home " + ShellQuote(strHome) + " " + strArguments);
}

CommandResult Ravelin(const std::string& strSource, const std::string& strTarget)
{
    return RunCommand(ShellQuote(kRavelin) + " --convert " + ShellQuote(strSource) + " " + ShellQuote(strTarget));
}

// A copy of strSource with the bytes at nOffset replaced.
void WritePatchedCopy(const std::string& strSource, const std::string& strTarget, long nOffset, const std::string& strBytes)
{
    // This helper returns void so that ASSERT_LE can be used. If the patch would run past the end
    // of the data, the assertion returns early and no target file is written.
    std::string strData = ReadFile(strSource);
    ASSERT_LE(nOffset + strBytes.size(), strData.size());
    strData.replace(static_cast<size_t>(nOffset), strBytes.size(), strBytes);
    // The temporary stream is flushed and closed at the end of this statement, before the caller
    // runs a program on the file.
    std::ofstream(strTarget, std::ios::binary) << strData;
}

// Builds UTF-16LE text by putting a zero byte after each character, so "ab" becomes the four bytes
// 'a', 0, 'b', 0. This is correct only for ASCII input.
std::string Utf16(const std::string& strAscii)
{
    std::string s;
    for (char c : strAscii)
        s += std::string{c, '\0'};
    return s;
}

// The CSV of a calculation form or a table, which must complete.
std::string Grid(const std::string& strHome, const std::string& strInventory, const std::string& strWhat)
{
    // EXPECT is used rather than ASSERT, so a failed command still returns its output and the
    // caller's comparison reports which form or table differed.
    const auto result = Cli(strHome, strWhat + " --inventory " + ShellQuote(strInventory));
    EXPECT_EQ(result.m_nStatus, 0) << strWhat << ": " << result.m_strErr;
    EXPECT_FALSE(result.m_strOut.empty()) << strWhat;
    return result.m_strOut;
}

// The table names are passed as "table --table <name>" both to the converted inventory and to the
// reference.
const std::vector<std::string> kCrfTables = {"1s",  "1sM",  "1Aa",   "1As",   "1B1", "1B2", "1Bs", "1C",  "2",
                                             "2s",  "2IA-G", "2IICE", "2IIs1", "2IIs2", "3A-D", "3s", "4A",  "4Ba",
                                             "4Bb", "4s",   "5s",    "6A",    "6B",  "6C",  "6s"};

TEST(AccessFiles, RavelinUpgradesAVersion3AccessInventoryLikeTheVersion4Demo)
{
    TempDir dir;
    const std::string strSource = Fixture("demo_inventory_v3.mdb");
    const std::string strBefore = ReadFile(strSource);
    const std::string strTarget = dir.File("upgraded.db");

    const auto upgrade = Ravelin(strSource, strTarget);
    ASSERT_EQ(upgrade.m_nStatus, 0) << upgrade.m_strErr;
    // The expected text is compared exactly as the program writes it, spelling included.
    EXPECT_EQ(upgrade.m_strErr, "Ravelin: Conversion was successfull.\n");
    EXPECT_EQ(ReadFile(strSource), strBefore) << "the source must not be written";
    // A SQLite database file begins with the 15 bytes "SQLite format 3", so this shows the target
    // is SQLite and not a copy of the Access source.
    EXPECT_EQ(ReadFile(strTarget).substr(0, 15), "SQLite format 3");

    const auto info = Cli(kHome, "info --inventory " + ShellQuote(strTarget));
    EXPECT_EQ(info.m_nStatus, 0) << info.m_strErr;
    EXPECT_EQ(info.m_strOut, "Path: " + strTarget + "\nVersion: DATABASE-V-4\nCY: 2024\nVersion 4: yes\n");
    EXPECT_EQ(info.m_strErr, "");

    for (const char* pszForm : {"crf", "fuel"})
        EXPECT_EQ(Grid(kHome, strTarget, std::string("calc --form ") + pszForm),
                  Grid(kHome, kDemoV4, std::string("calc --form ") + pszForm))
            << pszForm;
    // The Access file keeps the 1995 GWPs of the demo's first edition; with the AR5 values the
    // shipped demo holds, every CO2 equivalent is the same.
    for (const std::string& strTable : kCrfTables)
        EXPECT_EQ(Grid(kHome, strTarget, "--gwp ar5 table --table " + strTable),
                  Grid(kHome, kDemoV4, "--gwp ar5 table --table " + strTable))
            << strTable;
}

TEST(AccessFiles, RavelinRefusesAVersion4OrDamagedAccessFileAndWritesNothing)
{
    TempDir dir;
    const auto v4 = Ravelin(Fixture("demo_inventory_v4.mdb"), dir.File("v4.db"));
    EXPECT_EQ(v4.m_nStatus, 1);
    EXPECT_EQ(v4.m_strErr, "Ravelin: Only database version 3 can be converted.\n");
    EXPECT_FALSE(fs::exists(dir.File("v4.db")));

    const std::string strTruncated = dir.File("truncated.mdb");
    // 100000 bytes is 24.4 pages of 4096 bytes, so the cut file fails the whole-page check in the
    // expected message.
    std::ofstream(strTruncated, std::ios::binary) << ReadFile(Fixture("demo_inventory_v3.mdb")).substr(0, 100000);
    const auto truncated = Ravelin(strTruncated, dir.File("t.db"));
    EXPECT_EQ(truncated.m_nStatus, 1);
    EXPECT_EQ(truncated.m_strErr, "Ravelin: Cannot open \"" + strTruncated
                                      + "\": the Access file is truncated (its size is not a whole number of "
                                        "4096-byte pages).\n");
    EXPECT_FALSE(fs::exists(dir.File("t.db")));
}

// The content of a SQLite database as SQL text, read by the sqlite3 shell.
std::string Dump(const std::string& strPath)
{
    // A text dump is compared rather than raw bytes, so two databases with the same content but a
    // different page layout are equal; -readonly keeps the shell from writing to the file.
    const auto dump = RunCommand("sqlite3 -readonly " + ShellQuote(strPath) + " .dump");
    EXPECT_EQ(dump.m_nStatus, 0) << dump.m_strErr;
    return dump.m_strOut;
}

// A program home with a copy of the shipped auxiliary database.
struct ImportHome {
    TempDir m_dir;
    // Declared after m_dir, so it is initialised after the folder exists.
    std::string m_strAux = m_dir.File("Kestrova_III.db");
    // Each ImportHome gets a fresh folder, so copy_file never finds an existing target.
    ImportHome() { fs::copy_file(kHome + "/Kestrova_III.db", m_strAux); }
    std::vector<fs::path> Files() const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(m_dir.Path()))
            files.push_back(entry.path().filename());
        // Sorting makes the order stable for comparisons. A backup "Kestrova_III-…" sorts before
        // "Kestrova_III.db" because '-' (0x2D) comes before '.' (0x2E), which is why files[0] is
        // the backup.
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST(AccessFiles, ImportedRootDataGiveEveryTableOfTheDemoAsTheShippedOnes)
{
    ImportHome home;
    const std::string strShipped = ReadFile(home.m_strAux);
    const std::string strShippedDump = Dump(home.m_strAux);
    // This guards against a vacuous comparison: an empty dump would equal the dump of any empty
    // backup.
    ASSERT_NE(strShippedDump.find("INSERT INTO"), std::string::npos);
    const auto import = Cli(home.m_dir.Path(), "import-aux " + ShellQuote(Fixture("Kestrova_III.mdb")));
    ASSERT_EQ(import.m_nStatus, 0) << import.m_strErr;
    const auto files = home.Files();
    // Exactly two files must remain: the backup and the new database. A leftover temporary file
    // would make three.
    ASSERT_EQ(files.size(), 2u);
    const std::string strBackup = home.m_dir.File(files[0].string());
    EXPECT_EQ(files[0].string().rfind("Kestrova_III-", 0), 0u) << files[0];
    EXPECT_EQ(files[0].extension(), ".db");
    EXPECT_EQ(Dump(strBackup), strShippedDump) << "the former database is kept unchanged";
    EXPECT_EQ(ReadFile(home.m_strAux).substr(0, 15), "SQLite format 3");
    // The bytes must differ, so the import really rewrote the file rather than leaving the shipped
    // copy in place.
    EXPECT_NE(ReadFile(home.m_strAux), strShipped);
    EXPECT_EQ(import.m_strErr, "Kestrova: The root data of \"" + Fixture("Kestrova_III.mdb") + "\" was written to \""
                                   + home.m_strAux + "\". The former file was kept as \"" + strBackup + "\".\n");

    for (const char* pszForm : {"crf", "fuel", "nfr"})
        EXPECT_EQ(Grid(home.m_dir.Path(), kDemoV4, std::string("calc --form ") + pszForm),
                  Grid(kHome, kDemoV4, std::string("calc --form ") + pszForm))
            << pszForm;
    std::vector<std::string> tables = kCrfTables;
    tables.insert(tables.end(), {"1A", "1B", "2B", "2D"});
    for (const std::string& strTable : tables)
        EXPECT_EQ(Grid(home.m_dir.Path(), kDemoV4, "table --table " + strTable),
                  Grid(kHome, kDemoV4, "table --table " + strTable))
            << strTable;
}

TEST(AccessFiles, RootDataLackingTablesOrColumnsAreRefusedAndNothingChanges)
{
    ImportHome home;
    const std::string strShipped = ReadFile(home.m_strAux);
    struct Case {
        const char* m_pszName;
        long m_nOffset;  // where the name is kept in the file's catalog
        const char* m_pszFrom;
        const char* m_pszTo;
        const char* m_pszMissing;
    };
    // Changing one letter keeps the name's length, so every offset in the file stays the same and
    // only the name the importer looks for disappears.
    const Case cases[] = {
        {"no SNAP_link", 0xe27e, "SNAP_link", "SNAP_lunk", "\n  table SNAP_link"},
        {"no vesk_ord", 0x31127, "vesk_ord", "vesk_ard", "\n  column vesk_ord of table VESK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        const std::string strMdb = home.m_dir.File("lacking.mdb");
        // This checks the offset still points at the name before patching. A UTF-16 name takes 2
        // bytes per character, so "SNAP_link" spans 18 bytes from 0xe27e.
        ASSERT_EQ(ReadFile(Fixture("Kestrova_III.mdb")).substr(static_cast<size_t>(c.m_nOffset), 2 * std::strlen(c.m_pszFrom)),
                  Utf16(c.m_pszFrom));
        WritePatchedCopy(Fixture("Kestrova_III.mdb"), strMdb, c.m_nOffset, Utf16(c.m_pszTo));
        const auto import = Cli(home.m_dir.Path(), "import-aux " + ShellQuote(strMdb));
        EXPECT_EQ(import.m_nStatus, 1);
        EXPECT_EQ(import.m_strErr, "Kestrova: The root data of \"" + strMdb
                                       + "\" cannot be imported: it lacks what the program reads:" + c.m_pszMissing
                                       + "\n");
        EXPECT_EQ(ReadFile(home.m_strAux), strShipped);
        // The patched file sits in the home folder, so it is removed before Files() is compared
        // against the database alone.
        fs::remove(strMdb);
        EXPECT_EQ(home.Files(), std::vector<fs::path>{"Kestrova_III.db"}) << "no backup, no temporary file";
    }
}

// A copy of the Access file strSource with its page nPage (4096 bytes) overwritten with zeros.
std::string ZeroedPageCopy(const std::string& strSource, const std::string& strTarget, size_t nPage)
{
    std::string strData = ReadFile(strSource);
    // Per its message, the check confirms that the page being zeroed is a usage bitmap and not
    // some other page, so each case damages only row bookkeeping. EXPECT lets the copy still be
    // written.
    EXPECT_EQ(strData.at(nPage * 4096), '\x05') << "page " << nPage << " is a usage bitmap";
    // Page nPage starts at byte nPage * 4096; page 54, for example, covers bytes 221184 to 225279.
    std::fill_n(strData.begin() + static_cast<long>(nPage * 4096), 4096, '\0');
    std::ofstream(strTarget, std::ios::binary) << strData;
    return strTarget;
}

TEST(AccessFiles, AnAccessFileThatLostRowsStopsEveryUseOfItAndChangesNothing)
{
    // The usage bitmaps of Snapgrp (11 rows) in demo_inventory_v4.mdb, of SNAP_link (452 rows)
    // in Kestrova_III.mdb and of Snapgrp in demo_inventory_v3.mdb: without them the tables
    // read empty, and every total built on them is wrong.
    ImportHome home;
    const std::string strShipped = ReadFile(home.m_strAux);
    // The same damage message is expected whichever program reads the file, so one builder serves
    // the inventory, the root data and the conversion.
    const auto Damaged = [](const std::string& strPath, const char* pszTable, int nDeclared) {
        return "table " + std::string(pszTable) + " of \"" + strPath + "\": " + std::to_string(nDeclared)
               + " rows declared, 0 read; the file is damaged.";
    };

    TempDir dir;
    const std::string strInventory = ZeroedPageCopy(Fixture("demo_inventory_v4.mdb"), dir.File("inventory.mdb"), 54);
    const auto calc = Cli(kHome, "calc --form crf --inventory " + ShellQuote(strInventory));
    EXPECT_EQ(calc.m_nStatus, 1);
    // Nothing is printed, so no partial totals built on the empty table leave the program.
    EXPECT_EQ(calc.m_strOut, "");
    EXPECT_EQ(calc.m_strErr, "Kestrova: Cannot open the database \"" + strInventory + "\": "
                                 + Damaged(strInventory, "Snapgrp", 11) + "\n");

    const std::string strRootData = ZeroedPageCopy(Fixture("Kestrova_III.mdb"), dir.File("root.mdb"), 84);
    const auto import = Cli(home.m_dir.Path(), "import-aux " + ShellQuote(strRootData));
    EXPECT_EQ(import.m_nStatus, 1);
    EXPECT_EQ(import.m_strErr, "Kestrova: The root data of \"" + strRootData + "\" cannot be imported: "
                                   + Damaged(strRootData, "SNAP_link", 452) + "\n");
    // The refused import must touch neither the database nor the folder.
    EXPECT_EQ(ReadFile(home.m_strAux), strShipped);
    EXPECT_EQ(home.Files(), std::vector<fs::path>{"Kestrova_III.db"}) << "no backup, no temporary file";

    const std::string strVersion3 = ZeroedPageCopy(Fixture("demo_inventory_v3.mdb"), dir.File("v3.mdb"), 53);
    const auto upgrade = Ravelin(strVersion3, dir.File("v4.db"));
    EXPECT_EQ(upgrade.m_nStatus, 1);
    EXPECT_EQ(upgrade.m_strErr, "Ravelin: Cannot open \"" + strVersion3 + "\": " + Damaged(strVersion3, "Snapgrp", 11) + "\n");
    // Ravelin creates no target when its source is damaged.
    EXPECT_FALSE(fs::exists(dir.File("v4.db")));
}

TEST(AccessFiles, APreviousInventoryThatIsNoFileIsRefusedWithoutWaiting)
{
    TempDir dir;
    fs::create_directory(dir.File("folder.db"));
    // Opening a FIFO for reading waits for a writer, so the file-kind check must come before any
    // open.
    ASSERT_EQ(mkfifo(dir.File("pipe.db").c_str(), 0600), 0);
    struct Case {
        const char* m_pszName;
        const char* m_pszKind;
    };
    for (const Case& c : {Case{"folder.db", "a folder"}, Case{"pipe.db", "a FIFO (a named pipe)"}}) {
        SCOPED_TRACE(c.m_pszName);
        const std::string strPath = dir.File(c.m_pszName);
        // timeout ends a command blocked on the FIFO, which then fails with status 124.
        const auto check = RunCommand("timeout 60 " + ShellQuote(kCli) + " --home " + ShellQuote(kHome) + " check --previous "
                                      + ShellQuote(strPath) + " --inventory " + ShellQuote(kDemoV4));
        EXPECT_EQ(check.m_nStatus, 2);
        // The first line comes from opening the database and the second from vesk-cli naming which
        // argument failed.
        EXPECT_EQ(check.m_strErr, "Kestrova: Cannot open the database \"" + strPath + "\": \"" + strPath + "\" is "
                                      + c.m_pszKind + ", not a file.\nvesk-cli: the previous inventory " + strPath
                                      + " cannot be opened\n");
    }
}

TEST(AccessFiles, StartUpWithOnlyAccessRootDataOffersTheImport)
{
    TempDir home;
    // The home holds only the Access root data, which makes the program ask whether to import
    // them.
    fs::copy_file(Fixture("Kestrova_III.mdb"), home.File("Kestrova_III.mdb"));
    const std::string strQuestion = "Kestrova: The program folder has no auxiliary database Kestrova_III.db, but it "
                                    "has Kestrova_III.mdb, root data in Access format.\nImport it into "
                                    "Kestrova_III.db now?";

    // Without --yes-to-all the question is answered No: the program says what is missing.
    const auto declined = Cli(home.Path(), "info --inventory " + ShellQuote(kDemoV4));
    EXPECT_EQ(declined.m_nStatus, 1);
    // rfind with position 0 tests that the error text starts with the question answered No.
    EXPECT_EQ(declined.m_strErr.rfind(strQuestion + " [No]\n", 0), 0u) << declined.m_strErr;
    EXPECT_NE(declined.m_strErr.find("does not exist"), std::string::npos) << declined.m_strErr;
    EXPECT_FALSE(fs::exists(home.File("Kestrova_III.db")));

    const auto accepted = Cli(home.Path(), "--yes-to-all table --table 1s --inventory " + ShellQuote(kDemoV4));
    EXPECT_EQ(accepted.m_nStatus, 0) << accepted.m_strErr;
    EXPECT_EQ(accepted.m_strErr.rfind(strQuestion + " [Yes]\n", 0), 0u) << accepted.m_strErr;
    // The accepted import must give the same table as the shipped home, and the new database must
    // be left in place.
    EXPECT_EQ(accepted.m_strOut, Grid(kHome, kDemoV4, "table --table 1s"));
    EXPECT_TRUE(fs::exists(home.File("Kestrova_III.db")));
}

}  // namespace
