/*
 * Tests the upgrade engine directly. CheckSourceVersion decides whether a file may be converted,
 * and Convert writes a version-4 copy at a target path; each returns a flag with a message. Each
 * test starts from a version-3 inventory with fixture rows in a temporary directory whose file
 * names contain spaces, and reads results back through Rows as pipe-joined strings. The cases
 * cover converted data and structure, refused or unreadable sources, failures that must leave
 * source and target byte-for-byte as they were, write-ahead logs and hot journals of the source,
 * read-only files and a damaged .mdb file.
 */
#include <filesystem>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ReturnsInTime.h"
#include "SqliteHandles.h"
#include "TestSupport.h"
#include "UpgradeEngine.h"
#include "UpgradeFixture.h"

namespace {

// Read-write with creation, for tests that open the source themselves to leave a log or journal
// behind.
constexpr int kCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

// The rows of a query as "a|b|c" lines.
std::vector<std::string> Rows(const std::string& strPath, const std::string& strSql)
{
    SqliteDb db;
    // Opened read-only so that reading a result does not write to the file it checks.
    SqliteOpen(strPath.c_str(), SQLITE_OPEN_READONLY, db);
    SqliteStmt statement;
    std::vector<std::string> rows;
    // A query that fails to prepare yields a single "error: ..." row, so a failed comparison shows
    // the SQLite message instead of an empty list.
    if (SqlitePrepare(db.get(), strSql, statement) != SQLITE_OK) {
        rows.push_back(std::string("error: ") + sqlite3_errmsg(db.get()));
    } else {
        sqlite3_stmt* p = statement.get();
        while (sqlite3_step(p) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(p); ++i) {
                const auto* text = sqlite3_column_text(p, i);
                // SQL NULL becomes the text NULL and columns are joined with '|': a row (P1, K1,
                // NULL) reads "P1|K1|NULL".
                row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(row);
        }
    }
    return rows;
}

// Table names with their columns, for comparing structures.
std::vector<std::string> Structure(const std::string& strPath)
{
    return Rows(strPath, "SELECT m.name || ':' || group_concat(c.name || ' ' || c.type, ',') "
                         "FROM sqlite_master m, pragma_table_info(m.name) c WHERE m.type = 'table' "
                         "GROUP BY m.name ORDER BY m.name");
}

class UpgradeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateDatabase(Source(), InventorySchemaSql(3) + Version3Rows());
    }
    // Both names contain a space, so every engine call in these tests gets paths with spaces.
    std::string Source() const { return m_dir.File("inventory v3.db"); }
    std::string Target() const { return m_dir.File("inventory v4.db"); }

    TempDir m_dir;
};

TEST_F(UpgradeTest, UpgradesACopyToVersion4)
{
    // The source bytes are compared after the conversion, which shows that Convert works on a
    // copy.
    const std::string strBefore = ReadFile(Source());
    ASSERT_TRUE(Upgrade::CheckSourceVersion(Source()).m_bOk);
    const auto result = Upgrade::Convert(Source(), Target());
    ASSERT_TRUE(result.m_bOk) << result.m_strMessage;
    EXPECT_EQ(result.m_strMessage, "Conversion was successfull.");
    EXPECT_EQ(ReadFile(Source()), strBefore) << "the chosen database must stay as it was";

    const std::string t = Target();
    EXPECT_EQ(Rows(t, "SELECT texts FROM Strings WHERE name = 'VR'"), std::vector<std::string>{"DATABASE-V-4"});
    // Activity codes come out in the six-digit form with a level column, which is 2 in every row
    // shown.
    EXPECT_EQ(Rows(t, "SELECT lps_id, part_id, snap_id, lev_snap, lcp_flag FROM Lps_parts ORDER BY part_id"),
              (std::vector<std::string>{"P1|K1|010200|2|0", "P1|K2|010101|2|0"}));
    EXPECT_EQ(Rows(t, "SELECT snap_id, lev_snap, act_name FROM Actdef ORDER BY snap_id"),
              (std::vector<std::string>{"010101|2|large plants", "010200|2|district heating"}));
    for (const char* pszTable : {"Act_area", "As_rates", "Emfa_asz", "Lps_rates"})
        EXPECT_EQ(Rows(t, std::string("SELECT snap_id || '/' || lev_snap FROM ") + pszTable),
                  std::vector<std::string>{"010200/2"}) << pszTable;
    EXPECT_EQ(Rows(t, "SELECT snap_id, spl_id FROM Snap_spl"), std::vector<std::string>{"010200|A"});
    EXPECT_EQ(Rows(t, "SELECT snap_id, snapsg_id, snap_name, uni_id FROM Snap ORDER BY snap_id"),
              (std::vector<std::string>{"010100|0101|Public power|0", "010101|0101|Plants >= 300 MW|4",
                                        "010200|0102|District heating|0"}));
    EXPECT_EQ(Rows(t, "SELECT count(*) FROM pollutants"), std::vector<std::string>{"17"});
    EXPECT_EQ(Rows(t, "SELECT pol_abbr FROM pollutants WHERE pol_id = '009'"), std::vector<std::string>{"TSP"});
    EXPECT_EQ(Rows(t, "SELECT pol_name, pol_abbr, pol_uni_ca, pol_uni_re FROM pollutants WHERE pol_id IN ('P28', '013') ORDER BY pol_id"),
              (std::vector<std::string>{"Particulare matter particles < 2,5um|PM25|20|8",
                                        "short-chained chlorinated parraffins|parrafins|54|23"}));
    EXPECT_EQ(Rows(t, "SELECT uni_id1, uni_id2, ratio FROM UConvert"), std::vector<std::string>{"8|9|0.001"});
    EXPECT_EQ(Rows(t, "SELECT ippc_code, nose_p, nace_code FROM Lps_def"), std::vector<std::string>{"NULL|NULL|NULL"});

    // The upgraded structure is the structure of a database created as version 4.
    CreateDatabase(m_dir.File("fresh v4.db"), InventorySchemaSql(4));
    // Comparing table names and column types with a freshly created version-4 database catches any
    // table or column the upgrade misses, adds or types differently.
    EXPECT_EQ(Structure(t), Structure(m_dir.File("fresh v4.db")));
}

TEST_F(UpgradeTest, OnlyVersion3IsAccepted)
{
    CreateDatabase(m_dir.File("v4.db"), InventorySchemaSql(4) + "INSERT INTO Strings VALUES ('VR', 'DATABASE-V-4');");
    CreateDatabase(m_dir.File("none.db"), InventorySchemaSql(3));
    // A version-3 schema without the version row is refused with the same message as a database of
    // another version.
    EXPECT_EQ(Upgrade::CheckSourceVersion(m_dir.File("v4.db")).m_strMessage, "Only database version 3 can be converted.");
    EXPECT_EQ(Upgrade::CheckSourceVersion(m_dir.File("none.db")).m_strMessage, "Only database version 3 can be converted.");
    const auto missing = Upgrade::CheckSourceVersion(m_dir.File("missing.db"));
    EXPECT_FALSE(missing.m_bOk);
    EXPECT_NE(missing.m_strMessage.find("does not exist"), std::string::npos);
    // Checking a missing path must not create the file, as an SQLite open with the create flag
    // would.
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("missing.db")));
}

TEST_F(UpgradeTest, TheNewDatabaseNeverTakesThePlaceOfTheSourceOrItsJournal)
{
    const std::string strBefore = ReadFile(Source());
    // The target may be neither the source nor the names SQLite uses for the rollback journal or
    // the write-ahead log beside it.
    for (const std::string& strTarget : {Source(), Source() + "-journal", Source() + "-wal"}) {
        const auto result = Upgrade::Convert(Source(), strTarget);
        EXPECT_FALSE(result.m_bOk) << strTarget;
        EXPECT_NE(result.m_strMessage.find("the database to convert"), std::string::npos) << result.m_strMessage;
        // No journal or log may appear beside the source in any of the three cases.
        EXPECT_FALSE(std::filesystem::exists(Source() + "-journal"));
        EXPECT_FALSE(std::filesystem::exists(Source() + "-wal"));
    }
    EXPECT_TRUE(ReadFile(Source()) == strBefore);
}

TEST_F(UpgradeTest, ASourceThatIsNoInventoryIsNamedAsSuchAndNothingIsWritten)
{
    CreateDatabase(m_dir.File("other.db"), "CREATE TABLE x (y INTEGER);");
    WriteFile(m_dir.File("empty.db"), "");
    WriteFile(m_dir.File("notes.txt"), "a list of things to do, not a database\n");
    std::filesystem::create_directory(m_dir.File("folder.db"));
    // Opening a named pipe for reading blocks until a writer appears, which is why the calls below
    // run under ReturnsInTime.
    ASSERT_EQ(mkfifo(m_dir.File("pipe.db").c_str(), 0600), 0);
    struct Case {
        const char* m_pszName;
        std::string m_strMessage;
    };
    // Builds the expected message for a file that exists but is not an inventory, with the reason
    // in parentheses.
    const auto NotAnInventory = [&](const char* pszName, const char* pszReason) {
        return "\"" + m_dir.File(pszName) + "\" is not a Kestrova inventory database (" + pszReason + ").";
    };
    const Case cases[] = {
        {"other.db", NotAnInventory("other.db", "it lacks table Strings")},
        {"empty.db", NotAnInventory("empty.db", "the file is empty")},
        {"notes.txt", NotAnInventory("notes.txt", "it is neither a SQLite nor an Access database")},
        {"folder.db", "\"" + m_dir.File("folder.db") + "\" is a folder, not a file."},
        // Opened as a database, a FIFO would block until some program writes into it.
        {"pipe.db", "\"" + m_dir.File("pipe.db") + "\" is a FIFO (a named pipe), not a file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        const auto check = ReturnsInTime([&] { return Upgrade::CheckSourceVersion(m_dir.File(c.m_pszName)); });
        EXPECT_FALSE(check.m_bOk);
        EXPECT_EQ(check.m_strMessage, c.m_strMessage);
        // Convert is skipped only for other.db; in every other case Convert must give the same
        // message as the check.
        if (std::string(c.m_pszName) != "other.db") {
            const auto convert = ReturnsInTime([&] { return Upgrade::Convert(m_dir.File(c.m_pszName), Target()); });
            EXPECT_FALSE(convert.m_bOk);
            EXPECT_EQ(convert.m_strMessage, c.m_strMessage);
        }
        // After every case no target file may exist.
        EXPECT_FALSE(std::filesystem::exists(Target()));
    }
}

TEST_F(UpgradeTest, AFailedUpgradeLeavesNoTargetAndAnEarlierFileAsItWas)
{
    struct Case {
        const char* pszWhat;
        std::string strSourceSql;  // added to a version-3 inventory
        std::string strMessage;
    };
    const Case cases[] = {
        // A pollutant that the upgrade adds is already there: an insert of the data step fails.
        {"data step", "INSERT INTO pollutants VALUES ('P17', '03', '01', 'aldrin', 'aldrin', 54, 23, 0, 0);",
         "UNIQUE constraint failed: pollutants.pol_id"},
        // A column that the upgrade adds is already there: a structure change fails.
        {"structure step", "ALTER TABLE Lps_def ADD COLUMN nose_p TEXT;", "duplicate column name: nose_p"},
    };
    for (const Case& c : cases) {
        // Each failure is tried once into a new target and once onto an earlier file, which must
        // survive unchanged.
        for (const bool bEarlierTarget : {false, true}) {
            SCOPED_TRACE(std::string(c.pszWhat) + (bEarlierTarget ? ", into an earlier file" : ", into a new file"));
            std::filesystem::remove(Target());
            // The source is rebuilt on each pass, since CreateDatabase replaces the file; the
            // conflicting SQL comes after the version-3 rows.
            CreateDatabase(Source(), InventorySchemaSql(3) + Version3Rows() + c.strSourceSql);
            const std::string strSource = ReadFile(Source());
            if (bEarlierTarget)
                CreateDatabase(Target(), "CREATE TABLE earlier (a INTEGER); INSERT INTO earlier VALUES (7);");
            const std::string strEarlier = bEarlierTarget ? ReadFile(Target()) : "";

            const auto result = Upgrade::Convert(Source(), Target());
            EXPECT_FALSE(result.m_bOk);
            // The expected message is SQLite's own error text for the failing statement.
            EXPECT_EQ(result.m_strMessage, c.strMessage);
            EXPECT_EQ(ReadFile(Source()), strSource);
            EXPECT_EQ(std::filesystem::exists(Target()), bEarlierTarget);
            if (bEarlierTarget) {
                EXPECT_EQ(ReadFile(Target()), strEarlier);
            }
            // No temporary file or journal is left beside the target.
            std::vector<std::string> entries{"inventory v3.db"};
            if (bEarlierTarget)
                entries.push_back("inventory v4.db");
            // The sorted listing must be exactly the source plus any earlier target, so a
            // temporary copy or journal left behind fails the test.
            EXPECT_EQ(DirectoryEntries(m_dir.Path()), entries);
        }
    }
}

TEST_F(UpgradeTest, ConvertingTwiceStartsAgainFromTheSource)
{
    // The second run onto the existing target starts from the source again: the counts equal those
    // after a single conversion, so no rows are added twice.
    ASSERT_TRUE(Upgrade::Convert(Source(), Target()).m_bOk);
    const auto again = Upgrade::Convert(Source(), Target());
    ASSERT_TRUE(again.m_bOk) << again.m_strMessage;
    EXPECT_EQ(Rows(Target(), "SELECT count(*) FROM pollutants"), std::vector<std::string>{"17"});
    EXPECT_EQ(Rows(Target(), "SELECT count(*) FROM Snap"), std::vector<std::string>{"3"});
}

TEST_F(UpgradeTest, CopyFailuresAreReported)
{
    const auto intoMissingFolder = Upgrade::Convert(Source(), m_dir.File("no/such/folder/v4.db"));
    EXPECT_FALSE(intoMissingFolder.m_bOk);
    // rfind from position 0 checks that the message starts with this prefix; the reason after the
    // colon is left open.
    EXPECT_EQ(intoMissingFolder.m_strMessage.rfind("Cannot copy \"" + Source() + "\" to \""
                                                       + m_dir.File("no/such/folder/v4.db") + "\": ", 0),
              0u) << intoMissingFolder.m_strMessage;

    // A read-only file at the target is refused and kept.
    WriteFile(Target(), "kept");
    // Mode 0444 makes the target read-only; the engine must refuse it and leave the content as it
    // was.
    ASSERT_EQ(chmod(Target().c_str(), 0444), 0);
    const auto ontoReadOnly = Upgrade::Convert(Source(), Target());
    EXPECT_FALSE(ontoReadOnly.m_bOk);
    EXPECT_NE(ontoReadOnly.m_strMessage.find(Target() + " is read-only."), std::string::npos) << ontoReadOnly.m_strMessage;
    EXPECT_EQ(ReadFile(Target()), "kept");

    const std::string strBefore = ReadFile(Source());
    // Using the source as its own target must fail without changing the source.
    const auto ontoItself = Upgrade::Convert(Source(), Source());
    EXPECT_FALSE(ontoItself.m_bOk);
    EXPECT_EQ(ReadFile(Source()), strBefore);
}

TEST_F(UpgradeTest, AWriteAheadLogOfTheSourceIsReadButNeitherCheckpointedNorRemoved)
{
    // The last change of the source is still only in its write-ahead log, as a program that
    // was stopped leaves it.
    SqliteDb db;
    ASSERT_EQ(SqliteOpen(Source().c_str(), kCreate, db), SQLITE_OK);
    // With no checkpoint on close, the committed change stays only in the -wal file.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The change is made under the version-3 code 0102, and the target row is looked up as 010200;
    // finding it shows both the code conversion and that the log was read.
    ASSERT_EQ(sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL; UPDATE Actdef SET act_name = 'heating from the log' "
                                     "WHERE snap_id = '0102'", nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed without a checkpoint: the change stays in the log.
    db.reset();
    const std::string strWal = Source() + "-wal";
    // A non-empty log shows that the change was not folded into the main file.
    ASSERT_GT(std::filesystem::file_size(strWal), 0u);
    const std::string strDatabase = ReadFile(Source());
    const std::string strLog = ReadFile(strWal);

    ASSERT_TRUE(Upgrade::CheckSourceVersion(Source()).m_bOk);
    const auto result = Upgrade::Convert(Source(), Target());
    ASSERT_TRUE(result.m_bOk) << result.m_strMessage;
    EXPECT_EQ(ReadFile(Source()), strDatabase);
    // Both files unchanged means the engine read through the log without checkpointing it, and did
    // not delete it.
    EXPECT_EQ(ReadFile(strWal), strLog);
    EXPECT_EQ(Rows(Target(), "SELECT snap_id, act_name FROM Actdef WHERE snap_id = '010200'"),
              std::vector<std::string>{"010200|heating from the log"});
    // The target uses a rollback journal (mode delete), not WAL, and has no -wal file beside it.
    EXPECT_EQ(Rows(Target(), "PRAGMA journal_mode"), std::vector<std::string>{"delete"});
    EXPECT_FALSE(std::filesystem::exists(Target() + "-wal"));
}

TEST_F(UpgradeTest, ASourceWithAnUnfinishedChangeIsRefusedAndLeftAlone)
{
    // A program stopped in the middle of a change: the database and its hot journal, copied
    // while the change was open.
    const std::string strCrashed = m_dir.File("crashed.db");
    SqliteDb db;
    ASSERT_EQ(SqliteOpen(Source().c_str(), kCreate, db), SQLITE_OK);
    // While the transaction is open its rollback journal exists on disk, so copying both files now
    // captures the state a crashed writer leaves.
    ASSERT_EQ(sqlite3_exec(db.get(), "PRAGMA synchronous=OFF; BEGIN; UPDATE Strings SET texts = 'half' WHERE name = 'CY'",
                           nullptr, nullptr, nullptr), SQLITE_OK);
    std::filesystem::copy_file(Source(), strCrashed);
    std::filesystem::copy_file(Source() + "-journal", strCrashed + "-journal");
    // Rolling back restores the fixture's own source; only the copies keep the unfinished change.
    sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    db.reset();
    const std::string strDatabase = ReadFile(strCrashed);
    const std::string strJournal = ReadFile(strCrashed + "-journal");
    ASSERT_FALSE(strJournal.empty());

    const std::string strMessage = "Cannot open \"" + strCrashed + "\": its last change was never finished (\""
                                   + strCrashed + "-journal\" is still there). Open it once in the program that "
                                                  "wrote it, then convert it.";
    EXPECT_EQ(Upgrade::CheckSourceVersion(strCrashed).m_strMessage, strMessage);
    const auto result = Upgrade::Convert(strCrashed, Target());
    EXPECT_FALSE(result.m_bOk);
    EXPECT_EQ(result.m_strMessage, strMessage);
    // The engine must not roll back the hot journal itself: the copy and its journal both stay
    // byte-identical.
    EXPECT_EQ(ReadFile(strCrashed), strDatabase);
    EXPECT_EQ(ReadFile(strCrashed + "-journal"), strJournal);
    EXPECT_FALSE(std::filesystem::exists(Target()));
}

TEST_F(UpgradeTest, AReadOnlySourceGivesAnOrdinaryWritableTarget)
{
    const std::string strAccess = m_dir.File("demo v3.mdb");
    std::filesystem::copy_file(std::string(KESTROVA_FIXTURE_DIR) + "/jet/demo_inventory_v3.mdb", strAccess);
    // umask can only be read by setting it, so it is set to 0 and immediately put back.
    const mode_t nMask = umask(0);
    umask(nMask);
    // Runs once with the SQLite source and once with the .mdb fixture, each made read-only.
    for (const std::string& strSource : {Source(), strAccess}) {
        SCOPED_TRACE(strSource);
        std::filesystem::remove(Target());
        ASSERT_EQ(chmod(strSource.c_str(), 0444), 0);
        const std::string strBefore = ReadFile(strSource);
        ASSERT_TRUE(Upgrade::CheckSourceVersion(strSource).m_bOk);
        const auto result = Upgrade::Convert(strSource, Target());
        ASSERT_TRUE(result.m_bOk) << result.m_strMessage;
        EXPECT_EQ(ReadFile(strSource), strBefore);

        struct stat target {};
        ASSERT_EQ(stat(Target().c_str(), &target), 0);
        // The target gets the default creation mode, not the source's 0444: under umask 022 that
        // is 0666 & ~022 = 0644.
        EXPECT_EQ(target.st_mode & 07777, 0666 & ~nMask);
        SqliteDb db;
        ASSERT_EQ(SqliteOpen(Target().c_str(), SQLITE_OPEN_READWRITE, db), SQLITE_OK);
        // An actual write shows that the target is usable, not only that its mode bits allow
        // writing.
        EXPECT_EQ(sqlite3_exec(db.get(), "UPDATE Strings SET texts = 'written' WHERE name = 'VR'", nullptr, nullptr, nullptr),
                  SQLITE_OK) << sqlite3_errmsg(db.get());
        db.reset();
        EXPECT_EQ(Rows(Target(), "SELECT texts FROM Strings WHERE name = 'VR'"), std::vector<std::string>{"written"});
    }
}

}  // namespace

TEST_F(UpgradeTest, AnAccessSourceThatCannotBeReadLeavesTheTargetUntouched)
{
    const std::string strDamaged = m_dir.File("damaged.mdb");
    // The catalog pages of a real version-3 inventory overwritten, the size left whole.
    std::string strBytes = ReadFile(std::string(KESTROVA_FIXTURE_DIR) + "/jet/demo_inventory_v3.mdb");
    // Overwrites 38 blocks of 4096 bytes starting at byte 8192 with 0xFF; because the replacement
    // has the same length, the file size stays the same.
    strBytes.replace(2 * 4096, 38 * 4096, std::string(38 * 4096, '\xff'));
    WriteFile(strDamaged, strBytes);
    WriteFile(Target(), "an earlier result");
    const auto check = Upgrade::CheckSourceVersion(strDamaged);
    EXPECT_FALSE(check.m_bOk);
    EXPECT_EQ(check.m_strMessage, "Cannot open \"" + strDamaged
                                      + "\": the Access file is damaged: the list of its objects cannot be read.");
    const auto result = Upgrade::Convert(strDamaged, Target());
    EXPECT_FALSE(result.m_bOk);
    EXPECT_EQ(result.m_strMessage, check.m_strMessage);
    // The earlier target file must survive a source that cannot be read.
    EXPECT_EQ(ReadFile(Target()), "an earlier result");
}
