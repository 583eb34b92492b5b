/*
 * Tests writing a database held by an SQLite connection to a file through a temporary file that
 * replaces the target only on Commit. Each write runs Begin, then CopyFrom, then Commit, in that
 * order. A step runs only when the one before it succeeded, and an output dropped without Commit
 * removes its temporary file. The cases cover links being followed, refused targets, a failed
 * copy, leftover journals, a target another connection holds in WAL mode, and a database imported
 * from an Access file. Tables are compared by their row counts, which the helpers read back as
 * text.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "JetImport.h"
#include "SqliteFileOutput.h"
#include "SqliteHandles.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Read-write and create flags, so opening a missing file makes an empty database.
constexpr int kCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

// Opens an empty in-memory database and runs pszSql in it; a failing script is recorded as a test
// failure, but the handle is still returned.
SqliteDb MemoryDatabase(const char* pszSql)
{
    SqliteDb db;
    SqliteOpen(":memory:", kCreate, db);
    EXPECT_EQ(sqlite3_exec(db.get(), pszSql, nullptr, nullptr, nullptr), SQLITE_OK);
    return db;
}

// Returns count(*) as text, or the SQLite error message when the statement cannot be prepared, so
// a missing table shows up as a readable mismatch instead of a null read.
std::string Count(sqlite3* p, const std::string& strTable)
{
    SqliteStmt statement;
    if (SqlitePrepare(p, "SELECT count(*) FROM " + strTable, statement) != SQLITE_OK)
        return sqlite3_errmsg(p);
    sqlite3_step(statement.get());
    return reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
}

std::string Count(const std::string& strPath, const std::string& strTable)
{
    SqliteDb db;
    // Opened read-only, so counting a path that does not exist cannot create it.
    SqliteOpen(strPath.c_str(), SQLITE_OPEN_READONLY, db);
    return Count(db.get(), strTable);
}

// Writes the database into strTarget; false with the reason.
bool Write(sqlite3* pSource, const std::string& strTarget, std::string& strError)
{
    SqliteFileOutput output(strTarget);
    // The && chain stops at the first failing step, and strError keeps that step's reason; the
    // output object is destroyed on return either way, so an uncommitted temporary file never
    // outlives this call.
    return output.Begin(strError) && output.CopyFrom(pSource, strError) && output.Commit(strError);
}

TEST(SqliteFileOutput, ReplacesTheTargetOnlyWhenCommitted)
{
    TempDir dir;
    const std::string strTarget = dir.File("new.db");
    WriteFile(strTarget, "what was there before");
    const SqliteDb source = MemoryDatabase("CREATE TABLE t(a); INSERT INTO t VALUES (1), (2);");
    {
        SqliteFileOutput output(strTarget);
        std::string strError;
        ASSERT_TRUE(output.Begin(strError)) << strError;
        ASSERT_TRUE(output.CopyFrom(source.get(), strError)) << strError;
        // CopyFrom filled only the temporary file; the target still holds its old text.
        EXPECT_EQ(ReadFile(strTarget), "what was there before");
    }  // not committed: the temporary file goes, the target stays
    EXPECT_EQ(ReadFile(strTarget), "what was there before");
    // One entry left means the dropped output removed its temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    std::string strError;
    ASSERT_TRUE(Write(source.get(), strTarget, strError)) << strError;
    EXPECT_EQ(Count(strTarget, "t"), "2");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(SqliteFileOutput, FollowsALinkAndRefusesWhatCannotBeReplaced)
{
    TempDir dir;
    const SqliteDb source = MemoryDatabase("CREATE TABLE t(a); INSERT INTO t VALUES (1);");
    std::string strError;

    fs::create_directory(dir.File("real"));
    WriteFile(dir.File("real/inventory.db"), "old");
    // A relative link into real/; the database must land in real/inventory.db while link.db stays
    // a link.
    fs::create_symlink("real/inventory.db", dir.File("link.db"));
    ASSERT_TRUE(Write(source.get(), dir.File("link.db"), strError)) << strError;
    EXPECT_TRUE(fs::is_symlink(dir.File("link.db")));
    EXPECT_EQ(Count(dir.File("real/inventory.db"), "t"), "1");
    // The temporary file was made beside the real file, so real/ holds nothing else after the
    // rename.
    EXPECT_EQ(DirectoryEntries(dir.File("real")), std::vector<std::string>{"inventory.db"});

    // What the writer refuses, directly or behind a link, is left as it was.
    fs::create_directory(dir.File("folder.db"));
    WriteFile(dir.File("locked.db"), "keep");
    chmod(dir.File("locked.db").c_str(), 0444);
    fs::create_symlink("locked.db", dir.File("link-to-locked.db"));
    struct Case {
        const char* pszName;
        std::string strError;
    };
    // Messages are compared in full, trailing period included; the link case names locked.db, the
    // file behind the link.
    for (const Case& c : {Case{"folder.db", dir.File("folder.db") + " is not a regular file."},
                          Case{"locked.db", dir.File("locked.db") + " is read-only."},
                          Case{"link-to-locked.db", dir.File("locked.db") + " is read-only."}}) {
        EXPECT_FALSE(Write(source.get(), dir.File(c.pszName), strError)) << c.pszName;
        EXPECT_EQ(strError, c.strError);
    }
    EXPECT_EQ(ReadFile(dir.File("locked.db")), "keep");
    EXPECT_TRUE(fs::is_directory(dir.File("folder.db")));

    EXPECT_FALSE(Write(source.get(), dir.File("missing/x.db"), strError));
    // rfind with position 0 matches only at the start, so this checks that the message begins with
    // the prefix and lets any further reason follow.
    EXPECT_EQ(strError.rfind("Cannot write " + dir.File("missing/x.db") + ": no temporary file can be made", 0), 0u)
        << strError;
    // None of the failed writes above left a temporary file or created the missing folder.
    EXPECT_EQ(DirectoryEntries(dir.Path()),
              (std::vector<std::string>{"folder.db", "link-to-locked.db", "link.db", "locked.db", "real"}));
}

TEST(SqliteFileOutput, ACopyThatFailsLeavesTheOldDatabaseAndItsJournalsAlone)
{
    TempDir dir;
    const std::string strTarget = dir.File("kept.db");
    CreateDatabase(strTarget, "CREATE TABLE old(a); INSERT INTO old VALUES (1);");
    const std::string strBefore = ReadFile(strTarget);
    // A source that is no database: the backup fails after the temporary file was made.
    WriteFile(dir.File("garbage"), std::string(4096, 'g'));
    SqliteDb garbage;
    SqliteOpen(dir.File("garbage").c_str(), SQLITE_OPEN_READONLY, garbage);
    std::string strError;
    EXPECT_FALSE(Write(garbage.get(), strTarget, strError));
    // "file is not a database" is SQLite's text for SQLITE_NOTADB, passed through from the backup.
    EXPECT_NE(strError.find("file is not a database"), std::string::npos) << strError;
    EXPECT_EQ(ReadFile(strTarget), strBefore);
    // The temporary file of the failed copy is gone and no journal was left beside kept.db.
    EXPECT_EQ(DirectoryEntries(dir.Path()), (std::vector<std::string>{"garbage", "kept.db"}));

    // A journal beside the old database is resolved by SQLite before the new one takes its
    // place (this one holds nothing to roll back, and SQLite ends it), so it is never applied
    // to the new database.
    WriteFile(strTarget + "-journal", std::string(512, 'j'));
    const SqliteDb source = MemoryDatabase("CREATE TABLE t(a); INSERT INTO t VALUES (1), (2), (3);");
    ASSERT_TRUE(Write(source.get(), strTarget, strError)) << strError;
    EXPECT_EQ(Count(strTarget, "t"), "3");
    // The 512-byte journal is gone after the commit, so the new kept.db has no journal that could
    // be applied to it.
    EXPECT_EQ(DirectoryEntries(dir.Path()), (std::vector<std::string>{"garbage", "kept.db"}));
}

TEST(SqliteFileOutput, ADatabaseThatAnotherConnectionHasOpenInLogModeIsNotReplaced)
{
    TempDir dir;
    const std::string strTarget = dir.File("shared.db");
    SqliteDb other;
    ASSERT_EQ(SqliteOpen(strTarget.c_str(), kCreate, other), SQLITE_OK);
    // An autocheckpoint of 0 turns automatic checkpoints off, so the insert stays in shared.db-wal
    // and the log is not empty.
    sqlite3_wal_autocheckpoint(other.get(), 0);
    ASSERT_EQ(sqlite3_exec(other.get(), "PRAGMA journal_mode=WAL; CREATE TABLE t(a); INSERT INTO t VALUES (1);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    const std::string strBefore = ReadFile(strTarget);
    const std::string strLog = ReadFile(strTarget + "-wal");
    ASSERT_FALSE(strLog.empty());

    const SqliteDb source = MemoryDatabase("CREATE TABLE n(a);");
    std::string strError;
    EXPECT_FALSE(Write(source.get(), strTarget, strError));
    // The exact message quotes the path and asks the user to close the other program.
    EXPECT_EQ(strError, "Cannot replace \"" + strTarget + "\": it is in use by another program. Close it there and try again.");
    EXPECT_EQ(ReadFile(strTarget), strBefore);
    // The refused write also left the log untouched, so the other connection's committed row is
    // not lost.
    EXPECT_EQ(ReadFile(strTarget + "-wal"), strLog);
    // The other connection is still open and still reads its one row.
    EXPECT_EQ(Count(other.get(), "t"), "1");
    EXPECT_EQ(DirectoryEntries(dir.Path()), (std::vector<std::string>{"shared.db", "shared.db-shm", "shared.db-wal"}));

    // Once the other connection is gone, the log is written into the file by SQLite and the
    // database is replaced; no log of it is left for the new one.
    other.reset();
    ASSERT_TRUE(Write(source.get(), strTarget, strError)) << strError;
    EXPECT_EQ(Count(strTarget, "n"), "0");
    // Neither -wal nor -shm remains, so no log of the old database can be replayed into the new
    // one.
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"shared.db"});
}

TEST(SqliteFileOutput, AnAccessFileWrittenAsSqliteKeepsItsTablesAndQueries)
{
    TempDir dir;
    SqliteDb loaded;
    SqliteOpen(":memory:", kCreate, loaded);
    sqlite3* p = loaded.get();
    std::string strError;
    // The Access file is loaded into an in-memory connection, which is then written to v3.db like
    // any other source.
    ASSERT_TRUE(LoadJetFile(std::string(KESTROVA_FIXTURE_DIR) + "/jet/demo_inventory_v3.mdb", p, strError)) << strError;
    ASSERT_TRUE(Write(p, dir.File("v3.db"), strError)) << strError;
    for (const char* pszTable : {"Strings", "Convert", "Actdef", "Q_snap_union", "Q_nuts_union"}) {
        // Each named object must give the same count in the written file as in the loaded
        // connection, and the next check makes sure that count is not a trivial "0".
        EXPECT_EQ(Count(dir.File("v3.db"), pszTable), Count(p, pszTable)) << pszTable;
        EXPECT_NE(Count(p, pszTable), "0") << pszTable;
    }
}

}  // namespace
