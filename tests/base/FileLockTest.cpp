// The lock of a read-modify-write: a second writer waits for the first, or gives up with a
// message, and never loses what the first one wrote, although every write replaces the file.
#include <functional>
#include <string>

#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FileLock.h"
#include "OutputFile.h"
#include "TestSupport.h"

namespace {

// Runs fn in a child process, as another program; whether it returned true.
bool InAnotherProcess(const std::function<bool()>& fn)
{
    const pid_t nChild = fork();
    if (nChild == 0)
        _exit(fn() ? 0 : 1);
    int nStatus = 0;
    waitpid(nChild, &nStatus, 0);
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

// Whether another process could lock strPath at once.
bool LockableByAnotherProcess(const std::string& strPath)
{
    return InAnotherProcess([&] {
        const int nFd = open(strPath.c_str(), O_RDONLY);
        return nFd >= 0 && flock(nFd, LOCK_EX | LOCK_NB) == 0;
    });
}

// Appends strLine to the file through a locked read-modify-write, as the exports do.
bool AppendLocked(const std::string& strPath, const std::string& strLine)
{
    ExistingFileLock lock;
    std::string strError;
    if (!lock.Acquire(strPath, strError))
        return false;
    const std::string strOld = ReadFile(strPath);
    return WriteFileReplacing(strPath, strOld + strLine + "\n", strError);
}

TEST(FileLockTest, TheLockStaysOnTheFileAcrossItsReplacement)
{
    TempDir dir;
    const std::string strPath = dir.File("crf.xml");
    WriteFile(strPath, "old");
    {
        ExistingFileLock lock;
        std::string strError;
        ASSERT_TRUE(lock.Acquire(strPath, strError)) << strError;
        EXPECT_FALSE(LockableByAnotherProcess(strPath));
        ASSERT_TRUE(WriteFileReplacing(strPath, "new", strError)) << strError;
        // The path names the new file now, which is locked as the old one was.
        EXPECT_FALSE(LockableByAnotherProcess(strPath));
    }
    EXPECT_TRUE(LockableByAnotherProcess(strPath));
    EXPECT_EQ(ReadFile(strPath), "new");
}

TEST(FileLockTest, ASecondWriterGivesUpWithAMessageAfterItsWait)
{
    TempDir dir;
    const std::string strPath = dir.File("nfr.xlsx");
    WriteFile(strPath, "book");
    ExistingFileLock first;
    std::string strError;
    ASSERT_TRUE(first.Acquire(strPath, strError)) << strError;
    EXPECT_TRUE(InAnotherProcess([&] {
        ExistingFileLock second;
        std::string strChildError;
        const bool bLocked = second.Acquire(strPath, strChildError, 200);
        return !bLocked && strChildError == strPath + " is being written by another program.";
    }));

    ExistingFileLock notAFile;
    EXPECT_FALSE(notAFile.Acquire(dir.Path(), strError));
}

TEST(FileLockTest, ConcurrentReadModifyWritesLoseNothing)
{
    TempDir dir;
    const std::string strPath = dir.File("records.xml");
    WriteFile(strPath, "");
    constexpr int kWriters = 3;
    constexpr int kLines = 60;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t nChild = fork();
        if (nChild == 0) {
            for (int i = 0; i < kLines; ++i)
                if (!AppendLocked(strPath, std::to_string(w) + ":" + std::to_string(i)))
                    _exit(1);
            _exit(0);
        }
        children.push_back(nChild);
    }
    for (const pid_t nChild : children) {
        int nStatus = 0;
        waitpid(nChild, &nStatus, 0);
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    }
    const std::string strText = ReadFile(strPath);
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kLines; ++i)
            EXPECT_NE(strText.find(std::to_string(w) + ":" + std::to_string(i) + "\n"), std::string::npos)
                << "lost " << w << ":" << i;
}

}  // namespace
