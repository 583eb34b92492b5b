#pragma once

#include <string>

#include "NfrWorkbook.h"

class TableFormBase;

// The Excel button of an NFR table form ("1A", "1B") or NFR fuel table form ("2B", "2D"):
// FillWorkbook with the numbers behind the grid's cells; other tables do nothing (false). The
// connection belongs to the NFR calculation form, so all its table forms write one workbook.
bool FillNfrWorkbook(TableFormBase& form, CMDaoDatabase& auxDb, ExcelConnection& excel,
                     const std::string& strProgramDir, UserInteraction& ui, const WorkbookKindQuestion& askKind);
