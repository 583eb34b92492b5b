/*
 * UTF-8 text helpers that work on bytes where that is enough and hand the rest to Qt. Character
 * counts skip continuation bytes (10xxxxxx), upper-casing stays on bytes for pure ASCII, and
 * case-insensitive comparison uses a collator.
 */
#include "FormText.h"

#include <QCollator>
#include <QString>

namespace {

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

int Utf8Length(const std::string& strText)
{
    int nCount = 0;
    for (char c : strText)
        if (!IsContinuationByte(c))
            ++nCount;
    return nCount;
}

// The cut falls before the lead byte of character nChars + 1, so a multi-byte character is never
// split: 'héllo' with 2 gives 'hé'.
std::string Utf8Left(const std::string& strText, int nChars)
{
    if (nChars <= 0)
        return {};
    int nCount = 0;
    for (size_t i = 0; i < strText.size(); ++i) {
        if (!IsContinuationByte(strText[i])) {
            if (nCount == nChars)
                return strText.substr(0, i);
            ++nCount;
        }
    }
    return strText;
}

std::string ToUpperText(const std::string& strText)
{
    bool bAscii = true;
    for (char c : strText)
        bAscii = bAscii && static_cast<unsigned char>(c) < 0x80;
    if (bAscii) {
        std::string strUpper = strText;
        for (char& c : strUpper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return strUpper;
    }
    return QString::fromStdString(strText).toUpper().toStdString();
}

// A letter without a capital form is unchanged by ToUpperText and so does not count.
bool HasLowerCaseLetter(const std::string& strText)
{
    return ToUpperText(strText) != strText;
}

std::string TrimText(const std::string& strText)
{
    size_t nBegin = 0;
    size_t nEnd = strText.size();
    while (nBegin < nEnd && IsBlank(strText[nBegin]))
        ++nBegin;
    while (nEnd > nBegin && IsBlank(strText[nEnd - 1]))
        --nEnd;
    return strText.substr(nBegin, nEnd - nBegin);
}

std::string TrimLeftText(const std::string& strText)
{
    size_t nBegin = 0;
    while (nBegin < strText.size() && IsBlank(strText[nBegin]))
        ++nBegin;
    return strText.substr(nBegin);
}

int CompareNoCase(const std::string& strA, const std::string& strB)
{
    // The collator is built once, on first use, with the default locale; both texts are also
    // case-folded before they are compared.
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(QString::fromStdString(strA).toCaseFolded(), QString::fromStdString(strB).toCaseFolded());
}
