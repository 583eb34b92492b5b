/*
 * Edits one auxiliary-database table in a grid and saves its changes in one transaction. SetTable
 * finds the table's layout, keeps the optional columns the stored table has and builds the grid
 * columns, from which ReadColumns derives names, kinds and key ordinals. For each row, LoadData
 * keeps the shown cells in columns 1..n, the loaded text of column c at cell kLoadedCell - c, the
 * loaded key values at cells -1, -2, ... and a state in kStateCell. Save has BuildStatements check
 * the grid and turn it into deletions, updates and insertions found by the loaded keys, runs them
 * and then reloads.
 */
#include "RootTableEditor.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "CMDaoDatabase.h"
#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "UserInteraction.h"

namespace {

bool IsBlank(const std::string& strText)
{
    // Empty text counts as blank too, since all_of holds on an empty range.
    return std::all_of(strText.begin(), strText.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// The database compares text keys without regard to (ASCII) case.
std::string FoldCase(std::string strText)
{
    // Each byte is upper-cased, so "abc" and "ABC" give one key.
    for (char& c : strText)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return strText;
}

std::string Quoted(const std::string& strText)
{
    return "\"" + strText + "\"";
}

}  // namespace

RootTableEditor::RootTableEditor(CMDaoDatabase& auxDb, UserInteraction& ui) : m_auxDb(auxDb), m_ui(ui)
{
    m_grid.SetOwner(this);
    m_grid.SetInteraction(&ui);
    m_grid.SetRowCapacity(kRowCapacity);
}

bool RootTableEditor::SetTable(const std::string& strTable)
{
    const RootTableLayout* pLayout = FindRootTableLayout(strTable);
    if (pLayout == nullptr) {
        m_ui.ShowMessage("The table " + strTable + " cannot be edited here.", UserInteraction::Icon::Exclamation);
        return false;
    }
    // The names come from the layout, not from the argument, so later SQL uses the layout's
    // spelling.
    m_strTable = pLayout->m_strTable;
    m_strTitle = pLayout->m_strTitle;

    // An optional column is shown only when the stored table has it; a table that cannot be
    // read is reported by the load.
    std::vector<std::string> stored;
    try {
        CMDaoRecordset rs(m_auxDb);
        // WHERE 0=1 returns no rows but still gives the field list; the names are folded so they
        // match the layout's names whatever their case.
        rs.Open("SELECT * FROM " + m_strTable + " WHERE 0=1");
        for (int i = 0; i < rs.GetFieldCount(); ++i)
            stored.push_back(FoldCase(rs.GetFieldName(i)));
    } catch (const CMDaoException&) {
    }
    m_shown.clear();
    for (const RootTableColumn& column : pLayout->m_columns) {
        // If the probe failed, stored is empty and every optional column is left out.
        if (column.m_bOptional && std::find(stored.begin(), stored.end(), FoldCase(column.m_strName)) == stored.end())
            continue;
        m_shown.push_back(column);
    }

    m_grid.DeleteAllColumns();
    for (const RootTableColumn& column : m_shown)
        m_grid.AddColumn(MakeGridColumn(column));
    m_grid.SetRowCapacity(kRowCapacity);
    ReadColumns();
    return true;
}

void RootTableEditor::ReadColumns()
{
    m_columns.clear();
    int nKeys = 0;
    // Grid columns count from 1. Each key column (m_nUser1 of 1) gets the next ordinal, so key,
    // non-key, key give ordinals 1, 0, 2.
    for (int j = 1; j <= m_grid.ColumnCount(); ++j) {
        const MGridColumn* pColumn = m_grid.GetColumn(j);
        ColumnInfo info;
        info.m_strName = pColumn->m_strName;
        info.m_strCaption = pColumn->m_strTitle;
        info.m_nKind = pColumn->m_Format.m_nType;
        info.m_nKeyOrdinal = pColumn->m_nUser1 == 1 ? ++nKeys : 0;
        const auto shown = std::find_if(m_shown.begin(), m_shown.end(),
                                        [&](const RootTableColumn& c) { return c.m_strName == info.m_strName; });
        // The empty-key flag and the check come from the shown layout column of the same name; a
        // grid column without one gets neither.
        info.m_bEmptyKeyAllowed = shown != m_shown.end() && shown->m_bEmptyKeyAllowed;
        info.m_pCheck = shown != m_shown.end() ? shown->m_pCheck : nullptr;
        m_columns.push_back(info);
    }
}

bool RootTableEditor::IsText(const ColumnInfo& column) const
{
    // Every kind other than integer and decimal is handled as text.
    return column.m_nKind != MEditFormat::kInteger && column.m_nKind != MEditFormat::kDecimal;
}

bool RootTableEditor::LoadData()
{
    CMWaitCursor wait(m_ui);
    m_grid.DeleteRow(-1);
    // The columns are re-read so m_columns matches the grid columns that the select list and the
    // cells below follow.
    ReadColumns();
    if (m_columns.empty())
        return false;
    std::string strList;
    for (const ColumnInfo& column : m_columns)
        strList += (strList.empty() ? "" : ",") + column.m_strName;
    try {
        CMDaoRecordset rs(m_auxDb);
        // Fields are selected in column order, so field j fills column j + 1.
        rs.Open("SELECT " + strList + " FROM " + m_strTable);
        // Room for every stored row and as many insertions again.
        const long nRows = rs.GetRecordCount();
        // With 40 stored rows the grid holds 40 + kRowCapacity rows; the max keeps kRowCapacity if
        // the count is negative.
        m_grid.SetRowCapacity(static_cast<int>(std::max<long>(kRowCapacity, nRows + kRowCapacity)));
        for (; !rs.IsEOF(); rs.MoveNext()) {
            const int nRow = m_grid.AppendRow();
            for (size_t j = 0; j < m_columns.size(); ++j) {
                std::string strText;
                CMDaoRecordset::VariantToString(rs.GetFieldValue(static_cast<int>(j)), strText);
                const int nColumn = static_cast<int>(j) + 1;
                m_grid.SetCellText(nRow, nColumn, strText);
                // Updates compare against this loaded copy. Deletions and updates search by the
                // key copy at -ordinal, which stays as loaded even after the shown key is edited.
                m_grid.SetCellText(nRow, kLoadedCell - nColumn, strText);
                if (m_columns[j].m_nKeyOrdinal > 0)
                    m_grid.SetCellText(nRow, -m_columns[j].m_nKeyOrdinal, strText);
            }
            m_grid.SetCellText(nRow, kStateCell, kUnchanged);
        }
        rs.Close();
    } catch (const CMDaoException& e) {
        // A failed read leaves no partial rows behind.
        m_grid.DeleteRow(-1);
        HandleDaoException(e, m_ui);
        return false;
    }
    // Undo cannot step back past the load.
    m_grid.UndoHistory().Clear();
    m_grid.SetCurrentCell(0, 1);
    m_grid.Redraw();
    return true;
}

int RootTableEditor::InsertRow()
{
    const int nRow = m_grid.AppendRow();
    if (nRow < 0) {
        m_ui.ShowMessage("No more rows can be inserted.", UserInteraction::Icon::Exclamation);
        return -1;
    }
    // An inserted row is written whole by an INSERT, and editing it never turns it into a changed
    // row.
    m_grid.SetCellText(nRow, kStateCell, kInserted);
    m_grid.SetCurSel(nRow, true, true);
    return nRow;
}

bool RootTableEditor::DeleteRow(int nRow)
{
    if (nRow < 0 || nRow >= m_grid.RowCount())
        return false;
    // An inserted row was never stored, so it goes away entirely. A loaded row is only removed,
    // and its record stays, not in use, for a DELETE.
    if (RowState(nRow) == kInserted)
        return m_grid.DeleteRow(nRow);
    return m_grid.RemoveRow(nRow) >= 0;
}

bool RootTableEditor::Cancel()
{
    m_grid.DeleteRow(-1);
    const bool bLoaded = LoadData();
    // Edit mode ends even when the reload fails.
    SetEditMode(false);
    return bLoaded;
}

bool RootTableEditor::HasChanges() const
{
    for (int r = 0; r < m_grid.RowCount(); ++r)
        if (RowState(r) != kUnchanged)
            return true;
    for (int nRecord = 0; nRecord < m_grid.GetRowRecordCount(); ++nRecord) {
        MGridRow record;
        // A removed loaded row is a pending deletion, and so also a change.
        if (m_grid.GetRowRecordByRecord(nRecord, record) && !record.m_bInUse)
            return true;
    }
    return false;
}

bool RootTableEditor::OnGridVetoCell(CMGridModel& grid, int nRow, int, const std::string&)
{
    // The first edit of a loaded row marks it changed; an inserted or already changed row keeps
    // its state.
    if (&grid == &m_grid && RowState(nRow) == kUnchanged)
        m_grid.SetCellText(nRow, kStateCell, kChanged);
    return false;
}

bool RootTableEditor::ValueOf(const ColumnInfo& column, const std::string& strText, CMVariant& value,
                              std::string& strError) const
{
    if (IsText(column)) {
        value = strText;
        return true;
    }
    std::string strNumber = strText;
    // Only spaces are trimmed, and a leading '+' is dropped because from_chars does not accept it:
    // " +42 " gives 42.
    strNumber.erase(0, strNumber.find_first_not_of(' '));
    strNumber.erase(strNumber.find_last_not_of(' ') + 1);
    if (!strNumber.empty() && strNumber[0] == '+')
        strNumber.erase(0, 1);
    // An empty number cell is written as 0 of the column's kind.
    if (strNumber.empty()) {
        if (column.m_nKind == MEditFormat::kInteger)
            value = std::int64_t{0};
        else
            value = 0.0;
        return true;
    }
    const char* pBegin = strNumber.data();
    const char* pEnd = pBegin + strNumber.size();
    if (column.m_nKind == MEditFormat::kInteger) {
        std::int64_t nValue = 0;
        const auto [ptr, ec] = std::from_chars(pBegin, pEnd, nValue);
        // The whole text must be read, so "12a" and values past the int64 range are refused.
        if (ec == std::errc() && ptr == pEnd && pBegin != pEnd) {
            value = nValue;
            return true;
        }
    } else {
        double dValue = 0;
        // Fixed format takes no exponent, so "1e5" stops after "1" and is refused.
        const auto [ptr, ec] = std::from_chars(pBegin, pEnd, dValue, std::chars_format::fixed);
        if (ec == std::errc() && ptr == pEnd && pBegin != pEnd) {
            value = dValue;
            return true;
        }
    }
    strError = Quoted(strText) + " in column " + Quoted(column.m_strCaption) + " is not a number.";
    return false;
}

void RootTableEditor::KeyCondition(int nRecord, std::string& strSql, CMParams& params) const
{
    std::string strConditions;
    for (const ColumnInfo& column : m_columns) {
        if (column.m_nKeyOrdinal == 0)
            continue;
        // With loaded keys id 42 (integer) and code "AB", this appends " WHERE id=? AND code=?"
        // and pushes 42 and "AB" after any parameters already in params.
        strConditions += (strConditions.empty() ? "" : " AND ") + column.m_strName + "=?";
        CMVariant value;
        std::string strIgnored;
        // A loaded key of a number column that is no number cannot be found as a number.
        if (!ValueOf(column, m_grid.GetCellTextByRecord(nRecord, -column.m_nKeyOrdinal), value, strIgnored))
            value = m_grid.GetCellTextByRecord(nRecord, -column.m_nKeyOrdinal);
        params.push_back(value);
    }
    strSql += " WHERE " + strConditions;
}

std::string RootTableEditor::RowName(int nRecord, bool bLoaded) const
{
    std::string strName;
    for (size_t j = 0; j < m_columns.size(); ++j) {
        const ColumnInfo& column = m_columns[j];
        if (column.m_nKeyOrdinal == 0)
            continue;
        // Loaded keys name rows being deleted or updated as the table holds them; current cells
        // name insertions and duplicates.
        const int nCell = bLoaded ? -column.m_nKeyOrdinal : static_cast<int>(j) + 1;
        strName += (strName.empty() ? "" : ", ") + column.m_strCaption + " " +
                   Quoted(m_grid.GetCellTextByRecord(nRecord, nCell));
    }
    return strName;
}

bool RootTableEditor::BuildStatements(std::vector<Statement>& statements, std::string& strError, int& nRow) const
{
    statements.clear();
    strError.clear();
    nRow = -1;
    // Statements are collected as deletions, then updates, then insertions, so a key given up by a
    // deleted or updated row can be taken by an inserted row in the same save.
    const int nShown = m_grid.RowCount();

    // Values that will be written (every cell of an inserted row, the changed cells of a
    // changed row): no key left empty, numbers only in number columns.
    for (int r = 0; r < nShown; ++r) {
        const std::string strState = RowState(r);
        if (strState != kChanged && strState != kInserted)
            continue;
        for (size_t j = 0; j < m_columns.size(); ++j) {
            const ColumnInfo& column = m_columns[j];
            const int nColumn = static_cast<int>(j) + 1;
            const std::string strText = m_grid.GetCellText(r, nColumn);
            // The untouched cells of a changed row are not checked, so a stored value that fails a
            // check does not block saving other edits.
            if (strState == kChanged && strText == m_grid.GetCellText(r, kLoadedCell - nColumn))
                continue;
            if (column.m_nKeyOrdinal > 0 && !column.m_bEmptyKeyAllowed && IsBlank(strText)) {
                strError = "Row " + std::to_string(r + 1) + ": the key column " + Quoted(column.m_strCaption) +
                           " is empty. Nothing was saved.";
                nRow = r;
                return false;
            }
            CMVariant value;
            std::string strWhy;
            if (!ValueOf(column, strText, value, strWhy)) {
                strError = "Row " + std::to_string(r + 1) + ": " + strWhy + " Nothing was saved.";
                nRow = r;
                return false;
            }
            // A check returns empty text for a valid value and otherwise the reason to show.
            if (column.m_pCheck != nullptr && !(strWhy = column.m_pCheck(strText)).empty()) {
                strError = "Row " + std::to_string(r + 1) + ", column " + Quoted(column.m_strCaption) + ": " + strWhy +
                           " Nothing was saved.";
                nRow = r;
                return false;
            }
        }
    }

    // No two rows with one key, as the database compares them (text without regard to case).
    std::map<std::vector<std::string>, int> firstWithKey;
    for (int r = 0; r < nShown; ++r) {
        std::vector<std::string> key;
        for (size_t j = 0; j < m_columns.size(); ++j) {
            const ColumnInfo& column = m_columns[j];
            if (column.m_nKeyOrdinal == 0)
                continue;
            const std::string strText = m_grid.GetCellText(r, static_cast<int>(j) + 1);
            CMVariant value;
            std::string strWhy;
            // Numbers are compared by value: "007" and "7" give one key, and "1.5" and "1.50" both
            // give "1.500000". A non-number in a number column is compared as folded text.
            if (IsText(column) || !ValueOf(column, strText, value, strWhy))
                key.push_back(FoldCase(strText));
            else if (const auto* pInt = std::get_if<std::int64_t>(&value))
                key.push_back(std::to_string(*pInt));
            else
                key.push_back(std::to_string(std::get<double>(value)));
        }
        const auto [it, bNew] = firstWithKey.emplace(key, r);
        if (bNew)
            continue;
        const int nFirst = it->second;
        // Rows the user did not touch are not his to answer for.
        if (RowState(r) == kUnchanged && RowState(nFirst) == kUnchanged)
            continue;
        strError = "Rows " + std::to_string(nFirst + 1) + " and " + std::to_string(r + 1) + " have the same key (" +
                   RowName(m_grid.RecordOfRow(r), false) + "). Nothing was saved.";
        // The row to show is the touched one: when r is unchanged, the first row with this key
        // must be the touched one.
        nRow = RowState(r) == kUnchanged ? nFirst : r;
        return false;
    }

    // Deletions: the removed rows, found by their keys as loaded.
    for (int nRecord = 0; nRecord < m_grid.GetRowRecordCount(); ++nRecord) {
        MGridRow record;
        // Only records not in use, the removed loaded rows, become deletions.
        if (!m_grid.GetRowRecordByRecord(nRecord, record) || record.m_bInUse)
            continue;
        Statement statement{Pass::Delete, "DELETE FROM " + m_strTable, {}, nRecord, RowName(nRecord, true)};
        KeyCondition(nRecord, statement.m_strSql, statement.m_params);
        statements.push_back(std::move(statement));
    }

    // Updates: the changed columns of the changed rows, found by their keys as loaded.
    for (int r = 0; r < nShown; ++r) {
        if (RowState(r) != kChanged)
            continue;
        const int nRecord = m_grid.RecordOfRow(r);
        Statement statement{Pass::Update, "", {}, nRecord, RowName(nRecord, true)};
        std::string strAssignments;
        for (size_t j = 0; j < m_columns.size(); ++j) {
            const int nColumn = static_cast<int>(j) + 1;
            const std::string strText = m_grid.GetCellText(r, nColumn);
            if (strText == m_grid.GetCellText(r, kLoadedCell - nColumn))
                continue;
            strAssignments += (strAssignments.empty() ? "" : ",") + m_columns[j].m_strName + "=?";
            CMVariant value;
            std::string strWhy;
            // This cell passed the first check, so the result is not looked at. The assignment
            // values come first in params, and KeyCondition appends the key values after them,
            // matching the order of the marks.
            ValueOf(m_columns[j], strText, value, strWhy);
            statement.m_params.push_back(value);
        }
        if (strAssignments.empty())
            continue;  // changed back to what is stored
        statement.m_strSql = "UPDATE " + m_strTable + " SET " + strAssignments;
        KeyCondition(nRecord, statement.m_strSql, statement.m_params);
        statements.push_back(std::move(statement));
    }

    // Insertions: every column of the inserted rows.
    for (int r = 0; r < nShown; ++r) {
        if (RowState(r) != kInserted)
            continue;
        const int nRecord = m_grid.RecordOfRow(r);
        Statement statement{Pass::Insert, "", {}, nRecord, RowName(nRecord, false)};
        std::string strNames;
        std::string strMarks;
        for (size_t j = 0; j < m_columns.size(); ++j) {
            strNames += (j == 0 ? "" : ",") + m_columns[j].m_strName;
            strMarks += (j == 0 ? "?" : ",?");
            CMVariant value;
            std::string strWhy;
            // These values were already checked in the first pass.
            ValueOf(m_columns[j], m_grid.GetCellText(r, static_cast<int>(j) + 1), value, strWhy);
            statement.m_params.push_back(value);
        }
        statement.m_strSql = "INSERT INTO " + m_strTable + "(" + strNames + ") VALUES(" + strMarks + ")";
        statements.push_back(std::move(statement));
    }
    return true;
}

void RootTableEditor::SetRowColour(int nRecord, CMColor crColour)
{
    // A removed row has no grid row, so nothing is coloured.
    const int nRow = m_grid.RowOfRecord(nRecord);
    MGridRow record;
    if (nRow < 0 || !m_grid.GetRowRecord(nRow, record))
        return;
    record.m_crText = crColour;
    m_grid.SetRowRecord(nRow, record);
}

void RootTableEditor::ShowFailedRow(int nRecord)
{
    SetRowColour(nRecord, kErrorColour);
    const int nRow = m_grid.RowOfRecord(nRecord);
    if (nRow >= 0)
        m_grid.SetCurSel(nRow, true, true);
}

bool RootTableEditor::Save()
{
    // Every row's colour is reset first, so the marks of an earlier failed save go away.
    for (int r = 0; r < m_grid.RowCount(); ++r)
        SetRowColour(m_grid.RecordOfRow(r), 0);

    std::vector<Statement> statements;
    std::string strError;
    int nRefused = -1;
    if (!BuildStatements(statements, strError, nRefused)) {
        // The refused row is coloured and selected before the message is shown.
        if (nRefused >= 0)
            ShowFailedRow(m_grid.RecordOfRow(nRefused));
        m_grid.Redraw();
        m_ui.ShowMessage(strError, UserInteraction::Icon::Exclamation);
        return false;
    }

    CMWaitCursor wait(m_ui);
    size_t i = 0;
    try {
        m_auxDb.BeginTrans();
        for (; i < statements.size(); ++i) {
            const Statement& statement = statements[i];
            const int nChanged = m_auxDb.Execute(statement.m_strSql, statement.m_params);
            // No row hit by a DELETE or UPDATE means its loaded key is gone, and the whole save is
            // rolled back. An insertion's count is not tested.
            if (nChanged == 0 && statement.m_pass != Pass::Insert) {
                m_auxDb.RollbackTrans();
                // A deleted row has no grid row to show, so only updates are marked.
                if (statement.m_pass == Pass::Update)
                    ShowFailedRow(statement.m_nRecord);
                m_grid.Redraw();
                m_ui.ShowMessage("The row " + statement.m_strRow + " is no longer in the table " + m_strTable +
                                     ": it was changed or deleted elsewhere. Nothing was saved.",
                                 UserInteraction::Icon::Exclamation);
                return false;
            }
            if (statement.m_pass != Pass::Delete)
                SetRowColour(statement.m_nRecord, 0);
        }
        m_auxDb.CommitTrans();
    } catch (const CMDaoException& e) {
        // i stops at the failing statement, since it only grows after a success: an exception on
        // statements[2] shows that row. If i equals the count, the commit failed and no row is
        // shown.
        if (i < statements.size() && statements[i].m_pass != Pass::Delete)
            ShowFailedRow(statements[i].m_nRecord);
        m_grid.Redraw();
        // The database is passed along with the exception, as in every handler here that runs
        // after BeginTrans.
        HandleDaoException(e, m_ui, &m_auxDb);
        return false;
    }

    m_ui.ShowMessage("Data were saved!", UserInteraction::Icon::None);
    // The reload gives fresh loaded copies, keys and states, and clears the undo history.
    LoadData();
    SetEditMode(false);
    return true;
}
