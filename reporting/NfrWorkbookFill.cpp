/*
 * Wires the Excel button of an NFR table form to the workbook fill; tables without a workbook
 * mapping return false, and the others fill from the grid's cell numbers and the program
 * directory's template.
 */
#include "NfrWorkbookFill.h"

#include "TableFormBase.h"

bool FillNfrWorkbook(TableFormBase& form, CMDaoDatabase& auxDb, ExcelConnection& excel,
                     const std::string& strProgramDir, UserInteraction& ui, const WorkbookKindQuestion& askKind)
{
    if (!IsNfrWorkbookTable(form.TableId()))
        return false;
    const CMGridModel& grid = form.Grid();
    return FillWorkbook(
        excel, auxDb, form.TableId(),
        [&grid](int nRow, int nColumn) { return ExportedCellNumber(grid, nRow, nColumn); },
        NfrTemplatePath(strProgramDir), ui, askKind);
}
