/*
 * Owns SQLite connections and statements through deleters, and wraps open and prepare so that the
 * handle is stored even when the call fails.
 */
#include "SqliteHandles.h"

#include <sqlite3.h>

void SqliteClose::operator()(sqlite3* p) const noexcept
{
    sqlite3_close_v2(p);
}

void SqliteFinalize::operator()(sqlite3_stmt* p) const noexcept
{
    sqlite3_finalize(p);
}

int SqliteOpen(const char* pszPath, int nFlags, SqliteDb& db)
{
    sqlite3* p = nullptr;
    const int rc = sqlite3_open_v2(pszPath, &p, nFlags, nullptr);
    db.reset(p);
    return rc;
}

int SqlitePrepare(sqlite3* pDb, std::string_view strSql, SqliteStmt& stmt, const char** ppszTail)
{
    sqlite3_stmt* p = nullptr;
    const int rc = sqlite3_prepare_v2(pDb, strSql.data(), static_cast<int>(strSql.size()), &p, ppszTail);
    stmt.reset(p);
    return rc;
}

int SqliteCloseNow(SqliteDb& db)
{
    // Released first so the holder cannot close it again; if sqlite3_close refuses,
    // sqlite3_close_v2 closes it once its statements end.
    sqlite3* p = db.release();
    const int rc = sqlite3_close(p);
    if (rc != SQLITE_OK)
        sqlite3_close_v2(p);
    return rc;
}
