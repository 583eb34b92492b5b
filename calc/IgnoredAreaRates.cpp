#include "IgnoredAreaRates.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

#include "CMDaoRecordset.h"
#include "FieldValues.h"

namespace {

constexpr int kLevels = 4;  // NUTS levels 0 (the country) to 3

using ActivityKey = std::tuple<std::string, int, std::string, std::string>;

struct ActivityRates {
    int m_nUnit = 0;
    std::map<int, double> m_rates;  // NutsList position -> rate (a later row for a unit replaces it)
};

// The ignored rates of one activity; none when all its rates are of one level.
std::vector<IgnoredAreaRate> IgnoredOf(const ActivityRates& activity, const NutsList& nuts, int& nCounted)
{
    nCounted = -1;
    int nShallowest = kLevels;
    for (const auto& [nUnit, dRate] : activity.m_rates) {
        const int nLevel = nuts.m_items[static_cast<size_t>(nUnit)].m_nLevel;
        nCounted = std::max(nCounted, nLevel);
        nShallowest = std::min(nShallowest, nLevel);
    }
    if (nCounted <= nShallowest)
        return {};
    std::map<int, IgnoredAreaRate> ignored;
    for (const auto& [nUnit, dRate] : activity.m_rates) {
        const NutsUnit& unit = nuts.m_items[static_cast<size_t>(nUnit)];
        if (unit.m_nLevel < nCounted)
            ignored[nUnit] = IgnoredAreaRate{unit.m_strNutsId, unit.m_nLevel, dRate, 0.0, {}};
    }
    // The units above the current one, by level: NutsList holds each unit directly after its parent.
    std::array<int, kLevels> above;
    above.fill(-1);
    for (int u = 0; u < nuts.Count(); ++u) {
        const NutsUnit& unit = nuts.m_items[static_cast<size_t>(u)];
        if (unit.m_nLevel < 0 || unit.m_nLevel >= kLevels)
            continue;
        above[static_cast<size_t>(unit.m_nLevel)] = u;
        for (int k = unit.m_nLevel + 1; k < kLevels; ++k)
            above[static_cast<size_t>(k)] = -1;
        if (unit.m_nLevel != nCounted)
            continue;
        const auto rate = activity.m_rates.find(u);
        for (int k = nCounted - 1; k >= 0; --k) {
            const auto found = ignored.find(above[static_cast<size_t>(k)]);
            if (found == ignored.end())
                continue;
            if (rate != activity.m_rates.end()) {
                found->second.m_dCountedWithin += rate->second;
                continue;  // every rated unit above holds this rate
            }
            found->second.m_uncovered.push_back(unit.m_strNutsId);
            break;  // the nearest rated unit above is the one whose rate does not reach here
        }
    }
    std::vector<IgnoredAreaRate> list;
    for (auto& [nUnit, rate] : ignored)
        list.push_back(std::move(rate));
    return list;
}

}  // namespace

std::vector<ActivityIgnoredRates> FindIgnoredAreaRates(CMDaoDatabase& inventoryDb, const NutsList& nuts)
{
    std::map<ActivityKey, ActivityRates> activities;
    CMDaoRecordset rs(inventoryDb);
    // Only the activities the pass calculates: those with a default EF.
    rs.Open("SELECT r.snap_id,r.lev_snap,r.spl_id,r.fuel_id,r.nuts_id,r.lev_nuts,r.asrat_val,"
            "(SELECT a.uni_id FROM Act_area a WHERE a.snap_id=r.snap_id AND a.spl_id=r.spl_id AND a.fuel_id=r.fuel_id)"
            " FROM As_rates r WHERE EXISTS (SELECT e.snap_id FROM Emfa_asz e WHERE e.snap_id=r.snap_id AND"
            " e.lev_snap=r.lev_snap AND e.spl_id=r.spl_id AND e.fuel_id=r.fuel_id)"
            " ORDER BY r.snap_id,r.lev_snap,r.spl_id,r.fuel_id,r.nuts_id,r.lev_nuts");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const int nUnit = nuts.Find(FieldText(rs, 4));
        if (nUnit < 0 || nuts.m_items[static_cast<size_t>(nUnit)].m_nLevel != FieldInt(rs, 5))
            continue;
        ActivityRates& activity =
            activities[ActivityKey{FieldText(rs, 0), FieldInt(rs, 1), FieldText(rs, 2), FieldText(rs, 3)}];
        activity.m_nUnit = FieldInt(rs, 7);
        activity.m_rates[nUnit] = FieldDouble(rs, 6);
    }
    rs.Close();

    std::vector<ActivityIgnoredRates> result;
    for (const auto& [key, activity] : activities) {
        ActivityIgnoredRates entry;
        entry.m_ignored = IgnoredOf(activity, nuts, entry.m_nCountedLevel);
        if (entry.m_ignored.empty())
            continue;
        std::tie(entry.m_strSnapId, entry.m_nLevSnap, entry.m_strSplId, entry.m_strFuelId) = key;
        entry.m_nUnit = activity.m_nUnit;
        result.push_back(std::move(entry));
    }
    return result;
}
