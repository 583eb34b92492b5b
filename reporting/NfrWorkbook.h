#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ExcelConnection.h"
#include "TableFormBase.h"

class CMDaoDatabase;
class CMGridModel;
class TableFormBase;
class UserInteraction;

// The filling of the NFR workbook from the NFR tables ("1A", "1B") and the NFR fuel tables
// ("2B", "2D"), a reporting job over the workbook layer (ExcelConnection): the workbook is a copy of the template or a workbook the user chose, kept by
// the NFR calculation form for all its table forms; the mapping rows of NFR_Excel say which
// grid block goes to which worksheet block, times a factor.

// The answer of the "Select File" dialog.
enum class WorkbookKind { NewFile, ExistingFile };
// Shows the "Select File" dialog; no value when the user cancels it.
using WorkbookKindQuestion = std::function<std::optional<WorkbookKind>()>;

// The number a grid cell submits: display row counted from 0, column as the grid numbers its
// columns (1 = first); no value for an empty cell or one the grid does not have.
using GridCellNumber = std::function<std::optional<double>(int nRow, int nColumn)>;
// The notation key a grid cell holds in place of a number (same addressing); empty for none.
using GridCellKey = std::function<std::string(int nRow, int nColumn)>;

// One mapping row of NFR_Excel.
struct NfrExcelBlock {
    int m_nRow = 0;         // 1-based grid row of the block's first cell
    int m_nCol = 0;         // grid column of the block's first cell
    std::string m_strSheet; // worksheet name
    int m_nExRow = 0;       // 1-based worksheet row and column of the block's first cell
    int m_nExCol = 0;
    int m_nExNRow = 0;      // block height and width
    int m_nExNCol = 0;
    double m_dKoef = 1.0;   // scale factor
};

// The size of the table whose grid is written: display rows and grid columns.
struct GridExtent {
    int m_nRows = 0;
    int m_nColumns = 0;
};

// The limits of an .xlsx worksheet.
inline constexpr int kXlsxMaxRows = 1048576;
inline constexpr int kXlsxMaxColumns = 16384;

inline constexpr const char* kNfrTemplateFile = "ExcelDir/NFRsheets.xlsx";
inline constexpr const char* kWorkbookFilter = "Data Files (*.xlsx)|*.xlsx|All Files (*.*)|*.*||";
inline constexpr const char* kWorkbookExtension = "xlsx";

// The workbook template of the program directory.
std::string NfrTemplatePath(const std::string& strProgramDir);
// Whether the table has a workbook mapping ("1A", "1B", "2B", "2D"); the Excel button of
// other tables does nothing.
bool IsNfrWorkbookTable(const std::string& strTableId);

// Makes the connection point at the workbook and at its worksheet with 1-based number nSheet.
// The first time (no workbook chosen yet) asks for a new or an existing file and the file;
// a new file is a copy of strTemplatePath. Later calls use the chosen workbook, unless it
// was removed or changed by someone else since the program last read or wrote it: then the
// user is told, the choice is forgotten and false returned. Cancelling returns false silently.
bool OpenWorkbook(ExcelConnection& excel, int nSheet, const std::string& strTemplatePath, UserInteraction& ui,
                  const WorkbookKindQuestion& askKind);
// Makes the worksheet of that name current; false with a message when there is none.
bool SelectSheet(ExcelConnection& excel, const std::string& strName, UserInteraction& ui);
// Saves the cells written since OpenWorkbook into the workbook file and lets the workbook go;
// false with a message when the file could not be written (it is then left as it was).
bool ReleaseExcel(ExcelConnection& excel, UserInteraction& ui);

// The number a grid text stands for, read as atof reads it: leading blanks, then the longest
// number there; 0 when there is none. Independent of the locale.
double ParseGridNumber(const std::string& strText);
// Why a mapping row cannot be written, as a sentence naming the NFR_Excel row (table_id, row,
// col) and the field; empty when it can: grid row and column from 1, worksheet row and
// column within the sheet's limits, and a block no taller and no wider than the table (grid)
// nor reaching past the sheet's edge.
std::string NfrExcelBlockProblem(const std::string& strTableId, const NfrExcelBlock& block, const GridExtent& grid);
// The mapping rows of a table (NFR_Excel of auxDb, in worksheet-name order), every one read
// and checked (NfrExcelBlockProblem; a number field that holds no whole number is refused
// too). False after showing the database failure or the first bad row. Throws nothing.
bool ReadNfrExcelBlocks(CMDaoDatabase& auxDb, const std::string& strTableId, const GridExtent& grid,
                        std::vector<NfrExcelBlock>& blocks, UserInteraction& ui);
// Writes one block, checked by NfrExcelBlockProblem, into the current worksheet: each
// non-empty grid cell's number times the factor, at full precision, and each cell's notation
// key (cellKey, when given) as text; an empty grid cell leaves its worksheet cell unchanged.
// A block of height or width 0 writes nothing.
bool WriteGridBlock(ExcelConnection& excel, const NfrExcelBlock& block, const GridCellNumber& cellNumber,
                    std::string& strError, const GridCellKey& cellKey = GridCellKey());
// A value of an NFR table that reaches no cell of the workbook.
struct UnmappedNfrValue {
    std::string m_strTable;
    std::string m_strCode;    // the row's category or energy row, as the grid's first column shows it
    std::string m_strColumn;  // the grid column's title
    double m_dValue = 0.0;    // the number behind the grid cell less what its sub-categories bring
};

// The grid column of the first number the workbook takes from a table: 3 for the NFR tables
// (column 2 is the rate, which the workbook has no room for), 2 for the NFR fuel tables.
int FirstWorkbookColumn(const std::string& strTableId);
// The values of a table's grid that no mapping block carries into the workbook. Each row's own
// value (its number less those of the rows added into it: parents maps a row's code to the
// code of the row its values are added into) in each column from FirstWorkbookColumn counts;
// it reaches the workbook when its cell, or the cell of a row it is added into, lies in a
// block. Zero and empty cells carry nothing. In grid order.
std::vector<UnmappedNfrValue> UnmappedNfrValues(const std::string& strTableId, const CMGridModel& grid,
                                                const std::map<std::string, std::string>& parents,
                                                const std::vector<NfrExcelBlock>& blocks);
// One line naming the table, code, column and value: "Table 1A, 2C, CO [Gg]: 35.2".
std::string UnmappedNfrValueText(const UnmappedNfrValue& value);
// The values of an NFR table form (computed) that reach no workbook cell with the mapping rows
// of auxDb; false after a database error or a bad mapping row (shown).
bool UnmappedNfrFormValues(TableFormBase& form, CMDaoDatabase& auxDb, std::vector<UnmappedNfrValue>& values,
                           UserInteraction& ui);

// The values of the NFR tables "1A", "1B", "2B" and "2D" of a finished NFR calculation that
// reach no workbook cell: each table converted as its form converts it (questions go to ui)
// and compared with the mapping rows of auxDb (UnmappedNfrFormValues). False with strFailure
// when a table could not be converted or its mapping rows read.
bool NfrWorkbookGaps(CalculationSource source, CMDaoDatabase& auxDb, CMDaoDatabase& inventoryDb,
                     const std::string& strProgramDir, UserInteraction& ui, std::vector<UnmappedNfrValue>& gaps,
                     std::string& strFailure);

// What the fill writes on the cover sheet, each into column B beside its label in column A
// (the first 50 rows of the worksheet "Cover"); a template without the sheet or a label gets
// nothing of it.
struct NfrWorkbookCover {
    std::string m_strCountry;  // the inventory's country: the names of its NUTS level 0
    std::string m_strYear;     // the inventory year
    std::string m_strDate;     // the date of the fill, YYYY-MM-DD
    std::string m_strVersion;  // the program's version
};
inline constexpr const char* kCoverSheet = "Cover";
inline constexpr const char* kCoverCountry = "Country:";
inline constexpr const char* kCoverYear = "Inventory year:";
inline constexpr const char* kCoverDate = "Filled on:";
inline constexpr const char* kCoverVersion = "Program version:";
// The program's version as the programs print it.
const char* ProgramVersion();
// The cover of a fill today from an inventory database: its country (Nuts0 names, joined by
// ", ") and year (row CY of Strings); a text that cannot be read stays empty. Throws nothing.
NfrWorkbookCover CoverOf(CMDaoDatabase& inventoryDb);
// Writes the cover's texts into the open workbook; false with strError when a cell could not
// be written.
bool WriteCover(ExcelConnection& excel, const NfrWorkbookCover& cover, std::string& strError);

// The Excel command of an NFR table form: reads and checks every mapping row of the table
// (ReadNfrExcelBlocks) before the workbook is opened or created, then opens the workbook
// (worksheet 1), writes the blocks and releases the workbook. A database error or a bad
// mapping row stops the fill before anything is written; an unknown worksheet stops it, the
// cells written before it being kept. With a cover, its texts go on the cover sheet too.
// Returns true when every block was written and saved.
bool FillWorkbook(ExcelConnection& excel, CMDaoDatabase& auxDb, const std::string& strTableId, const GridExtent& grid,
                  const GridCellNumber& cellNumber, const std::string& strTemplatePath, UserInteraction& ui,
                  const WorkbookKindQuestion& askKind, const NfrWorkbookCover* pCover = nullptr,
                  const GridCellKey& cellKey = GridCellKey());
// The Excel button of an NFR table form ("1A", "1B") or NFR fuel table form ("2B", "2D"):
// FillWorkbook with the numbers behind the grid's cells, their notation keys and the cover of
// the form's inventory;
// other tables do nothing (false). The connection belongs to the NFR calculation form, so all
// its table forms write one workbook. The written workbook is then compared with the table:
// the values that reached no cell (UnmappedNfrValues) are listed in a message saying that the
// workbook is incomplete, and given in pUnmapped.
bool FillNfrWorkbook(TableFormBase& form, CMDaoDatabase& auxDb, ExcelConnection& excel,
                     const std::string& strProgramDir, UserInteraction& ui, const WorkbookKindQuestion& askKind,
                     std::vector<UnmappedNfrValue>* pUnmapped = nullptr);
