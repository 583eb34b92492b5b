/*
 * Explains how a reporting table cell gets its number and writes that explanation out.
 * TableProvenance indexes what a ProvenanceCollector recorded during the calculation: emissions
 * per SNAP, rates per activity or per SNAP and group, NMVOC carbon steps and area rates that were
 * not counted. It combines these with the TableTerms the form recorded into a ProvenanceNode tree,
 * walking from a category through its rolled-up categories, its terms and the SNAP roll-up down to
 * single contributions. TableExplainer reruns the calculation engine and the table form with
 * recording on, then builds a TableProvenance over them; FocusOn first passes the SNAP rows a cell
 * touches to the collector as wanted rows and reruns. ExplanationText and ExplanationCsv turn a
 * CellExplanation into indented text or one CSV row per leaf path.
 */
#include "CellProvenance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "CFMPTABLE2.h"
#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CalculationEngine.h"
#include "CategoryTables.h"
#include "FieldValues.h"
#include "GridCsv.h"
#include "PostProcessing.h"
#include "UserInteraction.h"

namespace {

const std::string kTimes = " x ";

// Drops the steps that hold nothing: no children and a value of 0.
void AddIfNotEmpty(ProvenanceNode& parent, ProvenanceNode child)
{
    // A step with children is kept even when they sum to 0, so its parts still show; only a leaf
    // whose value is exactly 0 is dropped, and negative values are kept.
    if (!child.m_children.empty() || child.m_dValue != 0.0)
        parent.m_children.push_back(std::move(child));
}

// " x CO2 share s" and " x unit factor r" where they change the number.
std::string Factors(double dCo2Share, double dUnitRatio)
{
    std::string strText;
    // The comparisons are exact: a share of 0.5 with a ratio of 1.0 gives only " x CO2 share "
    // followed by the number, and both equal to 1.0 give an empty text.
    if (dCo2Share != 1.0)
        strText += kTimes + "CO2 share " + ProvenanceNumber(dCo2Share);
    if (dUnitRatio != 1.0)
        strText += kTimes + "unit factor " + ProvenanceNumber(dUnitRatio);
    return strText;
}

// "snap_id spl_id fuel_id" as "010406 sub-activity 1 fuel 30501", the empty codes left out.
std::string ActivityText(const std::string& strCodes)
{
    std::vector<std::string> codes;
    size_t nStart = 0;
    // Splits at the first two spaces only, so the fuel code keeps any spaces after them. "010406
    // 30501" gives "010406", "" and "30501", shown as "010406 fuel 30501".
    for (int i = 0; i < 2; ++i) {
        const size_t nSpace = strCodes.find(' ', nStart);
        if (nSpace == std::string::npos)
            break;
        codes.push_back(strCodes.substr(nStart, nSpace - nStart));
        nStart = nSpace + 1;
    }
    codes.push_back(strCodes.substr(nStart));
    // Fewer than two spaces leave fewer than three codes, and the text is then returned unchanged.
    if (codes.size() != 3)
        return strCodes;
    return codes[0] + (codes[1].empty() ? "" : " sub-activity " + codes[1]) + (codes[2].empty() ? "" : " fuel " + codes[2]);
}

// The place is "plant part": "12 3" becomes "Plant 12 part 3", and a place without a space becomes
// "Plant 12".
std::string PlaceOfPart(const std::string& strPlace)
{
    const size_t nSpace = strPlace.find(' ');
    if (nSpace == std::string::npos)
        return "Plant " + strPlace;
    return "Plant " + strPlace.substr(0, nSpace) + " part " + strPlace.substr(nSpace + 1);
}

}  // namespace

TableProvenance::TableProvenance(const TableFormBase& form, CalcVariant variant, CalculationSource source,
                                 const ProvenanceCollector& collector, const std::vector<TableTerm>& terms,
                                 std::map<int, std::string> unitNames)
    : m_form(form), m_variant(variant), m_source(source), m_collector(collector), m_unitNames(std::move(unitNames))
{
    const auto& emissions = collector.Emissions();
    for (size_t i = 0; i < emissions.size(); ++i)
        m_emissionsOfSnap[emissions[i].m_nSnap].push_back(i);
    const auto& rates = collector.Rates();
    for (size_t i = 0; i < rates.size(); ++i) {
        // A rate tied to an activity is found by that activity; a rate without one (negative
        // index) is found by its SNAP and group, as TermNode looks them up.
        if (rates[i].m_nActivity >= 0)
            m_ratesOfActivity[rates[i].m_nActivity].push_back(i);
        else
            m_ratesOfGroup[{rates[i].m_nSnap, rates[i].m_nGroup}].push_back(i);
    }
    const auto& steps = collector.NmvocSteps();
    for (size_t i = 0; i < steps.size(); ++i)
        m_nmvocOfSnap[steps[i].m_nSnap].push_back(i);
    // These are pointers to elements of the collector's list and stay valid only while that list
    // is unchanged.
    for (const ActivityIgnoredRates& activity : collector.IgnoredAreaRates())
        m_ignoredOfActivity.emplace(activity.Codes(), &activity);
    // The fuel variant gets no SNAP roll-up, so there SnapRowNode shows only a SNAP's own
    // contributions; otherwise each parent SNAP lists its children for the recursion.
    if (variant != CalcVariant::Fuel)
        WalkSnapRollUp(variant, source.m_lists.m_snaps,
                       [this](int nChild, int nParent) { m_snapChildren[nParent].push_back(nChild); });
    for (const TableTerm& term : terms)
        (term.m_bRate ? m_rateTerms : m_valueTerms)[term.m_nCell].push_back(&term);

    auto addCategory = [this](int nChild, int nParent) { m_categoryChildren[nParent].push_back(nChild); };
    // CFMPTABLE1 is tested before the general CategoryTableForm because it is one: NFR tables roll
    // up from level 8 with a parent of any lower level, CRF and fuel tables from level 4 within
    // the branch.
    if (const auto* pFuel = dynamic_cast<const CFMPTABLEF*>(&form))
        RollUpLevels(pFuel->Categories(), 4, false, addCategory);
    else if (const auto* pNfr = dynamic_cast<const CFMPTABLE1*>(&form))
        RollUpLevels(pNfr->Categories(), 8, true, addCategory);
    else if (const auto* pCrf = dynamic_cast<const CategoryTableForm*>(&form))
        RollUpLevels(pCrf->Categories(), 4, false, addCategory);
}

std::string TableProvenance::UnitName(int nUnit) const
{
    const auto it = m_unitNames.find(nUnit);
    // A missing or empty abbreviation gives a name such as "unit 7".
    return it != m_unitNames.end() && !it->second.empty() ? it->second : "unit " + std::to_string(nUnit);
}

ProvenanceNode TableProvenance::EmissionLeaf(const EmissionContribution& c) const
{
    ProvenanceNode leaf;
    leaf.m_dValue = c.m_dValue;
    switch (c.m_kind) {
    case EmissionContribution::Kind::Area: {
        leaf.m_strItem = "NUTS " + c.m_strPlace;
        // The area pass holds the EF with the CO2 share applied; shown as read.
        const double dEf = c.m_dCo2Share != 0.0 && c.m_dCo2Share != 1.0 ? c.m_dFactor / c.m_dCo2Share : c.m_dFactor;
        leaf.m_strDetail = "rate " + ProvenanceNumber(c.m_dRate) + " " + UnitName(c.m_nRateUnit) + kTimes + "EF " +
                           ProvenanceNumber(dEf) +
                           (c.m_strLocalNuts.empty() ? " (default EF)" : " (local EF of NUTS " + c.m_strLocalNuts + ")") +
                           Factors(c.m_dCo2Share, c.m_dUnitRatio);
        break;
    }
    case EmissionContribution::Kind::PointRate:
        leaf.m_strItem = "Activity " + ActivityText(c.m_strActivity);
        leaf.m_strDetail = "rate " + ProvenanceNumber(c.m_dRate) + " " + UnitName(c.m_nRateUnit) + kTimes + "EF " +
                           ProvenanceNumber(c.m_dFactor) + Factors(c.m_dCo2Share, c.m_dUnitRatio);
        break;
    case EmissionContribution::Kind::PointDirect:
        // Here m_dFactor holds the reported amount itself, in the rate unit.
        leaf.m_strItem = "Direct emission";
        leaf.m_strDetail = ProvenanceNumber(c.m_dFactor) + " " + UnitName(c.m_nRateUnit) + " as reported" +
                           Factors(c.m_dCo2Share, c.m_dUnitRatio);
        break;
    }
    return leaf;
}

ProvenanceNode TableProvenance::RateLeaf(const RateContribution& c) const
{
    ProvenanceNode leaf;
    // Point rates are named by plant part and area rates by NUTS unit; the unit factor is shown
    // only when it is not 1.
    leaf.m_strItem = c.m_bPoint ? PlaceOfPart(c.m_strPlace) : "NUTS " + c.m_strPlace;
    leaf.m_strDetail = "activity " + ActivityText(c.m_strActivity) + ": rate " + ProvenanceNumber(c.m_dRate) + " " + UnitName(c.m_nUnit) +
                       (c.m_dRatio != 1.0 ? kTimes + "unit factor " + ProvenanceNumber(c.m_dRatio) : "");
    leaf.m_dValue = c.m_dValue;
    return leaf;
}

void TableProvenance::AddIgnoredRates(ProvenanceNode& node, const std::string& strActivity, int nRateUnit) const
{
    // Activities without ignored rates add nothing.
    const auto found = m_ignoredOfActivity.find(strActivity);
    if (found == m_ignoredOfActivity.end())
        return;
    const ActivityIgnoredRates& activity = *found->second;
    const std::string strUnit = " " + UnitName(nRateUnit);
    const std::string strCounted = std::to_string(activity.m_nCountedLevel);
    // Each ignored rate becomes an information leaf pushed directly, not through AddIfNotEmpty, so
    // it appears even without a value of its own.
    for (const IgnoredAreaRate& rate : activity.m_ignored) {
        ProvenanceNode leaf;
        leaf.m_strItem = "NUTS " + rate.m_strNutsId + " (not counted)";
        leaf.m_strDetail = "rate " + ProvenanceNumber(rate.m_dRate) + strUnit + " at NUTS level " +
                           std::to_string(rate.m_nLevel) + " adds nothing: only the activity's rates at level " +
                           strCounted + " are counted";
        if (!rate.m_uncovered.empty()) {
            std::string strUnits;
            for (const std::string& strNuts : rate.m_uncovered)
                strUnits += (strUnits.empty() ? "" : ", ") + strNuts;
            leaf.m_strDetail += "; " + strUnits + " of level " + strCounted + " within it have no rate";
        }
        leaf.m_strDetail += "; the level-" + strCounted + " rates within it add up to " + ProvenanceNumber(rate.m_dCountedWithin) + strUnit;
        node.m_children.push_back(std::move(leaf));
    }
}

void TableProvenance::AddOwnContributions(ProvenanceNode& node, int nSnap, int nPollutant, int nGroup,
                                          bool bNameIgnored) const
{
    const auto found = m_emissionsOfSnap.find(nSnap);
    if (found == m_emissionsOfSnap.end())
        return;
    // One step per area activity and per plant part, in the order the passes met them.
    std::map<std::string, size_t> groups;
    std::vector<std::tuple<std::string, int, size_t>> areaGroups;  // activity, rate unit, child
    for (size_t i : found->second) {
        const EmissionContribution& c = m_collector.Emissions()[i];
        // Contributions of other pollutants are skipped, and in the fuel variant also those of
        // other fuel groups, because one SNAP feeds several groups.
        if (c.m_nPollutant != nPollutant || (m_variant == CalcVariant::Fuel && c.m_nGroup != nGroup))
            continue;
        const bool bArea = c.m_kind == EmissionContribution::Kind::Area;
        // The "A " and "P " prefixes keep an area activity and a plant part with the same code in
        // separate steps.
        const std::string strKey = (bArea ? "A " : "P ") + (bArea ? c.m_strActivity : c.m_strPlace);
        // The map holds the child's index rather than a reference, since later push_backs can
        // reallocate node.m_children.
        auto [it, bNew] = groups.emplace(strKey, node.m_children.size());
        // Area groups are remembered in first-seen order so their ignored rates can be added after
        // all leaves are placed.
        if (bNew && bArea)
            areaGroups.emplace_back(c.m_strActivity, c.m_nRateUnit, node.m_children.size());
        if (bNew) {
            ProvenanceNode group;
            group.m_strItem = bArea ? "Area sources " + ActivityText(c.m_strActivity) : PlaceOfPart(c.m_strPlace);
            group.m_strDetail = bArea ? "activity rates per NUTS unit (As_rates) times their EF" : "point source (Lps_parts)";
            node.m_children.push_back(std::move(group));
        }
        node.m_children[it->second].m_children.push_back(EmissionLeaf(c));
    }
    // The NMVOC carbon step passes false, so ignored rates are listed only once, under the SNAP's
    // own pollutant.
    if (!bNameIgnored)
        return;
    for (const auto& [strActivity, nUnit, nChild] : areaGroups)
        AddIgnoredRates(node.m_children[nChild], strActivity, nUnit);
}

ProvenanceNode TableProvenance::SnapRowNode(int nSnap, int nColumn, int nGroup) const
{
    const SnapList& snaps = m_source.m_lists.m_snaps;
    const PollutantList& pollutants = m_source.m_lists.m_pollutants;
    // The grid column is mapped to the position of its pollutant in the calculation's list, the
    // index the contributions carry.
    const int nPollutant = pollutants.IndexOfColumn(nColumn);
    ProvenanceNode node;
    node.m_strItem = "SNAP " + snaps.m_items[static_cast<size_t>(nSnap)].m_strSnapId;
    // Only set while RowsOfCell collects; it marks each SNAP reached, including rolled-up children
    // and NMVOC sources.
    if (m_pVisited != nullptr)
        m_pVisited->at(static_cast<size_t>(nSnap)) = 1;
    AddOwnContributions(node, nSnap, nPollutant, nGroup, true);

    if (const auto steps = m_nmvocOfSnap.find(nSnap); steps != m_nmvocOfSnap.end()) {
        for (size_t i : steps->second) {
            const NmvocCarbonStep& step = m_collector.NmvocSteps()[i];
            // Only steps that produce the requested pollutant as CO2 apply; their NMVOC
            // contributions of the same SNAP are then gathered.
            if (step.m_nCo2 != nPollutant)
                continue;
            ProvenanceNode carbon;
            carbon.m_strItem = "NMVOC carbon";
            carbon.m_strDetail = "NMVOC of SNAP " + snaps.m_items[static_cast<size_t>(nSnap)].m_strSnapId +
                                 kTimes + "Koefs NMVOC " + ProvenanceNumber(step.m_dCoefficient) + kTimes + "44/12" +
                                 Factors(1.0, step.m_dUnitRatio);
            AddOwnContributions(carbon, nSnap, step.m_nNmvoc, nGroup, false);
            // Summing before scaling makes the step's value the NMVOC total times the step factor.
            // For example, NMVOC 10 and factor 2 give 20.
            carbon.SumUp();
            carbon.Scale(step.m_dFactor);
            AddIfNotEmpty(node, std::move(carbon));
        }
    }
    if (const auto children = m_snapChildren.find(nSnap); children != m_snapChildren.end()) {
        for (int nChild : children->second) {
            // Recurses down the SNAP roll-up; each child is scaled by nothing here and adds its
            // own sum to the parent.
            ProvenanceNode child = SnapRowNode(nChild, nColumn, nGroup);
            child.m_strDetail = "rolled up into SNAP " + snaps.m_items[static_cast<size_t>(nSnap)].m_strSnapId;
            AddIfNotEmpty(node, std::move(child));
        }
    }
    node.SumUp();
    return node;
}

ProvenanceNode TableProvenance::TermNode(const TableTerm& term) const
{
    const SnapList& snaps = m_source.m_lists.m_snaps;
    ProvenanceNode node;
    // A rate term, or a term without a pollutant, explains an activity rate; other terms explain a
    // SNAP's emission of one pollutant.
    if (term.m_bRate || term.m_nPollutant < 0) {
        if (term.m_nActivity >= 0) {
            const ActivityEntry& activity = m_source.m_results.m_activities[static_cast<size_t>(term.m_nActivity)];
            if (const int nSnap = snaps.Find(activity.m_strSnapId); m_pVisited != nullptr && nSnap >= 0)
                m_pVisited->at(static_cast<size_t>(nSnap)) = 1;
            node.m_strItem = "Activity " + activity.m_strSnapId + (activity.m_strFuelId.empty() ? "" : " fuel " + activity.m_strFuelId);
            if (const auto it = m_ratesOfActivity.find(term.m_nActivity); it != m_ratesOfActivity.end()) {
                // The pass's record names the activity with all its codes.
                const RateContribution& first = m_collector.Rates()[it->second.front()];
                node.m_strItem = "Activity " + ActivityText(first.m_strActivity);
                for (size_t i : it->second)
                    node.m_children.push_back(RateLeaf(m_collector.Rates()[i]));
                // Ignored area rates apply only to area activities.
                if (!first.m_bPoint)
                    AddIgnoredRates(node, first.m_strActivity, first.m_nUnit);
            }
        } else {
            node.m_strItem = "SNAP " + snaps.m_items[static_cast<size_t>(term.m_nSnap)].m_strSnapId;
            if (m_pVisited != nullptr)
                m_pVisited->at(static_cast<size_t>(term.m_nSnap)) = 1;
            if (const auto it = m_ratesOfGroup.find({term.m_nSnap, term.m_nGroup}); it != m_ratesOfGroup.end()) {
                std::vector<std::pair<std::string, int>> areaActivities;
                for (size_t i : it->second) {
                    const RateContribution& rate = m_collector.Rates()[i];
                    node.m_children.push_back(RateLeaf(rate));
                    // An activity repeated in consecutive rates is listed once; a repeat after
                    // another activity is listed again.
                    if (!rate.m_bPoint && (areaActivities.empty() || areaActivities.back().first != rate.m_strActivity))
                        areaActivities.emplace_back(rate.m_strActivity, rate.m_nUnit);
                }
                for (const auto& [strActivity, nUnit] : areaActivities)
                    AddIgnoredRates(node, strActivity, nUnit);
            }
        }
        node.SumUp();
    } else {
        // The term's pollutant number is passed as the column that SnapRowNode maps to a pollutant
        // index.
        node = SnapRowNode(term.m_nSnap, term.m_nPollutant, term.m_nGroup);
    }
    // The term's link text replaces the detail, and the term factor is applied after the sum. For
    // example, a sum of 5 with contribution 0.4 gives 2.
    node.m_strDetail = term.m_strLink;
    node.Scale(term.m_dFactor);
    return node;
}

ProvenanceNode TableProvenance::CategoryNode(int nCategory, int nColumn, int nFuel, bool bRolledUp) const
{
    const std::vector<CategoryRow>* pCategories = nullptr;
    int nCell = -1;
    if (const auto* pFuel = dynamic_cast<const CFMPTABLEF*>(&m_form)) {
        pCategories = &pFuel->Categories();
        nCell = pFuel->CellOf(nCategory, nColumn, nFuel);
    } else {
        // This reference cast throws std::bad_cast for a form that is neither a fuel table nor a
        // CategoryTableForm.
        const auto& form = dynamic_cast<const CategoryTableForm&>(m_form);
        pCategories = &form.Categories();
        // nFuel is used only for fuel tables, which hold a cell per category, column and fuel
        // group.
        nCell = form.CellOf(nCategory, nColumn);
    }
    const CategoryRow& category = (*pCategories)[static_cast<size_t>(nCategory)];
    ProvenanceNode node;
    node.m_strItem = "Category " + category.m_strId;
    node.m_strDetail = bRolledUp ? "rolled up: " + category.m_strName : category.m_strName;
    if (const auto terms = m_valueTerms.find(nCell); terms != m_valueTerms.end())
        for (const TableTerm* pTerm : terms->second)
            AddIfNotEmpty(node, TermNode(*pTerm));
    // Rolled-up child categories recurse with bRolledUp set, and their sums add to this category.
    if (const auto children = m_categoryChildren.find(nCategory); children != m_categoryChildren.end())
        for (int nChild : children->second)
            AddIfNotEmpty(node, CategoryNode(nChild, nColumn, nFuel, true));
    node.SumUp();
    return node;
}

std::optional<ProvenanceNode> TableProvenance::Explain(int nRow, int nColumn) const
{
    const CMGridModel& grid = m_form.Grid();
    // Grid columns are 1-based; column 1 and, for fuel tables, column 2 hold labels.
    if (nRow < 0 || nRow >= grid.RowCount() || nColumn < 1 || nColumn > grid.ColumnCount())
        return std::nullopt;
    ProvenanceNode root;
    auto addTerms = [&](const std::map<int, std::vector<const TableTerm*>>& terms, int nCell, ProvenanceNode& node) {
        if (const auto it = terms.find(nCell); it != terms.end())
            for (const TableTerm* pTerm : it->second)
                AddIfNotEmpty(node, TermNode(*pTerm));
    };

    if (const auto* pFuel = dynamic_cast<const CFMPTABLEF*>(&m_form)) {
        // Fuel grid: column 3 is the rate and pollutant columns start at 4. Each row can draw on
        // several fuel groups, each scaled by its CRF_fuel_1a contribution.
        if (nColumn < 3 || static_cast<size_t>(nRow) >= pFuel->GridRowSources().size())
            return std::nullopt;
        const auto& source = pFuel->GridRowSources()[static_cast<size_t>(nRow)];
        for (const auto& [nGroup, dContrib] : source.m_groups) {
            ProvenanceNode group;
            group.m_strItem = "Fuel group " + m_source.m_lists.m_fuelGroups[static_cast<size_t>(nGroup)];
            group.m_strDetail = "CRF_fuel_1a contribution " + ProvenanceNumber(dContrib);
            if (nColumn == 3)
                addTerms(m_rateTerms, pFuel->RateCellOf(source.m_nCategory, nGroup), group);
            else
                AddIfNotEmpty(group, CategoryNode(source.m_nCategory, nColumn - 4, nGroup, false));
            group.SumUp();
            group.Scale(dContrib);
            AddIfNotEmpty(root, std::move(group));
        }
    } else if (const auto* pNfrFuel = dynamic_cast<const CFMPTABLE2*>(&m_form)) {
        // NFR fuel tables have no rate column: pollutant columns start at 2, and the row number is
        // passed as it stands.
        if (nColumn < 2)
            return std::nullopt;
        addTerms(m_valueTerms, pNfrFuel->CellOf(nRow, nColumn - 2), root);
    } else if (const auto* pForm = dynamic_cast<const CategoryTableForm*>(&m_form)) {
        if (nColumn < 2 || static_cast<size_t>(nRow) >= pForm->Categories().size())
            return std::nullopt;
        // Category tables: column 2 is the rate, whose terms are keyed by the category index, and
        // pollutant columns start at 3.
        if (nColumn == 2)
            addTerms(m_rateTerms, nRow, root);
        else
            root = CategoryNode(nRow, nColumn - 3, -1, false);
    } else {
        return std::nullopt;
    }
    root.SumUp();
    return root;
}

std::vector<unsigned char> TableProvenance::RowsOfCell(int nRow, int nColumn) const
{
    // One byte per SNAP of the calculation, set to 1 for each SNAP the cell's explanation reaches.
    std::vector<unsigned char> rows(static_cast<size_t>(m_source.m_lists.m_snaps.Count()), 0);
    m_pVisited = &rows;
    // Explain is run only to set the marks; its tree is discarded.
    Explain(nRow, nColumn);
    m_pVisited = nullptr;
    return rows;
}

// ---- TableExplainer -------------------------------------------------------------------------

TableExplainer::TableExplainer(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir,
                               UserInteraction& ui)
    : m_inventoryDb(inventoryDb), m_auxDb(auxDb), m_strProgramDir(std::move(strProgramDir)), m_ui(ui)
{
}

TableExplainer::~TableExplainer() = default;

bool TableExplainer::Load(const std::string& strTableId, std::string& strError)
{
    m_strTableId = strTableId;
    // An empty wanted list records every row.
    m_collector.SetWantedRows({});
    return Run(true, strError);
}

bool TableExplainer::LoadGrid(const std::string& strTableId, std::string& strError)
{
    m_strTableId = strTableId;
    return Run(false, strError);
}

bool TableExplainer::FocusOn(int nRow, int nColumn, std::string& strError)
{
    // Needs an earlier successful Load or LoadGrid.
    if (!m_pProvenance)
        return false;
    std::vector<unsigned char> rows = m_pProvenance->RowsOfCell(nRow, nColumn);
    rows.resize(std::max<size_t>(rows.size(), 1), 0);  // an empty list would keep everything
    m_collector.SetWantedRows(std::move(rows));
    // Reruns with recording limited to the marked SNAP rows.
    return Run(true, strError);
}

bool TableExplainer::Run(bool bRecord, std::string& strError)
{
    const std::string strTableId = m_strTableId;
    // The provenance holds references to the form, collector and terms, so it is released before
    // they are reset or refilled.
    m_pProvenance.reset();
    m_pForm.reset();
    m_terms.clear();
    m_collector.Clear();
    const TableFormKind kind = TableFormKindOf(strTableId);
    if (kind == TableFormKind::None) {
        strError = "Unknown table " + strTableId + ": not a CRF, CRF fuel, NFR or NFR fuel table.";
        return false;
    }
    const CalcVariant variant = CalculationOf(kind);
    // A new engine is made on each run, with the calculation variant that fits the table kind.
    m_pEngine = std::make_unique<CalculationEngine>(variant, m_inventoryDb, m_auxDb, m_strProgramDir, m_ui);
    m_pEngine->SetGwpSet(m_gwpSet);
    m_pEngine->SetProvenanceCollector(bRecord ? &m_collector : nullptr);
    if (!m_pEngine->LoadReferenceLists() || !m_pEngine->Calculate()) {
        strError = "The calculation of table " + strTableId + " did not complete.";
        return false;
    }
    m_pForm = MakeTableForm(strTableId, SourceOf(*m_pEngine), m_auxDb, m_inventoryDb, m_strProgramDir, m_ui);
    m_pForm->m_bAutoRun = false;
    // The form records its TableTerms into m_terms during Calculate; the pointer is cleared
    // afterwards so later runs of the form do not write there.
    m_pForm->m_pTerms = &m_terms;
    if (!m_pForm->InitForm() || !m_pForm->Calculate()) {
        strError = "The conversion of table " + strTableId + " did not complete.";
        return false;
    }
    m_pForm->m_pTerms = nullptr;
    // Ignored area rates are read only when recording, since only the recorded area rates refer to
    // them.
    if (bRecord) {
        try {
            m_collector.SetIgnoredAreaRates(FindIgnoredAreaRates(m_inventoryDb, m_pEngine->Lists().m_nuts));
        } catch (const CMDaoException& e) {
            strError = "Reading the area rates of table As_rates that are not counted failed: " + e.m_strMessage;
            return false;
        }
    }

    std::map<int, std::string> units;
    try {
        CMDaoRecordset rs(m_inventoryDb);
        rs.Open("SELECT uni_id,uni_abbr FROM Unidef");
        for (; !rs.IsEOF(); rs.MoveNext())
            units[FieldInt(rs, 0)] = FieldText(rs, 1);
    } catch (const CMDaoException&) {
        // With an empty map, UnitName falls back to the ids.
        units.clear();  // the units are then named by their ids
    }
    m_pProvenance = std::make_unique<TableProvenance>(*m_pForm, variant, SourceOf(*m_pEngine), m_collector, m_terms,
                                                      std::move(units));
    return true;
}

int TableExplainer::FindRow(const std::string& strCategory) const
{
    const CMGridModel& grid = m_pForm->Grid();
    const bool bFuel = dynamic_cast<const CFMPTABLEF*>(m_pForm.get()) != nullptr;
    for (int r = 0; r < grid.RowCount(); ++r) {
        const std::string strId = grid.GetCellText(r, 1);
        // A fuel row also matches "category, second column", the same text Explain puts into
        // m_strCategory.
        if (strId == strCategory || (bFuel && strId + ", " + grid.GetCellText(r, 2) == strCategory))
            return r;
    }
    return -1;
}

int TableExplainer::FindColumn(const std::string& strTitle) const
{
    const CMGridModel& grid = m_pForm->Grid();
    // Matching starts at the rate column, 3 for fuel tables and 2 otherwise.
    const int nFirst = dynamic_cast<const CFMPTABLEF*>(m_pForm.get()) != nullptr ? 3 : 2;
    for (int c = nFirst; c <= grid.ColumnCount(); ++c) {
        const std::string strColumn = grid.GetColumn(c)->m_strTitle;
        const size_t nUnit = strColumn.rfind(" [");
        const size_t nNote = strColumn.find(" (");
        // A title matches in full, or before its last " [" unit, or before its first " (" note, so
        // "CO2 [Gg]" matches "CO2".
        if (strColumn == strTitle || (nUnit != std::string::npos && strColumn.substr(0, nUnit) == strTitle) ||
            (nNote != std::string::npos && strColumn.substr(0, nNote) == strTitle))
            return c;
    }
    return -1;
}

std::optional<CellExplanation> TableExplainer::Explain(int nRow, int nColumn) const
{
    if (!m_pProvenance)
        return std::nullopt;
    std::optional<ProvenanceNode> root = m_pProvenance->Explain(nRow, nColumn);
    if (!root)
        return std::nullopt;
    const CMGridModel& grid = m_pForm->Grid();
    CellExplanation explanation;
    explanation.m_strTableId = m_strTableId;
    explanation.m_strCategory = grid.GetCellText(nRow, 1);
    if (dynamic_cast<const CFMPTABLEF*>(m_pForm.get()) != nullptr)
        explanation.m_strCategory += ", " + grid.GetCellText(nRow, 2);
    explanation.m_strColumn = grid.GetColumn(nColumn)->m_strTitle;
    // The unit is the text between the last '[' and the last ']' of the column title; a title
    // without both leaves it empty.
    const size_t nOpen = explanation.m_strColumn.rfind('[');
    const size_t nClose = explanation.m_strColumn.rfind(']');
    if (nOpen != std::string::npos && nClose != std::string::npos && nClose > nOpen)
        explanation.m_strUnit = explanation.m_strColumn.substr(nOpen + 1, nClose - nOpen - 1);
    // A cell without an exported number counts as 0.
    explanation.m_dCellValue = ExportedCellNumber(grid, nRow, nColumn).value_or(0.0);
    explanation.m_root = std::move(*root);
    // The root's item and detail are replaced by the cell's own names; its value stays the sum of
    // the tree.
    explanation.m_root.m_strItem = explanation.m_strCategory;
    explanation.m_root.m_strDetail = "table " + m_strTableId + ", column " + explanation.m_strColumn;
    return explanation;
}

// ---- output ---------------------------------------------------------------------------------

std::string ShareText(double dValue, double dCell)
{
    // No share against a cell of 0. Otherwise the percentage has one decimal: 2.5 of 10 gives
    // "25.0".
    if (dCell == 0.0)
        return std::string();
    char sz[64];
    std::snprintf(sz, sizeof sz, "%.1f", 100.0 * dValue / dCell);
    return sz;
}

namespace {

void AppendLines(const ProvenanceNode& node, int nDepth, const CellExplanation& explanation, std::string& strText)
{
    // Two spaces of indent per depth; shares are always taken against the root value, not against
    // the parent.
    std::string strLine(static_cast<size_t>(2 * nDepth), ' ');
    strLine += node.m_strItem + "  " + ProvenanceNumber(node.m_dValue);
    if (!explanation.m_strUnit.empty())
        strLine += " " + explanation.m_strUnit;
    const std::string strShare = ShareText(node.m_dValue, explanation.m_root.m_dValue);
    if (!strShare.empty())
        strLine += "  " + strShare + " %";
    if (!node.m_strDetail.empty())
        strLine += "  " + node.m_strDetail;
    strText += strLine + "\n";
    for (const ProvenanceNode& child : node.m_children)
        AppendLines(child, nDepth + 1, explanation, strText);
}

int Depth(const ProvenanceNode& node)
{
    // A leaf has depth 1; a node is one deeper than its deepest child.
    int nDepth = 0;
    for (const ProvenanceNode& child : node.m_children)
        nDepth = std::max(nDepth, Depth(child));
    return nDepth + 1;
}

void AppendLeaves(const ProvenanceNode& node, std::vector<std::string>& path, int nLevels,
                  const CellExplanation& explanation, std::string& strCsv)
{
    // The path is shared across the recursion: pushed on entry and popped on exit, so it always
    // holds the items from the root's child down to this node.
    path.push_back(node.m_strItem);
    if (node.m_children.empty()) {
        std::string strRow;
        // One row per leaf, with the path padded by empty fields to nLevels columns; inner nodes
        // get no row of their own.
        for (int i = 0; i < nLevels; ++i)
            strRow += CsvField(static_cast<size_t>(i) < path.size() ? path[static_cast<size_t>(i)] : "") + ",";
        strRow += ProvenanceNumber(node.m_dValue) + "," + CsvField(explanation.m_strUnit) + "," +
                  ShareText(node.m_dValue, explanation.m_root.m_dValue) + "," + CsvField(node.m_strDetail) + "\r\n";
        strCsv += strRow;
    }
    for (const ProvenanceNode& child : node.m_children)
        AppendLeaves(child, path, nLevels, explanation, strCsv);
    path.pop_back();
}

}  // namespace

std::string ExplanationText(const CellExplanation& explanation)
{
    std::string strText = "Table " + explanation.m_strTableId + ", category " + explanation.m_strCategory + ", column " +
                          explanation.m_strColumn + ": " + ProvenanceNumber(explanation.m_dCellValue) +
                          (explanation.m_strUnit.empty() ? "" : " " + explanation.m_strUnit) + "\n";
    // A root without children means nothing reached the cell.
    if (explanation.m_root.m_children.empty()) {
        strText += "No contribution reaches this cell.\n";
        return strText;
    }
    for (const ProvenanceNode& child : explanation.m_root.m_children)
        AppendLines(child, 1, explanation, strText);
    return strText;
}

std::string ExplanationCsv(const CellExplanation& explanation)
{
    // The root is the cell itself: the path columns start with its contributions.
    int nLevels = 0;
    for (const ProvenanceNode& child : explanation.m_root.m_children)
        nLevels = std::max(nLevels, Depth(child));
    std::string strCsv;
    for (int i = 1; i <= nLevels; ++i)
        strCsv += "Level " + std::to_string(i) + ",";
    strCsv += "Value,Unit,Share %,Detail\r\n";
    std::vector<std::string> path;
    for (const ProvenanceNode& child : explanation.m_root.m_children)
        AppendLeaves(child, path, nLevels, explanation, strCsv);
    return strCsv;
}
