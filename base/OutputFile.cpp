/*
 * Replaces files whole: ResolveOutputTarget follows links and refuses targets that are not
 * writable regular files or that a running job reads, and OutputFile makes a temporary file beside
 * the target and later renames it over it. WriteFileReplacing and CopyFileReplacing fill that
 * temporary file between Begin and Commit. Commit repeats the target checks, syncs, and hands any
 * lock this process holds on the target to the new file around the rename.
 */
#include "OutputFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileLock.h"
#include "InputFile.h"

namespace fs = std::filesystem;

namespace {

std::string FolderOf(const std::string& strPath)
{
    // A path with no slash is in the current folder, one whose only slash is first is in the root:
    // "a.csv" gives ".", "/a.csv" gives "/", "out/a.csv" gives "out".
    const size_t nSlash = strPath.rfind('/');
    if (nSlash == std::string::npos)
        return ".";
    return nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

std::string BaseNameOf(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

std::string SystemError(const std::string& strWhat, const std::string& strPath, int nErrno)
{
    return strWhat + " " + strPath + ": " + std::strerror(nErrno) + ".";
}

mode_t DefaultFileMode()
{
    // umask can only be read by setting it, so it is set to 0 and restored at once; with a mask of
    // 022 the mode is 0644.
    const mode_t nMask = umask(0);
    umask(nMask);
    return 0666 & ~nMask;
}

}  // namespace

bool WriteAll(int nFd, const char* pData, size_t nSize)
{
    // write may take fewer bytes than asked; the pointer and count advance by what it took until
    // nothing is left.
    while (nSize > 0) {
        const ssize_t nWritten = write(nFd, pData, nSize);
        if (nWritten < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        pData += nWritten;
        nSize -= static_cast<size_t>(nWritten);
    }
    return true;
}

bool ResolveOutputTarget(const std::string& strPath, std::string& strTarget, std::string& strError)
{
    if (strPath.empty()) {
        strError = "No file name was given.";
        return false;
    }
    std::error_code error;
    fs::path target(strPath);
    // Links are followed one step at a time so that the final name, not the link, is checked and
    // replaced; a relative link is taken from the link's folder, so /out/r.xml pointing to
    // ../r.xml gives /out/../r.xml, and a 41st link counts as endless.
    for (int nLinks = 0; fs::is_symlink(fs::symlink_status(target, error)); ++nLinks) {
        if (nLinks == 40) {
            strError = strPath + " is a chain of links that does not end.";
            return false;
        }
        const fs::path link = fs::read_symlink(target, error);
        if (error) {
            strError = "The link " + target.string() + " cannot be read.";
            return false;
        }
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    struct stat status {};
    if (stat(target.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            strError = target.string() + " is not a regular file.";
            return false;
        }
        // A file without any write permission is read-only, even for a user who may override it.
        if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(target.c_str(), W_OK) != 0) {
            strError = target.string() + " is read-only.";
            return false;
        }
    } else if (errno != ENOENT) {
        strError = SystemError("Cannot reach", target.string(), errno);
        return false;
    }
    // Runs on the resolved name, so a link pointing at a guarded input is refused as well.
    if (const auto strConflict = InputFileConflict(target.string())) {
        strError = *strConflict;
        return false;
    }
    strTarget = target.string();
    return true;
}

OutputFile::OutputFile(std::string strPath) : m_strPath(std::move(strPath)) {}

OutputFile::~OutputFile()
{
    Discard();
}

void OutputFile::Discard()
{
    if (!m_strTemp.empty())
        unlink(m_strTemp.c_str());
    m_strTemp.clear();
}

bool OutputFile::Begin(std::string& strError)
{
    Discard();
    if (!ResolveOutputTarget(m_strPath, m_strTarget, strError))
        return false;
    // The temporary name is hidden and in the target's own folder, so the later rename stays
    // within one file system: out/a.csv gets out/.a.csv.XXXXXX, whose X's mkstemp replaces.
    const std::string strTemplate = FolderOf(m_strTarget) + "/." + BaseNameOf(m_strTarget) + ".XXXXXX";
    std::vector<char> buffer(strTemplate.begin(), strTemplate.end());
    buffer.push_back('\0');
    const int nFd = mkstemp(buffer.data());
    if (nFd < 0) {
        strError = "Cannot write " + m_strTarget + ": no temporary file can be made in " + FolderOf(m_strTarget) + ": " +
                   std::strerror(errno) + ".";
        return false;
    }
    close(nFd);
    m_strTemp = buffer.data();
    return true;
}

bool OutputFile::Commit(std::string& strError)
{
    if (m_strTemp.empty()) {
        strError = "Nothing was written for " + m_strPath + ".";
        return false;
    }
    // The target may have changed since Begin: it is checked again just before it is replaced.
    std::string strTarget;
    if (!ResolveOutputTarget(m_strPath, strTarget, strError)) {
        Discard();
        return false;
    }
    struct stat target {};
    // The new file takes the mode bits of the file it replaces, or the default for a new file when
    // the target does not exist.
    const mode_t nMode = stat(m_strTarget.c_str(), &target) == 0 ? (target.st_mode & 07777) : DefaultFileMode();
    const int nFd = open(m_strTemp.c_str(), O_RDONLY);
    // The content reaches the disk before the name points at it; the errno of the failing step
    // fills strError.
    bool bOk = nFd >= 0 && fsync(nFd) == 0 && fchmod(nFd, nMode) == 0;
    if (!bOk)
        strError = SystemError("Cannot write", m_strTemp, errno);
    if (nFd >= 0)
        close(nFd);
    // A lock this process holds on the target for its read-modify-write passes to the new file
    // before it takes the target's place.
    ExistingFileLock::Move lockMove;
    if (bOk && !lockMove.Begin(m_strTarget, m_strTemp, strError))
        bOk = false;
    // rename replaces the target in one step, so readers see either the old file or the new one.
    if (bOk && rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0) {
        strError = SystemError("Cannot replace", m_strTarget, errno);
        bOk = false;
    }
    lockMove.End(bOk);
    if (!bOk) {
        Discard();
        return false;
    }
    m_strTemp.clear();
    // Syncing the folder makes the rename itself durable; its failure no longer changes the
    // result, since the target is already replaced.
    const int nDirFd = open(FolderOf(m_strTarget).c_str(), O_RDONLY | O_DIRECTORY);
    if (nDirFd >= 0) {
        fsync(nDirFd);
        close(nDirFd);
    }
    return true;
}

bool WriteFileReplacing(const std::string& strPath, std::string_view bytes, std::string& strError)
{
    OutputFile file(strPath);
    if (!file.Begin(strError))
        return false;
    const int nFd = open(file.TempPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (nFd < 0) {
        strError = SystemError("Cannot write", file.TempPath(), errno);
        return false;
    }
    bool bOk = WriteAll(nFd, bytes.data(), bytes.size());
    int nErrno = errno;
    if (close(nFd) != 0 && bOk) {
        bOk = false;
        nErrno = errno;
    }
    // Returning here leaves removal of the temporary file to the destructor of file.
    if (!bOk) {
        strError = SystemError("Cannot write", file.Path(), nErrno);
        return false;
    }
    return file.Commit(strError);
}

bool CopyFileReplacing(const std::string& strSource, const std::string& strTarget, bool& bSourceUnreadable,
                       std::string& strError)
{
    bSourceUnreadable = false;
    // The source is opened and checked before any temporary file exists, so a missing or
    // non-regular source leaves the target side untouched.
    const int nIn = open(strSource.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat source {};
    if (nIn < 0 || fstat(nIn, &source) != 0 || !S_ISREG(source.st_mode)) {
        strError = nIn < 0 ? SystemError("Cannot read", strSource, errno) : "Not a file: " + strSource;
        if (nIn >= 0)
            close(nIn);
        // Tells the caller that the source failed, as opposed to the target.
        bSourceUnreadable = true;
        return false;
    }
    OutputFile target(strTarget);
    if (!target.Begin(strError)) {
        close(nIn);
        return false;
    }
    const int nOut = open(target.TempPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool bOk = nOut >= 0;
    if (!bOk)
        strError = SystemError("Cannot write", target.TempPath(), errno);
    std::vector<char> buffer(1 << 16);
    while (bOk) {
        const ssize_t nRead = read(nIn, buffer.data(), buffer.size());
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0) {
            strError = SystemError("Cannot read", strSource, errno);
            bSourceUnreadable = true;
            bOk = false;
        } else if (nRead == 0) {
            break;
        } else if (!WriteAll(nOut, buffer.data(), static_cast<size_t>(nRead))) {
            strError = SystemError("Cannot write", strTarget, errno);
            bOk = false;
        }
    }
    if (nOut >= 0 && close(nOut) != 0 && bOk) {
        strError = SystemError("Cannot write", strTarget, errno);
        bOk = false;
    }
    close(nIn);
    // Commit runs only after a full copy; on any failure the destructor of target removes the
    // temporary file.
    return bOk && target.Commit(strError);
}
