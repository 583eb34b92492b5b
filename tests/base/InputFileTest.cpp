// Input files: only regular files are read, never a FIFO, device or folder; a file a job reads
// is never replaced by the output writer, whatever name the output is given.
#include <filesystem>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "InputFile.h"
#include "OutputFile.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Each case must give the same answer from InputFileProblem and ReadInputFile; a limit of 0 reads
// any size, while the ten-byte file passes at 10 and fails at 9, so the limit is inclusive.
TEST(InputFileTest, OnlyRegularFilesWithinTheLimitAreRead)
{
    TempDir dir;
    WriteFile(dir.File("plain.mrp"), "0123456789");
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    fs::create_directory(dir.File("folder"));
    // The symbolic link names the regular file, so it is read like the file itself.
    fs::create_symlink(dir.File("plain.mrp"), dir.File("link.mrp"));

    struct Case {
        std::string m_strPath;
        std::uint64_t m_nLimit;
        const char* m_pszProblem;  // null: readable
    };
    const Case cases[] = {
        {dir.File("plain.mrp"), 0, nullptr},
        {dir.File("link.mrp"), 0, nullptr},
        {dir.File("plain.mrp"), 10, nullptr},
        {dir.File("plain.mrp"), 9, "is larger than the 9 bytes the program reads."},
        {dir.File("missing.mrp"), 0, "does not exist."},
        {dir.File("folder"), 0, "is a folder, not a file."},
        {dir.File("pipe"), 0, "is a FIFO (a named pipe), not a file."},
        {"/dev/null", 0, "is a device, not a file."},
        {"", 0, "No file name was given."},
    };
    for (const Case& c : cases) {
        const std::string strProblem = InputFileProblem(c.m_strPath, c.m_nLimit);
        // Starting from "old" shows that a refused read empties the buffer instead of leaving what
        // it held.
        std::string strBytes = "old";
        std::string strError;
        const bool bRead = ReadInputFile(c.m_strPath, strBytes, strError, c.m_nLimit);
        if (c.m_pszProblem == nullptr) {
            EXPECT_EQ(strProblem, "") << c.m_strPath;
            EXPECT_TRUE(bRead) << c.m_strPath << ": " << strError;
            EXPECT_EQ(strBytes, "0123456789") << c.m_strPath;
        } else {
            EXPECT_NE(strProblem.find(c.m_pszProblem), std::string::npos) << c.m_strPath << ": " << strProblem;
            // A refusal names the quoted path at its very start; with an empty path the message
            // holds no quoted name at all.
            EXPECT_EQ(strProblem.find("\"" + c.m_strPath + "\""), c.m_strPath.empty() ? std::string::npos : 0u)
                << strProblem;
            EXPECT_FALSE(bRead) << c.m_strPath;
            // The reader reports exactly the text the check gives, so both can be shown to the
            // user alike.
            EXPECT_EQ(strError, strProblem);
            EXPECT_EQ(strBytes, "");
        }
    }
}

TEST(InputFileTest, TheWriterRefusesEveryNameOfAGuardedInput)
{
    TempDir dir;
    const std::string strInventory = dir.File("inv.db");
    WriteFile(strInventory, "SQLite inventory");
    fs::create_symlink(strInventory, dir.File("link.db"));
    // The hard link is the same file under an unrelated name; its refusal below shows the guard
    // goes by the file, not by how it is spelled.
    ASSERT_EQ(link(strInventory.c_str(), dir.File("hard.db").c_str()), 0);
    WriteFile(dir.File("template.mrp"), "template");

    std::optional<InputFileGuard> inventory;
    // Held in an optional so the guard can be ended mid-test; judged by the cases, true also
    // guards the "-journal" and "-wal" names, which the template guard, made without it, leaves
    // writable.
    inventory.emplace(strInventory, "the inventory database", true);
    const InputFileGuard templateGuard(dir.File("template.mrp"), "the report template");

    struct Case {
        std::string m_strTarget;
        const char* m_pszSays;  // null: the write goes through
    };
    const Case cases[] = {
        {strInventory, "is the inventory database"},
        {dir.Path() + "/./inv.db", "is the inventory database"},
        {dir.File("link.db"), "is the inventory database"},
        {dir.File("hard.db"), "is the inventory database"},
        {strInventory + "-journal", "is the journal of the inventory database"},
        {strInventory + "-wal", "is the journal of the inventory database"},
        {dir.File("template.mrp"), "is the report template"},
        {dir.File("template.mrp-journal"), nullptr},
        {dir.File("other.csv"), nullptr},
    };
    for (const Case& c : cases) {
        std::string strError;
        const bool bWritten = WriteFileReplacing(c.m_strTarget, "CSV text", strError);
        if (c.m_pszSays == nullptr) {
            EXPECT_TRUE(bWritten) << c.m_strTarget << ": " << strError;
            continue;
        }
        EXPECT_FALSE(bWritten) << c.m_strTarget;
        EXPECT_NE(strError.find(c.m_pszSays), std::string::npos) << strError;
        EXPECT_NE(strError.find("it is not overwritten"), std::string::npos) << strError;
    }
    // The refused writes changed nothing and created no journal file beside the inventory.
    EXPECT_EQ(ReadFile(strInventory), "SQLite inventory");
    EXPECT_EQ(ReadFile(dir.File("template.mrp")), "template");
    EXPECT_FALSE(fs::exists(strInventory + "-journal"));

    // Once the job no longer reads it, the file may be written again.
    inventory.reset();
    std::string strError;
    EXPECT_TRUE(WriteFileReplacing(dir.File("link.db"), "new", strError)) << strError;
    EXPECT_EQ(ReadFile(strInventory), "new");
}

}  // namespace
