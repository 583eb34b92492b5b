#include "NfrWorkbook.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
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

bool FillWorkbook(ExcelConnection& excel, CMDaoDatabase& auxDb, const std::string& strTableId,
                  const GridCellNumber& cellNumber, const std::string& strTemplatePath, UserInteraction& ui,
                  const WorkbookKindQuestion& askKind)
{
    if (!OpenWorkbook(excel, 1, strTemplatePath, ui, askKind)) {
        ReleaseExcel(excel, ui);
        return false;
    }
    bool bComplete = true;
    try {
        CMDaoRecordset mapping(auxDb);
        mapping.Open("SELECT row,col,sheet,exrow,excol,exnrow,exncol,koef FROM NFR_Excel WHERE table_id=? ORDER BY sheet",
                     {strTableId});
        for (; bComplete && !mapping.IsEOF(); mapping.MoveNext()) {
            NfrExcelBlock block;
            block.m_nRow = std::atoi(mapping.GetFieldText(0).c_str());
            block.m_nCol = std::atoi(mapping.GetFieldText(1).c_str());
            block.m_strSheet = mapping.GetFieldText(2);
            block.m_nExRow = std::atoi(mapping.GetFieldText(3).c_str());
            block.m_nExCol = std::atoi(mapping.GetFieldText(4).c_str());
            block.m_nExNRow = std::atoi(mapping.GetFieldText(5).c_str());
            block.m_nExNCol = std::atoi(mapping.GetFieldText(6).c_str());
            block.m_dKoef = ParseGridNumber(mapping.GetFieldText(7));
            std::string strError;
            if (!SelectSheet(excel, block.m_strSheet, ui)) {
                bComplete = false;
            } else if (!WriteGridBlock(excel, block, cellNumber, strError)) {
                ShowError(ui, strError);
                bComplete = false;
            }
        }
    } catch (const CMDaoException& e) {
        HandleDaoException(e, ui);
        bComplete = false;
    }
    return ReleaseExcel(excel, ui) && bComplete;
}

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
