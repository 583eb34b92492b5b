#pragma once

#include <string>
#include <vector>

#include "IgnoredAreaRates.h"

// One step of the explanation of a number: what it is, how its value is computed, its value
// and the steps it is made of. The value of a step with children is the sum of theirs.
struct ProvenanceNode {
    std::string m_strItem;    // what it is: "SNAP 010406", "NUTS CZ010", "Plant L01 part 1", ...
    std::string m_strDetail;  // how its value is computed, with the codes and factors
    double m_dValue = 0.0;
    std::vector<ProvenanceNode> m_children;

    // Sets the value to the sum of the children's values (those first, recursively) and
    // returns it; a leaf keeps its value.
    double SumUp();
    // Multiplies the value of this step and of every step under it.
    void Scale(double dFactor);
};

// An emission added into a SNAP row by a pass: an area activity at one NUTS unit, a rate of a
// plant part times its EF, or a direct emission of a plant part.
struct EmissionContribution {
    enum class Kind { Area, PointRate, PointDirect };
    Kind m_kind = Kind::Area;
    int m_nSnap = -1;       // SNAP row it is added into
    int m_nPollutant = -1;  // position in the run's pollutant list
    int m_nGroup = -1;      // fuel calculation: the fuel group, -1 for the no-fuel amounts
    double m_dValue = 0.0;  // as added, in the pollutant's reporting unit
    std::string m_strActivity;  // snap_id, spl_id, fuel_id
    std::string m_strPlace;     // the NUTS unit, or "lps_id part_id"
    double m_dRate = 0.0;       // activity rate (not for a direct emission)
    int m_nRateUnit = -1;
    double m_dFactor = 0.0;     // EF, or the direct emission, as read
    double m_dCo2Share = 1.0;   // the CO2 contribution of the SNAP code applied to a CO2 factor
    double m_dUnitRatio = 1.0;  // from the factor's unit to the reporting unit
    std::string m_strLocalNuts; // area: the unit whose local EF holds, empty for the default EF
};

// An activity rate added by a pass: into the activity list, or into the fuel-group rates of
// the fuel calculation (GJ).
struct RateContribution {
    int m_nActivity = -1;  // position in the results' activity list, -1 for a fuel-group rate
    bool m_bPoint = false;  // a plant part's rate, else an area activity's rate at a NUTS unit
    int m_nSnap = -1;
    int m_nGroup = -1;
    double m_dValue = 0.0;  // as added: the rate, or the rate times the ratio to GJ
    std::string m_strActivity;
    std::string m_strPlace;
    double m_dRate = 0.0;
    int m_nUnit = -1;
    double m_dRatio = 1.0;
};

// The NMVOC carbon step of a SNAP row: its CO2 grows by factor times its NMVOC.
struct NmvocCarbonStep {
    int m_nSnap = -1;
    int m_nNmvoc = -1;  // positions in the pollutant list
    int m_nCo2 = -1;
    double m_dCoefficient = 0.0;  // Koefs NMVOC
    double m_dUnitRatio = 1.0;    // NMVOC unit to CO2 unit
    double m_dFactor = 0.0;       // coefficient x 44/12 x ratio
};

// What a calculation records of where its numbers come from when it is given a collector;
// a normal calculation has none and records nothing. Only the rows of the wanted SNAP rows
// are kept (all when the list is empty).
class ProvenanceCollector {
public:
    // Keeps only what goes into these SNAP rows (flags by SNAP row); empty keeps everything.
    void SetWantedRows(std::vector<unsigned char> wanted) { m_wanted = std::move(wanted); }
    bool Wants(int nSnap) const
    {
        return m_wanted.empty() || (nSnap >= 0 && static_cast<size_t>(nSnap) < m_wanted.size() && m_wanted[static_cast<size_t>(nSnap)]);
    }
    // Forgets what was recorded (a new calculation starts).
    void Clear();

    void Add(EmissionContribution contribution);
    // A direct emission of a plant part replaces an earlier one of the same part and pollutant.
    void SetDirect(EmissionContribution contribution);
    void AddRate(RateContribution contribution);
    void AddNmvocCarbon(const NmvocCarbonStep& step);
    // The area rates the calculation did not count (their activities have rates at a deeper
    // NUTS level), which an explanation names beside the rates that were counted.
    void SetIgnoredAreaRates(std::vector<ActivityIgnoredRates> ignored) { m_ignoredAreaRates = std::move(ignored); }

    const std::vector<EmissionContribution>& Emissions() const { return m_emissions; }
    const std::vector<RateContribution>& Rates() const { return m_rates; }
    const std::vector<NmvocCarbonStep>& NmvocSteps() const { return m_nmvoc; }
    const std::vector<ActivityIgnoredRates>& IgnoredAreaRates() const { return m_ignoredAreaRates; }

private:
    std::vector<unsigned char> m_wanted;
    std::vector<EmissionContribution> m_emissions;
    std::vector<RateContribution> m_rates;
    std::vector<NmvocCarbonStep> m_nmvoc;
    std::vector<ActivityIgnoredRates> m_ignoredAreaRates;
};

// A number as the explanations print it: up to 12 significant digits, no exponent for the
// usual magnitudes.
std::string ProvenanceNumber(double dValue);
