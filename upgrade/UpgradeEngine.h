#pragma once

#include <string>

// Upgrade of an inventory database from version 3 to version 4. The chosen database is never
// changed: it is read through a read-only connection (never recovered or checkpointed), copied
// and the copy is upgraded. The database may be a SQLite file or an Access (.mdb) file; the
// copy is always a SQLite database.
namespace Upgrade {

constexpr const char* kVersion3 = "DATABASE-V-3";

struct Result {
    bool m_bOk = false;
    std::string m_strMessage;  // what to show the user; empty when nothing is to be shown
};

// Whether the database at strPath is of version 3 (row "VR" of table Strings).
Result CheckSourceVersion(const std::string& strPath);

// Copies strSource (an Access source is read and written as a new SQLite database) and
// upgrades the copy: the structure first (new columns, the renamed conversion table), then the
// data in one transaction. The copy is built under a temporary name beside strTarget and
// renamed over it only when the whole upgrade succeeded, with the permissions of a new file
// (or of the file it replaces), whatever the source's. On failure the message says what went
// wrong; the source and whatever was at strTarget are unchanged, and no temporary file stays.
Result Convert(const std::string& strSource, const std::string& strTarget);

}  // namespace Upgrade
