/*
 * Rewrites a formula's text for a copy placed some rows and columns away. XlsxShiftFormula walks
 * the text from left to right, skipping quoted runs, bracketed groups and error literals whole,
 * and hands each name-like token to ParseRefPart; tokens that parse as references are rebuilt by
 * ShiftRefPart, and all other text is copied unchanged.
 */
#include "XlsxFormula.h"

#include <cctype>
#include <string_view>

#include "XlsxCellRef.h"

namespace {

bool IsLetter(char ch)
{
    return std::isalpha(static_cast<unsigned char>(ch)) != 0;
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

bool IsNameChar(char ch)
{
    return IsLetter(ch) || IsDigit(ch) || ch == '_' || ch == '.' || ch == '$' || ch == '\\' || ch == '?' ||
           static_cast<unsigned char>(ch) >= 0x80;
}

// One part of a reference: a column ("$B"), a row ("7") or a cell ("B$7").
struct RefPart {
    bool m_bHasColumn = false;
    bool m_bHasRow = false;
    bool m_bColumnAbsolute = false;
    bool m_bRowAbsolute = false;
    int m_nColumn = 0;
    int m_nRow = 0;
};

// Parses a token as a column, a row or a cell reference, whichever bAllow* permit.
bool ParseRefPart(std::string_view strToken, bool bAllowColumnOnly, bool bAllowRowOnly, RefPart& part)
{
    size_t nPos = 0;
    part = RefPart{};
    if (nPos < strToken.size() && strToken[nPos] == '$') {
        part.m_bColumnAbsolute = true;
        ++nPos;
    }
    const size_t nLetters = nPos;
    while (nPos < strToken.size() && IsLetter(strToken[nPos]))
        ++nPos;
    if (nPos > nLetters) {
        part.m_nColumn = XlsxColumnNumber(strToken.substr(nLetters, nPos - nLetters));
        if (part.m_nColumn == 0)
            return false;
        part.m_bHasColumn = true;
        if (nPos < strToken.size() && strToken[nPos] == '$') {
            part.m_bRowAbsolute = true;
            ++nPos;
        }
    } else {
        // With no letters, a leading '$' belonged to the row, so "$3" is read as absolute row 3.
        part.m_bRowAbsolute = part.m_bColumnAbsolute;
        part.m_bColumnAbsolute = false;
    }
    const size_t nDigits = nPos;
    long nRow = 0;
    // At most eight digits keeps nRow from overflowing; a ninth digit stops the loop, and the
    // length check below then refuses the token.
    while (nPos < strToken.size() && IsDigit(strToken[nPos]) && nPos - nDigits < 8)
        nRow = nRow * 10 + (strToken[nPos++] - '0');
    if (nPos != strToken.size())
        return false;
    if (nPos > nDigits) {
        if (nRow < 1 || nRow > kXlsxMaxRow)
            return false;
        part.m_nRow = static_cast<int>(nRow);
        part.m_bHasRow = true;
    } else if (part.m_bRowAbsolute) {
        return false;  // "$A$" is nothing
    }
    // A full cell is always accepted; a lone column or row is accepted only when the caller allows
    // it. An empty token has neither and is refused.
    if (part.m_bHasColumn && part.m_bHasRow)
        return true;
    return part.m_bHasColumn ? bAllowColumnOnly : (part.m_bHasRow && bAllowRowOnly);
}

// The moved reference part, or "#REF!" when it leaves the sheet.
std::string ShiftRefPart(RefPart part, int nRows, int nColumns)
{
    // Only relative parts move: "B$7" moved 2 rows and 1 column gives "C$7", while "A1" moved -1
    // column leaves the sheet and gives "#REF!".
    if (part.m_bHasColumn && !part.m_bColumnAbsolute)
        part.m_nColumn += nColumns;
    if (part.m_bHasRow && !part.m_bRowAbsolute)
        part.m_nRow += nRows;
    if ((part.m_bHasColumn && (part.m_nColumn < 1 || part.m_nColumn > kXlsxMaxColumn)) ||
        (part.m_bHasRow && (part.m_nRow < 1 || part.m_nRow > kXlsxMaxRow)))
        return "#REF!";
    std::string strText;
    if (part.m_bHasColumn) {
        if (part.m_bColumnAbsolute)
            strText += '$';
        strText += XlsxColumnName(part.m_nColumn);
    }
    if (part.m_bHasRow) {
        if (part.m_bRowAbsolute)
            strText += '$';
        strText += std::to_string(part.m_nRow);
    }
    return strText;
}

// End of a quoted run that starts at nPos with chQuote; a doubled quote stays inside.
size_t SkipQuoted(const std::string& strText, size_t nPos, char chQuote)
{
    ++nPos;
    while (nPos < strText.size()) {
        if (strText[nPos] == chQuote) {
            // In 'It''s'!A1 the doubled quote is skipped, so the run ends after the next lone
            // quote; an unclosed run ends at the end of the text.
            if (nPos + 1 < strText.size() && strText[nPos + 1] == chQuote) {
                nPos += 2;
                continue;
            }
            return nPos + 1;
        }
        ++nPos;
    }
    return nPos;
}

// End of a bracketed group (workbook index, structured reference) that starts at nPos.
size_t SkipBrackets(const std::string& strText, size_t nPos)
{
    // Nested brackets are counted, so the group ends only at the ']' that closes the first '['; an
    // unclosed group runs to the end of the text.
    int nDepth = 0;
    while (nPos < strText.size()) {
        const char ch = strText[nPos];
        if (ch == '\'' && nDepth > 0) {
            nPos += 2;  // escapes the next character of a structured reference
            continue;
        }
        ++nPos;
        if (ch == '[')
            ++nDepth;
        else if (ch == ']' && --nDepth == 0)
            break;
    }
    return nPos;
}

size_t TokenEnd(const std::string& strText, size_t nPos)
{
    while (nPos < strText.size() && IsNameChar(strText[nPos]))
        ++nPos;
    return nPos;
}

}  // namespace

std::string XlsxShiftFormula(const std::string& strFormula, int nRows, int nColumns)
{
    std::string strOut;
    strOut.reserve(strFormula.size() + 8);
    size_t nPos = 0;
    while (nPos < strFormula.size()) {
        const char ch = strFormula[nPos];
        size_t nEnd = nPos + 1;
        // Quoted text and quoted sheet names are copied whole, so neither "A1" nor the A1 inside
        // 'Sheet A1'!B2 is read as a reference; only the B2 after '!' is moved.
        if (ch == '"' || ch == '\'') {
            nEnd = SkipQuoted(strFormula, nPos, ch);
        } else if (ch == '[') {
            nEnd = SkipBrackets(strFormula, nPos);
        } else if (ch == '#') {
            // Error literals such as #REF! or #N/A are taken whole, so the letters after '#' are
            // not read as a column.
            while (nEnd < strFormula.size() && (IsLetter(strFormula[nEnd]) || IsDigit(strFormula[nEnd]) ||
                                                 strFormula[nEnd] == '/' || strFormula[nEnd] == '_' ||
                                                 strFormula[nEnd] == '!' || strFormula[nEnd] == '?'))
                ++nEnd;
        } else if (IsNameChar(ch) && ch != '.' && ch != '?') {
            nEnd = TokenEnd(strFormula, nPos);
            const std::string_view strToken(strFormula.data() + nPos, nEnd - nPos);
            const char chNext = nEnd < strFormula.size() ? strFormula[nEnd] : '\0';
            // A token of digits and dots only, such as "12" or "1.5", is a number and is never
            // read as a row.
            bool bNumber = IsDigit(ch);
            for (char c : strToken)
                bNumber = bNumber && (IsDigit(c) || c == '.');
            if (bNumber && (chNext == 'e' || chNext == 'E')) {
                // A number with an exponent: "1.5E+3".
                ++nEnd;
                if (nEnd < strFormula.size() && (strFormula[nEnd] == '+' || strFormula[nEnd] == '-'))
                    ++nEnd;
                while (nEnd < strFormula.size() && IsDigit(strFormula[nEnd]))
                    ++nEnd;
            } else if (chNext != '(' && chNext != '!') {
                // Reached only when the token is not followed by '(' (a function name) or '!' (a
                // sheet name); both of those are left alone.
                RefPart first;
                // A column or row range "A:C", "$3:5": both ends must be of the same kind.
                if (chNext == ':' && ParseRefPart(strToken, true, true, first) &&
                    !(first.m_bHasColumn && first.m_bHasRow)) {
                    // "A:C" moved 1 column gives "B:D". If the second end is missing or of another
                    // kind, as in "A:B1", nothing is moved and the first token is copied as it
                    // stands.
                    const size_t nSecond = nEnd + 1;
                    const size_t nSecondEnd = TokenEnd(strFormula, nSecond);
                    RefPart second;
                    const std::string_view strSecond(strFormula.data() + nSecond, nSecondEnd - nSecond);
                    const char chAfter = nSecondEnd < strFormula.size() ? strFormula[nSecondEnd] : '\0';
                    if (chAfter != '(' && chAfter != '!' && ParseRefPart(strSecond, true, true, second) &&
                        second.m_bHasColumn == first.m_bHasColumn && second.m_bHasRow == first.m_bHasRow) {
                        strOut += ShiftRefPart(first, nRows, nColumns);
                        strOut += ':';
                        strOut += ShiftRefPart(second, nRows, nColumns);
                        nPos = nSecondEnd;
                        continue;
                    }
                } else if (!bNumber && ParseRefPart(strToken, false, false, first)) {
                    // A whole cell such as "A1" is moved here even when a ':' follows, because the
                    // range branch takes only lone columns or rows; the second cell of "A1:B2" is
                    // moved on a later pass.
                    strOut += ShiftRefPart(first, nRows, nColumns);
                    nPos = nEnd;
                    continue;
                }
            }
        }
        // Anything not rewritten, from a single operator character to a whole skipped run, is
        // copied as it stands.
        strOut.append(strFormula, nPos, nEnd - nPos);
        nPos = nEnd;
    }
    return strOut;
}
