#pragma once

#include <functional>
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with everything in it
// when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_strPath; }
    // Path of a file in the directory.
    std::string File(const std::string& strName) const { return m_strPath + "/" + strName; }

private:
    std::string m_strPath;
};

// Text of a schema file of the repository ("auxiliary.sql", "inventory_common.sql", ...).
std::string SchemaSql(const std::string& strName);
// The complete schema of an inventory database of version 3 or 4.
std::string InventorySchemaSql(int nVersion);

// Creates (or replaces) a SQLite file from SQL text; fails the test on an SQL error.
void CreateDatabase(const std::string& strPath, const std::string& strSql);

// Writes a text file.
void WriteFile(const std::string& strPath, const std::string& strText);
std::string ReadFile(const std::string& strPath);

// Runs a shell command; its standard output, standard error and exit status.
struct CommandResult {
    int m_nStatus = -1;
    std::string m_strOut;
    std::string m_strErr;
};
CommandResult RunCommand(const std::string& strCommand);
// Quotes a text for the shell.
std::string ShellQuote(const std::string& strText);

// Runs fnWrite in a child process whose files may not grow beyond nBytes (RLIMIT_FSIZE, with
// SIGXFSZ ignored so that a write past the limit fails with EFBIG instead of ending the
// process). 1 when fnWrite returned true, 0 when false, -1 when the child did not end normally.
int RunWithFileSizeLimit(unsigned long nBytes, const std::function<bool()>& fnWrite);

// The names in a directory, sorted (hidden ones included).
std::vector<std::string> DirectoryEntries(const std::string& strPath);
