#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a cell shows: its number, text, truth value or error, and its formula if it has one.
struct XlsxCellValue {
    enum class Kind { Empty, Number, Text, Boolean, Error };

    Kind m_kind = Kind::Empty;
    double m_dNumber = 0.0;     // Number; 1 or 0 for Boolean
    std::string m_strText;      // Text, or the error code ("#DIV/0!")
    std::string m_strFormula;   // the cell's formula without "=", empty for a constant
};

// The largest workbook file that is opened: NFR workbooks hold a few hundred kilobytes.
inline constexpr std::uint64_t kMaxWorkbookFileBytes = std::uint64_t{64} << 20;

// An .xlsx workbook file, opened to read and write the cells of its worksheets. Only the
// worksheets written into (and the workbook part, for its calculation settings) are
// rewritten on Save; every other part of the package is copied unchanged, and within a
// written worksheet every other cell keeps its value, style and formula.
// All member functions are to be called from one thread.
class XlsxWorkbook {
public:
    XlsxWorkbook();
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Opens a workbook file (closing the one open before); false and strError when the
    // file is missing, is no regular file (a FIFO, a device, a folder: refused by name before
    // anything is read), is larger than kMaxWorkbookFileBytes or is not a readable workbook.
    // The file is read whole into memory; it is not held open.
    bool Open(const std::string& strPath, std::string& strError);
    // Forgets the workbook and every change not saved.
    void Close();
    bool IsOpen() const;
    const std::string& Path() const;

    // The worksheets in workbook order; chart sheets are not among them.
    const std::vector<std::string>& WorksheetNames() const;
    // 0-based index of the worksheet of that name, compared without regard to case; -1 if none.
    int FindWorksheet(const std::string& strName) const;

    // Writes a number into the cell at 1-based nRow, nColumn of worksheet nSheet (0-based),
    // creating the cell when needed. The cell keeps its style (a new cell takes its row's or
    // column's style); a text or formula there is replaced. Fails with strError for a cell
    // out of the sheet, a value that is not finite, or a cell inside an array formula.
    bool SetCellNumber(int nSheet, int nRow, int nColumn, double dValue, std::string& strError);
    // Writes a text (an inline string) into the cell, as SetCellNumber writes a number.
    bool SetCellText(int nSheet, int nRow, int nColumn, const std::string& strText, std::string& strError);
    // The value of a cell (the cached result for a formula; Empty when none is cached).
    bool CellValue(int nSheet, int nRow, int nColumn, XlsxCellValue& value, std::string& strError);

    bool IsModified() const;
    // Writes the changes into the workbook file: the new package goes to a temporary file in
    // the same folder, which then replaces the file, so a failed save leaves the file as it
    // was. Formulas lose their cached results and the workbook asks to be recalculated when
    // opened, so every formula shows values computed from the written cells.
    bool Save(std::string& strError);

private:
    // Writes the number, or the text when pText is given, into the cell.
    bool WriteCell(int nSheet, int nRow, int nColumn, double dValue, const std::string* pText, std::string& strError);

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
