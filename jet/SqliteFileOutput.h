#pragma once

#include <string>

struct sqlite3;

// A new SQLite database file, built under a temporary name in its target's folder and put in
// place only when complete, so that a failure leaves whatever was at the target untouched.
// A symbolic link at the target is followed and the file it points to replaced; a target that
// is not a regular file, or is read-only, is refused.
class SqliteFileOutput {
public:
    explicit SqliteFileOutput(std::string strTarget);
    // Removes the temporary file unless Commit succeeded.
    ~SqliteFileOutput();
    SqliteFileOutput(const SqliteFileOutput&) = delete;
    SqliteFileOutput& operator=(const SqliteFileOutput&) = delete;

    // Checks the target and creates the empty temporary file; false with the reason in strError.
    bool Begin(std::string& strError);
    // The temporary file, which the caller may open and change before Commit.
    const std::string& TempPath() const { return m_strTempPath; }
    // The file that Commit replaces (the target, or where its symbolic link points).
    const std::string& ResolvedTarget() const { return m_strResolved; }

    // Copies the main database of pSource into the temporary file; false with the reason.
    bool CopyFrom(sqlite3* pSource, std::string& strError);
    // Flushes the temporary file to disk and renames it over the target; false with the reason
    // (the target is then unchanged).
    bool Commit(std::string& strError);

private:
    std::string m_strTarget;
    std::string m_strResolved;
    std::string m_strTempPath;
    bool m_bCommitted = false;
};

// Copies strSource to strBackup through a temporary file beside it, flushed to disk; false
// with the reason (strBackup is then not created).
bool CopyFileSafely(const std::string& strSource, const std::string& strBackup, std::string& strError);
