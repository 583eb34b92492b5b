#pragma once

#include <string>
#include <utility>
#include <vector>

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

// Reads the Access file strMdbPath, checks that it holds every root table with the columns the
// program uses, and writes it as a new SQLite database at strTargetPath; a file already there is
// first kept as a dated backup beside it. On failure nothing changes; a file lacking tables or
// columns is refused with the list of what is missing.
AuxImportResult ImportAuxDatabase(const std::string& strMdbPath, const std::string& strTargetPath);
