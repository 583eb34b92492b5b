#pragma once

#include <string>
#include <vector>

#include "ReferenceLists.h"

class CMDaoDatabase;

// A rate of As_rates that the area-source pass adds nothing for: its activity has rates at a
// deeper NUTS level, and only the deepest level with rates is counted.
struct IgnoredAreaRate {
    std::string m_strNutsId;
    int m_nLevel = 0;
    double m_dRate = 0.0;
    // The activity's rates at the counted level within this unit.
    double m_dCountedWithin = 0.0;
    // The units of the counted level within this unit that have no rate of the activity and
    // no nearer unit with one: what this rate stood for there reaches no result.
    std::vector<std::string> m_uncovered;

    // The rate stands for something that no counted rate carries: it is not zero and some
    // unit of the counted level within it has no rate.
    bool Lost() const { return m_dRate != 0.0 && !m_uncovered.empty(); }
};

// The ignored rates of one area activity (an activity with rates and default EFs, which the
// pass calculates).
struct ActivityIgnoredRates {
    std::string m_strSnapId;
    int m_nLevSnap = 0;
    std::string m_strSplId;
    std::string m_strFuelId;
    int m_nUnit = 0;           // Act_area uni_id of the rates
    int m_nCountedLevel = 0;   // the deepest NUTS level with a rate: the only one counted
    std::vector<IgnoredAreaRate> m_ignored;  // in NutsList order

    // "snap_id spl_id fuel_id", as the calculation's provenance records name the activity.
    std::string Codes() const { return m_strSnapId + " " + m_strSplId + " " + m_strFuelId; }
};

// Every area activity with rates at more than one NUTS level, with the rates the area-source
// pass does not count. The units and their levels are those of the calculation's NutsList
// (each unit directly after its parent); a rate row whose unit is not in it, or whose level is
// not its unit's, is left out (the calculation itself stops on it). Reads As_rates, Emfa_asz
// and Act_area; a database failure throws CMDaoException.
std::vector<ActivityIgnoredRates> FindIgnoredAreaRates(CMDaoDatabase& inventoryDb, const NutsList& nuts);
