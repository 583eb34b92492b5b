#include "SqliteFileOutput.h"

#include <filesystem>

#include <sys/stat.h>

#include <sqlite3.h>

namespace {

constexpr const char* kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

// How long the lock of a database being replaced is waited for, in milliseconds: a moment for
// another program's transaction to end, not for a program that keeps the file open.
constexpr int kLockWaitMs = 2000;

void RemoveJournalsOf(const std::string& strPath)
{
    std::error_code ec;
    for (const char* pszSuffix : kJournalSuffixes)
        std::filesystem::remove(strPath + pszSuffix, ec);
}

bool Exists(const std::string& strPath)
{
    struct stat status {};
    return lstat(strPath.c_str(), &status) == 0;
}

bool IsBusy(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// Sets the rollback-journal mode DELETE; bChanged tells whether the database is in it now (a
// database in write-ahead-log mode that another connection has open keeps that mode).
int JournalModeDelete(sqlite3* p, bool& bChanged)
{
    bChanged = false;
    SqliteStmt statement;
    int rc = SqlitePrepare(p, "PRAGMA journal_mode=DELETE", statement);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) {
        const auto* pszMode = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        bChanged = pszMode != nullptr && sqlite3_stricmp(pszMode, "delete") == 0;
        rc = SQLITE_OK;
    }
    statement.reset();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

SqliteFileOutput::SqliteFileOutput(std::string strTarget) : m_file(std::move(strTarget)) {}

SqliteFileOutput::~SqliteFileOutput()
{
    // The old database is released only after the rename: until then no other program could
    // write it (and leave a journal) between the resolution of its journals and its replacement.
    m_target.reset();
    if (!m_bCommitted && !m_strTemp.empty())
        RemoveJournalsOf(m_strTemp);
}

bool SqliteFileOutput::Begin(std::string& strError)
{
    if (!m_file.Begin(strError))
        return false;
    m_strTemp = m_file.TempPath();
    return true;
}

bool SqliteFileOutput::CopyFrom(sqlite3* pSource, std::string& strError)
{
    SqliteDb target;
    int rc = SqliteOpen(TempPath().c_str(), SQLITE_OPEN_READWRITE, target);
    if (rc == SQLITE_OK) {
        sqlite3_backup* pBackup = sqlite3_backup_init(target.get(), "main", pSource, "main");
        if (pBackup == nullptr) {
            rc = sqlite3_errcode(target.get());
        } else {
            sqlite3_backup_step(pBackup, -1);
            rc = sqlite3_backup_finish(pBackup);
        }
    }
    if (rc != SQLITE_OK)
        strError = "Cannot write \"" + m_file.Path() + "\": "
                   + (target ? sqlite3_errmsg(target.get()) : sqlite3_errstr(rc)) + ".";
    // The file is renamed into place after this: it must be closed, and closed cleanly, here.
    if (SqliteCloseNow(target) != SQLITE_OK && rc == SQLITE_OK) {
        strError = "Cannot write \"" + m_file.Path() + "\": the database could not be closed.";
        return false;
    }
    return rc == SQLITE_OK;
}

bool SqliteFileOutput::LockTarget(std::string& strError)
{
    if (m_bTargetLocked)
        return true;
    const std::string& strTarget = m_file.TargetPath();
    if (strTarget.empty()) {
        strError = "Nothing was written for " + m_file.Path() + ".";
        return false;
    }
    if (!Exists(strTarget)) {
        m_bTargetLocked = true;
        return true;
    }
    const std::string strCannot = "Cannot replace \"" + strTarget + "\": ";
    const std::string strInUse = strCannot + "it is in use by another program. Close it there and try again.";
    SqliteDb connection;
    int rc = SqliteOpen(strTarget.c_str(), SQLITE_OPEN_READWRITE, connection);
    sqlite3* p = connection.get();
    bool bLeftLog = true;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(p, 1);
        sqlite3_busy_timeout(p, kLockWaitMs);
        // Reading the file rolls back an unfinished change of a hot journal (and removes the
        // journal); leaving the write-ahead-log mode writes the log into the file and removes
        // the log. Both are SQLite's own recovery. While another connection has the file open
        // in write-ahead-log mode the mode stays, and the file counts as in use.
        rc = sqlite3_exec(p, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = JournalModeDelete(p, bLeftLog);
    }
    if (rc == SQLITE_OK && bLeftLog) {
        // From here on the lock is kept until the connection closes, after the replacement.
        rc = sqlite3_exec(p, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(p, "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr);
    }
    if ((rc & 0xff) == SQLITE_NOTADB) {
        // No database: nothing of SQLite's to resolve, but a journal or log beside it is
        // somebody's data, which neither a new database nor this writer may touch.
        connection.reset();
        for (const char* pszSuffix : {"-journal", "-wal"}) {
            if (Exists(strTarget + pszSuffix)) {
                strError = strCannot + "\"" + strTarget + pszSuffix
                           + "\" beside it is a journal of no database the program can read; move it away first.";
                return false;
            }
        }
        m_bTargetLocked = true;
        return true;
    }
    if (rc != SQLITE_OK || !bLeftLog) {
        strError = IsBusy(rc) || !bLeftLog ? strInUse : strCannot + (p != nullptr ? sqlite3_errmsg(p) : sqlite3_errstr(rc)) + ".";
        return false;
    }
    // SQLite removed the log when it left write-ahead-log mode; one still there is not resolved.
    if (Exists(strTarget + "-wal")) {
        strError = strInUse;
        return false;
    }
    m_target = std::move(connection);
    m_bTargetLocked = true;
    return true;
}

bool SqliteFileOutput::Commit(std::string& strError)
{
    // Journals left beside the temporary file would belong to no database once it is renamed.
    RemoveJournalsOf(m_strTemp);
    if (!LockTarget(strError))
        return false;
    if (!m_file.Commit(strError))
        return false;
    m_bCommitted = true;
    // The old file is gone from its name now; its lock and connection go with it.
    m_target.reset();
    return true;
}
