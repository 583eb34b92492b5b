/*
 * Converts between 1-based row and column numbers and A1-style cell and range references, in both
 * directions, keeping results within kXlsxMaxRow and kXlsxMaxColumn. The name builders call each
 * other from the column up (XlsxColumnName, XlsxCellName, XlsxRangeName), and the parsers do the
 * same (XlsxColumnNumber, XlsxParseCellName, XlsxParseRange).
 */
#include "XlsxCellRef.h"

#include <algorithm>

std::string XlsxColumnName(int nColumn)
{
    if (nColumn < 1 || nColumn > kXlsxMaxColumn)
        return {};
    std::string strName;
    // Bijective base 26, built from the last letter backwards: 28 gives (27 % 26) = 1, 'B', then
    // 27 / 26 = 1 gives 'A', so "AB".
    while (nColumn > 0) {
        const int nDigit = (nColumn - 1) % 26;
        strName.insert(strName.begin(), static_cast<char>('A' + nDigit));
        nColumn = (nColumn - 1) / 26;
    }
    return strName;
}

int XlsxColumnNumber(std::string_view strLetters)
{
    // More than three letters is refused before the sum can grow; the largest three-letter sum,
    // "ZZZ" = 18278, still fails the final check against 16384.
    if (strLetters.empty() || strLetters.size() > 3)
        return 0;
    int nColumn = 0;
    for (char ch : strLetters) {
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z')
            return 0;
        nColumn = nColumn * 26 + (ch - 'A' + 1);
    }
    return nColumn <= kXlsxMaxColumn ? nColumn : 0;
}

std::string XlsxCellName(int nRow, int nColumn)
{
    // With a column out of range the letters are empty and only the row digits are returned.
    return XlsxColumnName(nColumn) + std::to_string(nRow);
}

bool XlsxParseCellName(std::string_view strName, int& nRow, int& nColumn)
{
    size_t nPos = 0;
    if (nPos < strName.size() && strName[nPos] == '$')
        ++nPos;
    const size_t nLettersBegin = nPos;
    while (nPos < strName.size() && ((strName[nPos] >= 'A' && strName[nPos] <= 'Z') ||
                                     (strName[nPos] >= 'a' && strName[nPos] <= 'z')))
        ++nPos;
    const int nCol = XlsxColumnNumber(strName.substr(nLettersBegin, nPos - nLettersBegin));
    if (nCol == 0)
        return false;
    if (nPos < strName.size() && strName[nPos] == '$')
        ++nPos;
    // At most seven digits, enough for 1048576, so nValue cannot overflow; a missing row number
    // also fails here.
    if (nPos == strName.size() || strName.size() - nPos > 7)
        return false;
    long nValue = 0;
    for (; nPos < strName.size(); ++nPos) {
        if (strName[nPos] < '0' || strName[nPos] > '9')
            return false;
        nValue = nValue * 10 + (strName[nPos] - '0');
    }
    if (nValue < 1 || nValue > kXlsxMaxRow)
        return false;
    nRow = static_cast<int>(nValue);
    nColumn = nCol;
    return true;
}

bool XlsxParseRange(std::string_view strRange, XlsxRange& range)
{
    const size_t nColon = strRange.find(':');
    int nRow1 = 0, nCol1 = 0, nRow2 = 0, nCol2 = 0;
    if (nColon == std::string_view::npos) {
        if (!XlsxParseCellName(strRange, nRow1, nCol1))
            return false;
        nRow2 = nRow1;
        nCol2 = nCol1;
    } else if (!XlsxParseCellName(strRange.substr(0, nColon), nRow1, nCol1) ||
               !XlsxParseCellName(strRange.substr(nColon + 1), nRow2, nCol2)) {
        return false;
    }
    // The corners are put in order, so "C3:A1" gives the same range as "A1:C3".
    range.m_nFirstRow = std::min(nRow1, nRow2);
    range.m_nLastRow = std::max(nRow1, nRow2);
    range.m_nFirstColumn = std::min(nCol1, nCol2);
    range.m_nLastColumn = std::max(nCol1, nCol2);
    return true;
}

std::string XlsxRangeName(const XlsxRange& range)
{
    std::string strName = XlsxCellName(range.m_nFirstRow, range.m_nFirstColumn);
    if (!range.IsSingleCell())
        strName += ":" + XlsxCellName(range.m_nLastRow, range.m_nLastColumn);
    return strName;
}
