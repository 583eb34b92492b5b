#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

// File > Import root data from Access: makes the program's auxiliary database out of root data
// kept in Access format.

// The root tables the program reads or writes in the auxiliary database, each with the columns
// it uses.
const std::vector<std::pair<std::string, std::vector<std::string>>>& RootTableColumns();

struct AuxImportResult {
    bool m_bOk = false;
    // What to tell the user: what was done, or what went wrong.
    std::string m_strMessage;
    // The dated copy of the former auxiliary database; empty when there was none.
    std::string m_strBackupPath;
};

// The checks of the values of root data, run on the read root data before an import accepts it;
// returns what is wrong, as sentences naming table, key and column, or empty when it passes.
using RootDataCheck = std::function<std::string(sqlite3* pRootData)>;

// Reads the Access file strMdbPath (refused when damaged), checks that it holds every root
// table with the columns the program uses and that fnCheckRootData, when given, finds nothing
// wrong, and writes it as a new SQLite database at strTargetPath. A database already there is
// locked (refused when another program has it in use), and a consistent copy of it, its
// committed changes included, is kept as a dated backup beside it before it is replaced; no
// journal or log of it is deleted. On failure nothing changes; a file lacking tables or
// columns is refused with the list of what is missing.
AuxImportResult ImportAuxDatabase(const std::string& strMdbPath, const std::string& strTargetPath,
                                  const RootDataCheck& fnCheckRootData = {});
