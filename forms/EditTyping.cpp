/*
 * Applies typed keys and deletions to a field's text by its MEditFormat, and converts the text as
 * focus enters and leaves and on validation. Typing and deleting decode the UTF-8 text to UTF-32
 * so that selection positions index characters. They build the new text, check it by type and only
 * then write text and caret back to MEditState, so a refused key changes nothing. In date fields
 * the '.' separators stay when a selection is replaced or deleted.
 */
#include "EditTyping.h"

#include <algorithm>
#include <cstdlib>

#include "FormText.h"
#include "ValueChecks.h"

namespace {

// Each lead byte decides the length (0xF0 and up four bytes, 0xE0 three, 0xC0 two, else one); the
// following bytes add their low six bits, so 0xC3 0xA9 gives 0xE9.
std::u32string ToUtf32(const std::string& strText)
{
    std::u32string strWide;
    for (size_t i = 0; i < strText.size();) {
        const unsigned char c = static_cast<unsigned char>(strText[i]);
        int nExtra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t ch = nExtra == 3 ? (c & 0x07) : nExtra == 2 ? (c & 0x0F) : nExtra == 1 ? (c & 0x1F) : c;
        ++i;
        for (; nExtra > 0 && i < strText.size(); --nExtra, ++i)
            ch = (ch << 6) | (static_cast<unsigned char>(strText[i]) & 0x3F);
        strWide += ch;
    }
    return strWide;
}

// Encodes each code point in one to four bytes by its size, the inverse of ToUtf32: 0xE9 becomes
// 0xC3 0xA9.
std::string FromUtf32(const std::u32string& strWide)
{
    std::string strText;
    for (char32_t ch : strWide) {
        if (ch < 0x80) {
            strText += static_cast<char>(ch);
        } else if (ch < 0x800) {
            strText += static_cast<char>(0xC0 | (ch >> 6));
            strText += static_cast<char>(0x80 | (ch & 0x3F));
        } else if (ch < 0x10000) {
            strText += static_cast<char>(0xE0 | (ch >> 12));
            strText += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            strText += static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            strText += static_cast<char>(0xF0 | (ch >> 18));
            strText += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
            strText += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            strText += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return strText;
}

bool IsDigit(char32_t ch)
{
    return ch >= U'0' && ch <= U'9';
}

// Other types, 0 included, take everything from the space up, so control characters are refused.
bool AcceptsCharacter(int nType, char32_t ch)
{
    switch (nType) {
    case MEditFormat::kInteger:
        return IsDigit(ch) || ch == U'+' || ch == U',' || ch == U'-';
    case MEditFormat::kDecimal:
        return IsDigit(ch) || ch == U'+' || ch == U',' || ch == U'-' || ch == U'.';
    case MEditFormat::kDate:
        return IsDigit(ch) || ch == U'.';
    case MEditFormat::kDateTime:
        return IsDigit(ch) || ch == U'.' || ch == U':' || ch == U' ';
    default:
        return ch >= U' ';
    }
}

// Counts the digit runs of a date (or time) text split at a separator: every run must be
// at most the given length, and there must be at most nMaxRuns runs.
bool RunsFit(const std::u32string& strPart, char32_t cSeparator, const int* pMaxDigits, int nMaxRuns)
{
    // A separator raises nRun, the index into pMaxDigits; reaching nMaxRuns refuses the text
    // before the array is overrun. '12.3.2024' has runs of 2, 1 and 4 digits.
    int nRun = 0;
    int nDigits = 0;
    for (char32_t ch : strPart) {
        if (ch == cSeparator) {
            if (++nRun >= nMaxRuns)
                return false;
            nDigits = 0;
        } else if (IsDigit(ch)) {
            if (++nDigits > pMaxDigits[nRun])
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// The shape a date field may have while typing: day and month of at most two digits, a
// year of at most four; for date and time a space after the date, then hours, minutes and
// seconds of at most two digits.
bool DateShapeFits(int nType, const std::u32string& strText)
{
    static const int kDateDigits[3] = {2, 2, 4};
    static const int kTimeDigits[3] = {2, 2, 2};
    // The date is everything before the first space; a time may only follow in a date-with-time
    // field and only after both dots, so '1.2.2024 13:0' fits and '1.2 13' does not.
    const size_t nSpace = strText.find(U' ');
    const std::u32string strDate = strText.substr(0, nSpace);
    if (!RunsFit(strDate, U'.', kDateDigits, 3))
        return false;
    if (nSpace == std::u32string::npos)
        return true;
    if (nType != MEditFormat::kDateTime)
        return false;
    size_t nDots = 0;
    for (char32_t ch : strDate)
        nDots += ch == U'.';
    return nDots == 2 && RunsFit(strText.substr(nSpace + 1), U':', kTimeDigits, 3);
}

// After a digit at nCaret - 1: when it completed a two-digit day or month (or hour), the
// separator that follows is passed over, or added at the end of the text.
void JumpOverSeparator(int nType, std::u32string& strText, int& nCaret, int nMaxLength)
{
    // A part is complete only when exactly two digits stand before the caret and no digit follows
    // it: typing 2 after the '1' in '1..' gives '12..' with the caret stepped past the first dot.
    size_t nStart = static_cast<size_t>(nCaret);
    while (nStart > 0 && IsDigit(strText[nStart - 1]))
        --nStart;
    if (nCaret - static_cast<int>(nStart) != 2 || (static_cast<size_t>(nCaret) < strText.size() && IsDigit(strText[static_cast<size_t>(nCaret)])))
        return;
    // Which part: count the separators before it.
    int nDots = 0;
    int nColons = 0;
    bool bSpace = false;
    for (size_t i = 0; i < nStart; ++i) {
        nDots += strText[i] == U'.';
        nColons += strText[i] == U':';
        bSpace = bSpace || strText[i] == U' ';
    }
    // Day and month (no space and fewer than two dots before them) are followed by '.', and hours
    // in a date-with-time field by ':'; the year, minutes and seconds never jump.
    char32_t cNext = 0;
    if (!bSpace && nDots < 2)
        cNext = U'.';
    else if (bSpace && nType == MEditFormat::kDateTime && nColons == 0)
        cNext = U':';
    if (cNext == 0)
        return;
    // At the end of a text that is below its maximum length, the separator is appended instead.
    if (static_cast<size_t>(nCaret) < strText.size()) {
        if (strText[static_cast<size_t>(nCaret)] == cNext)
            ++nCaret;
    } else if (static_cast<int>(strText.size()) < nMaxLength) {
        strText += cNext;
        ++nCaret;
    }
}

}  // namespace

bool TypeCharacter(const MEditFormat& format, MEditState& state, char32_t ch)
{
    if (format.m_nReadOnly || !AcceptsCharacter(format.m_nType, ch))
        return false;
    std::u32string strText = ToUtf32(state.m_strText);
    const int nLength = static_cast<int>(strText.size());
    // Sorted and clamped, a reversed or stale selection still names a valid range.
    int nStart = std::clamp(std::min(state.m_nSelStart, state.m_nSelEnd), 0, nLength);
    int nEnd = std::clamp(std::max(state.m_nSelStart, state.m_nSelEnd), 0, nLength);
    const bool bDate = format.IsDate();

    if (format.m_nType == MEditFormat::kDecimal && ch == U',')
        ch = U'.';
    // Typing a separator right before the same one only moves the caret past it.
    if (bDate && nStart == nEnd && (ch == U'.' || ch == U':') && nStart < nLength &&
        strText[static_cast<size_t>(nStart)] == ch) {
        state.SetCaret(nStart + 1);
        return true;
    }

    std::u32string strSelection = strText.substr(static_cast<size_t>(nStart), static_cast<size_t>(nEnd - nStart));
    std::u32string strKept;
    // Dots inside a replaced date selection are kept after the typed character: selecting '12.05'
    // in '12.05.2024' and typing 3 gives '3..2024'.
    if (bDate)
        for (char32_t c : strSelection)
            if (c == U'.')
                strKept += c;
    std::u32string strNew = strText.substr(0, static_cast<size_t>(nStart)) + ch + strKept +
                            strText.substr(static_cast<size_t>(nEnd));
    int nCaret = nStart + 1;
    const int nMaxLength = format.EffectiveMaxLength();
    // The limit applies to the new text in characters; a key that would go past it is refused, not
    // truncated.
    if (static_cast<int>(strNew.size()) > nMaxLength)
        return false;

    if (format.IsNumber()) {
        // Only an Invalid verdict refuses the key here; ValidateFieldText later demands Valid.
        if (CheckNumber(FromUtf32(strNew), format) == CheckResult::Invalid)
            return false;
    } else if (bDate) {
        if (!DateShapeFits(format.m_nType, strNew))
            return false;
        if (IsDigit(ch))
            JumpOverSeparator(format.m_nType, strNew, nCaret, nMaxLength);
    }

    state.m_strText = FromUtf32(strNew);
    // Upper-casing applies to text fields, type 0 included, after all checks have passed.
    if (format.m_nType == MEditFormat::kText || format.m_nType == 0) {
        if (format.m_nUpperCase)
            state.m_strText = ToUpperText(state.m_strText);
    }
    state.SetCaret(nCaret);
    return true;
}

bool DeleteCharacters(const MEditFormat& format, MEditState& state, bool bForward)
{
    if (format.m_nReadOnly)
        return false;
    std::u32string strText = ToUtf32(state.m_strText);
    const int nLength = static_cast<int>(strText.size());
    const int nStart = std::clamp(std::min(state.m_nSelStart, state.m_nSelEnd), 0, nLength);
    const int nEnd = std::clamp(std::max(state.m_nSelStart, state.m_nSelEnd), 0, nLength);
    const bool bDate = format.IsDate();
    // A selection is removed whole, except for its dots in a date: deleting all of '1.2.2024'
    // leaves '..'.
    if (nStart != nEnd) {
        std::u32string strKept;
        if (bDate)
            for (int i = nStart; i < nEnd; ++i)
                if (strText[static_cast<size_t>(i)] == U'.')
                    strKept += U'.';
        strText = strText.substr(0, static_cast<size_t>(nStart)) + strKept + strText.substr(static_cast<size_t>(nEnd));
        state.m_strText = FromUtf32(strText);
        state.SetCaret(nStart);
        return true;
    }
    const int nPos = bForward ? nStart : nStart - 1;
    // Backspace at the start or Delete at the end has nothing to remove.
    if (nPos < 0 || nPos >= nLength)
        return false;
    // A date separator is never erased; the caret steps over it in the key's direction.
    if (bDate && strText[static_cast<size_t>(nPos)] == U'.') {
        state.SetCaret(bForward ? nStart + 1 : nStart - 1);
        return true;
    }
    strText.erase(static_cast<size_t>(nPos), 1);
    state.m_strText = FromUtf32(strText);
    state.SetCaret(nPos);
    return true;
}

std::string FocusInText(const MEditFormat& format, const std::string& strText, bool bGrouping)
{
    if (format.IsNumber() && bGrouping)
        return UngroupDigits(strText);
    // An empty date field shows the '..' mask, so the separators are there to type between.
    if (format.IsDate() && strText.empty())
        return "..";
    return strText;
}

std::string FocusOutText(const MEditFormat& format, const std::string& strText, bool bGrouping)
{
    if (format.IsNumber()) {
        // An empty number becomes '0', which is not grouped; a date that is only the mask, or
        // nothing, becomes empty.
        if (strText.empty())
            return "0";
        return bGrouping ? GroupDigits(strText) : strText;
    }
    if (format.IsDate() && (strText.empty() || strText == ".."))
        return {};
    return strText;
}

bool ValidateFieldText(const MEditFormat& format, std::string& strText)
{
    // A read-only field is valid as it stands, and a date in it is not normalised.
    if (format.m_nReadOnly)
        return true;
    if (format.IsDate()) {
        strText = NormalizeDate(strText, format);
        if (CheckDate(strText, format) != CheckResult::Valid)
            return false;
        // The year is the four characters from position 6, as in '05.03.2024'; shorter texts leave
        // theLastYearEntered unchanged.
        if (strText.size() >= 10)
            theLastYearEntered = std::atoi(strText.substr(6, 4).c_str());
        return true;
    }
    if (format.IsNumber())
        return CheckNumber(strText, format) == CheckResult::Valid;
    // For text fields the length counts characters, and an upper-case field fails while any letter
    // still has a capital form.
    if (Utf8Length(strText) > format.EffectiveMaxLength())
        return false;
    return !(format.m_nUpperCase && HasLowerCaseLetter(strText));
}
