/*
 * Recognises Access/Jet files by their header; loading them is not available here.
 */
#include "JetImport.h"

#include <cstring>
#include <fstream>

bool IsJetFile(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    char header[20] = {};
    // Files shorter than 20 bytes are not Jet files.
    if (!file.read(header, sizeof header))
        return false;
    return std::memcmp(header + 4, "Standard Jet DB", 15) == 0 || std::memcmp(header + 4, "Standard ACE DB", 15) == 0;
}

bool LoadJetFile(const std::string&, sqlite3*, std::string& strError)
{
    strError = "reading Access (.mdb) files is not available in this build.";
    return false;
}
