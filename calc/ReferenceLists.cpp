/*
 * Fills the reference lists that a calculation form indexes its results by. Pollutants, SNAP and
 * NUTS codes and fuel groups come from the inventory database; the report selection and the CO2
 * contribution exceptions come from the auxiliary one. Each loader clears its list, reads one
 * query and appends rows, so list positions become table indexes. Loaders let CMDaoException and
 * pass_support::BadValue rise; the two public entry points catch them, show a message through
 * UserInteraction and return false. SetGwps must follow LoadPollutants because it overwrites the
 * pol_Ceq values just read, and Select needs the full pollutant list to number its columns.
 */
#include "ReferenceLists.h"

#include <algorithm>

#include "CMDaoDatabase.h"
#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CalculationLog.h"
#include "FieldValues.h"
#include "PassSupport.h"
#include "UserInteraction.h"

void PollutantList::Clear()
{
    // CodedList::Clear empties the items and the code index; the selection count and column map
    // belong to this subclass and are reset here.
    CodedList::Clear();
    m_nSelCount = 0;
    m_columns.clear();
}

void PollutantList::Select(const std::vector<std::string>& polIds)
{
    // Resetting every flag first makes Select replace any earlier selection rather than add to it.
    for (auto& pollutant : m_items)
        pollutant.m_nSelected = 0;
    for (const auto& strPolId : polIds) {
        // Every pollutant of that code, as the codes are compared one by one.
        for (auto& pollutant : m_items)
            if (pollutant.m_strPolId == strPolId)
                pollutant.m_nSelected = 1;
    }
    // The count and the columns follow the flags, so a code listed twice shifts nothing.
    m_nSelCount = 0;
    m_columns.clear();
    for (int i = 0; i < Count(); ++i) {
        Pollutant& pollutant = m_items[static_cast<size_t>(i)];
        // Columns are numbered in list order among selected pollutants only: with A, B, C and B, C
        // selected, B gets column 0, C column 1, A stays -1, and m_columns becomes {1, 2}.
        pollutant.m_nColumn = pollutant.m_nSelected ? m_nSelCount++ : -1;
        if (pollutant.m_nSelected)
            m_columns.push_back(i);
    }
}

void UnitConversionTable::Clear()
{
    m_items.clear();
    m_first.clear();
}

void UnitConversionTable::Append(UnitConversion conversion)
{
    // emplace keeps an existing entry for the same pair, so the map holds the first row's ratio
    // while m_items still keeps every row, duplicates included.
    m_first.emplace(std::make_pair(conversion.m_nFrom, conversion.m_nTo), conversion.m_dRatio);
    m_items.push_back(conversion);
}

const double* UnitConversionTable::Find(int nFrom, int nTo) const
{
    const auto found = m_first.find({nFrom, nTo});
    // The pointer refers into m_first; std::map insertions do not move elements, so it stays valid
    // until Clear or destruction.
    return found == m_first.end() ? nullptr : &found->second;
}

namespace {

void LoadPollutants(CalcVariant variant, CMDaoDatabase& inventoryDb, PollutantList& pollutants)
{
    pollutants.Clear();
    // Only variants that split CO2 read pol_ceq and pol_abbr; elsewhere m_dCeq stays 0.0 and
    // m_strAbbr empty.
    const bool bCeq = SplitsCo2(variant);
    CMDaoRecordset rs(inventoryDb);
    rs.Open(bCeq ? "SELECT pol_id,pol_uni_re,pol_ceq,pol_abbr FROM pollutants ORDER BY pol_id"
                 : "SELECT pol_id,pol_uni_re FROM pollutants ORDER BY pol_id");
    pass_support::ValueChecks values;
    while (!rs.IsEOF()) {
        // CheckRow inspects the GWP column before FieldDouble reads it; a bad value reaches
        // LoadReferenceLists as the BadValue it catches.
        if (bCeq)
            values.CheckRow(rs, "pollutants", {2});
        Pollutant pollutant;
        pollutant.m_strPolId = FieldText(rs, 0);
        pollutant.m_nUnit = FieldInt(rs, 1);
        if (bCeq) {
            pollutant.m_dCeq = FieldDouble(rs, 2);
            pollutant.m_strAbbr = FieldText(rs, 3);
        }
        pollutants.Append(std::move(pollutant));
        rs.MoveNext();
    }
    rs.Close();
}

void LoadFuelGroups(CMDaoDatabase& inventoryDb, std::vector<std::string>& fuelGroups)
{
    fuelGroups.clear();
    CMDaoRecordset rs(inventoryDb);
    rs.Open("SELECT fuel_gr_id FROM Fuel_grp ORDER BY fuel_gr_id");
    while (!rs.IsEOF()) {
        fuelGroups.push_back(FieldText(rs, 0));
        rs.MoveNext();
    }
    rs.Close();
}

void LoadSelection(CalcVariant variant, CMDaoDatabase& auxDb, PollutantList& pollutants)
{
    std::vector<std::string> polIds;
    CMDaoRecordset rs(auxDb);
    // The param of the variant picks this form's rows; no ORDER BY is needed because Select
    // numbers columns in pollutant list order, not query order.
    rs.Open("SELECT pol_id,param FROM Coll_pol WHERE param = " + std::to_string(CollPolParam(variant)));
    while (!rs.IsEOF()) {
        polIds.push_back(FieldText(rs, 0));
        rs.MoveNext();
    }
    rs.Close();
    pollutants.Select(polIds);
}

}  // namespace

void LoadSnapList(CalcVariant variant, CMDaoDatabase& inventoryDb, SnapList& snaps)
{
    snaps.Clear();
    // Only NFR variants read snap_name; other variants leave m_strName empty.
    const bool bNames = IsNfrVariant(variant);
    CMDaoRecordset rs(inventoryDb);
    rs.Open(bNames ? "SELECT snap_id,lev_snap,snap_name FROM Q_snap_union ORDER BY snap_id"
                   : "SELECT snap_id,lev_snap FROM Q_snap_union ORDER BY snap_id");
    while (!rs.IsEOF()) {
        SnapCode snap;
        snap.m_strSnapId = FieldText(rs, 0);
        snap.m_nLevel = FieldInt(rs, 1);
        if (bNames)
            snap.m_strName = FieldText(rs, 2);
        snaps.Append(std::move(snap));
        rs.MoveNext();
    }
    rs.Close();
}

bool LoadNutsList(CMDaoDatabase& inventoryDb, NutsList& nuts, int nCapacity)
{
    nuts.Clear();
    CMDaoRecordset rs(inventoryDb);
    rs.Open("SELECT nuts_id,lev_nuts FROM Q_nuts_union ORDER BY nuts_id");
    while (!rs.IsEOF()) {
        // The test precedes the append, so exactly nCapacity units fit and false comes only when
        // one more row exists; the units already stored keep use flag 0 because the loop below is
        // not reached.
        if (nuts.Count() >= nCapacity)
            return false;
        nuts.Append({FieldText(rs, 0), FieldInt(rs, 1), 0});
        rs.MoveNext();
    }
    rs.Close();
    for (auto& unit : nuts.m_items)
        unit.m_nUse = 1;
    return true;
}

namespace {

// Reads code/contribution rows into a buffer of fixed capacity; false when it fills up.
bool LoadContributions(CMDaoDatabase& auxDb, const char* pszSql, const char* pszTable, int nCapacity,
                       std::vector<Co2Contribution>& items)
{
    items.clear();
    CMDaoRecordset rs(auxDb);
    rs.Open(pszSql);
    pass_support::ValueChecks values;
    while (!rs.IsEOF()) {
        values.CheckRow(rs, pszTable, {1});
        items.push_back({FieldText(rs, 0), FieldDouble(rs, 1)});
        // The row is stored before the count is compared, so reaching nCapacity rows gives false
        // even when no row follows: with capacity 20, the 20th row ends the read.
        if (static_cast<int>(items.size()) >= nCapacity)
            return false;
        rs.MoveNext();
    }
    rs.Close();
    return true;
}

}  // namespace

std::vector<std::string> SetGwps(GwpSet gwp, ReferenceLists& lists)
{
    lists.m_gwpSet = gwp;
    std::vector<std::string> unknown;
    // The inventory set keeps the pol_Ceq values just loaded, so nothing is replaced or reported.
    if (gwp == GwpSet::Inventory)
        return unknown;
    for (auto& pollutant : lists.m_pollutants.m_items) {
        // A species the set lists overwrites pol_Ceq; an unlisted one is reported only when it had
        // a non-zero inventory GWP, so abbreviation X with pol_id 12 and pol_Ceq 25 yields "X
        // (12)".
        if (const std::optional<double> dGwp = SpeciesGwp(gwp, pollutant.m_strAbbr))
            pollutant.m_dCeq = *dGwp;
        else if (pollutant.m_dCeq != 0.0)
            unknown.push_back(pollutant.m_strAbbr + " (" + pollutant.m_strPolId + ")");
    }
    return unknown;
}

bool LoadReferenceLists(CalcVariant variant, CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb,
                        UserInteraction& ui, ReferenceLists& lists, GwpSet gwp)
{
    try {
        LoadPollutants(variant, inventoryDb, lists.m_pollutants);
        // Reset before SetGwps so that variants that do not split CO2 record the inventory set
        // that matches the values loaded.
        lists.m_gwpSet = GwpSet::Inventory;
        if (SplitsCo2(variant)) {
            const std::vector<std::string> unknown = SetGwps(gwp, lists);
            if (!unknown.empty()) {
                std::string strList;
                for (const auto& strSpecies : unknown)
                    strList += (strList.empty() ? "" : ", ") + strSpecies;
                std::string strSet = GwpSetDescription(gwp);
                // Capitalises the description as the start of the sentence; requires a non-empty
                // description.
                strSet[0] = 'T';
                ui.ShowMessage(strSet + " do not list these species of table pollutants: " + strList +
                                   ". Their CO2 equivalents keep the inventory's own GWP (column pol_Ceq).",
                               "CO2 equivalents", UserInteraction::Icon::Exclamation);
            }
        }
        if (variant == CalcVariant::Fuel)
            LoadFuelGroups(inventoryDb, lists.m_fuelGroups);
        if (!IsNfrVariant(variant))
            LoadSelection(variant, auxDb, lists.m_pollutants);
        LoadSnapList(variant, inventoryDb, lists.m_snaps);
        // The result is not checked here; with the default capacity the limit is the largest int.
        LoadNutsList(inventoryDb, lists.m_nuts);
        // The NFR forms read the selection while building their grid header.
        if (IsNfrVariant(variant))
            LoadSelection(variant, auxDb, lists.m_pollutants);
    } catch (const pass_support::BadValue& bad) {
        // After either catch, the lists keep whatever was read before the failing query.
        ui.ShowMessage(bad.m_strLine, "Error", UserInteraction::Icon::Stop);
        return false;
    } catch (const CMDaoException& e) {
        HandleDaoException(e, ui);
        return false;
    }
    return true;
}

bool LoadConversionTables(CalcVariant variant, CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb,
                          UserInteraction& ui, ReferenceLists& lists, CalculationLog* pLog)
{
    try {
        lists.m_conversions.Clear();
        bool bFits = true;
        {
            CMDaoRecordset rs(inventoryDb);
            rs.Open("SELECT uni_id1,uni_id2,ratio FROM UConvert");
            pass_support::ValueChecks values;
            while (!rs.IsEOF()) {
                values.CheckRow(rs, "UConvert", {2});
                lists.m_conversions.Append({FieldInt(rs, 0), FieldInt(rs, 1), FieldDouble(rs, 2)});
                // Same store-then-compare order: the 1000th row ends the read with bFits false.
                if (lists.m_conversions.Count() >= UnitConversionTable::kCapacity) {
                    bFits = false;
                    break;
                }
                rs.MoveNext();
            }
        }
        if (bFits && SplitsCo2(variant)) {
            // The && skips NoSNAP_CO2 once NoFuel_CO2 has filled its places, so a single overflow
            // message is shown.
            bFits = LoadContributions(auxDb, "SELECT fuel_id,contrib FROM NoFuel_CO2", "NoFuel_CO2", NoFuelCo2Buffer::kCapacity,
                                      lists.m_noFuelCo2.m_items)
                    && LoadContributions(auxDb, "SELECT snap_id,contrib FROM NoSNAP_CO2", "NoSNAP_CO2",
                                         Co2ContributionTable::kCapacity, lists.m_co2Contributions.m_items);
        }
        if (!bFits) {
            ui.ShowMessage(kBufferOverflow, "Error", UserInteraction::Icon::Stop);
            return false;
        }
    } catch (const pass_support::BadValue& bad) {
        // Only a bad value is logged; a DAO exception goes to HandleDaoException alone.
        if (pLog != nullptr)
            pLog->Write(bad.m_strLine + "\n");
        ui.ShowMessage(bad.m_strLine, "Error", UserInteraction::Icon::Stop);
        return false;
    } catch (const CMDaoException& e) {
        HandleDaoException(e, ui);
        return false;
    }
    return true;
}

double Co2ContributionFactor(const Co2ContributionTable& table, const std::string& strSnapId)
{
    // Codes outside sector 09 count fully; compare with a count of 2 also handles shorter codes,
    // so "0" or "" differs from "09" and gives 1.0.
    if (strSnapId.compare(0, 2, "09") != 0)
        return 1.0;
    // Linear search where the first matching row wins; a sector 09 code without a row also counts
    // 1.0.
    for (const auto& item : table.m_items)
        if (item.m_strCode == strSnapId)
            return item.m_dContrib;
    return 1.0;
}

int FuelGroupOf(const std::vector<std::string>& fuelGroups, const std::string& strFuelId)
{
    // substr takes fewer characters from a shorter id, so "A1" looks for group "A1"; "ABC12" gives
    // "ABC" and its position in fuel_gr_id order.
    const std::string strGroup = strFuelId.substr(0, 3);
    const auto found = std::find(fuelGroups.begin(), fuelGroups.end(), strGroup);
    return found == fuelGroups.end() ? -1 : static_cast<int>(found - fuelGroups.begin());
}
