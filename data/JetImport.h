#pragma once

#include <string>

struct sqlite3;

// True when the file starts with the header of an Access/Jet database (Jet 3, Jet 4, ACE).
bool IsJetFile(const std::string& strPath);

// Copies every user table (columns with their types, rows) and every saved select query
// (as a view) of an Access/Jet file into the SQLite connection pTarget. Returns false with
// the reason in strError when the file cannot be read.
bool LoadJetFile(const std::string& strPath, sqlite3* pTarget, std::string& strError);
