/*
 * Tests IniFile's ReadString and WriteString on files in a temporary folder. Section and key names
 * match regardless of case, values are trimmed, and a missing file or key yields the given
 * default. A write rewrites the file with LF line ends: it replaces one key in place, appends new
 * keys to the end of their section and appends new sections to the end of the file. A write to an
 * unreachable or read-only path fails and leaves the file unchanged, while a write through a
 * symbolic link updates the file the link points to.
 */
#include <filesystem>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "IniFile.h"
#include "TestSupport.h"

namespace {

TEST(IniFile, MissingFileGivesTheDefaultAndWriteCreatesIt)
{
    TempDir dir;
    const std::string strPath = dir.File("kestrova.ini");
    EXPECT_EQ(IniFile::ReadString(strPath, "LOKAL", "DBNAME"), "");
    EXPECT_EQ(IniFile::ReadString(strPath, "LOKAL", "DBNAME", "none"), "none");
    ASSERT_TRUE(IniFile::WriteString(strPath, "LOKAL", "DBNAME", "/data/inv 2024.db"));
    EXPECT_EQ(ReadFile(strPath), "[LOKAL]\nDBNAME=/data/inv 2024.db\n");
    EXPECT_EQ(IniFile::ReadString(strPath, "LOKAL", "DBNAME"), "/data/inv 2024.db");
}

TEST(IniFile, UpdatesOneKeyAndKeepsEverythingElse)
{
    TempDir dir;
    const std::string strPath = dir.File("kestrova.ini");
    // The input has CRLF line ends, a lowercase section name, and blanks around both the key and
    // its value.
    WriteFile(strPath, "; settings\r\n[Other]\r\nDBNAME=keep\r\n\r\n[lokal]\r\n  dbname = old.db \r\nWidth=3\r\n");
    EXPECT_EQ(IniFile::ReadString(strPath, "LOKAL", "DBNAME"), "old.db");
    EXPECT_EQ(IniFile::ReadString(strPath, "Lokal", "width"), "3");
    ASSERT_TRUE(IniFile::WriteString(strPath, "LOKAL", "DBNAME", "new.db"));
    ASSERT_TRUE(IniFile::WriteString(strPath, "LOKAL", "Height", "4"));
    ASSERT_TRUE(IniFile::WriteString(strPath, "Third", "k", "v"));
    // The section keeps its original spelling, the replaced key takes the caller's spelling, and
    // the blank line after [Other] survives.
    EXPECT_EQ(ReadFile(strPath),
              "; settings\n[Other]\nDBNAME=keep\n\n[lokal]\nDBNAME=new.db\nWidth=3\nHeight=4\n[Third]\nk=v\n");
    EXPECT_EQ(IniFile::ReadString(strPath, "OTHER", "DBNAME"), "keep");
}

TEST(IniFile, UnwritableFileIsReportedAndLeftAlone)
{
    TempDir dir;
    EXPECT_FALSE(IniFile::WriteString(dir.File("no/such/dir/kestrova.ini"), "LOKAL", "DBNAME", "x"));

    // Settings kept elsewhere through a link are written there; read-only settings stay as they are.
    std::filesystem::create_directory(dir.File("config"));
    WriteFile(dir.File("config/kestrova.ini"), "[LOKAL]\nDBNAME=old.db\n");
    // The relative link target is resolved from the link's own folder.
    std::filesystem::create_symlink("config/kestrova.ini", dir.File("kestrova.ini"));
    ASSERT_TRUE(IniFile::WriteString(dir.File("kestrova.ini"), "LOKAL", "DBNAME", "new.db"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("kestrova.ini")));
    EXPECT_EQ(ReadFile(dir.File("config/kestrova.ini")), "[LOKAL]\nDBNAME=new.db\n");
    ASSERT_EQ(chmod(dir.File("config/kestrova.ini").c_str(), 0444), 0);
    EXPECT_FALSE(IniFile::WriteString(dir.File("kestrova.ini"), "LOKAL", "DBNAME", "other.db"));
    EXPECT_EQ(ReadFile(dir.File("config/kestrova.ini")), "[LOKAL]\nDBNAME=new.db\n");
    // The refused write leaves no temporary file beside the read-only target.
    EXPECT_EQ(DirectoryEntries(dir.File("config")), std::vector<std::string>{"kestrova.ini"});
}

}  // namespace
