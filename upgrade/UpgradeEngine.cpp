#include "UpgradeEngine.h"

#include <filesystem>
#include <vector>

#include <sqlite3.h>

#include "InputFile.h"
#include "JetFunctions.h"
#include "JetImport.h"
#include "SqliteFileOutput.h"
#include "SqliteHandles.h"

namespace Upgrade {
namespace {

// The length in characters of a text, as the upgrade statements ask for it.
void Len(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto* p = sqlite3_value_text(argv[0]);
    int n = 0;
    for (int i = 0, nBytes = sqlite3_value_bytes(argv[0]); i < nBytes; ++i)
        n += (p[i] & 0xC0) != 0x80;
    sqlite3_result_int(ctx, n);
}

// Opens a SQLite source for reading only. The file is never recovered or checkpointed: a
// write-ahead log is read as it stands and left in place, and a source whose last change was
// never finished (a hot rollback journal) is refused rather than rolled back.
SqliteDb OpenSourceDatabase(const std::string& strPath, std::string& strError)
{
    const std::string strCannot = "Cannot open \"" + strPath + "\": ";
    SqliteDb connection;
    if (SqliteOpen(strPath.c_str(), SQLITE_OPEN_READONLY, connection) != SQLITE_OK) {
        strError = strCannot + sqlite3_errmsg(connection.get()) + ".";
        return nullptr;
    }
    sqlite3* p = connection.get();
    sqlite3_extended_result_codes(p, 1);
    sqlite3_db_config(p, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Views kept from saved Access queries may call the Jet functions.
    RegisterJetSqlFunctions(p);
    const int rc = sqlite3_exec(p, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_READONLY_ROLLBACK) {
        strError = strCannot + "its last change was never finished (\"" + strPath
                   + "-journal\" is still there). Open it once in the program that wrote it, then convert it.";
        return nullptr;
    }
    if (rc != SQLITE_OK) {
        strError = strCannot + sqlite3_errmsg(p) + ".";
        return nullptr;
    }
    return connection;
}

// Reads an Access file into a new in-memory database (read-only); null and the reason in
// strError when it cannot be read.
SqliteDb ReadAccessFile(const std::string& strPath, std::string& strError)
{
    SqliteDb connection;
    if (SqliteOpen(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, connection) != SQLITE_OK) {
        strError = "Cannot open \"" + strPath + "\": " + sqlite3_errmsg(connection.get()) + ".";
        return nullptr;
    }
    std::string strReason;
    if (!LoadJetFile(strPath, connection.get(), strReason)) {
        strError = "Cannot open \"" + strPath + "\": " + strReason;
        return nullptr;
    }
    return connection;
}

std::string NotAnInventory(const std::string& strPath, const std::string& strReason)
{
    return "\"" + strPath + "\" is not a Kestrova inventory database (" + strReason + ").";
}

// The source database for reading: an Access file loaded into memory, or a SQLite file opened
// read-only; null and the reason in strError. Only a regular file is opened (a FIFO would
// block the opening for good), and a file that is no database at all is named as such.
SqliteDb OpenSource(const std::string& strPath, std::string& strError)
{
    if (strError = InputFileProblem(strPath); !strError.empty())
        return nullptr;
    switch (DatabaseFileKindOf(strPath)) {
    case DatabaseFileKind::Jet: return ReadAccessFile(strPath, strError);
    case DatabaseFileKind::Empty: strError = NotAnInventory(strPath, "the file is empty"); return nullptr;
    case DatabaseFileKind::Other:
        strError = NotAnInventory(strPath, "it is neither a SQLite nor an Access database");
        return nullptr;
    default: return OpenSourceDatabase(strPath, strError);
    }
}

// True when the database has a table or view of that name (names compare without case).
bool HasTable(sqlite3* p, const char* pszName)
{
    SqliteStmt statement;
    if (SqlitePrepare(p, "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE",
                      statement) != SQLITE_OK)
        return false;
    sqlite3_bind_text(statement.get(), 1, pszName, -1, SQLITE_STATIC);
    return sqlite3_step(statement.get()) == SQLITE_ROW;
}

// Runs one statement; false with the engine's text in strError.
bool Exec(sqlite3* p, const std::string& strSql, std::string& strError)
{
    char* pszError = nullptr;
    if (sqlite3_exec(p, strSql.c_str(), nullptr, nullptr, &pszError) == SQLITE_OK)
        return true;
    strError = pszError != nullptr && *pszError != '\0' ? pszError : "Unknown error";
    sqlite3_free(pszError);
    return false;
}

// The structure changes, in order. A failure abandons the whole copy.
const char* const kSchemaChanges[] = {
    "ALTER TABLE Lps_parts ADD COLUMN lcp_flag INTEGER",
    "ALTER TABLE Lps_def ADD COLUMN ippc_code VARCHAR(5) COLLATE NOCASE",
    "ALTER TABLE Lps_def ADD COLUMN nose_p VARCHAR(6) COLLATE NOCASE",
    "ALTER TABLE Lps_def ADD COLUMN nace_code VARCHAR(5) COLLATE NOCASE",
    "ALTER TABLE Convert RENAME TO UConvert",
};

// The data changes, run in one transaction. Codes are extended with "||", the string
// concatenation of the database engine.
std::vector<std::string> DataChanges()
{
    std::vector<std::string> statements = {
        "UPDATE Strings SET texts='DATABASE-V-4' WHERE name='VR'",
        "UPDATE Lps_parts SET lcp_flag = 0",
    };
    const char* const pollutants[] = {
        "'P17','03','01','aldrin','aldrin',54,23,0,0",
        "'P18','03','01','chlordane','chlordane',54,23,0,0",
        "'P19','03','01','chlordecone','chlordec',54,23,0,0",
        "'P20','03','01','DDT','DDT',54,23,0,0",
        "'P21','03','01','dieldrin','dieldrin',54,23,0,0",
        "'P22','03','01','endrin','endrin',54,23,0,0",
        "'P23','03','01','heptachlor','heptachlor',54,23,0,0",
        "'P24','03','01','mirex','mirex',54,23,0,0",
        "'P25','03','01','toxaphene','toxaphene',54,23,0,0",
        "'P26','03','01','hexabromobiphenyl','HeBrBi',54,23,0,0",
        "'P27','03','01','polychlorinated biphenyls','PCBs',54,23,0,0",
        "'P28','03','01','short-chained chlorinated parraffins','parrafins',54,23,0,0",
        "'P29','03','01','pentachlorophenol','PeChlPh',54,23,0,0",
        "'013','07','01','Particulare matter particles < 2,5um','PM25',20,8,0,0",
        "'014','07','01','Particulare matter particles < 10um','PM10',20,8,0,0",
    };
    for (const char* pszValues : pollutants)
        statements.push_back(std::string("INSERT INTO Pollutants(pol_id,pol_grp_id,med_id,pol_name,pol_abbr,"
                                         "pol_uni_ca,pol_uni_re,pol_Aeq,pol_Ceq)\t\t\tVALUES (")
                             + pszValues + ")");
    statements.push_back("UPDATE Pollutants SET pol_abbr='TSP' WHERE pol_id='009'");
    statements.push_back("INSERT INTO Snap(snap_id,snapsg_id,snap_name,uni_id) "
                         "SELECT snapsg_id||'00',snapsg_id,snapsg_name,0 FROM Snapsbgr");
    for (const char* pszTable : {"Actdef", "Act_area", "As_rates", "As_ratold", "Emfa_as", "Emfa_asz", "Emfa_defa",
                                 "Emfa_lps", "Lps_rates", "Surrform", "Lps_parts"})
        statements.push_back(std::string("UPDATE ") + pszTable
                             + " SET snap_id=snap_id||'00',lev_snap = 2 WHERE len(snap_id)=4");
    statements.push_back("UPDATE Snap_spl SET snap_id=snap_id||'00' WHERE len(snap_id)=4");
    return statements;
}

// Upgrades the copy at strPath: the structure first, then the data in one transaction; false
// with the engine's text in strError. The connection is closed before returning.
bool UpgradeCopy(const std::string& strPath, std::string& strError)
{
    SqliteDb connection;
    if (SqliteOpen(strPath.c_str(), SQLITE_OPEN_READWRITE, connection) != SQLITE_OK) {
        strError = "Cannot open \"" + strPath + "\": " + sqlite3_errmsg(connection.get()) + ".";
        return false;
    }
    sqlite3* p = connection.get();
    sqlite3_create_function(p, "len", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Len, nullptr, nullptr);
    RegisterJetSqlFunctions(p);
    // A copy of a source kept in write-ahead-log mode would keep its changes in a log beside
    // the temporary file; the copy is a plain database file.
    if (!Exec(p, "PRAGMA journal_mode=DELETE", strError))
        return false;
    for (const char* pszChange : kSchemaChanges)
        if (!Exec(p, pszChange, strError))
            return false;

    if (!Exec(p, "BEGIN", strError))
        return false;
    for (const auto& strStatement : DataChanges()) {
        if (!Exec(p, strStatement, strError)) {
            std::string strIgnored;
            Exec(p, "ROLLBACK", strIgnored);
            return false;
        }
    }
    if (!Exec(p, "COMMIT", strError))
        return false;
    // The copy is renamed into place next: it must be closed, and closed cleanly, here.
    if (SqliteCloseNow(connection) != SQLITE_OK) {
        strError = "Cannot write \"" + strPath + "\": the database could not be closed.";
        return false;
    }
    return true;
}

}  // namespace

Result CheckSourceVersion(const std::string& strPath)
{
    std::string strError;
    SqliteDb connection = OpenSource(strPath, strError);
    if (!connection)
        return {false, strError};
    if (!HasTable(connection.get(), "Strings"))
        return {false, NotAnInventory(strPath, "it lacks table Strings")};
    SqliteStmt statement;
    if (SqlitePrepare(connection.get(), "SELECT texts FROM Strings WHERE name='VR'", statement) != SQLITE_OK)
        return {false, sqlite3_errmsg(connection.get())};
    std::string strVersion;
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW && sqlite3_column_type(statement.get(), 0) != SQLITE_NULL)
        strVersion = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    // Finalized here: the error text below is read from the connection.
    statement.reset();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return {false, sqlite3_errmsg(connection.get())};
    if (strVersion != kVersion3)
        return {false, "Only database version 3 can be converted."};
    return {true, {}};
}

Result Convert(const std::string& strSource, const std::string& strTarget)
{
    std::error_code ec;
    if (std::filesystem::exists(strTarget, ec) && std::filesystem::equivalent(strSource, strTarget, ec))
        return {false, "The new database must be another file than the database to convert."};
    // Nor may the new database take the place of the journal of the one converted.
    const InputFileGuard sourceGuard(strSource, "the database to convert", true);
    std::string strError;
    SqliteDb source = OpenSource(strSource, strError);
    if (!source)
        return {false, strError};
    // The copy is built and upgraded under a temporary name beside the target and put in place
    // only when the whole upgrade succeeded; until then the target stays as it was.
    SqliteFileOutput output(strTarget);
    if (!output.Begin(strError))
        return {false, "Cannot copy \"" + strSource + "\" to \"" + strTarget + "\": " + strError};
    if (!output.CopyFrom(source.get(), strError))
        return {false, strError};
    source.reset();
    if (!UpgradeCopy(output.TempPath(), strError))
        return {false, strError};
    if (!output.Commit(strError))
        return {false, "Cannot copy \"" + strSource + "\" to \"" + strTarget + "\": " + strError};
    return {true, "Conversion was successfull."};
}

}  // namespace Upgrade
