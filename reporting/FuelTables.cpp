#include "FuelTables.h"

#include <algorithm>

#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CalculationResults.h"
#include "FieldValues.h"
#include "Provenance.h"
#include "UserInteraction.h"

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
    try {
        ReadTitle();
        m_columns = ReadPollutantColumns(m_auxDb, false, m_strTableId);
        m_grid.DeleteRow(-1);
        m_grid.DeleteAllColumns();
        AddGridColumn("Category", 100);
        AddGridColumn("Fuel type", 100);
        AddGridColumn("Rate [GJ]", 100);
        for (const auto& column : m_columns)
            AddGridColumn(ColumnTitle(column.m_strName, column.m_nUnit, "Gg"), 80);
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
        return false;
    }
    if (m_bAutoRun)
        Calculate();
    return true;
}

bool CFMPTABLEF::Calculate()
{
    return RunCalculation([this] { return Convert(); },
                          [this] {
                              RollUp();
                              FillGrid();
                          });
}

bool CFMPTABLEF::Convert()
{
    m_log.Write("\nVESK conversion:\n");
    m_categories.clear();
    m_polLinks.clear();
    m_dValues.clear();
    m_nDefined.clear();
    m_dRates.clear();
    {
        CMDaoRecordset rs(m_auxDb);
        rs.Open("SELECT a.vesk_id,a.vesk_name,b.sheet,a.lev_vesk FROM VESK a,Unfccc_table b WHERE "
                "a.vesk_id=b.vesk_id AND b.table_id='1Aa' ORDER BY a.vesk_ord");
        for (; !rs.IsEOF(); rs.MoveNext())
            m_categories.push_back(CategoryRow{FieldText(rs, 0), FieldText(rs, 1), FieldInt(rs, 2), FieldInt(rs, 3), -1});
    }
    const CalculationResults& results = m_source.m_results;
    const int nFuels = static_cast<int>(FuelCount());
    m_dRates.assign(m_categories.size() * FuelCount(), 0.0);
    m_dValues.assign(m_categories.size() * m_columns.size() * FuelCount(), 0.0);
    m_nDefined.assign(m_dValues.size(), 0);
    m_snapLinks = ReadSnapLinks(m_auxDb, false, m_source.m_lists.m_snaps, m_categories, m_log);

    if (!ReadPollutantLinks(*this, m_auxDb, "SELECT pol_id,vesk_pol_id FROM Pol_link  WHERE koef=1 ORDER BY pol_id",
                            m_source.m_lists.m_pollutants, m_columns, nullptr, m_polLinks))
        return false;

    const SnapList& snaps = m_source.m_lists.m_snaps;
    const int nCategories = static_cast<int>(m_categories.size());
    size_t nCursor = 0;
    for (int nSnap = 0; nSnap < snaps.Count() && nSnap < results.SnapCount(); ++nSnap) {
        const std::string& strSnapId = snaps.m_items[static_cast<size_t>(nSnap)].m_strSnapId;
        for (; nCursor < m_snapLinks.size() && m_snapLinks[nCursor].m_strSnapId == strSnapId; ++nCursor) {
            const SnapLinkRow& link = m_snapLinks[nCursor];
            const int k = link.m_nCategory;
            if (k < 0 || k == nCategories)
                continue;
            // Rate terms: one per fuel group, into the rate cell of the category and group.
            auto keepRateTerms = [&] {
                if (m_pTerms != nullptr)
                    for (int f = 0; f < nFuels; ++f)
                        m_pTerms->push_back({true, k * nFuels + f, nSnap, -1, f, -1, 1.0,
                                             "SNAP_link " + strSnapId + " -> " + link.m_strCategoryId});
            };
            if (link.m_strPolId.empty()) {
                for (int f = 0; f < nFuels; ++f)
                    m_dRates[static_cast<size_t>(k) * FuelCount() + f] += results.FuelGroupActivity(nSnap, f);
                keepRateTerms();
            }
            for (const auto& polLink : m_polLinks) {
                if (!link.m_strPolId.empty() && polLink.m_strPolId != link.m_strPolId)
                    continue;
                if (results.NoFuelEmission(nSnap, polLink.m_nPollutant) != 0.0) {
                    const std::string strHead = "SNAP " + strSnapId + ", pollutant " + polLink.m_strPolId;
                    m_log.Write(strHead + " - emission for activity with no fuel or direct emission can't be allocated.\n");
                    if (!AskContinueOnce(m_ui, m_bFuelYesToAll,
                                         strHead + " - emission for \r\nactivity with no fuel or direct emission "
                                                   "can't \r\nbe allocated."))
                        return false;
                }
                for (int f = 0; f < nFuels; ++f) {
                    const size_t nCell = Cell(k, polLink.m_nColumn, f);
                    m_dValues[nCell] += results.FuelGroupEmission(nSnap, polLink.m_nPollutant, f) *
                                        polLink.m_dUnitFactor * link.m_dContrib;
                    m_nDefined[nCell] |= results.FuelGroupDefined(nSnap, polLink.m_nPollutant, f);
                    if (m_pTerms != nullptr)
                        m_pTerms->push_back({false, static_cast<int>(nCell), nSnap, polLink.m_nPollutant, f, -1,
                                             polLink.m_dUnitFactor * link.m_dContrib,
                                             LinkText(false, link, polLink,
                                                      m_columns[static_cast<size_t>(polLink.m_nColumn)].m_strId, false)});
                }
                if (link.m_strPolId == "006") {
                    for (int f = 0; f < nFuels; ++f)
                        m_dRates[static_cast<size_t>(k) * FuelCount() + f] += results.FuelGroupActivity(nSnap, f);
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
    const int nColumns = static_cast<int>(m_columns.size());
    const int nFuels = static_cast<int>(FuelCount());
    RollUpLevels(m_categories, 4, false, [&](int nChild, int nParent) {
        for (int j = 0; j < nColumns; ++j)
            for (int f = 0; f < nFuels; ++f) {
                m_dValues[Cell(nParent, j, f)] += m_dValues[Cell(nChild, j, f)];
                m_nDefined[Cell(nParent, j, f)] |= m_nDefined[Cell(nChild, j, f)];
            }
    });
}

void CFMPTABLEF::FillGrid()
{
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
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i].m_strCategory != rows[i - 1].m_strCategory ||
            rows[i].m_strFuelType != rows[i - 1].m_strFuelType)
            ++nGroups;
    m_grid.SetRowCapacity(nGroups);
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
        if (k < 0)
            m_log.Write("Category " + rows[nFirst].m_strCategory + " of CRF_fuel_1a is not in table 1Aa.\n");
        GridRowSource& source = m_gridRows.emplace_back();
        source.m_nCategory = k;
        double dRate = 0.0;
        std::vector<double> sums(m_columns.size(), 0.0);
        std::vector<unsigned char> flags(m_columns.size(), 0);
        for (size_t r = nFirst; r < nEnd && k >= 0; ++r) {
            const auto fuel = std::find(fuelGroups.begin(), fuelGroups.end(), rows[r].m_strFuelId);
            if (fuel == fuelGroups.end()) {
                m_log.Write("Unknown fuel group " + rows[r].m_strFuelId + ".\n");
                continue;
            }
            const int f = static_cast<int>(fuel - fuelGroups.begin());
            if (f >= static_cast<int>(FuelCount()))
                continue;
            dRate += rows[r].m_dContrib * m_dRates[static_cast<size_t>(k) * FuelCount() + f];
            source.m_groups.emplace_back(f, rows[r].m_dContrib);
            for (int j = 0; j < nColumns; ++j) {
                sums[j] += rows[r].m_dContrib * m_dValues[Cell(k, j, f)];
                flags[j] |= m_nDefined[Cell(k, j, f)];
            }
        }
        m_grid.SetCellDouble(nRow, 3, dRate);
        for (int j = 0; j < nColumns; ++j)
            if (flags[j])
                m_grid.SetCellDouble(nRow, 4 + j, sums[j]);
        nFirst = nEnd;
    }
    if (m_grid.RowCount() > 0)
        m_grid.SetCurSel(0);
    if (!strError.empty())
        m_ui.ShowMessage(strError, UserInteraction::Icon::Exclamation);
}

// ---- CFMPTABLE2 ----------------------------------------------------------------------------

CFMPTABLE2::CFMPTABLE2(CalculationSource source, std::string strTableId, CMDaoDatabase& auxDb,
                       CMDaoDatabase& inventoryDb, std::string strProgramDir, UserInteraction& ui)
    : TableFormBase(source, std::move(strTableId), auxDb, inventoryDb, std::move(strProgramDir), ui)
{
}

bool CFMPTABLE2::InitForm()
{
    try {
        ReadTitle();
        m_fuels.clear();
        CMDaoRecordset rs(m_auxDb);
        rs.Open("SELECT nfr_fu_id,nfr_fu_name FROM NFR_fuels WHERE table_id=? ORDER BY fu_order", {m_strTableId});
        for (; !rs.IsEOF(); rs.MoveNext())
            m_fuels.push_back(FuelColumn{FieldText(rs, 0), FieldText(rs, 1), 4});
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
        return false;
    }
    m_grid.DeleteRow(-1);
    m_grid.DeleteAllColumns();
    AddGridColumn("Category", 100);
    for (const auto& fuel : m_fuels)
        AddGridColumn(fuel.m_strName + " [TJ]", 80);
    if (m_bAutoRun)
        Calculate();
    return true;
}

bool CFMPTABLE2::Calculate()
{
    return RunCalculation([this] { return Convert(); }, [this] { FillGrid(); });
}

bool CFMPTABLE2::Convert()
{
    m_log.Write("\nFuel conversion:\n");
    m_rows.clear();
    m_snapToRow.clear();
    m_fuelToColumn.clear();
    m_dValues.clear();
    m_nDefined.clear();
    {
        CMDaoRecordset rs(m_auxDb);
        rs.Open("SELECT tnfr_id,tnfr_name FROM NFR_EC_T WHERE table_id=? ORDER BY tnfr_order", {m_strTableId});
        for (; !rs.IsEOF(); rs.MoveNext())
            m_rows.push_back(TableRow{FieldText(rs, 0), FieldText(rs, 1)});
    }
    m_dValues.assign(m_rows.size() * m_fuels.size(), 0.0);
    m_nDefined.assign(m_dValues.size(), 0);

    const char* pszRowLink = m_strTableId == "2B" ? "b.enfr_id" : m_strTableId == "2D" ? "b.tnfr_id" : nullptr;
    if (pszRowLink != nullptr) {
        CMDaoRecordset rs(m_auxDb);
        rs.Open(std::string("SELECT a.snap_id,c.tnfr_order FROM SNAP_to_NFR a,NFR b,NFR_EC_T c WHERE "
                            "a.nfr_id=b.nfr_id AND ") + pszRowLink + "=c.tnfr_id ORDER BY a.snap_id");
        for (; !rs.IsEOF(); rs.MoveNext()) {
            const std::string strSnapId = FieldText(rs, 0);
            if (m_source.m_lists.m_snaps.Find(strSnapId) < 0) {
                m_log.Write("Unknown SNAP " + strSnapId + " in Snap_link. Probably database with old SNAP definition.\n");
                continue;
            }
            m_snapToRow[strSnapId] = FieldText(rs, 1);
        }
    }
    {
        // Both tables have a table_id: the link must belong to the same table as the column.
        CMDaoRecordset rs(m_auxDb);
        rs.Open("SELECT a.fuel_id,b.fu_order FROM NFRtoNapfueLink a,NFR_fuels b WHERE a.nfr_fu_id=b.nfr_fu_id "
                "AND a.table_id=b.table_id AND b.table_id=? ORDER BY a.fuel_id",
                {m_strTableId});
        for (; !rs.IsEOF(); rs.MoveNext())
            m_fuelToColumn[FieldText(rs, 0)] = FieldText(rs, 1);
    }

    const int nRows = static_cast<int>(m_rows.size());
    const int nColumns = static_cast<int>(m_fuels.size());
    const std::vector<ActivityEntry>& activities = m_source.m_results.m_activities;
    for (size_t a = 0; a < activities.size(); ++a) {
        const ActivityEntry& activity = activities[a];
        const auto row = m_snapToRow.find(activity.m_strSnapId);
        if (row == m_snapToRow.end())
            continue;
        const auto column = m_fuelToColumn.find(activity.m_strFuelId.substr(0, 3));
        if (column == m_fuelToColumn.end())
            continue;
        const int r = std::atoi(row->second.c_str()) - 1;
        const int j = std::atoi(column->second.c_str()) - 1;
        if (r < 0 || r >= nRows || j < 0 || j >= nColumns) {
            // An order number beyond the shown table would put the value nowhere.
            m_log.Write("SNAP " + activity.m_strSnapId + ", fuel " + activity.m_strFuelId + ": row " + row->second +
                        " or column " + column->second + " is outside the table. The activity is skipped.\n");
            continue;
        }
        if (!ConvertTableUnit(activity.m_nUnit, 4, "Fuel " + activity.m_strFuelId + ". For reporting unit:",
                              "Emission will be lost."))
            return false;
        const size_t nCell = static_cast<size_t>(r) * m_fuels.size() + static_cast<size_t>(j);
        m_dValues[nCell] += activity.m_dAmount * m_dConvFactor / 1000.0;
        m_nDefined[nCell] = 1;
        if (m_pTerms != nullptr)
            m_pTerms->push_back({false, static_cast<int>(nCell), -1, -1, -1, static_cast<int>(a), m_dConvFactor / 1000.0,
                                 "SNAP_to_NFR " + activity.m_strSnapId + " -> row " + m_rows[static_cast<size_t>(r)].m_strId +
                                     "; NFRtoNapfueLink " + activity.m_strFuelId.substr(0, 3) + " -> " +
                                     m_fuels[static_cast<size_t>(j)].m_strName + ", to TJ x " +
                                     ProvenanceNumber(m_dConvFactor / 1000.0)});
    }
    return true;
}

void CFMPTABLE2::FillGrid()
{
    m_grid.DeleteRow(-1);
    if (m_rows.empty())
        return;
    m_grid.SetRowCapacity(static_cast<int>(m_rows.size()));
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int nRow = m_grid.InsertRow(static_cast<int>(i));
        m_grid.SetCellText(nRow, 1, m_rows[i].m_strId);
        for (size_t j = 0; j < m_fuels.size(); ++j)
            if (m_nDefined[i * m_fuels.size() + j])
                m_grid.SetCellDouble(nRow, 2 + static_cast<int>(j), m_dValues[i * m_fuels.size() + j]);
    }
    m_grid.SetCurSel(0);
}
