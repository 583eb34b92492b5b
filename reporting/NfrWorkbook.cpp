/*
 * Writes the numbers of an NFR table grid into an Excel workbook through the block mappings of
 * NFR_Excel, fills its cover sheet and lists table values that reach no workbook cell.
 * FillNfrWorkbook checks the root data and gathers the cover. It then calls FillWorkbook, which
 * checks every mapping row before OpenWorkbook picks or rechecks the file, writes each block on
 * its sheet, writes the cover and saves through ReleaseExcel; afterwards the grid is compared with
 * the mapping. The workbook path kept in ExcelConnection is shared between commands, and
 * FailAndForget clears it so the next command asks again. NfrWorkbookGaps runs the same comparison
 * for the four tables without writing anything.
 */
#include "NfrWorkbook.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <filesystem>
#include <set>

#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CMGridModel.h"
#include "InventoryStrings.h"
#include "NotationKeys.h"
#include "RootDataChecks.h"
#include "TableFormBase.h"
#include "TableForms.h"
#include "UserInteraction.h"

namespace {

// Message texts; the "%s" in two of them is filled by Replace with the template path.
constexpr const char* kFileDialogTitle = "Select File";
constexpr const char* kNoTemplate = "No template %s";
constexpr const char* kTemplateChosen = "The template %s cannot be filled. Choose another file.";
constexpr const char* kWorkbookClosed = "Excel file was closed. Try again.";
constexpr const char* kWorkbookChanged = "Excel file name was changed outside of the application. Try again.";

// Only the first "%s" is replaced; each format passed here has exactly one.
std::string Replace(const char* pszFormat, const std::string& strArgument)
{
    std::string strText = pszFormat;
    const size_t nPos = strText.find("%s");
    return strText.replace(nPos, 2, strArgument);
}

void ShowError(UserInteraction& ui, const std::string& strText)
{
    ui.ShowMessage(strText, UserInteraction::Icon::Exclamation);
}

// Fails with a message after forgetting the chosen workbook, so that the next command asks again.
bool FailAndForget(ExcelConnection& excel, UserInteraction& ui, const std::string& strText,
                   UserInteraction::Icon icon = UserInteraction::Icon::None)
{
    excel.ForgetWorkbookPath();
    ui.ShowMessage(strText, icon);
    return false;
}

// Asks whether to make a new file from the template or use an existing one, then asks for the
// path. A missing question function, a declined question or a cancelled dialog returns false with
// no message and leaves the remembered path unchanged.
bool ChooseWorkbook(ExcelConnection& excel, const std::string& strTemplatePath, UserInteraction& ui,
                    const WorkbookKindQuestion& askKind)
{
    const std::optional<WorkbookKind> kind = askKind ? askKind() : std::nullopt;
    if (!kind)
        return false;
    const std::optional<std::string> strPath =
        *kind == WorkbookKind::NewFile ? ui.ChooseSaveFile(kFileDialogTitle, kWorkbookFilter, kWorkbookExtension)
                                       : ui.ChooseOpenFile(kFileDialogTitle, kWorkbookFilter, kWorkbookExtension);
    if (!strPath || strPath->empty())
        return false;
    // Filling the template itself would change every workbook made from it later.
    std::error_code error;
    // Compares by file identity, so another spelling of the template path is caught too; with the
    // error_code form, a path not on disk yet sets error and gives false instead of throwing.
    if (std::filesystem::equivalent(strTemplatePath, *strPath, error))
        return FailAndForget(excel, ui, Replace(kTemplateChosen, strTemplatePath), UserInteraction::Icon::Exclamation);
    std::string strError;
    if (*kind == WorkbookKind::NewFile) {
        bool bTemplateUnreadable = false;
        // bTemplateUnreadable separates an unreadable template from any other failure, which shows
        // the connection's own error text.
        if (!excel.CreateFromTemplate(strTemplatePath, *strPath, bTemplateUnreadable, strError)) {
            if (bTemplateUnreadable)
                return FailAndForget(excel, ui, Replace(kNoTemplate, strTemplatePath));
            return FailAndForget(excel, ui, strError, UserInteraction::Icon::Exclamation);
        }
        return true;
    }
    // A workbook still open from this path is used as it is.
    if (excel.IsOpen() && excel.WorkbookPath() == *strPath)
        return true;
    if (!excel.Open(*strPath, strError))
        return FailAndForget(excel, ui, strError, UserInteraction::Icon::Exclamation);
    return true;
}

}  // namespace

std::string NfrTemplatePath(const std::string& strProgramDir)
{
    return strProgramDir + "/" + kNfrTemplateFile;
}

// Only these four tables have a workbook mapping; FillNfrWorkbook refuses any other table without
// a message.
bool IsNfrWorkbookTable(const std::string& strTableId)
{
    return strTableId == "1A" || strTableId == "1B" || strTableId == "2B" || strTableId == "2D";
}

bool OpenWorkbook(ExcelConnection& excel, int nSheet, const std::string& strTemplatePath, UserInteraction& ui,
                  const WorkbookKindQuestion& askKind)
{
    // An empty path means no workbook has been chosen yet, as at the start or after FailAndForget.
    if (excel.WorkbookPath().empty()) {
        if (!ChooseWorkbook(excel, strTemplatePath, ui, askKind))
            return false;
    } else {
        // The chosen workbook must still be the file this program last read or wrote.
        switch (excel.ChosenFileState()) {
        case ExcelConnection::FileState::Missing:
            return FailAndForget(excel, ui, kWorkbookClosed);
        case ExcelConnection::FileState::Changed:
            return FailAndForget(excel, ui, kWorkbookChanged);
        case ExcelConnection::FileState::Unchanged:
            break;
        }
        std::string strError;
        // A file that is unchanged but no longer open in the connection is reopened from the
        // remembered path.
        if (!excel.IsOpen() && !excel.Open(excel.WorkbookPath(), strError))
            return FailAndForget(excel, ui, strError, UserInteraction::Icon::Exclamation);
    }
    std::string strError;
    // nSheet is a worksheet number; FillWorkbook passes 1, and each block later selects its own
    // sheet by name.
    if (!excel.SelectWorksheet(nSheet, strError)) {
        ShowError(ui, strError);
        return false;
    }
    return true;
}

bool SelectSheet(ExcelConnection& excel, const std::string& strName, UserInteraction& ui)
{
    std::string strError;
    if (excel.SelectWorksheet(strName, strError))
        return true;
    ShowError(ui, strError);
    return false;
}

bool ReleaseExcel(ExcelConnection& excel, UserInteraction& ui)
{
    std::string strError;
    // Saving is tried only for an open workbook; the connection is released whether or not saving
    // worked, so a failed save still ends the session and returns false.
    const bool bSaved = !excel.IsOpen() || excel.Save(strError);
    excel.Release();
    if (!bSaved)
        ShowError(ui, "The workbook " + excel.WorkbookPath() + " was not saved.\n" + strError);
    return bSaved;
}

// from_chars neither skips blank space nor accepts a leading '+', so both are handled here; a
// second sign or no digits gives 0. Example: " -1.5e3" gives -1500, "+2" gives 2, and both "+-2"
// and "" give 0.
double ParseGridNumber(const std::string& strText)
{
    const char* pszBegin = strText.data();
    const char* pszEnd = pszBegin + strText.size();
    while (pszBegin < pszEnd && std::isspace(static_cast<unsigned char>(*pszBegin)))
        ++pszBegin;
    bool bNegative = false;
    if (pszBegin < pszEnd && (*pszBegin == '+' || *pszBegin == '-')) {
        bNegative = *pszBegin == '-';
        ++pszBegin;
    }
    double dValue = 0.0;
    if (pszBegin == pszEnd || *pszBegin == '+' || *pszBegin == '-' ||
        std::from_chars(pszBegin, pszEnd, dValue).ec != std::errc())
        return 0.0;
    return bNegative ? -dValue : dValue;
}

// Mapping rows count grid rows from 1 while the grid counts them from 0, hence m_nRow - 1 + i;
// columns are used unchanged. Example: row 3, col 2, exrow 10, excol 4, exnrow 2, exncol 1 writes
// grid cells (2, 2) and (3, 2) into workbook cells (10, 4) and (11, 4).
bool WriteGridBlock(ExcelConnection& excel, const NfrExcelBlock& block, const GridCellNumber& cellNumber,
                    std::string& strError, const GridCellKey& cellKey)
{
    for (int i = 0; i < block.m_nExNRow; ++i) {
        for (int j = 0; j < block.m_nExNCol; ++j) {
            const std::optional<double> dNumber = cellNumber(block.m_nRow - 1 + i, block.m_nCol + j);
            // A cell without a number gets its notation key as text when there is one; otherwise
            // the workbook cell is left untouched and keeps what the template holds.
            if (!dNumber) {
                const std::string strKey = cellKey ? cellKey(block.m_nRow - 1 + i, block.m_nCol + j) : std::string();
                if (!strKey.empty() && !excel.SetCellText(block.m_nExRow + i, block.m_nExCol + j, strKey, strError))
                    return false;
                continue;
            }
            // Each number is scaled by the block's koef; the first failed write stops the whole
            // block and leaves strError set.
            if (!excel.SetCellValue(block.m_nExRow + i, block.m_nExCol + j, *dNumber * block.m_dKoef, strError))
                return false;
        }
    }
    return true;
}

// The checks run in this order and only the first failing one is reported; an empty text means the
// block fits. A count of 0 rows or columns passes and writes nothing.
std::string NfrExcelBlockProblem(const std::string& strTableId, const NfrExcelBlock& block, const GridExtent& grid)
{
    auto problem = [&](const std::string& strText) {
        return "The NFR_Excel row of table " + strTableId + " with row " + std::to_string(block.m_nRow) + " and col " +
               std::to_string(block.m_nCol) + " " + strText + "; nothing is written into the workbook.";
    };
    auto count = [](int n, const char* pszWhat) { return std::to_string(n) + " " + pszWhat; };
    if (block.m_nRow < 1)
        return problem("has row " + std::to_string(block.m_nRow) + ", but grid rows count from 1");
    if (block.m_nCol < 1)
        return problem("has col " + std::to_string(block.m_nCol) + ", but grid columns count from 1");
    if (block.m_nExRow < 1 || block.m_nExRow > kXlsxMaxRows)
        return problem("has exrow " + std::to_string(block.m_nExRow) + ", outside the worksheet's rows 1 to " +
                       std::to_string(kXlsxMaxRows));
    if (block.m_nExCol < 1 || block.m_nExCol > kXlsxMaxColumns)
        return problem("has excol " + std::to_string(block.m_nExCol) + ", outside the worksheet's columns 1 to " +
                       std::to_string(kXlsxMaxColumns));
    if (block.m_nExNRow < 0 || block.m_nExNRow > grid.m_nRows)
        return problem("has exnrow " + std::to_string(block.m_nExNRow) + ", but the table has " +
                       count(grid.m_nRows, "rows"));
    if (block.m_nExNCol < 0 || block.m_nExNCol > grid.m_nColumns)
        return problem("has exncol " + std::to_string(block.m_nExNCol) + ", but the table has " +
                       count(grid.m_nColumns, "columns"));
    // Written as a subtraction so that exrow plus exnrow cannot overflow int; an exrow on the last
    // row leaves room for exactly one row.
    if (block.m_nExNRow > kXlsxMaxRows - block.m_nExRow + 1)
        return problem("reaches past the worksheet's last row " + std::to_string(kXlsxMaxRows));
    if (block.m_nExNCol > kXlsxMaxColumns - block.m_nExCol + 1)
        return problem("reaches past the worksheet's last column " + std::to_string(kXlsxMaxColumns));
    return {};
}

namespace {

// A whole number of an NFR_Excel field as the database gives its text ("" for NULL reads as
// 0, as it always did); false for any other text or a number beyond int.
bool ParseMappingNumber(const std::string& strText, int& nValue)
{
    if (strText.empty()) {
        nValue = 0;
        return true;
    }
    long long nWide = 0;
    const char* pszEnd = strText.data() + strText.size();
    const auto result = std::from_chars(strText.data(), pszEnd, nWide);
    // ptr must reach the end, so "12.5", "12 " or "1x" fail; reading into long long lets a value
    // such as 3000000000 be parsed and then refused by the int range test.
    if (result.ec != std::errc() || result.ptr != pszEnd || nWide < INT_MIN || nWide > INT_MAX)
        return false;
    nValue = static_cast<int>(nWide);
    return true;
}

}  // namespace

// All or nothing: a bad field, a block problem or a database error clears blocks and returns false
// after a message, so writing never starts from a partial mapping. Blocks come in sheet order.
bool ReadNfrExcelBlocks(CMDaoDatabase& auxDb, const std::string& strTableId, const GridExtent& grid,
                        std::vector<NfrExcelBlock>& blocks, UserInteraction& ui)
{
    blocks.clear();
    try {
        CMDaoRecordset mapping(auxDb);
        mapping.Open("SELECT row,col,sheet,exrow,excol,exnrow,exncol,koef FROM NFR_Excel WHERE table_id=? ORDER BY sheet",
                     {strTableId});
        for (; !mapping.IsEOF(); mapping.MoveNext()) {
            NfrExcelBlock block;
            // Index 2 is the sheet column, read as text below; its null pointer skips it in the
            // number loop, so its empty name is never shown.
            static const char* const kFields[] = {"row", "col", "", "exrow", "excol", "exnrow", "exncol"};
            int* const pnFields[] = {&block.m_nRow,  &block.m_nCol,   nullptr,         &block.m_nExRow,
                                     &block.m_nExCol, &block.m_nExNRow, &block.m_nExNCol};
            for (int i = 0; i < 7; ++i) {
                if (pnFields[i] == nullptr)
                    continue;
                const std::string strText = mapping.GetFieldText(i);
                if (!ParseMappingNumber(strText, *pnFields[i])) {
                    ShowError(ui, "The NFR_Excel row of table " + strTableId + " with row " + mapping.GetFieldText(0) +
                                      " and col " + mapping.GetFieldText(1) + " has " + kFields[i] + " \"" + strText +
                                      "\", which is no whole number; nothing is written into the workbook.");
                    blocks.clear();
                    return false;
                }
            }
            block.m_strSheet = mapping.GetFieldText(2);
            // koef is read like a grid number, so an empty or unreadable koef scales the block by
            // 0.
            block.m_dKoef = ParseGridNumber(mapping.GetFieldText(7));
            if (const std::string strProblem = NfrExcelBlockProblem(strTableId, block, grid); !strProblem.empty()) {
                ShowError(ui, strProblem);
                blocks.clear();
                return false;
            }
            blocks.push_back(std::move(block));
        }
    } catch (const CMDaoException& e) {
        HandleDaoException(e, ui);
        blocks.clear();
        return false;
    }
    return true;
}

// 2B and 2D are compared from column 2, the other tables from column 3; NfrWorkbookGaps also uses
// the value 2 to find the tables that need NFR_EC_T rows.
int FirstWorkbookColumn(const std::string& strTableId)
{
    return strTableId == "2B" || strTableId == "2D" ? 2 : 3;
}

// Reports each number in the compared columns that reaches no workbook cell. Column 1 holds each
// row's code, and parents maps a code to the code of the row it is added into. A row's own value
// is its number minus the numbers of its direct children, so only what it adds beyond them is
// judged.
std::vector<UnmappedNfrValue> UnmappedNfrValues(const std::string& strTableId, const CMGridModel& grid,
                                                const std::map<std::string, std::string>& parents,
                                                const std::vector<NfrExcelBlock>& blocks)
{
    const int nRows = grid.RowCount();
    const int nColumns = grid.ColumnCount();
    std::map<std::string, int> rowOfCode;
    std::vector<std::string> codes(static_cast<size_t>(nRows));
    for (int r = 0; r < nRows; ++r) {
        codes[static_cast<size_t>(r)] = grid.GetCellText(r, 1);
        // A code on several rows keeps its first row.
        rowOfCode.emplace(codes[static_cast<size_t>(r)], r);
    }
    // The row each row's values are added into, -1 for none.
    std::vector<int> parentRow(static_cast<size_t>(nRows), -1);
    for (int r = 0; r < nRows; ++r) {
        const auto parent = parents.find(codes[static_cast<size_t>(r)]);
        if (parent == parents.end())
            continue;
        const auto found = rowOfCode.find(parent->second);
        // A parent code with no row, or a row naming itself, leaves the row without a parent.
        if (found != rowOfCode.end() && found->second != r)
            parentRow[static_cast<size_t>(r)] = found->second;
    }
    // Grid cells (display row from 0, column) that a block writes.
    std::set<std::pair<int, int>> mapped;
    // Uses the same cell arithmetic as WriteGridBlock, so mapped holds exactly the grid cells the
    // blocks write.
    for (const NfrExcelBlock& block : blocks)
        for (int i = 0; i < block.m_nExNRow; ++i)
            for (int j = 0; j < block.m_nExNCol; ++j)
                mapped.emplace(block.m_nRow - 1 + i, block.m_nCol + j);
    auto reaches = [&](int nRow, int nColumn) {
        // A row added into a written row reaches the workbook with it; the walk stops at a cycle.
        for (int nSteps = 0; nRow >= 0 && nSteps <= nRows; ++nSteps, nRow = parentRow[static_cast<size_t>(nRow)])
            if (mapped.count({nRow, nColumn}) != 0)
                return true;
        return false;
    };

    std::vector<UnmappedNfrValue> unmapped;
    for (int c = FirstWorkbookColumn(strTableId); c <= nColumns; ++c) {
        std::vector<double> own(static_cast<size_t>(nRows), 0.0), scale(static_cast<size_t>(nRows), 0.0);
        std::vector<bool> hasNumber(static_cast<size_t>(nRows), false);
        for (int r = 0; r < nRows; ++r) {
            const std::optional<double> dNumber = ExportedCellNumber(grid, r, c);
            if (!dNumber)
                continue;
            hasNumber[static_cast<size_t>(r)] = true;
            own[static_cast<size_t>(r)] += *dNumber;
            scale[static_cast<size_t>(r)] += std::fabs(*dNumber);
            // Each child's number is taken off its parent's own value, and its size is added to
            // the parent's scale for the rounding test below.
            if (const int nParent = parentRow[static_cast<size_t>(r)]; nParent >= 0) {
                own[static_cast<size_t>(nParent)] -= *dNumber;
                scale[static_cast<size_t>(nParent)] += std::fabs(*dNumber);
            }
        }
        // Example: a parent of 10 with children 4 and 6 has own value 0 and is skipped; with
        // children 4 and 5 its own value 1 is reported unless its cell, or a cell it is added
        // into, is mapped. Children are judged the same way.
        for (int r = 0; r < nRows; ++r) {
            const double dOwn = own[static_cast<size_t>(r)];
            // What is left of a parent's number after its sub-categories is rounding, not a value.
            if (!hasNumber[static_cast<size_t>(r)] || std::fabs(dOwn) <= 1e-12 * scale[static_cast<size_t>(r)] ||
                dOwn == 0.0 || reaches(r, c))
                continue;
            const MGridColumn* pColumn = grid.GetColumn(c);
            unmapped.push_back(
                {strTableId, codes[static_cast<size_t>(r)], pColumn != nullptr ? pColumn->m_strTitle : std::to_string(c), dOwn});
        }
    }
    // Sorted by the grid row of the code; the stable sort keeps the column order within a row.
    std::stable_sort(unmapped.begin(), unmapped.end(), [&](const UnmappedNfrValue& a, const UnmappedNfrValue& b) {
        return rowOfCode[a.m_strCode] < rowOfCode[b.m_strCode];
    });
    return unmapped;
}

std::string UnmappedNfrValueText(const UnmappedNfrValue& value)
{
    char szNumber[40];
    // %.10g keeps at most ten significant digits, so 0.1 + 0.2 prints as 0.3 and 1234.5 as 1234.5.
    std::snprintf(szNumber, sizeof szNumber, "%.10g", value.m_dValue);
    return "Table " + value.m_strTable + ", " + value.m_strCode + ", " + value.m_strColumn + ": " + szNumber;
}

// Reads the mapping for the form's current grid size and compares the grid with it; false only
// when the mapping could not be read or failed its checks.
bool UnmappedNfrFormValues(TableFormBase& form, CMDaoDatabase& auxDb, std::vector<UnmappedNfrValue>& values,
                           UserInteraction& ui)
{
    values.clear();
    const CMGridModel& grid = form.Grid();
    std::vector<NfrExcelBlock> blocks;
    if (!ReadNfrExcelBlocks(auxDb, form.TableId(), GridExtent{grid.RowCount(), grid.ColumnCount()}, blocks, ui))
        return false;
    values = UnmappedNfrValues(form.TableId(), grid, form.RollUpParents(), blocks);
    return true;
}

// Builds each of the four tables as a fresh form and compares it with the mapping, writing
// nothing. A failing table is named in strFailure and the others still run; the result is true
// only when every table was compared.
bool NfrWorkbookGaps(CalculationSource source, CMDaoDatabase& auxDb, CMDaoDatabase& inventoryDb,
                     const std::string& strProgramDir, UserInteraction& ui, std::vector<UnmappedNfrValue>& gaps,
                     std::string& strFailure)
{
    gaps.clear();
    strFailure.clear();
    for (const char* pszTable : {"1A", "1B", "2B", "2D"}) {
        // A fuel table without rows in the root data is never made, so it leaves nothing out.
        if (FirstWorkbookColumn(pszTable) == 2) {
            try {
                CMDaoRecordset rows(auxDb);
                rows.Open("SELECT COUNT(*) FROM NFR_EC_T WHERE table_id=?", {std::string(pszTable)});
                if (rows.IsEOF() || rows.GetFieldText(0) == "0")
                    continue;
            } catch (const CMDaoException&) {
                // A failed count is treated like no rows: the table is skipped and not named as a
                // failure.
                continue;
            }
        }
        const std::unique_ptr<TableFormBase> form = MakeTableForm(pszTable, source, auxDb, inventoryDb, strProgramDir, ui);
        form->m_bAutoRun = false;
        std::vector<UnmappedNfrValue> values;
        // Short-circuit: a failed InitForm skips Calculate and the comparison, and a failed
        // Calculate skips the comparison.
        if (!form->InitForm() || !form->Calculate() || !UnmappedNfrFormValues(*form, auxDb, values, ui)) {
            strFailure += std::string(strFailure.empty() ? "" : " ") + "Table " + pszTable +
                          " could not be compared with the NFR workbook mapping.";
            continue;
        }
        gaps.insert(gaps.end(), values.begin(), values.end());
    }
    return strFailure.empty();
}

const char* ProgramVersion()
{
    return KESTROVA_PROGRAM_VERSION;
}

NfrWorkbookCover CoverOf(CMDaoDatabase& inventoryDb)
{
    NfrWorkbookCover cover;
    try {
        CMDaoRecordset rs(inventoryDb);
        rs.Open("SELECT nuts0_name FROM Nuts0 ORDER BY nuts0_id");
        for (; !rs.IsEOF(); rs.MoveNext())
            if (const std::string strName = rs.GetFieldText(0); !strName.empty())
                cover.m_strCountry += (cover.m_strCountry.empty() ? "" : ", ") + strName;
    } catch (const CMDaoException&) {
        // An inventory without the table leaves the field empty.
    }
    try {
        // A missing CY string gives an empty year.
        cover.m_strYear = ReadInventoryString(inventoryDb, "CY").value_or("");
    } catch (const CMDaoException&) {
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's tm rather than a shared one; the year-month-day text has ten
    // characters and fits szDate.
    localtime_r(&now, &local);
    char szDate[16];
    std::strftime(szDate, sizeof szDate, "%Y-%m-%d", &local);
    cover.m_strDate = szDate;
    cover.m_strVersion = ProgramVersion();
    return cover;
}

bool WriteCover(ExcelConnection& excel, const NfrWorkbookCover& cover, std::string& strError)
{
    std::string strIgnored;
    if (!excel.SelectWorksheet(kCoverSheet, strIgnored))
        return true;  // a template without a cover sheet has no room for it
    const std::pair<const char*, const std::string*> fields[] = {{kCoverCountry, &cover.m_strCountry},
                                                                 {kCoverYear, &cover.m_strYear},
                                                                 {kCoverDate, &cover.m_strDate},
                                                                 {kCoverVersion, &cover.m_strVersion}};
    // The first 50 rows of column A are searched for the label texts, and a match gets its value
    // in column B of the same row. An empty value leaves the template's cell as it is, and a label
    // found on several rows is filled on each.
    for (int nRow = 1; nRow <= 50; ++nRow) {
        XlsxCellValue label;
        if (!excel.CellValue(nRow, 1, label, strError))
            return false;
        if (label.m_kind != XlsxCellValue::Kind::Text)
            continue;
        for (const auto& [pszLabel, pText] : fields)
            if (label.m_strText == pszLabel && !pText->empty() && !excel.SetCellText(nRow, 2, *pText, strError))
                return false;
    }
    return true;
}

// Nothing is opened when the mapping fails its checks; once OpenWorkbook has been tried, every
// exit goes through ReleaseExcel, which saves what was written so far.
bool FillWorkbook(ExcelConnection& excel, CMDaoDatabase& auxDb, const std::string& strTableId, const GridExtent& grid,
                  const GridCellNumber& cellNumber, const std::string& strTemplatePath, UserInteraction& ui,
                  const WorkbookKindQuestion& askKind, const NfrWorkbookCover* pCover, const GridCellKey& cellKey)
{
    // Every mapping row is checked before anything is written, the workbook file included.
    std::vector<NfrExcelBlock> blocks;
    if (!ReadNfrExcelBlocks(auxDb, strTableId, grid, blocks, ui))
        return false;
    if (!OpenWorkbook(excel, 1, strTemplatePath, ui, askKind)) {
        ReleaseExcel(excel, ui);
        return false;
    }
    bool bComplete = true;
    for (const NfrExcelBlock& block : blocks) {
        std::string strError;
        // The first sheet that cannot be selected, or block that cannot be written, stops the
        // loop; SelectSheet has already shown its own message.
        if (!SelectSheet(excel, block.m_strSheet, ui)) {
            bComplete = false;
        } else if (!WriteGridBlock(excel, block, cellNumber, strError, cellKey)) {
            ShowError(ui, strError);
            bComplete = false;
        }
        if (!bComplete)
            break;
    }
    // The cover is written only after every block succeeded.
    if (bComplete && pCover != nullptr) {
        std::string strError;
        if (!WriteCover(excel, *pCover, strError)) {
            ShowError(ui, strError);
            bComplete = false;
        }
    }
    // ReleaseExcel runs first, so the workbook is saved and released even when a block failed.
    return ReleaseExcel(excel, ui) && bComplete;
}

bool FillNfrWorkbook(TableFormBase& form, CMDaoDatabase& auxDb, ExcelConnection& excel,
                     const std::string& strProgramDir, UserInteraction& ui, const WorkbookKindQuestion& askKind,
                     std::vector<UnmappedNfrValue>* pUnmapped)
{
    if (pUnmapped != nullptr)
        pUnmapped->clear();
    // Other tables have no workbook mapping and fail here without a message.
    if (!IsNfrWorkbookTable(form.TableId()))
        return false;
    if (!CheckRootData(auxDb, RootDataUse::NfrWorkbook, ui))
        return false;
    const CMGridModel& grid = form.Grid();
    // The cover is gathered from the inventory before the workbook is opened.
    const NfrWorkbookCover cover = CoverOf(form.InventoryDb());
    if (!FillWorkbook(
            excel, auxDb, form.TableId(), GridExtent{grid.RowCount(), grid.ColumnCount()},
            [&grid](int nRow, int nColumn) { return ExportedCellNumber(grid, nRow, nColumn); },
            NfrTemplatePath(strProgramDir), ui, askKind, &cover,
            [&grid](int nRow, int nColumn) { return GridCellNotationKey(grid, nRow, nColumn); }))
        return false;
    // What was written is compared with the table it came from.
    std::vector<UnmappedNfrValue> unmapped;
    // The mapping is read again for the same grid size; this comparison follows only a successful
    // fill.
    if (!UnmappedNfrFormValues(form, auxDb, unmapped, ui))
        return false;
    // Values without a cell are shown but do not make the fill fail; the caller gets them through
    // pUnmapped.
    if (!unmapped.empty()) {
        std::string strText = "The workbook " + excel.WorkbookPath() + " is incomplete: " +
                              std::to_string(unmapped.size()) + (unmapped.size() == 1 ? " value" : " values") +
                              " of table " + form.TableId() + " reached no cell of it (no NFR_Excel mapping):";
        for (const UnmappedNfrValue& value : unmapped)
            strText += "\n" + UnmappedNfrValueText(value);
        ShowError(ui, strText);
    }
    if (pUnmapped != nullptr)
        *pUnmapped = std::move(unmapped);
    return true;
}
