/*
 * Implements the read-only SQLite helper used by the tests, together with the shared inventory
 * consistency check. SqlTestDatabase opens one file and attaches others under a schema name. Its
 * query methods return results as text: Rows is the base, and Column, Value and Count narrow it to
 * one column, the first cell or a row count. Errors become non-fatal gtest failures, so a test
 * keeps running with empty results. Describe formats rows for failure messages, and
 * InventoryProblems runs a fixed list of queries whose rows are findings and returns one message
 * per query that found any.
 */
#include "SqlTestDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

// A failed open is recorded as a non-fatal test failure, and the constructor still returns
// normally.
SqlTestDatabase::SqlTestDatabase(const std::string& strPath)
{
    if (SqliteOpen(strPath.c_str(), SQLITE_OPEN_READONLY, m_pDb) != SQLITE_OK)
        ADD_FAILURE() << strPath << ": " << sqlite3_errmsg(m_pDb.get());
}

void SqlTestDatabase::Attach(const std::string& strPath, const std::string& strName)
{
    SqliteStmt stmt;
    // Binding the path and the schema name as parameters means quotes in either need no escaping;
    // SQLITE_TRANSIENT makes SQLite copy both strings.
    SqlitePrepare(m_pDb.get(), "ATTACH DATABASE ? AS ?", stmt);
    sqlite3_bind_text(stmt.get(), 1, strPath.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt.get(), 2, strName.c_str(), -1, SQLITE_TRANSIENT);
    // ATTACH returns no rows, so any result other than SQLITE_DONE is a failure.
    if (sqlite3_step(stmt.get()) != SQLITE_DONE)
        ADD_FAILURE() << "attach " << strPath << ": " << sqlite3_errmsg(m_pDb.get());
}

std::vector<std::vector<std::string>> SqlTestDatabase::Rows(const std::string& strSql) const
{
    std::vector<std::vector<std::string>> rows;
    SqliteStmt stmt;
    // A query that does not compile records a failure and returns no rows.
    if (SqlitePrepare(m_pDb.get(), strSql, stmt) != SQLITE_OK) {
        ADD_FAILURE() << strSql << "\n" << sqlite3_errmsg(m_pDb.get());
        return rows;
    }
    sqlite3_stmt* pStmt = stmt.get();
    int rc;
    while ((rc = sqlite3_step(pStmt)) == SQLITE_ROW) {
        std::vector<std::string> row;
        // Values are read as text, so a real prints as "1.0" and an integer as "1", and a NULL
        // becomes the marker <NULL>.
        for (int i = 0; i < sqlite3_column_count(pStmt); ++i) {
            const auto* p = sqlite3_column_text(pStmt, i);
            row.emplace_back(p != nullptr ? reinterpret_cast<const char*>(p) : "<NULL>");
        }
        rows.push_back(std::move(row));
    }
    // An error after some rows is recorded, and the rows read so far are still returned.
    if (rc != SQLITE_DONE)
        ADD_FAILURE() << strSql << "\n" << sqlite3_errmsg(m_pDb.get());
    return rows;
}

std::vector<std::string> SqlTestDatabase::Column(const std::string& strSql) const
{
    std::vector<std::string> values;
    for (auto& row : Rows(strSql))
        values.push_back(row.at(0));
    return values;
}

std::string SqlTestDatabase::Value(const std::string& strSql) const
{
    const auto rows = Rows(strSql);
    // With no rows the result is an empty string, which the tests treat as a missing value.
    return rows.empty() ? std::string() : rows[0].at(0);
}

long long SqlTestDatabase::Count(const std::string& strSql) const
{
    // Any SELECT can be counted by wrapping it: "SELECT * FROM Nuts3" becomes "SELECT count(*)
    // FROM (SELECT * FROM Nuts3)". If the inner query fails, Value returns an empty string and
    // stoll throws std::invalid_argument.
    return std::stoll(Value("SELECT count(*) FROM (" + strSql + ")"));
}

std::string Describe(const std::vector<std::vector<std::string>>& rows)
{
    std::string text;
    // At most 20 rows are printed, with fields joined by | and rows by commas. For 25 rows, 20 are
    // printed followed by ", ... (25 rows)".
    for (size_t i = 0; i < rows.size() && i < 20; ++i) {
        if (i > 0)
            text += ", ";
        for (size_t j = 0; j < rows[i].size(); ++j)
            text += (j > 0 ? "|" : "") + rows[i][j];
    }
    if (rows.size() > 20)
        text += ", ... (" + std::to_string(rows.size()) + " rows)";
    return text;
}

namespace {

// A unit pair (from, to) without a conversion, for the rows of strPairs (two columns).
std::string MissingConversions(const std::string& strPairs)
{
    // Pairs with equal units need no conversion and are dropped. Other pairs need a UConvert row
    // in that direction: (5, 4) requires uni_id1 5 and uni_id2 4.
    return "SELECT DISTINCT f, t FROM (" + strPairs + ") WHERE f <> t AND NOT EXISTS"
           " (SELECT 1 FROM UConvert c WHERE c.uni_id1 = f AND c.uni_id2 = t)";
}

}  // namespace

// Unqualified table names resolve to the main database first, so the checks examine the file the
// connection was opened on. Every check runs even after an earlier one finds rows, and an empty
// result means all checks passed.
std::vector<std::string> InventoryProblems(const SqlTestDatabase& db)
{
    // Each check: what it finds, and the query whose rows are the findings.
    const std::pair<const char*, std::string> checks[] = {
        {"EF for an undefined activity",
         "SELECT DISTINCT a.snap_id,a.spl_id,a.fuel_id FROM Emfa_asz a WHERE NOT EXISTS (SELECT b.snap_id FROM Act_area b"
         " WHERE a.snap_id=b.snap_id AND a.spl_id=b.spl_id AND a.fuel_id=b.fuel_id)"},
        {"local EF without default EF",
         "SELECT DISTINCT a.snap_id,a.spl_id,a.fuel_id FROM Emfa_as a WHERE NOT EXISTS (SELECT b.snap_id FROM Emfa_asz b"
         " WHERE a.snap_id=b.snap_id AND a.lev_snap=b.lev_snap AND a.spl_id=b.spl_id AND a.fuel_id=b.fuel_id"
         " AND a.pol_id=b.pol_id)"},
        {"rates of an undefined activity",
         "SELECT DISTINCT a.snap_id,a.spl_id,a.fuel_id FROM As_rates a WHERE NOT EXISTS (SELECT b.snap_id FROM Act_Area b"
         " WHERE a.snap_id=b.snap_id AND a.spl_id=b.spl_id AND a.fuel_id=b.fuel_id)"},
        {"plant EF without rates",
         "SELECT DISTINCT a.lps_id,a.part_id,a.snap_id,a.spl_id,a.fuel_id FROM Emfa_lps a WHERE NOT EXISTS"
         " (SELECT b.snap_id FROM Lps_rates b WHERE a.lps_id=b.lps_id AND a.part_id=b.part_id AND a.snap_id=b.snap_id"
         " AND a.spl_id=b.spl_id AND a.fuel_id=b.fuel_id)"},
        {"activity SNAP code not in the SNAP list",
         "SELECT snap_id FROM Act_area WHERE snap_id NOT IN (SELECT snap_id FROM Q_snap_union WHERE lev_snap=2)"
         " UNION SELECT snap_id FROM Lps_parts WHERE snap_id NOT IN (SELECT snap_id FROM Q_snap_union)"
         " UNION SELECT snap_id FROM Lps_rates WHERE snap_id NOT IN (SELECT snap_id FROM Q_snap_union)"},
        {"activity with a level other than 2 or a code other than 6 digits",
         "SELECT snap_id, lev_snap FROM Act_area WHERE lev_snap <> 2 OR length(snap_id) <> 6"},
        {"rate or local EF of a NUTS unit not in the NUTS list at that level",
         "SELECT nuts_id, lev_nuts FROM As_rates EXCEPT SELECT nuts_id, lev_nuts FROM Q_nuts_union"
         " UNION SELECT nuts_id, lev_nuts FROM Emfa_as EXCEPT SELECT nuts_id, lev_nuts FROM Q_nuts_union"},
        {"plant in an unknown NUTS unit",
         "SELECT lps_id, nuts3_id FROM Lps_def WHERE nuts3_id NOT IN (SELECT nuts_id FROM Q_nuts_union)"},
        {"rate, EF or measured emission of a plant part that does not exist",
         "SELECT lps_id, part_id FROM Lps_rates EXCEPT SELECT lps_id, part_id FROM Lps_parts"
         " UNION SELECT lps_id, part_id FROM Lps_act_emis EXCEPT SELECT lps_id, part_id FROM Lps_parts"
         " UNION SELECT lps_id, part_id FROM Act_stack EXCEPT SELECT lps_id, part_id FROM Lps_parts"},
        {"pollutant not in the pollutant list",
         "SELECT pol_id FROM Emfa_asz UNION SELECT pol_id FROM Emfa_lps UNION SELECT pol_id FROM Lps_act_emis"
         " EXCEPT SELECT pol_id FROM pollutants"},
        {"fuel not in the fuel list or fuel without group",
         "SELECT fuel_id FROM Act_area WHERE fuel_id <> '' UNION SELECT fuel_id FROM Lps_rates WHERE fuel_id <> ''"
         " EXCEPT SELECT fuel_id FROM Fuels WHERE substr(fuel_id, 1, 3) IN (SELECT fuel_gr_id FROM Fuel_grp)"},
        {"unit without a Unidef row",
         "SELECT uni_id FROM Act_area UNION SELECT uni_id FROM Emfa_asz UNION SELECT uni_id FROM Lps_rates"
         " UNION SELECT uni_id FROM Emfa_lps UNION SELECT uni_id FROM Lps_act_emis UNION SELECT pol_uni_re FROM pollutants"
         " EXCEPT SELECT uni_id FROM Unidef"},
        {"area EF unit without conversion into the reporting unit",
         MissingConversions("SELECT e.uni_id AS f, p.pol_uni_re AS t FROM Emfa_asz e JOIN pollutants p ON p.pol_id=e.pol_id")},
        {"plant EF unit without conversion into the reporting unit",
         MissingConversions("SELECT e.uni_id AS f, p.pol_uni_re AS t FROM Emfa_lps e JOIN pollutants p ON p.pol_id=e.pol_id")},
        {"measured emission unit without conversion into the reporting unit",
         MissingConversions("SELECT e.uni_id AS f, p.pol_uni_re AS t FROM Lps_act_emis e JOIN pollutants p ON p.pol_id=e.pol_id")},
        {"fuel activity whose unit does not convert into GJ (unit 4)",
         MissingConversions("SELECT uni_id AS f, 4 AS t FROM Act_area WHERE fuel_id <> ''"
                            " UNION SELECT uni_id, 4 FROM Lps_rates WHERE fuel_id <> ''")},
        {"NMVOC unit without conversion into the CO2 unit",
         MissingConversions("SELECT a.pol_uni_re AS f, b.pol_uni_re AS t FROM pollutants a, pollutants b"
                            " WHERE a.pol_id='003' AND b.pol_id='006'")},
        {"UConvert reaching the calculation's capacity of 1000 rows",
         "SELECT count(*) FROM UConvert HAVING count(*) >= 1000"},
    };
    std::vector<std::string> problems;
    for (const auto& [pszWhat, strSql] : checks) {
        const auto rows = db.Rows(strSql);
        // Findings are listed with Describe, up to 20 rows; for the UConvert check, the single row
        // is the row count itself.
        if (!rows.empty())
            problems.push_back(std::string(pszWhat) + ": " + Describe(rows));
    }
    return problems;
}
