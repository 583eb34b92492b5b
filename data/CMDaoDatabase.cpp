#include "CMDaoDatabase.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sqlite3.h>

#include "CMDaoException.h"
#include "JetImport.h"
#include "SqliteSupport.h"
#include "UserInteraction.h"

namespace {

std::string FailureText(const std::string& strPath, const std::string& strReason)
{
    return "Cannot open the database \"" + strPath + "\": " + strReason;
}

// Why a path cannot be opened as a file, or empty when it can be read.
std::string FileProblem(const std::string& strPath, bool bWrite)
{
    std::error_code ec;
    const auto status = std::filesystem::status(strPath, ec);
    if (ec || !std::filesystem::exists(status))
        return "the file does not exist.";
    if (std::filesystem::is_directory(status))
        return "it is a folder, not a file.";
    std::fstream probe(strPath, bWrite ? std::ios::in | std::ios::out | std::ios::binary
                                       : std::ios::in | std::ios::binary);
    if (!probe)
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
    const bool bJet = IsJetFile(strPath);
    const bool bReadOnly = bJet || mode == OpenMode::ReadOnly;
    if (auto strProblem = FileProblem(strPath, !bReadOnly); !strProblem.empty()) {
        strError = FailureText(strPath, strProblem);
        return false;
    }

    sqlite3* pConnection = nullptr;
    int nFlags = bJet ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY
                      : (bReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    const std::string strTarget = bJet ? ":memory:" : strPath;
    int rc = sqlite3_open_v2(strTarget.c_str(), &pConnection, nFlags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(pConnection, 2000);
        sqlite3_extended_result_codes(pConnection, 0);
        if (bJet) {
            if (!LoadJetFile(strPath, pConnection, strError)) {
                sqlite3_close(pConnection);
                strError = FailureText(strPath, strError);
                return false;
            }
        } else {
            // SQLite opens any file lazily; reading the schema tells whether it is a database.
            rc = sqlite3_exec(pConnection, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        }
    }
    if (rc != SQLITE_OK) {
        std::string strReason = pConnection != nullptr ? sqlite3_errmsg(pConnection) : sqlite3_errstr(rc);
        if (rc == SQLITE_NOTADB)
            strReason = "the file is not a database of this program (neither SQLite nor Access).";
        else
            strReason += ".";
        sqlite3_close(pConnection);
        strError = FailureText(strPath, strReason);
        return false;
    }

    RegisterJetFunctions(pConnection);
    m_pConnection = pConnection;
    m_strPath = strPath;
    m_bReadOnly = bReadOnly;
    m_nTransDepth = 0;
    return true;
}

bool CMDaoDatabase::Close()
{
    if (m_pConnection != nullptr) {
        if (m_nTransDepth > 0)
            sqlite3_exec(m_pConnection, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_pConnection);
        m_pConnection = nullptr;
    }
    m_strPath.clear();
    m_bReadOnly = false;
    m_nTransDepth = 0;
    return true;
}

void CMDaoDatabase::BeginTrans()
{
    Execute(m_nTransDepth == 0 ? "BEGIN" : "SAVEPOINT vesk_" + std::to_string(m_nTransDepth));
    ++m_nTransDepth;
}

void CMDaoDatabase::CommitTrans()
{
    if (m_nTransDepth == 0)
        throw CMDaoException("No transaction is active.");
    const int nDepth = m_nTransDepth - 1;
    Execute(nDepth == 0 ? "COMMIT" : "RELEASE vesk_" + std::to_string(nDepth));
    m_nTransDepth = nDepth;
}

void CMDaoDatabase::RollbackTrans()
{
    if (m_nTransDepth == 0 || m_pConnection == nullptr)
        return;
    const int nDepth = m_nTransDepth - 1;
    m_nTransDepth = nDepth;
    if (nDepth == 0) {
        Execute("ROLLBACK");
    } else {
        const std::string strName = "vesk_" + std::to_string(nDepth);
        Execute("ROLLBACK TO " + strName);
        Execute("RELEASE " + strName);
    }
}

int CMDaoDatabase::Execute(const std::string& strSql, const CMParams& params)
{
    if (m_pConnection == nullptr)
        throw CMDaoException("The database is not open.");
    const char* pszEnd = strSql.c_str() + strSql.size();
    const char* pszTail = nullptr;
    sqlite3_stmt* pStatement = nullptr;
    if (sqlite3_prepare_v2(m_pConnection, strSql.c_str(), static_cast<int>(strSql.size()), &pStatement, &pszTail) != SQLITE_OK)
        throw CMDaoException(sqlite3_errmsg(m_pConnection));
    if (pStatement == nullptr)
        return 0;  // only blanks or comments
    // One statement per call: a second one is refused before anything runs.
    if (HasMoreStatements(m_pConnection, pszTail, pszEnd)) {
        sqlite3_finalize(pStatement);
        throw CMDaoException("Characters found after end of SQL statement.");
    }
    std::string strError;
    if (!BindParams(pStatement, params, strError)) {
        sqlite3_finalize(pStatement);
        throw CMDaoException(strError);
    }
    // Transaction statements count as read-only; anything that writes is refused.
    if (m_bReadOnly && !sqlite3_stmt_readonly(pStatement)) {
        sqlite3_finalize(pStatement);
        throw CMDaoException("The database \"" + m_strPath + "\" is open for reading only.");
    }
    // The engine's count of changed rows keeps the last INSERT, UPDATE or DELETE's value across
    // other statements: it counts only when the total moved during this one.
    const long long nTotalBefore = sqlite3_total_changes64(m_pConnection);
    int rc;
    while ((rc = sqlite3_step(pStatement)) == SQLITE_ROW) {
    }
    sqlite3_finalize(pStatement);
    if (rc != SQLITE_DONE)
        throw CMDaoException(sqlite3_errmsg(m_pConnection));
    return sqlite3_total_changes64(m_pConnection) == nTotalBefore ? 0 : sqlite3_changes(m_pConnection);
}
