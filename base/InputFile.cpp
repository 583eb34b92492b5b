/*
 * Checks and reads the files a job takes as input, and keeps a process-wide registry of the inputs
 * being read so that output can be refused when it would overwrite one. InputFileProblem and
 * ReadInputFile share StatusProblem, so a path is judged the same way by name before opening and
 * again on the opened descriptor. Each InputFileGuard owns one registry entry by id, and
 * InputFileConflict scans every entry under the same mutex.
 */
#include "InputFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& strPath)
{
    return "\"" + strPath + "\"";
}

// What a file of that mode is, for a file that is no regular file; empty for a regular one.
std::string KindOfSpecialFile(mode_t nMode)
{
    if (S_ISREG(nMode))
        return {};
    if (S_ISDIR(nMode))
        return "a folder";
    if (S_ISFIFO(nMode))
        return "a FIFO (a named pipe)";
    if (S_ISSOCK(nMode))
        return "a socket";
    if (S_ISCHR(nMode) || S_ISBLK(nMode))
        return "a device";
    return "a special file";
}

std::string SizeText(std::uint64_t nBytes)
{
    // Whole mebibytes are shown as such and other sizes in bytes: 1048576 gives "1 MiB", 1500000
    // gives "1500000 bytes".
    const std::uint64_t nMiB = 1024 * 1024;
    if (nBytes % nMiB == 0)
        return std::to_string(nBytes / nMiB) + " MiB";
    return std::to_string(nBytes) + " bytes";
}

// The problem of a file with that status, or empty.
std::string StatusProblem(const std::string& strPath, const struct stat& status, std::uint64_t nMaxBytes)
{
    if (const std::string strKind = KindOfSpecialFile(status.st_mode); !strKind.empty())
        return Quoted(strPath) + " is " + strKind + ", not a file.";
    // A limit of 0 means no limit; st_size is compared as unsigned, so 2000 bytes against a limit
    // of 1024 is refused.
    if (nMaxBytes != 0 && static_cast<std::uint64_t>(status.st_size) > nMaxBytes)
        return Quoted(strPath) + " is larger than the " + SizeText(nMaxBytes) + " the program reads.";
    return {};
}

// One registry entry: the path as given and its canonical form for matching by name, the role for
// messages, and the device and inode when the file existed at construction.
struct GuardedInput {
    std::string m_strPath;
    std::string m_strCanonical;
    std::string m_strRole;
    bool m_bWithJournals = false;
    bool m_bHasInode = false;
    dev_t m_nDevice = 0;
    ino_t m_nInode = 0;
};

// Never destroyed: guards of objects with static storage may go after the program's end began.
std::mutex& RegistryMutex()
{
    static auto* pMutex = new std::mutex;
    return *pMutex;
}

std::map<long, GuardedInput>& Registry()
{
    static auto* pRegistry = new std::map<long, GuardedInput>;
    return *pRegistry;
}

// Read and incremented only under RegistryMutex; ids start at 1 so that 0 can mean a guard holding
// no entry.
long g_nNextId = 1;

std::string CanonicalOf(const std::string& strPath)
{
    std::error_code error;
    // When the path cannot be made absolute or canonical, the path as given is kept, so matching
    // falls back to its exact text.
    const fs::path canonical = fs::weakly_canonical(fs::absolute(strPath, error), error);
    return error ? strPath : canonical.string();
}

constexpr const char* kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

}  // namespace

std::string InputFileProblem(const std::string& strPath, std::uint64_t nMaxBytes)
{
    if (strPath.empty())
        return "No file name was given.";
    struct stat status {};
    // stat follows links, so a link to a folder is refused as a folder; ENOTDIR covers a path
    // whose middle part is a file.
    if (stat(strPath.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return Quoted(strPath) + " does not exist.";
        return Quoted(strPath) + " cannot be read: " + std::strerror(errno) + ".";
    }
    return StatusProblem(strPath, status, nMaxBytes);
}

bool ReadInputFile(const std::string& strPath, std::string& strBytes, std::string& strError, std::uint64_t nMaxBytes)
{
    // Cleared first so that strBytes is empty on every failure, including the early return below.
    strBytes.clear();
    if (strError = InputFileProblem(strPath, nMaxBytes); !strError.empty())
        return false;
    // Opened without blocking, so that a FIFO put in the file's place since the check above
    // does not wait for a writer; what was opened is checked again.
    const int nFd = open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (nFd < 0) {
        strError = Quoted(strPath) + " cannot be read: " + std::strerror(errno) + ".";
        return false;
    }
    struct stat status {};
    // fstat judges what was actually opened, not the name, so a file swapped in between the stat
    // in InputFileProblem and the open is still refused.
    if (fstat(nFd, &status) != 0)
        strError = Quoted(strPath) + " cannot be read: " + std::strerror(errno) + ".";
    else
        strError = StatusProblem(strPath, status, nMaxBytes);
    std::vector<char> buffer(1 << 16);
    // Reads 64 KiB chunks until end of file and checks the limit after each append, so a file that
    // grew after the check is caught: with a limit of 100000 and full reads, the second chunk
    // brings the size to 131072 and ends the loop.
    while (strError.empty()) {
        const ssize_t nRead = read(nFd, buffer.data(), buffer.size());
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0) {
            strError = Quoted(strPath) + " cannot be read: " + std::strerror(errno) + ".";
        } else if (nRead == 0) {
            break;
        } else {
            strBytes.append(buffer.data(), static_cast<size_t>(nRead));
            if (nMaxBytes != 0 && strBytes.size() > nMaxBytes)
                strError = Quoted(strPath) + " is larger than the " + SizeText(nMaxBytes) + " the program reads.";
        }
    }
    close(nFd);
    if (!strError.empty()) {
        strBytes.clear();
        return false;
    }
    return true;
}

// The file's identity is taken at construction; a path that does not exist yet keeps only its
// names and is matched later by canonical path alone.
InputFileGuard::InputFileGuard(const std::string& strPath, std::string strRole, bool bWithJournals)
{
    GuardedInput input;
    input.m_strPath = strPath;
    input.m_strCanonical = CanonicalOf(strPath);
    input.m_strRole = std::move(strRole);
    input.m_bWithJournals = bWithJournals;
    struct stat status {};
    if (stat(strPath.c_str(), &status) == 0) {
        input.m_bHasInode = true;
        input.m_nDevice = status.st_dev;
        input.m_nInode = status.st_ino;
    }
    // The id is allocated and the entry inserted under one lock, so concurrent guards never share
    // an id.
    const std::lock_guard lock(RegistryMutex());
    m_nId = g_nNextId++;
    Registry().emplace(m_nId, std::move(input));
}

InputFileGuard::~InputFileGuard()
{
    Release();
}

// The moved-from guard gets id 0, so only this guard erases the entry and the other's destructor
// does nothing.
InputFileGuard::InputFileGuard(InputFileGuard&& other) noexcept : m_nId(other.m_nId)
{
    other.m_nId = 0;
}

InputFileGuard& InputFileGuard::operator=(InputFileGuard&& other) noexcept
{
    if (this != &other) {
        // The entry this guard held is dropped before it takes over the other's, so no entry is
        // left without an owner.
        Release();
        m_nId = other.m_nId;
        other.m_nId = 0;
    }
    return *this;
}

void InputFileGuard::Release()
{
    // Id 0 marks a default-constructed, moved-from or already released guard, so Release may be
    // called any number of times.
    if (m_nId == 0)
        return;
    const std::lock_guard lock(RegistryMutex());
    Registry().erase(m_nId);
    m_nId = 0;
}

std::optional<std::string> InputFileConflict(const std::string& strTarget)
{
    struct stat status {};
    const bool bExists = stat(strTarget.c_str(), &status) == 0;
    const std::string strCanonical = CanonicalOf(strTarget);
    const std::lock_guard lock(RegistryMutex());
    for (const auto& [nId, input] : Registry()) {
        const bool bSameFile = bExists && input.m_bHasInode && status.st_dev == input.m_nDevice &&
                               status.st_ino == input.m_nInode;
        // The input is named too when the target names it another way (a link, another path).
        const std::string strInput =
            strTarget == input.m_strPath ? input.m_strRole : input.m_strRole + " " + Quoted(input.m_strPath);
        if (bSameFile || strCanonical == input.m_strCanonical)
            return Quoted(strTarget) + " is " + strInput + ", which is being read; it is not overwritten. Choose "
                   "another file.";
        if (!input.m_bWithJournals)
            continue;
        // Journals match by canonical name only: an input at /data/inv.db guarded with journals
        // refuses /data/inv.db-wal, while a guard without journals lets it through.
        for (const char* pszSuffix : kJournalSuffixes)
            if (strCanonical == input.m_strCanonical + pszSuffix)
                return Quoted(strTarget) + " is the journal of " + input.m_strRole + " " + Quoted(input.m_strPath) +
                       ", which is being read; it is not overwritten. Choose another file.";
    }
    return std::nullopt;
}
