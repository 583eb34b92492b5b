/*
 * Post-processes the SNAP-by-column results. ConvertNmvocToCo2 adds NMVOC carbon into CO2 in the
 * rows whose snap_id starts with 06. RollUpSnapRows adds child rows into parents through the pairs
 * WalkSnapRollUp yields, then sums the level-0 rows into the total.
 */
#include "PostProcessing.h"

#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CalculationLog.h"
#include "CalculationResults.h"
#include "CalculationRun.h"
#include "FieldValues.h"
#include "Provenance.h"
#include "ReferenceLists.h"
#include "UnitConverter.h"

void ConvertNmvocToCo2(CalculationRun& run, CMDaoDatabase& auxDb)
{
    // The coefficient is read before the pollutants are checked, so a database error is reported
    // even when NMVOC or CO2 is absent or unselected.
    double k = 0.0;
    bool bHasCoefficient = false;
    try {
        CMDaoRecordset rs(auxDb);
        rs.Open("SELECT kvalue FROM Koefs WHERE name='NMVOC'");
        for (; !rs.IsEOF(); rs.MoveNext()) {
            k = FieldDouble(rs, 0);  // the last row counts
            bHasCoefficient = true;
        }
        rs.Close();
    } catch (const CMDaoException& e) {
        HandleDaoException(e, run.m_ui);
        return;
    }

    const PollutantList& pollutants = run.m_lists.m_pollutants;
    const int nNmvoc = pollutants.Find("003");
    const int nCo2 = pollutants.Find("006");
    if (nNmvoc < 0 || nCo2 < 0)
        return;
    const Pollutant& nmvoc = pollutants.m_items[static_cast<size_t>(nNmvoc)];
    const Pollutant& co2 = pollutants.m_items[static_cast<size_t>(nCo2)];
    if (!nmvoc.m_nSelected || !co2.m_nSelected)
        return;
    if (!bHasCoefficient) {
        // Without a coefficient nothing is added, and the log says why.
        run.m_log.Write("No NMVOC coefficient in Koefs. NMVOC carbon not added to CO2.\n");
        return;
    }
    double dRatio = 1.0;
    if (nmvoc.m_nUnit != co2.m_nUnit) {
        if (!run.m_converter.ConvertUnit(nmvoc.m_nUnit, co2.m_nUnit, ""))
            return;
        dRatio = run.m_converter.m_dConvRatio;
    }
    // For example, k 0.6 with equal units gives 0.6 x 44 / 12 = 2.2, so an NMVOC of 10 adds 22 to
    // CO2.
    const double dFactor = k * 44.0 / 12.0 * dRatio;
    CalculationResults& results = run.m_results;
    const auto& snaps = run.m_lists.m_snaps.m_items;
    for (int s = 0; s < static_cast<int>(snaps.size()); ++s) {
        if (snaps[static_cast<size_t>(s)].m_strSnapId.compare(0, 2, "06") != 0)
            continue;
        results.Emission(s, co2.m_nColumn) += dFactor * results.Emission(s, nmvoc.m_nColumn);
        results.Defined(s, co2.m_nColumn) = 1;
        if (run.m_pProvenance != nullptr)
            run.m_pProvenance->AddNmvocCarbon({s, nNmvoc, nCo2, k, dRatio, dFactor});
    }
}

namespace {

// Calls add(child, parent) for every row of a level that bChild accepts, with the latest row
// of level nParentLevel before it as parent.
template <class IsChild>
void WalkIntoParents(const SnapList& snaps, int nParentLevel, IsChild bChild,
                     const std::function<void(int nChild, int nParent)>& add)
{
    // Children that come before the first parent-level row have no parent and are skipped.
    int nParent = -1;
    for (int s = 0; s < snaps.Count(); ++s) {
        const int nLevel = snaps.m_items[static_cast<size_t>(s)].m_nLevel;
        // Only a parent-level row moves the parent. With levels 0,1,2,0,1 and any deeper level
        // accepted, rows 1 and 2 go to row 0 and row 4 goes to row 3.
        if (nLevel == nParentLevel)
            nParent = s;
        else if (nParent >= 0 && bChild(nLevel))
            add(s, nParent);
    }
}

}  // namespace

void WalkSnapRollUp(CalcVariant variant, const SnapList& snaps, const std::function<void(int nChild, int nParent)>& add)
{
    if (IsNfrVariant(variant)) {
        // Sub-sectors are filled before they are added into sectors, so each sector gets its
        // activities once, through its sub-sectors.
        WalkIntoParents(snaps, 1, [](int nLevel) { return nLevel == 2; }, add);
        WalkIntoParents(snaps, 0, [](int nLevel) { return nLevel == 1; }, add);
    } else {
        // Each deeper row, whatever its level, adds straight into the latest level-0 row, and the
        // level-1 rows themselves receive nothing.
        WalkIntoParents(snaps, 0, [](int nLevel) { return nLevel >= 1; }, add);
    }
}

void RollUpSnapRows(CalcVariant variant, const SnapList& snaps, CalculationResults& results)
{
    const bool bFlags = !IsNfrVariant(variant);
    WalkSnapRollUp(variant, snaps, [&](int nChild, int nParent) {
        for (int c = 0; c < results.SelectedCount(); ++c) {
            results.Emission(nParent, c) += results.Emission(nChild, c);
            if (bFlags)
                results.Defined(nParent, c) |= results.Defined(nChild, c);
        }
    });
    // The total is rebuilt from zero after the roll-up, from level-0 rows only, so deeper rows
    // already counted in their sectors are not added twice.
    results.m_dTotal.assign(static_cast<size_t>(results.SelectedCount()), 0.0);
    for (int s = 0; s < snaps.Count(); ++s)
        if (snaps.m_items[static_cast<size_t>(s)].m_nLevel == 0)
            for (int c = 0; c < results.SelectedCount(); ++c)
                results.m_dTotal[static_cast<size_t>(c)] += results.Emission(s, c);
}
