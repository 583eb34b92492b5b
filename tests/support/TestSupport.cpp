/*
 * Implements the file, database and process helpers that the tests use: a temporary directory that
 * removes itself, whole-file reads and writes, schema text put together from the repository's SQL
 * files, and SQLite files built from that text. It also runs shell commands with their output
 * captured, and runs a child process under a file-size limit. The helpers share no state;
 * RunCommand keeps each command's standard error in its own TempDir.
 */
#include "TestSupport.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "SqliteHandles.h"

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable buffer;
    // data() of a std::string is writable since C++17.
    std::string strTemplate = (std::filesystem::temp_directory_path() / "kestrova-test-XXXXXX").string();
    if (mkdtemp(strTemplate.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary directory");
    m_strPath = strTemplate;
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_strPath, ec);
}

std::string ReadFile(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const std::string& strPath, const std::string& strText)
{
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    file << strText;
}

std::string SchemaSql(const std::string& strName)
{
    const std::string strPath = std::string(KESTROVA_SCHEMA_DIR) + "/" + strName;
    if (!std::filesystem::exists(strPath))
        throw std::runtime_error("missing schema file " + strPath);
    return ReadFile(strPath);
}

std::string InventorySchemaSql(int nVersion)
{
    // The version-4 schema is the version-3 text plus the version-4 additions, so any number other
    // than 4 yields version 3.
    std::string sql = SchemaSql("inventory_common.sql") + SchemaSql("inventory_v3.sql");
    if (nVersion == 4)
        sql += SchemaSql("inventory_v4.sql");
    return sql;
}

void CreateDatabase(const std::string& strPath, const std::string& strSql)
{
    // Removing the file first makes the call replace an earlier file instead of adding to it.
    std::filesystem::remove(strPath);
    SqliteDb db;
    ASSERT_EQ(SqliteOpen(strPath.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db), SQLITE_OK);
    char* pszError = nullptr;
    // A test database needs no protection against power loss; syncing each statement is slow.
    sqlite3_exec(db.get(), "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
    const int rc = sqlite3_exec(db.get(), strSql.c_str(), nullptr, nullptr, &pszError);
    const std::string strError = pszError != nullptr ? pszError : "";
    sqlite3_free(pszError);
    ASSERT_EQ(rc, SQLITE_OK) << strError;
}

std::string ShellQuote(const std::string& strText)
{
    std::string quoted = "'";
    for (char c : strText)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

CommandResult RunCommand(const std::string& strCommand)
{
    TempDir dir;
    const std::string strErr = dir.File("stderr");
    CommandResult result;
    // popen captures only standard output, so standard error is redirected into a file and read
    // after the command ends.
    FILE* pipe = popen((strCommand + " 2>" + ShellQuote(strErr)).c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.m_strOut.append(buffer, n);
    const int status = pclose(pipe);
    // A command ended by a signal reports -1, the same as a popen that failed.
    result.m_nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.m_strErr = ReadFile(strErr);
    return result;
}

int RunWithFileSizeLimit(unsigned long nBytes, const std::function<bool()>& fnWrite)
{
    // Pending buffers are flushed before fork so that the child does not write the parent's
    // unflushed output a second time.
    std::fflush(nullptr);
    const pid_t nChild = fork();
    if (nChild < 0)
        return -1;
    if (nChild == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = nBytes;
        limit.rlim_max = nBytes;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(3);
        _exit(fnWrite() ? 1 : 0);
    }
    int nStatus = 0;
    // Exit statuses above 1 include the 3 from a failed setrlimit, so they are reported as -1 too.
    if (waitpid(nChild, &nStatus, 0) != nChild || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) > 1)
        return -1;
    return WEXITSTATUS(nStatus);
}

std::vector<std::string> DirectoryEntries(const std::string& strPath)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(strPath))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
