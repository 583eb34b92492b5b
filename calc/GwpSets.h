#pragma once

#include <optional>
#include <string>
#include <vector>

// Which global warming potentials weight the CO2-equivalent columns: the inventory's own
// pollutants.pol_Ceq, or the 100-year values of the IPCC Fifth or Fourth Assessment Report.
enum class GwpSet { Inventory, Ar5, Ar4 };

// "inventory", "ar5", "ar4": the word of the command line and of the settings file.
std::string GwpSetWord(GwpSet gwp);
// The set of a word (case ignored); none for any other word.
std::optional<GwpSet> ParseGwpSet(const std::string& strWord);
// The set as the titles of CO2-equivalent columns name it: "inventory GWP", "AR5 GWP", "AR4 GWP".
std::string GwpSetLabel(GwpSet gwp);
// The set in a sentence: "the inventory's own GWPs (pollutants.pol_Ceq)", "the IPCC AR5 100-year GWPs", ...
std::string GwpSetDescription(GwpSet gwp);

// The 100-year GWP of a species in AR5 or AR4, found by its abbreviation ("CH4", "HFC-134a",
// "c-C4F8", "PFC-14"; case, hyphens and blanks ignored); none for a species the set does not
// list and always none for GwpSet::Inventory.
std::optional<double> SpeciesGwp(GwpSet gwp, const std::string& strAbbr);

// One species of a GWP table, for listing the table (manual, checks).
struct GwpSpecies {
    const char* m_pszAbbr;
    double m_dAr5;
    double m_dAr4;
};
// Every species the tables list, in the order of the reporting tables (CO2 first).
const std::vector<GwpSpecies>& GwpSpeciesTable();
