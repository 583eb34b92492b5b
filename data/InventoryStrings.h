#pragma once

#include <optional>
#include <string>

class CMDaoDatabase;

// The version text of an inventory database of version 4 and of the older version 3.
inline constexpr const char* theInventoryVersion4 = "DATABASE-V-4";
inline constexpr const char* theInventoryVersion3 = "DATABASE-V-3";
// The year shown for an inventory database without a row CY in table Strings.
inline constexpr const char* theNoInventoryYear = "----";

// The texts of the row named strName (exact, case-sensitive) of table Strings of an
// inventory database; the last such row wins, no value without one. Raises CMDaoException
// when the table cannot be read.
std::optional<std::string> ReadInventoryString(CMDaoDatabase& inventoryDb, const std::string& strName);

// Whether strYear, the inventory year as the program read it (the texts of row CY of table
// Strings, theNoInventoryYear without such a row), is a year of four digits. Otherwise false,
// and strError says what the row holds, naming it, for a job that must not write the year.
bool CheckInventoryYear(const std::string& strYear, std::string& strError);
