/*
 * Reads an .mdb file into an in-memory SQLite database, checks that it holds every table and
 * column listed by RootTableColumns and passes the optional value check, then writes it to the
 * target through SqliteFileOutput. The steps run in a fixed order: Begin and CopyFrom stage the
 * new data, LockTarget holds the existing file, a dated backup of that file is made, and only then
 * does Commit run. Every failure returns an AuxImportResult with m_bOk false and a message that
 * starts with the same sentence. A backup made before a failed Commit is removed again.
 */
#include "AuxDatabaseImport.h"

#include <cctype>
#include <ctime>
#include <filesystem>
#include <set>

#include <sqlite3.h>

#include "InputFile.h"
#include "JetImport.h"
#include "SqliteFileOutput.h"
#include "SqliteHandles.h"

namespace {

// Lowers byte by byte so that names differing only in case compare equal, e.g. "Variable_UID" and
// "variable_uid"; the cast to unsigned char keeps tolower defined for bytes above 127.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Lower-cased column names of a table or view, empty when there is no such table.
std::set<std::string> ColumnsOf(sqlite3* pDb, const std::string& strTable)
{
    std::set<std::string> columns;
    SqliteStmt statement;
    if (SqlitePrepare(pDb, "SELECT name FROM pragma_table_info(?)", statement) != SQLITE_OK)
        return columns;
    // SQLITE_TRANSIENT makes SQLite take its own copy of the name before the step loop runs.
    sqlite3_bind_text(statement.get(), 1, strTable.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        columns.insert(Lower(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0))));
    }
    return columns;
}

// "Kestrova_III-2026-12-13.db" beside strTarget, with "-2", "-3" ... when that name is taken.
std::string DatedBackupPath(const std::string& strTarget)
{
    const std::filesystem::path target(strTarget);
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    // "%Y-%m-%d" needs 10 characters plus the terminator, well inside 16.
    char szDate[16];
    std::strftime(szDate, sizeof szDate, "%Y-%m-%d", &local);
    // The stem and extension are split so the date goes before the extension: "/data/aux.db" gives
    // "/data/aux-YYYY-MM-DD.db", then "/data/aux-YYYY-MM-DD-2.db", "-3", and so on.
    const std::string strBase = (target.parent_path() / target.stem()).string() + "-" + szDate;
    const std::string strExtension = target.extension().string();
    std::string strPath = strBase + strExtension;
    std::error_code ec;
    // exists with an error_code returns false when the check itself fails, so a path that cannot
    // be checked ends the search and is used as the name.
    for (int n = 2; std::filesystem::exists(strPath, ec); ++n)
        strPath = strBase + "-" + std::to_string(n) + strExtension;
    return strPath;
}

}  // namespace

const std::vector<std::pair<std::string, std::vector<std::string>>>& RootTableColumns()
{
    // The table is a function-local static, built once on first call; the returned reference stays
    // valid for the rest of the program. Names are in mixed case because the check lowers both
    // sides.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> tables = {
        {"Coll_pol", {"pol_id", "param"}},
        {"Koefs", {"name", "kvalue"}},
        {"NoSNAP_CO2", {"snap_id", "contrib"}},
        {"NoFuel_CO2", {"fuel_id", "contrib"}},
        {"UNECE_NEM", {"snap_id", "pol_id"}},
        {"VESK", {"vesk_id", "vesk_name", "lev_vesk", "uni_id", "vesk_ord", "comb"}},
        {"Unfccc_table", {"vesk_id", "table_id", "sheet"}},
        {"VESK_pol", {"vesk_pol_id", "vesk_pol_name", "uni_id", "uni_abbr", "order_pol"}},
        {"Pol_table", {"vesk_pol_id", "table_id", "fl_ceq", "uni_id"}},
        {"Pol_link", {"pol_id", "vesk_pol_id", "koef"}},
        {"SNAP_link", {"snap_id", "pol_id", "vesk_id", "contrib"}},
        {"Table_text", {"table_id", "text"}},
        {"XML_variable_and_unit",
         {"gr_id", "gr_row", "gr_col", "variable_uid", "measure", "unit_uid", "category", "gas", "classification"}},
        {"CRF_fuel_1a", {"category", "fuel_type", "fuel_id", "contrib"}},
        {"Table_1a", {"category", "fuel_type", "table_id", "sheet", "ordf"}},
        {"NFR", {"nfr_id", "nfr_id_ea", "nfr_name", "lev_nfr", "uni_id", "nfr_ord", "enfr_id", "tnfr_id", "fnfr_id"}},
        {"NFR_pol", {"nfr_pol_id", "nfr_pol_name", "uni_id", "order_pol"}},
        {"NFR_pol_table", {"nfr_pol_id", "table_id", "fl_ceq", "uni_id"}},
        {"NFR_Pol_link", {"pol_id", "nfr_pol_id"}},
        {"SNAP_to_NFR", {"snap_id", "pol_id", "nfr_id", "nfr_id_ea", "nfr_gr_id"}},
        {"NFR_EC_T", {"tnfr_id", "tnfr_name", "table_id", "tnfr_order", "fnfr_id"}},
        {"NFR_fuels", {"nfr_fu_id", "nfr_fu_name", "table_id", "fu_order"}},
        {"NFRtoNapfueLink", {"fuel_id", "nfr_fu_id", "table_id"}},
        {"NFR_Excel", {"table_id", "row", "col", "sheet", "exrow", "excol", "exnrow", "exncol", "koef"}},
        {"IPPC", {"ippc_code", "nose_p", "ippc_name", "nose_name", "threshold"}},
        {"IPPC_Pol", {"pol_id"}},
        {"NACE", {"nace_code", "nace_name"}},
        {"EB_fuel", {"ebfuel_id", "ebfuel_name", "ebfuel_abbr"}},
        {"EB_f_statistic", {"ebfuel_id", "year", "statistic"}},
        {"country_profile",
         {"Variable_UID", "Category", "Measure", "Parameter", "Gas", "AWMS", "Classification", "Climate", "Unit_UID",
          "FormulaDisabled", "Value_type"}},
    };
    return tables;
}

AuxImportResult ImportAuxDatabase(const std::string& strMdbPath, const std::string& strTargetPath,
                                  const RootDataCheck& fnCheckRootData)
{
    AuxImportResult result;
    // One prefix shared by every failure message, so each message names the source file.
    const std::string strCannot = "The root data of \"" + strMdbPath + "\" cannot be imported: ";
    // An unreadable or missing file gets its own reason before the format test looks at its bytes.
    if (std::string strProblem = InputFileProblem(strMdbPath); !strProblem.empty()) {
        result.m_strMessage = strCannot + strProblem;
        return result;
    }
    if (!IsJetFile(strMdbPath)) {
        result.m_strMessage = strCannot + "it is not an Access (.mdb) file.";
        return result;
    }
    SqliteDb source;
    // The read tables live only in this in-memory database; if opening it fails, p is null and the
    // user is told "out of memory".
    SqliteOpen(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, source);
    sqlite3* p = source.get();
    std::string strError;
    // The reading refuses a damaged file, among others one whose tables read fewer rows than
    // their definitions declare.
    if (p == nullptr || !LoadJetFile(strMdbPath, p, strError)) {
        result.m_strMessage = strCannot + (p == nullptr ? std::string("out of memory.") : strError);
        return result;
    }

    std::string strMissing;
    // Every gap is collected instead of stopping at the first, so the message lists all of them. A
    // missing table is reported once rather than once per column, e.g. "\n  table NACE"; a missing
    // column gives "\n  column nace_name of table NACE".
    for (const auto& [strTable, columns] : RootTableColumns()) {
        const std::set<std::string> present = ColumnsOf(p, strTable);
        if (present.empty()) {
            strMissing += "\n  table " + strTable;
            continue;
        }
        for (const std::string& strColumn : columns)
            if (present.count(Lower(strColumn)) == 0)
                strMissing += "\n  column " + strColumn + " of table " + strTable;
    }
    if (!strMissing.empty()) {
        result.m_strMessage = strCannot + "it lacks what the program reads:" + strMissing;
        return result;
    }
    // The root data is accepted only when its values pass the checks of root data.
    if (fnCheckRootData) {
        if (std::string strProblems = fnCheckRootData(p); !strProblems.empty()) {
            result.m_strMessage = strCannot + strProblems;
            return result;
        }
    }

    // The new database is staged from p here; the target is not touched until Commit.
    SqliteFileOutput output(strTargetPath);
    if (!output.Begin(strError) || !output.CopyFrom(p, strError)) {
        result.m_strMessage = strCannot + strError;
        return result;
    }
    // The current file is locked, and its journals resolved by SQLite, before it is copied: the
    // backup then holds every committed change (also those still in a write-ahead log), and no
    // other program changes the file between the copy and its replacement.
    if (!output.LockTarget(strError)) {
        result.m_strMessage = strCannot + strError;
        return result;
    }
    std::error_code ec;
    // The backup is named after ResolvedTarget, so it sits beside the file actually being
    // replaced. If the existence check fails, no backup is attempted.
    if (std::filesystem::exists(output.ResolvedTarget(), ec)) {
        result.m_strBackupPath = DatedBackupPath(output.ResolvedTarget());
        bool bKept = false;
        if (sqlite3* pCurrent = output.TargetConnection()) {
            SqliteFileOutput backup(result.m_strBackupPath);
            // The backup is written through the same Begin, CopyFrom and Commit sequence, reading
            // through the target's locked connection.
            bKept = backup.Begin(strError) && backup.CopyFrom(pCurrent, strError) && backup.Commit(strError);
        } else {
            // A file that is no database is kept byte for byte.
            bool bUnreadable = false;
            bKept = CopyFileReplacing(output.ResolvedTarget(), result.m_strBackupPath, bUnreadable, strError);
        }
        if (!bKept) {
            result.m_strMessage = strCannot + "the current file cannot be kept as a backup: " + strError;
            // Cleared so the result never names a backup that was not completed.
            result.m_strBackupPath.clear();
            return result;
        }
    }
    // Commit comes after the backup. If it fails, the former file is still in place, so the backup
    // is deleted and not reported.
    if (!output.Commit(strError)) {
        result.m_strMessage = strCannot + strError;
        if (!result.m_strBackupPath.empty())
            std::filesystem::remove(result.m_strBackupPath, ec);
        result.m_strBackupPath.clear();
        return result;
    }
    result.m_bOk = true;
    result.m_strMessage = "The root data of \"" + strMdbPath + "\" was written to \"" + strTargetPath + "\".";
    if (!result.m_strBackupPath.empty())
        result.m_strMessage += " The former file was kept as \"" + result.m_strBackupPath + "\".";
    return result;
}
