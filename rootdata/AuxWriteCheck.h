#pragma once

#include <string>

class CMDaoDatabase;

// Whether the root-data editors can store changes in the auxiliary database: the connection
// is open for writing, the file is writable and so is its folder (the engine writes its
// journal beside the file). False with the reason in strReason, a sentence for the user.
bool CanWriteAuxDatabase(const CMDaoDatabase& auxDb, std::string& strReason);
