#pragma once

#include <string>

#include "OutputFile.h"
#include "SqliteHandles.h"

struct sqlite3;

// A new SQLite database file, written through the program's output writer (OutputFile.h): it
// is built under a temporary name in its target's folder and renamed into place only when
// complete, so that a failure leaves whatever was at the target untouched. A symbolic link at
// the target is followed; a target that is not a regular file, or is read-only, is refused.
//
// A database already at the target is replaced only while this writer holds its exclusive
// lock, and only after SQLite itself has resolved its journals: an unfinished change (a hot
// rollback journal) is rolled back and changes still in its write-ahead log are written into
// the file, so that no journal or log of the old file is left to be applied to the new one.
// The writer never deletes a journal or log of a database that is not its own temporary file.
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

    // After Begin: takes the exclusive lock of the database at the target, when there is one,
    // and has SQLite resolve its journals (see above); the lock is held until this writer goes.
    // False with the reason when the file cannot be locked ("... is in use by another
    // program") or its journals cannot be resolved; nothing is changed then. A target that is
    // no SQLite database is not locked; with a journal or log beside it, it is refused.
    // Commit calls it when the caller did not.
    bool LockTarget(std::string& strError);
    // The connection holding the lock of the database being replaced, for a consistent copy of
    // it (sqlite3_backup); null before LockTarget and when the target is no SQLite database.
    sqlite3* TargetConnection() const { return m_target.get(); }

    // Flushes the temporary file to disk and renames it over the target; false with the reason
    // (the target is then unchanged).
    bool Commit(std::string& strError);

private:
    OutputFile m_file;
    std::string m_strTemp;  // kept to remove the journals of an abandoned temporary file
    SqliteDb m_target;      // the locked connection to the database being replaced
    bool m_bTargetLocked = false;
    bool m_bCommitted = false;
};
