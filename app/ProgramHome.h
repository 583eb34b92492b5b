#pragma once

#include <optional>
#include <string>

// The program directory: strHomeOption (the --home option) when given, else the
// environment variable KESTROVA_HOME when set, else the directory of the running
// executable. Returned as an absolute path without a trailing separator, kept as found.
std::string ResolveProgramDir(const std::optional<std::string>& strHomeOption);

// theProgramDir joined with the name of a program file ("Kestrova_III.db", "ExcelDir/NFRsheets.xlsx").
std::string ProgramFile(const std::string& strProgramDir, const std::string& strTail);
