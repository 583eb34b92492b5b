#include "CMDaoDatabase.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include <sqlite3.h>

#include "CMDaoException.h"
#include "InputFile.h"
#include "JetImport.h"
#include "SqliteSupport.h"
#include "UserInteraction.h"

namespace {

std::string FailureText(const std::string& strPath, const std::string& strReason)
{
    return "Cannot open the database \"" + strPath + "\": " + strReason;
}

// Why a path cannot be opened as a database file, or empty when it can be read. Nothing is
// opened here that could block: a FIFO or a device is refused by its kind.
std::string FileProblem(const std::string& strPath)
{
    if (std::string strProblem = InputFileProblem(strPath); !strProblem.empty())
        return strProblem;
    if (access(strPath.c_str(), R_OK) != 0)
        return std::string(std::strerror(errno)) + ".";
    return {};
}

}  // namespace

CMDaoDatabase::~CMDaoDatabase()
{
    Close();
}

bool CMDaoDatabase::Open(const std::string& strPath, UserInteraction& ui, OpenMode mode)
{
    std::string strError;
    if (Open(strPath, strError, mode))
        return true;
    ui.ShowMessage(strError, theApplicationTitle, UserInteraction::Icon::None);
    return false;
}

bool CMDaoDatabase::Open(const std::string& strPath, std::string& strError, OpenMode mode)
{
    Close();
    if (auto strProblem = FileProblem(strPath); !strProblem.empty()) {
        strError = FailureText(strPath, strProblem);
        return false;
    }
    const DatabaseFileKind kind = DatabaseFileKindOf(strPath);
    const bool bJet = kind == DatabaseFileKind::Jet;
    const bool bReadOnly = bJet || mode == OpenMode::ReadOnly;
    if (!bReadOnly && access(strPath.c_str(), W_OK) != 0) {
        strError = FailureText(strPath, std::string(std::strerror(errno)) + ".");
        return false;
    }
    // SQLite takes an empty file for an empty database; none of the program's databases is.
    if (kind == DatabaseFileKind::Empty) {
        strError = FailureText(strPath, "the file is empty.");
        return false;
    }

    SqliteDb connection;
    int nFlags = bJet ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY
                      : (bReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    const std::string strTarget = bJet ? ":memory:" : strPath;
    int rc = SqliteOpen(strTarget.c_str(), nFlags | SQLITE_OPEN_NOMUTEX, connection);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(connection.get(), 2000);
        sqlite3_extended_result_codes(connection.get(), 0);
        if (bJet) {
            if (!LoadJetFile(strPath, connection.get(), strError)) {
                strError = FailureText(strPath, strError);
                return false;
            }
        } else {
            // SQLite opens any file lazily; reading the schema tells whether it is a database.
            rc = sqlite3_exec(connection.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        }
    }
    if (rc != SQLITE_OK) {
        std::string strReason = connection ? sqlite3_errmsg(connection.get()) : sqlite3_errstr(rc);
        if (rc == SQLITE_NOTADB)
            strReason = "the file is not a database of this program (neither SQLite nor Access).";
        else
            strReason += ".";
        strError = FailureText(strPath, strReason);
        return false;
    }

    RegisterJetFunctions(connection.get());
    m_pConnection = std::move(connection);
    m_strPath = strPath;
    m_inputGuard = InputFileGuard(strPath, "the database", true);
    m_bReadOnly = bReadOnly;
    m_nTransDepth = 0;
    return true;
}

bool CMDaoDatabase::Close()
{
    if (m_pConnection) {
        if (m_nTransDepth > 0)
            sqlite3_exec(m_pConnection.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        m_pConnection.reset();
    }
    m_strPath.clear();
    m_bReadOnly = false;
    m_nTransDepth = 0;
    m_nSnapshotDepth = 0;
    m_bSnapshotOwnsTransaction = false;
    m_inputGuard.Release();
    return true;
}

void CMDaoDatabase::SetRole(const std::string& strRole)
{
    if (m_pConnection)
        m_inputGuard = InputFileGuard(m_strPath, strRole, true);
}

void CMDaoDatabase::BeginSnapshot()
{
    if (!m_pConnection)
        throw CMDaoException("The database is not open.");
    if (m_nSnapshotDepth == 0) {
        // Inside a transaction of its own the connection already reads one state.
        m_bSnapshotOwnsTransaction = sqlite3_get_autocommit(m_pConnection.get()) != 0;
        if (m_bSnapshotOwnsTransaction) {
            Execute("BEGIN");
            // A deferred transaction takes its snapshot at its first read.
            try {
                Execute("SELECT count(*) FROM sqlite_master");
            } catch (const CMDaoException&) {
                sqlite3_exec(m_pConnection.get(), "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        }
    }
    ++m_nSnapshotDepth;
}

void CMDaoDatabase::EndSnapshot() noexcept
{
    if (m_nSnapshotDepth == 0 || --m_nSnapshotDepth > 0)
        return;
    if (m_bSnapshotOwnsTransaction && m_pConnection && sqlite3_get_autocommit(m_pConnection.get()) == 0) {
        // A transaction begun inside the snapshot and left open is rolled back with it.
        sqlite3_exec(m_pConnection.get(), m_nTransDepth > 0 ? "ROLLBACK" : "COMMIT", nullptr, nullptr, nullptr);
        m_nTransDepth = 0;
    }
    m_bSnapshotOwnsTransaction = false;
}

ReadSnapshot::ReadSnapshot(std::initializer_list<CMDaoDatabase*> databases)
{
    for (CMDaoDatabase* pDatabase : databases) {
        if (pDatabase == nullptr || !pDatabase->IsOpen())
            continue;
        try {
            pDatabase->BeginSnapshot();
            m_databases.push_back(pDatabase);
        } catch (...) {
            for (CMDaoDatabase* pBegun : m_databases)
                pBegun->EndSnapshot();
            throw;
        }
    }
}

ReadSnapshot::~ReadSnapshot()
{
    for (CMDaoDatabase* pDatabase : m_databases)
        pDatabase->EndSnapshot();
}

void CMDaoDatabase::BeginTrans()
{
    // Inside a snapshot the engine's transaction is already open: the outermost level is a savepoint.
    if (m_nTransDepth == 0)
        m_bOutermostIsBegin = m_nSnapshotDepth == 0;
    Execute(m_nTransDepth == 0 && m_bOutermostIsBegin ? "BEGIN" : "SAVEPOINT vesk_" + std::to_string(m_nTransDepth));
    ++m_nTransDepth;
}

void CMDaoDatabase::CommitTrans()
{
    if (m_nTransDepth == 0)
        throw CMDaoException("No transaction is active.");
    const int nDepth = m_nTransDepth - 1;
    Execute(nDepth == 0 && m_bOutermostIsBegin ? "COMMIT" : "RELEASE vesk_" + std::to_string(nDepth));
    m_nTransDepth = nDepth;
}

void CMDaoDatabase::RollbackTrans()
{
    if (m_nTransDepth == 0 || !m_pConnection)
        return;
    const int nDepth = m_nTransDepth - 1;
    m_nTransDepth = nDepth;
    if (nDepth == 0 && m_bOutermostIsBegin) {
        Execute("ROLLBACK");
    } else {
        const std::string strName = "vesk_" + std::to_string(nDepth);
        Execute("ROLLBACK TO " + strName);
        Execute("RELEASE " + strName);
    }
}

int CMDaoDatabase::Execute(const std::string& strSql, const CMParams& params)
{
    if (!m_pConnection)
        throw CMDaoException("The database is not open.");
    sqlite3* pConnection = m_pConnection.get();
    const char* pszEnd = strSql.c_str() + strSql.size();
    const char* pszTail = nullptr;
    SqliteStmt statement;
    if (SqlitePrepare(pConnection, strSql, statement, &pszTail) != SQLITE_OK)
        throw CMDaoException(sqlite3_errmsg(pConnection));
    if (!statement)
        return 0;  // only blanks or comments
    // One statement per call: a second one is refused before anything runs.
    if (HasMoreStatements(pConnection, pszTail, pszEnd))
        throw CMDaoException("Characters found after end of SQL statement.");
    std::string strError;
    if (!BindParams(statement.get(), params, strError))
        throw CMDaoException(strError);
    // Transaction statements count as read-only; anything that writes is refused.
    if (m_bReadOnly && !sqlite3_stmt_readonly(statement.get()))
        throw CMDaoException("The database \"" + m_strPath + "\" is open for reading only.");
    // The engine's count of changed rows keeps the last INSERT, UPDATE or DELETE's value across
    // other statements: it counts only when the total moved during this one.
    const long long nTotalBefore = sqlite3_total_changes64(pConnection);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    }
    // Finalized here: the error text and the change counts below are read from the connection.
    statement.reset();
    if (rc != SQLITE_DONE)
        throw CMDaoException(sqlite3_errmsg(pConnection));
    return sqlite3_total_changes64(pConnection) == nTotalBefore ? 0 : sqlite3_changes(pConnection);
}
