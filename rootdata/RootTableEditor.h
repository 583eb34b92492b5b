#pragma once

#include <string>
#include <vector>

#include "CMGridModel.h"
#include "CMVariant.h"
#include "RootTableLayout.h"

class CMDaoDatabase;
class UserInteraction;

// The engine of the root-table editor (Root Data > CRF Category - SNAP - Pollutant and the
// other CFMPTABLES commands): one of the fixed layouts, its rows in a grid model, the state of
// every row, and the save that writes the changes back to the auxiliary database in one
// transaction, with every value bound as a parameter.
//
// Per grid row: cell 0 holds the state ("N" as loaded, "U" changed, "I" inserted), cells
// 1..n the values, cell -k the value of the k-th key column as loaded and cell
// kLoadedCell - j the value of column j as loaded. Rows deleted by the user stay in the row
// store (in-use flag clear) until the next load, which is how the save finds them.
// All functions are to be called from the user-interface thread.
class RootTableEditor : public CMGridOwner {
public:
    static constexpr int kRowCapacity = 10000;
    static constexpr CMColor kErrorColour = 255;  // the row whose statement failed
    static constexpr int kStateCell = 0;
    static constexpr int kLoadedCell = -100;
    static constexpr const char* kUnchanged = "N";
    static constexpr const char* kChanged = "U";
    static constexpr const char* kInserted = "I";

    enum class Pass { Delete, Update, Insert };
    // One statement of a save.
    struct Statement {
        Pass m_pass;
        std::string m_strSql;
        CMParams m_params;
        int m_nRecord;          // the grid record it writes
        std::string m_strRow;   // the row named by its key, for messages
    };

    RootTableEditor(CMDaoDatabase& auxDb, UserInteraction& ui);
    RootTableEditor(const RootTableEditor&) = delete;
    RootTableEditor& operator=(const RootTableEditor&) = delete;

    // Takes the fixed layout of the table and builds the grid's columns (an optional column
    // only when the stored table has it). False after a message when no layout has that name.
    bool SetTable(const std::string& strTable);
    // The layout's table name and title; empty before SetTable.
    const std::string& TableName() const { return m_strTable; }
    const std::string& Title() const { return m_strTitle; }
    CMGridModel& Grid() { return m_grid; }
    const CMGridModel& Grid() const { return m_grid; }

    // Replaces the rows by those of the table, all in state "N". False after the database's
    // message; the grid is then empty.
    bool LoadData();
    // The grid accepts input only in edit mode.
    void SetEditMode(bool bOn) { m_grid.m_bEditable = bOn; }
    bool IsEditMode() const { return m_grid.m_bEditable; }
    // Appends a row in state "I" and makes it current; its position, or -1 when the grid is full.
    int InsertRow();
    // Deletes a row: an inserted row goes at once, any other is kept for the delete pass.
    bool DeleteRow(int nRow);
    // Discards every change: reloads the table and leaves edit mode.
    bool Cancel();
    // Writes the changes: deletions, updates, insertions, all in one transaction. On success
    // "Data were saved!", the table reloaded and edit mode left. On failure nothing of the save
    // is stored, the message is shown, the row at fault (when it is shown) is red and current,
    // and edit mode stays.
    bool Save();

    // Whether the grid holds anything a save would write: a changed or inserted row, or a
    // deleted one.
    bool HasChanges() const;

    // The state letter of a displayed row.
    std::string RowState(int nRow) const { return m_grid.GetCellText(nRow, kStateCell); }
    // The statements of the next save, in order. False with the reason in strError and the
    // display row at fault in nRow (-1 for none) when a row cannot be written: a key left empty,
    // two rows with one key, a number column holding no number, or a value its column's check
    // refuses (a notation key outside the allowed set).
    bool BuildStatements(std::vector<Statement>& statements, std::string& strError, int& nRow) const;

    // CMGridOwner: a cell changed by the user turns an "N" row into "U".
    bool OnGridVetoCell(CMGridModel& grid, int nRow, int nColumn, const std::string& strText) override;

private:
    // A grid column as the load and the save use it.
    struct ColumnInfo {
        std::string m_strName;
        std::string m_strCaption;
        int m_nKind;          // MEditFormat::Type; date kinds count as text
        int m_nKeyOrdinal;    // 0, or 1.. for the key columns in column order
        bool m_bEmptyKeyAllowed;
        std::string (*m_pCheck)(const std::string&);  // the layout column's check, or null
    };

    void ReadColumns();
    bool IsText(const ColumnInfo& column) const;
    // The value bound for a cell's text: the text itself, or the number (empty as 0). False
    // with the reason when the text is no number.
    bool ValueOf(const ColumnInfo& column, const std::string& strText, CMVariant& value, std::string& strError) const;
    // The key of a record as loaded, as conditions "a=? AND b=?" with their values.
    void KeyCondition(int nRecord, std::string& strSql, CMParams& params) const;
    // The row named by its key values (as loaded, or as now shown), for messages.
    std::string RowName(int nRecord, bool bLoaded) const;
    void SetRowColour(int nRecord, CMColor crColour);
    void ShowFailedRow(int nRecord);

    CMDaoDatabase& m_auxDb;
    UserInteraction& m_ui;
    CMGridModel m_grid;
    std::string m_strTable;
    std::string m_strTitle;
    std::vector<RootTableColumn> m_shown;  // the layout's columns the grid shows
    std::vector<ColumnInfo> m_columns;     // read back from the grid's columns
};
