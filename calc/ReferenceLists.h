#pragma once

#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CalcVariant.h"
#include "GwpSets.h"

class CMDaoDatabase;
class CalculationLog;
class UserInteraction;

// Position of each code in a list; the first of equal codes wins (exact text comparison).
class CodeIndex {
public:
    void Clear() { m_positions.clear(); }
    void Add(const std::string& strCode, int nPosition) { m_positions.emplace(strCode, nPosition); }
    // Position of the code, or -1.
    int Find(const std::string& strCode) const
    {
        const auto found = m_positions.find(strCode);
        return found == m_positions.end() ? -1 : found->second;
    }

private:
    std::unordered_map<std::string, int> m_positions;
};

struct Pollutant {
    std::string m_strPolId;
    int m_nUnit = 0;        // pol_uni_re: the unit every emission of the pollutant is held in
    double m_dCeq = 0.0;    // GWP: pol_Ceq or the chosen set's value, read by the UNFCCC forms only
    std::string m_strAbbr;  // pol_abbr, read by the UNFCCC forms only
    int m_nSelected = 0;    // 1 when the report of the form shows the pollutant
    int m_nColumn = -1;     // column of a selected pollutant in the result tables, else -1
};

// Items in the order of their query, found by their code (the first of equal codes wins).
template <class Item, std::string Item::*Code>
class CodedList {
public:
    void Clear()
    {
        m_items.clear();
        m_index.Clear();
    }
    void Append(Item item)
    {
        m_index.Add(item.*Code, Count());
        m_items.push_back(std::move(item));
    }
    int Count() const { return static_cast<int>(m_items.size()); }
    // Position of the code, or -1.
    int Find(const std::string& strCode) const { return m_index.Find(strCode); }

    std::vector<Item> m_items;

private:
    CodeIndex m_index;
};

// Every row of pollutants in pol_id order; positions are the pollutant indexes.
class PollutantList : public CodedList<Pollutant, &Pollutant::m_strPolId> {
public:
    void Clear();
    int SelectedCount() const { return m_nSelCount; }
    // Selects the pollutants of these Coll_pol codes; a code that is not in the list selects
    // nothing and a code given twice selects its pollutant once.
    void Select(const std::vector<std::string>& polIds);
    // Pollutant index of a result column.
    int IndexOfColumn(int nColumn) const { return m_columns[static_cast<size_t>(nColumn)]; }

private:
    int m_nSelCount = 0;
    std::vector<int> m_columns;
};

struct SnapCode {
    std::string m_strSnapId;
    int m_nLevel = 0;         // lev_snap: 0 sector, 1 sub-sector, 2 activity
    std::string m_strName;    // snap_name, read by the NFR forms only
};

// Every row of Q_snap_union in snap_id order; positions are the SNAP rows of the results.
class SnapList : public CodedList<SnapCode, &SnapCode::m_strSnapId> {};

struct NutsUnit {
    std::string m_strNutsId;
    int m_nLevel = 0;   // lev_nuts, 0 (the country) to 3
    int m_nUse = 1;     // a unit whose flag is 0 contributes nothing to a calculation
};

// Every row of Q_nuts_union in nuts_id order: each unit directly after its parent.
class NutsList : public CodedList<NutsUnit, &NutsUnit::m_strNutsId> {};

struct UnitConversion {
    int m_nFrom = 0;
    int m_nTo = 0;
    double m_dRatio = 0.0;  // a value in m_nFrom times the ratio is the value in m_nTo
};

// The rows of UConvert in the order the database returns them.
class UnitConversionTable {
public:
    static constexpr int kCapacity = 1000;

    void Clear();
    void Append(UnitConversion conversion);
    int Count() const { return static_cast<int>(m_items.size()); }
    // The ratio of the first row converting nFrom to nTo (no reverse lookup, no chaining);
    // null when there is none.
    const double* Find(int nFrom, int nTo) const;

    std::vector<UnitConversion> m_items;

private:
    std::map<std::pair<int, int>, double> m_first;
};

struct Co2Contribution {
    std::string m_strCode;  // snap_id of NoSNAP_CO2, fuel_id of NoFuel_CO2
    double m_dContrib = 0.0;
};

// NoSNAP_CO2: the share of the CO2 of a SNAP 09 activity that is counted.
struct Co2ContributionTable {
    static constexpr int kCapacity = 100;
    std::vector<Co2Contribution> m_items;
};

// NoFuel_CO2: loaded with the conversion tables; no calculation step applies it.
struct NoFuelCo2Buffer {
    static constexpr int kCapacity = 20;
    std::vector<Co2Contribution> m_items;
};

// The reference lists a calculation form owns; list positions index every result table.
struct ReferenceLists {
    PollutantList m_pollutants;
    SnapList m_snaps;
    NutsList m_nuts;
    std::vector<std::string> m_fuelGroups;  // FuelGroupList: fuel_gr_id, CFMPCALCF only
    UnitConversionTable m_conversions;
    Co2ContributionTable m_co2Contributions;
    NoFuelCo2Buffer m_noFuelCo2;
    GwpSet m_gwpSet = GwpSet::Inventory;  // where the pollutants' GWPs come from
};

inline constexpr const char* kBufferOverflow = "Internal buffer overflow!/nCall service.";

// Reads pollutants (with the report selection of the form), SNAP and NUTS codes, and in
// CFMPCALCF the fuel groups. In the UNFCCC forms a GWP set other than the inventory's
// replaces pol_Ceq species by species (SetGwps). A database failure is shown (exclamation
// icon) and gives false; the lists then keep what was read so far.
bool LoadReferenceLists(CalcVariant variant, CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb,
                        UserInteraction& ui, ReferenceLists& lists, GwpSet gwp = GwpSet::Inventory);

// Gives every pollutant the GWP of its abbreviation in the set and records the set in the
// lists. Returns the pollutants that have a GWP of their own (pol_Ceq not 0) but whose species
// the set does not list, as "abbr (pol_id)": they keep pol_Ceq. GwpSet::Inventory changes no
// value and returns nothing.
std::vector<std::string> SetGwps(GwpSet gwp, ReferenceLists& lists);

// Reads Q_snap_union in snap_id order (with the names in the NFR forms). Throws CMDaoException.
void LoadSnapList(CalcVariant variant, CMDaoDatabase& inventoryDb, SnapList& snaps);
// Reads Q_nuts_union in nuts_id order and then sets every use flag; false, without a message,
// when a row arrives while nCapacity units are stored. Throws CMDaoException.
bool LoadNutsList(CMDaoDatabase& inventoryDb, NutsList& nuts, int nCapacity = std::numeric_limits<int>::max());

// Reads UConvert, and in the UNFCCC forms NoFuel_CO2 and NoSNAP_CO2. False after a database
// failure (shown) or when a table fills its capacity ("Internal buffer overflow!/nCall
// service.", caption "Error", stop icon), or when a ratio or contribution is not a finite
// number (shown, and written to pLog when given).
bool LoadConversionTables(CalcVariant variant, CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb,
                          UserInteraction& ui, ReferenceLists& lists, CalculationLog* pLog = nullptr);

// The counted share (0..1) of the CO2 of a SNAP code: its NoSNAP_CO2 contribution for a
// code of sector 09 that has one, else 1.0.
double Co2ContributionFactor(const Co2ContributionTable& table, const std::string& strSnapId);

// Index of the fuel group of a fuel (its first three characters), or -1.
int FuelGroupOf(const std::vector<std::string>& fuelGroups, const std::string& strFuelId);
