/*
 * Maps table ids to their table form kind and implements the CRF fuel table form. InitForm reads
 * the title and pollutant columns and lays out the grid. Calculate hands Convert, and a step of
 * RollUp followed by FillGrid, to RunCalculation. Convert fills two matrices from the calculation
 * results through SNAP links and pollutant links: emissions per category, pollutant column and
 * fuel group, and activity rates per category and fuel group. RollUp adds child category rows of
 * the emissions into their parents. FillGrid then folds fuel groups into (category, fuel type)
 * grid rows with the CRF_fuel_1a contributions, so it depends on state left by Convert.
 */
#include "FuelTables.h"

#include <algorithm>

#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CalculationResults.h"
#include "FieldValues.h"
#include "NotationKeys.h"
#include "Provenance.h"
#include "UserInteraction.h"

// The fuel and NFR ids are tested before the CRF id list, so "1Aa" and "1C" are CrfFuel even if
// CrfTableIds also lists them. For example, "2D" gives NfrFuel and an id found nowhere gives None.
TableFormKind TableFormKindOf(const std::string& strTableId)
{
    if (strTableId == "1Aa" || strTableId == "1C")
        return TableFormKind::CrfFuel;
    if (strTableId == "1A" || strTableId == "1B")
        return TableFormKind::Nfr;
    if (strTableId == "2B" || strTableId == "2D")
        return TableFormKind::NfrFuel;
    const auto& ids = CrfTableIds();
    return std::find(ids.begin(), ids.end(), strTableId) != ids.end() ? TableFormKind::Crf : TableFormKind::None;
}

// ---- CFMPTABLEF ----------------------------------------------------------------------------

CFMPTABLEF::CFMPTABLEF(CalculationSource source, std::string strTableId, CMDaoDatabase& auxDb,
                       CMDaoDatabase& inventoryDb, std::string strProgramDir, UserInteraction& ui)
    : TableFormBase(source, std::move(strTableId), auxDb, inventoryDb, std::move(strProgramDir), ui)
{
}

bool CFMPTABLEF::InitForm()
{
    // When RootDataFit refuses, the form fails before anything is read from the database.
    if (!RootDataFit())
        return false;
    try {
        ReadTitle();
        m_columns = ReadPollutantColumns(m_auxDb, false, m_strTableId);
        // Rows and columns are rebuilt each time, so a repeated InitForm gives the same layout.
        m_grid.DeleteRow(-1);
        m_grid.DeleteAllColumns();
        // Grid columns 1 to 3 are category, fuel type and rate, so pollutant column j lands in
        // grid column 4 + j, which FillGrid relies on.
        AddGridColumn("Category", 100);
        AddGridColumn("Fuel type", 100);
        AddGridColumn("Rate [GJ]", 100, MGridColumn::kRight);
        for (const auto& column : m_columns)
            AddGridColumn(ColumnTitle(column.m_strName, column.m_nUnit, "Gg"), 80, MGridColumn::kRight);
    } catch (const CMDaoException& e) {
        // A database error is shown and the form fails without running Calculate.
        HandleDaoException(e, m_ui);
        return false;
    }
    if (m_bAutoRun)
        Calculate();
    return true;
}

bool CFMPTABLEF::Calculate()
{
    // RollUp runs before FillGrid so that parent categories already include their children when
    // the grid rows are summed.
    return RunCalculation([this] { return Convert(); },
                          [this] {
                              RollUp();
                              FillGrid();
                          });
}

bool CFMPTABLEF::Convert()
{
    // Everything is cleared because the matrices are filled with +=; without this a second Convert
    // would add onto the first one's values.
    m_log.Write("\nVESK conversion:\n");
    m_categories.clear();
    m_polLinks.clear();
    m_values.Clear();
    m_dRates.Clear();
    {
        CMDaoRecordset rs(m_auxDb);
        // The categories always come from table "1Aa", whatever m_strTableId is, so "1C" uses the
        // same category rows.
        rs.Open("SELECT a.vesk_id,a.vesk_name,b.sheet,a.lev_vesk FROM VESK a,Unfccc_table b WHERE "
                "a.vesk_id=b.vesk_id AND b.table_id='1Aa' ORDER BY a.vesk_ord");
        for (; !rs.IsEOF(); rs.MoveNext())
            m_categories.push_back(CategoryRow{FieldText(rs, 0), FieldText(rs, 1), FieldInt(rs, 2), FieldInt(rs, 3), -1});
    }
    const CalculationResults& results = m_source.m_results;
    const int nFuels = static_cast<int>(FuelCount());
    // The matrices are sized only after the categories are read, since the category index k of
    // each SNAP link indexes them.
    m_dRates.Assign(static_cast<int>(m_categories.size()), nFuels);
    m_values.Assign(static_cast<int>(m_categories.size()), static_cast<int>(m_columns.size()), nFuels);
    m_snapLinks = ReadSnapLinks(m_auxDb, false, m_source.m_lists.m_snaps, m_categories, m_log);

    // Only pollutant links with koef=1 are used; a failure here ends Convert with false.
    if (!ReadPollutantLinks(*this, m_auxDb, "SELECT pol_id,vesk_pol_id FROM Pol_link  WHERE koef=1 ORDER BY pol_id",
                            m_source.m_lists.m_pollutants, m_columns, nullptr, m_polLinks))
        return false;

    const SnapList& snaps = m_source.m_lists.m_snaps;
    const int nCategories = static_cast<int>(m_categories.size());
    // The cursor only moves forward. The SNAP links must therefore come grouped and in the order
    // of the SNAP list, because a link whose SNAP does not match the current or a later SNAP is
    // never reached.
    size_t nCursor = 0;
    for (int nSnap = 0; nSnap < snaps.Count() && nSnap < results.SnapCount(); ++nSnap) {
        const std::string& strSnapId = snaps.m_items[static_cast<size_t>(nSnap)].m_strSnapId;
        for (; nCursor < m_snapLinks.size() && m_snapLinks[nCursor].m_strSnapId == strSnapId; ++nCursor) {
            const SnapLinkRow& link = m_snapLinks[nCursor];
            const int k = link.m_nCategory;
            // Links with an unresolved category (negative) or an index equal to the category count
            // book nothing.
            if (k < 0 || k == nCategories)
                continue;
            // Rate terms: one per fuel group, into the rate cell of the category and group.
            auto keepRateTerms = [&] {
                if (m_pTerms != nullptr)
                    for (int f = 0; f < nFuels; ++f)
                        m_pTerms->push_back({true, RateCellOf(k, f), nSnap, -1, f, -1, 1.0,
                                             "SNAP_link " + strSnapId + " -> " + link.m_strCategoryId});
            };
            // A link without a pollutant id books the activity of every fuel group and applies to
            // every pollutant link. A link with an id applies only to the first pollutant link of
            // that id, and it books the activity only when the id is "006".
            if (link.m_strPolId.empty()) {
                for (int f = 0; f < nFuels; ++f)
                    m_dRates(k, f) += results.FuelGroupActivity(nSnap, f);
                keepRateTerms();
            }
            for (const auto& polLink : m_polLinks) {
                if (!link.m_strPolId.empty() && polLink.m_strPolId != link.m_strPolId)
                    continue;
                // Emission without a fuel cannot go into a fuel group column. The user is asked
                // once, with Yes to All kept in m_bFuelYesToAll, and a refusal ends Convert with
                // false.
                if (results.NoFuelEmission(nSnap, polLink.m_nPollutant) != 0.0) {
                    const std::string strHead = "SNAP " + strSnapId + ", pollutant " + polLink.m_strPolId;
                    m_log.Write(strHead + " - emission for activity with no fuel or direct emission can't be allocated.\n");
                    if (!AskContinueOnce(m_ui, m_bFuelYesToAll,
                                         strHead + " - emission for \r\nactivity with no fuel or direct emission "
                                                   "can't \r\nbe allocated."))
                        return false;
                }
                for (int f = 0; f < nFuels; ++f) {
                    // Example: an emission of 2.0 in group f with unit factor 0.001 and
                    // contribution 0.5 adds 0.001 to the cell.
                    m_values.Value(k, polLink.m_nColumn, f) += results.FuelGroupEmission(nSnap, polLink.m_nPollutant, f) *
                                                               polLink.m_dUnitFactor * link.m_dContrib;
                    // The flags are ORed, so one defined source marks the cell defined even when
                    // the summed value is zero.
                    m_values.Defined(k, polLink.m_nColumn, f) |= results.FuelGroupDefined(nSnap, polLink.m_nPollutant, f);
                    if (m_pTerms != nullptr)
                        m_pTerms->push_back({false, CellOf(k, polLink.m_nColumn, f), nSnap, polLink.m_nPollutant, f, -1,
                                             polLink.m_dUnitFactor * link.m_dContrib,
                                             LinkText(false, link, polLink,
                                                      m_columns[static_cast<size_t>(polLink.m_nColumn)].m_strId, false)});
                }
                if (link.m_strPolId == "006") {
                    for (int f = 0; f < nFuels; ++f)
                        m_dRates(k, f) += results.FuelGroupActivity(nSnap, f);
                    keepRateTerms();
                }
                if (!link.m_strPolId.empty())
                    break;  // the first pollutant link of that pollutant
            }
        }
    }
    return true;
}

void CFMPTABLEF::RollUp()
{
    // Only the emission matrix is rolled up; the rates in m_dRates stay per category.
    RollUpLevels(m_categories, 4, false, [&](int nChild, int nParent) { m_values.AddRowInto(nChild, nParent); });
}

void CFMPTABLEF::FillGrid()
{
    // With no categories the grid stays empty and m_gridRows stays cleared.
    m_grid.DeleteRow(-1);
    m_gridRows.clear();
    if (m_categories.empty())
        return;
    struct FuelRow {
        std::string m_strCategory;
        std::string m_strFuelType;
        std::string m_strFuelId;
        double m_dContrib;
    };
    std::vector<FuelRow> rows;
    std::string strError;
    // A database error does not stop the fill: the rows read before it are still shown, and the
    // message comes after the grid is drawn.
    try {
        CMDaoRecordset rs(m_auxDb);
        rs.Open("SELECT a.category,a.fuel_type,a.fuel_id,a.contrib,b.sheet FROM CRF_fuel_1a a,Table_1a b WHERE "
                "a.category = b.category AND a.fuel_type=b.fuel_type AND b.table_id=? ORDER BY "
                "a.category,b.ordf,a.fuel_id",
                {m_strTableId});
        for (; !rs.IsEOF(); rs.MoveNext())
            rows.push_back(FuelRow{FieldText(rs, 0), FieldText(rs, 1), FieldText(rs, 2), FieldDouble(rs, 3)});
    } catch (const CMDaoException& e) {
        strError = e.m_strMessage;
    }

    const std::vector<std::string>& fuelGroups = m_source.m_lists.m_fuelGroups;
    const int nColumns = static_cast<int>(m_columns.size());
    int nGroups = 0;
    // Counting the groups first lets SetRowCapacity reserve exactly one grid row per (category,
    // fuel type) group. This needs rows of a group to be adjacent, which the query's ORDER BY
    // supplies.
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i].m_strCategory != rows[i - 1].m_strCategory ||
            rows[i].m_strFuelType != rows[i - 1].m_strFuelType)
            ++nGroups;
    m_grid.SetRowCapacity(nGroups);
    // Example: rows (A, Liquid, F1, 1.0), (A, Liquid, F2, 0.5) and (A, Solid, F3, 1.0) give two
    // grid rows, the first folding F1 and F2.
    for (size_t nFirst = 0; nFirst < rows.size();) {
        size_t nEnd = nFirst + 1;
        while (nEnd < rows.size() && rows[nEnd].m_strCategory == rows[nFirst].m_strCategory &&
               rows[nEnd].m_strFuelType == rows[nFirst].m_strFuelType)
            ++nEnd;
        const int nRow = m_grid.InsertRow(m_grid.RowCount());
        m_grid.SetCellText(nRow, 1, rows[nFirst].m_strCategory);
        m_grid.SetCellText(nRow, 2, rows[nFirst].m_strFuelType);
        int k = -1;
        for (size_t i = 0; i < m_categories.size(); ++i)
            if (m_categories[i].m_strId == rows[nFirst].m_strCategory) {
                k = static_cast<int>(i);
                break;
            }
        // A category missing from "1Aa" still gets a grid row with its names, but its rate is 0
        // and its pollutant cells stay empty, because both the fold loop and the notation key
        // branch need k >= 0.
        if (k < 0)
            m_log.Write("Category " + rows[nFirst].m_strCategory + " of CRF_fuel_1a is not in table 1Aa.\n");
        GridRowSource& source = m_gridRows.emplace_back();
        source.m_nCategory = k;
        double dRate = 0.0;
        std::vector<double> sums(m_columns.size(), 0.0);
        std::vector<unsigned char> flags(m_columns.size(), 0);
        for (size_t r = nFirst; r < nEnd && k >= 0; ++r) {
            // A fuel id that is not in the fuel group list is logged and contributes nothing.
            const auto fuel = std::find(fuelGroups.begin(), fuelGroups.end(), rows[r].m_strFuelId);
            if (fuel == fuelGroups.end()) {
                m_log.Write("Unknown fuel group " + rows[r].m_strFuelId + ".\n");
                continue;
            }
            const int f = static_cast<int>(fuel - fuelGroups.begin());
            if (f >= static_cast<int>(FuelCount()))
                continue;
            // Example: contribution 0.5 and a rate of 200 GJ add 100 GJ to the row's rate.
            dRate += rows[r].m_dContrib * m_dRates(k, f);
            source.m_groups.emplace_back(f, rows[r].m_dContrib);
            for (int j = 0; j < nColumns; ++j) {
                sums[j] += rows[r].m_dContrib * m_values.Value(k, j, f);
                flags[j] |= m_values.Defined(k, j, f);
            }
        }
        m_grid.SetCellDouble(nRow, 3, dRate);
        for (int j = 0; j < nColumns; ++j) {
            if (flags[j]) {
                m_grid.SetCellDouble(nRow, 4 + j, sums[j]);
            } else if (k >= 0) {
                // No emission reached the cell: not estimated when the fuels of the row are
                // used, else not occurring.
                m_grid.SetCellText(nRow, 4 + j, dRate != 0.0 ? "NE" : "NO");
                m_grid.SetCellTextColour(nRow, 4 + j, kNotationKeyColour);
            }
        }
        nFirst = nEnd;
    }
    // The first row is selected only when the grid has any rows.
    if (m_grid.RowCount() > 0)
        m_grid.SetCurSel(0);
    if (!strError.empty())
        m_ui.ShowMessage(strError, UserInteraction::Icon::Exclamation);
}
