#pragma once

#include <string>

class CMDaoDatabase;
class UserInteraction;

// Replaces the rows of country_profile in the auxiliary database with the lines of a
// semicolon-separated country-profile file: the first line is a header; a line of exactly 11
// fields (double quotes removed) is one row. The whole file is imported in one transaction,
// so the table holds either the complete new profile or, after any failure, the old one.
// Reports the outcome through ui; returns true when the profile was replaced.
bool ImportCountryProfile(CMDaoDatabase& auxDb, const std::string& strPath, UserInteraction& ui);
