#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CMGridModel.h"
#include "CalculationLog.h"
#include "ReferenceLists.h"
#include "RootDataChecks.h"

class CMDaoDatabase;
class CalculationEngine;
class CalculationResults;
class UserInteraction;

// A term of a table form's cell as its conversion adds it: a number of the calculation (a SNAP
// row's emission of a pollutant, a fuel-group rate or an activity's rate) times a factor.
// Kept only when the form is given a list to keep them in.
struct TableTerm {
    bool m_bRate = false;    // into a rate cell, else into a value cell
    int m_nCell = -1;        // the form's CellOf; a rate cell: CFMPTABLEF::RateCellOf, else the category
    int m_nSnap = -1;        // SNAP row of the calculation
    int m_nPollutant = -1;   // selected pollutant column of the calculation, for value cells
    int m_nGroup = -1;       // fuel group of the fuel calculation, else -1
    int m_nActivity = -1;    // position in the activity list for a rate taken from it, else -1
    double m_dFactor = 1.0;  // what the form multiplies the calculation's number by
    std::string m_strLink;   // the link rows and factors the term goes through
};

// What a table form reads from the calculation form that opened it: its reference lists
// and its results, both by reference, so a later calculation is seen by the next Calculate.
struct CalculationSource {
    const ReferenceLists& m_lists;
    const CalculationResults& m_results;
};
CalculationSource SourceOf(const CalculationEngine& engine);

// The engine shared by the table forms (CFMPTABLE, CFMPTABLE1, CFMPTABLEF, CFMPTABLE2): the
// calculation it converts, its table id and title, the grid it fills, the calculation log,
// the unit ratios of UConvert and ConvertTableUnit with its "Yes to All" choice.
class TableFormBase {
public:
    TableFormBase(CalculationSource source, std::string strTableId, CMDaoDatabase& auxDb,
                  CMDaoDatabase& inventoryDb, std::string strProgramDir, UserInteraction& ui);
    virtual ~TableFormBase() = default;
    TableFormBase(const TableFormBase&) = delete;
    TableFormBase& operator=(const TableFormBase&) = delete;

    // Loads title, columns and the grid columns; computes at once when the auto-run flag is
    // set. False after a database error (shown).
    virtual bool InitForm() = 0;
    // Log, unit ratios, conversion, roll-up and grid fill. False when the log could not be
    // opened, a database error was shown or the user stopped the conversion (the partial
    // result is then in the grid).
    virtual bool Calculate() = 0;
    // The CRF tables and the CRF fuel tables give records for the CRF XML file; the NFR
    // tables have none.
    virtual bool HasXmlRecords() const { return false; }
    // Appends this table's records for the CRF XML file; false after a database error
    // (shown) or for a table without records.
    virtual bool BuildXmlRecords(std::string& /*strText*/) { return false; }
    // Whether this table's CRF XML records may be written (CheckCrfXmlExport); false after the
    // reason was shown, and for a table without records.
    virtual bool CheckXmlExport() { return false; }

    // The root tables the form reads.
    virtual RootDataUse RootData() const = 0;

    // Factor from one unit to another into m_dConvFactor: 1 for equal units, the UConvert
    // ratio, else 0 after a log line and the "Continue?" question. 0 = stop, 1 = go on.
    int ConvertTableUnit(int nFrom, int nTo, const std::string& strText, const std::string& strLostText);

    // True when the last calculation met a number that is not finite: it was reported and its
    // cells left empty, and the table must not be exported.
    bool HasNonFiniteValue() const { return m_bNonFinite; }

    // The codes of the rows whose values the table adds into another row, each with the code
    // of that row; none for a table without roll-up.
    virtual std::map<std::string, std::string> RollUpParents() const { return {}; }
    // The inventory database the form reads.
    CMDaoDatabase& InventoryDb() { return m_inventoryDb; }

    const std::string& TableId() const { return m_strTableId; }
    void SetTableId(const std::string& strTableId) { m_strTableId = strTableId; }
    // The document title: the table's text of Table_text.
    const std::string& Title() const { return m_strTitle; }
    CMGridModel& Grid() { return m_grid; }
    const CMGridModel& Grid() const { return m_grid; }
    std::string LogPath() const { return CalculationLog::PathIn(m_strProgramDir); }

    bool m_bAutoRun = true;   // set when the form is opened: InitForm computes at once
    double m_dConvFactor = 1.0;
    bool m_bYesToAll = false;  // "Yes to All" of ConvertTableUnit, for the life of the form
    // Where the next Calculate writes the terms of its cells; null, the default, keeps none.
    std::vector<TableTerm>* m_pTerms = nullptr;

protected:
    // Reads the title of the table id (empty when Table_text has no row); throws on errors.
    void ReadTitle();
    // Checks the form's root tables before they are read; false after the problems were shown
    // (and written to the log when it is open): the form must not go on.
    bool RootDataFit();
    // Opens the log (a message when it cannot), checks the root tables and loads the unit
    // ratios; false when the log cannot be opened, the root data is unfit or UConvert cannot be
    // read (shown).
    bool StartCalculation();
    // The Calculate sequence: log and unit ratios, then the conversion (false when the user
    // stopped; a database error is shown), then the roll-up and grid fill, which also show
    // a partial result; the log is closed at the end.
    bool RunCalculation(const std::function<bool()>& convert, const std::function<void()>& show);
    // uni_abbr of a unit in Unidef, empty when there is none; throws on errors.
    std::string UnitAbbreviation(int nUnit);
    // "name [unit]" with the abbreviation of the column's unit, or strFallback when Unidef
    // does not know the unit.
    std::string ColumnTitle(const std::string& strName, int nUnit, const std::string& strFallback);
    // Adds a grid column of that title, width and alignment (MGridColumn::kLeft, kRight, kCentre).
    void AddGridColumn(const std::string& strTitle, int nWidth, int nAlign = MGridColumn::kLeft);

    CalculationSource m_source;
    std::string m_strTableId;
    std::string m_strTitle;
    CMDaoDatabase& m_auxDb;
    CMDaoDatabase& m_inventoryDb;
    std::string m_strProgramDir;
    UserInteraction& m_ui;
    CalculationLog m_log;
    UnitConversionTable m_ratios;
    CMGridModel m_grid;
    bool m_bNonFinite = false;

private:
    // Empties every grid cell whose number is not finite; the line that names the first one
    // (table, row, column), empty when there was none.
    std::string ClearNonFiniteCells();
};

// A unit id read from a column: -1 (no unit) when the column is NULL or empty.
int FieldUnit(const class CMDaoRecordset& rs, int nIndex);

// The number an export submits for a grid cell: the number behind it at full precision, or,
// for a cell holding only a text, the number that text reads as (ParseGridNumber); no value
// for an empty or missing cell, or one that holds a notation key.
std::optional<double> ExportedCellNumber(const CMGridModel& grid, int nRow, int nColumn);
