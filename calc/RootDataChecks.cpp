#include "RootDataChecks.h"

#include <algorithm>
#include <cmath>

#include <sqlite3.h>

#include "CMDaoDatabase.h"
#include "CalculationLog.h"
#include "FieldValues.h"
#include "SqliteHandles.h"
#include "TextCase.h"
#include "UserInteraction.h"

const std::vector<RootDataTable>& RootDataTables()
{
    // The exceptions (NoSNAP_CO2, NoFuel_CO2, UNECE_NEM) hold rows only where something is
    // excluded, and the energy-balance statistics and the country profile are filled in by
    // the user: these alone may be empty. Every other table without rows leaves numbers out.
    static const std::vector<RootDataTable> tables = {
        {"Coll_pol", {"pol_id"}, {"param"}, false},
        {"Koefs", {"name"}, {"kvalue"}, false},
        {"NoSNAP_CO2", {"snap_id"}, {"contrib"}, true},
        {"NoFuel_CO2", {"fuel_id"}, {"contrib"}, true},
        {"UNECE_NEM", {"snap_id", "pol_id"}, {}, true},
        {"VESK", {"vesk_id"}, {"lev_vesk", "uni_id", "vesk_ord"}, false},
        {"Unfccc_table", {"vesk_id", "table_id"}, {"sheet"}, false},
        {"VESK_pol", {"vesk_pol_id"}, {"uni_id", "order_pol"}, false},
        {"Pol_table", {"vesk_pol_id", "table_id"}, {"uni_id"}, false},
        {"Pol_link", {"pol_id", "vesk_pol_id"}, {"koef"}, false},
        {"SNAP_link", {"snap_id", "pol_id"}, {"contrib"}, false},
        {"Table_text", {"table_id"}, {}, false},
        {"XML_variable_and_unit", {"gr_id", "variable_uid"}, {"gr_row", "gr_col"}, false},
        {"CRF_fuel_1a", {"category", "fuel_type", "fuel_id"}, {"contrib"}, false},
        {"Table_1a", {"category", "fuel_type", "table_id"}, {"ordf"}, false},
        {"NFR", {"nfr_id"}, {"lev_nfr", "uni_id", "nfr_ord"}, false},
        {"NFR_pol", {"nfr_pol_id"}, {"uni_id", "order_pol"}, false},
        {"NFR_pol_table", {"nfr_pol_id", "table_id"}, {"uni_id"}, false},
        {"NFR_Pol_link", {"pol_id", "nfr_pol_id"}, {}, false},
        {"SNAP_to_NFR", {"snap_id", "pol_id"}, {}, false},
        {"NFR_EC_T", {"tnfr_id", "table_id"}, {"tnfr_order"}, false},
        {"NFR_fuels", {"nfr_fu_id", "table_id"}, {"fu_order"}, false},
        {"NFRtoNapfueLink", {"fuel_id", "table_id"}, {}, false},
        {"NFR_Excel", {"table_id", "sheet"}, {"row", "col", "exrow", "excol", "exnrow", "exncol", "koef"}, false},
        {"IPPC", {"ippc_code", "nose_p"}, {}, false},
        {"IPPC_Pol", {"pol_id"}, {}, false},
        {"NACE", {"nace_code"}, {}, false},
        {"EB_fuel", {"ebfuel_id"}, {}, false},
        {"EB_f_statistic", {"ebfuel_id", "year"}, {}, true},
        {"country_profile", {"Variable_UID"}, {}, true},
        {"Notation_key", {"table_kind", "category_id", "pol_id"}, {"year_from", "year_to"}, true, true},
    };
    // The function-local static is built once on first call and shared by reference afterwards.
    return tables;
}

std::vector<std::string> RootTablesOf(RootDataUse use)
{
    // Shared by both CRF table jobs; CrfFuelTable copies it and appends its two fuel tables.
    static const std::vector<std::string> crfTable{"Table_text", "VESK",     "Unfccc_table", "VESK_pol",
                                                   "Pol_table",  "Pol_link", "SNAP_link",    "Notation_key"};
    switch (use) {
    case RootDataUse::CrfCalculation: return {"Coll_pol", "Koefs", "NoSNAP_CO2", "NoFuel_CO2"};
    case RootDataUse::FuelCalculation: return {"Coll_pol", "NoSNAP_CO2", "NoFuel_CO2"};
    case RootDataUse::NfrCalculation: return {"Coll_pol"};
    case RootDataUse::CrfTable: return crfTable;
    case RootDataUse::CrfFuelTable: {
        std::vector<std::string> tables = crfTable;
        tables.insert(tables.end(), {"CRF_fuel_1a", "Table_1a"});
        return tables;
    }
    case RootDataUse::NfrTable:
        return {"Table_text", "NFR", "NFR_pol", "NFR_pol_table", "NFR_Pol_link", "SNAP_to_NFR", "Notation_key"};
    case RootDataUse::NfrFuelTable: return {"Table_text", "NFR", "NFR_EC_T", "NFR_fuels", "NFRtoNapfueLink", "SNAP_to_NFR"};
    case RootDataUse::CrfXml: return {"XML_variable_and_unit"};
    case RootDataUse::NfrWorkbook: return {"NFR_Excel"};
    case RootDataUse::PlantReports: return {"IPPC", "IPPC_Pol", "NACE"};
    case RootDataUse::AuxImport: break;
    }
    // AuxImport, and any value without a case, falls through to every catalogued table in
    // catalogue order.
    std::vector<std::string> tables;
    for (const RootDataTable& table : RootDataTables())
        tables.push_back(table.m_strName);
    return tables;
}

namespace {

std::string Quoted(const std::string& strName)
{
    std::string strQuoted = "\"";
    for (char c : strName)
        strQuoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return strQuoted + "\"";
}

// The columns of a table; empty when there is no such table or view.
std::vector<std::string> ColumnsOf(sqlite3* pDb, const std::string& strTable, std::string& strError)
{
    std::vector<std::string> columns;
    SqliteStmt stmt;
    if (SqlitePrepare(pDb, "SELECT name FROM pragma_table_info(?1)", stmt) != SQLITE_OK) {
        strError = sqlite3_errmsg(pDb);
        return columns;
    }
    sqlite3_bind_text(stmt.get(), 1, strTable.c_str(), static_cast<int>(strTable.size()), SQLITE_TRANSIENT);
    // Stepping stops at the first non-row result, so an error mid-scan returns the columns read so
    // far without setting strError.
    while (sqlite3_step(stmt.get()) == SQLITE_ROW)
        columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    return columns;
}

// A code of a row as a message names it.
std::string KeyText(sqlite3_stmt* pStmt, int nIndex)
{
    // NULL is named without quotes so it differs from a stored text 'NULL'.
    if (sqlite3_column_type(pStmt, nIndex) == SQLITE_NULL)
        return "NULL";
    const std::string_view strText(reinterpret_cast<const char*>(sqlite3_column_text(pStmt, nIndex)),
                                   static_cast<size_t>(sqlite3_column_bytes(pStmt, nIndex)));
    return "'" + ShownCode(strText, 40) + "'";
}

// What a column of numbers holds in the current row, as the calculation takes it.
NumberCell CheckStoredNumber(sqlite3_stmt* pStmt, int nIndex, std::string& strShown)
{
    switch (sqlite3_column_type(pStmt, nIndex)) {
    // Integers always pass; a REAL passes only when finite, and for NaN or infinities the shown
    // text is spelled out, as for the -Infinity of a negative one.
    case SQLITE_INTEGER:
        return NumberCell::Number;
    case SQLITE_NULL:
        return NumberCell::Empty;
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(pStmt, nIndex);
        if (std::isfinite(d))
            return NumberCell::Number;
        strShown = std::isnan(d) ? "NaN" : (d < 0 ? "-Infinity" : "Infinity");
        return NumberCell::NotFinite;
    }
    case SQLITE_TEXT:
        return CheckNumberText(std::string(reinterpret_cast<const char*>(sqlite3_column_text(pStmt, nIndex)),
                                           static_cast<size_t>(sqlite3_column_bytes(pStmt, nIndex))),
                               strShown);
    // The storage class left is BLOB, which is never taken as a number.
    default:
        strShown = "(binary data)";
        return NumberCell::NotANumber;
    }
}

// The problems of one table; at most one bad value is named.
void CheckTable(sqlite3* pDb, const std::string& strDatabase, const RootDataTable& table, std::vector<std::string>& problems)
{
    const std::string strIn = " of " + strDatabase;
    std::string strError;
    const std::vector<std::string> present = ColumnsOf(pDb, table.m_strName, strError);
    if (!strError.empty()) {
        problems.push_back("Table " + table.m_strName + strIn + " cannot be read: " + strError + ".");
        return;
    }
    // No columns means no table or view of that name; an optional table may be absent, but a
    // present one is checked in full below.
    if (present.empty()) {
        if (!table.m_bOptional)
            problems.push_back("Table " + table.m_strName + " is missing from " + strDatabase + ".");
        return;
    }
    std::vector<std::string> selected = table.m_keys;
    selected.insert(selected.end(), table.m_numbers.begin(), table.m_numbers.end());
    bool bColumnsMissing = false;
    // Names compare without regard to case; every missing column is reported before the table is
    // given up.
    for (const std::string& strColumn : selected) {
        if (std::none_of(present.begin(), present.end(),
                         [&](const std::string& strPresent) { return EqualNoCase(strPresent, strColumn); })) {
            problems.push_back("Column " + strColumn + " of table " + table.m_strName + " is missing from " + strDatabase + ".");
            bColumnsMissing = true;
        }
    }
    if (bColumnsMissing)
        return;

    std::string strSql = "SELECT ";
    for (size_t i = 0; i < selected.size(); ++i)
        strSql += (i > 0 ? "," : "") + Quoted(selected[i]);
    // With no key or number columns the query selects the constant 1, so SELECT 1 FROM "x" just
    // counts rows.
    strSql += (selected.empty() ? "1" : "") + std::string(" FROM ") + Quoted(table.m_strName);
    SqliteStmt stmt;
    if (SqlitePrepare(pDb, strSql, stmt) != SQLITE_OK) {
        problems.push_back("Table " + table.m_strName + strIn + " cannot be read: " + sqlite3_errmsg(pDb) + ".");
        return;
    }
    // Number columns follow the keys in the select list, so number n sits at index nKeys + n: in
    // Koefs, name is 0 and kvalue is 1.
    const int nKeys = static_cast<int>(table.m_keys.size());
    long nRows = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        ++nRows;
        for (size_t n = 0; n < table.m_numbers.size(); ++n) {
            const int nIndex = nKeys + static_cast<int>(n);
            std::string strShown;
            const NumberCell cell = CheckStoredNumber(stmt.get(), nIndex, strShown);
            if (cell == NumberCell::Number || cell == NumberCell::Empty) [[likely]]
                continue;
            // The row is named by every key column's name and KeyText, joined with ", ".
            std::string strRow;
            for (int k = 0; k < nKeys; ++k)
                strRow += (k > 0 ? ", " : "") + table.m_keys[static_cast<size_t>(k)] + " " + KeyText(stmt.get(), k);
            problems.push_back("Value " + strShown + " of " + table.m_numbers[n] + " in table " + table.m_strName +
                               (strRow.empty() ? "" : " (" + strRow + ")") + strIn +
                               (cell == NumberCell::NotFinite ? " is not a finite number." : " is not a number."));
            // Returning at the first bad cell names one value per table and skips the read-error
            // and empty checks.
            return;
        }
    }
    // Any end other than SQLITE_DONE is a read error, even after rows were checked.
    if (rc != SQLITE_DONE) {
        problems.push_back("Table " + table.m_strName + strIn + " cannot be read: " + sqlite3_errmsg(pDb) + ".");
        return;
    }
    // Only a complete scan reaches this; tables marked may-be-empty pass with zero rows.
    if (nRows == 0 && !table.m_bMayBeEmpty)
        problems.push_back("Table " + table.m_strName + strIn + " holds no rows; the root data is incomplete.");
}

}  // namespace

std::vector<std::string> CheckRootTables(sqlite3* pDb, const std::string& strDatabase,
                                         const std::vector<std::string>& tables)
{
    std::vector<std::string> problems;
    // A null handle gives one problem and no table checks.
    if (pDb == nullptr) {
        problems.push_back(strDatabase + " is not open.");
        return problems;
    }
    for (const std::string& strTable : tables) {
        // The catalogue lookup ignores case, so its key and number columns apply whatever case the
        // caller used.
        const auto& known = RootDataTables();
        const auto found = std::find_if(known.begin(), known.end(),
                                        [&](const RootDataTable& table) { return EqualNoCase(table.m_strName, strTable); });
        // An unknown name gets a temporary entry with no columns that is neither optional nor
        // may-be-empty: it must exist and hold a row.
        CheckTable(pDb, strDatabase, found != known.end() ? *found : RootDataTable{strTable, {}, {}, false}, problems);
    }
    return problems;
}

bool CheckRootData(CMDaoDatabase& auxDb, RootDataUse use, UserInteraction& ui, CalculationLog* pLog)
{
    const std::vector<std::string> problems =
        CheckRootTables(auxDb.Handle(), "the auxiliary database " + auxDb.Path(), RootTablesOf(use));
    if (problems.empty())
        return true;
    std::string strText;
    for (const std::string& strProblem : problems) {
        // Problems become separate lines of one message and are logged one per line in the same
        // order.
        strText += (strText.empty() ? "" : "\n") + strProblem;
        if (pLog != nullptr)
            pLog->Write(strProblem + "\n");
    }
    ui.ShowMessage(strText, "Error", UserInteraction::Icon::Stop);
    return false;
}
