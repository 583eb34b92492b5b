#pragma once

#include <string>
#include <vector>

// An exclusive advisory lock (flock) on an existing file for a read-modify-write: taken before
// the file is read and held until the new content has replaced it, so that a second writer
// (another program, or this one twice) waits and then reads the first one's result instead of
// losing it. The output writer (OutputFile.h) keeps the lock across its rename: the new file
// is locked before it takes the old one's place, so nobody can read the file in between.
class ExistingFileLock {
public:
    ExistingFileLock() = default;
    // Releases the lock.
    ~ExistingFileLock();
    ExistingFileLock(const ExistingFileLock&) = delete;
    ExistingFileLock& operator=(const ExistingFileLock&) = delete;

    // Locks the file strPath (links followed), waiting up to nWaitMs milliseconds for another
    // holder. False with the reason in strError: "FILE is being written by another program."
    // after the wait, or why the file cannot be opened.
    bool Acquire(const std::string& strPath, std::string& strError, int nWaitMs = 60000);
    void Release();
    bool IsHeld() const { return m_nFd >= 0; }

    // For the output writer: when this process holds locks on the file strTarget, Begin moves
    // them onto strNewFile, which is about to be renamed over strTarget, while the old file
    // stays locked too; End(true) after the rename lets the old file go, End(false) after a
    // failed rename puts the locks back. Begin is false when the new file cannot be locked
    // (the caller then does not rename it).
    class Move {
    public:
        bool Begin(const std::string& strTarget, const std::string& strNewFile, std::string& strError);
        void End(bool bRenamed);
        ~Move() { End(false); }

    private:
        struct Moved {
            ExistingFileLock* m_pLock;
            int m_nOldFd;
        };
        std::vector<Moved> m_moved;
    };

private:
    int m_nFd = -1;
};
