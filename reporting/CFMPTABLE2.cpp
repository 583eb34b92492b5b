/*
 * Builds an NFR fuel table of activity rates in TJ. InitForm reads the fuel columns for the table
 * id and lays out the grid. Convert reads the energy rows and the SNAP-to-row and fuel-to-column
 * links, then adds each inventory activity into a single cell. FillGrid shows the matrix and
 * writes NO where no activity landed. Calculate runs Convert and then FillGrid through
 * RunCalculation; Convert uses the fuel columns that InitForm read, so InitForm must run first.
 */
#include "CFMPTABLE2.h"

#include <cstdlib>

#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CalculationResults.h"
#include "FieldValues.h"
#include "NotationKey.h"
#include "Provenance.h"
#include "UserInteraction.h"

CFMPTABLE2::CFMPTABLE2(CalculationSource source, std::string strTableId, CMDaoDatabase& auxDb,
                       CMDaoDatabase& inventoryDb, std::string strProgramDir, UserInteraction& ui)
    : TableFormBase(source, std::move(strTableId), auxDb, inventoryDb, std::move(strProgramDir), ui)
{
}

bool CFMPTABLE2::InitForm()
{
    if (!RootDataFit())
        return false;
    try {
        ReadTitle();
        // Cleared so that a repeated InitForm does not append a second set of columns; each column
        // gets unit 4, the same unit number Convert passes as its conversion target.
        m_fuels.clear();
        CMDaoRecordset rs(m_auxDb);
        rs.Open("SELECT nfr_fu_id,nfr_fu_name FROM NFR_fuels WHERE table_id=? ORDER BY fu_order", {m_strTableId});
        for (; !rs.IsEOF(); rs.MoveNext())
            m_fuels.push_back(FuelColumn{FieldText(rs, 0), FieldText(rs, 1), 4});
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
        return false;
    }
    // The grid is rebuilt from scratch: one Category column, then one column per fuel in fu_order,
    // which FillGrid addresses as 2 + fuel index.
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
    // Each run starts from empty rows, maps and matrix, so repeated calculations do not accumulate
    // values.
    m_log.Write("\nFuel conversion:\n");
    m_rows.clear();
    m_snapToRow.clear();
    m_fuelToColumn.clear();
    m_values.Clear();
    {
        CMDaoRecordset rs(m_auxDb);
        rs.Open("SELECT tnfr_id,tnfr_name FROM NFR_EC_T WHERE table_id=? ORDER BY tnfr_order", {m_strTableId});
        for (; !rs.IsEOF(); rs.MoveNext())
            m_rows.push_back(TableRow{FieldText(rs, 0), FieldText(rs, 1)});
    }
    // Sized rows × fuel columns read by InitForm; with no fuel columns every activity fails the
    // range check below and is skipped.
    m_values.Assign(static_cast<int>(m_rows.size()), static_cast<int>(m_fuels.size()));

    // Only tables 2B and 2D name the NFR field that leads to a row; for any other id no SNAP is
    // mapped, so no activity is placed and every cell shows NO.
    const char* pszRowLink = m_strTableId == "2B" ? "b.enfr_id" : m_strTableId == "2D" ? "b.tnfr_id" : nullptr;
    if (pszRowLink != nullptr) {
        CMDaoRecordset rs(m_auxDb);
        // Maps each known SNAP to the 1-based tnfr_order of its row, kept as text; a SNAP with
        // several links keeps the last row read.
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
        // Maps a fuel id to the 1-based fu_order of its column; a fuel id with several links keeps
        // the last row read.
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
        // Only the first three characters of the activity's fuel id are matched against the link's
        // fuel id.
        const auto column = m_fuelToColumn.find(activity.m_strFuelId.substr(0, 3));
        if (column == m_fuelToColumn.end())
            continue;
        // Order numbers are 1-based, hence the -1; text that atoi cannot read gives 0 and so -1,
        // which the range check rejects. Example: tnfr_order "3" and fu_order "1" give cell (2,
        // 0).
        const int r = std::atoi(row->second.c_str()) - 1;
        const int j = std::atoi(column->second.c_str()) - 1;
        if (r < 0 || r >= nRows || j < 0 || j >= nColumns) {
            // An order number beyond the shown table would put the value nowhere.
            m_log.Write("SNAP " + activity.m_strSnapId + ", fuel " + activity.m_strFuelId + ": row " + row->second +
                        " or column " + column->second + " is outside the table. The activity is skipped.\n");
            continue;
        }
        // Sets m_dConvFactor from the activity's unit to unit 4; a refusal stops the whole
        // conversion with false, keeping the values added so far.
        if (!ConvertTableUnit(activity.m_nUnit, 4, "Fuel " + activity.m_strFuelId + ". For reporting unit:",
                              "Emission will be lost."))
            return false;
        // Example: amount 500 with a factor of 2 adds 500 × 2 / 1000 = 1.0; several activities in
        // one cell sum.
        m_values.Value(r, j) += activity.m_dAmount * m_dConvFactor / 1000.0;
        m_values.Defined(r, j) = 1;
        // With a term list attached, each contribution records its cell, the activity index and
        // the factor it was multiplied by.
        if (m_pTerms != nullptr)
            m_pTerms->push_back({false, CellOf(r, j), -1, -1, -1, static_cast<int>(a), m_dConvFactor / 1000.0,
                                 "SNAP_to_NFR " + activity.m_strSnapId + " -> row " + m_rows[static_cast<size_t>(r)].m_strId +
                                     "; NFRtoNapfueLink " + activity.m_strFuelId.substr(0, 3) + " -> " +
                                     m_fuels[static_cast<size_t>(j)].m_strName + ", to TJ x " +
                                     ProvenanceNumber(m_dConvFactor / 1000.0)});
    }
    return true;
}

void CFMPTABLE2::FillGrid()
{
    // Rows are cleared and inserted again on each fill; with no rows the grid stays empty and no
    // selection is set.
    m_grid.DeleteRow(-1);
    if (m_rows.empty())
        return;
    m_grid.SetRowCapacity(static_cast<int>(m_rows.size()));
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int nRow = m_grid.InsertRow(static_cast<int>(i));
        // Grid column 1 holds the row id and fuel j sits in column 2 + j, matching the columns
        // InitForm added.
        m_grid.SetCellText(nRow, 1, m_rows[i].m_strId);
        for (int j = 0; j < m_values.Columns(); ++j) {
            if (m_values.IsDefined(static_cast<int>(i), j)) {
                m_grid.SetCellDouble(nRow, 2 + j, m_values.Value(static_cast<int>(i), j));
            } else {
                // No activity of the row burns a fuel of the column: not occurring.
                m_grid.SetCellText(nRow, 2 + j, "NO");
                m_grid.SetCellTextColour(nRow, 2 + j, kNotationKeyColour);
            }
        }
    }
    m_grid.SetCurSel(0);
}
