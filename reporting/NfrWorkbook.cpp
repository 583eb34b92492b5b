#include "NfrWorkbook.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "RootDataChecks.h"
#include "TableFormBase.h"
#include "UserInteraction.h"

namespace {

constexpr const char* kFileDialogTitle = "Select File";
constexpr const char* kNoTemplate = "No template %s";
constexpr const char* kTemplateChosen = "The template %s cannot be filled. Choose another file.";
constexpr const char* kWorkbookClosed = "Excel file was closed. Try again.";
constexpr const char* kWorkbookChanged = "Excel file name was changed outside of the application. Try again.";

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
    if (std::filesystem::equivalent(strTemplatePath, *strPath, error))
        return FailAndForget(excel, ui, Replace(kTemplateChosen, strTemplatePath), UserInteraction::Icon::Exclamation);
    std::string strError;
    if (*kind == WorkbookKind::NewFile) {
        bool bTemplateUnreadable = false;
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

bool IsNfrWorkbookTable(const std::string& strTableId)
{
    return strTableId == "1A" || strTableId == "1B" || strTableId == "2B" || strTableId == "2D";
}

bool OpenWorkbook(ExcelConnection& excel, int nSheet, const std::string& strTemplatePath, UserInteraction& ui,
                  const WorkbookKindQuestion& askKind)
{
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
        if (!excel.IsOpen() && !excel.Open(excel.WorkbookPath(), strError))
            return FailAndForget(excel, ui, strError, UserInteraction::Icon::Exclamation);
    }
    std::string strError;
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
    const bool bSaved = !excel.IsOpen() || excel.Save(strError);
    excel.Release();
    if (!bSaved)
        ShowError(ui, "The workbook " + excel.WorkbookPath() + " was not saved.\n" + strError);
    return bSaved;
}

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

bool WriteGridBlock(ExcelConnection& excel, const NfrExcelBlock& block, const GridCellNumber& cellNumber,
                    std::string& strError)
{
    for (int i = 0; i < block.m_nExNRow; ++i) {
        for (int j = 0; j < block.m_nExNCol; ++j) {
            const std::optional<double> dNumber = cellNumber(block.m_nRow - 1 + i, block.m_nCol + j);
            if (!dNumber)
                continue;
            if (!excel.SetCellValue(block.m_nExRow + i, block.m_nExCol + j, *dNumber * block.m_dKoef, strError))
                return false;
        }
    }
    return true;
}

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
    if (result.ec != std::errc() || result.ptr != pszEnd || nWide < INT_MIN || nWide > INT_MAX)
        return false;
    nValue = static_cast<int>(nWide);
    return true;
}

}  // namespace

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

bool FillWorkbook(ExcelConnection& excel, CMDaoDatabase& auxDb, const std::string& strTableId, const GridExtent& grid,
                  const GridCellNumber& cellNumber, const std::string& strTemplatePath, UserInteraction& ui,
                  const WorkbookKindQuestion& askKind)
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
        if (!SelectSheet(excel, block.m_strSheet, ui)) {
            bComplete = false;
        } else if (!WriteGridBlock(excel, block, cellNumber, strError)) {
            ShowError(ui, strError);
            bComplete = false;
        }
        if (!bComplete)
            break;
    }
    return ReleaseExcel(excel, ui) && bComplete;
}

bool FillNfrWorkbook(TableFormBase& form, CMDaoDatabase& auxDb, ExcelConnection& excel,
                     const std::string& strProgramDir, UserInteraction& ui, const WorkbookKindQuestion& askKind)
{
    if (!IsNfrWorkbookTable(form.TableId()))
        return false;
    if (!CheckRootData(auxDb, RootDataUse::NfrWorkbook, ui))
        return false;
    const CMGridModel& grid = form.Grid();
    return FillWorkbook(
        excel, auxDb, form.TableId(), GridExtent{grid.RowCount(), grid.ColumnCount()},
        [&grid](int nRow, int nColumn) { return ExportedCellNumber(grid, nRow, nColumn); },
        NfrTemplatePath(strProgramDir), ui, askKind);
}
