#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

// What a file holds, by its first bytes: which reader reads it, or why it is no database.
// The file is opened without blocking; anything but a regular file (a folder, a FIFO, a
// device) and a file that cannot be opened are Unreadable.
enum class DatabaseFileKind { Empty, Sqlite, Jet, Other, Unreadable };
DatabaseFileKind DatabaseFileKindOf(const std::string& strPath);

// True when the file starts with the header of an Access/Jet database (Jet 3, Jet 4, ACE).
bool IsJetFile(const std::string& strPath);

// Copies every user table (columns with their types, rows) and every saved select query
// (as a view) of an Access/Jet file into the SQLite connection pTarget. Returns false with
// the reason in strError when the file cannot be read: also when it is no regular file, and
// when a user table reads fewer rows than its definition declares (the file is damaged).
bool LoadJetFile(const std::string& strPath, sqlite3* pTarget, std::string& strError);

// What LoadJetFile copied, and the saved queries it left out with the reason.
struct JetImportReport {
    struct Table {
        std::string m_strName;
        long long m_nRows = 0;
        // Time spent reading the rows and storing them (index included), in seconds.
        double m_dSeconds = 0;
    };
    std::vector<Table> m_tables;
    std::vector<std::string> m_views;
    std::vector<std::pair<std::string, std::string>> m_skippedQueries;
};

// The memory the reader process may take for a file of nFileSize bytes, on top of what it
// shares with the caller: 64 times the file's size, at least 256 MiB, at most 8 GiB. A sound
// file needs a few times its size (the decoded rows and their SQLite copy); a damaged one can
// make the reading library allocate without end, and then the reading fails with "ran out of
// memory" instead of taking the machine's memory.
std::uint64_t JetReaderMemoryBudget(std::uint64_t nFileSize);

struct JetImportOptions {
    // The file is read in a separate process, because a damaged file can make the reading
    // library crash or loop; it is given up when that process shows no progress this long.
    int m_nStallSeconds = 15;
    // The reader process's memory budget in bytes; 0 takes JetReaderMemoryBudget of the file.
    std::uint64_t m_nMemoryBudget = 0;
};

// LoadJetFile with a report of what was copied. The target connection must be a fresh
// in-memory one: its main database is replaced by the copy, which is read-only.
bool LoadJetFile(const std::string& strPath, sqlite3* pTarget, std::string& strError, JetImportReport& report,
                 const JetImportOptions& options = {});
