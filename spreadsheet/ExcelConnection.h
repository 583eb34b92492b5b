#pragma once

#include <string>
#include <vector>

#include "FileLock.h"
#include "WorkbookFile.h"
#include "XlsxWorkbook.h"

// A form's connection to the workbook it fills: the chosen workbook file, the workbook
// opened from it, the current worksheet, and what the file held when this connection last
// read or wrote it (so that a change by someone else can be noticed). Writes go to memory
// until Save. All member functions are to be called from the one user-interface thread.
class ExcelConnection {
public:
    // Where the file at the chosen path stands against what this connection last read or wrote.
    enum class FileState { Missing, Unchanged, Changed };

    ExcelConnection() = default;
    ExcelConnection(const ExcelConnection&) = delete;
    ExcelConnection& operator=(const ExcelConnection&) = delete;

    // The chosen workbook file; empty until a workbook is created or opened.
    const std::string& WorkbookPath() const { return m_strWorkbookPath; }
    // Forgets the chosen file (and drops an open workbook without saving it).
    void ForgetWorkbookPath();
    FileState ChosenFileState() const;

    // Copies the template to strPath, replacing a file there, and opens the copy as the chosen
    // workbook. On failure bTemplateUnreadable tells whether the template could not be read
    // (else the copy could not be written) and a file at strPath is left as it was.
    bool CreateFromTemplate(const std::string& strTemplatePath, const std::string& strPath,
                            bool& bTemplateUnreadable, std::string& strError);
    // Opens an existing workbook file as the chosen workbook.
    bool Open(const std::string& strPath, std::string& strError);
    bool IsOpen() const { return m_workbook.IsOpen(); }

    const std::vector<std::string>& WorksheetNames() const { return m_workbook.WorksheetNames(); }
    // Makes the worksheet with 1-based number nSheet current (chart sheets are not counted).
    bool SelectWorksheet(int nSheet, std::string& strError);
    // Makes the worksheet of that name current; the name is compared without regard to case.
    bool SelectWorksheet(const std::string& strName, std::string& strError);
    // Name of the current worksheet; empty when none is selected.
    std::string CurrentWorksheetName() const;

    // Cells of the current worksheet, rows and columns 1-based.
    bool SetCellValue(int nRow, int nColumn, double dValue, std::string& strError);
    bool SetCellText(int nRow, int nColumn, const std::string& strText, std::string& strError);
    bool CellValue(int nRow, int nColumn, XlsxCellValue& value, std::string& strError);

    bool IsModified() const { return m_workbook.IsModified(); }
    // Writes the changed workbook into the chosen file (nothing to do when unchanged).
    bool Save(std::string& strError);
    // Drops the workbook and worksheet without saving; the chosen path is kept.
    void Release();

private:
    bool CheckSheet(std::string& strError) const;

    XlsxWorkbook m_workbook;
    int m_nCurrentSheet = -1;
    std::string m_strWorkbookPath;
    FileFingerprint m_fingerprint;
    // Held while a workbook is open: another program's read-modify-write of the same file
    // waits until this one has saved and let it go.
    ExistingFileLock m_lock;
};
