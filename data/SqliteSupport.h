#pragma once

#include <string>

#include "CMVariant.h"

struct sqlite3;
struct sqlite3_stmt;

// Binds params to the '?' placeholders of a prepared statement; false and the engine's
// text in strError when a value cannot be bound.
bool BindParams(sqlite3_stmt* pStatement, const CMParams& params, std::string& strError);

// Registers the Jet SQL functions that the program's queries use (len: length in
// characters) on a connection.
void RegisterJetFunctions(sqlite3* pConnection);

// True when the text from pszTail to pszEnd holds anything but blanks, semicolons and comments.
bool HasMoreStatements(sqlite3* pConnection, const char* pszTail, const char* pszEnd);
