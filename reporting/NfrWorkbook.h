#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ExcelConnection.h"

class CMDaoDatabase;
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
// non-empty grid cell's number times the factor, at full precision; an empty grid cell
// leaves its worksheet cell unchanged. A block of height or width 0 writes nothing.
bool WriteGridBlock(ExcelConnection& excel, const NfrExcelBlock& block, const GridCellNumber& cellNumber,
                    std::string& strError);
// The Excel command of an NFR table form: reads and checks every mapping row of the table
// (ReadNfrExcelBlocks) before the workbook is opened or created, then opens the workbook
// (worksheet 1), writes the blocks and releases the workbook. A database error or a bad
// mapping row stops the fill before anything is written; an unknown worksheet stops it, the
// cells written before it being kept. Returns true when every block was written and saved.
bool FillWorkbook(ExcelConnection& excel, CMDaoDatabase& auxDb, const std::string& strTableId, const GridExtent& grid,
                  const GridCellNumber& cellNumber, const std::string& strTemplatePath, UserInteraction& ui,
                  const WorkbookKindQuestion& askKind);
// The Excel button of an NFR table form ("1A", "1B") or NFR fuel table form ("2B", "2D"):
// FillWorkbook with the numbers behind the grid's cells; other tables do nothing (false). The
// connection belongs to the NFR calculation form, so all its table forms write one workbook.
bool FillNfrWorkbook(TableFormBase& form, CMDaoDatabase& auxDb, ExcelConnection& excel,
                     const std::string& strProgramDir, UserInteraction& ui, const WorkbookKindQuestion& askKind);
