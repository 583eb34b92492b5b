/*
 * Checks CanWriteAuxDatabase, which returns whether an auxiliary database can be saved to and,
 * when not, fills a reason naming the cause: not open, opened for reading only, a file that cannot
 * be written, or a folder that cannot be written. Each test builds its own database file in a
 * temporary folder.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <unistd.h>

#include "AuxWriteCheck.h"
#include "CMDaoDatabase.h"
#include "TestSupport.h"

namespace {

TEST(AuxWriteCheck, WritableOnlyWhenOpenForWritingInAWritableFile)
{
    TempDir dir;
    const std::string strPath = dir.File("aux.db");
    CreateDatabase(strPath, "CREATE TABLE Koefs(name TEXT, kvalue DOUBLE);");
    std::string strReason;

    CMDaoDatabase closed;
    EXPECT_FALSE(CanWriteAuxDatabase(closed, strReason));
    EXPECT_EQ(strReason, "The auxiliary database is not open.");

    CMDaoDatabase readWrite;
    std::string strError;
    ASSERT_TRUE(readWrite.Open(strPath, strError));
    // strReason still holds the text from the closed case, so the empty check shows that success
    // clears it.
    EXPECT_TRUE(CanWriteAuxDatabase(readWrite, strReason)) << strReason;
    EXPECT_TRUE(strReason.empty());

    CMDaoDatabase readOnly;
    ASSERT_TRUE(readOnly.Open(strPath, strError, CMDaoDatabase::OpenMode::ReadOnly));
    EXPECT_FALSE(CanWriteAuxDatabase(readOnly, strReason));
    EXPECT_EQ(strReason, "The auxiliary database " + strPath + " is open for reading only. Changes cannot be saved.");
}

TEST(AuxWriteCheck, ReadOnlyFileOrFolderIsReported)
{
    // Permission bits do not stop the superuser, so the refusals below would not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    TempDir dir;
    const std::string strPath = dir.File("aux.db");
    CreateDatabase(strPath, "CREATE TABLE Koefs(name TEXT, kvalue DOUBLE);");
    CMDaoDatabase db;
    std::string strError;
    ASSERT_TRUE(db.Open(strPath, strError));
    std::string strReason;

    namespace fs = std::filesystem;
    // db is still open for writing; only the mode of the file on disk changes, so the check looks
    // at the file and not only at how it was opened.
    fs::permissions(strPath, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_FALSE(CanWriteAuxDatabase(db, strReason));
    EXPECT_EQ(strReason, "The auxiliary database " + strPath + " cannot be written. Changes cannot be saved.");

    fs::permissions(strPath, fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(dir.Path(), fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_FALSE(CanWriteAuxDatabase(db, strReason));
    EXPECT_EQ(strReason, "The folder " + dir.Path() + " of the auxiliary database cannot be written. Changes cannot be saved.");
    // Write permission is given back before dir goes out of scope.
    fs::permissions(dir.Path(), fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
