// The point-source pass: the parts of the plants in (lps_id, part_id) order, each with its
// direct emissions and its rates times their EFs, booked on the part's SNAP row (or, in the
// plant reports' pass, handed to the report's target).

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// A number as the messages show it.
std::string Number(double d)
{
    char szText[32];
    // %g gives at most six significant digits, for example 1.2345e-05, and 32 bytes hold any
    // double in that form.
    std::snprintf(szText, sizeof szText, "%g", d);
    return szText;
}

// A plant part, (lps_id, part_id).
struct PartKey {
    std::string m_strLpsId;
    std::string m_strPartId;
    bool operator==(const PartKey&) const = default;
    // Reads the key from two columns; true when both are plain texts (see ReadCode).
    bool Read(const CMDaoRecordset& rs, int nFirst)
    {
        // Both codes are read even when the first is not plain, so the key is always filled. The
        // result is true only when both are plain.
        const bool bLps = ReadCode(rs, nFirst, m_strLpsId, false);
        return ReadCode(rs, nFirst + 1, m_strPartId, false) && bLps;
    }
};

// This orders parts as the cursors' ORDER BY lps_id,part_id does: by lps_id, and by part_id only
// when lps_id ties.
int CompareParts(const PartKey& a, const PartKey& b)
{
    if (int n = CompareCodes(a.m_strLpsId, b.m_strLpsId))
        return n;
    return CompareCodes(a.m_strPartId, b.m_strPartId);
}

// A row of the parts query: columns 0–1 are the key, 2 is snap_id, 3 is nuts3_id, and any further
// columns come from the plant target's query.
struct PartRow {
    PartKey m_key;
    std::string m_strSnapId;
    std::string m_strNuts3Id;
    std::vector<std::string> m_codes;  // the plant's codes that the plant pass reads
    bool Read(const CMDaoRecordset& rs)
    {
        const bool bKey = m_key.Read(rs, 0);
        ReadCode(rs, 2, m_strSnapId, true);
        ReadCode(rs, 3, m_strNuts3Id, true);
        // Columns after the fourth become m_codes. The default parts query has exactly four, so
        // m_codes is then empty; the max guards against fewer columns.
        m_codes.resize(static_cast<size_t>(std::max(rs.GetFieldCount() - 4, 0)));
        for (size_t i = 0; i < m_codes.size(); ++i)
            ReadCode(rs, static_cast<int>(i) + 4, m_codes[i], true);
        return bKey;
    }
    // SortsWith is a case-insensitive tie in the cursor's order, while SameKey needs the same
    // texts. "P1" and "p1" therefore sort together but are no repeat.
    bool SortsWith(const PartRow& o) const { return CompareParts(m_key, o.m_key) == 0; }
    bool SameKey(const PartRow& o) const { return m_key == o.m_key; }
};

// A direct-emission row: the key, pol_id at column 3, em_val and uni_id. snap_id (column 2) and
// nuts3_id (column 6) are not read. It has no SortsWith, so its cursor watches no repeats.
struct DirectRow {
    PartKey m_key;
    std::string m_strPolId;
    double m_dValue = 0.0;
    int m_nUnit = 0;
    bool Read(const CMDaoRecordset& rs)
    {
        const bool bKey = m_key.Read(rs, 0);
        ReadCode(rs, 3, m_strPolId, true);
        m_dValue = FieldDouble(rs, 4);
        m_nUnit = FieldInt(rs, 5);
        return bKey;
    }
};

// The activity of a rate or EF row: snap_id, lev_snap, spl_id, fuel_id.
struct PsActivity {
    std::string m_strSnapId;
    int m_nLevSnap = 0;
    std::string m_strSplId;
    std::string m_strFuelId;
    bool operator==(const PsActivity&) const = default;
    // Gives snap_id, spl_id and fuel_id separated by blanks, without lev_snap; an empty spl_id
    // leaves two blanks in a row.
    std::string Codes() const { return m_strSnapId + " " + m_strSplId + " " + m_strFuelId; }
    // Reads the four codes from the first columns; true when they are plain (see ReadCode).
    bool Read(const CMDaoRecordset& rs)
    {
        const bool bSnap = ReadCode(rs, 0, m_strSnapId, false);
        // lev_snap must also read as a plain integer for the activity to count as plain.
        const bool bLevel = ReadInt(rs, 1, m_nLevSnap);
        const bool bSpl = ReadCode(rs, 2, m_strSplId, true);
        // The fuel_id read comes first in the &&, so it runs even when an earlier code was not
        // plain.
        return ReadCode(rs, 3, m_strFuelId, true) && bSnap && bLevel && bSpl;
    }
};

// Columns 0–3 are the activity, 4–5 the key and 6 lpsrat_val. Column 7 (nuts3_id) is not read, and
// column 8 is uni_id when it is present.
struct RateRow {
    PsActivity m_activity;
    PartKey m_key;
    double m_dRate = 0.0;
    int m_nUnit = 0;
    bool Read(const CMDaoRecordset& rs)
    {
        const bool bActivity = m_activity.Read(rs);
        const bool bKey = m_key.Read(rs, 4);
        m_dRate = FieldDouble(rs, 6);
        // The plant pass reads no unit: it lists no activities.
        m_nUnit = rs.GetFieldCount() > 8 ? FieldInt(rs, 8) : 0;
        return bActivity && bKey;
    }
    // The cursor's order: lps_id, part_id, snap_id, spl_id, fuel_id.
    bool SortsWith(const RateRow& o) const
    {
        // lev_snap is left out because the ORDER BY has none. SameKey does compare it, so two rows
        // that differ only in lev_snap are no repeat.
        return CompareParts(m_key, o.m_key) == 0 && CompareCodes(m_activity.m_strSnapId, o.m_activity.m_strSnapId) == 0
               && CompareCodes(m_activity.m_strSplId, o.m_activity.m_strSplId) == 0
               && CompareCodes(m_activity.m_strFuelId, o.m_activity.m_strFuelId) == 0;
    }
    bool SameKey(const RateRow& o) const { return m_key == o.m_key && m_activity == o.m_activity; }
};

// Columns 0–3 are the activity, 4–5 the key, 6 pol_id, 7 emfa_val and 8 uni_id.
struct EfRow {
    PsActivity m_activity;
    PartKey m_key;
    std::string m_strPolId;
    double m_dValue = 0.0;
    int m_nUnit = 0;
    bool m_bUsed = false;
    bool Read(const CMDaoRecordset& rs)
    {
        const bool bActivity = m_activity.Read(rs);
        const bool bKey = m_key.Read(rs, 4);
        ReadCode(rs, 6, m_strPolId, true);
        m_dValue = FieldDouble(rs, 7);
        m_nUnit = FieldInt(rs, 8);
        // The flag is reset on every read because the cursor reuses its two row buffers; the flag
        // marks an EF that a rate of its part matched.
        m_bUsed = false;
        return bActivity && bKey;
    }
    // The cursor's order: lps_id, part_id, snap_id, spl_id, fuel_id, pol_id.
    bool SortsWith(const EfRow& o) const
    {
        // All six sorted codes must compare equal, whatever order they are tested in; lev_snap is
        // again left to SameKey.
        return CompareCodes(m_strPolId, o.m_strPolId) == 0 && CompareParts(m_key, o.m_key) == 0
               && CompareCodes(m_activity.m_strSnapId, o.m_activity.m_strSnapId) == 0
               && CompareCodes(m_activity.m_strSplId, o.m_activity.m_strSplId) == 0
               && CompareCodes(m_activity.m_strFuelId, o.m_activity.m_strFuelId) == 0;
    }
    bool SameKey(const EfRow& o) const
    {
        return m_key == o.m_key && m_activity == o.m_activity && m_strPolId == o.m_strPolId;
    }
};

// Runs one walk that merges four cursors, all sorted by lps_id and part_id. For each part row it
// drops the direct, rate and EF rows of earlier parts, then takes that part's directs, EFs and
// rates in turn. Amounts go to CalculationResults, or to m_pPlant when one is set.
class PointSourcePass {
public:
    PointSourcePass(CalculationRun& run, PlantPassTarget* pPlant)
        : m_run(run),
          m_pPlant(pPlant),
          m_lists(run.m_lists),
          m_directs(run.m_inventoryDb),
          m_rates(run.m_inventoryDb),
          m_efs(run.m_inventoryDb),
          m_parts(run.m_inventoryDb),
          m_checks(run.m_inventoryDb, run.m_ui, run.m_log)
    {
    }

    // The pass; when it stops for a reason that only its log gives, that reason is shown too.
    bool Run();

private:
    bool Walk();
    void AddConsistencyCheck();
    // A plant, part, rate or EF listed twice stops the pass: its emissions would count twice.
    void WatchRepeats();
    // The message of a part's row that comes twice: its plant is listed twice in Lps_def (the
    // cursors join it), else strWhat is listed twice in strTable.
    [[noreturn]] void StopOnRepeat(const PartKey& part, const std::string& strWhat, const char* pszTable);
    // Writes a line to the log once the check has passed; throws ChecksFailed when it failed.
    void Log(const std::string& strLine) { m_log.Write(strLine); }
    // Log, for a line that stops the pass (now or at its end).
    void Fail(const std::string& strLine) { m_log.Fail(strLine); }
    // An amount that is no finite number stops the pass (BadValue); what() names its source
    // (asked only then).
    template <class What>
    static void CheckAmount(double dValue, const PartKey& part, const std::string& strPolId, What what)
    {
        if (!std::isfinite(dValue)) [[unlikely]]
            ReportNonFinite(part, strPolId, what());
    }
    [[noreturn]] static void ReportNonFinite(const PartKey& part, const std::string& strPolId, const std::string& strWhat);
    // ConvertUnit, with the check settled before a missing conversion is logged and asked.
    bool Convert(int nFrom, int nTo, const std::string& strContext);
    // Reports and drops the rows of parts before key, which no part row of the plant
    // table claims; their emissions would be lost, so the pass fails at its end.
    void SkipRowsBefore(const PartKey* pKey);
    // Counts a rate row as used and moves the progress; throws WorkCancelled when the user
    // asked the work to stop.
    void RateConsumed();
    bool ProcessPart();
    bool ReadDirectEmissions(const PartRow& part, bool bUse);
    bool ProcessRate(const PartRow& part, const RateRow& rate, bool bUse, int nSnap);
    void BookPart(int nSnap);
    void ReportUnusedEf(const EfRow& ef);
    // With a provenance collector: what a direct emission, a rate's emission or a rate adds.
    void NoteDirect(const PartRow& part, int nPollutant, const DirectRow& direct, double dRatio, double dValue);
    void NoteRateEmission(const PartRow& part, const RateRow& rate, const EfRow& ef, int nPollutant, int nSnap,
                          int nGroup, double dRatio, double dValue);
    void NoteRate(const PartRow& part, const RateRow& rate, int nSnap, int nGroup, double dRatio);

    CalculationRun& m_run;
    PlantPassTarget* m_pPlant;  // the plant reports' pass: their lists, codes and booking
    const ReferenceLists& m_lists;
    RowCursor<DirectRow> m_directs;
    RowCursor<RateRow> m_rates;
    RowCursor<EfRow> m_efs;
    RowCursor<PartRow> m_parts;
    DeferredChecks m_checks;
    ValueChecks m_values;
    // PassLog is declared after m_checks, and members are initialized in declaration order, so
    // m_checks is already built when PassLog binds to it.
    PassLog m_log{m_checks, m_run.m_log, m_run.m_ui};
    long m_nConsumed = 0;
    // The part's position among the parts handed on, counting from 0; the plant target receives it
    // in PlantPart.
    int m_nPartPosition = 0;
    // Set by rows that no part claims and by unused EFs. Both are logged through Fail at once, but
    // they make Walk return false only after the whole walk.
    bool m_bPlacementFailed = false;

    // Per-part accumulators, one entry per pollutant (per pollutant and fuel group in the
    // fuel form, whose direct emissions and fuel-less rates go to the no-fuel amounts).
    std::vector<double> m_dAmount;
    // Set to 1 once a pollutant got a direct or rate emission in the part, and ORed into Defined
    // when the part is booked.
    std::vector<unsigned char> m_nSeen;
    // Set to 1 once the part has a direct emission of the pollutant, which makes ProcessRate skip
    // that pollutant's EF emissions.
    std::vector<unsigned char> m_nDirect;
    // Indexed as p * nGroups + g. For example, with 3 fuel groups, pollutant 2 in group 1 is entry
    // 7.
    std::vector<double> m_dGroupAmount;
    std::vector<unsigned char> m_nGroupSeen;
    std::vector<double> m_dNoFuelAmount;
    // The current part's EF rows, copied out of the cursor so that each rate can search all of
    // them.
    std::vector<EfRow> m_partEfs;
};

void PointSourcePass::AddConsistencyCheck()
{
    // Every EF row needs a rate row with the same lps_id, part_id and snap_id, and the same spl_id
    // and fuel_id with NULL read as ''. lev_snap is not compared here.
    const std::vector<std::string> codes{"lps_id", "part_id", "snap_id"};
    const std::vector<std::string> nullable{"spl_id", "fuel_id"};
    m_checks.Add(CodeCheck{"Emfa_lps", "Lps_rates", codes, nullable, {"lps_id", "part_id", "snap_id", "spl_id", "fuel_id"}}.Sql(),
                 [](const CMDaoRecordset& rs) {
                     // The five fields of the first failing row fill the five placeholders in
                     // order.
                     return Format("There are EF in PS %s %s for activity %s %s %s which is not defined. Terminate calculation.",
                                   {FieldText(rs, 0), FieldText(rs, 1), FieldText(rs, 2), FieldText(rs, 3), FieldText(rs, 4)});
                 });
}

void PointSourcePass::StopOnRepeat(const PartKey& part, const std::string& strWhat, const char* pszTable)
{
    // The part and rate cursors both join Lps_def, so a plant listed twice there doubles their
    // rows. This count tells that cause apart from a true repeat in the named table. NOCASE
    // matches lps_id without regard to ASCII case.
    CMDaoRecordset rs(m_run.m_inventoryDb);
    rs.Open("SELECT COUNT(*) FROM Lps_def WHERE lps_id=? COLLATE NOCASE", {part.m_strLpsId});
    const bool bPlant = !rs.IsEOF() && FieldInt(rs, 0) > 1;
    rs.Close();
    throw BadValue{(bPlant ? "Plant " + part.m_strLpsId + " is listed twice in table Lps_def"
                           : strWhat + " is listed twice in table " + pszTable)
                   + ". Terminate calculation."};
}

void PointSourcePass::WatchRepeats()
{
    m_parts.WatchRepeats([this](const PartRow& row) {
        StopOnRepeat(row.m_key, "Part " + row.m_key.m_strLpsId + " " + row.m_key.m_strPartId, "Lps_parts");
    });
    m_rates.WatchRepeats([this](const RateRow& row) {
        StopOnRepeat(row.m_key,
                     "The activity rate of PS " + row.m_key.m_strLpsId + " " + row.m_key.m_strPartId + " for activity "
                         + row.m_activity.Codes(),
                     "Lps_rates");
    });
    // The EF query reads Emfa_lps alone, so a repeated EF can only come from that table, and no
    // Lps_def count is needed.
    m_efs.WatchRepeats([](const EfRow& row) {
        throw BadValue{"The EF of pollutant " + row.m_strPolId + " in PS " + row.m_key.m_strLpsId + " "
                       + row.m_key.m_strPartId + " for activity " + row.m_activity.Codes()
                       + " is listed twice in table Emfa_lps. Terminate calculation."};
    });
}

void PointSourcePass::ReportNonFinite(const PartKey& part, const std::string& strPolId, const std::string& strWhat)
{
    throw BadValue{"Emission of pollutant " + strPolId + " for PS " + part.m_strLpsId + " " + part.m_strPartId + " ("
                   + strWhat + ") is not a finite number. Terminate calculation."};
}

bool PointSourcePass::Convert(int nFrom, int nTo, const std::string& strContext)
{
    // A conversion found in the list needs no settling, so the common path runs no check query.
    // The checks are settled only when ConvertUnit may log and ask.
    if (m_lists.m_conversions.Find(nFrom, nTo) == nullptr && !(m_run.m_variant == CalcVariant::Fuel && nFrom == nTo)
        && !m_checks.Settle())
        throw ChecksFailed{};
    // On success the caller reads the factor from m_converter.m_dConvRatio.
    return m_run.m_converter.ConvertUnit(nFrom, nTo, strContext);
}

void PointSourcePass::ReportUnusedEf(const EfRow& ef)
{
    Fail("EF in PS " + ef.m_key.m_strLpsId + " " + ef.m_key.m_strPartId + " for activity "
                      + ef.m_activity.Codes() + " without activity rate.\n");
    m_bPlacementFailed = true;
}

void PointSourcePass::RateConsumed()
{
    // Every rate row moves the position by one, whether it is used or skipped, and cancelling is
    // tested once per rate row.
    m_run.m_ui.SetProgressPos(static_cast<int>(++m_nConsumed));
    if (m_run.m_ui.CancelRequested())
        throw WorkCancelled{};
}

void PointSourcePass::SkipRowsBefore(const PartKey* pKey)
{
    // A null pKey drops every row left. Otherwise only rows that sort before the part are dropped;
    // a row with the same texts, or one that ties in CompareParts but differs in case, is kept.
    auto before = [pKey](const PartKey& key) { return pKey == nullptr || (!(key == *pKey) && CompareParts(key, *pKey) < 0); };
    while (!m_directs.AtEnd() && before(m_directs.Current().m_key)) {
        const DirectRow& direct = m_directs.Current();
        Fail("Unknown part " + direct.m_key.m_strLpsId + " " + direct.m_key.m_strPartId
                          + " for direct em. of pollutant " + direct.m_strPolId + " in PS.\n");
        m_bPlacementFailed = true;
        m_directs.Next();
    }
    while (!m_rates.AtEnd() && before(m_rates.Current().m_key)) {
        const RateRow& rate = m_rates.Current();
        Fail("Unknown part " + rate.m_key.m_strLpsId + " " + rate.m_key.m_strPartId
                          + " for activity rate " + rate.m_activity.Codes() + " in PS.\n");
        m_bPlacementFailed = true;
        // Skipped rate rows still move the progress, so the position can reach the number of rate
        // rows.
        RateConsumed();
        m_rates.Next();
    }
    while (!m_efs.AtEnd() && before(m_efs.Current().m_key)) {
        // EFs of a part that no part row claims are reported as having no activity rate.
        ReportUnusedEf(m_efs.Current());
        m_efs.Next();
    }
}

void PointSourcePass::NoteDirect(const PartRow& part, int nPollutant, const DirectRow& direct, double dRatio,
                                 double dValue)
{
    EmissionContribution note;
    note.m_kind = EmissionContribution::Kind::PointDirect;
    // Find returns -1 for an unknown SNAP, but ProcessPart has already stopped on that, so this is
    // the part's own row.
    note.m_nSnap = m_lists.m_snaps.Find(part.m_strSnapId);
    note.m_nPollutant = nPollutant;
    note.m_nGroup = -1;  // the fuel calculation books direct emissions as no-fuel amounts
    note.m_dValue = dValue;
    note.m_strActivity = part.m_strSnapId;
    note.m_strPlace = part.m_key.m_strLpsId + " " + part.m_key.m_strPartId;
    note.m_dFactor = direct.m_dValue;
    note.m_nRateUnit = direct.m_nUnit;
    // For pol_id "006" in a variant that SplitsCo2, the note also records the share that scaled
    // the value in ReadDirectEmissions.
    if (direct.m_strPolId == "006" && SplitsCo2(m_run.m_variant))
        note.m_dCo2Share = Co2ContributionFactor(m_lists.m_co2Contributions, part.m_strSnapId);
    note.m_dUnitRatio = dRatio;
    m_run.m_pProvenance->SetDirect(std::move(note));
}

void PointSourcePass::NoteRateEmission(const PartRow& part, const RateRow& rate, const EfRow& ef, int nPollutant,
                                       int nSnap, int nGroup, double dRatio, double dValue)
{
    if (m_run.m_variant == CalcVariant::Fuel && nGroup < 0 && !rate.m_activity.m_strFuelId.empty())
        return;  // a fuel of no fuel group counts nowhere
    if (!m_run.m_pProvenance->Wants(nSnap))
        return;
    EmissionContribution note;
    note.m_kind = EmissionContribution::Kind::PointRate;
    note.m_nSnap = nSnap;
    note.m_nPollutant = nPollutant;
    note.m_nGroup = nGroup;
    note.m_dValue = dValue;
    note.m_strActivity = rate.m_activity.Codes();
    note.m_strPlace = part.m_key.m_strLpsId + " " + part.m_key.m_strPartId;
    note.m_dRate = rate.m_dRate;
    note.m_nRateUnit = rate.m_nUnit;
    note.m_dFactor = ef.m_dValue;
    if (ef.m_strPolId == "006" && SplitsCo2(m_run.m_variant))
        note.m_dCo2Share = Co2ContributionFactor(m_lists.m_co2Contributions, rate.m_activity.m_strSnapId);
    note.m_dUnitRatio = dRatio;
    m_run.m_pProvenance->Add(std::move(note));
}

void PointSourcePass::NoteRate(const PartRow& part, const RateRow& rate, int nSnap, int nGroup, double dRatio)
{
    RateContribution note;
    // An activity-list note points at the entry ProcessRate has just pushed, which is the last
    // one. A fuel-group note points at none (-1).
    note.m_nActivity = nGroup < 0 ? static_cast<int>(m_run.m_results.m_activities.size()) - 1 : -1;
    note.m_bPoint = true;
    // An activity-list rate counts under the rate's own SNAP code, a fuel-group rate on the part's row.
    note.m_nSnap = nGroup < 0 ? m_lists.m_snaps.Find(rate.m_activity.m_strSnapId) : nSnap;
    note.m_nGroup = nGroup;
    // For the activity list dRatio is 1.0, so the value is the raw rate; for a fuel group it is
    // the rate converted to unit 4.
    note.m_dValue = rate.m_dRate * dRatio;
    note.m_strActivity = rate.m_activity.Codes();
    note.m_strPlace = part.m_key.m_strLpsId + " " + part.m_key.m_strPartId;
    note.m_dRate = rate.m_dRate;
    note.m_nUnit = rate.m_nUnit;
    note.m_dRatio = dRatio;
    m_run.m_pProvenance->AddRate(std::move(note));
}

// Takes the directs of exactly this part (the same texts). A part whose NUTS is not used still
// takes its rows but books nothing. An unknown pollutant stops the pass even when bUse is false.
bool PointSourcePass::ReadDirectEmissions(const PartRow& part, bool bUse)
{
    const PollutantList& pollutants = m_lists.m_pollutants;
    while (!m_directs.AtEnd() && m_directs.Current().m_key == part.m_key) {
        const DirectRow& direct = m_directs.Current();
        const int nPollutant = pollutants.Find(direct.m_strPolId);
        if (nPollutant < 0) {
            Fail("Unkmown pollutant " + direct.m_strPolId + " in direct em. for PS.\n");
            return false;
        }
        if (bUse) {
            const size_t p = static_cast<size_t>(nPollutant);
            m_nDirect[p] = 1;
            double v = direct.m_dValue;
            if (direct.m_strPolId == "006" && SplitsCo2(m_run.m_variant))
                v = Co2ContributionFactor(m_lists.m_co2Contributions, part.m_strSnapId) * v;
            double dRatio = 1.0;
            const int nReportUnit = pollutants.m_items[p].m_nUnit;
            if (direct.m_nUnit != nReportUnit) {
                if (!Convert(direct.m_nUnit, nReportUnit,
                                                   "For direct em. in " + part.m_key.m_strLpsId + " " + part.m_key.m_strPartId))
                    return false;
                dRatio = m_run.m_converter.m_dConvRatio;
            }
            // A direct emission replaces; a later row of the same pollutant wins.
            CheckAmount(v * dRatio, part.m_key, direct.m_strPolId, [&] { return "Lps_act_emis em_val " + Number(direct.m_dValue); });
            // In the fuel variant direct emissions count as no-fuel amounts, not as group amounts.
            if (m_run.m_variant == CalcVariant::Fuel)
                m_dNoFuelAmount[p] = v * dRatio;
            else
                m_dAmount[p] = v * dRatio;
            m_nSeen[p] = 1;
            if (m_run.m_pProvenance != nullptr)
                NoteDirect(part, nPollutant, direct, dRatio, v * dRatio);
        }
        m_directs.Next();
    }
    return true;
}

// Adds one rate row. First comes its activity entry, then, in the fuel variant, its fuel-group
// activity. Then, for each EF of the part with the same activity (lev_snap included), it adds the
// emission e × r × ratio. An unknown pollutant or a failed conversion stops the pass.
bool PointSourcePass::ProcessRate(const PartRow& part, const RateRow& rate, bool bUse, int nSnap)
{
    const CalcVariant variant = m_run.m_variant;
    const PsActivity& activity = rate.m_activity;
    const double r = rate.m_dRate;
    // Activity-list entries are pushed only for parts in a used NUTS.
    if (bUse && HasActivityList(variant))
        m_run.m_results.m_activities.push_back(
            {activity.m_strSnapId, rate.m_nUnit, r, IsNfrVariant(variant) ? activity.m_strFuelId : ""});
    if (bUse && HasActivityList(variant) && m_run.m_pProvenance != nullptr)
        NoteRate(part, rate, nSnap, -1, 1.0);

    int nGroup = -1;
    if (variant == CalcVariant::Fuel) {
        nGroup = FuelGroupOf(m_lists.m_fuelGroups, activity.m_strFuelId);
        if (bUse && nGroup >= 0) {
            double dActivityRatio = 1.0;
            // Fuel-group activity is kept in unit 4. For example, a rate of 2 in a unit whose
            // ratio is 1000 adds 2000.
            if (rate.m_nUnit != 4) {
                if (!Convert(rate.m_nUnit, 4, "For PS activity " + activity.Codes()))
                    return false;
                dActivityRatio = m_run.m_converter.m_dConvRatio;
            }
            m_run.m_results.FuelGroupActivity(nSnap, nGroup) += r * dActivityRatio;
            if (m_run.m_pProvenance != nullptr)
                NoteRate(part, rate, nSnap, nGroup, dActivityRatio);
            // The running group total is checked, so a total that overflows by summing is caught
            // too.
            CheckAmount(m_run.m_results.FuelGroupActivity(nSnap, nGroup), part.m_key, "",
                        [&] { return "activity of its fuel group, Lps_rates lpsrat_val " + Number(r); });
        }
    }

    const PollutantList& pollutants = m_lists.m_pollutants;
    const size_t nGroups = m_lists.m_fuelGroups.size();
    // -1 marks the share as not looked up yet; it is fetched at most once per rate row, for its
    // first "006" EF.
    double dCo2Share = -1.0;
    for (EfRow& ef : m_partEfs) {
        if (!(ef.m_activity == activity))
            continue;
        // The EF is marked used even when bUse is false or its pollutant has a direct emission, so
        // only EFs that no rate matches are reported.
        ef.m_bUsed = true;
        double e = ef.m_dValue;
        if (ef.m_strPolId == "006" && SplitsCo2(variant)) {
            if (dCo2Share < 0.0)
                dCo2Share = Co2ContributionFactor(m_lists.m_co2Contributions, activity.m_strSnapId);
            e = dCo2Share * e;
        }
        const int nPollutant = pollutants.Find(ef.m_strPolId);
        if (nPollutant < 0) {
            Fail("Unknown pollutant " + ef.m_strPolId + " for EF in PS " + part.m_key.m_strLpsId + " "
                              + part.m_key.m_strPartId + ".\n");
            return false;
        }
        const size_t p = static_cast<size_t>(nPollutant);
        double dRatio = 1.0;
        if (ef.m_nUnit != pollutants.m_items[p].m_nUnit) {
            // The conversion is looked up even for EFs that are skipped below. A missing
            // conversion therefore stops the pass whether or not the part is used.
            if (!Convert(ef.m_nUnit, pollutants.m_items[p].m_nUnit,
                                               "For  EF " + part.m_key.m_strLpsId + " " + part.m_key.m_strPartId))
                return false;
            dRatio = m_run.m_converter.m_dConvRatio;
        }
        if (!bUse || m_nDirect[p])
            continue;
        // For example, an EF of 0.5, a rate of 200 and a ratio of 0.001 give 0.1.
        const double dEmission = e * r * dRatio;
        if (m_run.m_pProvenance != nullptr)
            NoteRateEmission(part, rate, ef, nPollutant, nSnap, nGroup, dRatio, dEmission);
        double* pAmount = nullptr;
        // Non-fuel variants sum into m_dAmount. The fuel variant sums into the group cell, or into
        // the no-fuel amount for a rate without fuel_id. A fuel_id that belongs to no group adds
        // nowhere.
        if (variant != CalcVariant::Fuel) {
            pAmount = &(m_dAmount[p] += dEmission);
            m_nSeen[p] = 1;
        } else if (nGroup >= 0) {
            pAmount = &(m_dGroupAmount[p * nGroups + static_cast<size_t>(nGroup)] += dEmission);
            m_nGroupSeen[p * nGroups + static_cast<size_t>(nGroup)] = 1;
        } else if (activity.m_strFuelId.empty()) {
            pAmount = &(m_dNoFuelAmount[p] += dEmission);
        }
        // Only the amount this EF added to is checked, as a running sum.
        if (pAmount != nullptr)
            CheckAmount(*pAmount, part.m_key, ef.m_strPolId, [&] {
                return "Lps_rates lpsrat_val " + Number(r) + " of activity " + activity.Codes() + ", Emfa_lps emfa_val "
                       + Number(ef.m_dValue) + ", unit ratio " + Number(dRatio);
            });
    }
    return true;
}

void PointSourcePass::BookPart(int nSnap)
{
    CalculationResults& results = m_run.m_results;
    const PollutantList& pollutants = m_lists.m_pollutants;
    const size_t nGroups = m_lists.m_fuelGroups.size();
    // Only the selected pollutants are booked; IndexOfColumn maps each result column to its
    // pollutant index. Defined is ORed, so one defined part marks the cell.
    for (int nColumn = 0; nColumn < pollutants.SelectedCount(); ++nColumn) {
        const size_t p = static_cast<size_t>(pollutants.IndexOfColumn(nColumn));
        if (m_run.m_variant != CalcVariant::Fuel) {
            // The check is on the row's new total, so a finite part sum that makes the total
            // non-finite also stops the pass.
            CheckAmount(results.Emission(nSnap, nColumn) += m_dAmount[p], m_parts.Current().m_key,
                        pollutants.m_items[p].m_strPolId,
                        [&] { return "added to SNAP " + m_lists.m_snaps.m_items[static_cast<size_t>(nSnap)].m_strSnapId; });
            results.Defined(nSnap, nColumn) |= m_nSeen[p];
            continue;
        }
        // In the fuel variant each group cell and its defined flag are added per pollutant, and
        // then the no-fuel amount is added.
        for (size_t g = 0; g < nGroups; ++g) {
            results.FuelGroupEmission(nSnap, nColumn, static_cast<int>(g)) += m_dGroupAmount[p * nGroups + g];
            results.FuelGroupDefined(nSnap, nColumn, static_cast<int>(g)) |= m_nGroupSeen[p * nGroups + g];
        }
        results.NoFuelEmission(nSnap, nColumn) += m_dNoFuelAmount[p];
    }
}

bool PointSourcePass::ProcessPart()
{
    const PartRow part = m_parts.Current();
    // Rows of earlier parts are dropped first, so the loops below can match on equal keys.
    SkipRowsBefore(&part.m_key);

    const int nNuts = m_lists.m_nuts.Find(part.m_strNuts3Id);
    if (nNuts < 0) {
        Fail("Unknown NUTS " + part.m_strNuts3Id + " for PS " + part.m_key.m_strLpsId + ".\n");
        return false;
    }
    // A part in an unused NUTS still takes its rows and looks up their pollutants and conversions,
    // but adds only zeros.
    const bool bUse = m_lists.m_nuts.m_items[static_cast<size_t>(nNuts)].m_nUse != 0;
    const int nSnap = m_lists.m_snaps.Find(part.m_strSnapId);
    if (nSnap < 0) {
        Fail("Unknown snap " + part.m_strSnapId + " for PS " + part.m_key.m_strLpsId + ".\n");
        return false;
    }
    // The position is taken before the plant target is asked, so it counts every part that got
    // this far.
    const PlantPart plantPart{m_nPartPosition++, part.m_key.m_strLpsId, part.m_key.m_strPartId, part.m_codes};
    if (m_pPlant != nullptr && !m_pPlant->StartPart(plantPart))
        return false;

    // The accumulators are reset for each part; the fuel-only ones are sized only in the fuel
    // variant.
    std::fill(m_dAmount.begin(), m_dAmount.end(), 0.0);
    std::fill(m_nSeen.begin(), m_nSeen.end(), 0);
    std::fill(m_nDirect.begin(), m_nDirect.end(), 0);
    if (m_run.m_variant == CalcVariant::Fuel) {
        std::fill(m_dGroupAmount.begin(), m_dGroupAmount.end(), 0.0);
        std::fill(m_nGroupSeen.begin(), m_nGroupSeen.end(), 0);
        std::fill(m_dNoFuelAmount.begin(), m_dNoFuelAmount.end(), 0.0);
    }
    if (!ReadDirectEmissions(part, bUse))
        return false;

    // The part's EFs, so each rate row finds its own whatever order the rows come in.
    m_partEfs.clear();
    // Only an exact key match is taken here. An EF whose key differs from the part only in case
    // stays in the cursor, and SkipRowsBefore drops it as unknown before a later part.
    while (!m_efs.AtEnd() && m_efs.Current().m_key == part.m_key) {
        m_partEfs.push_back(m_efs.Current());
        m_efs.Next();
    }
    while (!m_rates.AtEnd() && m_rates.Current().m_key == part.m_key) {
        if (!ProcessRate(part, m_rates.Current(), bUse, nSnap))
            return false;
        RateConsumed();
        m_rates.Next();
    }
    // An EF whose activity no rate of the part matched is logged, and it fails the pass at its
    // end.
    for (const EfRow& ef : m_partEfs)
        if (!ef.m_bUsed)
            ReportUnusedEf(ef);

    // The plant target receives only m_dAmount, the non-fuel accumulator.
    if (m_pPlant != nullptr)
        m_pPlant->BookPart(plantPart, m_dAmount);
    else
        BookPart(nSnap);
    return true;
}

bool PointSourcePass::Run()
{
    // Finish runs whatever Walk returned, so empty cells are logged even when the pass failed.
    return m_log.Finish(Walk(), m_values);
}

bool PointSourcePass::Walk()
{
    // This header goes straight to the run's log; only later lines wait for the checks.
    m_run.m_log.Write("\nPS calculation:\n");
    CMWaitCursor wait(m_run.m_ui);
    try {
        AddConsistencyCheck();
        WatchRepeats();
        // The plant reports load their lists after the check, which therefore runs first.
        if (m_pPlant != nullptr && (!m_checks.Settle() || !m_pPlant->LoadPassLists()))
            return false;
        // All four queries sort by lps_id and part_id first, which lets the walk merge them by
        // part. The directs join Lps_def and Lps_parts, so directs of unknown plants or parts
        // never reach the walk. The listed number columns are checked as each row is read.
        m_directs.Open("SELECT a.lps_id,a.part_id,c.snap_id,a.pol_id,a.em_val,a.uni_id,b.nuts3_id FROM Lps_act_emis a, "
                       "Lps_def b,Lps_parts c  WHERE a.lps_id=b.lps_id  AND a.lps_id=c.lps_id AND a.part_id = c.part_id"
                       " ORDER BY a.lps_id,a.part_id,a.pol_id",
                       m_values, "Lps_act_emis", {4, 5});
        // Without the plant target the query adds uni_id as column 8, which is then checked as a
        // number too.
        m_rates.Open(std::string("SELECT a.snap_id,a.lev_snap,a.spl_id,a.fuel_id,a.lps_id,a.part_id,a.lpsrat_val,b.nuts3_id")
                     + (m_pPlant != nullptr ? "" : ",a.uni_id")
                     + " FROM Lps_rates a,Lps_def b WHERE a.lps_id=b.lps_id"
                       " ORDER BY a.lps_id,a.part_id,a.snap_id,a.spl_id,a.fuel_id",
                     m_values, "Lps_rates", m_pPlant != nullptr ? std::vector<int>{6} : std::vector<int>{6, 8});
        m_efs.Open("SELECT snap_id,lev_snap,spl_id,fuel_id,lps_id,part_id,pol_id,emfa_val,uni_id FROM Emfa_lps"
                   " ORDER BY lps_id,part_id,snap_id,spl_id,fuel_id,pol_id",
                   m_values, "Emfa_lps", {7, 8});
        // The plant target supplies its own parts query; its columns after the fourth go to
        // m_codes.
        m_parts.Open(m_pPlant != nullptr ? m_pPlant->PartsQuery()
                                         : "SELECT a.lps_id,a.part_id,a.snap_id,b.nuts3_id FROM Lps_parts a,Lps_def b "
                                           "WHERE a.lps_id=b.lps_id ORDER BY a.lps_id,a.part_id,a.snap_id");
        // The range is a 16-bit value: it wraps beyond 32767 rate rows.
        const long nRates = CountRows(m_run.m_inventoryDb, "SELECT COUNT(*) FROM Lps_rates a,Lps_def b WHERE a.lps_id=b.lps_id");
        m_run.m_ui.SetProgressRange(0, static_cast<std::int16_t>(nRates));

        // The accumulators are sized for every pollutant, not only the selected ones, because rows
        // are indexed by Find.
        const size_t nPollutants = static_cast<size_t>(m_lists.m_pollutants.Count());
        m_dAmount.assign(nPollutants, 0.0);
        m_nSeen.assign(nPollutants, 0);
        m_nDirect.assign(nPollutants, 0);
        if (m_run.m_variant == CalcVariant::Fuel) {
            m_dGroupAmount.assign(nPollutants * m_lists.m_fuelGroups.size(), 0.0);
            m_nGroupSeen.assign(nPollutants * m_lists.m_fuelGroups.size(), 0);
            m_dNoFuelAmount.assign(nPollutants, 0.0);
        }

        // Any part that fails stops the walk at once, and the rows left in the cursors are not
        // reported.
        for (; !m_parts.AtEnd(); m_parts.Next())
            if (!ProcessPart())
                return false;
        // After the last part, every row left in the three cursors belongs to no part and is
        // reported.
        SkipRowsBefore(nullptr);
        // Only a row with codes that are not plain texts leaves the walk unsure of the checks.
        if (!m_efs.AllPlain() || !m_rates.AllPlain())
            m_checks.Doubt();
        if (!m_checks.Finish())
            return false;
    } catch (const WorkCancelled&) {
        m_run.m_log.Write(std::string(theCancelledText) + "\n");
        return false;
    } catch (const ChecksFailed&) {
        return false;
    } catch (const BadValue& bad) {
        // The bad value's line is kept as a stop line, and Finish shows it.
        m_log.StopOnBadValue(bad);
        return false;
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_run.m_ui);
        return false;
    }
    // The progress is reset only after a completed walk.
    m_run.m_ui.SetProgressPos(0);
    // Placement errors were logged as the walk went on; they fail the pass only here, so all of
    // them are in the log.
    return !m_bPlacementFailed;
}

}  // namespace

bool RunPointSourcePass(CalculationRun& run)
{
    // The point-source pass without a plant target: each part's amounts go to its SNAP row in the
    // results.
    return PointSourcePass(run, nullptr).Run();
}

bool RunPlantPass(CalculationRun& run, PlantPassTarget& target)
{
    // The target is used only during this call, for its lists, its parts query and the booking of
    // each part.
    return PointSourcePass(run, &target).Run();
}
