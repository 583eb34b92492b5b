/*
 * Builds the CRF (VESK) and NFR category tables, where SNAP links and pollutant links route each
 * SNAP's emissions into a category row and pollutant column. LoadTable reads the pollutant columns
 * and builds the grid titles. Calculate then runs Convert, which reads the categories, user
 * notation keys and both kinds of links and makes MainPass over the SNAPs. RollUp follows and adds
 * child rows into their parents level by level, then AssignNotationKeys fills empty cells and
 * FillGrid shows the result. Convert needs the m_columns that LoadTable filled.
 */
#include "CategoryTables.h"

#include <map>
#include <set>

#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CalculationResults.h"
#include "FieldValues.h"
#include "InventoryStrings.h"
#include "Provenance.h"
#include "TextCase.h"
#include "UserInteraction.h"

const std::vector<std::string>& CrfTableIds()
{
    // Built once on first call and returned by reference.
    static const std::vector<std::string> ids{"1s", "1sM", "1As", "1Bs", "1B1", "1B2", "2", "2s",
                                              "2IIs1", "2IIs2", "2IA-G", "2IICE", "3s", "3A-D", "4s",
                                              "4A", "4Ba", "4Bb", "5s", "6s", "6A", "6B", "6C"};
    return ids;
}

bool UsesSecondPollutantLinks(const std::string& strTableId)
{
    // These three CRF tables read the koef=2 rows of Pol_link instead of the koef=1 rows.
    return strTableId == "2IIs1" || strTableId == "2IIs2" || strTableId == "2IICE";
}

std::vector<PollutantColumn> ReadPollutantColumns(CMDaoDatabase& auxDb, bool bNfr, const std::string& strTableId)
{
    std::vector<PollutantColumn> columns;
    CMDaoRecordset rs(auxDb);
    // Both queries return the same five fields: id, name, pollutant unit, CO2-equivalent flag and
    // the unit set for this table.
    if (!bNfr)
        rs.Open("SELECT a.vesk_pol_id,a.vesk_pol_name,a.uni_id,b.fl_ceq,b.uni_id FROM VESK_pol a,Pol_table b"
                " WHERE a.vesk_pol_id=b.vesk_pol_id AND table_id=? ORDER BY a.order_pol",
                {strTableId});
    else
        rs.Open("SELECT a.nfr_pol_id,a.nfr_pol_name,a.uni_id,b.fl_ceq,b.uni_id FROM NFR_pol a,NFR_pol_table b"
                " WHERE a.nfr_pol_id=b.nfr_pol_id AND table_id=? ORDER BY a.order_pol",
                {strTableId});
    for (; !rs.IsEOF(); rs.MoveNext()) {
        PollutantColumn column;
        column.m_strId = FieldText(rs, 0);
        column.m_strName = FieldText(rs, 1);
        column.m_nUnit = FieldInt(rs, 2);
        const int nTableUnit = FieldInt(rs, 4);
        // A positive table unit overrides the pollutant's own unit; 0 or less keeps it.
        if (nTableUnit > 0)
            column.m_nUnit = nTableUnit;
        // Only CRF columns flagged Y hold CO2 equivalents; NFR columns never do.
        column.m_nCeq = !bNfr && FieldText(rs, 3) == "Y" ? 1 : 0;
        columns.push_back(column);
    }
    return columns;
}

std::vector<SnapLinkRow> ReadSnapLinks(CMDaoDatabase& auxDb, bool bNfr, const SnapList& snaps,
                                       const std::vector<CategoryRow>& categories, CalculationLog& log)
{
    std::vector<SnapLinkRow> links;
    std::map<std::string, int> categoryIndex;
    for (size_t i = categories.size(); i-- > 0;)
        categoryIndex[categories[i].m_strId] = static_cast<int>(i);  // the first of equal ids wins
    const int nCategories = static_cast<int>(categories.size());

    CMDaoRecordset rs(auxDb);
    // Both queries are ordered by snap_id because MainPass walks the links with a single cursor;
    // NFR links have no contribution field.
    if (!bNfr)
        rs.Open("SELECT a.snap_id,a.pol_id,a.vesk_id,a.contrib FROM SNAP_link a ORDER BY a.snap_id");
    else
        rs.Open("SELECT a.snap_id,a.pol_id,a.nfr_id FROM SNAP_to_NFR a ORDER BY a.snap_id");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        SnapLinkRow link;
        link.m_strSnapId = FieldText(rs, 0);
        if (snaps.Find(link.m_strSnapId) < 0) {
            log.Write("Unknown SNAP " + link.m_strSnapId + " in Snap_link. Probably database with old SNAP definition.\n");
            continue;
        }
        link.m_strPolId = FieldText(rs, 1);
        link.m_strCategoryId = FieldText(rs, 2);
        // An empty category id becomes -1, which MainPass treats as a link that loses emissions.
        // An unknown id becomes nCategories, one past the last row, which MainPass and
        // AssignNotationKeys skip; only NFR logs it.
        if (link.m_strCategoryId.empty()) {
            link.m_nCategory = -1;
        } else {
            const auto found = categoryIndex.find(link.m_strCategoryId);
            link.m_nCategory = found == categoryIndex.end() ? nCategories : found->second;
            if (found == categoryIndex.end() && bNfr)
                log.Write("Unknown VESK " + link.m_strCategoryId + " in Snap_link.\n");
        }
        // NFR links always pass the whole emission; a CRF link carries its own share, so contrib
        // 0.5 halves the emission.
        link.m_dContrib = bNfr ? 1.0 : FieldDouble(rs, 3);
        links.push_back(link);
    }
    return links;
}

bool ReadPollutantLinks(TableFormBase& form, CMDaoDatabase& auxDb, const std::string& strSql,
                        const PollutantList& pollutants, const std::vector<PollutantColumn>& columns,
                        CalculationLog* pLog, std::vector<PollutantLinkRow>& links)
{
    links.clear();
    std::vector<std::pair<std::string, std::string>> rows;
    {
        CMDaoRecordset rs(auxDb);
        rs.Open(strSql);
        for (; !rs.IsEOF(); rs.MoveNext())
            rows.emplace_back(FieldText(rs, 0), FieldText(rs, 1));
    }
    for (const auto& [strPolId, strColumnId] : rows) {
        const int nPollutant = pollutants.Find(strPolId);
        // A pollutant missing from the list or not selected is logged as unknown and skipped.
        if (nPollutant < 0 || !pollutants.m_items[static_cast<size_t>(nPollutant)].m_nSelected) {
            if (pLog != nullptr)
                pLog->Write("Unknown Pollutant " + strPolId + " in Pol_link.\n");
            continue;
        }
        int nColumn = -1;
        // Linear search by column id; a link to a column this table lacks is skipped without a log
        // entry.
        for (size_t j = 0; j < columns.size(); ++j)
            if (columns[j].m_strId == strColumnId) {
                nColumn = static_cast<int>(j);
                break;
            }
        if (nColumn < 0)
            continue;
        const Pollutant& pollutant = pollutants.m_items[static_cast<size_t>(nPollutant)];
        PollutantLinkRow link;
        link.m_strPolId = strPolId;
        // m_nPollutant is the pollutant's column in the results, used with Emission and Defined;
        // m_nColumn indexes this table's columns.
        link.m_nPollutant = pollutant.m_nColumn;
        link.m_nColumn = nColumn;
        link.m_nCeq = columns[static_cast<size_t>(nColumn)].m_nCeq;
        link.m_dCeq = pollutant.m_dCeq;
        // The factor belongs to the link: one pollutant may feed columns of different units.
        const int nColumnUnit = columns[static_cast<size_t>(nColumn)].m_nUnit;
        // With equal units the link keeps its default factor. Otherwise ConvertTableUnit sets
        // m_dConvFactor, and a refusal returns false with links only partly filled.
        if (pollutant.m_nUnit != nColumnUnit) {
            if (!form.ConvertTableUnit(pollutant.m_nUnit, nColumnUnit, "Pollutant " + strPolId + ". For reporting unit:",
                                       "Emission will be lost."))
                return false;
            link.m_dUnitFactor = form.m_dConvFactor;
        }
        links.push_back(link);
    }
    return true;
}

std::string LinkText(bool bNfr, const SnapLinkRow& link, const PollutantLinkRow& polLink, const std::string& strColumnId,
                     bool bCeq)
{
    // Parts are appended only when they add information: the SNAP link's pollutant if it has one,
    // the contribution for CRF, the unit factor when it is not 1, and the CO2 equivalent when
    // bCeq.
    std::string strText = std::string(bNfr ? "SNAP_to_NFR " : "SNAP_link ") + link.m_strSnapId + " -> " +
                          link.m_strCategoryId;
    if (!link.m_strPolId.empty())
        strText += " for pollutant " + link.m_strPolId;
    if (!bNfr)
        strText += ", contribution " + ProvenanceNumber(link.m_dContrib);
    strText += std::string(bNfr ? "; NFR_Pol_link " : "; Pol_link ") + polLink.m_strPolId + " -> " + strColumnId;
    if (polLink.m_dUnitFactor != 1.0)
        strText += ", unit factor " + ProvenanceNumber(polLink.m_dUnitFactor);
    if (bCeq)
        strText += ", CO2 eq. " + ProvenanceNumber(polLink.m_dCeq);
    return strText;
}

void RollUpLevels(const std::vector<CategoryRow>& categories, int nTop, bool bAnyLowerLevel,
                  const std::function<void(int nChild, int nParent)>& add)
{
    // Levels run from nTop down to 1, so a row already holds its children's totals before it is
    // added into its own parent and sums cascade upward. Rows of level 0 or deeper than nTop are
    // never added anywhere.
    for (int q = nTop; q >= 1; --q) {
        int nParent = -1;
        for (size_t i = 0; i < categories.size(); ++i) {
            const int nLevel = categories[i].m_nLevel;
            // NFR mode takes the nearest earlier row of any lower level as parent. CRF mode needs
            // a row exactly one level up and drops it once a row of a still lower level appears.
            // Example with levels 1, 3: at q=3, NFR adds row 1 into row 0, while CRF finds no
            // level-2 parent and adds nothing.
            if (bAnyLowerLevel) {
                if (nLevel < q)
                    nParent = static_cast<int>(i);
            } else if (nLevel == q - 1) {
                nParent = static_cast<int>(i);
            } else if (nLevel < q - 1) {
                nParent = -1;  // a new branch: its level-q rows have no parent yet
            }
            if (nLevel == q && nParent >= 0)
                add(static_cast<int>(i), nParent);
        }
    }
}

CategoryTableForm::CategoryTableForm(Kind kind, CalculationSource source, std::string strTableId,
                                     CMDaoDatabase& auxDb, CMDaoDatabase& inventoryDb, std::string strProgramDir,
                                     UserInteraction& ui)
    : TableFormBase(source, std::move(strTableId), auxDb, inventoryDb, std::move(strProgramDir), ui), m_kind(kind)
{
}

bool CategoryTableForm::LoadForm()
{
    // Fails without touching the grid when the root data does not fit this table; a DAO error
    // while loading is reported to the user and also gives false.
    if (!RootDataFit())
        return false;
    try {
        LoadTable();
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
        return false;
    }
    return true;
}

bool CategoryTableForm::InitForm()
{
    if (!LoadForm())
        return false;
    // Auto-run calculates right after loading; its result does not change the return value.
    if (m_bAutoRun)
        Calculate();
    return true;
}

void CategoryTableForm::LoadTable()
{
    ReadTitle();
    m_columns = ReadPollutantColumns(m_auxDb, m_kind == Kind::Nfr, m_strTableId);

    m_grid.DeleteRow(-1);
    m_grid.DeleteAllColumns();
    // Grid layout: column 1 holds the category id, column 2 the activity rate, and pollutant
    // column j sits at 3 + j, as FillGrid writes them.
    AddGridColumn("Category", 100);
    // Numbers and notation keys are right-aligned.
    AddGridColumn("Rate", 100, MGridColumn::kRight);
    // Only CRF table 2IIs1 passes Mg as the fallback unit to ColumnTitle; all others pass Gg.
    const std::string strFallback = m_kind == Kind::Crf && m_strTableId == "2IIs1" ? "Mg" : "Gg";
    for (const auto& column : m_columns) {
        std::string strTitle = ColumnTitle(column.m_strName, column.m_nUnit, strFallback);
        // A column of CO2 equivalents names them and the GWPs that weighted them: "HFCs [Gg CO2 eq., AR5 GWP]".
        if (column.m_nCeq)
            strTitle.insert(strTitle.size() - 1, " CO2 eq., " + GwpSetLabel(m_source.m_lists.m_gwpSet));
        AddGridColumn(strTitle, 80, MGridColumn::kRight);
    }
    // NFR tables keep the first column in view while scrolling.
    if (m_kind == Kind::Nfr)
        m_grid.SetFrozenColumns(1);
}

bool CategoryTableForm::Calculate()
{
    // Rows are rolled up before notation keys are chosen, because the keys look at the rolled-up
    // cells; FillGrid then reads both values and keys.
    return RunCalculation([this] { return Convert(); },
                          [this] {
                              RollUp();
                              AssignNotationKeys();
                              FillGrid();
                          });
}

void CategoryTableForm::ReadCategories()
{
    m_categories.clear();
    CMDaoRecordset rs(m_auxDb);
    // CRF takes only the VESK categories listed for this table in Unfccc_table, with their sheet;
    // NFR takes every NFR category with sheet 0. Fields in order: id, name, sheet, level, unit.
    if (m_kind == Kind::Crf)
        rs.Open("SELECT a.vesk_id,a.vesk_name,b.sheet,a.lev_vesk,a.uni_id FROM VESK a,Unfccc_table b"
                " WHERE a.vesk_id=b.vesk_id  AND b.table_id=? ORDER BY a.vesk_ord",
                {m_strTableId});
    else
        rs.Open("SELECT a.nfr_id,a.nfr_name,0,a.lev_nfr,a.uni_id FROM NFR a ORDER BY a.nfr_ord");
    for (; !rs.IsEOF(); rs.MoveNext())
        m_categories.push_back(
            CategoryRow{FieldText(rs, 0), FieldText(rs, 1), FieldInt(rs, 2), FieldInt(rs, 3), FieldUnit(rs, 4)});
}

bool CategoryTableForm::ReadPollutantLinks()
{
    // NFR tables use NFR_Pol_link; CRF tables choose the koef=2 or koef=1 rows of Pol_link by
    // table id.
    const char* pszSql = m_kind == Kind::Nfr ? "SELECT pol_id,nfr_pol_id FROM NFR_Pol_link ORDER BY pol_id"
                         : UsesSecondPollutantLinks(m_strTableId)
                             ? "SELECT pol_id,vesk_pol_id FROM Pol_link WHERE koef=2 ORDER BY pol_id"
                             : "SELECT pol_id,vesk_pol_id FROM Pol_link  WHERE koef=1 ORDER BY pol_id";
    return ::ReadPollutantLinks(*this, m_auxDb, pszSql, m_source.m_lists.m_pollutants, m_columns, &m_log, m_polLinks);
}

bool CategoryTableForm::CarryRate(const std::string& strSnapId, int nCategory)
{
    // Sums every activity of the SNAP into the category's rate, converting each one to the
    // category unit when that unit is 0 or more. A refusal returns false and leaves the rate
    // unchanged. A SNAP linked twice to the same category adds its activities twice.
    const CategoryRow& category = m_categories[static_cast<size_t>(nCategory)];
    double dSum = 0.0;
    const std::vector<ActivityEntry>& activities = m_source.m_results.m_activities;
    for (size_t a = 0; a < activities.size(); ++a) {
        const ActivityEntry& activity = activities[a];
        if (activity.m_strSnapId != strSnapId)
            continue;
        double dFactor = 1.0;
        if (category.m_nUnit >= 0) {
            if (!ConvertTableUnit(activity.m_nUnit, category.m_nUnit, "For acivity " + strSnapId, "Rate will be lost."))
                return false;
            dFactor = m_dConvFactor;
        }
        dSum += activity.m_dAmount * dFactor;
        // Rate terms are flagged true and carry the category index instead of a cell index.
        if (m_pTerms != nullptr)
            m_pTerms->push_back({true, nCategory, -1, -1, -1, static_cast<int>(a), dFactor,
                                 std::string(m_kind == Kind::Nfr ? "SNAP_to_NFR " : "SNAP_link ") + strSnapId + " -> " +
                                     category.m_strId + (dFactor != 1.0 ? ", unit factor " + ProvenanceNumber(dFactor) : "")});
    }
    m_dRates[static_cast<size_t>(nCategory)] += dSum;
    return true;
}

bool CategoryTableForm::MainPass()
{
    const CalculationResults& results = m_source.m_results;
    const SnapList& snaps = m_source.m_lists.m_snaps;
    const int nCategories = static_cast<int>(m_categories.size());
    size_t nCursor = 0;
    // SNAPs are taken in list order, up to the shorter of the list and the results. The cursor
    // advances only while a link's snap_id equals the current SNAP, so the links must follow the
    // same order as the SNAP list.
    for (int nSnap = 0; nSnap < snaps.Count() && nSnap < results.SnapCount(); ++nSnap) {
        const std::string& strSnapId = snaps.m_items[static_cast<size_t>(nSnap)].m_strSnapId;
        for (; nCursor < m_snapLinks.size() && m_snapLinks[nCursor].m_strSnapId == strSnapId; ++nCursor) {
            const SnapLinkRow& link = m_snapLinks[nCursor];
            // Links to an unknown category, index nCategories, are ignored here.
            if (link.m_nCategory == nCategories)
                continue;
            // A link without a category cannot place the SNAP's emissions. The user is asked once
            // for each pollutant link with a non-zero emission, and any No stops the calculation
            // with false.
            if (link.m_nCategory < 0) {
                for (const auto& polLink : m_polLinks) {
                    if (results.Emission(nSnap, polLink.m_nPollutant) == 0.0)
                        continue;
                    const std::string strText = "Activity " + strSnapId + " can't be used. No link to VESK category.";
                    m_log.Write(strText + "\n");
                    if (!m_ui.AskYesNo(strText, "Continue?", UserInteraction::Icon::Question))
                        return false;
                }
                continue;
            }
            // The activity rate follows links that name no pollutant and, in CRF, links for
            // pollutant 006.
            const bool bCarriesRate =
                link.m_strPolId.empty() || (m_kind == Kind::Crf && link.m_strPolId == "006");
            if (bCarriesRate && !CarryRate(strSnapId, link.m_nCategory))
                return false;
            for (const auto& polLink : m_polLinks) {
                if (!link.m_strPolId.empty() && polLink.m_strPolId != link.m_strPolId)
                    continue;
                // Example: emission 2.0, unit factor 0.001 and contribution 0.5 add 0.001; in a
                // CRF CO2-equivalent column with m_dCeq 25 this becomes 0.025. A cell counts as
                // defined when any contributing emission is defined.
                double dValue = results.Emission(nSnap, polLink.m_nPollutant) * polLink.m_dUnitFactor * link.m_dContrib;
                if (m_kind == Kind::Crf && polLink.m_nCeq)
                    dValue *= polLink.m_dCeq;
                m_values.Value(link.m_nCategory, polLink.m_nColumn) += dValue;
                m_values.Defined(link.m_nCategory, polLink.m_nColumn) |= results.Defined(nSnap, polLink.m_nPollutant);
                if (m_pTerms != nullptr) {
                    const bool bCeq = m_kind == Kind::Crf && polLink.m_nCeq;
                    m_pTerms->push_back({false, CellOf(link.m_nCategory, polLink.m_nColumn), nSnap, polLink.m_nPollutant, -1, -1,
                                         polLink.m_dUnitFactor * link.m_dContrib * (bCeq ? polLink.m_dCeq : 1.0),
                                         LinkText(m_kind == Kind::Nfr, link, polLink,
                                                  m_columns[static_cast<size_t>(polLink.m_nColumn)].m_strId, bCeq)});
                }
                if (!link.m_strPolId.empty())
                    break;  // the first pollutant link of that pollutant
            }
        }
    }
    return true;
}

bool CategoryTableForm::Convert()
{
    m_log.Write(m_kind == Kind::Crf ? "\nVESK conversion:\n" : "\nNFR conversion:\n");
    m_categories.clear();
    m_values.Clear();
    m_dRates.clear();
    // Categories are read before the links because ReadSnapLinks turns category ids into row
    // indices; the matrix and rates are then sized to those rows.
    ReadCategories();
    m_values.Assign(static_cast<int>(m_categories.size()), static_cast<int>(m_columns.size()));
    m_dRates.assign(m_categories.size(), 0.0);
    m_keys.clear();
    m_overriddenKeys.clear();
    int nYear = 0;
    // The inventory year from CY is passed to ReadUserNotationKeys; if it is absent, 0 is passed.
    if (const std::optional<std::string> strYear = ReadInventoryString(m_inventoryDb, "CY"))
        nYear = std::atoi(strYear->c_str());
    m_userKeys = ReadUserNotationKeys(m_auxDb, m_kind == Kind::Crf ? "CRF" : "NFR", nYear);
    m_snapLinks = ReadSnapLinks(m_auxDb, m_kind == Kind::Nfr, m_source.m_lists.m_snaps, m_categories, m_log);
    // Uses m_columns from LoadTable; a refused unit conversion stops before MainPass.
    if (!ReadPollutantLinks())
        return false;
    return MainPass();
}

std::map<std::string, std::string> CategoryTableForm::RollUpParents() const
{
    std::map<std::string, std::string> parents;
    // Uses the same walk as RollUp, so the map names the row each row is added into; CRF walks 4
    // levels and NFR 8.
    RollUpLevels(m_categories, m_kind == Kind::Crf ? 4 : 8, m_kind == Kind::Nfr, [&](int nChild, int nParent) {
        parents[m_categories[static_cast<size_t>(nChild)].m_strId] = m_categories[static_cast<size_t>(nParent)].m_strId;
    });
    return parents;
}

void CategoryTableForm::RollUp()
{
    RollUpLevels(m_categories, m_kind == Kind::Crf ? 4 : 8, m_kind == Kind::Nfr,
                 [&](int nChild, int nParent) { m_values.AddRowInto(nChild, nParent); });
}

void CategoryTableForm::AssignNotationKeys()
{
    const int nCategories = static_cast<int>(m_categories.size());
    const int nColumns = static_cast<int>(m_columns.size());
    // The SNAP activities with an activity rate in the inventory.
    std::set<std::string> withRate;
    // Only activities with a non-zero amount count as having a rate.
    for (const ActivityEntry& activity : m_source.m_results.m_activities)
        if (activity.m_dAmount != 0.0)
            withRate.insert(activity.m_strSnapId);
    // Per cell: a SNAP with a rate is linked to the category for the column's pollutants.
    std::vector<unsigned char> hasRate(static_cast<size_t>(nCategories * nColumns), 0);
    // A cell has a rate when a SNAP with a rate links to its category and a pollutant link reaches
    // its column. Links without a pollutant reach the column of every pollutant link, and links
    // skipped for category -1 or nCategories mark nothing.
    for (const SnapLinkRow& link : m_snapLinks) {
        if (link.m_nCategory < 0 || link.m_nCategory >= nCategories || withRate.count(link.m_strSnapId) == 0)
            continue;
        for (const PollutantLinkRow& polLink : m_polLinks)
            if (link.m_strPolId.empty() || polLink.m_strPolId == link.m_strPolId)
                hasRate[static_cast<size_t>(CellOf(link.m_nCategory, polLink.m_nColumn))] = 1;
    }
    // Rates spread upward through the same level walk as the values, so a parent has a rate when
    // any row rolled into it does.
    RollUpLevels(m_categories, m_kind == Kind::Crf ? 4 : 8, m_kind == Kind::Nfr, [&](int nChild, int nParent) {
        for (int j = 0; j < nColumns; ++j)
            hasRate[static_cast<size_t>(CellOf(nParent, j))] |= hasRate[static_cast<size_t>(CellOf(nChild, j))];
    });

    m_keys.assign(static_cast<size_t>(nCategories * nColumns), CellNotationKey{});
    for (int k = 0; k < nCategories; ++k)
        for (int j = 0; j < nColumns; ++j) {
            const UserNotationKey* pUser = nullptr;
            // User keys match category id and column id ignoring case; the first match wins.
            for (const UserNotationKey& key : m_userKeys)
                if (EqualNoCase(key.m_strCategory, m_categories[static_cast<size_t>(k)].m_strId) &&
                    EqualNoCase(key.m_strPollutant, m_columns[static_cast<size_t>(j)].m_strId)) {
                    pUser = &key;
                    break;
                }
            CellNotationKey& cell = m_keys[static_cast<size_t>(CellOf(k, j))];
            if (m_values.IsDefined(k, j)) {
                // A computed number wins; the user's key is left for the checks to report.
                if (pUser != nullptr)
                    m_overriddenKeys.push_back({pUser->m_strCategory, pUser->m_strPollutant, pUser->m_strKey,
                                                m_values.Value(k, j)});
                continue;
            }
            // Without a number, a user key wins: it is normalized where NormalizedNotationKey
            // accepts it and kept as typed otherwise. Failing that, the rule gives NE when a SNAP
            // with a rate feeds the cell and NO when none does.
            if (pUser != nullptr) {
                cell.m_source = CellNotationKey::Source::User;
                cell.m_strKey = NormalizedNotationKey(pUser->m_strKey).value_or(pUser->m_strKey);
                cell.m_strWhere = pUser->m_strWhere;
            } else {
                cell.m_source = CellNotationKey::Source::Rule;
                cell.m_strKey = hasRate[static_cast<size_t>(CellOf(k, j))] ? "NE" : "NO";
            }
        }
}

void CategoryTableForm::FillGrid()
{
    // Rows are cleared and inserted again on each fill; with no categories the grid is left empty
    // and no selection is set.
    m_grid.DeleteRow(-1);
    if (m_categories.empty())
        return;
    m_grid.SetRowCapacity(static_cast<int>(m_categories.size()));
    for (size_t i = 0; i < m_categories.size(); ++i) {
        const int nRow = m_grid.InsertRow(static_cast<int>(i));
        m_grid.SetCellText(nRow, 1, m_categories[i].m_strId);
        m_grid.SetCellDouble(nRow, 2, m_dRates[i]);
        for (int j = 0; j < m_values.Columns(); ++j) {
            if (m_values.IsDefined(static_cast<int>(i), j)) {
                m_grid.SetCellDouble(nRow, 3 + j, m_values.Value(static_cast<int>(i), j));
            } else if (static_cast<size_t>(CellOf(static_cast<int>(i), j)) < m_keys.size()) {
                const CellNotationKey& key = Key(static_cast<int>(i), j);
                if (key.m_source == CellNotationKey::Source::None)
                    continue;
                m_grid.SetCellText(nRow, 3 + j, key.m_strKey);
                m_grid.SetCellTextColour(nRow, 3 + j, kNotationKeyColour);
            }
        }
    }
    m_grid.SetCurSel(0);
}
