#pragma once

#include <string>

// Translates one Jet SQL SELECT statement (UNION parts and subqueries included) into SQLite
// SQL: [bracketed] names, "double-quoted" strings, #dates# (as day numbers), True/False,
// & and + concatenation, / and \ division, Mod, ^, Like with Jet wildcards (through the SQL
// function jet_like), Jet functions (through SQLite's own or those of
// RegisterJetSqlFunctions), TOP n, DISTINCTROW. Returns false with the reason when the
// statement uses syntax or functions without an equivalent here.
bool TranslateJetSelect(const std::string& strJet, std::string& strSqlite, std::string& strError);

// Days since 30 December 1899 of a Jet date text as written between # signs (month/day/year
// or year-month-day, optionally followed by a time, or a time alone); false when it is not one.
bool ParseJetDateText(const std::string& strText, double& dDays);

// A name quoted for SQLite: [name], or "name" when it holds a ].
std::string QuoteSqliteName(const std::string& strName);
