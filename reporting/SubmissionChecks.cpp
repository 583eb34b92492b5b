/*
 * Runs the checks an inventory gets before submission and gathers them into a report of sections,
 * each with findings, expected differences, tables and charts. Run reads the databases in one
 * snapshot, then Compute runs the UNFCCC, UNFCCC fuel and NFR calculations, converts them into the
 * CRF tables and then the NFR tables, and reads the link tables, reference rows and activity
 * inputs into one InventoryData. The section builders only read that InventoryData; the file
 * checks add to the "Submission files" section, which FilesSectionOf finds by id. With a previous
 * inventory, a second InventoryData is computed the same way and compared in Changes.
 */
#include "SubmissionChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

#include "CMDaoDatabase.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CalculationEngine.h"
#include "CategoryTables.h"
#include "CrfXml.h"
#include "FieldValues.h"
#include "IgnoredAreaRates.h"
#include "InventoryStrings.h"
#include "NfrWorkbook.h"
#include "UserInteraction.h"

namespace {

// Differences below this share of the larger value are rounding, not findings.
constexpr double kRelativeTolerance = 1e-6;

// The cutoff is absolute, so it suits results that have already been scaled: 1e-13 counts as zero,
// and so does -5e-13.
bool IsZero(double dValue)
{
    return std::fabs(dValue) < 1e-12;
}

// Relative tolerance with an absolute floor of 1e-12. For 1000 against 1000.0005 the difference
// 5e-4 is below 1e-6 * 1000 = 1e-3, so they do not differ; for 0 against 1e-11 the floor applies
// and they do.
bool Differs(double dA, double dB)
{
    const double dScale = std::max(std::fabs(dA), std::fabs(dB));
    return std::fabs(dA - dB) > std::max(1e-12, kRelativeTolerance * dScale);
}

// Values such as 12.34 become "12.3 %"; 0.012 becomes "0.012 %" through %.2g. An exact 0 takes the
// one-decimal branch and reads "0.0 %".
std::string Percent(double dValue)
{
    char sz[64];
    // A change too small for one decimal keeps two significant digits rather than reading 0.0.
    if (dValue != 0.0 && std::fabs(dValue) < 0.05)
        std::snprintf(sz, sizeof sz, "%.2g %%", dValue);
    else
        std::snprintf(sz, sizeof sz, "%.1f %%", dValue);
    return sz;
}

// Answers the "Continue?" questions of the table conversions with Yes and keeps their texts;
// everything else goes to the user's interaction.
class ConversionInteraction : public UserInteraction {
public:
    // Keeps a reference to the wrapped interaction, which must outlive this object. Messages, file
    // choices, progress, the wait cursor and cancellation are all passed on to it unchanged.
    explicit ConversionInteraction(UserInteraction& inner) : m_inner(inner) {}

    using UserInteraction::ShowMessage;
    void ShowMessage(const std::string& strText, const std::string& strCaption, Icon icon) override
    {
        m_inner.ShowMessage(strText, strCaption, icon);
    }
    // Only questions with the caption "Continue?" are answered here. Every other yes/no question
    // still reaches the user.
    bool AskYesNo(const std::string& strText, const std::string& strCaption, Icon icon) override
    {
        if (strCaption != "Continue?")
            return m_inner.AskYesNo(strText, strCaption, icon);
        Record(strText);
        return true;
    }
    // Every AskContinue question is recorded and answered Yes, whatever its caption.
    Answer AskContinue(const std::string& strText, const std::string&) override
    {
        Record(strText);
        return Answer::Yes;  // not Yes to All: every later question is heard and listed too
    }
    std::optional<std::string> ChooseOpenFile(const std::string& strTitle, const std::string& strFilter,
                                              const std::string& strDefaultExt) override
    {
        return m_inner.ChooseOpenFile(strTitle, strFilter, strDefaultExt);
    }
    std::optional<std::string> ChooseSaveFile(const std::string& strTitle, const std::string& strFilter,
                                              const std::string& strDefaultExt) override
    {
        return m_inner.ChooseSaveFile(strTitle, strFilter, strDefaultExt);
    }
    void SetProgressRange(int nLower, int nUpper) override { m_inner.SetProgressRange(nLower, nUpper); }
    void SetProgressPos(int nPos) override { m_inner.SetProgressPos(nPos); }
    void BeginWaitCursor() override { m_inner.BeginWaitCursor(); }
    void EndWaitCursor() override { m_inner.EndWaitCursor(); }
    // Forwarded so that a cancel by the user still stops a conversion that runs through this
    // wrapper.
    bool CancelRequested() const override { return m_inner.CancelRequested(); }

    // The questions asked, each once, with the tables whose conversion asked it.
    std::vector<std::string> Asked() const
    {
        // One sentence per distinct question, in the order the questions were first asked. The
        // tables are joined with ", ", for example "Asked by the conversion of table 1s, 2s: ...".
        std::vector<std::string> asked;
        for (const auto& [strText, tables] : m_asked) {
            std::string strTables;
            for (const auto& strTable : tables)
                strTables += (strTables.empty() ? "" : ", ") + strTable;
            asked.push_back("Asked by the conversion of table " + strTables + ": \"" + strText +
                            "\" (answered Yes: the quantity is left out of the table).");
        }
        return asked;
    }

    // Set by the caller before each conversion. Record tags every question with the table in this
    // field at the moment it is asked.
    std::string m_strTable;

private:
    // Turns CRLF pairs into spaces, so texts that differ only in line breaks merge and each fits
    // on one report line. A repeated text adds the current table only when it differs from the
    // last table listed for that text.
    void Record(std::string strText)
    {
        for (size_t n; (n = strText.find("\r\n")) != std::string::npos;)
            strText.replace(n, 2, " ");
        for (auto& [strAsked, tables] : m_asked)
            if (strAsked == strText) {
                if (tables.back() != m_strTable)
                    tables.push_back(m_strTable);
                return;
            }
        m_asked.push_back({strText, {m_strTable}});
    }

    // Kept as a vector of pairs rather than a map, so that Asked lists the questions in the order
    // they were first asked.
    std::vector<std::pair<std::string, std::vector<std::string>>> m_asked;
    UserInteraction& m_inner;
};

// A row of SNAP_link or SNAP_to_NFR.
struct LinkRow {
    // A link is matched to an activity by this exact SNAP text. ReadRootData trims the pollutant
    // and category ids but not this one.
    std::string m_strSnapId;
    std::string m_strPolId;
    // Empty when the link names no category. UnlinkedEmissions reports such a link as "link
    // without category".
    std::string m_strCategory;
    // The share of the SNAP row's emission that the link brings into its category. SNAP_to_NFR
    // rows carry no share, so NFR links always hold 1.0.
    double m_dContrib = 1.0;
};

// A link with an empty pollutant id applies to every pollutant; otherwise it applies only to its
// own pollutant.
bool Covers(const LinkRow& link, const std::string& strPolId)
{
    return link.m_strPolId.empty() || link.m_strPolId == strPolId;
}

// Removes trailing blanks only, so "NOX  " and "NOX" compare equal while leading blanks stay.
std::string Trimmed(std::string strText)
{
    while (!strText.empty() && strText.back() == ' ')
        strText.pop_back();
    return strText;
}

// Sub-activity and fuel of an activity, the empty ones left out.
std::string Codes(const std::string& strSplId, const std::string& strFuelId)
{
    // ("A", "") gives "A", ("", "") gives "", and ("A", "B") gives "A B".
    if (strSplId.empty() || strFuelId.empty())
        return strSplId + strFuelId;
    return strSplId + " " + strFuelId;
}

}  // namespace

// One converted table: rows, columns, the rolled-up values the table shows, each row's own
// values (without what its children brought), the defined flags and the rates.
struct SubmissionChecks::TableData {
    std::string m_strId;
    std::string m_strTitle;
    bool m_bNfr = false;
    std::vector<CategoryRow> m_categories;
    std::vector<PollutantColumn> m_columns;
    // Rolled-up values, row-major with one row of m_columns.size() cells per category; Cell gives
    // the index. m_defined and m_keys use the same layout, while m_rates has one entry per
    // category.
    std::vector<double> m_values;
    // Starts as a copy of m_values. Compute then subtracts each child's rolled-up value from its
    // parent, so a parent showing 10 with children of 3 and 5 keeps 2 as its own value.
    std::vector<double> m_own;
    // 1 where the form holds a number in the cell and 0 otherwise. Completeness uses this flag to
    // tell a computed zero from a cell without a number.
    std::vector<unsigned char> m_defined;
    std::vector<double> m_rates;
    std::vector<CellNotationKey> m_keys;  // per cell: the key of a cell without a number
    std::vector<OverriddenNotationKey> m_overriddenKeys;

    // With 3 columns, category 2 and column 1 are at 2 * 3 + 1 = 7.
    size_t Cell(size_t nCategory, size_t nColumn) const { return nCategory * m_columns.size() + nColumn; }
    // Linear search that returns the first category with the id, or -1 when there is none.
    int FindCategory(const std::string& strId) const
    {
        for (size_t i = 0; i < m_categories.size(); ++i)
            if (m_categories[i].m_strId == strId)
                return static_cast<int>(i);
        return -1;
    }
};

// What the checks read of one inventory: the finished calculations, the converted tables and
// the root data and inventory rows the checks compare them with.
struct SubmissionChecks::InventoryData {
    // Filled by Compute in the order CRF, fuel, NFR, and never null once Compute has returned
    // true. The section builders dereference them without checking.
    std::unique_ptr<CalculationEngine> m_crf;
    std::unique_ptr<CalculationEngine> m_nfr;
    std::unique_ptr<CalculationEngine> m_fuel;
    std::vector<TableData> m_tables;  // CRF tables, then NFR tables
    std::vector<std::string> m_asked; // questions of the conversions, answered Yes

    std::vector<LinkRow> m_crfLinks;
    std::vector<LinkRow> m_nfrLinks;
    // Only Pol_link rows whose koef is 1 are read. A pollutant may map to several column ids,
    // hence the multimap.
    std::multimap<std::string, std::string> m_crfPolLinks;  // pol_id -> vesk_pol_id (koef 1)
    std::multimap<std::string, std::string> m_nfrPolLinks;  // pol_id -> nfr_pol_id
    std::map<std::string, std::string> m_polAbbr;           // pol_id -> pol_abbr
    std::map<int, std::string> m_unitAbbr;
    std::map<std::pair<int, int>, double> m_ratios;         // UConvert, first row of a pair
    // Filled from Emfa_asz and Emfa_lps only. Completeness uses it to ask whether a SNAP activity
    // has a factor of a pollutant at all.
    std::set<std::pair<std::string, std::string>> m_factors;  // (snap_id, pol_id) with an EF
    // Activity rates below zero: table, plant and part or NUTS unit, SNAP, activity, rate.
    std::vector<std::vector<std::string>> m_negativeRates;
    // Area rates the calculations do not count: their activities have rates at a deeper level.
    std::vector<ActivityIgnoredRates> m_ignoredRates;
    // What the calculation reads of each activity, as texts that compare between inventories:
    // the rates of an area activity ("A snap lev spl fuel") or a plant part's activity ("P lps
    // part snap lev spl fuel"), and its factors or a part's direct emission ("D lps part") per
    // pollutant; and the SNAP code of each.
    std::map<std::string, std::string> m_rateInputs;
    // Keyed by (activity text, pol_id). The texts hold every number at %.17g, so any change of a
    // stored double shows up as a change of text between two inventories.
    std::map<std::pair<std::string, std::string>, std::string> m_factorInputs;
    std::map<std::string, std::string> m_snapOfActivity;

    // Returns nullptr for a table that was not converted. Callers such as CrfAgainstNfr test for
    // that.
    const TableData* Table(const std::string& strId) const
    {
        for (const auto& table : m_tables)
            if (table.m_strId == strId)
                return &table;
        return nullptr;
    }
    // Falls back to the pol_id when pollutants has no row for the id or its abbreviation is empty,
    // so a report never shows an empty gas name.
    std::string Abbr(const std::string& strPolId) const
    {
        const auto found = m_polAbbr.find(strPolId);
        return found == m_polAbbr.end() || found->second.empty() ? strPolId : found->second;
    }
    // Falls back to the unit id as text, so unit 7 with no Unidef row prints as "7".
    std::string Unit(int nUnit) const
    {
        const auto found = m_unitAbbr.find(nUnit);
        return found == m_unitAbbr.end() ? std::to_string(nUnit) : found->second;
    }
};

// Sums the findings of all sections. Expected entries are counted separately by ExpectedCount.
int SubmissionCheckReport::FindingCount() const
{
    int nCount = 0;
    for (const auto& section : m_sections)
        nCount += static_cast<int>(section.m_findings.size());
    return nCount;
}

int SubmissionCheckReport::ExpectedCount() const
{
    int nCount = 0;
    for (const auto& section : m_sections)
        nCount += static_cast<int>(section.m_expected.size());
    return nCount;
}

// Finds a table by title or appends a new one. The column headers apply only when the table is
// created, so a second call with the same title adds to the existing table whatever columns it
// passes.
CheckTable& CheckSection::Table(const std::string& strTitle, const std::vector<std::string>& columns)
{
    for (auto& table : m_tables)
        if (table.m_strTitle == strTitle)
            return table;
    m_tables.push_back(CheckTable{strTitle, columns, {}, {}});
    return m_tables.back();
}

// Builds a fresh, empty "Submission files" section. Run builds its own copy, and FilesSectionOf
// builds one only when the report has none.
CheckSection SubmissionFilesSection()
{
    CheckSection section;
    section.m_strId = kSubmissionFilesId;
    section.m_strTitle = "Submission files";
    section.m_strExplanation = "What the files that leave the program would not carry, and rates the calculation does not count.";
    return section;
}

// Exit status 2 when the checks could not run, 1 when any section has a finding, and 0 otherwise.
// Expected entries do not raise the status.
int SubmissionCheckReport::ExitStatus() const
{
    if (m_bFailed)
        return 2;
    return FindingCount() > 0 ? 1 : 0;
}

// Six significant digits: 1234567 becomes "1.23457e+06" and 0.5 becomes "0.5". Rounding residue
// below 1e-12, such as -3e-15, prints as "0".
std::string FormatCheckNumber(double dValue)
{
    if (IsZero(dValue))
        return "0";
    char sz[64];
    std::snprintf(sz, sizeof sz, "%.6g", dValue);
    return sz;
}

// Keeps references to the root database and the interaction, which must outlive the checks.
SubmissionChecks::SubmissionChecks(CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction& ui)
    : m_auxDb(auxDb), m_strProgramDir(std::move(strProgramDir)), m_ui(ui)
{
}

// The CRF table ids in conversion order. Compute converts these first, so m_tables starts with
// them. LargestCategories leaves out "1sM".
const std::vector<std::string>& SubmissionChecks::CrfTables()
{
    static const std::vector<std::string> ids{"1s", "2s", "3s", "4s", "5s", "6s", "1sM"};
    return ids;
}

// Converted after the CRF tables. CrfAgainstNfr compares only "1A", and LargestCategories leaves
// out "1B".
const std::vector<std::string>& SubmissionChecks::NfrTables()
{
    static const std::vector<std::string> ids{"1A", "1B"};
    return ids;
}

namespace {

// The inputs of every activity (InventoryData::m_rateInputs and m_factorInputs): what a
// change of a category's value is traced back to.
void ReadActivityInputs(CMDaoDatabase& inventoryDb, SubmissionChecks::InventoryData& data)
{
    // One recordset is reused for every query. The two lambdas read its current row, so they are
    // only called between Open and Close.
    CMDaoRecordset rs(inventoryDb);
    // Joins the kind letter with nCount fields starting at nFirst. For example, fields 0 to 3 of
    // an As_rates row give "A snap lev spl fuel".
    auto key = [&](const char* pszKind, int nFirst, int nCount) {
        std::string strKey = pszKind;
        for (int i = nFirst; i < nFirst + nCount; ++i)
            strKey += " " + FieldText(rs, i);
        return strKey;
    };
    // %.17g gives the shortest text that round-trips a double, so two values compare equal as
    // texts only when the numbers are equal.
    auto number = [&](int nIndex) {
        char sz[40];
        std::snprintf(sz, sizeof sz, "%.17g", FieldDouble(rs, nIndex));
        return std::string(sz);
    };
    // Sorted by NUTS within each activity, so the concatenated "nuts=value;" list of an activity
    // has the same order in both inventories and compares as text.
    rs.Open("SELECT snap_id,lev_snap,spl_id,fuel_id,nuts_id,asrat_val FROM As_rates"
            " ORDER BY snap_id,lev_snap,spl_id,fuel_id,nuts_id");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const std::string strKey = key("A", 0, 4);
        data.m_snapOfActivity[strKey] = FieldText(rs, 0);
        data.m_rateInputs[strKey] += FieldText(rs, 4) + "=" + number(5) + ";";
    }
    rs.Close();
    // Every factor row of an activity and pollutant is appended to one text together with its unit
    // id, so a change of unit also counts as a change of factor.
    rs.Open("SELECT snap_id,lev_snap,spl_id,fuel_id,pol_id,emfa_val,uni_id FROM Emfa_asz");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const std::string strKey = key("A", 0, 4);
        data.m_snapOfActivity[strKey] = FieldText(rs, 0);
        data.m_factorInputs[{strKey, FieldText(rs, 4)}] += number(5) + " unit " + FieldText(rs, 6) + ";";
    }
    rs.Close();
    // NUTS-level factors are appended to the same (activity, pollutant) text as the Emfa_asz
    // factors. They add no SNAP entry; the SNAP of their activity comes from the As_rates or
    // Emfa_asz rows with the same key.
    rs.Open("SELECT snap_id,lev_snap,spl_id,fuel_id,pol_id,nuts_id,emfa_val FROM Emfa_as"
            " ORDER BY snap_id,lev_snap,spl_id,fuel_id,pol_id,nuts_id");
    for (; !rs.IsEOF(); rs.MoveNext())
        data.m_factorInputs[{key("A", 0, 4), FieldText(rs, 4)}] += FieldText(rs, 5) + "=" + number(6) + ";";
    rs.Close();
    // Plant part rates are assigned, not appended, so each activity key holds the value and unit
    // of the last row read for it.
    rs.Open("SELECT lps_id,part_id,snap_id,lev_snap,spl_id,fuel_id,lpsrat_val,uni_id FROM Lps_rates");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const std::string strKey = key("P", 0, 6);
        data.m_snapOfActivity[strKey] = FieldText(rs, 2);
        data.m_rateInputs[strKey] = number(6) + " unit " + FieldText(rs, 7);
    }
    rs.Close();
    rs.Open("SELECT lps_id,part_id,snap_id,lev_snap,spl_id,fuel_id,pol_id,emfa_val,uni_id FROM Emfa_lps");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const std::string strKey = key("P", 0, 6);
        data.m_snapOfActivity[strKey] = FieldText(rs, 2);
        data.m_factorInputs[{strKey, FieldText(rs, 6)}] = number(7) + " unit " + FieldText(rs, 8);
    }
    rs.Close();
    // A plant part's direct emissions have the key "D lps part". Their SNAP is taken from
    // Lps_parts through the join, because Lps_act_emis holds none.
    rs.Open("SELECT a.lps_id,a.part_id,b.snap_id,a.pol_id,a.em_val,a.uni_id FROM Lps_act_emis a, Lps_parts b"
            " WHERE a.lps_id=b.lps_id AND a.part_id=b.part_id");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const std::string strKey = key("D", 0, 2);
        data.m_snapOfActivity[strKey] = FieldText(rs, 2);
        data.m_factorInputs[{strKey, FieldText(rs, 3)}] = number(4) + " unit " + FieldText(rs, 5);
    }
    rs.Close();
}

void ReadRootData(CMDaoDatabase& auxDb, CMDaoDatabase& inventoryDb, SubmissionChecks::InventoryData& data)
{
    // Link tables come from the root database; pollutant, unit and rate data come from the
    // inventory. Any CMDaoException propagates to Compute, which reports it as a failure to read
    // the link tables.
    CMDaoRecordset rs(auxDb);
    rs.Open("SELECT snap_id,pol_id,vesk_id,contrib FROM SNAP_link ORDER BY snap_id");
    for (; !rs.IsEOF(); rs.MoveNext())
        data.m_crfLinks.push_back({FieldText(rs, 0), Trimmed(FieldText(rs, 1)), Trimmed(FieldText(rs, 2)), FieldDouble(rs, 3)});
    rs.Close();
    rs.Open("SELECT snap_id,pol_id,nfr_id FROM SNAP_to_NFR ORDER BY snap_id");
    for (; !rs.IsEOF(); rs.MoveNext())
        data.m_nfrLinks.push_back({FieldText(rs, 0), Trimmed(FieldText(rs, 1)), Trimmed(FieldText(rs, 2)), 1.0});
    rs.Close();
    rs.Open("SELECT pol_id,vesk_pol_id FROM Pol_link WHERE koef=1 ORDER BY pol_id");
    for (; !rs.IsEOF(); rs.MoveNext())
        data.m_crfPolLinks.emplace(FieldText(rs, 0), FieldText(rs, 1));
    rs.Close();
    rs.Open("SELECT pol_id,nfr_pol_id FROM NFR_Pol_link ORDER BY pol_id");
    for (; !rs.IsEOF(); rs.MoveNext())
        data.m_nfrPolLinks.emplace(FieldText(rs, 0), FieldText(rs, 1));
    rs.Close();

    CMDaoRecordset inv(inventoryDb);
    inv.Open("SELECT pol_id,pol_abbr FROM pollutants ORDER BY pol_id");
    for (; !inv.IsEOF(); inv.MoveNext())
        data.m_polAbbr[FieldText(inv, 0)] = FieldText(inv, 1);
    inv.Close();
    inv.Open("SELECT uni_id,uni_abbr FROM Unidef");
    for (; !inv.IsEOF(); inv.MoveNext())
        data.m_unitAbbr[FieldInt(inv, 0)] = FieldText(inv, 1);
    inv.Close();
    inv.Open("SELECT uni_id1,uni_id2,ratio FROM UConvert");
    // emplace keeps the first ratio read for a pair of units, which is the behaviour the field
    // comment describes.
    for (; !inv.IsEOF(); inv.MoveNext())
        data.m_ratios.emplace(std::make_pair(FieldInt(inv, 0), FieldInt(inv, 1)), FieldDouble(inv, 2));
    inv.Close();
    for (const char* pszSql : {"SELECT snap_id,pol_id FROM Emfa_asz", "SELECT snap_id,pol_id FROM Emfa_lps"}) {
        inv.Open(pszSql);
        for (; !inv.IsEOF(); inv.MoveNext())
            data.m_factors.emplace(FieldText(inv, 0), FieldText(inv, 1));
        inv.Close();
    }
    // The calculation has read every rate as a number; a text holding one compares as that number.
    inv.Open("SELECT nuts_id,snap_id,spl_id,fuel_id,asrat_val FROM As_rates WHERE CAST(asrat_val AS REAL) < 0"
             " ORDER BY snap_id,spl_id,fuel_id,nuts_id");
    // The activity column combines sub-activity and fuel through Codes, so an activity without
    // either shows an empty column.
    for (; !inv.IsEOF(); inv.MoveNext())
        data.m_negativeRates.push_back({"As_rates", "NUTS " + FieldText(inv, 0), FieldText(inv, 1),
                                        Codes(FieldText(inv, 2), FieldText(inv, 3)),
                                        FormatCheckNumber(FieldDouble(inv, 4))});
    inv.Close();
    inv.Open("SELECT lps_id,part_id,snap_id,spl_id,fuel_id,lpsrat_val FROM Lps_rates WHERE CAST(lpsrat_val AS REAL) < 0"
             " ORDER BY lps_id,part_id,snap_id,spl_id,fuel_id");
    for (; !inv.IsEOF(); inv.MoveNext())
        data.m_negativeRates.push_back({"Lps_rates", "plant " + FieldText(inv, 0) + " part " + FieldText(inv, 1),
                                        FieldText(inv, 2), Codes(FieldText(inv, 3), FieldText(inv, 4)),
                                        FormatCheckNumber(FieldDouble(inv, 5))});
    inv.Close();
}

// The emission a SNAP row brought itself, before the roll-up of its calculation put its
// children's emissions into it.
std::vector<double> OwnSnapEmissions(const CalculationEngine& engine, int nColumn)
{
    // The engine's SNAP rows are expected in depth-first order: a row's descendants follow it
    // until the next row of the same or a higher level. The break below relies on this order.
    const SnapList& snaps = engine.Lists().m_snaps;
    const CalculationResults& results = engine.Results();
    const int nCount = snaps.Count();
    std::vector<double> own(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
        own[static_cast<size_t>(i)] = results.Emission(i, nColumn);
    // Only the Crf variant takes the sector rule. Any other variant takes the subtree rule.
    const bool bNfr = engine.Variant() != CalcVariant::Crf;
    // UNFCCC: a sector row holds every deeper row of its sector. NFR: each row holds its subtree,
    // so a row less its direct children is its own.
    for (int i = 0; i < nCount; ++i) {
        const int nLevel = snaps.m_items[static_cast<size_t>(i)].m_nLevel;
        if (!bNfr && nLevel != 0)
            continue;
        // For rows 0 (level 0, 10), 1 (level 1, 6) and 2 (level 2, 4): the CRF rule leaves row 0
        // with 10 - 6 - 4 = 0 and skips the deeper rows. The NFR rule gives row 0 10 - 6 = 4, row
        // 1 6 - 4 = 2 and row 2 4.
        for (int k = i + 1; k < nCount; ++k) {
            const int nChild = snaps.m_items[static_cast<size_t>(k)].m_nLevel;
            if (nChild <= nLevel)
                break;
            if (!bNfr || nChild == nLevel + 1)
                own[static_cast<size_t>(i)] -= results.Emission(k, nColumn);
        }
    }
    // For magnitudes of 1 and above the test can never hold, so in effect only values below 1e-9
    // in magnitude are set to 0. This clears residue left by the subtractions.
    for (auto& dValue : own)
        if (std::fabs(dValue) < 1e-9 * std::max(1.0, std::fabs(dValue)))
            dValue = 0.0;
    return own;
}

}  // namespace

// Calculates the three variants, converts the CRF and NFR tables, and reads the root data and
// activity inputs into data. Returns false at the first step that fails, with strFailure naming
// that step.
bool SubmissionChecks::Compute(CMDaoDatabase& inventoryDb, InventoryData& data, std::string& strFailure)
{
    const std::string strLog = CalculationLog::PathIn(m_strProgramDir);
    const std::pair<CalcVariant, const char*> variants[] = {
        {CalcVariant::Crf, "UNFCCC"}, {CalcVariant::Fuel, "UNFCCC fuel"}, {CalcVariant::Nfr, "NFR"}};
    // Each engine must load its reference lists before calculating. A failure in either step ends
    // Compute before the engine is stored, and the messages of the engine have already gone to the
    // user and the log.
    for (const auto& [variant, pszName] : variants) {
        auto engine = std::make_unique<CalculationEngine>(variant, inventoryDb, m_auxDb, m_strProgramDir, m_ui);
        // All three engines use the GWP set chosen for the checks, so the CO2-equivalent columns
        // of the converted tables use the same weights.
        engine->SetGwpSet(m_gwpSet);
        if (!engine->LoadReferenceLists() || !engine->Calculate()) {
            strFailure = std::string("The ") + pszName + " calculation did not complete (see the messages and the log " +
                         strLog + ").";
            return false;
        }
        (variant == CalcVariant::Crf ? data.m_crf : variant == CalcVariant::Fuel ? data.m_fuel : data.m_nfr) =
            std::move(engine);
    }

    // The forms ask their questions through this wrapper, so a "Continue?" question during a
    // conversion does not stop the checks. The question is answered Yes and ends up among the
    // findings.
    ConversionInteraction conversionUi(m_ui);
    auto convert = [&](CategoryTableForm& form, bool bNfr) {
        // Set before InitForm, so every question the form asks, including those asked while it
        // initialises, is tagged with its table.
        conversionUi.m_strTable = form.TableId();
        form.m_bAutoRun = false;
        if (!form.InitForm() || !form.Calculate()) {
            strFailure = "The conversion into table " + form.TableId() + " did not complete (see the messages and the log " +
                         strLog + ").";
            return false;
        }
        TableData table;
        table.m_strId = form.TableId();
        table.m_strTitle = form.Title();
        table.m_bNfr = bNfr;
        table.m_categories = form.Categories();
        table.m_columns = form.Columns();
        const size_t nRows = table.m_categories.size(), nColumns = table.m_columns.size();
        // Reads the form row by row and column by column. This produces the row-major layout that
        // TableData::Cell indexes: one rate per row, and one value, defined flag and key per cell.
        for (size_t k = 0; k < nRows; ++k) {
            table.m_rates.push_back(form.Rate(static_cast<int>(k)));
            for (size_t j = 0; j < nColumns; ++j) {
                table.m_values.push_back(form.Value(static_cast<int>(k), static_cast<int>(j)));
                table.m_defined.push_back(form.IsDefined(static_cast<int>(k), static_cast<int>(j)) ? 1 : 0);
                table.m_keys.push_back(form.Key(static_cast<int>(k), static_cast<int>(j)));
            }
        }
        table.m_overriddenKeys = form.OverriddenKeys();
        table.m_own = table.m_values;
        // The callback runs once for each child and parent pair found by the roll-up over up to 8
        // levels for NFR and 4 for CRF. It subtracts the child's rolled-up value from the parent's
        // own value in every column.
        RollUpLevels(table.m_categories, bNfr ? 8 : 4, bNfr, [&](int nChild, int nParent) {
            for (size_t j = 0; j < nColumns; ++j)
                table.m_own[table.Cell(static_cast<size_t>(nParent), j)] -=
                    table.m_values[table.Cell(static_cast<size_t>(nChild), j)];
        });
        // Values below 1e-9 in magnitude are treated as subtraction residue and set to 0, so they
        // count as no value in OwnValues and LargestCategories.
        for (auto& dValue : table.m_own)
            if (std::fabs(dValue) < 1e-9)
                dValue = 0.0;
        data.m_tables.push_back(std::move(table));
        return true;
    };
    for (const auto& strId : CrfTables()) {
        // The CRF tables are converted from the UNFCCC engine's results and the NFR tables from
        // the NFR engine's. The first table that fails to convert ends Compute.
        CFMPTABLE form(SourceOf(*data.m_crf), strId, m_auxDb, inventoryDb, m_strProgramDir, conversionUi);
        if (!convert(form, false))
            return false;
    }
    for (const auto& strId : NfrTables()) {
        CFMPTABLE1 form(SourceOf(*data.m_nfr), strId, m_auxDb, inventoryDb, m_strProgramDir, conversionUi);
        if (!convert(form, true))
            return false;
    }
    // Collected only after every conversion has run, so the list covers the questions of all the
    // tables.
    data.m_asked = conversionUi.Asked();
    // Two separate try blocks let the failure text say whether the link tables or the activity
    // inputs could not be read.
    try {
        ReadRootData(m_auxDb, inventoryDb, data);
    } catch (const CMDaoException& e) {
        strFailure = "Reading the link tables failed: " + e.m_strMessage;
        return false;
    }
    try {
        ReadActivityInputs(inventoryDb, data);
        // The NUTS list of the UNFCCC engine determines the levels at which area rates count.
        data.m_ignoredRates = FindIgnoredAreaRates(inventoryDb, data.m_crf->Lists().m_nuts);
    } catch (const CMDaoException& e) {
        strFailure = "Reading the activity rates and emission factors failed: " + e.m_strMessage;
        return false;
    }
    return true;
}

namespace {

using TableData = SubmissionChecks::TableData;
using InventoryData = SubmissionChecks::InventoryData;

// Emissions that reach no table: per calculation, the SNAP rows whose own emission of a
// pollutant the tables carry has no link (or only part of it) into a category a table shows.
CheckSection UnlinkedEmissions(const InventoryData& data)
{
    // One pass per family, CRF then NFR. Each pass uses only the tables, links and engine of its
    // family.
    CheckSection section;
    section.m_strId = "unlinked";
    section.m_strTitle = "Emissions that reach no table";
    section.m_strExplanation =
        "SNAP activities with an emission of a pollutant that the tables carry, whose links (SNAP_link for the CRF "
        "tables, SNAP_to_NFR for the NFR tables) do not bring all of it into a category that a table shows; and links "
        "to categories that no table shows.";
    CheckTable lost{"Emission lost per SNAP activity and pollutant",
                    {"Tables", "SNAP", "Pollutant", "Unit", "Emission", "Lost", "Reason"}, {}, {}};
    CheckTable perGas{"Emission lost per pollutant", {"Tables", "Pollutant", "Unit", "Lost"}, {}, {}};
    CheckTable links{"Links to categories that no table shows", {"Tables", "SNAP", "Pollutant", "Category"}, {}, {}};

    struct Family {
        const char* m_pszName;
        const CalculationEngine* m_pEngine;
        const std::vector<LinkRow>* m_pLinks;
        const std::multimap<std::string, std::string>* m_pPolLinks;
        bool m_bNfr;
    };
    const Family families[] = {{"CRF", data.m_crf.get(), &data.m_crfLinks, &data.m_crfPolLinks, false},
                               {"NFR", data.m_nfr.get(), &data.m_nfrLinks, &data.m_nfrPolLinks, true}};
    for (const Family& family : families) {
        // Every category and column id of the family's tables. Which categories are shown and
        // which pollutant columns are carried is decided against these sets.
        std::set<std::string> shown;
        std::set<std::string> columns;
        for (const auto& table : data.m_tables) {
            if (table.m_bNfr != family.m_bNfr)
                continue;
            for (const auto& category : table.m_categories)
                shown.insert(category.m_strId);
            for (const auto& column : table.m_columns)
                columns.insert(column.m_strId);
        }
        const ReferenceLists& lists = family.m_pEngine->Lists();
        const SnapList& snaps = lists.m_snaps;
        // Built once per family, so each SNAP row finds its links without scanning the whole link
        // table.
        std::map<std::string, std::vector<const LinkRow*>> linksOf;
        for (const auto& link : *family.m_pLinks)
            linksOf[link.m_strSnapId].push_back(&link);

        for (const auto& pollutant : lists.m_pollutants.m_items) {
            // Pollutants that are not selected, or that have no result column, have no emission to
            // check.
            if (pollutant.m_nSelected == 0 || pollutant.m_nColumn < 0)
                continue;
            // A pollutant is carried when at least one of its pollutant links names a column of
            // the family's tables.
            bool bCarried = false;
            const auto range = family.m_pPolLinks->equal_range(pollutant.m_strPolId);
            for (auto it = range.first; it != range.second; ++it)
                bCarried = bCarried || columns.count(it->second) > 0;
            // The engine's whole total for the pollutant is lost, so one "(all)" row and a single
            // finding replace the rows per SNAP.
            if (!bCarried) {
                // The report selects the pollutant, but no pollutant link brings it into a column.
                const double dTotal = family.m_pEngine->Results().m_dTotal[static_cast<size_t>(pollutant.m_nColumn)];
                if (IsZero(dTotal))
                    continue;
                const std::string strAbbr = data.Abbr(pollutant.m_strPolId);
                const std::string strUnit = data.Unit(pollutant.m_nUnit);
                const std::string strReason =
                    std::string("no ") + (family.m_bNfr ? "NFR_Pol_link" : "Pol_link") + " to a column of the tables";
                lost.AddRow({family.m_pszName, "(all)", strAbbr, strUnit, FormatCheckNumber(dTotal), FormatCheckNumber(dTotal),
                             strReason},
                            true);
                perGas.AddRow({family.m_pszName, strAbbr, strUnit, FormatCheckNumber(dTotal)});
                section.m_findings.push_back(std::string(family.m_pszName) + ": all of " + strAbbr + ", " +
                                             FormatCheckNumber(dTotal) + " " + strUnit + ", reaches no table (" + strReason +
                                             ").");
                continue;
            }
            // Own emissions are used so that an emission is not counted again at every parent row
            // that holds it.
            const std::vector<double> own = OwnSnapEmissions(*family.m_pEngine, pollutant.m_nColumn);
            double dLostTotal = 0.0;
            for (int i = 0; i < snaps.Count(); ++i) {
                const double dEmission = own[static_cast<size_t>(i)];
                if (IsZero(dEmission))
                    continue;
                const std::string& strSnap = snaps.m_items[static_cast<size_t>(i)].m_strSnapId;
                // dShare adds up the contrib of the links that go to a shown category. A link
                // without a category, or to a category no table shows, sets the reason instead,
                // and the last such link sets it.
                double dShare = 0.0;
                std::string strReason;
                bool bAny = false;
                for (const LinkRow* pLink : linksOf[strSnap]) {
                    if (!Covers(*pLink, pollutant.m_strPolId))
                        continue;
                    bAny = true;
                    if (pLink->m_strCategory.empty())
                        strReason = "link without category";
                    else if (shown.count(pLink->m_strCategory) == 0)
                        strReason = "link to category " + pLink->m_strCategory + ", which no table shows";
                    else
                        dShare += pLink->m_dContrib;
                }
                // The share appears as the reason only when every covering link reached a shown
                // category. For example, an emission of 50 with one link of contrib 0.6 loses 20,
                // with the reason "links carry 60.0 %".
                if (!bAny)
                    strReason = "no link";
                else if (strReason.empty())
                    strReason = "links carry " + Percent(dShare * 100.0);
                const double dLost = dEmission * (1.0 - dShare);
                // Emissions covered to within 1e-9 are skipped, and so are shares above 1, which
                // would give a negative loss.
                if (dShare >= 1.0 - 1e-9 || IsZero(dLost))
                    continue;
                dLostTotal += dLost;
                const std::string strAbbr = data.Abbr(pollutant.m_strPolId);
                const std::string strUnit = data.Unit(pollutant.m_nUnit);
                lost.AddRow({family.m_pszName, strSnap, strAbbr, strUnit, FormatCheckNumber(dEmission),
                             FormatCheckNumber(dLost), strReason},
                            true);
                section.m_findings.push_back(std::string(family.m_pszName) + ": SNAP " + strSnap + ", " + strAbbr + ": " +
                                             FormatCheckNumber(dLost) + " " + strUnit + " reach no table (" + strReason + ").");
            }
            // A per-pollutant row appears only when some SNAP row lost a non-zero amount.
            if (!IsZero(dLostTotal))
                perGas.AddRow({family.m_pszName, data.Abbr(pollutant.m_strPolId), data.Unit(pollutant.m_nUnit),
                               FormatCheckNumber(dLostTotal)});
        }
        // Lists each link row to a category none of the family's tables shows, whether or not its
        // SNAP has an emission. Links without a category are left to the loop above.
        for (const auto& link : *family.m_pLinks) {
            if (link.m_strCategory.empty() || shown.count(link.m_strCategory) > 0)
                continue;
            links.AddRow({family.m_pszName, link.m_strSnapId, link.m_strPolId.empty() ? "(all)" : link.m_strPolId,
                          link.m_strCategory},
                         true);
            section.m_findings.push_back(std::string(family.m_pszName) + ": the link of SNAP " + link.m_strSnapId +
                                         (link.m_strPolId.empty() ? "" : " (pollutant " + link.m_strPolId + ")") +
                                         " goes to category " + link.m_strCategory + ", which no table shows.");
        }
    }
    // The conversion questions answered Yes become findings here, because an answer of Yes leaves
    // the quantity out of its table.
    for (const auto& strAsked : data.m_asked)
        section.m_findings.push_back(strAsked);
    // The tables go into the section in the order per pollutant, per SNAP row, then links.
    section.m_tables = {std::move(perGas), std::move(lost), std::move(links)};
    return section;
}

// What the inventory itself holds that no table shows as wrong: an inventory year that is not
// one, and activity rates below zero.
CheckSection InventoryValues(const InventoryData& data, const std::string& strYear)
{
    CheckSection section;
    section.m_strId = "inventory";
    section.m_strTitle = "Inventory data";
    section.m_strExplanation =
        "The inventory year (row CY of table Strings), which the CRF XML records carry, must be a year of four digits. "
        "Activity rates (As_rates, Lps_rates) must not be below zero.";
    std::string strError;
    // Adds one finding when CheckInventoryYear rejects the year, using the message it writes into
    // strError.
    if (!CheckInventoryYear(strYear, strError))
        section.m_findings.push_back(strError);
    CheckTable table{"Negative activity rates", {"Table", "Where", "SNAP", "Activity", "Rate"}, {}, {}};
    for (const auto& row : data.m_negativeRates) {
        table.AddRow(row, true);
        // row[1] already says whether the rate is of a NUTS unit or of a plant part; the activity
        // is named only when it is not empty.
        section.m_findings.push_back("Negative activity rate in " + row[0] + ": " + row[1] + ", SNAP " + row[2] +
                                     (row[3].empty() ? "" : ", activity " + row[3]) + ": " + row[4] + ".");
    }
    section.m_tables.push_back(std::move(table));
    return section;
}

// CO2 equivalents: each pollutant's GWP in use against its 100-year GWP of AR5, which
// reporting asks for. A GWP that differs, and a GWP of a species AR5's table here does not
// list, is a finding.
CheckSection GwpValues(const InventoryData& data)
{
    CheckSection section;
    section.m_strId = "gwp";
    section.m_strTitle = "CO2 equivalents";
    // The GWPs are taken from the UNFCCC engine's pollutant list, the one the CO2-equivalent
    // columns were computed with.
    const ReferenceLists& lists = data.m_crf->Lists();
    section.m_strExplanation = "The CO2-equivalent columns of the CRF tables weight each species with its global "
                               "warming potential; reporting asks for " + GwpSetDescription(GwpSet::Ar5) +
                               ". This calculation used " + GwpSetDescription(lists.m_gwpSet) + ".";
    CheckTable table{"GWP of each species", {"Pollutant", "Species", "GWP in use", "AR5 GWP"}, {}, {}};
    for (const auto& pollutant : lists.m_pollutants.m_items) {
        const std::optional<double> dAr5 = SpeciesGwp(GwpSet::Ar5, pollutant.m_strAbbr);
        // A species missing from the AR5 table is skipped only when its GWP in use is 0. With a
        // non-zero GWP it becomes a finding.
        if (!dAr5 && pollutant.m_dCeq == 0.0)
            continue;
        const std::string strWhat = "Pollutant " + pollutant.m_strPolId + " (" + pollutant.m_strAbbr + ")";
        bool bFinding = true;
        if (!dAr5)
            section.AddFinding(strWhat + " has the GWP " + FormatCheckNumber(pollutant.m_dCeq) +
                               ", a species the AR5 table of the program does not list.");
        else if (pollutant.m_dCeq != *dAr5)
            section.AddFinding(strWhat + " has the GWP " + FormatCheckNumber(pollutant.m_dCeq) + ", AR5 gives " +
                               FormatCheckNumber(*dAr5) + ".");
        else
            bFinding = false;
        // Every species kept above gets a row. Only the rows that led to a finding are marked, and
        // the AR5 column is empty for unlisted species.
        table.AddRow({pollutant.m_strPolId, pollutant.m_strAbbr, FormatCheckNumber(pollutant.m_dCeq),
                      dAr5 ? FormatCheckNumber(*dAr5) : std::string()},
                     bFinding);
    }
    section.m_tables.push_back(std::move(table));
    return section;
}

// Submission files: per area activity, the rates the calculation does not count because the
// activity has rates at a deeper NUTS level. A rate whose units of the counted level all have
// rates of their own is expected (what it stood for is counted there); a rate with units of
// the counted level that have none is a finding, and so is each of those units: what the rate
// stood for there reaches no table and no file.
void AddIgnoredAreaRates(CheckSection& files, const InventoryData& data)
{
    files.m_strExplanation +=
        " Area rates (As_rates) count only at the deepest NUTS level at which their activity has rates: a rate at a "
        "coarser level adds nothing. Such a rate is expected where every unit of the counted level within it has a "
        "rate; where some have none, what it stood for there is lost, and the rate and those units are findings.";
    // The section supplied by Run or FilesSectionOf gets these two tables, or adds to them when
    // they already exist.
    CheckTable& ignored = files.Table("Area rates that are not counted",
                                      {"SNAP", "Sub-activity", "Fuel", "NUTS", "Level", "Rate", "Unit", "Counted level",
                                       "Counted within", "Units without a rate"});
    CheckTable& uncovered = files.Table("Units of the counted level without a rate below a rate that is not counted",
                                        {"SNAP", "Sub-activity", "Fuel", "NUTS", "Level", "Rate not counted of", "Rate",
                                         "Unit"});
    for (const ActivityIgnoredRates& activity : data.m_ignoredRates) {
        const std::string strActivity = "SNAP " + activity.m_strSnapId +
                                        (activity.m_strSplId.empty() ? "" : " sub-activity " + activity.m_strSplId) +
                                        (activity.m_strFuelId.empty() ? "" : " fuel " + activity.m_strFuelId);
        const std::string strUnit = data.Unit(activity.m_nUnit);
        const std::string strCounted = std::to_string(activity.m_nCountedLevel);
        for (const IgnoredAreaRate& rate : activity.m_ignored) {
            std::string strUnits;
            for (const auto& strNuts : rate.m_uncovered)
                strUnits += (strUnits.empty() ? "" : ", ") + strNuts;
            // Lost decides between the two outcomes. A lost rate is a finding and adds one row per
            // unit without a rate; any other rate becomes an expected entry.
            const bool bLost = rate.Lost();
            ignored.AddRow({activity.m_strSnapId, activity.m_strSplId, activity.m_strFuelId, rate.m_strNutsId,
                            std::to_string(rate.m_nLevel), FormatCheckNumber(rate.m_dRate), strUnit, strCounted,
                            FormatCheckNumber(rate.m_dCountedWithin), strUnits},
                           bLost);
            const std::string strRate = strActivity + ": the rate of NUTS " + rate.m_strNutsId + " (level " +
                                        std::to_string(rate.m_nLevel) + "), " + FormatCheckNumber(rate.m_dRate) + " " +
                                        strUnit + ",";
            if (bLost) {
                files.AddFinding(strRate + " counts for nothing at " + strUnits + ": only rates at level " + strCounted +
                                 " are counted, and these units of it have none (its counted level-" + strCounted +
                                 " rates add up to " + FormatCheckNumber(rate.m_dCountedWithin) + " " + strUnit + ").");
                for (const auto& strNuts : rate.m_uncovered)
                    uncovered.AddRow({activity.m_strSnapId, activity.m_strSplId, activity.m_strFuelId, strNuts, strCounted,
                                      rate.m_strNutsId, FormatCheckNumber(rate.m_dRate), strUnit},
                                     true);
            } else {
                files.AddExpected(strRate + " is not counted; the level-" + strCounted + " rates within it, " +
                                  FormatCheckNumber(rate.m_dCountedWithin) + " " + strUnit + ", are.");
            }
        }
    }
}

// The pollutant ids of the gases compared between the CRF and the NFR tables.
const std::vector<std::pair<std::string, std::vector<std::string>>>& ComparedGases()
{
    // Each gas maps to the abbreviations it may carry, so both "SO2" and "SOX" are compared as
    // SO2.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> gases{
        {"NOx", {"NOX"}}, {"CO", {"CO"}}, {"NMVOC", {"NMVOC"}}, {"SO2", {"SO2", "SOX"}}};
    return gases;
}

std::string Upper(std::string strText)
{
    // Casting to unsigned char keeps std::toupper defined for bytes above 127.
    for (auto& c : strText)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return strText;
}

// The column of a table that a pollutant's links fill; -1 for none.
int ColumnOf(const TableData& table, const std::multimap<std::string, std::string>& polLinks, const std::string& strPolId)
{
    // Searches the table's columns in order and returns the first one that any of the pollutant's
    // links names.
    const auto range = polLinks.equal_range(strPolId);
    for (size_t j = 0; j < table.m_columns.size(); ++j)
        for (auto it = range.first; it != range.second; ++it)
            if (table.m_columns[j].m_strId == it->second)
                return static_cast<int>(j);
    return -1;
}

// Whether a category is a sector of the national total: codes "1" to "7" of level 1.
int SectorOf(const CategoryRow& category)
{
    // Only one-character codes at level 1 count: "1" gives 1, "2" gives 2, and "3" to "7" give 3.
    // "1A", or "1" at another level, gives -1.
    if (category.m_nLevel != 1 || category.m_strId.size() != 1 || category.m_strId[0] < '1' || category.m_strId[0] > '7')
        return -1;
    return category.m_strId[0] == '1' ? 1 : category.m_strId[0] == '2' ? 2 : 3;
}

// The sector (SectorOf: 1 energy, 2 industry, 3 other) under which each category of the
// tables stands in its national total; -1 for a category outside every sector (memo items,
// natural sources).
std::map<std::string, int> SectorsOfCategories(const std::vector<const TableData*>& tables)
{
    // Walks each table's rows in order. A row of level 0 or 1 sets the current sector through
    // SectorOf, and deeper rows inherit it. Under "2" of level 1 every deeper row gets 2, while a
    // level-0 row resets the sector to -1.
    std::map<std::string, int> sectors;
    for (const TableData* pTable : tables) {
        int nSector = -1;
        for (const auto& category : pTable->m_categories) {
            if (category.m_nLevel <= 1)
                nSector = SectorOf(category);
            // A category already mapped to a sector keeps it. A -1 from one table is replaced by
            // what a later table gives, so any table that places a category under a sector
            // decides.
            auto [it, bNew] = sectors.emplace(category.m_strId, nSector);
            if (!bNew && it->second < 0)
                it->second = nSector;
        }
    }
    return sectors;
}

// What one side's links make of the own emission of a SNAP row: the amounts counted per total
// (national, energy, industry, other) and the categories they go to, inside or outside the
// national total (categories a table shows outside every sector).
struct SideShare {
    // Index 0 holds the national total; indices 1 to 3 hold the energy, industry and other sectors
    // numbered as SectorOf numbers them.
    double m_amounts[4] = {0, 0, 0, 0};
    std::set<std::string> m_counted;
    std::set<std::string> m_outside;
};

SideShare ShareOf(const std::vector<const LinkRow*>& links, const std::string& strPolId, double dEmission,
                  const std::map<std::string, int>& sectors)
{
    SideShare share;
    // A link of contrib 0.5 to a category of sector 2, for an emission of 10, adds 5 to index 0
    // and 5 to index 2. A link to a category mapped to -1 adds nothing and is listed in m_outside.
    for (const LinkRow* pLink : links) {
        if (!Covers(*pLink, strPolId))
            continue;
        const auto found = sectors.find(pLink->m_strCategory);
        if (found == sectors.end())
            continue;  // a link no table shows is no matter of scope (Emissions that reach no table)
        const int nSector = found->second;
        if (nSector < 0) {
            share.m_outside.insert(pLink->m_strCategory);
            continue;
        }
        share.m_counted.insert(pLink->m_strCategory);
        share.m_amounts[0] += dEmission * pLink->m_dContrib;
        share.m_amounts[nSector] += dEmission * pLink->m_dContrib;
    }
    return share;
}

std::string Joined(const std::set<std::string>& items)
{
    std::string strText;
    for (const auto& strItem : items)
        strText += (strText.empty() ? "" : ", ") + strItem;
    return strText;
}

// The unit ratio from a calculation pollutant's unit to a column's unit; none when there is no
// conversion.
std::optional<double> RatioTo(const InventoryData& data, int nFrom, int nTo)
{
    // Only the direction from nFrom to nTo is looked up in UConvert; no inverse is taken. When no
    // row exists, the caller counts the emission as 0.
    if (nFrom == nTo)
        return 1.0;
    const auto found = data.m_ratios.find({nFrom, nTo});
    if (found == data.m_ratios.end())
        return std::nullopt;
    return found->second;
}

CheckSection CrfAgainstNfr(const InventoryData& data)
{
    // Compares the level-1 sector rows of the CRF tables with those of NFR table 1A, gas by gas.
    // Differences explained by the links' scope are listed as expected entries, and what remains
    // becomes a finding.
    CheckSection section;
    section.m_strId = "crfnfr";
    section.m_strTitle = "CRF against NFR";
    section.m_strExplanation =
        "For NOx, CO, NMVOC and SO2: the national total and the energy (1), industry (2) and other (3 to 7) sector "
        "totals of the CRF sector tables 1s to 6s and of the NFR table 1A, side by side. Memo items and other "
        "categories outside sectors 1 to 7 are not counted. CRF values are turned into the unit of the NFR column. "
        "Where the links (SNAP_link, SNAP_to_NFR) bring an activity into one side's national total and not into the "
        "other's (international aviation LTO, domestic cruise, forest fires), the difference is expected and listed "
        "with its amount; what remains beyond it is a finding.";
    CheckTable table{"National and sector totals",
                     {"Gas", "Total", "Unit", "CRF", "NFR", "CRF - NFR", "Expected (scope)", "Unexplained", "Difference %"},
                     {},
                     {}};
    CheckTable scope{"Differences of scope: activities only one side counts in its national total",
                     {"Gas", "Counted by", "Category counted", "Category on the other side", "SNAP", "Amount", "Unit"},
                     {},
                     {}};
    // Without table 1A every gas is skipped below, so the section holds only empty tables.
    const TableData* pNfr = data.Table("1A");
    std::vector<const TableData*> crfTables;
    for (const auto& strId : SubmissionChecks::CrfTables())
        if (const TableData* pCrf = data.Table(strId))
            crfTables.push_back(pCrf);
    const std::map<std::string, int> crfSectors = SectorsOfCategories(crfTables);
    const std::map<std::string, int> nfrSectors =
        pNfr != nullptr ? SectorsOfCategories({pNfr}) : std::map<std::string, int>{};
    std::map<std::string, std::vector<const LinkRow*>> crfLinksOf, nfrLinksOf;
    for (const auto& link : data.m_crfLinks)
        crfLinksOf[link.m_strSnapId].push_back(&link);
    for (const auto& link : data.m_nfrLinks)
        nfrLinksOf[link.m_strSnapId].push_back(&link);

    // Labels for the indices 0 to 3 of the crf, nfr and scope arrays.
    static const char* const totals[] = {"National", "Energy", "Industry", "Other"};
    // The pollutant compared for a gas is the first pol_id in id order whose upper-cased
    // abbreviation is one of the gas's names.
    for (const auto& [strGas, polNames] : ComparedGases()) {
        std::string strPolId;
        for (const auto& [strId, strAbbr] : data.m_polAbbr)
            if (strPolId.empty() && std::find(polNames.begin(), polNames.end(), Upper(strAbbr)) != polNames.end())
                strPolId = strId;
        if (strPolId.empty() || pNfr == nullptr)
            continue;
        const int nNfrColumn = ColumnOf(*pNfr, data.m_nfrPolLinks, strPolId);
        double crf[4] = {0, 0, 0, 0}, nfr[4] = {0, 0, 0, 0};
        bool bCrfColumn = false;
        std::string strUnitProblem;
        // The unit of the NFR column, into which CRF values and both sides' scope amounts are
        // converted. It stays 0 when 1A has no column for the pollutant.
        const int nNfrUnit = nNfrColumn >= 0 ? pNfr->m_columns[static_cast<size_t>(nNfrColumn)].m_nUnit : 0;
        for (const TableData* pCrf : crfTables) {
            const int nColumn = ColumnOf(*pCrf, data.m_crfPolLinks, strPolId);
            if (nColumn < 0)
                continue;
            bCrfColumn = true;
            double dRatio = 1.0;
            const int nUnit = pCrf->m_columns[static_cast<size_t>(nColumn)].m_nUnit;
            // A CRF table whose column unit has no UConvert row to the NFR unit is left out of the
            // totals. strUnitProblem keeps the last such table for the finding.
            if (nNfrColumn >= 0 && nUnit != nNfrUnit) {
                const auto found = data.m_ratios.find({nUnit, nNfrUnit});
                if (found == data.m_ratios.end()) {
                    strUnitProblem = data.Unit(nUnit) + " of table " + pCrf->m_strId;
                    continue;
                }
                dRatio = found->second;
            }
            // Only level-1 sector rows are added, and they hold rolled-up values, so the national
            // total is the sum of sectors 1 to 7 and deeper rows are not counted twice.
            for (size_t k = 0; k < pCrf->m_categories.size(); ++k) {
                const int nSector = SectorOf(pCrf->m_categories[k]);
                if (nSector < 0)
                    continue;
                const double dValue = pCrf->m_values[pCrf->Cell(k, static_cast<size_t>(nColumn))] * dRatio;
                crf[0] += dValue;
                crf[nSector] += dValue;
            }
        }
        if (nNfrColumn < 0 && !bCrfColumn)
            continue;  // a gas neither side reports
        // Exactly one side has a column: the gas cannot be compared, and the missing column is the
        // finding.
        if (nNfrColumn < 0 || !bCrfColumn) {
            section.AddFinding(strGas + ": only " + (bCrfColumn ? "the CRF sector tables have" : "NFR table 1A has") +
                               " a column for pollutant " + strPolId + ".");
            continue;
        }
        if (!strUnitProblem.empty()) {
            section.AddFinding(strGas + ": no unit conversion from " + strUnitProblem + " to " + data.Unit(nNfrUnit) +
                               " of NFR table 1A; that table's values are left out.");
        }
        for (size_t k = 0; k < pNfr->m_categories.size(); ++k) {
            const int nSector = SectorOf(pNfr->m_categories[k]);
            if (nSector < 0)
                continue;
            const double dValue = pNfr->m_values[pNfr->Cell(k, static_cast<size_t>(nNfrColumn))];
            nfr[0] += dValue;
            nfr[nSector] += dValue;
        }

        // Activities that one side counts in its national total and the other does not, each
        // side's own emission in the unit of the NFR column; grouped by the categories involved.
        double crfScope[4] = {0, 0, 0, 0}, nfrScope[4] = {0, 0, 0, 0};
        struct ScopeGroup {
            double m_dAmount = 0.0;
            std::set<std::string> m_snaps;
        };
        // Keyed by whether NFR is the counting side and by the joined category lists, so the SNAP
        // rows that cross the same categories share one group and one expected entry.
        std::map<std::tuple<bool, std::string, std::string>, ScopeGroup> groups;  // (NFR counts, counted, other)
        const PollutantList& crfPollutants = data.m_crf->Lists().m_pollutants;
        const PollutantList& nfrPollutants = data.m_nfr->Lists().m_pollutants;
        const int nCrfPol = crfPollutants.Find(strPolId);
        const int nNfrPol = nfrPollutants.Find(strPolId);
        // The scope analysis needs the pollutant with a result column in both engines; otherwise
        // no scope is subtracted and any difference stays unexplained.
        if (nCrfPol >= 0 && nNfrPol >= 0 && crfPollutants.m_items[static_cast<size_t>(nCrfPol)].m_nColumn >= 0 &&
            nfrPollutants.m_items[static_cast<size_t>(nNfrPol)].m_nColumn >= 0) {
            const Pollutant& crfPol = crfPollutants.m_items[static_cast<size_t>(nCrfPol)];
            const Pollutant& nfrPol = nfrPollutants.m_items[static_cast<size_t>(nNfrPol)];
            const auto dCrfRatio = RatioTo(data, crfPol.m_nUnit, nNfrUnit);
            const auto dNfrRatio = RatioTo(data, nfrPol.m_nUnit, nNfrUnit);
            const std::vector<double> crfOwn = OwnSnapEmissions(*data.m_crf, crfPol.m_nColumn);
            const std::vector<double> nfrOwn = OwnSnapEmissions(*data.m_nfr, nfrPol.m_nColumn);
            const SnapList& crfSnaps = data.m_crf->Lists().m_snaps;
            const SnapList& nfrSnaps = data.m_nfr->Lists().m_snaps;
            // Every SNAP code with a non-zero own emission on at least one side. A code known to
            // only one engine contributes 0 on the other side.
            std::set<std::string> snaps;
            for (int i = 0; i < crfSnaps.Count(); ++i)
                if (!IsZero(crfOwn[static_cast<size_t>(i)]))
                    snaps.insert(crfSnaps.m_items[static_cast<size_t>(i)].m_strSnapId);
            for (int i = 0; i < nfrSnaps.Count(); ++i)
                if (!IsZero(nfrOwn[static_cast<size_t>(i)]))
                    snaps.insert(nfrSnaps.m_items[static_cast<size_t>(i)].m_strSnapId);
            for (const auto& strSnap : snaps) {
                const int nCrf = crfSnaps.Find(strSnap);
                const int nNfr = nfrSnaps.Find(strSnap);
                const double dCrf = nCrf >= 0 && dCrfRatio ? crfOwn[static_cast<size_t>(nCrf)] * *dCrfRatio : 0.0;
                const double dNfr = nNfr >= 0 && dNfrRatio ? nfrOwn[static_cast<size_t>(nNfr)] * *dNfrRatio : 0.0;
                const SideShare crfShare = ShareOf(crfLinksOf[strSnap], strPolId, dCrf, crfSectors);
                const SideShare nfrShare = ShareOf(nfrLinksOf[strSnap], strPolId, dNfr, nfrSectors);
                // A side counts an activity when its links bring a non-zero amount into a category
                // under a sector.
                const bool bCrfCounts = !crfShare.m_counted.empty() && !IsZero(crfShare.m_amounts[0]);
                const bool bNfrCounts = !nfrShare.m_counted.empty() && !IsZero(nfrShare.m_amounts[0]);
                const SideShare& counting = bCrfCounts ? crfShare : nfrShare;
                const SideShare& other = bCrfCounts ? nfrShare : crfShare;
                // Only an activity counted by exactly one side, and linked on the other side to a
                // category outside every sector, is a scope difference. For example, CRF own 8
                // linked to a sector-1 category while the NFR link goes to a memo category adds
                // {8, 8, 0, 0} to crfScope.
                if (bCrfCounts == bNfrCounts || other.m_outside.empty())
                    continue;
                for (int i = 0; i < 4; ++i)
                    (bCrfCounts ? crfScope : nfrScope)[i] += counting.m_amounts[i];
                ScopeGroup& group = groups[{bNfrCounts, Joined(counting.m_counted), Joined(other.m_outside)}];
                group.m_dAmount += counting.m_amounts[0];
                group.m_snaps.insert(strSnap);
            }
        }
        const std::string strUnit = data.Unit(nNfrUnit);
        // std::map orders the keys, so groups counted by CRF come before those counted by NFR,
        // each sorted by category text.
        for (const auto& [key, group] : groups) {
            const auto& [bNfrCounts, strCounted, strOther] = key;
            const char* pszSide = bNfrCounts ? "NFR" : "CRF";
            const char* pszOther = bNfrCounts ? "CRF" : "NFR";
            scope.AddRow({strGas, pszSide, strCounted, strOther, Joined(group.m_snaps), FormatCheckNumber(group.m_dAmount),
                          strUnit});
            section.AddExpected(strGas + ": " + FormatCheckNumber(group.m_dAmount) + " " + strUnit + " in " + pszSide +
                                " " + strCounted + " (inside the " + pszSide + " national total) go to " + pszOther +
                                " " + strOther + " (outside the " + pszOther + " national total): SNAP " +
                                Joined(group.m_snaps) + ".");
        }

        // Compares the totals with each side's scope removed. CRF 100 and NFR 90, with a CRF scope
        // of 8, compare as 92 against 90 and differ: the difference is 10, of which 8 is expected,
        // 2 is unexplained and 11.1 % is shown.
        for (int i = 0; i < 4; ++i) {
            const double dDiff = crf[i] - nfr[i];
            const double dExpected = crfScope[i] - nfrScope[i];
            const bool bDiffers = Differs(crf[i] - crfScope[i], nfr[i] - nfrScope[i]);
            // When the totals agree once the scope is removed, the unexplained column shows 0 even
            // where rounding leaves a small difference.
            const double dUnexplained = bDiffers ? dDiff - dExpected : 0.0;
            table.AddRow({strGas, totals[i], strUnit, FormatCheckNumber(crf[i]), FormatCheckNumber(nfr[i]),
                          FormatCheckNumber(dDiff), FormatCheckNumber(dExpected), FormatCheckNumber(dUnexplained),
                          IsZero(nfr[i]) ? "" : Percent(dDiff / std::fabs(nfr[i]) * 100.0)},
                         bDiffers);
            if (bDiffers)
                section.AddFinding(strGas + ", " + totals[i] + " total: CRF " + FormatCheckNumber(crf[i]) + ", NFR " +
                                   FormatCheckNumber(nfr[i]) + " " + strUnit + " (difference " + FormatCheckNumber(dDiff) +
                                   (IsZero(dExpected) ? "" : ", of which " + FormatCheckNumber(dExpected) + " expected") +
                                   ").");
        }
    }
    section.m_tables.push_back(std::move(table));
    section.m_tables.push_back(std::move(scope));
    return section;
}

CheckSection Completeness(const InventoryData& data)
{
    // Two passes over the converted tables. The first checks each cell's number or notation key;
    // the second checks categories with a rate whose cells show no emission.
    CheckSection section;
    section.m_strId = "completeness";
    section.m_strTitle = "Completeness";
    section.m_strExplanation =
        "Categories with an activity rate but no emission of a gas, although an emission factor of that gas exists "
        "(Emfa_asz or Emfa_lps) for a SNAP activity linked to the category; and cells reported as zero although the "
        "category's rate is not zero. Every cell holds a number or a notation key: cells with neither, IE keys "
        "that do not say where the amount is included, and notation keys of Notation_key on cells that hold a "
        "computed number (the number is reported, the key is not) are findings.";
    CheckTable table{"Gaps", {"Table", "Category", "Rate", "Gas", "Problem", "SNAP with a factor"}, {}, {}};
    CheckTable keys{"Notation keys", {"Table", "Category", "Gas", "Key", "Problem"}, {}, {}};
    for (const auto& t : data.m_tables) {
        for (size_t k = 0; k < t.m_categories.size(); ++k)
            for (size_t j = 0; j < t.m_columns.size(); ++j) {
                const size_t nCell = t.Cell(k, j);
                const std::string& strCategory = t.m_categories[k].m_strId;
                const std::string& strGas = t.m_columns[j].m_strName;
                const CellNotationKey& key = t.m_keys[nCell];
                // A cell with neither a number nor a key would reach the submission empty.
                if (t.m_defined[nCell] == 0 && key.m_strKey.empty()) {
                    keys.AddRow({t.m_strId, strCategory, strGas, "", "neither number nor key"}, true);
                    section.AddFinding("Table " + t.m_strId + ", " + strCategory + ", " + strGas +
                                       ": the cell holds neither a number nor a notation key.");
                } else if (key.m_source == CellNotationKey::Source::User && HasIncludedElsewhere(key.m_strKey) &&
                           key.m_strWhere.find_first_not_of(' ') == std::string::npos) {
                    keys.AddRow({t.m_strId, strCategory, strGas, key.m_strKey, "IE without where"}, true);
                    section.AddFinding("Table " + t.m_strId + ", " + strCategory + ", " + strGas + ": the notation key " +
                                       key.m_strKey + " does not say where the amount is included (included_in of " +
                                       "Notation_key is empty).");
                }
            }
        // Overridden keys come from the form, one per cell where a computed number replaced a
        // Notation_key entry.
        for (const OverriddenNotationKey& overridden : t.m_overriddenKeys) {
            keys.AddRow({t.m_strId, overridden.m_strCategory, overridden.m_strPollutant, overridden.m_strKey,
                         "overridden by " + FormatCheckNumber(overridden.m_dValue)},
                        true);
            section.AddFinding("Table " + t.m_strId + ", " + overridden.m_strCategory + ", " + overridden.m_strPollutant +
                               ": the notation key " + overridden.m_strKey + " of Notation_key is not reported, since "
                               "the cell holds the computed number " + FormatCheckNumber(overridden.m_dValue) + ".");
        }
    }
    for (const auto& t : data.m_tables) {
        // Each table uses its own family's pollutant and SNAP links, since CRF and NFR category
        // ids are matched separately.
        const auto& polLinks = t.m_bNfr ? data.m_nfrPolLinks : data.m_crfPolLinks;
        std::map<std::string, std::vector<const LinkRow*>> linksTo;
        for (const auto& link : t.m_bNfr ? data.m_nfrLinks : data.m_crfLinks)
            linksTo[link.m_strCategory].push_back(&link);
        for (size_t k = 0; k < t.m_categories.size(); ++k) {
            const double dRate = t.m_rates[k];
            // Categories whose rate is zero are not checked for missing emissions.
            if (IsZero(dRate))
                continue;
            const std::string& strCategory = t.m_categories[k].m_strId;
            for (size_t j = 0; j < t.m_columns.size(); ++j) {
                const size_t nCell = t.Cell(k, j);
                const std::string& strGas = t.m_columns[j].m_strName;
                // A defined cell is a finding only when its rolled-up value is zero, because a
                // rate with no emission at all shows there.
                if (t.m_defined[nCell] != 0) {
                    if (!IsZero(t.m_values[nCell]))
                        continue;
                    table.AddRow({t.m_strId, strCategory, FormatCheckNumber(dRate), strGas, "reported as zero", ""}, true);
                    section.m_findings.push_back("Table " + t.m_strId + ", " + strCategory + ", " + strGas +
                                                 ": reported as zero although the rate is " + FormatCheckNumber(dRate) + ".");
                    continue;
                }
                std::string strWith;
                // For an undefined cell, the first pollutant whose link fills this column, and
                // that has a SNAP link into the category with an emission factor in Emfa_asz or
                // Emfa_lps, names the SNAP. Without one the cell is no finding.
                for (const auto& [strPolId, strColumnId] : polLinks) {
                    if (strColumnId != t.m_columns[j].m_strId)
                        continue;
                    for (const LinkRow* pLink : linksTo[strCategory])
                        if (strWith.empty() && Covers(*pLink, strPolId) &&
                            data.m_factors.count({pLink->m_strSnapId, strPolId}) > 0)
                            strWith = pLink->m_strSnapId + " (" + data.Abbr(strPolId) + ")";
                }
                if (strWith.empty())
                    continue;
                table.AddRow({t.m_strId, strCategory, FormatCheckNumber(dRate), strGas, "no emission", strWith}, true);
                section.m_findings.push_back("Table " + t.m_strId + ", " + strCategory + ", " + strGas + ": rate " +
                                             FormatCheckNumber(dRate) + " but no emission, although SNAP " + strWith +
                                             " has an emission factor.");
            }
        }
    }
    section.m_tables.push_back(std::move(table));
    section.m_tables.push_back(std::move(keys));
    return section;
}

// Takes its argument by value and sorts the copy. Values must not be empty: {1, 2, 10, 40} gives
// (2 + 10) / 2 = 6, and {1, 2, 10} gives 2.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The ratio from a unit to kg (directly, or as the inverse of the ratio from kg); none when the
// inventory has no conversion.
std::optional<double> RatioToKg(const InventoryData& data, int nUnit)
{
    // The unit id whose Unidef abbreviation is exactly "kg". The map is ordered, so the lowest
    // such id is used.
    int nKg = -1;
    for (const auto& [nId, strAbbr] : data.m_unitAbbr)
        if (nKg < 0 && strAbbr == "kg")
            nKg = nId;
    if (nKg < 0)
        return std::nullopt;
    if (nUnit == nKg)
        return 1.0;
    if (const auto found = data.m_ratios.find({nUnit, nKg}); found != data.m_ratios.end())
        return found->second;
    // Falls back to the inverse of the kg-to-unit ratio, so a ratio of 0.001 from kg to t gives
    // 1000 from t to kg. A ratio of 0 is not inverted.
    if (const auto found = data.m_ratios.find({nKg, nUnit}); found != data.m_ratios.end() && found->second != 0.0)
        return 1.0 / found->second;
    return std::nullopt;
}

// Implied emission factors of the UNFCCC fuel calculation: emission per TJ of each SNAP
// activity and fuel group, compared within the CRF category the activity is linked to and the
// fuel group (gasoline is not compared with diesel).
CheckSection ImpliedFactors(const InventoryData& data)
{
    CheckSection section;
    section.m_strId = "ief";
    section.m_strTitle = "Implied emission factors";
    section.m_strExplanation =
        "Emission divided by activity rate of every SNAP activity and fuel group of the UNFCCC fuel calculation, in kg "
        "per TJ (in the pollutant's unit per TJ where the inventory has no conversion to kg), grouped by the CRF "
        "category it is linked to and its fuel group. Where a category, fuel group and gas have at least 3 such "
        "factors, a factor more than 10 times above or below their median is a finding.";
    CheckTable perCategory{"Implied emission factors per category, fuel group and gas",
                           {"Category", "Fuel group", "Gas", "Emission", "Activity [TJ]", "Implied factor", "Factor unit"},
                           {},
                           {}};
    CheckTable entries{"Implied emission factors per SNAP activity and fuel group",
                       {"Category", "Fuel group", "Gas", "SNAP", "Activity [TJ]", "Emission", "Implied factor",
                        "Factor unit", "Group median", "Factor / median"},
                       {},
                       {}};
    // Only the fuel calculation is read here: its results are split by fuel group, which the other
    // calculations do not provide.
    const CalculationEngine& engine = *data.m_fuel;
    const ReferenceLists& lists = engine.Lists();
    const CalculationResults& results = engine.Results();
    // Only links into categories that a CRF table shows form groups.
    std::set<std::string> shown;
    for (const auto& t : data.m_tables)
        if (!t.m_bNfr)
            for (const auto& category : t.m_categories)
                shown.insert(category.m_strId);

    struct Entry {
        std::string m_strSnap;
        double m_dActivity;  // TJ
        double m_dEmission;  // in the pollutant's unit
    };
    // (category, fuel group, pol_id) -> entries
    std::map<std::tuple<std::string, std::string, std::string>, std::vector<Entry>> groups;
    const int nGroups = static_cast<int>(lists.m_fuelGroups.size());
    for (const auto& pollutant : lists.m_pollutants.m_items) {
        if (pollutant.m_nSelected == 0 || pollutant.m_nColumn < 0)
            continue;
        // Several link rows from one SNAP code into the same category, for example one row per
        // pollutant, add the activity only once per pollutant.
        std::set<std::tuple<std::string, std::string>> seen;  // (category, snap)
        for (const auto& link : data.m_crfLinks) {
            if (!Covers(link, pollutant.m_strPolId) || shown.count(link.m_strCategory) == 0 ||
                !seen.emplace(link.m_strCategory, link.m_strSnapId).second)
                continue;
            const int nSnap = lists.m_snaps.Find(link.m_strSnapId);
            if (nSnap < 0)
                continue;
            for (int g = 0; g < nGroups; ++g) {
                const double dActivity = results.FuelGroupActivity(nSnap, g);
                // Fuel groups without activity, or without a defined emission of the pollutant,
                // are skipped, so every entry has an activity above 0 and a division by it is
                // defined.
                if (dActivity <= 0.0 || results.FuelGroupDefined(nSnap, pollutant.m_nColumn, g) == 0)
                    continue;
                groups[{link.m_strCategory, lists.m_fuelGroups[static_cast<size_t>(g)], pollutant.m_strPolId}].push_back(
                    {link.m_strSnapId, dActivity / 1000.0, results.FuelGroupEmission(nSnap, pollutant.m_nColumn, g)});
            }
        }
    }
    for (const auto& [key, list] : groups) {
        const auto& [strCategory, strFuel, strPolId] = key;
        const std::string strGas = data.Abbr(strPolId);
        // The group's pol_id always comes from this same list, so Find succeeds.
        const int nUnit = lists.m_pollutants.m_items[static_cast<size_t>(lists.m_pollutants.Find(strPolId))].m_nUnit;
        const std::optional<double> dToKg = RatioToKg(data, nUnit);
        // Without a conversion to kg the factors stay in the pollutant's own unit, and the unit
        // label says so.
        const double dScale = dToKg.value_or(1.0);
        const std::string strFactorUnit = (dToKg ? std::string("kg") : data.Unit(nUnit)) + "/TJ";
        double dEmission = 0.0, dActivity = 0.0;
        std::vector<double> positive;
        for (const auto& entry : list) {
            dEmission += entry.m_dEmission;
            dActivity += entry.m_dActivity;
            // Only positive emissions enter the median, so zero or negative entries cannot pull it
            // down. They are still listed.
            if (entry.m_dEmission > 0.0)
                positive.push_back(entry.m_dEmission * dScale / entry.m_dActivity);
        }
        perCategory.AddRow({strCategory, strFuel, strGas, FormatCheckNumber(dEmission) + " " + data.Unit(nUnit),
                            FormatCheckNumber(dActivity), FormatCheckNumber(dEmission * dScale / dActivity),
                            strFactorUnit});
        // With positive factors {1, 2, 3, 50}, the median is 2.5 and 50 / 2.5 = 20. The entry is
        // flagged when 20 exceeds kIefSpread, provided the group has at least kIefMinimumEntries
        // positive factors.
        const bool bJudged = static_cast<int>(positive.size()) >= SubmissionChecks::kIefMinimumEntries;
        const double dMedian = positive.empty() ? 0.0 : Median(positive);
        for (const auto& entry : list) {
            const double dIef = entry.m_dEmission * dScale / entry.m_dActivity;
            const double dRatio = dMedian > 0.0 ? dIef / dMedian : 0.0;
            const bool bFlagged = bJudged && dMedian > 0.0 && dIef > 0.0 &&
                                  (dRatio > SubmissionChecks::kIefSpread || dRatio < 1.0 / SubmissionChecks::kIefSpread);
            entries.AddRow({strCategory, strFuel, strGas, entry.m_strSnap, FormatCheckNumber(entry.m_dActivity),
                            FormatCheckNumber(entry.m_dEmission), FormatCheckNumber(dIef), strFactorUnit,
                            bJudged ? FormatCheckNumber(dMedian) : "", bJudged ? FormatCheckNumber(dRatio) : ""},
                           bFlagged);
            if (bFlagged)
                section.AddFinding("Category " + strCategory + ", fuel group " + strFuel + ", " + strGas + ": SNAP " +
                                   entry.m_strSnap + " has an implied factor of " + FormatCheckNumber(dIef) + " " +
                                   strFactorUnit + ", " + FormatCheckNumber(dRatio) + " times the group's median " +
                                   FormatCheckNumber(dMedian) + ".");
        }
    }
    section.m_tables = {std::move(perCategory), std::move(entries)};
    return section;
}

// What each category of one side (CRF or NFR) brings itself: its rate and its own value of
// each gas (without its sub-categories), with the tables that show them.
struct CategoryOwn {
    // Taken from the first table that gives the category a non-zero rate; m_rateTables names that
    // table.
    double m_dRate = 0.0;
    // Keyed by column name, so equal gas columns of several tables of one side are added together.
    std::map<std::string, double> m_gases;
    std::map<std::string, std::set<std::string>> m_tablesOf;  // gas -> tables
    std::map<std::string, std::set<std::string>> m_columnsOf; // gas -> column ids
    std::set<std::string> m_rateTables;
};

std::map<std::pair<bool, std::string>, CategoryOwn> OwnValues(const InventoryData& data)
{
    std::map<std::pair<bool, std::string>, CategoryOwn> own;
    for (const auto& t : data.m_tables) {
        for (size_t k = 0; k < t.m_categories.size(); ++k) {
            // The key pairs the family with the category id, so a CRF category and an NFR category
            // with the same id stay apart.
            CategoryOwn& category = own[{t.m_bNfr, t.m_categories[k].m_strId}];
            // The NFR tables share their categories and rates: a rate counts once.
            if (!IsZero(t.m_rates[k]) && category.m_rateTables.empty()) {
                category.m_dRate = t.m_rates[k];
                category.m_rateTables.insert(t.m_strId);
            }
            for (size_t j = 0; j < t.m_columns.size(); ++j) {
                // Own values are used, so a change shows only at the category whose own activities
                // changed and not again at every parent.
                const double dValue = t.m_own[t.Cell(k, j)];
                if (IsZero(dValue))
                    continue;
                category.m_gases[t.m_columns[j].m_strName] += dValue;
                category.m_tablesOf[t.m_columns[j].m_strName].insert(t.m_strId);
                category.m_columnsOf[t.m_columns[j].m_strName].insert(t.m_columns[j].m_strId);
            }
        }
    }
    return own;
}

// Whether a link of a SNAP code brings an activity's SNAP code: the same code, or a code of
// its sub-sector or sector ("020200" brings "020202").
bool SnapCovers(const std::string& strLinked, const std::string& strActivity)
{
    // Trailing "00" pairs are stripped, so "020200" becomes "0202" and brings "020202". A code
    // with no trailing "00" brings only itself, and "000000" strips to nothing and brings only
    // itself.
    if (strLinked == strActivity)
        return true;
    std::string strPrefix = strLinked;
    while (strPrefix.size() >= 2 && strPrefix.compare(strPrefix.size() - 2, 2, "00") == 0)
        strPrefix.erase(strPrefix.size() - 2);
    return strPrefix.size() < strLinked.size() && !strPrefix.empty() && strActivity.rfind(strPrefix, 0) == 0;
}

// Traces a changed value of a category back to the inputs of its activities: the activities
// whose rates or factors (of the category's pollutants) differ between the two inventories.
class ChangeCauses {
public:
    // Built once per comparison. It records which activity inputs differ between the inventories,
    // so Of only needs to match them against a category's links.
    ChangeCauses(const InventoryData& now, const InventoryData& before) : m_now(now)
    {
        // Collects every key whose text differs, and every key present in only one of the two
        // maps.
        auto changed = [](const auto& a, const auto& b, auto& out) {
            for (const auto& [key, strValue] : a) {
                const auto found = b.find(key);
                if (found == b.end() || found->second != strValue)
                    out.insert(key);
            }
            for (const auto& [key, strValue] : b)
                if (a.find(key) == a.end())
                    out.insert(key);
        };
        changed(now.m_rateInputs, before.m_rateInputs, m_rates);
        changed(now.m_factorInputs, before.m_factorInputs, m_factors);
        // Factor keys and SNAP codes from both inventories, so an activity that exists in only one
        // inventory can still be traced. emplace keeps the current inventory's SNAP code when both
        // have one.
        for (const auto* pData : {&now, &before}) {
            for (const auto& [key, strValue] : pData->m_factorInputs)
                m_withFactor.insert(key);
            for (const auto& [strKey, strSnap] : pData->m_snapOfActivity)
                m_snapOf.emplace(strKey, strSnap);
        }
    }

    // "activity rate", "emission factor", "reported emission" or several of them; what the
    // inputs do not explain (links, units) is named as such.
    std::string Of(bool bNfr, const std::string& strCategory, const std::set<std::string>& columnIds) const
    {
        // The category's pollutants are those whose pollutant links fill one of the given columns
        // in the current inventory.
        std::set<std::string> pollutants;
        for (const auto& [strPolId, strColumn] : bNfr ? m_now.m_nfrPolLinks : m_now.m_crfPolLinks)
            if (columnIds.count(strColumn) > 0)
                pollutants.insert(strPolId);
        std::vector<const LinkRow*> links;
        for (const auto& link : bNfr ? m_now.m_nfrLinks : m_now.m_crfLinks)
            if (link.m_strCategory == strCategory)
                links.push_back(&link);
        // An activity brings a pollutant into the category when its SNAP is known and some link of
        // the category covers both the pollutant and the activity's SNAP code.
        auto brings = [&](const std::string& strActivity, const std::string& strPolId) {
            const auto snap = m_snapOf.find(strActivity);
            if (snap == m_snapOf.end() || pollutants.count(strPolId) == 0)
                return false;
            for (const LinkRow* pLink : links)
                if (Covers(*pLink, strPolId) && SnapCovers(pLink->m_strSnapId, snap->second))
                    return true;
            return false;
        };
        bool bRate = false, bFactor = false, bDirect = false;
        // A changed rate counts only for an activity that has a factor of one of the category's
        // pollutants; a rate without a factor changes no emission.
        for (const auto& strActivity : m_rates)
            for (const auto& strPolId : pollutants)
                bRate = bRate || (m_withFactor.count({strActivity, strPolId}) > 0 && brings(strActivity, strPolId));
        for (const auto& [strActivity, strPolId] : m_factors) {
            if (!brings(strActivity, strPolId))
                continue;
            (strActivity.rfind("D ", 0) == 0 ? bDirect : bFactor) = true;
        }
        std::vector<std::string> causes;
        if (bRate)
            causes.push_back("activity rate");
        if (bFactor)
            causes.push_back("emission factor");
        if (bDirect)
            causes.push_back("reported emission");
        if (causes.empty())
            return "root data (no rate or factor of its activities changed)";
        // Three causes read "activity rate, emission factor and reported emission"; two are joined
        // with " and ".
        std::string strCause = causes[0];
        for (size_t i = 1; i < causes.size(); ++i)
            strCause += (i + 1 == causes.size() ? " and " : ", ") + causes[i];
        return strCause;
    }

private:
    const InventoryData& m_now;
    std::set<std::string> m_rates;
    std::set<std::pair<std::string, std::string>> m_factors;
    std::set<std::pair<std::string, std::string>> m_withFactor;
    std::map<std::string, std::string> m_snapOf;
};

// The note of a change: "appears", "disappears", "sign changed", "over N %", or empty for a
// change within the threshold; strPercent gets the change in %.
std::string ChangeNote(double dBefore, double dNow, double dThreshold, std::string& strPercent)
{
    // The tests run in order. A zero before means "appears" even when the value now is also zero,
    // and a zero now means "disappears" at -100 %.
    strPercent.clear();
    if (IsZero(dBefore))
        return "appears";
    if (IsZero(dNow)) {
        strPercent = Percent(-100.0);
        return "disappears";
    }
    // Measured against the magnitude of the old value. From 10 to 13 gives 30.0 %, which is "over
    // 20 %" for a threshold of 20; from -4 to 2 gives 150.0 % and "sign changed".
    const double dPercent = (dNow - dBefore) / std::fabs(dBefore) * 100.0;
    strPercent = Percent(dPercent);
    if ((dNow < 0.0) != (dBefore < 0.0))
        return "sign changed";
    if (std::fabs(dPercent) > dThreshold)
        return "over " + FormatCheckNumber(dThreshold) + " %";
    return {};
}

CheckSection Changes(const InventoryData& current, const InventoryData& previous, double dThreshold)
{
    CheckSection section;
    section.m_strId = "changes";
    section.m_strTitle = "Changes against the previous inventory";
    section.m_strExplanation =
        "The value each category brings itself (without its sub-categories) per gas, and its rate, against the same "
        "tables of the previous inventory: once per category and gas, with its cause: the activity rates or the "
        "emission factors (As_rates, Lps_rates; Emfa_asz, Emfa_as, Emfa_lps, and Lps_act_emis for reported emissions) "
        "of the activities linked to the category that differ between the two inventories, or both. A change of a gas of more than the threshold, a value that appears or "
        "disappears and a change of sign are findings; a rate that changes so while no gas of its category does is "
        "a finding of its own.";
    CheckTable table{"Changed values",
                     {"Tables", "Category", "Gas", "Previous", "Current", "Change", "Change %", "Rate change %", "Cause",
                      "Note"},
                     {},
                     {}};
    CheckChart chart{"Largest changes against the previous inventory (%)", {}};
    // Own values of both inventories, keyed by family and category. A category present in only one
    // of them is compared against an empty CategoryOwn.
    const auto now = OwnValues(current);
    const auto before = OwnValues(previous);
    const ChangeCauses causes(current, previous);
    std::set<std::pair<bool, std::string>> categories;
    for (const auto& [key, values] : now)
        categories.insert(key);
    for (const auto& [key, values] : before)
        categories.insert(key);
    std::vector<std::pair<double, std::string>> largest;
    const CategoryOwn none;
    auto joined = [](const std::set<std::string>& a, const std::set<std::string>& b) {
        std::set<std::string> all = a;
        all.insert(b.begin(), b.end());
        return Joined(all);
    };
    for (const auto& key : categories) {
        const auto itNow = now.find(key);
        const auto itBefore = before.find(key);
        const CategoryOwn& n = itNow == now.end() ? none : itNow->second;
        const CategoryOwn& b = itBefore == before.end() ? none : itBefore->second;
        const std::string& strCategory = key.second;
        std::string strRatePercent;
        // The rate note is computed before the gases; the rate's percent is kept only when the
        // rates actually differ.
        const std::string strRateNote = ChangeNote(b.m_dRate, n.m_dRate, dThreshold, strRatePercent);
        const bool bRateChanged = Differs(n.m_dRate, b.m_dRate);
        if (!bRateChanged)
            strRatePercent.clear();
        std::set<std::string> gases;
        for (const auto& [strGas, dValue] : n.m_gases)
            gases.insert(strGas);
        for (const auto& [strGas, dValue] : b.m_gases)
            gases.insert(strGas);
        bool bGasFinding = false;
        for (const auto& strGas : gases) {
            const auto gasNow = n.m_gases.find(strGas);
            const auto gasBefore = b.m_gases.find(strGas);
            const double dNow = gasNow == n.m_gases.end() ? 0.0 : gasNow->second;
            const double dBefore = gasBefore == b.m_gases.end() ? 0.0 : gasBefore->second;
            // Gases whose values agree within Differs get no row and add nothing to the chart.
            if (!Differs(dNow, dBefore))
                continue;
            const auto tablesNow = n.m_tablesOf.find(strGas);
            const auto tablesBefore = b.m_tablesOf.find(strGas);
            const std::string strTables = joined(tablesNow == n.m_tablesOf.end() ? std::set<std::string>{} : tablesNow->second,
                                                 tablesBefore == b.m_tablesOf.end() ? std::set<std::string>{}
                                                                                     : tablesBefore->second);
            std::string strPercent;
            const std::string strNote = ChangeNote(dBefore, dNow, dThreshold, strPercent);
            // The column ids of both inventories are passed, so a gas whose column moved between
            // them is still traced through either id.
            std::set<std::string> columnIds;
            for (const CategoryOwn* pOwn : {&n, &b})
                if (const auto found = pOwn->m_columnsOf.find(strGas); found != pOwn->m_columnsOf.end())
                    columnIds.insert(found->second.begin(), found->second.end());
            const std::string strCause = causes.Of(key.first, strCategory, columnIds);
            const bool bFlagged = !strNote.empty();
            table.AddRow({strTables, strCategory, strGas, FormatCheckNumber(dBefore), FormatCheckNumber(dNow),
                          FormatCheckNumber(dNow - dBefore), strPercent, strRatePercent, strCause, strNote},
                         bFlagged);
            if (bFlagged) {
                bGasFinding = true;
                std::string strRate;
                // The old and new rate appear in the finding only when the activity rate is the
                // first named cause and the rate did change.
                if (strCause.rfind("activity rate", 0) == 0 && bRateChanged)
                    strRate = " (rate " + FormatCheckNumber(b.m_dRate) + " -> " + FormatCheckNumber(n.m_dRate) +
                              (strRatePercent.empty() ? "" : ", " + strRatePercent) + ")";
                section.AddFinding("Table " + strTables + ", " + strCategory + ", " + strGas + ": " +
                                   FormatCheckNumber(dBefore) + " -> " + FormatCheckNumber(dNow) +
                                   (strPercent.empty() ? "" : " (" + strPercent + ")") + ", " + strNote +
                                   "; changed by the " + strCause + strRate + ".");
            }
            // A gas that appears counts as +100 % in the chart, since no percent exists for a zero
            // start.
            largest.emplace_back(!IsZero(dBefore) ? (dNow - dBefore) / std::fabs(dBefore) * 100.0 : 100.0,
                                 strTables + " " + strCategory + " " + strGas);
        }
        if (!bRateChanged)
            continue;
        const std::string strTables = joined(n.m_rateTables, b.m_rateTables);
        // A rate change is a finding on its own only when no gas of the category was flagged,
        // since otherwise the gas finding already names the rate.
        const bool bRateFinding = !strRateNote.empty() && !bGasFinding;
        table.AddRow({strTables, strCategory, "Rate", FormatCheckNumber(b.m_dRate), FormatCheckNumber(n.m_dRate),
                      FormatCheckNumber(n.m_dRate - b.m_dRate), strRatePercent, strRatePercent, "", strRateNote},
                     bRateFinding);
        if (bRateFinding)
            section.AddFinding("Table " + strTables + ", " + strCategory + ", Rate: " + FormatCheckNumber(b.m_dRate) +
                               " -> " + FormatCheckNumber(n.m_dRate) +
                               (strRatePercent.empty() ? "" : " (" + strRatePercent + ")") + ", " + strRateNote +
                               ", while no gas of the category changes so.");
    }
    // The largest changes in magnitude come first. The stable sort keeps the order of categories
    // and gases among ties, and at most 15 bars are drawn.
    std::stable_sort(largest.begin(), largest.end(),
                     [](const auto& a, const auto& b) { return std::fabs(a.first) > std::fabs(b.first); });
    for (size_t i = 0; i < largest.size() && i < 15; ++i)
        chart.m_bars.emplace_back(largest[i].second, largest[i].first);
    section.m_tables.push_back(std::move(table));
    if (!chart.m_bars.empty())
        section.m_charts.push_back(std::move(chart));
    return section;
}

// Bar charts of the largest categories per gas: the CRF sector tables together, and NFR table 1A.
CheckSection LargestCategories(const InventoryData& data)
{
    CheckSection section;
    section.m_strId = "largest";
    section.m_strTitle = "Largest categories";
    section.m_strExplanation =
        "The ten categories with the largest values of their own (without their sub-categories) per gas, in the CRF "
        "sector tables and in NFR table 1A.";
    std::map<std::string, std::vector<std::pair<double, std::string>>> perGas;
    std::vector<std::string> order;
    for (const auto& t : data.m_tables) {
        // The memo table "1sM" and NFR table "1B" are left out of the charts.
        if (t.m_strId == "1sM" || t.m_strId == "1B")
            continue;
        for (size_t j = 0; j < t.m_columns.size(); ++j) {
            // The title joins family, gas name and unit, so columns of equal name and unit from
            // several tables share one chart. A category can then appear more than once among the
            // bars.
            const std::string strTitle = std::string(t.m_bNfr ? "NFR " : "CRF ") + t.m_columns[j].m_strName + " [" +
                                         data.Unit(t.m_columns[j].m_nUnit) + "]";
            if (perGas.find(strTitle) == perGas.end())
                order.push_back(strTitle);
            auto& values = perGas[strTitle];
            for (size_t k = 0; k < t.m_categories.size(); ++k) {
                const double dValue = t.m_own[t.Cell(k, j)];
                if (!IsZero(dValue))
                    values.emplace_back(dValue, t.m_categories[k].m_strId);
            }
        }
    }
    for (const auto& strTitle : order) {
        auto values = perGas[strTitle];
        if (values.empty())
            continue;
        // Charts follow the order in which titles were first met. Bars are the ten largest own
        // values by magnitude, so large negative values rank as well.
        std::stable_sort(values.begin(), values.end(),
                         [](const auto& a, const auto& b) { return std::fabs(a.first) > std::fabs(b.first); });
        CheckChart chart{strTitle, {}};
        for (size_t i = 0; i < values.size() && i < 10; ++i)
            chart.m_bars.emplace_back(values[i].second, values[i].first);
        section.m_charts.push_back(std::move(chart));
    }
    return section;
}

// The report's section "Submission files", added at the end if it is not there yet.
CheckSection& FilesSectionOf(SubmissionCheckReport& report)
{
    // Returns a reference into report.m_sections. It stays valid only until another section is
    // added, which is why Run passes it straight to AddCrfXmlGaps.
    for (auto& section : report.m_sections)
        if (section.m_strId == kSubmissionFilesId)
            return section;
    report.m_sections.push_back(SubmissionFilesSection());
    return report.m_sections.back();
}

// The values of the NFR tables that reach no cell of the NFR workbook, as the fill lists them.
void AddNfrWorkbookGaps(SubmissionCheckReport& report, const InventoryData& data, CMDaoDatabase& auxDb,
                        CMDaoDatabase& inventoryDb, const std::string& strProgramDir, UserInteraction& ui)
{
    CheckSection& section = FilesSectionOf(report);
    // A separate wrapper: the questions of the workbook's conversions are answered Yes but are not
    // listed in the report.
    ConversionInteraction conversionUi(ui);
    std::vector<UnmappedNfrValue> gaps;
    std::string strFailure;
    // A failure adds one finding, and the gaps found before it are still listed.
    if (!NfrWorkbookGaps(SourceOf(*data.m_nfr), auxDb, inventoryDb, strProgramDir, conversionUi, gaps, strFailure))
        section.m_findings.push_back("NFR workbook: " + strFailure);
    CheckTable table{"NFR table values without a cell in the NFR workbook", {"Table", "Row", "Column", "Value"}, {}, {}};
    for (const UnmappedNfrValue& gap : gaps) {
        table.AddRow({gap.m_strTable, gap.m_strCode, gap.m_strColumn, FormatCheckNumber(gap.m_dValue)}, true);
        section.m_findings.push_back(UnmappedNfrValueText(gap) + " reaches no cell of the NFR workbook (no NFR_Excel mapping).");
    }
    section.m_tables.push_back(std::move(table));
}

// CRF XML: every CRF table converted from the UNFCCC calculation, and each value that no
// record of the table's CRF XML export carries (CrfXmlGaps), with the table, category and column.
void AddCrfXmlGaps(CheckSection& section, CMDaoDatabase& auxDb, CMDaoDatabase& inventoryDb,
                   const CalculationEngine& crf, const std::string& strProgramDir, UserInteraction& ui)
{
    section.m_strExplanation +=
        " CRF XML: every CRF table is converted; a value of a category (without its sub-categories) that no "
        "XML_variable_and_unit row of its table names is exported by no record and is a finding.";
    CheckTable table{"CRF table values without a CRF XML variable", {"Table", "Category", "Column", "Value"}, {}, {}};
    ConversionInteraction conversionUi(ui);
    // The CRF tables the root data gives categories to.
    std::set<std::string> present;
    // The CRF table ids that Unfccc_table gives categories to, upper-cased for comparison. If this
    // read fails the set stays empty, so no table is converted and only the failure is reported.
    try {
        CMDaoRecordset rs(auxDb);
        rs.Open("SELECT DISTINCT table_id FROM Unfccc_table");
        for (; !rs.IsEOF(); rs.MoveNext())
            present.insert(Upper(FieldText(rs, 0)));
    } catch (const CMDaoException& e) {
        section.m_findings.push_back("CRF XML: the CRF tables could not be read: " + e.m_strMessage);
    }
    for (const auto& strId : CrfTableIds()) {
        if (present.count(Upper(strId)) == 0)
            continue;
        // Each table is converted afresh from the UNFCCC engine, separately from the tables
        // Compute keeps. The ids come from CrfTableIds rather than CrfTables.
        CFMPTABLE form(SourceOf(crf), strId, auxDb, inventoryDb, strProgramDir, conversionUi);
        form.m_bAutoRun = false;
        try {
            // A table that fails to convert, or whose variables cannot be read, becomes one
            // finding, and the remaining tables are still checked.
            if (!form.InitForm() || !form.Calculate()) {
                section.m_findings.push_back("CRF XML: table " + strId +
                                             " could not be converted; its values were not compared with the CRF XML "
                                             "variables.");
                continue;
            }
            for (const auto& gap : CrfXmlGaps(auxDb, form)) {
                table.AddRow({gap.m_strTable, gap.m_strCategory, gap.m_strColumn, FormatCheckNumber(gap.m_dValue)}, true);
                section.m_findings.push_back("CRF XML: table " + gap.m_strTable + ", " + gap.m_strCategory + ", " +
                                             gap.m_strColumn + ": " + FormatCheckNumber(gap.m_dValue) +
                                             " has no CRF XML variable and is not exported.");
            }
        } catch (const CMDaoException& e) {
            section.m_findings.push_back("CRF XML: the variables of table " + strId + " could not be read: " +
                                         e.m_strMessage);
        }
    }
    section.m_tables.push_back(std::move(table));
}

}  // namespace

SubmissionCheckReport SubmissionChecks::Run(const CheckedInventory& inventory, const CheckedInventory* pPrevious,
                                            double dThresholdPercent)
{
    SubmissionCheckReport report;
    report.m_strInventory = inventory.m_strPath;
    report.m_strYear = inventory.m_strYear;
    report.m_dThreshold = dThresholdPercent;
    InventoryData current;
    // Each inventory is read in one state, with one state of the root data.
    std::optional<ReadSnapshot> snapshot;
    // The snapshot holds the root database, the inventory and, when given, the previous inventory.
    // It lives until Run returns, so every read of both Compute calls sees one state; the entry is
    // null when there is no previous inventory.
    try {
        snapshot.emplace(std::initializer_list<CMDaoDatabase*>{&m_auxDb, &inventory.m_db,
                                                               pPrevious != nullptr ? &pPrevious->m_db : nullptr});
    } catch (const CMDaoException& e) {
        report.m_strFailure = e.m_strMessage;
        report.m_bFailed = true;
        return report;
    }
    // A failed calculation or conversion returns a report with no sections, marked failed so that
    // ExitStatus gives 2.
    if (!Compute(inventory.m_db, current, report.m_strFailure)) {
        report.m_bFailed = true;
        return report;
    }
    // The section order is fixed here and is the order in which the report lists the sections.
    report.m_sections.push_back(UnlinkedEmissions(current));
    report.m_sections.push_back(InventoryValues(current, inventory.m_strYear));
    report.m_sections.push_back(GwpValues(current));
    CheckSection files = SubmissionFilesSection();
    AddIgnoredAreaRates(files, current);
    report.m_sections.push_back(std::move(files));
    report.m_sections.push_back(CrfAgainstNfr(current));
    report.m_sections.push_back(Completeness(current));
    report.m_sections.push_back(ImpliedFactors(current));
    // Both file checks add to the "Submission files" section pushed above, which FilesSectionOf
    // finds by its id.
    AddNfrWorkbookGaps(report, current, m_auxDb, inventory.m_db, m_strProgramDir, m_ui);
    AddCrfXmlGaps(FilesSectionOf(report), m_auxDb, inventory.m_db, *current.m_crf, m_strProgramDir, m_ui);
    if (pPrevious != nullptr) {
        report.m_strPrevious = pPrevious->m_strPath;
        report.m_strPreviousYear = pPrevious->m_strYear;
        InventoryData previous;
        // A failure of the previous inventory keeps the sections already built, but marks the
        // whole report failed with the reason prefixed.
        if (!Compute(pPrevious->m_db, previous, report.m_strFailure)) {
            report.m_strFailure = "Previous inventory: " + report.m_strFailure;
            report.m_bFailed = true;
            return report;
        }
        report.m_sections.push_back(Changes(current, previous, dThresholdPercent));
    }
    // Added last, after the optional comparison, and only for the current inventory.
    report.m_sections.push_back(LargestCategories(current));
    return report;
}
