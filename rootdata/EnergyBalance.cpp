/*
 * Keeps the energy-balance statistics of one year in a grid, together with the form's state around
 * it. m_strShownYear is the year every load and save works on. Init and Prepare set it and then
 * call FillYearList, which replaces it with the matching entry of the year list; Apply takes it
 * from the list selection instead. LoadData fills the grid, and KeepStoredStatistics copies the
 * statistics into m_stored, which SaveData renews after a commit and HasChanges compares the grid
 * against. The mode, edit mode and view-only flag only decide what Controls enables and whether
 * the grid can be edited.
 */
#include "EnergyBalance.h"

#include <cstdio>
#include <cstdlib>

#include "CMDaoDatabase.h"
#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "UserInteraction.h"

namespace {

constexpr const char* kErrorCaption = "Error!";

std::string FormatStatistic(double dValue)
{
    char szText[64];
    // Two decimals: 7.5 gives "7.50" and 1234.567 gives "1234.57".
    std::snprintf(szText, sizeof szText, "%.2f", dValue);
    return szText;
}

}  // namespace

EnergyBalance::EnergyBalance(CMDaoDatabase& auxDb, UserInteraction& ui) : m_auxDb(auxDb), m_ui(ui)
{
    m_grid.SetInteraction(&m_ui);
}

void EnergyBalance::SetupColumns()
{
    m_grid.DeleteAllColumns();
    const struct {
        const char* m_pszTitle;
        int m_nWidth;
        int m_nMaxLength;
    } texts[] = {{"Id.", 45, 3}, {"Name", 280, 45}, {"Abbrevation", 130, 15}};
    // The three text columns come first so the statistic lands in column 4, kStatisticColumn; cell
    // 0 of each row is left for the fuel id.
    for (const auto& text : texts) {
        MGridColumn column;
        column.m_strTitle = text.m_pszTitle;
        column.m_nWidth = text.m_nWidth;
        column.m_nAlign = MGridColumn::kLeft;
        column.m_Format.SetFormat(MEditFormat::kText, 1, text.m_nMaxLength, 0, 0);
        m_grid.AddColumn(column);
    }
    MGridColumn statistic;
    statistic.m_strTitle = "Statistics [GJ]";
    statistic.m_nWidth = 100;
    statistic.m_nAlign = MGridColumn::kRight;
    statistic.m_Format.SetFormat(MEditFormat::kDecimal, 0, 15, 2, 0);
    m_grid.AddColumn(statistic);
}

void EnergyBalance::Init(const std::string& strInventoryYear)
{
    // The shown year is set before FillYearList so that the inventory year is selected when it
    // exists. With inventory "2005" and years "2003", "2005", entry 1 is selected; with an empty
    // inventory year, the first entry is.
    m_strShownYear = strInventoryYear;
    m_strNewYear = strInventoryYear;
    FillYearList();
    if (!m_years.empty()) {
        // ExistingYear clears m_strNewYear again, so the inventory year stays in the year field
        // only when the list is empty.
        SetMode(Mode::ExistingYear);
        LoadData();
    } else {
        SetMode(Mode::NewYear);
    }
    SetEditMode(false);
}

bool EnergyBalance::FillYearList()
{
    m_years.clear();
    m_nSelectedYear = -1;
    bool bOk = true;
    try {
        CMDaoRecordset rs(m_auxDb);
        rs.Open("SELECT DISTINCT year FROM EB_f_statistic");
        while (!rs.IsEOF()) {
            m_years.push_back(rs.GetFieldText(0));
            rs.MoveNext();
        }
        rs.Close();
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
        // The years read before the error stay in the list and are still searched below.
        bOk = false;
    }
    for (size_t i = 0; i < m_years.size() && m_nSelectedYear < 0; ++i)
        if (m_years[i] == m_strShownYear)
            m_nSelectedYear = static_cast<int>(i);
    if (m_nSelectedYear < 0 && !m_years.empty())
        m_nSelectedYear = 0;
    // With years "2003", "2005" and shown year "1999", the first entry wins and the shown year
    // becomes "2003".
    m_strShownYear = m_nSelectedYear >= 0 ? m_years[static_cast<size_t>(m_nSelectedYear)] : std::string();
    return bOk;
}

void EnergyBalance::SelectYear(int nIndex)
{
    // Indexes from -1 (no selection) up to the last entry are taken; any other index is ignored
    // and the old selection stays.
    if (nIndex >= -1 && nIndex < static_cast<int>(m_years.size()))
        m_nSelectedYear = nIndex;
}

bool EnergyBalance::Apply()
{
    // With no selection the shown year becomes empty, and the grid is then loaded for year "".
    m_strShownYear = m_nSelectedYear >= 0 ? m_years[static_cast<size_t>(m_nSelectedYear)] : std::string();
    return LoadData();
}

bool EnergyBalance::LoadData()
{
    CMWaitCursor wait(m_ui);
    // Passing -1 clears all rows before the year is read.
    m_grid.DeleteRow(-1);
    bool bOk = true;
    try {
        CMDaoRecordset rs(m_auxDb);
        rs.Open("SELECT a.ebfuel_id,a.ebfuel_name,a.ebfuel_abbr,b.statistic\n"
                "\t\t  FROM EB_fuel a,EB_f_statistic b\n"
                "\t\t  WHERE a.ebfuel_id = b.ebfuel_id AND\n"
                "\t\t  b.year = ?",
                {m_strShownYear});
        const long nRows = rs.GetRecordCount();
        if (nRows > m_grid.RowCapacity())
            m_grid.SetRowCapacity(static_cast<int>(nRows));
        while (!rs.IsEOF()) {
            const int nRow = m_grid.AppendRow();
            if (nRow < 0)
                break;
            const std::string strId = rs.GetFieldText(0);
            m_grid.SetCellText(nRow, 0, strId);
            // The id goes into cell 0, which SaveData and HasChanges use as the fuel key, and into
            // the shown Id. column.
            m_grid.SetCellText(nRow, kIdColumn, strId);
            m_grid.SetCellText(nRow, kNameColumn, rs.GetFieldText(1));
            m_grid.SetCellText(nRow, kAbbreviationColumn, rs.GetFieldText(2));
            m_grid.SetCellText(nRow, kStatisticColumn, rs.GetFieldText(3));
            rs.MoveNext();
        }
        rs.Close();
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
        bOk = false;
    }
    // The stored copy is taken even after an error, so HasChanges compares against the rows the
    // grid holds now.
    KeepStoredStatistics();
    if (m_grid.RowCount() > 0)
        m_grid.SetCurSel(0);
    m_grid.Redraw();
    return bOk;
}

bool EnergyBalance::SaveData()
{
    CMWaitCursor wait(m_ui);
    try {
        m_auxDb.BeginTrans();
        for (int nRow = 0; nRow < m_grid.RowCount(); ++nRow) {
            const std::string strId = m_grid.GetCellText(nRow, 0);
            // Text that is not a number, or empty text, becomes 0 and is written as "0.00"; "7.5"
            // is written as "7.50".
            const double dValue = std::atof(m_grid.GetCellText(nRow, kStatisticColumn).c_str());
            // Execute returns the count of rows changed; 0 means no row exists for this fuel and
            // year.
            const int nChanged = m_auxDb.Execute("UPDATE EB_f_statistic SET statistic = ?\n"
                                                 "\t\t  WHERE ebfuel_id = ? AND\n"
                                                 "\t\t  year = ?",
                                                 {FormatStatistic(dValue), strId, m_strShownYear});
            if (nChanged == 0) {
                // The row went away since it was shown: storing the others would save a
                // year that no longer matches the grid.
                m_auxDb.RollbackTrans();
                m_grid.SetCurSel(nRow);
                m_ui.ShowMessage("Fuel " + strId + " of year " + m_strShownYear +
                                     " is no longer in table EB_f_statistic. Nothing was saved.",
                                 UserInteraction::Icon::Exclamation);
                return false;
            }
        }
        m_auxDb.CommitTrans();
    } catch (const CMDaoException& e) {
        // The database is passed along with the exception here, unlike in the loaders, which have
        // no transaction open.
        HandleDaoException(e, m_ui, &m_auxDb);
        return false;
    }
    // The stored copy now matches the grid, so HasChanges is false until the next edit.
    KeepStoredStatistics();
    return true;
}

void EnergyBalance::KeepStoredStatistics()
{
    m_stored.clear();
    for (int nRow = 0; nRow < m_grid.RowCount(); ++nRow)
        m_stored[m_grid.GetCellText(nRow, 0)] = m_grid.GetCellText(nRow, kStatisticColumn);
}

bool EnergyBalance::HasChanges() const
{
    for (int nRow = 0; nRow < m_grid.RowCount(); ++nRow) {
        const auto it = m_stored.find(m_grid.GetCellText(nRow, 0));
        // A row whose fuel was neither loaded nor saved also counts as a change.
        if (it == m_stored.end() || it->second != m_grid.GetCellText(nRow, kStatisticColumn))
            return true;
    }
    return false;
}

bool EnergyBalance::Prepare()
{
    if (!CheckNewYear())
        return false;
    // The year goes through atoi, so " 2005" and "2005x" both become "2005", the same value
    // CheckNewYear tested.
    const std::string strYear = std::to_string(std::atoi(m_strNewYear.c_str()));
    try {
        m_auxDb.BeginTrans();
        // One row is inserted per distinct fuel of EB_fuel, each with statistic "0.00".
        m_auxDb.Execute("INSERT INTO EB_f_statistic(ebfuel_id,year,statistic)\n"
                        "\t\t  SELECT DISTINCT ebfuel_id,?,'0.00'\n"
                        "\t\t  FROM EB_fuel",
                        {strYear});
        m_auxDb.CommitTrans();
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui, &m_auxDb);
        return false;
    }
    // The shown year is set before FillYearList so the new year becomes the selected entry. The
    // results of the reload are not part of Prepare's result.
    m_strShownYear = strYear;
    FillYearList();
    LoadData();
    SetMode(Mode::ExistingYear);
    return true;
}

void EnergyBalance::SetMode(Mode mode)
{
    m_mode = mode;
    // The year field is enabled only in new-year mode (see Controls), so its text is dropped on
    // leaving that mode.
    if (mode == Mode::ExistingYear)
        m_strNewYear.clear();
}

void EnergyBalance::SetEditMode(bool bOn)
{
    // View-only wins: SetEditMode(true) then leaves the grid read-only.
    m_bEditMode = bOn && !m_bViewOnly;
    m_grid.m_bEditable = m_bEditMode;
}

bool EnergyBalance::Save()
{
    if (!SaveData())
        return false;
    SetEditMode(false);
    return true;
}

void EnergyBalance::Cancel()
{
    // Reloading the shown year drops every unsaved edit in the grid.
    LoadData();
    SetEditMode(false);
}

EnergyBalance::ControlStates EnergyBalance::Controls() const
{
    ControlStates states;
    // In edit mode only Save, Cancel and the grid are enabled; every other control keeps its false
    // default.
    if (m_bEditMode) {
        states.m_bSave = true;
        states.m_bCancel = true;
        states.m_bGridEditable = true;
        return states;
    }
    states.m_bClose = true;
    // For example, view-only in new-year mode leaves Close, the existing-year radio and the
    // new-year group enabled, with nothing in that group usable.
    states.m_bEdit = !m_bViewOnly;
    states.m_bExistingRadio = true;
    states.m_bNewRadio = !m_bViewOnly;
    if (m_mode == Mode::ExistingYear) {
        states.m_bExistingGroup = true;
        states.m_bYearList = true;
        states.m_bApply = true;
    } else {
        states.m_bNewGroup = true;
        states.m_bYearField = !m_bViewOnly;
        states.m_bPrepare = !m_bViewOnly;
    }
    return states;
}

bool EnergyBalance::CheckNewYear()
{
    // atoi gives 0 for empty or non-numeric text, so such text fails the range check.
    const int nYear = std::atoi(m_strNewYear.c_str());
    if (nYear < kMinYear || nYear > kMaxYear) {
        m_ui.ShowMessage("Year is out of range! Enter a year from " + std::to_string(kMinYear) + " to " +
                             std::to_string(kMaxYear) + ".",
                         kErrorCaption, UserInteraction::Icon::Stop);
        return false;
    }
    long nCount = 0;
    try {
        CMDaoRecordset rs(m_auxDb);
        // The normalized year is counted, so "2005x" is checked as 2005.
        rs.Open("SELECT COUNT(*) FROM EB_f_statistic\n"
                "\t\t  WHERE year = ?",
                {std::to_string(nYear)});
        // If the count returns no row, nCount stays 0 and the year is accepted.
        if (!rs.IsEOF())
            nCount = std::atol(rs.GetFieldText(0).c_str());
        rs.Close();
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
        return false;
    }
    if (nCount != 0) {
        m_ui.ShowMessage("This year is already exist!", kErrorCaption, UserInteraction::Icon::Stop);
        return false;
    }
    return true;
}

bool EnergyBalance::CheckStatistic(const std::string& strText, std::string& strFormatted)
{
    const double dValue = std::atof(strText.c_str());
    // Only the upper bound is checked: "-3" passes and comes back as "-3.00".
    if (dValue > kMaxStatistic) {
        m_ui.ShowMessage("Number is too long.", kErrorCaption, UserInteraction::Icon::Stop);
        return false;
    }
    strFormatted = FormatStatistic(dValue);
    return true;
}
