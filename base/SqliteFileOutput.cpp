#include "SqliteFileOutput.h"

#include <filesystem>

#include <sqlite3.h>

#include "SqliteHandles.h"

namespace {

constexpr const char* kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

void RemoveJournalsOf(const std::string& strPath)
{
    std::error_code ec;
    for (const char* pszSuffix : kJournalSuffixes)
        std::filesystem::remove(strPath + pszSuffix, ec);
}

}  // namespace

SqliteFileOutput::SqliteFileOutput(std::string strTarget) : m_file(std::move(strTarget)) {}

SqliteFileOutput::~SqliteFileOutput()
{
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

bool SqliteFileOutput::Commit(std::string& strError)
{
    // Journals left beside the temporary file would belong to no database once it is renamed.
    RemoveJournalsOf(m_strTemp);
    if (!m_file.Commit(strError))
        return false;
    m_bCommitted = true;
    // Journals of an earlier database at the target must never be applied to the new one.
    RemoveJournalsOf(m_file.TargetPath());
    return true;
}
