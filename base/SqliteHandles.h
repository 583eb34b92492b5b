#pragma once

#include <memory>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// Owning handles of the SQLite engine: a connection or a prepared statement is closed or
// finalized when the handle that holds it goes, on every path out of the code that made it,
// thrown exceptions and failed test assertions included.

// Closes a connection. One whose statements are not all finalized yet stays usable by them
// and is closed when the last of them goes.
struct SqliteClose {
    void operator()(sqlite3* p) const noexcept;
};

// Finalizes a prepared statement.
struct SqliteFinalize {
    void operator()(sqlite3_stmt* p) const noexcept;
};

using SqliteDb = std::unique_ptr<sqlite3, SqliteClose>;
using SqliteStmt = std::unique_ptr<sqlite3_stmt, SqliteFinalize>;

// Opens the database at pszPath with the flags of sqlite3_open_v2 into db (closing what db held
// before) and returns the engine's result code. On failure db may still hold a connection, for
// its error text (sqlite3_errmsg); it is closed with db.
int SqliteOpen(const char* pszPath, int nFlags, SqliteDb& db);

// Prepares the first statement of strSql on pDb into stmt (finalizing what stmt held before)
// and returns the engine's result code. stmt stays empty for a text of only blanks and
// comments; ppszTail, when given, gets where the first statement ends.
int SqlitePrepare(sqlite3* pDb, std::string_view strSql, SqliteStmt& stmt, const char** ppszTail = nullptr);

// Closes the connection of db now, for a caller that must know the file is complete and
// released (before it is renamed, for instance), and returns the engine's result code: not
// SQLITE_OK when a statement is still open or the last writes failed. db is empty afterwards
// in every case; a connection that could not be closed at once is closed when its last
// statement goes.
int SqliteCloseNow(SqliteDb& db);
