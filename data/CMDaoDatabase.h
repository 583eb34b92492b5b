#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "CMVariant.h"
#include "InputFile.h"
#include "SqliteHandles.h"

class UserInteraction;

// One open connection to a database file: a SQLite file, or an Access/Jet file read into
// memory (never written back). All member functions are to be called from the one
// user-interface thread.
class CMDaoDatabase {
public:
    enum class OpenMode { ReadWrite, ReadOnly };

    CMDaoDatabase() = default;
    ~CMDaoDatabase();
    CMDaoDatabase(const CMDaoDatabase&) = delete;
    CMDaoDatabase& operator=(const CMDaoDatabase&) = delete;

    // Connects to an existing file (a missing file is never created). On failure shows the
    // reason through ui as a plain message box, stays closed and returns false.
    bool Open(const std::string& strPath, UserInteraction& ui, OpenMode mode = OpenMode::ReadWrite);
    // Same as Open, but gives the reason in strError instead of showing it.
    bool Open(const std::string& strPath, std::string& strError, OpenMode mode = OpenMode::ReadWrite);
    // Closes the connection (an open transaction is rolled back); always true.
    bool Close();
    bool IsOpen() const { return m_pConnection != nullptr; }

    // What the open file is, for the messages that refuse to overwrite it ("the inventory
    // database"); while the connection is open, no output file of the program replaces it.
    void SetRole(const std::string& strRole);

    // A read snapshot: from the first BeginSnapshot to the matching EndSnapshot every read
    // sees the database as it was at the first read, whatever other programs commit
    // meanwhile (they wait, or in WAL mode write past it). Snapshots nest; transactions begun
    // inside one are savepoints within it. Raises CMDaoException with the engine's text.
    void BeginSnapshot();
    // Ends the snapshot begun by the matching BeginSnapshot; never raises.
    void EndSnapshot() noexcept;

    // Transactions nest; each raises CMDaoException with the engine's text on failure.
    void BeginTrans();
    void CommitTrans();
    // Rolls back the innermost transaction; does nothing when none is open.
    void RollbackTrans();
    bool InTransaction() const { return m_nTransDepth > 0; }

    // Runs one statement that returns no rows and returns the number of rows it inserted,
    // changed or deleted; raises CMDaoException with the engine's text.
    int Execute(const std::string& strSql, const CMParams& params = {});

    // Full path as given to Open; empty while closed.
    const std::string& Path() const { return m_strPath; }
    bool IsReadOnly() const { return m_bReadOnly; }
    // The engine connection, for the recordset; null while closed.
    sqlite3* Handle() const { return m_pConnection.get(); }

private:
    SqliteDb m_pConnection;
    std::string m_strPath;
    bool m_bReadOnly = false;
    int m_nTransDepth = 0;
    int m_nSnapshotDepth = 0;
    // Whether the outermost transaction level began the engine's transaction (not a savepoint).
    bool m_bOutermostIsBegin = true;
    // Whether the outermost snapshot began the engine's transaction (and so ends it).
    bool m_bSnapshotOwnsTransaction = false;
    InputFileGuard m_inputGuard;
};

// Holds a read snapshot (CMDaoDatabase::BeginSnapshot) on each open database given, for as
// long as it lives; a database that is not open is left alone.
class ReadSnapshot {
public:
    ReadSnapshot(std::initializer_list<CMDaoDatabase*> databases);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    std::vector<CMDaoDatabase*> m_databases;
};
