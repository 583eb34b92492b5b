// The area-source pass: four cursors in one key order (activities, rates, default EFs,
// local EFs) merged in one forward walk, the rates of each activity spread over the NUTS
// list and multiplied by the EF in force at each unit.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CalculationLog.h"
#include "CalculationResults.h"
#include "CalculationRun.h"
#include "FieldValues.h"
#include "PassSupport.h"
#include "Provenance.h"
#include "ReferenceLists.h"
#include "UnitConverter.h"
#include "UserInteraction.h"

namespace {

using namespace pass_support;

constexpr int kNutsLevels = 4;

// An area activity: SNAP code, SNAP level, sub-activity and fuel; the codes compared as exact
// texts (a NULL code reads as the empty text), the level as a number.
struct ActivityKey {
    std::string m_strSnapId;
    int m_nLevSnap = 0;
    std::string m_strSplId;
    std::string m_strFuelId;

    bool operator==(const ActivityKey&) const = default;

    // True when the codes compare in SQL as their texts do (see ReadCode).
    bool Read(const CMDaoRecordset& rs)
    {
        const bool bSnap = ReadCode(rs, 0, m_strSnapId, false);
        const bool bLevel = ReadInt(rs, 1, m_nLevSnap);
        const bool bSpl = ReadCode(rs, 2, m_strSplId, true);
        return ReadCode(rs, 3, m_strFuelId, true) && bSnap && bLevel && bSpl;
    }
    // The three codes the messages name.
    std::string Codes() const { return m_strSnapId + " " + m_strSplId + " " + m_strFuelId; }
};

// Order of the cursors: snap_id, lev_snap (a number), spl_id, fuel_id.
int CompareKeys(const ActivityKey& a, const ActivityKey& b)
{
    if (int n = CompareCodes(a.m_strSnapId, b.m_strSnapId))
        return n;
    if (a.m_nLevSnap != b.m_nLevSnap)
        return a.m_nLevSnap < b.m_nLevSnap ? -1 : 1;
    if (int n = CompareCodes(a.m_strSplId, b.m_strSplId))
        return n;
    return CompareCodes(a.m_strFuelId, b.m_strFuelId);
}

struct ActivityRow {
    ActivityKey m_key;
    int m_nUnit = 0;
    bool Read(const CMDaoRecordset& rs)
    {
        m_nUnit = FieldInt(rs, 4);
        return m_key.Read(rs);
    }
    bool SortsWith(const ActivityRow& o) const { return CompareKeys(m_key, o.m_key) == 0; }
    bool SameKey(const ActivityRow& o) const { return m_key == o.m_key; }
};

struct RateRow {
    ActivityKey m_key;
    std::string m_strNutsId;
    int m_nLevNuts = 0;
    double m_dRate = 0.0;
    bool Read(const CMDaoRecordset& rs)
    {
        ReadCode(rs, 4, m_strNutsId, true);
        m_nLevNuts = FieldInt(rs, 5);
        m_dRate = FieldDouble(rs, 6);
        return m_key.Read(rs);
    }
    bool SortsWith(const RateRow& o) const
    {
        // The unit first: rows of one activity differ there.
        return CompareCodes(m_strNutsId, o.m_strNutsId) == 0 && m_nLevNuts == o.m_nLevNuts && CompareKeys(m_key, o.m_key) == 0;
    }
    bool SameKey(const RateRow& o) const
    {
        return m_key == o.m_key && m_strNutsId == o.m_strNutsId && m_nLevNuts == o.m_nLevNuts;
    }
};

struct DefaultEfRow {
    ActivityKey m_key;
    std::string m_strPolId;
    double m_dValue = 0.0;
    int m_nUnit = 0;
    bool Read(const CMDaoRecordset& rs)
    {
        const bool bPol = ReadCode(rs, 4, m_strPolId, false);
        m_dValue = FieldDouble(rs, 5);
        m_nUnit = FieldInt(rs, 6);
        return m_key.Read(rs) && bPol;
    }
    bool SortsWith(const DefaultEfRow& o) const
    {
        return CompareCodes(m_strPolId, o.m_strPolId) == 0 && CompareKeys(m_key, o.m_key) == 0;
    }
    bool SameKey(const DefaultEfRow& o) const { return m_key == o.m_key && m_strPolId == o.m_strPolId; }
};

struct LocalEfRow {
    ActivityKey m_key;
    std::string m_strNutsId;
    int m_nLevNuts = 0;
    std::string m_strPolId;
    double m_dValue = 0.0;
    int m_nNuts = -1;  // position of the unit in NutsList, filled when buffered
    bool Read(const CMDaoRecordset& rs)
    {
        ReadCode(rs, 4, m_strNutsId, true);
        m_nLevNuts = FieldInt(rs, 5);
        const bool bPol = ReadCode(rs, 6, m_strPolId, false);
        m_dValue = FieldDouble(rs, 7);
        return m_key.Read(rs) && bPol;
    }
    bool SortsWith(const LocalEfRow& o) const
    {
        return CompareCodes(m_strPolId, o.m_strPolId) == 0 && CompareCodes(m_strNutsId, o.m_strNutsId) == 0
               && m_nLevNuts == o.m_nLevNuts && CompareKeys(m_key, o.m_key) == 0;
    }
    bool SameKey(const LocalEfRow& o) const
    {
        return m_key == o.m_key && m_strNutsId == o.m_strNutsId && m_nLevNuts == o.m_nLevNuts && m_strPolId == o.m_strPolId;
    }
};

class AreaSourcePass {
public:
    explicit AreaSourcePass(CalculationRun& run)
        : m_run(run),
          m_lists(run.m_lists),
          m_activities(run.m_inventoryDb),
          m_rates(run.m_inventoryDb),
          m_efs(run.m_inventoryDb),
          m_localEfs(run.m_inventoryDb),
          m_checks(run.m_inventoryDb, run.m_ui, run.m_log)
    {
    }

    // The pass; when it stops for a reason that only its log gives, that reason is shown too.
    bool Run();

private:
    bool Walk();
    void AddConsistencyChecks();
    // A key listed twice in one of the four tables stops the pass: its rows would count twice
    // or one of them would be dropped unseen.
    void WatchRepeats();
    // Writes a line to the log once the checks have passed; throws ChecksFailed when one failed.
    void Log(const std::string& strLine) { m_log.Write(strLine); }
    // Log, for a line that stops the pass (now or at its end).
    void Fail(const std::string& strLine) { m_log.Fail(strLine); }
    // Stops the pass (BadValue) for an emission that is no finite number.
    [[noreturn]] void ReportNonFinite(const ActivityKey& key, int nNuts, size_t nEntry, double dEf, double r) const;
    // ConvertUnit, with the checks settled before a missing conversion is logged and asked.
    bool Convert(int nFrom, int nTo, const std::string& strContext);
    void SetUpProgress(long nRates);
    // Counts a rate row as used and moves the progress; throws WorkCancelled when the user
    // asked the work to stop.
    void RateConsumed();
    // Moves the activity cursor to the first row at or after its position whose key is
    // found by bMatch; false with "Unknown activity in area sources." when there is none.
    template <class Match>
    bool WalkActivities(Match bMatch);
    // Drops the local EFs of activities before key (activities without default EF).
    void SkipLocalEfsBefore(const ActivityKey& key);
    void SkipLocalEfGroup(bool bReport);
    bool ProcessActivity();
    bool BuildDefaultEfs(const ActivityKey& key, double dCo2Share);
    bool ReadRates(const ActivityKey& key);
    // Position of a NUTS unit, or -1. Rates come in list order, so the unit is looked for in
    // the few units from the previous rate's unit on before the whole list is asked.
    int FindUnit(const std::string& strNutsId, int nHint) const;
    void BufferLocalEfs(const ActivityKey& key);
    bool PushLocalEfs(size_t nFirst, size_t nEnd, int nDepth, double dCo2Share);
    bool Accumulate(const ActivityKey& key, int nSnap, int nNuts, int nDepth, double& dTotal);
    // With a provenance collector: the emission of EF entry i at a unit, and a unit's rate.
    void NoteEmission(const ActivityKey& key, int nSnap, int nNuts, int nDepth, size_t i, int nGroup, double dValue);
    void NoteRate(const ActivityKey& key, int nSnap, int nNuts, int nGroup, double dRatio);

    CalculationRun& m_run;
    const ReferenceLists& m_lists;
    RowCursor<ActivityRow> m_activities;
    RowCursor<RateRow> m_rates;
    RowCursor<DefaultEfRow> m_efs;
    RowCursor<LocalEfRow> m_localEfs;
    DeferredChecks m_checks;
    ValueChecks m_values;
    PassLog m_log{m_checks, m_run.m_log, m_run.m_ui};

    long m_nStep = 1;
    long m_nConsumed = 0;
    int m_nShownPos = -1;
    // Rows that cannot be placed are all reported before the pass fails.
    bool m_bPlacementFailed = false;

    // EmissionFactorSet of the current activity: per default EF its pollutant and unit ratio,
    // and one row of counted EFs for the defaults plus one per active local-EF level.
    struct EfEntry {
        int m_nPollutant = -1;
        double m_dRatio = 1.0;
        int m_nColumn = -1;  // result column of a pollutant of the report, else -1
    };
    std::vector<EfEntry> m_entries;
    std::array<std::vector<double>, kNutsLevels + 1> m_efRows;
    // With a provenance collector: per EF row, the NUTS unit of each local EF, else -1.
    std::array<std::vector<int>, kNutsLevels + 1> m_localUnits;
    int m_nFuelGroup = -1;                // CFMPCALCF: the fuel group of the current activity
    std::vector<double> m_rateOfUnit;     // per NutsList unit, the current activity's rate
    std::vector<int> m_ratedUnits;        // units whose rate must be reset
    int m_nDeepestLevel = 0;
    std::vector<LocalEfRow> m_localBuffer;
};

void AreaSourcePass::AddConsistencyChecks()
{
    auto codes = [](const char* pszPattern) {
        return [pszPattern](const CMDaoRecordset& rs) {
            return Format(pszPattern, {FieldText(rs, 0), FieldText(rs, 1), FieldText(rs, 2)});
        };
    };
    const std::vector<std::string> selected{"snap_id", "spl_id", "fuel_id"};
    const std::vector<std::string> nullable{"spl_id", "fuel_id"};
    m_checks.Add(CodeCheck{"Emfa_asz", "Act_area", {"snap_id"}, nullable, selected}.Sql(),
                 codes("There are EF for activity %s %s %s which is not defined. Terminate calculation."));
    if (m_run.m_variant == CalcVariant::Crf)
        m_checks.Add(CodeCheck{"Emfa_as", "Emfa_asz", {"snap_id", "lev_snap", "pol_id"}, nullable, selected}.Sql(),
                     codes("There are local EF for EF of activity %s %s %s which are not defined. Terminate calculation."));
    m_checks.Add(CodeCheck{"As_rates", "Act_Area", {"snap_id"}, nullable, selected}.Sql(),
                 codes("There are defined rates for activity %s %s %s which is not defined. Terminate calculation."));
}

void AreaSourcePass::WatchRepeats()
{
    auto stop = [](const std::string& strWhat, const char* pszTable) {
        throw BadValue{strWhat + " is listed twice in table " + pszTable + ". Terminate calculation."};
    };
    m_activities.WatchRepeats([stop](const ActivityRow& row) { stop("Activity " + row.m_key.Codes(), "Act_area"); });
    m_rates.WatchRepeats([stop](const RateRow& row) {
        stop("The rate of activity " + row.m_key.Codes() + " in NUTS " + row.m_strNutsId, "As_rates");
    });
    m_efs.WatchRepeats([stop](const DefaultEfRow& row) {
        stop("The EF of pollutant " + row.m_strPolId + " for activity " + row.m_key.Codes(), "Emfa_asz");
    });
    m_localEfs.WatchRepeats([stop](const LocalEfRow& row) {
        stop("The local EF of pollutant " + row.m_strPolId + " for activity " + row.m_key.Codes() + " in NUTS "
                 + row.m_strNutsId,
             "Emfa_as");
    });
}

void AreaSourcePass::ReportNonFinite(const ActivityKey& key, int nNuts, size_t nEntry, double dEf, double r) const
{
    const Pollutant& pollutant = m_lists.m_pollutants.m_items[static_cast<size_t>(m_entries[nEntry].m_nPollutant)];
    char szFactors[160];
    std::snprintf(szFactors, sizeof szFactors, "asrat_val %g, emfa_val %g, unit ratio %g", r, dEf, m_entries[nEntry].m_dRatio);
    throw BadValue{"Emission of pollutant " + pollutant.m_strPolId + " for activity " + key.Codes() + " in NUTS "
                   + m_lists.m_nuts.m_items[static_cast<size_t>(nNuts)].m_strNutsId + " (As_rates " + szFactors
                   + ") is not a finite number. Terminate calculation."};
}

bool AreaSourcePass::Convert(int nFrom, int nTo, const std::string& strContext)
{
    if (m_lists.m_conversions.Find(nFrom, nTo) == nullptr && !(m_run.m_variant == CalcVariant::Fuel && nFrom == nTo)
        && !m_checks.Settle())
        throw ChecksFailed{};
    return m_run.m_converter.ConvertUnit(nFrom, nTo, strContext);
}

void AreaSourcePass::SetUpProgress(long nRates)
{
    long nPower = 1;
    while (nPower < nRates)
        nPower *= 10;
    m_nStep = nPower > 1000 ? nPower / 1000 : 1;
    m_run.m_ui.SetProgressRange(0, static_cast<int>(nRates / m_nStep));
}

void AreaSourcePass::RateConsumed()
{
    const int nPos = static_cast<int>(++m_nConsumed / m_nStep);
    if (nPos != m_nShownPos) {
        m_nShownPos = nPos;
        m_run.m_ui.SetProgressPos(nPos);
    }
    if (m_run.m_ui.CancelRequested())
        throw WorkCancelled{};
}

template <class Match>
bool AreaSourcePass::WalkActivities(Match bMatch)
{
    while (!m_activities.AtEnd()) {
        if (bMatch(m_activities.Current().m_key))
            return true;
        m_activities.Next();
    }
    Fail("Unknown activity in area sources.\n");
    return false;
}

void AreaSourcePass::SkipLocalEfGroup(bool bReport)
{
    const ActivityKey key = m_localEfs.Current().m_key;
    if (bReport)
        Log("Local EF for activity " + key.Codes() + " without default EF ignored.\n");
    else if (m_run.m_variant == CalcVariant::Crf)
        m_checks.Doubt();  // passed over without comparing their pollutants with the default EFs
    while (!m_localEfs.AtEnd() && m_localEfs.Current().m_key == key)
        m_localEfs.Next();
}

void AreaSourcePass::SkipLocalEfsBefore(const ActivityKey& key)
{
    // A local EF left behind belongs to an activity that had no default EF; it is reported and
    // the cursor moves on, so the local EFs of later activities are still matched.
    while (!m_localEfs.AtEnd() && !(m_localEfs.Current().m_key == key)
           && CompareKeys(m_localEfs.Current().m_key, key) < 0)
        SkipLocalEfGroup(true);
}

bool AreaSourcePass::BuildDefaultEfs(const ActivityKey& key, double dCo2Share)
{
    m_entries.clear();
    m_efRows[0].clear();
    while (!m_efs.AtEnd() && m_efs.Current().m_key == key) {
        const DefaultEfRow& ef = m_efs.Current();
        double dEf = ef.m_dValue;
        if (ef.m_strPolId == "006" && SplitsCo2(m_run.m_variant))
            dEf = dCo2Share * dEf;
        const int nPollutant = m_lists.m_pollutants.Find(ef.m_strPolId);
        if (nPollutant < 0) {
            Fail("Unkmown pollutant " + ef.m_strPolId + " for EF.\n");
            return false;
        }
        double dRatio = 1.0;
        const int nReportUnit = m_lists.m_pollutants.m_items[static_cast<size_t>(nPollutant)].m_nUnit;
        if (ef.m_nUnit != nReportUnit) {
            if (!Convert(ef.m_nUnit, nReportUnit, "For  EF " + key.Codes()))
                return false;
            dRatio = m_run.m_converter.m_dConvRatio;
        }
        m_entries.push_back({nPollutant, dRatio, m_lists.m_pollutants.m_items[static_cast<size_t>(nPollutant)].m_nSelected
                                                     ? m_lists.m_pollutants.m_items[static_cast<size_t>(nPollutant)].m_nColumn
                                                     : -1});
        m_efRows[0].push_back(dEf);
        m_efs.Next();
    }
    return true;
}

int AreaSourcePass::FindUnit(const std::string& strNutsId, int nHint) const
{
    const auto& units = m_lists.m_nuts.m_items;
    const int nEnd = std::min(nHint + 8, static_cast<int>(units.size()));
    for (int u = std::max(nHint, 0); u < nEnd; ++u)
        if (units[static_cast<size_t>(u)].m_strNutsId == strNutsId)
            return u;
    return m_lists.m_nuts.Find(strNutsId);
}

bool AreaSourcePass::ReadRates(const ActivityKey& key)
{
    for (int nUnit : m_ratedUnits)
        m_rateOfUnit[static_cast<size_t>(nUnit)] = 0.0;
    m_ratedUnits.clear();
    m_nDeepestLevel = 0;
    const NutsList& nuts = m_lists.m_nuts;
    int nHint = 0;
    while (!m_rates.AtEnd() && m_rates.Current().m_key == key) {
        const RateRow& rate = m_rates.Current();
        const int nUnit = FindUnit(rate.m_strNutsId, nHint);
        nHint = nUnit;
        if (nUnit < 0) {
            Fail("Unknown NUTS " + rate.m_strNutsId + " for activity rate.\n");
            return false;
        }
        // A rate of another level than its unit's would never be used by the walk below.
        if (rate.m_nLevNuts != nuts.m_items[static_cast<size_t>(nUnit)].m_nLevel) {
            Fail("Unknown NUTS " + rate.m_strNutsId + " level " + std::to_string(rate.m_nLevNuts) + " for activity rate "
                + key.Codes() + ".\n");
            m_bPlacementFailed = true;
        }
        m_nDeepestLevel = std::max(m_nDeepestLevel, rate.m_nLevNuts);
        m_rateOfUnit[static_cast<size_t>(nUnit)] = rate.m_dRate;
        m_ratedUnits.push_back(nUnit);
        RateConsumed();
        m_rates.Next();
    }
    return true;
}

void AreaSourcePass::BufferLocalEfs(const ActivityKey& key)
{
    m_localBuffer.clear();
    while (!m_localEfs.AtEnd() && m_localEfs.Current().m_key == key) {
        m_localBuffer.push_back(m_localEfs.Current());
        LocalEfRow& row = m_localBuffer.back();
        row.m_nNuts = m_lists.m_nuts.Find(row.m_strNutsId);
        if (row.m_nNuts < 0 || row.m_nLevNuts != m_lists.m_nuts.m_items[static_cast<size_t>(row.m_nNuts)].m_nLevel) {
            // Such a local EF would apply to no unit: the activity's emissions would be wrong.
            Fail("Unknown NUTS " + row.m_strNutsId + " level " + std::to_string(row.m_nLevNuts) + " for local EF of activity "
                + key.Codes() + ".\n");
            m_bPlacementFailed = true;
            m_localBuffer.pop_back();
        }
        m_localEfs.Next();
    }
    // In NutsList order (the order they mostly come in already); the pollutants of one unit
    // keep their order.
    auto byUnit = [](const LocalEfRow& a, const LocalEfRow& b) { return a.m_nNuts < b.m_nNuts; };
    if (!std::is_sorted(m_localBuffer.begin(), m_localBuffer.end(), byUnit))
        std::stable_sort(m_localBuffer.begin(), m_localBuffer.end(), byUnit);
}

bool AreaSourcePass::PushLocalEfs(size_t nFirst, size_t nEnd, int nDepth, double dCo2Share)
{
    std::vector<double>& row = m_efRows[static_cast<size_t>(nDepth)];
    row = m_efRows[0];
    if (m_run.m_pProvenance != nullptr)
        m_localUnits[static_cast<size_t>(nDepth)].assign(row.size(), -1);
    const PollutantList& pollutants = m_lists.m_pollutants;
    size_t nEntry = 0;
    for (size_t i = nFirst; i < nEnd; ++i) {
        const LocalEfRow& local = m_localBuffer[i];
        // Forward from the previous match, then from the start.
        size_t nFound = m_entries.size();
        for (size_t k = 0; k < m_entries.size() && nFound == m_entries.size(); ++k) {
            const size_t nTry = (nEntry + k) % m_entries.size();
            if (pollutants.m_items[static_cast<size_t>(m_entries[nTry].m_nPollutant)].m_strPolId == local.m_strPolId)
                nFound = nTry;
        }
        if (nFound == m_entries.size()) {
            Fail("Unkmown pollutant " + local.m_strPolId + " in for local EF.\n");
            return false;
        }
        nEntry = nFound;
        double dEf = local.m_dValue;
        if (local.m_strPolId == "006" && SplitsCo2(m_run.m_variant))
            dEf = dCo2Share * dEf;
        row[nFound] = dEf;
        if (m_run.m_pProvenance != nullptr)
            m_localUnits[static_cast<size_t>(nDepth)][nFound] = local.m_nNuts;
    }
    return true;
}

void AreaSourcePass::NoteEmission(const ActivityKey& key, int nSnap, int nNuts, int nDepth, size_t i, int nGroup,
                                  double dValue)
{
    if (!m_run.m_pProvenance->Wants(nSnap))
        return;
    const EfEntry& entry = m_entries[i];
    const Pollutant& pollutant = m_lists.m_pollutants.m_items[static_cast<size_t>(entry.m_nPollutant)];
    EmissionContribution note;
    note.m_kind = EmissionContribution::Kind::Area;
    note.m_nSnap = nSnap;
    note.m_nPollutant = entry.m_nPollutant;
    note.m_nGroup = nGroup;
    note.m_dValue = dValue;
    note.m_strActivity = key.Codes();
    note.m_strPlace = m_lists.m_nuts.m_items[static_cast<size_t>(nNuts)].m_strNutsId;
    note.m_dRate = m_rateOfUnit[static_cast<size_t>(nNuts)];
    note.m_nRateUnit = m_activities.Current().m_nUnit;
    note.m_dFactor = m_efRows[static_cast<size_t>(nDepth)][i];
    if (pollutant.m_strPolId == "006" && SplitsCo2(m_run.m_variant))
        note.m_dCo2Share = Co2ContributionFactor(m_lists.m_co2Contributions, key.m_strSnapId);
    note.m_dUnitRatio = entry.m_dRatio;
    const int nLocal = nDepth > 0 ? m_localUnits[static_cast<size_t>(nDepth)][i] : -1;
    if (nLocal >= 0)
        note.m_strLocalNuts = m_lists.m_nuts.m_items[static_cast<size_t>(nLocal)].m_strNutsId;
    m_run.m_pProvenance->Add(std::move(note));
}

void AreaSourcePass::NoteRate(const ActivityKey& key, int nSnap, int nNuts, int nGroup, double dRatio)
{
    const double r = m_rateOfUnit[static_cast<size_t>(nNuts)];
    if (r == 0.0 || !m_run.m_pProvenance->Wants(nSnap))
        return;  // a unit without a rate of the activity adds nothing
    RateContribution note;
    note.m_nActivity = nGroup < 0 ? static_cast<int>(m_run.m_results.m_activities.size()) - 1 : -1;
    note.m_nSnap = nSnap;
    note.m_nGroup = nGroup;
    note.m_dValue = r * dRatio;
    note.m_strActivity = key.Codes();
    note.m_strPlace = m_lists.m_nuts.m_items[static_cast<size_t>(nNuts)].m_strNutsId;
    note.m_dRate = r;
    note.m_nUnit = m_activities.Current().m_nUnit;
    note.m_dRatio = dRatio;
    m_run.m_pProvenance->AddRate(std::move(note));
}

bool AreaSourcePass::Accumulate(const ActivityKey& key, int nSnap, int nNuts, int nDepth, double& dTotal)
{
    const double r = m_rateOfUnit[static_cast<size_t>(nNuts)];
    dTotal += r;
    if (m_run.m_pProvenance != nullptr && HasActivityList(m_run.m_variant))
        NoteRate(key, nSnap, nNuts, -1, 1.0);
    const std::vector<double>& efs = m_efRows[static_cast<size_t>(nDepth)];
    const PollutantList& pollutants = m_lists.m_pollutants;
    CalculationResults& results = m_run.m_results;

    if (m_run.m_variant != CalcVariant::Fuel) {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const int nColumn = m_entries[i].m_nColumn;
            if (nColumn < 0)
                continue;
            double& dCell = results.Emission(nSnap, nColumn);
            dCell += efs[i] * r * m_entries[i].m_dRatio;
            if (!std::isfinite(dCell)) [[unlikely]]
                ReportNonFinite(key, nNuts, i, efs[i], r);
            results.Defined(nSnap, nColumn) = 1;
            if (m_run.m_pProvenance != nullptr && r != 0.0)
                NoteEmission(key, nSnap, nNuts, nDepth, i, -1, efs[i] * r * m_entries[i].m_dRatio);
        }
        return true;
    }

    const int nGroup = m_nFuelGroup;
    if (nGroup >= 0) {
        double dActivityRatio = 1.0;
        const int nUnit = m_activities.Current().m_nUnit;
        if (const double* pRatio = nUnit != 4 ? m_lists.m_conversions.Find(nUnit, 4) : &dActivityRatio) {
            dActivityRatio = *pRatio;
        } else {
            // A missing conversion is asked about at every unit.
            if (!Convert(nUnit, 4, "For area activity " + key.Codes()))
                return false;
            dActivityRatio = m_run.m_converter.m_dConvRatio;
        }
        results.FuelGroupActivity(nSnap, nGroup) += r * dActivityRatio;
        if (m_run.m_pProvenance != nullptr)
            NoteRate(key, nSnap, nNuts, nGroup, dActivityRatio);
        if (!std::isfinite(results.FuelGroupActivity(nSnap, nGroup)))
            throw BadValue{"Activity of fuel group for activity " + key.Codes() + " in NUTS "
                           + m_lists.m_nuts.m_items[static_cast<size_t>(nNuts)].m_strNutsId
                           + " (As_rates asrat_val) is not a finite number. Terminate calculation."};
    } else if (!key.m_strFuelId.empty()) {
        return true;  // a fuel of no fuel group counts nowhere
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Pollutant& pollutant = pollutants.m_items[static_cast<size_t>(m_entries[i].m_nPollutant)];
        if (!pollutant.m_nSelected)
            continue;
        const double dEmission = efs[i] * r * m_entries[i].m_dRatio;
        if (m_run.m_pProvenance != nullptr && r != 0.0)
            NoteEmission(key, nSnap, nNuts, nDepth, i, nGroup, dEmission);
        if (nGroup >= 0) {
            double& dCell = results.FuelGroupEmission(nSnap, pollutant.m_nColumn, nGroup);
            dCell += dEmission;
            if (!std::isfinite(dCell)) [[unlikely]]
                ReportNonFinite(key, nNuts, i, efs[i], r);
            results.FuelGroupDefined(nSnap, pollutant.m_nColumn, nGroup) = 1;
        } else {
            double& dCell = results.NoFuelEmission(nSnap, pollutant.m_nColumn);
            dCell += dEmission;
            if (!std::isfinite(dCell)) [[unlikely]]
                ReportNonFinite(key, nNuts, i, efs[i], r);
        }
    }
    return true;
}

bool AreaSourcePass::ProcessActivity()
{
    const ActivityKey key = m_rates.Current().m_key;
    if (!WalkActivities([&](const ActivityKey& k) { return k == key; }))
        return false;
    SkipLocalEfsBefore(key);

    const int nSnap = m_lists.m_snaps.Find(key.m_strSnapId);
    if (nSnap < 0) {
        Fail("Unknown SNAP " + key.m_strSnapId + " in activity rate.\n");
        return false;
    }
    ActivityEntry* pActivity = nullptr;
    if (HasActivityList(m_run.m_variant)) {
        m_run.m_results.m_activities.push_back(
            {key.m_strSnapId, m_activities.Current().m_nUnit, 0.0, IsNfrVariant(m_run.m_variant) ? key.m_strFuelId : ""});
        pActivity = &m_run.m_results.m_activities.back();
    }
    const double dCo2Share =
        SplitsCo2(m_run.m_variant) ? Co2ContributionFactor(m_lists.m_co2Contributions, key.m_strSnapId) : 1.0;
    if (!BuildDefaultEfs(key, dCo2Share) || !ReadRates(key))
        return false;
    if (m_run.m_variant == CalcVariant::Fuel)
        m_nFuelGroup = FuelGroupOf(m_lists.m_fuelGroups, key.m_strFuelId);
    BufferLocalEfs(key);

    // Walk every unit; a local EF holds for its unit and the units listed after it up to the
    // next unit of the same or a higher level.
    std::array<bool, kNutsLevels> active{};
    int nDepth = 0;
    size_t nLocal = 0;
    double dTotal = 0.0;
    const auto& units = m_lists.m_nuts.m_items;
    for (int u = 0; u < static_cast<int>(units.size()); ++u) {
        const int nLevel = units[static_cast<size_t>(u)].m_nLevel;
        for (int k = std::max(nLevel, 0); k < kNutsLevels; ++k) {
            if (active[static_cast<size_t>(k)]) {
                active[static_cast<size_t>(k)] = false;
                --nDepth;
            }
        }
        size_t nLocalEnd = nLocal;
        while (nLocalEnd < m_localBuffer.size() && m_localBuffer[nLocalEnd].m_nNuts == u)
            ++nLocalEnd;
        if (nLocalEnd > nLocal && nLevel >= 0 && nLevel < kNutsLevels) {
            active[static_cast<size_t>(nLevel)] = true;
            ++nDepth;
            if (!PushLocalEfs(nLocal, nLocalEnd, nDepth, dCo2Share))
                return false;
        }
        nLocal = nLocalEnd;
        if (nLevel == m_nDeepestLevel && units[static_cast<size_t>(u)].m_nUse
            && !Accumulate(key, nSnap, u, nDepth, dTotal))
            return false;
    }
    if (pActivity != nullptr)
        pActivity->m_dAmount = dTotal;
    return true;
}

bool AreaSourcePass::Run()
{
    return m_log.Finish(Walk(), m_values);
}

bool AreaSourcePass::Walk()
{
    m_run.m_log.Write("\nAS calculation:\n");
    CMWaitCursor wait(m_run.m_ui);
    try {
        AddConsistencyChecks();
        WatchRepeats();
        SetUpProgress(CountRows(m_run.m_inventoryDb, "SELECT COUNT(*) FROM As_rates"));
        m_activities.Open("SELECT snap_id,lev_snap,spl_id,fuel_id,uni_id FROM Act_area ORDER BY snap_id,lev_snap,spl_id,fuel_id",
                          m_values, "Act_area", {4});
        m_rates.Open("SELECT snap_id,lev_snap,spl_id,fuel_id,nuts_id,lev_nuts,asrat_val FROM As_rates"
                     " ORDER BY snap_id,lev_snap,spl_id,fuel_id,nuts_id,lev_nuts",
                     m_values, "As_rates", {5, 6});
        m_efs.Open("SELECT snap_id,lev_snap,spl_id,fuel_id,pol_id,emfa_val,uni_id FROM Emfa_asz"
                   " ORDER BY snap_id,lev_snap,spl_id,fuel_id,pol_id",
                   m_values, "Emfa_asz", {5, 6});
        m_localEfs.Open("SELECT snap_id,lev_snap,spl_id,fuel_id,nuts_id,lev_nuts,pol_id,emfa_val FROM Emfa_as"
                        " ORDER BY snap_id,lev_snap,spl_id,fuel_id,nuts_id,lev_nuts,pol_id",
                        m_values, "Emfa_as", {5, 7});
        m_rateOfUnit.assign(static_cast<size_t>(m_lists.m_nuts.Count()), 0.0);

        // The walk goes on until both the rates and the default EFs are used up, so local EFs
        // of activities without default EF are reported wherever they stand.
        while (!m_rates.AtEnd() || !m_efs.AtEnd()) {
            if (!m_rates.AtEnd() && !m_efs.AtEnd() && m_rates.Current().m_key == m_efs.Current().m_key) {
                if (!ProcessActivity())
                    return false;
                continue;
            }
            bool bRates = false;
            if (!WalkActivities([&](const ActivityKey& k) {
                    bRates = !m_rates.AtEnd() && k == m_rates.Current().m_key;
                    return bRates || (!m_efs.AtEnd() && k == m_efs.Current().m_key);
                }))
                return false;
            const ActivityKey key = m_activities.Current().m_key;
            SkipLocalEfsBefore(key);
            const bool bLocalEfs = !m_localEfs.AtEnd() && m_localEfs.Current().m_key == key;
            if (bRates) {
                // Rates without default EF produce nothing.
                while (!m_rates.AtEnd() && m_rates.Current().m_key == key) {
                    RateConsumed();
                    m_rates.Next();
                }
                if (bLocalEfs)
                    SkipLocalEfGroup(true);
            } else {
                // Default EFs without rates produce nothing, nor do their local EFs.
                while (!m_efs.AtEnd() && m_efs.Current().m_key == key)
                    m_efs.Next();
                if (bLocalEfs)
                    SkipLocalEfGroup(false);
            }
        }
        while (!m_localEfs.AtEnd())
            SkipLocalEfGroup(true);
        // The activities after the last one used are read too, so one listed twice is found.
        while (!m_activities.AtEnd())
            m_activities.Next();
        if (!m_activities.AllPlain() || !m_rates.AllPlain() || !m_efs.AllPlain() || !m_localEfs.AllPlain())
            m_checks.Doubt();
        if (!m_checks.Finish())
            return false;
    } catch (const WorkCancelled&) {
        m_run.m_log.Write(std::string(theCancelledText) + "\n");
        return false;
    } catch (const ChecksFailed&) {
        return false;
    } catch (const BadValue& bad) {
        m_log.StopOnBadValue(bad);
        return false;
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_run.m_ui);
        return false;
    }
    m_run.m_ui.SetProgressPos(0);
    return !m_bPlacementFailed;
}

}  // namespace

bool RunAreaSourcePass(CalculationRun& run)
{
    return AreaSourcePass(run).Run();
}
