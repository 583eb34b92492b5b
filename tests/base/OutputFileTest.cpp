// The one writer of output files: whole replacement, links followed, odd targets refused,
// failures that leave the old file as it was.
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "OutputFile.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Uses lstat, so a symbolic link reports its own mode rather than its target's, which is what lets
// the S_ISLNK checks below tell whether a link survived a write; if lstat fails the failure is
// recorded and the zeroed status gives mode 0.
mode_t ModeOf(const std::string& strPath)
{
    struct stat status {};
    EXPECT_EQ(lstat(strPath.c_str(), &status), 0) << strPath;
    return status.st_mode;
}

TEST(OutputFileTest, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions)
{
    TempDir dir;
    const std::string strPath = dir.File("out.xml");
    std::string strError;
    ASSERT_TRUE(WriteFileReplacing(strPath, "first", strError)) << strError;
    EXPECT_EQ(ReadFile(strPath), "first");
    // The permissions are changed between writes so that the second write must carry 0640 over to
    // the replacing file rather than recreate the default mode.
    ASSERT_EQ(chmod(strPath.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileReplacing(strPath, std::string(100000, 'x'), strError)) << strError;
    EXPECT_EQ(ReadFile(strPath), std::string(100000, 'x'));
    // Masking with 07777 keeps only the permission and special bits and drops the file-type bits
    // that st_mode also holds.
    EXPECT_EQ(ModeOf(strPath) & 07777, 0640u);
    // Empty content is a valid write and must leave a zero-length file, not the previous 100000
    // bytes.
    ASSERT_TRUE(WriteFileReplacing(strPath, "", strError)) << strError;
    EXPECT_EQ(ReadFile(strPath), "");
    // After three replacements the directory holds only the target, so each write removed or
    // renamed away its temporary file.
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"out.xml"});
}

TEST(OutputFileTest, ALinkIsFollowedAndStaysALink)
{
    TempDir dir;
    fs::create_directory(dir.File("books"));
    WriteFile(dir.File("books/real.xml"), "old");
    // The relative target "books/real.xml" is resolved against the link's own directory, not the
    // working directory.
    fs::create_symlink("books/real.xml", dir.File("link.xml"));
    // link2 points at link by absolute path, so the writer must resolve two links in a row to
    // reach books/real.xml.
    fs::create_symlink(dir.File("link.xml"), dir.File("link2.xml"));  // a chain, absolute
    std::string strError;
    ASSERT_TRUE(WriteFileReplacing(dir.File("link2.xml"), "new", strError)) << strError;
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("link.xml"))));
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File("link2.xml"))));
    EXPECT_EQ(ReadFile(dir.File("books/real.xml")), "new");
    // The temporary file was made beside the real file, not beside the link.
    EXPECT_EQ(DirectoryEntries(dir.File("books")), std::vector<std::string>{"real.xml"});

    // A link to a file not yet there makes that file.
    fs::create_symlink("books/later.xml", dir.File("dangling.xml"));
    // The dangling link resolves to books/later.xml, which does not exist yet; the write creates
    // it there and the link then points at a real file.
    ASSERT_TRUE(WriteFileReplacing(dir.File("dangling.xml"), "made", strError)) << strError;
    EXPECT_EQ(ReadFile(dir.File("books/later.xml")), "made");

    // A loop of links is refused.
    fs::create_symlink(dir.File("loopB"), dir.File("loopA"));
    fs::create_symlink(dir.File("loopA"), dir.File("loopB"));
    // loopA and loopB point at each other, so resolution never reaches a file; the writer must
    // give up with an error naming a chain of links rather than loop forever.
    EXPECT_FALSE(WriteFileReplacing(dir.File("loopA"), "x", strError));
    EXPECT_NE(strError.find("chain of links"), std::string::npos) << strError;
}

TEST(OutputFileTest, TargetsThatAreNotWritableRegularFilesAreRefusedAndLeftAlone)
{
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
    fs::create_directory(dir.File("folder"));
    WriteFile(dir.File("readonly.xml"), "keep");
    ASSERT_EQ(chmod(dir.File("readonly.xml").c_str(), 0444), 0);
    fs::create_symlink("fifo", dir.File("link-to-fifo"));
    fs::create_symlink("readonly.xml", dir.File("link-to-readonly"));

    // strShown is the resolved path, so for the two link cases the message must name the file
    // behind the link, not the link.
    struct Case {
        const char* pszName;
        const char* pszReason;
        std::string strShown;  // the file the message names
    };
    const std::vector<Case> cases = {
        {"fifo", "is not a regular file", dir.File("fifo")},
        {"folder", "is not a regular file", dir.File("folder")},
        {"readonly.xml", "is read-only", dir.File("readonly.xml")},
        {"link-to-fifo", "is not a regular file", dir.File("fifo")},
        {"link-to-readonly", "is read-only", dir.File("readonly.xml")},
    };
    for (const Case& c : cases) {
        std::string strError;
        EXPECT_FALSE(WriteFileReplacing(dir.File(c.pszName), "data", strError)) << c.pszName;
        // The message has the form "<path> <reason>", e.g. ".../fifo is not a regular file".
        EXPECT_NE(strError.find(c.strShown + " " + c.pszReason), std::string::npos) << c.pszName << ": " << strError;
        OutputFile file(dir.File(c.pszName));
        // Begin alone already refuses, so the check happens before any temporary file is made, not
        // only inside WriteFileReplacing.
        EXPECT_FALSE(file.Begin(strError)) << c.pszName;
    }
    EXPECT_TRUE(S_ISFIFO(ModeOf(dir.File("fifo"))));
    EXPECT_TRUE(S_ISDIR(ModeOf(dir.File("folder"))));
    EXPECT_EQ(ReadFile(dir.File("readonly.xml")), "keep");
    EXPECT_EQ(ModeOf(dir.File("readonly.xml")) & 07777, 0444u);
    // Only the five entries set up above remain, so no refused case left a temporary file behind.
    EXPECT_EQ(DirectoryEntries(dir.Path()),
              (std::vector<std::string>{"fifo", "folder", "link-to-fifo", "link-to-readonly", "readonly.xml"}));

    // A folder that does not exist: the message names the file.
    std::string strError;
    EXPECT_FALSE(WriteFileReplacing(dir.File("none/out.xml"), "data", strError));
    // The message names the requested file even though the error comes from its missing folder.
    EXPECT_NE(strError.find(dir.File("none/out.xml")), std::string::npos) << strError;
}

TEST(OutputFileTest, AWriteBeyondTheFileSizeLimitLeavesTheOldFileIntact)
{
    TempDir dir;
    const std::string strPath = dir.File("out.xml");
    const std::string strOld = std::string(3000, 'o');
    WriteFile(strPath, strOld);
    // The new content is larger than the 8 KB the child may write.
    const int nResult = RunWithFileSizeLimit(8192, [&] {
        std::string strError;
        const bool bWritten = WriteFileReplacing(strPath, std::string(20000, 'n'), strError);
        // True means the test failed: the write either succeeded or failed for some reason other
        // than "File too large", the standard text of EFBIG.
        return bWritten || strError.find("File too large") == std::string::npos;
    });
    // The lambda's false comes back as 0: the 20000-byte write exceeded the 8192-byte limit and
    // was reported as too large.
    EXPECT_EQ(nResult, 0);
    // The old 3000 bytes are unchanged, because the oversized data only ever went to the temporary
    // file.
    EXPECT_EQ(ReadFile(strPath), strOld);
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"out.xml"});
    // Within the limit the same write succeeds.
    EXPECT_EQ(RunWithFileSizeLimit(8192, [&] {
                  std::string strError;
                  return WriteFileReplacing(strPath, std::string(5000, 'n'), strError);
              }),
              1);
    EXPECT_EQ(ReadFile(strPath), std::string(5000, 'n'));
}

TEST(OutputFileTest, AFileMadeByAnotherWriterIsRenamedOnlyOnCommit)
{
    TempDir dir;
    const std::string strPath = dir.File("book.xlsx");
    WriteFile(strPath, "old");
    std::string strError;
    {
        OutputFile file(strPath);
        ASSERT_TRUE(file.Begin(strError)) << strError;
        // The content is written by code other than OutputFile, straight into the path Begin
        // reserved; the object only owns placing or removing that file.
        WriteFile(file.TempPath(), "half");
        // Dropped without Commit: the temporary file goes, the old file stays.
    }
    EXPECT_EQ(ReadFile(strPath), "old");
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"book.xlsx"});
    OutputFile file(strPath);
    ASSERT_TRUE(file.Begin(strError)) << strError;
    WriteFile(file.TempPath(), "whole");
    // The target turned read-only meanwhile: Commit refuses and leaves it.
    ASSERT_EQ(chmod(strPath.c_str(), 0444), 0);
    EXPECT_FALSE(file.Commit(strError));
    EXPECT_EQ(ReadFile(strPath), "old");
    ASSERT_EQ(chmod(strPath.c_str(), 0644), 0);
    // The same object is reused after its failed Commit: Begin again gives a fresh temporary file,
    // and that file is rewritten before committing.
    ASSERT_TRUE(file.Begin(strError)) << strError;
    WriteFile(file.TempPath(), "whole");
    ASSERT_TRUE(file.Commit(strError)) << strError;
    EXPECT_EQ(ReadFile(strPath), "whole");
    // The commit renamed the temporary file onto book.xlsx, so no extra entry is left.
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"book.xlsx"});
}

}  // namespace
