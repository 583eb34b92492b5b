#pragma once

#include <string>

#include "CMVariant.h"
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
};
