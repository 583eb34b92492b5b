// The owning SQLite handles: what the helpers give on success and failure, and a connection
// that outlives its close while a statement is still open.
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "SqliteHandles.h"
#include "TestSupport.h"

namespace {

constexpr int kCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

int Exec(sqlite3* p, const char* pszSql)
{
    return sqlite3_exec(p, pszSql, nullptr, nullptr, nullptr);
}

TEST(SqliteHandles, AFailedOpenKeepsTheReasonUntilTheHandleGoes)
{
    TempDir dir;
    SqliteDb db;
    ASSERT_EQ(SqliteOpen(dir.File("new.db").c_str(), kCreate, db), SQLITE_OK);
    ASSERT_EQ(Exec(db.get(), "CREATE TABLE t(a)"), SQLITE_OK);
    // Opening another file into the same handle closes the first connection.
    EXPECT_EQ(SqliteOpen(dir.File("missing.db").c_str(), SQLITE_OPEN_READONLY, db), SQLITE_CANTOPEN);
    ASSERT_NE(db, nullptr);
    EXPECT_STREQ(sqlite3_errmsg(db.get()), "unable to open database file");
}

TEST(SqliteHandles, PrepareGivesTheFirstStatementItsEndOrNothing)
{
    SqliteDb db;
    ASSERT_EQ(SqliteOpen(":memory:", kCreate, db), SQLITE_OK);
    struct Case {
        const char* m_pszSql;
        int m_nResult;
        bool m_bStatement;
        const char* m_pszTail;  // the text after the first statement
    };
    const Case cases[] = {
        {"SELECT 1; SELECT 2", SQLITE_OK, true, " SELECT 2"},
        {"SELECT 1", SQLITE_OK, true, ""},
        {"  -- only a comment\n", SQLITE_OK, false, ""},
        {"SELECT FROM", SQLITE_ERROR, false, nullptr},
    };
    SqliteStmt stmt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszSql);
        // The statement of the case before is finalized and replaced, also by an empty one.
        ASSERT_EQ(SqlitePrepare(db.get(), "SELECT 0", stmt), SQLITE_OK);
        const std::string strSql = c.m_pszSql;
        const char* pszTail = nullptr;
        EXPECT_EQ(SqlitePrepare(db.get(), strSql, stmt, &pszTail), c.m_nResult);
        EXPECT_EQ(stmt != nullptr, c.m_bStatement);
        if (c.m_pszTail != nullptr) {
            ASSERT_NE(pszTail, nullptr);
            EXPECT_EQ(std::string(pszTail, strSql.c_str() + strSql.size()), c.m_pszTail);
        }
    }
    // A text is taken by its length: what follows it is not read.
    ASSERT_EQ(SqlitePrepare(db.get(), std::string_view("SELECT 42;garbage", 9), stmt), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt.get()), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt.get(), 0), 42);
}

// A connection closed with a statement still open reports it, and keeps its file locked until
// that statement goes; then it is closed without anyone closing it again.
TEST(SqliteHandles, CloseNowReportsAnOpenStatementAndTheConnectionGoesWithIt)
{
    TempDir dir;
    const std::string strPath = dir.File("locked.db");
    SqliteDb db;
    ASSERT_EQ(SqliteOpen(strPath.c_str(), kCreate, db), SQLITE_OK);
    ASSERT_EQ(Exec(db.get(), "PRAGMA locking_mode=EXCLUSIVE; CREATE TABLE t(a); INSERT INTO t VALUES (1), (2)"), SQLITE_OK);
    SqliteStmt stmt;
    ASSERT_EQ(SqlitePrepare(db.get(), "SELECT a FROM t ORDER BY a", stmt), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt.get()), SQLITE_ROW);

    EXPECT_EQ(SqliteCloseNow(db), SQLITE_BUSY);
    EXPECT_EQ(db, nullptr);
    // The statement still reads; the file is still held by its connection.
    ASSERT_EQ(sqlite3_step(stmt.get()), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt.get(), 0), 2);
    SqliteDb other;
    ASSERT_EQ(SqliteOpen(strPath.c_str(), SQLITE_OPEN_READWRITE, other), SQLITE_OK);
    EXPECT_EQ(Exec(other.get(), "INSERT INTO t VALUES (3)"), SQLITE_BUSY);

    stmt.reset();
    EXPECT_EQ(Exec(other.get(), "INSERT INTO t VALUES (3)"), SQLITE_OK) << sqlite3_errmsg(other.get());
    // A clean close of a connection without statements.
    EXPECT_EQ(SqliteCloseNow(other), SQLITE_OK);
    EXPECT_EQ(other, nullptr);
}

}  // namespace
