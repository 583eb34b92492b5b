#pragma once

#include <string>
#include <vector>

#include "SqliteHandles.h"

// A database opened for the checks of the shipped data: every query returns its rows as texts
// (NULL as "<NULL>"), and a failing statement fails the test.
class SqlTestDatabase {
public:
    explicit SqlTestDatabase(const std::string& strPath);
    SqlTestDatabase(const SqlTestDatabase&) = delete;
    SqlTestDatabase& operator=(const SqlTestDatabase&) = delete;

    // Makes another database file readable under the schema name strName.
    void Attach(const std::string& strPath, const std::string& strName);
    std::vector<std::vector<std::string>> Rows(const std::string& strSql) const;
    // The first column of every row.
    std::vector<std::string> Column(const std::string& strSql) const;
    // The first value of the first row ("" when there is none).
    std::string Value(const std::string& strSql) const;
    long long Count(const std::string& strSql) const;

private:
    SqliteDb m_pDb;
};

// The rows of a query joined for a failure message: "a|b, c|d, ..." (at most 20 rows).
std::string Describe(const std::vector<std::vector<std::string>>& rows);

// Problems that would stop or disturb a calculation of the inventory, one text each: the consistency
// checks the calculation runs before its passes, codes that its merges cannot find, unit conversions
// that would ask "Continue?". Empty for a sound inventory.
std::vector<std::string> InventoryProblems(const SqlTestDatabase& db);
