#pragma once

#include <string>

#include "OutputFile.h"

struct sqlite3;

// A new SQLite database file, written through the program's output writer (OutputFile.h): it
// is built under a temporary name in its target's folder and renamed into place only when
// complete, so that a failure leaves whatever was at the target untouched. A symbolic link at
// the target is followed; a target that is not a regular file, or is read-only, is refused.
class SqliteFileOutput {
public:
    explicit SqliteFileOutput(std::string strTarget);
    // Removes the temporary file and its journals unless Commit succeeded.
    ~SqliteFileOutput();
    SqliteFileOutput(const SqliteFileOutput&) = delete;
    SqliteFileOutput& operator=(const SqliteFileOutput&) = delete;

    // Checks the target and creates the empty temporary file; false with the reason in strError.
    bool Begin(std::string& strError);
    // The temporary file, which the caller may open and change before Commit; every
    // connection to it must be closed before Commit.
    const std::string& TempPath() const { return m_file.TempPath(); }
    // The file that Commit replaces (the target, or where its symbolic link points).
    const std::string& ResolvedTarget() const { return m_file.TargetPath(); }

    // Copies the main database of pSource into the temporary file; false with the reason.
    bool CopyFrom(sqlite3* pSource, std::string& strError);
    // Flushes the temporary file to disk and renames it over the target; false with the reason
    // (the target is then unchanged).
    bool Commit(std::string& strError);

private:
    OutputFile m_file;
    std::string m_strTemp;  // kept to remove the journals of an abandoned temporary file
    bool m_bCommitted = false;
};
