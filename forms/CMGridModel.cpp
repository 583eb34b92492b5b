/*
 * Holds the data of an editable grid. Records live in m_records, and m_order maps each visible row
 * position to a record index, so sorting and row removal rearrange m_order while undo entries and
 * the ByRecord accessors address records directly. Cells are stored sparsely per record and found
 * by column number. Columns are numbered from 1 and can also be found by a lower-cased name.
 * Changes are reported through Notify, and structural changes tell m_undo. Editing, cut, paste and
 * drop all pass values through CommitEdit, where the owner can veto them, and RowOfRecord rebuilds
 * an inverse map on demand.
 */
#include "CMGridModel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <QCollator>
#include <QString>

#include "FormText.h"
#include "UserInteraction.h"
#include "ValueChecks.h"

CMGridModel::CMGridModel()
{
    // Reserves storage up front; the row limit that AppendRow and InsertRow check is m_nCapacity.
    m_records.reserve(kDefaultCapacity);
}

// The listener is optional, so every change notice is dropped while none is set.
void CMGridModel::Notify(CMGridListener::Change change, int nRow) const
{
    if (m_pListener != nullptr)
        m_pListener->OnGridModelChanged(change, nRow);
}

// Keeps the text in m_strLastMessage even without an interaction object, so it can still be read
// afterwards.
void CMGridModel::ShowMessage(const std::string& strText)
{
    m_strLastMessage = strText;
    if (m_pInteraction != nullptr)
        m_pInteraction->ShowMessage(strText, UserInteraction::Icon::None);
}

// ---- rows ----------------------------------------------------------------------------

void CMGridModel::DeleteAllRows()
{
    // Clears records and order together, because m_order holds indices into m_records. It sends no
    // notice itself; its callers do.
    m_records.clear();
    m_order.clear();
    OrderChanged();
    m_nCurRow = 0;
    m_bBlock = false;
    m_nSortColumn = 0;  // new rows are not in any sorted order
    m_undo.StructureChanged();
}

// Drops all rows, then releases and reserves storage for the new limit; a negative limit becomes
// 0. If the reservation throws std::bad_alloc, the limit becomes 0, so every append and insert is
// refused until a later call succeeds. Listeners are told in both cases.
bool CMGridModel::SetRowCapacity(int nCapacity)
{
    DeleteAllRows();
    m_nCapacity = std::max(nCapacity, 0);
    try {
        m_records.shrink_to_fit();
        m_records.reserve(static_cast<size_t>(m_nCapacity));
    } catch (const std::bad_alloc&) {
        m_nCapacity = 0;
        Notify(CMGridListener::kRows, -1);
        return false;
    }
    Notify(CMGridListener::kRows, -1);
    return true;
}

int CMGridModel::AppendRow()
{
    if (static_cast<int>(m_records.size()) >= m_nCapacity)
        return -1;
    RowStorage storage;
    storage.m_record.m_crText = m_crDefaultRowText;
    storage.m_record.m_bInUse = true;
    m_records.push_back(std::move(storage));
    // The new record is the last in m_records and becomes the last row, so its order entry is the
    // last record index.
    m_order.push_back(static_cast<int>(m_records.size()) - 1);
    // Keeps an existing inverse map current without a rebuild: the new record maps to the new last
    // position.
    if (m_bInverseValid)
        m_rowOfRecord.push_back(static_cast<int>(m_order.size()) - 1);
    m_undo.StructureChanged();
    Notify(CMGridListener::kRows, static_cast<int>(m_order.size()) - 1);
    return static_cast<int>(m_order.size()) - 1;
}

int CMGridModel::InsertRow(int nPos, bool bRedraw)
{
    if (static_cast<int>(m_records.size()) >= m_nCapacity)
        return -1;
    RowStorage storage;
    storage.m_record.m_crText = m_crDefaultRowText;
    storage.m_record.m_bInUse = true;
    m_records.push_back(std::move(storage));
    // The record always goes at the end of m_records; only its place in m_order follows the
    // clamped nPos, so 99 with 5 rows appends at position 5.
    nPos = std::clamp(nPos, 0, RowCount());
    m_order.insert(m_order.begin() + nPos, static_cast<int>(m_records.size()) - 1);
    OrderChanged();
    m_undo.StructureChanged();
    m_nCurRow = nPos;
    m_bBlock = false;
    // Returns -1 when full, 1 without a redraw, and RowCount() - 1 after a redraw.
    if (!bRedraw)
        return 1;
    Notify(CMGridListener::kRows, -1);
    Notify(CMGridListener::kScrollTo, nPos);
    return RowCount() - 1;
}

bool CMGridModel::DeleteRow(int nRow, bool bRedraw)
{
    // Both -1 and -2 delete every row. -1 always notifies, while -2 notifies only when bRedraw is
    // set.
    if (nRow == -1 || nRow == -2) {
        DeleteAllRows();
        if (nRow == -1 || bRedraw)
            Notify(CMGridListener::kRows, -1);
        return true;
    }
    if (nRow < 0 || nRow >= RowCount())
        return false;
    const int nRecord = m_order[static_cast<size_t>(nRow)];
    // Erasing a record shifts every later record index down by one, so order entries above nRecord
    // are decremented. For example, deleting row 2 of order [3, 0, 2, 1] (record 2) leaves [2, 0,
    // 1].
    m_records.erase(m_records.begin() + nRecord);
    m_order.erase(m_order.begin() + nRow);
    for (int& nOther : m_order)
        if (nOther > nRecord)
            --nOther;
    OrderChanged();
    m_undo.StructureChanged();
    ClampCurrent();
    if (bRedraw)
        Notify(CMGridListener::kRows, -1);
    return true;
}

// Unlike DeleteRow, keeps the record in m_records, marks it not in use and drops only its order
// entry. The other record indices stay valid, and the returned index can still be addressed by
// record.
int CMGridModel::RemoveRow(int nRow, bool bRedraw)
{
    if (nRow < 0 || nRow >= RowCount())
        return -1;
    const int nRecord = m_order[static_cast<size_t>(nRow)];
    m_records[static_cast<size_t>(nRecord)].m_record.m_bInUse = false;
    m_order.erase(m_order.begin() + nRow);
    OrderChanged();
    m_undo.StructureChanged();
    ClampCurrent();
    if (bRedraw)
        Notify(CMGridListener::kRows, -1);
    return nRecord;
}

// After rows go away, moves the current row to the last row (0 when none) and drops a block that
// reaches past the end.
void CMGridModel::ClampCurrent()
{
    if (m_nCurRow >= RowCount())
        m_nCurRow = std::max(RowCount() - 1, 0);
    if (m_bBlock && m_nBlockBottom >= RowCount())
        m_bBlock = false;
}

void CMGridModel::GetSize(int& nRows, int& nColumns) const
{
    nRows = RowCount();
    nColumns = ColumnCount();
}

bool CMGridModel::GetRowRecord(int nRow, MGridRow& row) const
{
    return GetRowRecordByRecord(RecordOfRow(nRow), row);
}

bool CMGridModel::GetRowRecordByRecord(int nRecord, MGridRow& row) const
{
    const RowStorage* pStorage = StorageOf(nRecord, false);
    if (pStorage == nullptr)
        return false;
    row = pStorage->m_record;
    return true;
}

bool CMGridModel::SetRowRecord(int nRow, const MGridRow& row)
{
    RowStorage* pStorage = StorageOf(nRow, true);
    if (pStorage == nullptr)
        return false;
    // Keeps the in-use flag, so the caller's MGridRow cannot change whether the record is shown.
    // Its cells are untouched.
    const bool bInUse = pStorage->m_record.m_bInUse;
    pStorage->m_record = row;
    pStorage->m_record.m_bInUse = bInUse;
    Notify(CMGridListener::kCells, nRow);
    return true;
}

int CMGridModel::RecordOfRow(int nRow) const
{
    if (nRow < 0 || nRow >= RowCount())
        return -1;
    return m_order[static_cast<size_t>(nRow)];
}

int CMGridModel::RowOfRecord(int nRecord) const
{
    if (nRecord < 0 || nRecord >= GetRowRecordCount())
        return -1;
    // Rebuilds the inverse map from m_order. Records that are not in m_order, such as those
    // removed with RemoveRow, map to -1. The map is filled from a const method, so it must be
    // mutable.
    if (!m_bInverseValid) {
        m_rowOfRecord.assign(m_records.size(), -1);
        for (size_t i = 0; i < m_order.size(); ++i)
            m_rowOfRecord[static_cast<size_t>(m_order[i])] = static_cast<int>(i);
        m_bInverseValid = true;
    }
    return m_rowOfRecord[static_cast<size_t>(nRecord)];
}

CMGridModel::RowStorage* CMGridModel::StorageOf(int nRow, bool bByPosition)
{
    // The object is non-const here, so casting away const from the shared lookup yields a writable
    // pointer.
    return const_cast<RowStorage*>(static_cast<const CMGridModel*>(this)->StorageOf(nRow, bByPosition));
}

const CMGridModel::RowStorage* CMGridModel::StorageOf(int nRow, bool bByPosition) const
{
    // bByPosition says whether nRow is a row position, which is translated through m_order, or
    // already a record index.
    const int nRecord = bByPosition ? RecordOfRow(nRow) : nRow;
    if (nRecord < 0 || nRecord >= GetRowRecordCount())
        return nullptr;
    return &m_records[static_cast<size_t>(nRecord)];
}

// ---- columns -------------------------------------------------------------------------

std::string CMGridModel::ColumnKey(const std::string& strName) const
{
    std::string strKey = strName;
    // Lower-cases only ASCII A to Z, without regard to locale, so names match regardless of case.
    // Other bytes are kept as they are.
    for (char& c : strKey)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return strKey;
}

int CMGridModel::AddColumn(const MGridColumn& column)
{
    if (ColumnCount() >= kMaxColumns)
        return -1;
    m_columns.push_back(column);
    // Columns are numbered from 1, so the count after the push is the new column's number; the
    // third column added returns 3. An unnamed column gets no name entry.
    const int nColumn = ColumnCount();
    MGridColumn& added = m_columns.back();
    added.m_strName = ColumnKey(added.m_strName);
    if (!added.m_strName.empty())
        m_columnNames.emplace(added.m_strName, nColumn);
    m_undo.StructureChanged();
    Notify(CMGridListener::kColumns, -1);
    return nColumn;
}

bool CMGridModel::DeleteAllColumns()
{
    // Rows are deleted first because their cells refer to columns by number. The current column
    // resets to 1.
    DeleteAllRows();
    const bool bHadColumns = !m_columns.empty();
    m_columns.clear();
    m_columnNames.clear();
    m_nFrozenColumns = 0;
    m_nCurColumn = 1;
    Notify(CMGridListener::kColumns, -1);
    return bHadColumns;
}

bool CMGridModel::SetFrozenColumns(int nColumns, CMColor crColour)
{
    // A colour of 0 selects kFrozenColour.
    if (crColour == 0)
        crColour = kFrozenColour;
    nColumns = std::clamp(nColumns, 0, ColumnCount());
    // Columns that were frozen and no longer are get background 0, then the first nColumns get the
    // colour. Going from 3 frozen columns to 1 clears columns 2 and 3.
    for (int c = nColumns + 1; c <= m_nFrozenColumns && c <= ColumnCount(); ++c)
        m_columns[static_cast<size_t>(c - 1)].m_crBack = 0;
    for (int c = 1; c <= nColumns; ++c)
        m_columns[static_cast<size_t>(c - 1)].m_crBack = crColour;
    m_nFrozenColumns = nColumns;
    Notify(CMGridListener::kColumns, -1);
    return true;
}

const MGridColumn* CMGridModel::GetColumn(int nColumn) const
{
    if (nColumn < 1 || nColumn > ColumnCount())
        return nullptr;
    return &m_columns[static_cast<size_t>(nColumn - 1)];
}

bool CMGridModel::SetColumnWidth(int nColumn, int nWidth)
{
    if (nColumn < 1 || nColumn > ColumnCount())
        return false;
    m_columns[static_cast<size_t>(nColumn - 1)].m_nWidth = std::max(nWidth, 0);
    Notify(CMGridListener::kColumns, -1);
    return true;
}

bool CMGridModel::SetColumnEditor(int nColumn, CMCellEditor* pEditor)
{
    if (nColumn < 1 || nColumn > ColumnCount())
        return false;
    m_columns[static_cast<size_t>(nColumn - 1)].m_pEditor = pEditor;
    return true;
}

int CMGridModel::FindColumn(const std::string& strName) const
{
    // Returns 0 when the name is empty or unknown; 0 is not a column number.
    if (strName.empty())
        return 0;
    auto it = m_columnNames.find(ColumnKey(strName));
    return it == m_columnNames.end() ? 0 : it->second;
}

int CMGridModel::TotalColumnWidth() const
{
    int nTotal = 0;
    for (const MGridColumn& column : m_columns)
        nTotal += column.m_nWidth;
    return nTotal;
}

// ---- cells ---------------------------------------------------------------------------

const MGridCell* CMGridModel::FindCell(const RowStorage& storage, int nColumn)
{
    // A linear search, because a record holds only the cells that have been set.
    for (const MGridCell& cell : storage.m_cells)
        if (cell.m_nColumn == nColumn)
            return &cell;
    return nullptr;
}

bool CMGridModel::SetCellText(int nRow, int nColumn, const std::string& strText, bool bByPosition)
{
    return StoreCell(nRow, nColumn, strText, std::nullopt, bByPosition);
}

bool CMGridModel::StoreCell(int nRow, int nColumn, const std::string& strText, std::optional<double> dValue,
                            bool bByPosition)
{
    // Shared by all the setters. It records the old text and value under the record index, not the
    // row position, so undo still finds the cell after sorting. A cell that was never set is
    // recorded as empty text.
    RowStorage* pStorage = StorageOf(nRow, bByPosition);
    if (pStorage == nullptr)
        return false;
    MGridCell* pCell = const_cast<MGridCell*>(FindCell(*pStorage, nColumn));
    const int nRecord = bByPosition ? RecordOfRow(nRow) : nRow;
    const CMGridUndo::Stored stored = pCell ? m_undo.CellStored(nRecord, nColumn, pCell->m_strText, pCell->m_dValue)
                                            : m_undo.CellStored(nRecord, nColumn, std::string());
    // A full undo buffer only shows a message; the cell is still written.
    if (stored == CMGridUndo::Stored::Overflow)
        ShowMessage("Out of undo buffer.");
    if (pCell == nullptr) {
        pStorage->m_cells.push_back({strText, nColumn, 0, 0, dValue});
    } else {
        pCell->m_strText = strText;
        pCell->m_dValue = dValue;
    }
    // A change addressed by record reports -1 as its row.
    Notify(CMGridListener::kCells, bByPosition ? nRow : -1);
    return true;
}

bool CMGridModel::SetCellInt(int nRow, int nColumn, int nValue, bool bByPosition)
{
    // Stores the number as text and also keeps it as a value, which GetCellValue and CellAlignment
    // read.
    return StoreCell(nRow, nColumn, std::to_string(nValue), static_cast<double>(nValue), bByPosition);
}

int CMGridModel::DecimalsFor(int nColumn) const
{
    const MGridColumn* pColumn = GetColumn(nColumn);
    // Only columns with m_nNumberDisplay 1 use their own format's decimals; all other columns use
    // the model default.
    if (pColumn != nullptr && pColumn->m_nNumberDisplay == 1)
        return pColumn->m_Format.m_nDecimals;
    return m_nDefaultDecimals;
}

bool CMGridModel::SetCellDouble(int nRow, int nColumn, double dValue, bool bByPosition)
{
    // The text is formatted with the column's decimals, while the stored value keeps full
    // precision.
    return StoreCell(nRow, nColumn, FormatNumber(dValue, DecimalsFor(nColumn)), dValue, bByPosition);
}

bool CMGridModel::SetCellFloat(int nRow, int nColumn, float fValue, bool bByPosition)
{
    return SetCellDouble(nRow, nColumn, static_cast<double>(fValue), bByPosition);
}

std::string CMGridModel::CellTextOf(int nRow, int nColumn, bool bByPosition) const
{
    const RowStorage* pStorage = StorageOf(nRow, bByPosition);
    const MGridCell* pCell = pStorage ? FindCell(*pStorage, nColumn) : nullptr;
    return pCell ? pCell->m_strText : std::string();
}

std::string CMGridModel::GetCellText(int nRow, int nColumn) const
{
    return CellTextOf(nRow, nColumn, true);
}

std::string CMGridModel::GetCellTextByRecord(int nRecord, int nColumn) const
{
    return CellTextOf(nRecord, nColumn, false);
}

std::optional<double> CMGridModel::GetCellValue(int nRow, int nColumn) const
{
    const RowStorage* pStorage = StorageOf(nRow, true);
    const MGridCell* pCell = pStorage ? FindCell(*pStorage, nColumn) : nullptr;
    // Empty both for a missing cell and for a cell set only as text.
    return pCell ? pCell->m_dValue : std::nullopt;
}

bool CMGridModel::SetCellText(int nRow, const std::string& strName, const std::string& strText, bool bByPosition)
{
    return SetCellText(nRow, FindColumn(strName), strText, bByPosition);
}

bool CMGridModel::SetCellInt(int nRow, const std::string& strName, int nValue, bool bByPosition)
{
    return SetCellInt(nRow, FindColumn(strName), nValue, bByPosition);
}

bool CMGridModel::SetCellDouble(int nRow, const std::string& strName, double dValue, bool bByPosition)
{
    return SetCellDouble(nRow, FindColumn(strName), dValue, bByPosition);
}

bool CMGridModel::SetCellFloat(int nRow, const std::string& strName, float fValue, bool bByPosition)
{
    return SetCellFloat(nRow, FindColumn(strName), fValue, bByPosition);
}

std::string CMGridModel::GetCellText(int nRow, const std::string& strName) const
{
    return GetCellText(nRow, FindColumn(strName));
}

std::string CMGridModel::GetCellTextByRecord(int nRecord, const std::string& strName) const
{
    return GetCellTextByRecord(nRecord, FindColumn(strName));
}

bool CMGridModel::SetCellColour(int nRow, int nColumn, CMColor MGridCell::*pColour, CMColor crColour)
{
    // The member pointer selects which colour to set. Only cells that already exist can be
    // coloured, so a cell never set returns false.
    RowStorage* pStorage = StorageOf(nRow, true);
    MGridCell* pCell = pStorage ? const_cast<MGridCell*>(FindCell(*pStorage, nColumn)) : nullptr;
    if (pCell == nullptr)
        return false;
    pCell->*pColour = crColour;
    Notify(CMGridListener::kCells, nRow);
    return true;
}

bool CMGridModel::SetCellTextColour(int nRow, int nColumn, CMColor crColour)
{
    return SetCellColour(nRow, nColumn, &MGridCell::m_crText, crColour);
}

bool CMGridModel::SetCellBackColour(int nRow, int nColumn, CMColor crColour)
{
    return SetCellColour(nRow, nColumn, &MGridCell::m_crBack, crColour);
}

bool CMGridModel::GetCellColours(int nRow, int nColumn, CMColor& crText, CMColor& crBack) const
{
    const RowStorage* pStorage = StorageOf(nRow, true);
    const MGridCell* pCell = pStorage ? FindCell(*pStorage, nColumn) : nullptr;
    if (pCell == nullptr)
        return false;
    crText = pCell->m_crText;
    crBack = pCell->m_crBack;
    return true;
}

std::string CMGridModel::GetDisplayText(int nRow, int nColumn) const
{
    const std::string strText = GetCellText(nRow, nColumn);
    const MGridColumn* pColumn = GetColumn(nColumn);
    // The stored text is returned as it is unless the column has number display on and a numeric
    // format. Decimal formats keep their decimals, and all other numeric formats use 0.
    if (pColumn == nullptr || pColumn->m_nNumberDisplay == 0 || !pColumn->m_Format.IsNumber())
        return strText;
    const int nDecimals = pColumn->m_Format.m_nType == MEditFormat::kDecimal ? pColumn->m_Format.m_nDecimals : 0;
    return GroupDigitsForDisplay(strText, nDecimals);
}

// ---- current cell and block ------------------------------------------------------------

void CMGridModel::NotifyRowChanged()
{
    // The owner is told only while rows exist.
    if (m_pOwner != nullptr && !m_order.empty())
        m_pOwner->OnGridRowChanged(*this, m_nCurRow);
}

void CMGridModel::SetCurSel(int nRow, bool bScroll, bool bNotify)
{
    // An out-of-range row is ignored. Otherwise the block is dropped, and the anchor moves to the
    // new row and the current column, so a later extension starts there.
    if (nRow < 0 || nRow >= RowCount())
        return;
    m_nCurRow = nRow;
    m_bBlock = false;
    m_nAnchorRow = nRow;
    m_nAnchorColumn = m_nCurColumn;
    if (bScroll)
        Notify(CMGridListener::kScrollTo, nRow);
    Notify(CMGridListener::kCurrent, nRow);
    if (bNotify)
        NotifyRowChanged();
}

void CMGridModel::SetCurrentCell(int nRow, int nColumn)
{
    // Each coordinate is applied only when it is in range, and the block is left as it is. The
    // notice is sent even when nothing changed.
    if (nRow >= 0 && nRow < RowCount())
        m_nCurRow = nRow;
    if (nColumn >= 1 && nColumn <= ColumnCount())
        m_nCurColumn = nColumn;
    Notify(CMGridListener::kCurrent, m_nCurRow);
}

void CMGridModel::EndAppend(int nRow)
{
    Notify(CMGridListener::kRows, -1);
    Notify(CMGridListener::kColumns, -1);
    SetCurSel(nRow, true, true);
}

void CMGridModel::SetAnchor(int nRow, int nColumn)
{
    m_nAnchorRow = nRow;
    m_nAnchorColumn = nColumn;
}

void CMGridModel::SetBlock(int nAnchorRow, int nAnchorColumn, int nRow, int nColumn)
{
    m_nAnchorRow = nAnchorRow;
    m_nAnchorColumn = nAnchorColumn;
    // Normalises the corners whichever way the block was dragged. An anchor at (5, 3) and a cell
    // at (2, 1) give rows 2 to 5 and columns 1 to 3.
    m_nBlockTop = std::min(nAnchorRow, nRow);
    m_nBlockBottom = std::max(nAnchorRow, nRow);
    m_nBlockLeft = std::min(nAnchorColumn, nColumn);
    m_nBlockRight = std::max(nAnchorColumn, nColumn);
    m_bBlock = true;
    Notify(CMGridListener::kCurrent, -1);
}

void CMGridModel::ClearBlock()
{
    if (!m_bBlock)
        return;
    m_bBlock = false;
    Notify(CMGridListener::kCurrent, -1);
}

bool CMGridModel::IsSelected(int nRow, int nColumn) const
{
    // While a block exists, only the block counts as selected; otherwise only the current cell
    // does.
    if (m_bBlock)
        return nRow >= m_nBlockTop && nRow <= m_nBlockBottom && nColumn >= m_nBlockLeft && nColumn <= m_nBlockRight;
    return nRow == m_nCurRow && nColumn == m_nCurColumn;
}

// ---- sorting -------------------------------------------------------------------------

namespace {

// Date texts sort as year, month, day (then the time as written). A date written with a
// one- or two-digit year is read with the two-digit-year rule.
std::string DateSortKey(const std::string& strText)
{
    // For example, "7.3.2021 10:15" becomes "2021.03.07 10:15". Text with fewer than two dots is
    // returned as it is and sorts by its raw text.
    const size_t nDot1 = strText.find('.');
    const size_t nDot2 = nDot1 == std::string::npos ? std::string::npos : strText.find('.', nDot1 + 1);
    if (nDot2 == std::string::npos)
        return strText;
    size_t nYearEnd = nDot2 + 1;
    while (nYearEnd < strText.size() && strText[nYearEnd] >= '0' && strText[nYearEnd] <= '9')
        ++nYearEnd;
    const int nDay = std::atoi(strText.substr(0, nDot1).c_str());
    const int nMonth = std::atoi(strText.substr(nDot1 + 1, nDot2 - nDot1 - 1).c_str());
    const std::string strYear = strText.substr(nDot2 + 1, nYearEnd - nDot2 - 1);
    int nYear = std::atoi(strYear.c_str());
    if (!strYear.empty() && strYear.size() <= 2)
        nYear = ExpandTwoDigitYear(nYear);
    char szKey[32];
    std::snprintf(szKey, sizeof szKey, "%04d.%02d.%02d", nYear, nMonth, nDay);
    return szKey + strText.substr(nYearEnd);
}

}  // namespace

void CMGridModel::HeaderDblClk(int nColumn)
{
    // The owner is told first; sorting follows only when m_bSorting is set.
    if (m_pOwner != nullptr)
        m_pOwner->OnGridHeaderDblClk(*this, nColumn);
    if (m_bSorting)
        SortByColumn(nColumn);
}

void CMGridModel::SortByColumn(int nColumn)
{
    const MGridColumn* pColumn = GetColumn(nColumn);
    if (pColumn == nullptr)
        return;
    // Sorting the same column again reverses the current order instead of sorting anew, so
    // repeated double-clicks switch between ascending and descending.
    if (nColumn == m_nSortColumn) {
        std::reverse(m_order.begin(), m_order.end());
    } else {
        m_nSortColumn = nColumn;
        const size_t nRows = m_order.size();
        // Sorts positions instead of records, so each row's key is computed once. std::stable_sort
        // keeps the previous order among equal keys.
        std::vector<size_t> positions(nRows);
        for (size_t i = 0; i < nRows; ++i)
            positions[i] = i;
        auto textOf = [this, nColumn](size_t nPos) {
            const MGridCell* pCell = FindCell(m_records[static_cast<size_t>(m_order[nPos])], nColumn);
            return pCell ? pCell->m_strText : std::string();
        };
        const int nType = pColumn->m_Format.m_nType;
        if (nType == MEditFormat::kInteger || nType == MEditFormat::kDecimal) {
            std::vector<double> keys(nRows);
            for (size_t i = 0; i < nRows; ++i) {
                const std::string strText = textOf(i);
                // atoll and atof read a leading number and give 0 for text that does not start
                // with one, so such rows sort among the zeros.
                keys[i] = nType == MEditFormat::kInteger ? static_cast<double>(std::atoll(strText.c_str()))
                                                         : std::atof(strText.c_str());
            }
            std::stable_sort(positions.begin(), positions.end(), [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
        } else if (nType == MEditFormat::kDate || nType == MEditFormat::kDateTime) {
            std::vector<std::string> keys(nRows);
            for (size_t i = 0; i < nRows; ++i)
                keys[i] = DateSortKey(textOf(i));
            std::stable_sort(positions.begin(), positions.end(), [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
        } else {
            // Case folding first: the collator of the C locale ignores the case setting.
            QCollator collator;
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            std::vector<QCollatorSortKey> keys;
            keys.reserve(nRows);
            for (size_t i = 0; i < nRows; ++i)
                keys.push_back(collator.sortKey(QString::fromStdString(textOf(i)).toCaseFolded()));
            std::stable_sort(positions.begin(), positions.end(),
                             [&keys](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
        }
        // Maps the sorted positions back to record indices to build the new order.
        std::vector<int> sorted(nRows);
        for (size_t i = 0; i < nRows; ++i)
            sorted[i] = m_order[positions[i]];
        m_order.swap(sorted);
    }
    OrderChanged();
    Notify(CMGridListener::kRows, -1);
    // The selection returns to the first row, and the owner is told of the row change.
    SetCurSel(0, true, true);
}

// ---- clipboard -----------------------------------------------------------------------

std::string CMGridModel::CopyText() const
{
    if (m_order.empty() || m_columns.empty())
        return {};
    if (!m_bBlock)
        return TrimText(GetCellText(m_nCurRow, m_nCurColumn));
    std::string strText;
    for (int r = m_nBlockTop; r <= m_nBlockBottom && r < RowCount(); ++r) {
        for (int c = m_nBlockLeft; c <= m_nBlockRight; ++c) {
            if (c > m_nBlockLeft)
                strText += '\t';
            strText += TrimText(GetCellText(r, c));
        }
        strText += "\r\n";
    }
    return strText;
}

CMGridModel::Commit CMGridModel::CommitEdit(int nRow, int nColumn, const std::string& strText)
{
    const MGridColumn* pColumn = GetColumn(nColumn);
    // A missing column, an out-of-range row or a read-only cell is refused before the text is
    // checked.
    if (pColumn == nullptr || nRow < 0 || nRow >= RowCount() || IsCellReadOnly(nRow, nColumn))
        return Commit::Refused;
    const std::optional<std::string> value = CheckCellValue(strText, pColumn->m_Format);
    if (!value)
        return Commit::Refused;
    // A column with an editor hands the checked value to the owner and counts as stored without
    // writing the cell.
    if (pColumn->m_nEditorKind > 0) {
        if (m_pOwner != nullptr)
            m_pOwner->OnGridEditor(*this, GridEditorCode::kCommit, nRow, nColumn, *value);
        return Commit::Stored;
    }
    // The owner hears of the change before it can veto, and a vetoed cell keeps its old text. The
    // stored text is the one CheckCellValue returned, not strText.
    if (m_pOwner != nullptr) {
        m_pOwner->OnGridChanged(*this);
        if (m_pOwner->OnGridVetoCell(*this, nRow, nColumn, *value))
            return Commit::Vetoed;
    }
    SetCellText(nRow, nColumn, *value);
    return Commit::Stored;
}

bool CMGridModel::PasteAt(int nRow, int nColumn, const std::string& strText, int& nLastRow, int& nLastColumn)
{
    // Splits the text into tab-separated fields and lines ending in CR, LF or CR LF, committing
    // each field to successive cells from the start point. Refusals are reported; vetoes are not.
    // For example, "1\t2\r\n3" at (0, 1) fills (0, 1), (0, 2) and (1, 1).
    bool bRefused = false;
    nLastRow = nRow;
    nLastColumn = nColumn;
    int r = nRow;
    int c = nColumn;
    std::string strField;
    bool bPending = false;  // a field has begun since the last line end
    auto commit = [&]() {
        // Fields that fall outside the grid are dropped without a refusal. nLastRow and
        // nLastColumn grow to the farthest cell attempted inside the grid.
        if (r < RowCount() && c <= ColumnCount()) {
            if (CommitEdit(r, c, strField) == Commit::Refused)
                bRefused = true;
            nLastRow = std::max(nLastRow, r);
            nLastColumn = std::max(nLastColumn, c);
        }
        strField.clear();
    };
    for (size_t i = 0; i < strText.size(); ++i) {
        const char ch = strText[i];
        if (ch == '\t') {
            commit();
            ++c;
            bPending = true;
        } else if (ch == '\r' || ch == '\n') {
            commit();
            ++r;
            c = nColumn;
            // After a line end, no field is pending, so text that ends in a line end adds no empty
            // field. Text that ends in a tab does commit an empty one.
            bPending = false;
            if (ch == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n')
                ++i;
        } else {
            strField += ch;
            bPending = true;
        }
    }
    if (bPending)
        commit();
    return bRefused;
}

bool CMGridModel::Cut(std::string& strText)
{
    if (!m_bEditable) {
        ShowMessage("Grid is not editable.");
        return false;
    }
    // Copies first, then clears through CommitEdit, so read-only cells and vetoed cells keep their
    // text. All the clears form one undo group. Returns true even when some cells were refused.
    strText = CopyText();
    if (m_order.empty() || m_columns.empty())
        return true;
    const int nTop = m_bBlock ? m_nBlockTop : m_nCurRow;
    const int nBottom = m_bBlock ? m_nBlockBottom : m_nCurRow;
    const int nLeft = m_bBlock ? m_nBlockLeft : m_nCurColumn;
    const int nRight = m_bBlock ? m_nBlockRight : m_nCurColumn;
    m_undo.BeginGroup();
    for (int r = nTop; r <= nBottom && r < RowCount(); ++r)
        for (int c = nLeft; c <= nRight; ++c)
            CommitEdit(r, c, std::string());
    m_undo.EndGroup();
    Notify(CMGridListener::kCells, -1);
    return true;
}

bool CMGridModel::Paste(const std::string& strText)
{
    if (!m_bEditable) {
        ShowMessage("Grid is not editable.");
        return false;
    }
    int nLastRow = 0;
    int nLastColumn = 0;
    // Starts at the current cell, and the whole paste forms one undo group. Returns false when any
    // field was refused, even though the other fields were written.
    m_undo.BeginGroup();
    const bool bRefused = PasteAt(m_nCurRow, m_nCurColumn, strText, nLastRow, nLastColumn);
    m_undo.EndGroup();
    Notify(CMGridListener::kCells, -1);
    if (bRefused)
        ShowMessage("Problems with data format or some fields are read only");
    return !bRefused;
}

bool CMGridModel::Drop(int nRow, int nColumn, const std::string& strText)
{
    if (nRow < 0 || nRow >= RowCount() || nColumn < 1 || nColumn > ColumnCount())
        return false;
    // Moves the current cell to the drop point, then selects the written area as a block.
    m_nCurRow = nRow;
    m_nCurColumn = nColumn;
    int nLastRow = nRow;
    int nLastColumn = nColumn;
    m_undo.BeginGroup();
    const bool bRefused = PasteAt(nRow, nColumn, strText, nLastRow, nLastColumn);
    m_undo.EndGroup();
    SetBlock(nRow, nColumn, nLastRow, nLastColumn);
    Notify(CMGridListener::kCells, -1);
    if (bRefused)
        ShowMessage("Problems with data format.");
    return !bRefused;
}

bool CMGridModel::Undo()
{
    if (!CanUndo())
        return false;
    // Takes the newest group out of m_undo. The restores go through StoreCell, and thus through
    // m_undo.CellStored, while m_bSuppressed is set.
    const std::vector<CMGridUndo::Entry> entries = m_undo.TakeNewestGroup();
    m_undo.m_bSuppressed = true;
    int nLastRow = -1;
    int nLastColumn = 0;
    for (const CMGridUndo::Entry& entry : entries) {
        StoreCell(entry.m_nRecord, entry.m_nColumn, entry.m_strPrevious, entry.m_dPreviousValue, false);
        // Restores by record index, so cells are found even after sorting. The current cell moves
        // to the last restored cell only if its record is still shown; RowOfRecord gives -1
        // otherwise.
        nLastRow = RowOfRecord(entry.m_nRecord);
        nLastColumn = entry.m_nColumn;
    }
    m_undo.m_bSuppressed = false;
    if (nLastRow >= 0) {
        m_nCurRow = nLastRow;
        if (nLastColumn >= 1 && nLastColumn <= ColumnCount())
            m_nCurColumn = nLastColumn;
        m_bBlock = false;
    }
    Notify(CMGridListener::kCells, -1);
    Notify(CMGridListener::kCurrent, m_nCurRow);
    return true;
}

// ---- find and marks ------------------------------------------------------------------

int CMGridModel::FindRow(int nColumn, const std::string& strMatch, int nStartRow) const
{
    const int nRows = RowCount();
    if (nRows == 0)
        return -1;
    // Both sides go through ToUpperText, and the cell text is left-trimmed. The cell must start
    // with the match text.
    const std::string strKey = ToUpperText(strMatch);
    nStartRow = std::clamp(nStartRow, 0, nRows - 1);
    for (int i = 0; i < nRows; ++i) {
        // Starts at nStartRow and wraps around, so each row is tried once; 5 rows starting at 3
        // are checked in the order 3, 4, 0, 1, 2.
        const int nRow = (nStartRow + i) % nRows;
        const std::string strCell = ToUpperText(TrimLeftText(GetCellText(nRow, nColumn)));
        if (strCell.compare(0, strKey.size(), strKey) == 0)
            return nRow;
    }
    return -1;
}

int CMGridModel::MarkRows(int nColumn, const std::string& strMatch, bool bWholeWords, bool bOnlySelected, bool bMark)
{
    const std::string strKey = ToUpperText(strMatch);
    int nChanged = 0;
    for (int nRow = 0; nRow < RowCount(); ++nRow) {
        const std::string strCell = ToUpperText(TrimLeftText(GetCellText(nRow, nColumn)));
        // With whole words, the trimmed full texts must be equal; otherwise the cell only has to
        // start with the match.
        const bool bMatches = bWholeWords ? TrimText(strCell) == TrimText(strKey)
                                          : strCell.compare(0, strKey.size(), strKey) == 0;
        MGridRow& record = m_records[static_cast<size_t>(m_order[static_cast<size_t>(nRow)])].m_record;
        const bool bWasMarked = record.m_nMarked != 0;
        bool bNowMarked = bWasMarked;
        // With bOnlySelected, marks are narrowed to marked rows that match; otherwise matches are
        // added. Unmarking removes the marks of matching rows. The owner is told about each
        // changed row, and the count of changes is returned.
        if (bMark)
            bNowMarked = bOnlySelected ? (bWasMarked && bMatches) : (bWasMarked || bMatches);
        else
            bNowMarked = bWasMarked && !bMatches;
        if (bNowMarked != bWasMarked) {
            record.m_nMarked = bNowMarked ? 1 : 0;
            ++nChanged;
            if (m_pOwner != nullptr)
                m_pOwner->OnGridMarkToggled(*this, nRow);
        }
    }
    Notify(CMGridListener::kCells, -1);
    return nChanged;
}

bool CMGridModel::ToggleMark(int nRow)
{
    RowStorage* pStorage = StorageOf(nRow, true);
    if (pStorage == nullptr)
        return false;
    pStorage->m_record.m_nMarked = pStorage->m_record.m_nMarked ? 0 : 1;
    Notify(CMGridListener::kCells, nRow);
    // Returns the owner's answer, so it is false without an owner even though the mark was
    // flipped.
    return m_pOwner != nullptr && m_pOwner->OnGridMarkToggled(*this, nRow);
}

// ---- editing helpers -----------------------------------------------------------------

bool CMGridModel::IsCellReadOnly(int nRow, int nColumn) const
{
    const MGridColumn* pColumn = GetColumn(nColumn);
    const RowStorage* pStorage = StorageOf(nRow, true);
    // A missing column or row counts as read-only, so CommitEdit refuses it.
    return pColumn == nullptr || pStorage == nullptr || pColumn->m_Format.m_nReadOnly != 0 ||
           pStorage->m_record.m_nReadOnly != 0;
}

bool CMGridModel::NextEditCell(EditMove move, int& nRow, int& nColumn) const
{
    const int nRows = RowCount();
    const int nColumns = ColumnCount();
    if (nRows == 0 || nColumns == 0)
        return false;
    auto columnUsable = [this](int c) {
        const MGridColumn* pColumn = GetColumn(c);
        // GetColumn cannot return null here because c stays within 1 to nColumns. This check looks
        // only at the column, not at the row's read-only flag.
        return pColumn->m_Format.m_nReadOnly == 0 && pColumn->m_nWidth > 0;
    };
    int r = nRow;
    int c = nColumn;
    // Up and Down wrap through the rows of the same column, skipping read-only cells, and try each
    // row at most once.
    if (move == EditMove::Up || move == EditMove::Down) {
        for (int i = 0; i < nRows; ++i) {
            r = move == EditMove::Down ? (r + 1) % nRows : (r + nRows - 1) % nRows;
            if (!IsCellReadOnly(r, c)) {
                nRow = r;
                return true;
            }
        }
        return false;
    }
    // Tab wraps to column 1 of the same row, BackTab wraps to the last column of the same row, and
    // Enter moves on to the next row. Columns that are read-only or zero-width are skipped.
    for (int i = 0; i < nColumns; ++i) {
        if (move == EditMove::BackTab) {
            if (--c < 1)
                c = nColumns;
        } else if (++c > nColumns) {
            c = 1;
            if (move == EditMove::Enter) {
                // Enter at the end of the last row stays there rather than jumping to the top.
                if (r + 1 >= nRows)
                    return false;
                ++r;
            }
        }
        if (columnUsable(c)) {
            nRow = r;
            nColumn = c;
            return true;
        }
    }
    return false;
}

std::int32_t CMGridModel::CellAlignment(int nRow, int nColumn) const
{
    const MGridColumn* pColumn = GetColumn(nColumn);
    if (pColumn == nullptr)
        return MGridColumn::kLeft;
    // An explicit alignment wins. A left-aligned column becomes right-aligned for numeric formats
    // and for cells that hold a number.
    if (pColumn->m_nAlign != MGridColumn::kLeft)
        return pColumn->m_nAlign;
    if (pColumn->m_Format.IsNumber() || GetCellValue(nRow, nColumn).has_value())
        return MGridColumn::kRight;
    return MGridColumn::kLeft;
}

std::string CMGridModel::StatusText() const
{
    if (m_order.empty())
        return "Ready";
    char szBuffer[64];
    // Shows the row count and the 1-based current row, then the current cell's text.
    std::snprintf(szBuffer, sizeof szBuffer, "Max: %d, Akt: %d ---  ", RowCount(), m_nCurRow + 1);
    return szBuffer + GetCellText(m_nCurRow, m_nCurColumn);
}
