/*
 * Implements the base shared by the table forms. It reads the table title and unit abbreviations
 * from the databases and drives one calculation through RunCalculation. That run takes a read
 * snapshot, then StartCalculation opens the log, checks the root data and loads the UConvert
 * ratios; then the derived form's convert callback runs. Afterwards the snapshot is released, the
 * show callback fills the grid and non-finite cells are cleared and reported. ConvertTableUnit
 * leaves its factor in m_dConvFactor for the conversion code to use, and keeps the user's "Yes to
 * All" choice in m_bYesToAll.
 */
#include "TableFormBase.h"

#include <cmath>
#include <optional>

#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CalculationEngine.h"
#include "FieldValues.h"
#include "NfrWorkbook.h"
#include "NotationKeys.h"
#include "UserInteraction.h"

// Only references are taken, so the engine must outlive every form made from this source.
CalculationSource SourceOf(const CalculationEngine& engine)
{
    return CalculationSource{engine.Lists(), engine.Results()};
}

TableFormBase::TableFormBase(CalculationSource source, std::string strTableId, CMDaoDatabase& auxDb,
                             CMDaoDatabase& inventoryDb, std::string strProgramDir, UserInteraction& ui)
    : m_source(source),
      m_strTableId(std::move(strTableId)),
      m_auxDb(auxDb),
      m_inventoryDb(inventoryDb),
      m_strProgramDir(std::move(strProgramDir)),
      m_ui(ui)
{
    m_grid.SetInteraction(&ui);
}

std::optional<double> ExportedCellNumber(const CMGridModel& grid, int nRow, int nColumn)
{
    // A number stored behind the cell takes precedence over its displayed text.
    if (const std::optional<double> dValue = grid.GetCellValue(nRow, nColumn))
        return dValue;
    const std::string strText = grid.GetCellText(nRow, nColumn);
    // A notation key stands for no number.
    if (strText.empty() || IsNotationKey(strText))
        return std::nullopt;
    return ParseGridNumber(strText);
}

int FieldUnit(const CMDaoRecordset& rs, int nIndex)
{
    // Testing the text first maps both NULL and an empty column to -1 before FieldInt reads it.
    if (FieldText(rs, nIndex).empty())
        return -1;
    return FieldInt(rs, nIndex);
}

void TableFormBase::ReadTitle()
{
    CMDaoRecordset rs(m_auxDb);
    rs.Open("SELECT text FROM Table_text WHERE table_id=?", {m_strTableId});
    // When several rows match, the first one gives the title.
    m_strTitle = rs.IsEOF() ? std::string() : FieldText(rs, 0);
}

std::string TableFormBase::UnitAbbreviation(int nUnit)
{
    CMDaoRecordset rs(m_inventoryDb);
    rs.Open("SELECT uni_abbr FROM Unidef WHERE uni_id=?", {nUnit});
    return rs.IsEOF() ? std::string() : FieldText(rs, 0);
}

std::string TableFormBase::ColumnTitle(const std::string& strName, int nUnit, const std::string& strFallback)
{
    // A negative unit skips the database lookup; for a unit whose abbreviation is "kt", name "CO2"
    // gives "CO2 [kt]".
    std::string strUnit = nUnit >= 0 ? UnitAbbreviation(nUnit) : std::string();
    if (strUnit.empty())
        strUnit = strFallback;
    return strName + " [" + strUnit + "]";
}

void TableFormBase::AddGridColumn(const std::string& strTitle, int nWidth, int nAlign)
{
    MGridColumn column;
    column.m_strTitle = strTitle;
    column.m_nWidth = nWidth;
    column.m_nAlign = nAlign;
    m_grid.AddColumn(column);
}

bool TableFormBase::RootDataFit()
{
    // The log is passed only while it is open, so a check run outside a calculation writes nothing
    // to it.
    return CheckRootData(m_auxDb, RootData(), m_ui, m_log.IsOpen() ? &m_log : nullptr);
}

bool TableFormBase::StartCalculation()
{
    // The log is opened first so that root-data problems reach it. Every later failure closes it
    // again, so it stays open only when this returns true.
    if (!m_log.Open(LogPath(), m_ui))
        return false;
    if (!RootDataFit()) {
        m_log.Close();
        return false;
    }
    try {
        // The ratios are cleared so a repeated Calculate does not keep the pairs of an earlier
        // run.
        m_ratios.Clear();
        CMDaoRecordset rs(m_inventoryDb);
        rs.Open("SELECT uni_id1,uni_id2,ratio FROM UConvert");
        for (; !rs.IsEOF(); rs.MoveNext())
            m_ratios.Append(UnitConversion{FieldInt(rs, 0), FieldInt(rs, 1), FieldDouble(rs, 2)});
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
        m_log.Close();
        return false;
    }
    return true;
}

int TableFormBase::ConvertTableUnit(int nFrom, int nTo, const std::string& strText, const std::string& strLostText)
{
    // Equal units need no ratio, so UConvert is not searched.
    if (nFrom == nTo) {
        m_dConvFactor = 1.0;
        return 1;
    }
    if (const double* pRatio = m_ratios.Find(nFrom, nTo)) {
        m_dConvFactor = *pRatio;
        return 1;
    }
    std::string strFrom;
    std::string strTo;
    try {
        // The abbreviations are read only for the message and the log line.
        strFrom = UnitAbbreviation(nFrom);
        strTo = UnitAbbreviation(nTo);
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
        return 0;
    }
    m_log.Write(strText + " No conversion " + strFrom + " : " + strTo + " ." + strLostText + "\n");
    if (!AskContinueOnce(m_ui, m_bYesToAll,
                         strText + "\r\nNo conversion " + strFrom + " : " + strTo + " .\r\n" + strLostText))
        return 0;
    // Going on without a ratio sets the factor to 0, so the values in that unit add nothing, and
    // the return value of 1 still lets the conversion continue.
    m_dConvFactor = 0.0;
    return 1;
}

bool TableFormBase::RunCalculation(const std::function<bool()>& convert, const std::function<void()>& show)
{
    // The checks of the root data, the unit ratios and the conversion read one state of the
    // root data and the inventory.
    std::optional<ReadSnapshot> snapshot;
    // The snapshot is begun before StartCalculation, so the root check and the ratios read the
    // same state. If the snapshot fails, the log is never opened.
    if (!BeginReadSnapshot(snapshot, {&m_auxDb, &m_inventoryDb}, m_ui) || !StartCalculation())
        return false;
    bool bComplete = false;
    try {
        // A database error leaves bComplete false, but the show step below still runs and displays
        // the partial result.
        bComplete = convert();
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
    }
    // Let go before anything waits for the user, so other programs may write meanwhile.
    snapshot.reset();
    show();
    // A number that is not finite is never shown as a result or exported.
    const std::string strLine = ClearNonFiniteCells();
    m_bNonFinite = !strLine.empty();
    if (m_bNonFinite) {
        m_log.Write(strLine + "\n");
        m_ui.ShowMessage(strLine, "Error", UserInteraction::Icon::Stop);
        bComplete = false;
    }
    // Closing here matches the open made by a successful StartCalculation on every path that
    // reaches it.
    m_log.Close();
    return bComplete;
}

std::string TableFormBase::ClearNonFiniteCells()
{
    // A fixed count of columns is scanned, whatever the grid's column count.
    constexpr int kColumnNumbers = 150;  // the columns and the hidden cells beside them
    std::string strFirst;
    for (int nRow = 0; nRow < m_grid.RowCount(); ++nRow) {
        for (int nColumn = 0; nColumn < kColumnNumbers; ++nColumn) {
            const std::optional<double> value = m_grid.GetCellValue(nRow, nColumn);
            if (!value || std::isfinite(*value))
                continue;
            if (strFirst.empty()) {
                const MGridColumn* pColumn = m_grid.GetColumn(nColumn);
                // The row is named by the text of grid column 1. The column is named by its title,
                // or by its index when the grid has no such column.
                strFirst = "Value of " + m_grid.GetCellText(nRow, 1) + " in column "
                           + (pColumn != nullptr ? pColumn->m_strTitle : std::to_string(nColumn)) + " of table "
                           + m_strTableId + " is not a finite number. Terminate calculation.";
            }
            // Every non-finite cell is cleared, though only the first is named.
            m_grid.SetCellText(nRow, nColumn, "");
        }
    }
    return strFirst;
}
