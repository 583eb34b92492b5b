/*
 * Keeps a process-wide registry of held flock locks so that a writer replacing a file can carry
 * this process's locks over to the replacement. Acquire opens the path and tries the lock without
 * blocking, retrying every 20 ms until the deadline, then registers the object. Release closes the
 * descriptor, which drops the lock, and unregisters it. Move::Begin swaps registered locks on the
 * target onto locked descriptors of the new file while keeping the old ones open, and Move::End
 * either closes the old descriptors or restores them. One mutex guards both the registry and the
 * descriptors that Move swaps.
 */
#include "FileLock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The locks this process holds, so that the writer finds the one on the file it replaces.
// Never destroyed: locks with static storage may be released after the program's end began.
std::mutex& HeldMutex()
{
    static auto* pMutex = new std::mutex;
    return *pMutex;
}

std::set<ExistingFileLock*>& HeldLocks()
{
    static auto* pLocks = new std::set<ExistingFileLock*>;
    return *pLocks;
}

// Compares device and inode, so the result is true only while the path still names the open file;
// it is false if either call fails, for example when the path was removed.
bool SameFile(int nFd, const std::string& strPath)
{
    struct stat open {};
    struct stat named {};
    return fstat(nFd, &open) == 0 && stat(strPath.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace

ExistingFileLock::~ExistingFileLock()
{
    Release();
}

void ExistingFileLock::Release()
{
    // The mutex is held while m_nFd changes because Move may be swapping it at the same time.
    const std::lock_guard guard(HeldMutex());
    if (m_nFd >= 0) {
        close(m_nFd);  // releases the flock
        m_nFd = -1;
    }
    HeldLocks().erase(this);
}

bool ExistingFileLock::Acquire(const std::string& strPath, std::string& strError, int nWaitMs)
{
    // Drops any earlier lock first, so one object never holds two files.
    Release();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nWaitMs);
    for (;;) {
        // O_NONBLOCK keeps open from hanging on something like a FIFO before the regular-file
        // check rejects it.
        const int nFd = open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (nFd < 0) {
            strError = "Cannot open " + strPath + ": " + std::strerror(errno) + ".";
            return false;
        }
        struct stat status {};
        if (fstat(nFd, &status) != 0 || !S_ISREG(status.st_mode)) {
            close(nFd);
            strError = strPath + " is not a regular file.";
            return false;
        }
        if (flock(nFd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before us may have replaced the file: the lock must be on the file the
            // path names now.
            if (SameFile(nFd, strPath)) {
                const std::lock_guard guard(HeldMutex());
                m_nFd = nFd;
                HeldLocks().insert(this);
                return true;
            }
            close(nFd);
            // Retries at once with a fresh open of whatever file the path now names, without
            // sleeping and without checking the deadline.
            continue;
        }
        const int nErrno = errno;
        close(nFd);
        // EINTR is retried like a busy lock; any other error fails at once.
        if (nErrno != EWOULDBLOCK && nErrno != EINTR) {
            strError = "Cannot lock " + strPath + ": " + std::strerror(nErrno) + ".";
            return false;
        }
        // With nWaitMs 60000 this allows roughly 3000 tries of 20 ms; with 0, a busy file fails
        // after one try.
        if (std::chrono::steady_clock::now() >= deadline) {
            strError = strPath + " is being written by another program.";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool ExistingFileLock::Move::Begin(const std::string& strTarget, const std::string& strNewFile, std::string& strError)
{
    // Restores any earlier Move that was never ended.
    End(false);
    const std::lock_guard guard(HeldMutex());
    for (ExistingFileLock* pLock : HeldLocks()) {
        if (!SameFile(pLock->m_nFd, strTarget))
            continue;
        const int nFd = open(strNewFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (nFd < 0 || flock(nFd, LOCK_EX | LOCK_NB) != 0) {
            strError = "Cannot lock " + strNewFile + ": " + std::strerror(errno) + ".";
            if (nFd >= 0)
                close(nFd);
            // Undoes the locks already moved by this call, so a failing Begin leaves every lock
            // where it was.
            for (const Moved& moved : m_moved) {
                close(moved.m_pLock->m_nFd);
                moved.m_pLock->m_nFd = moved.m_nOldFd;
            }
            m_moved.clear();
            return false;
        }
        // The old descriptor stays open, keeping the old file locked until End.
        m_moved.push_back({pLock, pLock->m_nFd});
        pLock->m_nFd = nFd;
    }
    return true;
}

void ExistingFileLock::Move::End(bool bRenamed)
{
    const std::lock_guard guard(HeldMutex());
    for (const Moved& moved : m_moved) {
        if (bRenamed) {
            // After the rename the old file is no longer named by the target, so closing it gives
            // up a lock nobody can reach by path.
            close(moved.m_nOldFd);
        } else {
            close(moved.m_pLock->m_nFd);
            moved.m_pLock->m_nFd = moved.m_nOldFd;
        }
    }
    // Cleared, so the destructor's End(false) then does nothing.
    m_moved.clear();
}
