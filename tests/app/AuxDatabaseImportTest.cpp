#include "AuxDatabaseImport.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "SqliteHandles.h"
#include "TestSupport.h"

// The import of root data replaces the program's auxiliary database: the database it replaces
// is backed up as SQLite itself reads it, committed changes in a log or an unfinished change in
// a journal included, and nothing of it is deleted behind SQLite's back.

namespace {

namespace fs = std::filesystem;

constexpr int kCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

const std::string kRootData = std::string(KESTROVA_FIXTURE_DIR) + "/jet/Kestrova_III.mdb";

void Exec(sqlite3* p, const std::string& strSql)
{
    char* pszError = nullptr;
    EXPECT_EQ(sqlite3_exec(p, strSql.c_str(), nullptr, nullptr, &pszError), SQLITE_OK) << strSql << ": " << (pszError ? pszError : "");
    sqlite3_free(pszError);
}

// The first column of the first row of a query on the database at strPath, as SQLite reads it
// (it recovers the file first when it has to); the error text when the query fails.
std::string Value(const std::string& strPath, const std::string& strSql)
{
    SqliteDb db;
    SqliteOpen(strPath.c_str(), SQLITE_OPEN_READWRITE, db);
    SqliteStmt statement;
    if (SqlitePrepare(db.get(), strSql, statement) != SQLITE_OK)
        return sqlite3_errmsg(db.get());
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        return sqlite3_errmsg(db.get());
    const auto* pszText = sqlite3_column_text(statement.get(), 0);
    return pszText != nullptr ? reinterpret_cast<const char*>(pszText) : "NULL";
}

class AuxDatabaseImportTest : public ::testing::Test {
protected:
    std::string Target() const { return m_dir.File("Kestrova_III.db"); }
    // The names in the folder other than the target and its journals: the backup.
    std::vector<std::string> Backups() const
    {
        std::vector<std::string> backups;
        for (const std::string& strName : DirectoryEntries(m_dir.Path()))
            if (strName.rfind("Kestrova_III-", 0) == 0)
                backups.push_back(m_dir.File(strName));
        return backups;
    }
    // A database at the target in write-ahead-log mode whose last change (row 'logged') was
    // committed into the log only: its writer ended without writing the log into the file.
    void WalTargetWithCommittedLog(SqliteDb& writer)
    {
        ASSERT_EQ(SqliteOpen(Target().c_str(), kCreate, writer), SQLITE_OK);
        sqlite3_db_config(writer.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Exec(writer.get(), "PRAGMA journal_mode=WAL");
        Exec(writer.get(), "CREATE TABLE former (v TEXT); INSERT INTO former VALUES ('kept')");
        Exec(writer.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
        sqlite3_wal_autocheckpoint(writer.get(), 0);
        Exec(writer.get(), "INSERT INTO former VALUES ('logged')");
        ASSERT_GT(fs::file_size(Target() + "-wal"), 0u);
    }

    TempDir m_dir;
};

TEST_F(AuxDatabaseImportTest, TheBackupHoldsTheChangesCommittedIntoTheLog)
{
    {
        SqliteDb writer;
        WalTargetWithCommittedLog(writer);
    }
    ASSERT_TRUE(fs::exists(Target() + "-wal")) << "the log outlives its writer";
    const AuxImportResult result = ImportAuxDatabase(kRootData, Target());
    ASSERT_TRUE(result.m_bOk) << result.m_strMessage;
    ASSERT_EQ(Backups(), std::vector<std::string>{result.m_strBackupPath});
    EXPECT_EQ(Value(result.m_strBackupPath, "SELECT group_concat(v, ',') FROM former"), "kept,logged");
    EXPECT_EQ(Value(result.m_strBackupPath, "PRAGMA integrity_check"), "ok");
    // SQLite wrote the log into the former file and removed it; none is left beside the new one.
    EXPECT_FALSE(fs::exists(Target() + "-wal"));
    EXPECT_EQ(Value(Target(), "SELECT count(*) FROM SNAP_link"), "452");
}

TEST_F(AuxDatabaseImportTest, TheBackupHoldsTheLastCommittedStateOfAFileWithAnUnfinishedChange)
{
    // The state a writer that stopped in the middle of a transaction leaves: pages of the
    // change already in the file, the former pages in the hot journal beside it.
    const std::string strLive = m_dir.File("live.db");
    SqliteDb writer;
    ASSERT_EQ(SqliteOpen(strLive.c_str(), kCreate, writer), SQLITE_OK);
    Exec(writer.get(), "CREATE TABLE former (n INTEGER, v TEXT)");
    Exec(writer.get(), "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 3000) "
                       "INSERT INTO former SELECT n, printf('%.200c', 'o') FROM k");
    Exec(writer.get(), "PRAGMA cache_size = 2");
    Exec(writer.get(), "BEGIN");
    Exec(writer.get(), "UPDATE former SET v = printf('%.200c', 'x')");
    fs::copy_file(strLive, Target());
    fs::copy_file(strLive + "-journal", Target() + "-journal");
    Exec(writer.get(), "ROLLBACK");
    writer.reset();
    ASSERT_NE(ReadFile(Target()), ReadFile(strLive)) << "pages of the unfinished change are in the file";

    const AuxImportResult result = ImportAuxDatabase(kRootData, Target());
    ASSERT_TRUE(result.m_bOk) << result.m_strMessage;
    EXPECT_EQ(Value(result.m_strBackupPath, "SELECT count(*) || ' ' || count(DISTINCT v) || ' ' || substr(min(v), 1, 1) FROM former"),
              "3000 1 o");
    EXPECT_EQ(Value(result.m_strBackupPath, "PRAGMA integrity_check"), "ok");
    EXPECT_FALSE(fs::exists(Target() + "-journal")) << "SQLite rolled the change back and ended the journal";
    EXPECT_EQ(Value(Target(), "SELECT count(*) FROM SNAP_link"), "452");
}

TEST_F(AuxDatabaseImportTest, ADatabaseInUseByAnotherConnectionIsNeitherReplacedNorStrippedOfItsLog)
{
    struct Case {
        const char* m_pszName;
        bool m_bWal;
    };
    for (const Case& c : {Case{"log kept open", true}, Case{"reading transaction", false}}) {
        SCOPED_TRACE(c.m_pszName);
        SqliteDb other;
        if (c.m_bWal) {
            WalTargetWithCommittedLog(other);
        } else {
            ASSERT_EQ(SqliteOpen(Target().c_str(), kCreate, other), SQLITE_OK);
            Exec(other.get(), "CREATE TABLE former (v TEXT); INSERT INTO former VALUES ('kept')");
            Exec(other.get(), "BEGIN");
            Exec(other.get(), "SELECT count(*) FROM former");
        }
        const std::string strBefore = ReadFile(Target());
        const std::string strLogBefore = c.m_bWal ? ReadFile(Target() + "-wal") : "";

        const AuxImportResult result = ImportAuxDatabase(kRootData, Target());
        EXPECT_FALSE(result.m_bOk);
        EXPECT_EQ(result.m_strMessage, "The root data of \"" + kRootData + "\" cannot be imported: Cannot replace \"" + Target()
                                           + "\": it is in use by another program. Close it there and try again.");
        EXPECT_EQ(ReadFile(Target()), strBefore);
        if (c.m_bWal) {
            EXPECT_EQ(ReadFile(Target() + "-wal"), strLogBefore);
        }
        EXPECT_TRUE(Backups().empty());
        EXPECT_EQ(DirectoryEntries(m_dir.Path()).size(), c.m_bWal ? 3u : 1u) << "the database, its log and index; no temporary file";
        if (!c.m_bWal)
            Exec(other.get(), "COMMIT");
        other.reset();
        for (const char* pszSuffix : {"", "-wal", "-shm"})
            fs::remove(Target() + pszSuffix);
    }
}

TEST_F(AuxDatabaseImportTest, RootDataAreAcceptedOnlyWhenTheirChecksFindNothing)
{
    CreateDatabase(Target(), "CREATE TABLE former (v TEXT); INSERT INTO former VALUES ('kept');");
    const std::string strBefore = ReadFile(Target());
    // A check that reads the root data being imported and finds something wrong with them.
    const RootDataCheck refuse = [](sqlite3* p) -> std::string {
        SqliteStmt statement;
        if (SqlitePrepare(p, "SELECT count(*) FROM SNAP_link", statement) != SQLITE_OK || sqlite3_step(statement.get()) != SQLITE_ROW)
            return "table SNAP_link cannot be read.";
        return "table SNAP_link: " + std::to_string(sqlite3_column_int(statement.get(), 0)) + " rows, all refused.";
    };
    const AuxImportResult refused = ImportAuxDatabase(kRootData, Target(), refuse);
    EXPECT_FALSE(refused.m_bOk);
    EXPECT_EQ(refused.m_strMessage, "The root data of \"" + kRootData + "\" cannot be imported: table SNAP_link: 452 rows, all refused.");
    EXPECT_EQ(ReadFile(Target()), strBefore);
    EXPECT_EQ(DirectoryEntries(m_dir.Path()), std::vector<std::string>{"Kestrova_III.db"});

    bool bChecked = false;
    const AuxImportResult accepted = ImportAuxDatabase(kRootData, Target(), [&](sqlite3*) {
        bChecked = true;
        return std::string();
    });
    EXPECT_TRUE(accepted.m_bOk) << accepted.m_strMessage;
    EXPECT_TRUE(bChecked);
    EXPECT_EQ(Value(Target(), "SELECT count(*) FROM SNAP_link"), "452");
}

}  // namespace
