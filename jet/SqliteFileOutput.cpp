/*
 * Writes a database to a target path by building it in a hidden temporary file beside the target
 * and renaming it over the target. Begin resolves one symlink level, checks that the target is a
 * writable regular file or that its folder exists, and creates the temporary file. CopyFrom copies
 * a live SQLite connection's main database into that file. Commit moves it into place with the old
 * permission bits and deletes stale journal files. Calls go Begin, CopyFrom, Commit, and the
 * destructor removes the temporary file unless Commit succeeded; CopyFileSafely copies a plain
 * file the same way.
 */
#include "SqliteFileOutput.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

namespace {

std::string FolderOf(const std::string& strPath)
{
    // A bare name such as "db.sqlite" has an empty parent, so "." is returned and mkstemp and the
    // folder fsync use the current folder.
    const auto folder = std::filesystem::path(strPath).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

std::string SystemError(const std::string& strWhat, const std::string& strPath)
{
    return strWhat + " \"" + strPath + "\": " + std::strerror(errno) + ".";
}

mode_t DefaultFileMode()
{
    // The umask can only be read by setting it, so it is set to 0 and restored at once; with umask
    // 022 this yields 0644.
    const mode_t nMask = umask(0);
    umask(nMask);
    return 0666 & ~nMask;
}

bool CreateTempBeside(const std::string& strPath, std::string& strTemp, std::string& strError)
{
    // For "/data/x.db" the template is "/data/.x.db.XXXXXX", which keeps the temporary file on the
    // target's filesystem so that rename can replace the target.
    const std::string strTemplate = FolderOf(strPath) + "/." + std::filesystem::path(strPath).filename().string() + ".XXXXXX";
    std::vector<char> buffer(strTemplate.begin(), strTemplate.end());
    buffer.push_back('\0');
    const int nFd = mkstemp(buffer.data());
    if (nFd < 0) {
        strError = SystemError("Cannot create a temporary file in", FolderOf(strPath));
        return false;
    }
    // Only the name is kept; SQLite or copy_file reopens the file later.
    close(nFd);
    strTemp = buffer.data();
    return true;
}

// Flushes strTemp, gives it nMode and renames it over strPath, then flushes the folder.
bool PutInPlace(const std::string& strTemp, const std::string& strPath, mode_t nMode, std::string& strError)
{
    const int nFd = open(strTemp.c_str(), O_RDONLY);
    // Short-circuiting runs fsync only on an open descriptor and fchmod only after a successful
    // fsync.
    const bool bFlushed = nFd >= 0 && fsync(nFd) == 0 && fchmod(nFd, nMode) == 0;
    if (!bFlushed)
        strError = SystemError("Cannot write", strTemp);
    if (nFd >= 0)
        close(nFd);
    if (!bFlushed)
        return false;
    if (rename(strTemp.c_str(), strPath.c_str()) != 0) {
        strError = SystemError("Cannot replace", strPath);
        return false;
    }
    // Syncing the folder makes the rename durable; a failure here is ignored because the file is
    // already in place.
    const int nDirFd = open(FolderOf(strPath).c_str(), O_RDONLY | O_DIRECTORY);
    if (nDirFd >= 0) {
        fsync(nDirFd);
        close(nDirFd);
    }
    return true;
}

}  // namespace

SqliteFileOutput::SqliteFileOutput(std::string strTarget) : m_strTarget(std::move(strTarget)) {}

SqliteFileOutput::~SqliteFileOutput()
{
    if (!m_bCommitted && !m_strTempPath.empty()) {
        std::error_code ec;
        // The empty suffix removes the temporary file itself, and the others remove SQLite's side
        // files.
        for (const char* pszSuffix : {"", "-journal", "-wal", "-shm"})
            std::filesystem::remove(m_strTempPath + pszSuffix, ec);
    }
}

bool SqliteFileOutput::Begin(std::string& strError)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    m_strResolved = m_strTarget;
    // A relative link is resolved against the link's folder, so Commit replaces the file the link
    // points to and leaves the link itself in place.
    if (fs::is_symlink(m_strTarget, ec)) {
        const fs::path link = fs::read_symlink(m_strTarget, ec);
        m_strResolved = (link.is_absolute() ? link : fs::path(FolderOf(m_strTarget)) / link).string();
    }
    const fs::file_status status = fs::status(m_strResolved, ec);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status)) {
            strError = "\"" + m_strTarget + "\" is not a regular file and cannot be replaced by a database.";
            return false;
        }
        if (access(m_strResolved.c_str(), W_OK) != 0) {
            strError = "\"" + m_strTarget + "\" is read-only and cannot be replaced.";
            return false;
        }
    } else if (!fs::is_directory(FolderOf(m_strResolved), ec)) {
        strError = "The folder of \"" + m_strTarget + "\" does not exist.";
        return false;
    }
    return CreateTempBeside(m_strResolved, m_strTempPath, strError);
}

bool SqliteFileOutput::CopyFrom(sqlite3* pSource, std::string& strError)
{
    sqlite3* pTarget = nullptr;
    int rc = sqlite3_open_v2(m_strTempPath.c_str(), &pTarget, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* pBackup = sqlite3_backup_init(pTarget, "main", pSource, "main");
        if (pBackup == nullptr) {
            rc = sqlite3_errcode(pTarget);
        } else {
            // Passing -1 copies every page in one step, and its outcome is read from
            // sqlite3_backup_finish.
            sqlite3_backup_step(pBackup, -1);
            rc = sqlite3_backup_finish(pBackup);
        }
    }
    if (rc != SQLITE_OK)
        strError = "Cannot write \"" + m_strTarget + "\": " + (pTarget != nullptr ? sqlite3_errmsg(pTarget) : sqlite3_errstr(rc)) + ".";
    // A close failure is reported only when everything before it succeeded, so the first error
    // message is kept.
    if (sqlite3_close(pTarget) != SQLITE_OK && rc == SQLITE_OK) {
        strError = "Cannot write \"" + m_strTarget + "\": the database could not be closed.";
        return false;
    }
    return rc == SQLITE_OK;
}

bool SqliteFileOutput::Commit(std::string& strError)
{
    struct stat target {};
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type; a target that does not exist gets the umask default.
    const mode_t nMode = stat(m_strResolved.c_str(), &target) == 0 ? (target.st_mode & 07777) : DefaultFileMode();
    if (!PutInPlace(m_strTempPath, m_strResolved, nMode, strError))
        return false;
    m_bCommitted = true;
    std::error_code ec;
    // Journals of an earlier database at the target must never be applied to the new one.
    for (const char* pszSuffix : {"-journal", "-wal", "-shm"})
        std::filesystem::remove(m_strResolved + pszSuffix, ec);
    return true;
}

bool CopyFileSafely(const std::string& strSource, const std::string& strBackup, std::string& strError)
{
    std::string strTemp;
    if (!CreateTempBeside(strBackup, strTemp, strError))
        return false;
    std::error_code ec;
    // overwrite_existing is required because mkstemp has already created the empty temporary file.
    std::filesystem::copy_file(strSource, strTemp, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        strError = "Cannot copy \"" + strSource + "\" to \"" + strBackup + "\": " + ec.message() + ".";
        std::filesystem::remove(strTemp, ec);
        return false;
    }
    struct stat source {};
    const mode_t nMode = stat(strSource.c_str(), &source) == 0 ? (source.st_mode & 07777) : DefaultFileMode();
    if (!PutInPlace(strTemp, strBackup, nMode, strError)) {
        std::filesystem::remove(strTemp, ec);
        return false;
    }
    return true;
}
