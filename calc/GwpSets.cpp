/*
 * Gives each GWP set its command-line word, its column label and its sentence, parses a word back
 * into a set, and looks up a species' 100-year GWP for AR5 or AR4. The lookup normalises both the
 * requested abbreviation and every table entry with SpeciesKey, first mapping PFC-numbered names
 * to their formulas, then scans the table in order. The Inventory set never reaches the table.
 */
#include "GwpSets.h"

#include <cctype>

namespace {

// Upper case without hyphens, blanks and underscores: "HFC-134a" and "hfc134a" are one species.
std::string SpeciesKey(const std::string& strAbbr)
{
    std::string strKey;
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    for (const char ch : strAbbr)
        if (ch != '-' && ch != ' ' && ch != '_')
            strKey += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return strKey;
}

// Other names of the perfluorocarbons, keyed as SpeciesKey writes them.
const char* PfcFormula(const std::string& strKey)
{
    // The formulas are written so that SpeciesKey of the table entry matches them: "PFC-318" keys
    // as "PFC318", which maps to "CC4F8", and that is the key of the table's "c-C4F8".
    static const std::pair<const char*, const char*> aliases[] = {
        {"PFC14", "CF4"},     {"PFC116", "C2F6"},   {"PFC218", "C3F8"},  {"PFC318", "CC4F8"},
        {"PFC3110", "C4F10"}, {"PFC4112", "C5F12"}, {"PFC5114", "C6F14"}};
    for (const auto& [pszAlias, pszFormula] : aliases)
        if (strKey == pszAlias)
            return pszFormula;
    return nullptr;
}

}  // namespace

std::string GwpSetWord(GwpSet gwp)
{
    // Inventory breaks out to the shared return after the switch, so any value other than Ar5 and
    // Ar4 also yields "inventory".
    switch (gwp) {
    case GwpSet::Ar5:
        return "ar5";
    case GwpSet::Ar4:
        return "ar4";
    case GwpSet::Inventory:
        break;
    }
    return "inventory";
}

std::optional<GwpSet> ParseGwpSet(const std::string& strWord)
{
    for (const GwpSet gwp : {GwpSet::Inventory, GwpSet::Ar5, GwpSet::Ar4}) {
        std::string strLower;
        for (const char ch : strWord)
            strLower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // Comparing with GwpSetWord keeps parsing the inverse of writing: "AR5" lowers to "ar5"
        // and gives Ar5, while " ar5" with a blank matches no set.
        if (strLower == GwpSetWord(gwp))
            return gwp;
    }
    return std::nullopt;
}

std::string GwpSetLabel(GwpSet gwp)
{
    switch (gwp) {
    case GwpSet::Ar5:
        return "AR5 GWP";
    case GwpSet::Ar4:
        return "AR4 GWP";
    case GwpSet::Inventory:
        break;
    }
    return "inventory GWP";
}

std::string GwpSetDescription(GwpSet gwp)
{
    switch (gwp) {
    case GwpSet::Ar5:
        return "the 100-year GWPs of the IPCC Fifth Assessment Report (AR5)";
    case GwpSet::Ar4:
        return "the 100-year GWPs of the IPCC Fourth Assessment Report (AR4)";
    case GwpSet::Inventory:
        break;
    }
    return "the inventory's own GWPs (pollutants.pol_Ceq)";
}

// Each row holds the AR5 value first, then the AR4 value. The table is built once and returned by
// reference.
const std::vector<GwpSpecies>& GwpSpeciesTable()
{
    // IPCC AR5 WGI chapter 8, table 8.A.1 (without climate-carbon feedbacks), and AR4 WGI
    // chapter 2, table 2.14; 100-year horizon.
    static const std::vector<GwpSpecies> table = {
        {"CO2", 1.0, 1.0},
        {"CH4", 28.0, 25.0},
        {"N2O", 265.0, 298.0},
        {"HFC-23", 12400.0, 14800.0},
        {"HFC-32", 677.0, 675.0},
        {"HFC-41", 116.0, 92.0},
        {"HFC-43-10mee", 1650.0, 1640.0},
        {"HFC-125", 3170.0, 3500.0},
        {"HFC-134", 1120.0, 1100.0},
        {"HFC-134a", 1300.0, 1430.0},
        {"HFC-152a", 138.0, 124.0},
        {"HFC-143", 328.0, 353.0},
        {"HFC-143a", 4800.0, 4470.0},
        {"HFC-227ea", 3350.0, 3220.0},
        {"HFC-236fa", 8060.0, 9810.0},
        {"HFC-245ca", 716.0, 693.0},
        {"CF4", 6630.0, 7390.0},
        {"C2F6", 11100.0, 12200.0},
        {"C3F8", 8900.0, 8830.0},
        {"C4F10", 9200.0, 8860.0},
        {"c-C4F8", 9540.0, 10300.0},
        {"C5F12", 8550.0, 9160.0},
        {"C6F14", 7910.0, 9300.0},
        {"SF6", 23500.0, 22800.0},
        {"NF3", 16100.0, 17200.0},
    };
    return table;
}

std::optional<double> SpeciesGwp(GwpSet gwp, const std::string& strAbbr)
{
    if (gwp == GwpSet::Inventory)
        return std::nullopt;
    std::string strKey = SpeciesKey(strAbbr);
    if (const char* pszFormula = PfcFormula(strKey))
        strKey = pszFormula;
    // Traces: "PFC-14" keys as "PFC14", maps to "CF4" and gives 6630 in AR5; "hfc134a" keys as
    // "HFC134A", matches "HFC-134a" and gives 1430 in AR4.
    for (const auto& species : GwpSpeciesTable())
        if (SpeciesKey(species.m_pszAbbr) == strKey)
            return gwp == GwpSet::Ar5 ? species.m_dAr5 : species.m_dAr4;
    return std::nullopt;
}
