/*
 * Decides whether changes can be stored in the auxiliary database by running its checks in order
 * and stopping at the first that fails, with a sentence for the user; a true result leaves
 * strReason empty.
 */
#include "AuxWriteCheck.h"

#include <filesystem>

#include <unistd.h>

#include "CMDaoDatabase.h"

bool CanWriteAuxDatabase(const CMDaoDatabase& auxDb, std::string& strReason)
{
    strReason.clear();
    if (!auxDb.IsOpen()) {
        strReason = "The auxiliary database is not open.";
        return false;
    }
    const std::string& strPath = auxDb.Path();
    if (auxDb.IsReadOnly()) {
        strReason = "The auxiliary database " + strPath + " is open for reading only. Changes cannot be saved.";
        return false;
    }
    if (::access(strPath.c_str(), W_OK) != 0) {
        strReason = "The auxiliary database " + strPath + " cannot be written. Changes cannot be saved.";
        return false;
    }
    std::filesystem::path folder = std::filesystem::path(strPath).parent_path();
    // A bare file name has an empty parent path, so the current folder is checked instead.
    if (folder.empty())
        folder = ".";
    if (::access(folder.c_str(), W_OK) != 0) {
        strReason = "The folder " + folder.string() + " of the auxiliary database cannot be written. Changes cannot be saved.";
        return false;
    }
    return true;
}
