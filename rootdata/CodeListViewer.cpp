/*
 * Fills a read-only grid with one code list of the auxiliary database. CodeListLayoutOf picks the
 * list's fixed layout, and the viewer keeps a reference to it. SetupColumns turns the layout's
 * columns into grid columns, and LoadData runs the layout's query and copies each field into the
 * grid. The column order of a layout therefore has to match the field order of its query.
 */
#include "CodeListViewer.h"

#include "CMDaoDatabase.h"
#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "UserInteraction.h"

const CodeListLayout& CodeListLayoutOf(CodeList list)
{
    // Function-local statics are built on the first call and live until the program ends, so the
    // reference kept in m_layout stays valid.
    static const CodeListLayout crfCategories{
        "CFMPVESK", 257, "CRF Source Categories", "Source Categories",
        "SELECT vesk_id,vesk_name,comb FROM VESK",
        {{"Category", 120, 5}, {"Category Name", 350, 45}, {"Combustion", 100, 10}}};
    static const CodeListLayout crfPollutants{
        "CFMPVESKPOLLUTANTS", 259, "CRF Pollutants", "CRF Pollutants",
        "SELECT vesk_pol_id,vesk_pol_name,uni_abbr FROM VESK_pol",
        {{"Pollut. Id", 90, 5}, {"Pollutant Name", 110, 45}, {"Unit", 80, 10}}};
    static const CodeListLayout nfrCategories{
        "CFMPNFR", 281, "NFR Source Categories", "Source Categories",
        "SELECT nfr_id,nfr_id_ea,nfr_name FROM NFR",
        {{"Category", 120, 5}, {"Category EA", 120, 5}, {"Category Name", 350, 45}}};
    static const CodeListLayout snapToCrf{
        "CFMPSNAPVESK", 271, "Conversion SNAP - VESK", "Conversion SNAP - VESK",
        "SELECT snap_id,vesk_id,pol_id,contrib\t\t\t      FROM Snap_link",
        {{"SNAP", 65, 5}, {"VESK", 65, 60}, {"Poll. Id.", 65, 10}, {"Contribute", 85, 10}}};
    switch (list) {
    case CodeList::CrfCategories:
        return crfCategories;
    case CodeList::CrfPollutants:
        return crfPollutants;
    case CodeList::NfrCategories:
        return nfrCategories;
    case CodeList::SnapToCrf:
        // SnapToCrf, and any value outside the four listed, falls through to the layout returned
        // below.
        break;
    }
    return snapToCrf;
}

CodeListViewer::CodeListViewer(CodeList list, CMDaoDatabase& auxDb, UserInteraction& ui)
    : m_layout(CodeListLayoutOf(list)), m_auxDb(auxDb), m_ui(ui)
{
    m_grid.SetInteraction(&m_ui);
}

void CodeListViewer::SetupColumns()
{
    // The columns are cleared first so that calling this twice does not add them twice.
    m_grid.DeleteAllColumns();
    for (const CodeListColumn& layoutColumn : m_layout.m_columns) {
        MGridColumn column;
        column.m_strTitle = layoutColumn.m_pszCaption;
        column.m_nWidth = layoutColumn.m_nWidth;
        column.m_nAlign = MGridColumn::kLeft;
        column.m_Format.SetFormat(MEditFormat::kText, 1, layoutColumn.m_nMaxLength, 0, 0);
        m_grid.AddColumn(column);
    }
}

bool CodeListViewer::LoadData()
{
    CMWaitCursor wait(m_ui);
    // Passing -1 clears all rows before the list is read again.
    m_grid.DeleteRow(-1);
    const int nFields = static_cast<int>(m_layout.m_columns.size());
    try {
        CMDaoRecordset rs(m_auxDb);
        rs.Open(m_layout.m_pszQuery);
        // The grid holds every row of the list, however long it grew.
        const long nRows = rs.GetRecordCount();
        if (nRows > m_grid.RowCapacity())
            m_grid.SetRowCapacity(static_cast<int>(nRows));
        while (!rs.IsEOF()) {
            const int nRow = m_grid.AppendRow();
            // A negative row means the grid takes no more rows, and reading stops there.
            if (nRow < 0)
                break;
            for (int i = 0; i < nFields; ++i) {
                const std::string strText = rs.GetFieldText(i);
                // Field 0 also goes into cell 0, the row's identifier, beside its shown copy in
                // column 1.
                if (i == 0)
                    m_grid.SetCellText(nRow, 0, strText);
                m_grid.SetCellText(nRow, i + 1, strText);
            }
            rs.MoveNext();
        }
        rs.Close();
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
        // The grid is redrawn here too, so the rows read before the error are shown.
        m_grid.Redraw();
        return false;
    }
    m_grid.Redraw();
    return true;
}
