/*
 * Keeps one workbook open at a time, with a lock on its file, a fingerprint taken when it was
 * read, and a zero-based current worksheet index that is -1 when none is chosen. Open and
 * CreateFromTemplate start with Release, so an earlier workbook's lock and sheet choice never
 * carry over. The cell methods need a selected sheet. Save writes only while the file still
 * matches the remembered fingerprint, then remembers the new one.
 */
#include "ExcelConnection.h"

#include <unistd.h>

#include "InputFile.h"
#include "OutputFile.h"

void ExcelConnection::ForgetWorkbookPath()
{
    // Unlike Release alone, this also forgets the path and the fingerprint.
    Release();
    m_strWorkbookPath.clear();
    m_fingerprint = FileFingerprint{};
}

ExcelConnection::FileState ExcelConnection::ChosenFileState() const
{
    // The file is fingerprinted afresh on each call and compared with the fingerprint taken at
    // open or at the last save.
    const FileFingerprint current = FingerprintOf(m_strWorkbookPath);
    if (!current.m_bExists)
        return FileState::Missing;
    return current == m_fingerprint ? FileState::Unchanged : FileState::Changed;
}

bool ExcelConnection::CreateFromTemplate(const std::string& strTemplatePath, const std::string& strPath,
                                         bool& bTemplateUnreadable, std::string& strError)
{
    Release();
    // It is reset first, so a refusal before the copy never reports the template as unreadable.
    bTemplateUnreadable = false;
    // A template that is there but no regular file, or too large, is refused by name before
    // the copy opens it (a FIFO would block it); a missing one is the copy's to report.
    if (access(strTemplatePath.c_str(), F_OK) == 0) {
        if (const std::string strProblem = InputFileProblem(strTemplatePath, kMaxWorkbookFileBytes); !strProblem.empty()) {
            strError = "The workbook template cannot be used: " + strProblem;
            return false;
        }
    }
    if (!CopyFileReplacing(strTemplatePath, strPath, bTemplateUnreadable, strError))
        return false;
    return Open(strPath, strError);
}

bool ExcelConnection::Open(const std::string& strPath, std::string& strError)
{
    Release();
    // Nothing is read (not even for the fingerprint) from what is no regular workbook file.
    if (const std::string strProblem = InputFileProblem(strPath, kMaxWorkbookFileBytes); !strProblem.empty()) {
        strError = "Cannot open the workbook: " + strProblem;
        return false;
    }
    // From here on the lock is held, and a failed read releases it again.
    if (!m_lock.Acquire(strPath, strError))
        return false;
    // The fingerprint is taken first: a change made while the file is read is then noticed
    // as a change on the next check.
    const FileFingerprint fingerprint = FingerprintOf(strPath);
    if (!m_workbook.Open(strPath, strError)) {
        m_lock.Release();
        return false;
    }
    m_strWorkbookPath = strPath;
    m_fingerprint = fingerprint;
    return true;
}

bool ExcelConnection::SelectWorksheet(int nSheet, std::string& strError)
{
    if (!m_workbook.IsOpen()) {
        strError = "No workbook is open.";
        return false;
    }
    // Sheets are counted from 1 here and stored from 0: in a workbook of 3 sheets, sheet 1 becomes
    // index 0, while 0 or 4 is refused.
    if (nSheet < 1 || nSheet > static_cast<int>(m_workbook.WorksheetNames().size())) {
        strError = "The workbook " + m_strWorkbookPath + " has no worksheet " + std::to_string(nSheet) + ".";
        return false;
    }
    m_nCurrentSheet = nSheet - 1;
    return true;
}

bool ExcelConnection::SelectWorksheet(const std::string& strName, std::string& strError)
{
    if (!m_workbook.IsOpen()) {
        strError = "No workbook is open.";
        return false;
    }
    const int nSheet = m_workbook.FindWorksheet(strName);
    if (nSheet < 0) {
        strError = "The workbook " + m_strWorkbookPath + " has no worksheet " + strName + ".";
        return false;
    }
    m_nCurrentSheet = nSheet;
    return true;
}

std::string ExcelConnection::CurrentWorksheetName() const
{
    if (!m_workbook.IsOpen() || m_nCurrentSheet < 0)
        return {};
    return m_workbook.WorksheetNames()[static_cast<size_t>(m_nCurrentSheet)];
}

bool ExcelConnection::CheckSheet(std::string& strError) const
{
    if (m_workbook.IsOpen() && m_nCurrentSheet >= 0)
        return true;
    // The message names the first thing missing, the workbook before the sheet.
    strError = m_workbook.IsOpen() ? "No worksheet is selected." : "No workbook is open.";
    return false;
}

bool ExcelConnection::SetCellValue(int nRow, int nColumn, double dValue, std::string& strError)
{
    // Without a selected sheet the workbook is not touched, and strError says why.
    return CheckSheet(strError) && m_workbook.SetCellNumber(m_nCurrentSheet, nRow, nColumn, dValue, strError);
}

bool ExcelConnection::SetCellText(int nRow, int nColumn, const std::string& strText, std::string& strError)
{
    return CheckSheet(strError) && m_workbook.SetCellText(m_nCurrentSheet, nRow, nColumn, strText, strError);
}

bool ExcelConnection::CellValue(int nRow, int nColumn, XlsxCellValue& value, std::string& strError)
{
    return CheckSheet(strError) && m_workbook.CellValue(m_nCurrentSheet, nRow, nColumn, value, strError);
}

bool ExcelConnection::Save(std::string& strError)
{
    if (!m_workbook.IsOpen()) {
        strError = "No workbook is open.";
        return false;
    }
    // An unmodified workbook is not written, so it skips the change check.
    if (!m_workbook.IsModified())
        return true;
    // Whoever changed or removed the file since it was read would lose their version.
    switch (ChosenFileState()) {
    case FileState::Missing:
        strError = "The workbook " + m_strWorkbookPath + " was removed while it was being filled.";
        return false;
    case FileState::Changed:
        strError = "The workbook " + m_strWorkbookPath + " was changed by another program while it was being filled.";
        return false;
    case FileState::Unchanged:
        break;
    }
    if (!m_workbook.Save(strError))
        return false;
    // The new fingerprint becomes the reference, so this save is not seen as a change by another
    // program on the next check.
    m_fingerprint = FingerprintOf(m_strWorkbookPath);
    return true;
}

void ExcelConnection::Release()
{
    m_workbook.Close();
    // From here, cell calls fail until a sheet is selected again.
    m_nCurrentSheet = -1;
    m_lock.Release();
}
