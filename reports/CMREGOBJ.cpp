// The value setters of a region instance and the formatting of numbers and dates.
#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

#include <QFontMetricsF>

#include "CMRData.h"
#include "UserInteraction.h"

namespace {

// Replaces a single character in place.
void ReplaceAll(std::string& str, char cFrom, char cTo)
{
    for (char& c : str)
        if (c == cFrom)
            c = cTo;
}

template <class T>
T* As(const std::unique_ptr<CMDRAWOBJ>& pObject)
{
    // Null when the object is not a T.
    return dynamic_cast<T*>(pObject.get());
}

// Separates "no object has the name" from "named objects exist but none qualified"; setters choose
// their message and problem record from it.
struct NamedResult {
    bool m_bNamed = false;  // some object has the name
    bool m_bSet = false;    // fnSet took at least one of them
};

// Offers every object of that name (never an empty name) to fnSet, which returns whether
// the object qualified and took the value.
template <class Fn>
NamedResult ForEachNamed(const std::vector<std::unique_ptr<CMDRAWOBJ>>& objects, const std::string& strName, Fn fnSet)
{
    NamedResult result;
    for (const auto& pObject : objects) {
        // An empty name matches nothing, so a setter given "" always reports the object as
        // missing.
        if (strName.empty() || pObject->m_strName != strName)
            continue;
        result.m_bNamed = true;
        // Every named object is offered; success on one does not stop the loop.
        if (fnSet(pObject))
            result.m_bSet = true;
    }
    return result;
}

// The value in fixed-point notation with nDecimals digits after the point.
std::string PrintFixed(double dValue, int nDecimals)
{
    // A first call with no buffer measures the length; the second writes into the string, whose
    // terminator slot gives the size + 1 room. A negative length gives an empty text.
    int nLength = std::snprintf(nullptr, 0, "%.*f", nDecimals, dValue);
    std::string strText(static_cast<std::size_t>(std::max(nLength, 0)), '\0');
    std::snprintf(strText.data(), strText.size() + 1, "%.*f", nDecimals, dValue);
    return strText;
}

}  // namespace

void ShowReportMessage(UserInteraction& ui, const std::string& strFormat, const std::string& strName)
{
    std::string strText = strFormat;
    // Only the first "%s" is replaced.
    if (std::size_t nPos = strText.find("%s"); nPos != std::string::npos)
        strText.replace(nPos, 2, strName);
    ui.ShowMessage(strText, theReportCaption, UserInteraction::Icon::None);
}

void CMREGOBJ::Message(const std::string& strFormat, const std::string& strName) const
{
    // Silent without a template or a UI.
    if (m_pDoc && m_pDoc->m_pUi)
        ShowReportMessage(*m_pDoc->m_pUi, strFormat, strName);
}

void CMREGOBJ::NoteFieldProblem(const std::string& strName, bool bNamed) const
{
    // Records the region name, the field and whether any object had the name.
    if (m_pDoc)
        m_pDoc->m_fieldProblems.push_back({m_strName, strName, bNamed});
}

void CMREGOBJ::CheckFigure(CMTextObject& object, const std::string& strText, bool bFinite) const
{
    // The text is kept when the number is finite and the box is either invisible or wide enough.
    // Otherwise the mark replaces it, and the text it would have shown is recorded.
    object.m_bFigure = true;
    object.m_strText = strText;
    if (bFinite && (!object.m_bVisible || object.TextFits(strText)))
        return;
    object.m_strText = CMTextObject::kOverflowMark;
    if (m_pDoc)
        m_pDoc->m_numberOverflows.push_back({m_strName, object.m_strName, strText});
}

bool CMREGOBJ::SetText(const std::string& strName, const std::string& strText)
{
    // Any object type takes the text; text objects stop being figures. This fails only when no
    // object has the name.
    NamedResult result = ForEachNamed(m_objects, strName, [&](const auto& pObject) {
        pObject->m_strText = strText;
        if (auto* pText = dynamic_cast<CMTextObject*>(pObject.get()))
            pText->m_bFigure = false;
        return true;
    });
    if (!result.m_bSet) {
        Message("Objekt %s neexistuje", strName);
        NoteFieldProblem(strName, false);
    }
    return result.m_bSet;
}

bool CMREGOBJ::SetNumberText(const std::string& strName, const std::string& strText)
{
    // The text is a number when it reads whole as one (blanks around it aside).
    const char* pszBegin = strText.c_str();
    char* pszEnd = nullptr;
    // strtod skips leading blanks itself and trailing blanks are skipped here, so " 12.5 " is a
    // number, while "12 kg" and "" are not. "inf" and "nan" also parse, and then show the overflow
    // mark as non-finite.
    const double dValue = std::strtod(pszBegin, &pszEnd);
    while (pszEnd != nullptr && *pszEnd != '\0' && std::isspace(static_cast<unsigned char>(*pszEnd)))
        ++pszEnd;
    const bool bNumber = pszEnd != pszBegin && pszEnd != nullptr && *pszEnd == '\0';
    NamedResult result = ForEachNamed(m_objects, strName, [&](const auto& pObject) {
        auto* pText = dynamic_cast<CMTextObject*>(pObject.get());
        if (pText != nullptr && bNumber) {
            CheckFigure(*pText, strText, std::isfinite(dValue));
        } else {
            // Objects that are not text objects, and texts that are not numbers, just take the
            // text unchanged.
            pObject->m_strText = strText;
            if (pText != nullptr)
                pText->m_bFigure = false;
        }
        return true;
    });
    if (!result.m_bSet) {
        Message("Objekt %s neexistuje", strName);
        NoteFieldProblem(strName, false);
    }
    return result.m_bSet;
}

bool CMREGOBJ::SetBoxValue(const std::string& strName, int nValueType, const std::function<std::string(const CMTEXTBOX&)>& fnText)
{
    NamedResult result = ForEachNamed(m_objects, strName, [&](const auto& pObject) {
        // Only a text box of the requested value type qualifies; other named objects are skipped,
        // and if nothing qualified, the problem is recorded as named.
        auto* pBox = As<CMTEXTBOX>(pObject);
        if (!pBox || pBox->m_nValueType != nValueType)
            return false;
        pBox->m_strText = fnText(*pBox);
        pBox->m_bFigure = false;
        return true;
    });
    if (!result.m_bSet) {
        Message(result.m_bNamed ? "Objekt %s nie je textbox " : "Objekt %s neexistuje", strName);
        NoteFieldProblem(strName, result.m_bNamed);
    }
    return result.m_bSet;
}

bool CMREGOBJ::SetNumber(const std::string& strName, double dValue)
{
    NamedResult result = ForEachNamed(m_objects, strName, [&](const auto& pObject) {
        auto* pBox = As<CMTEXTBOX>(pObject);
        if (!pBox || pBox->m_nValueType != CMTEXTBOX::kNumber)
            return false;
        // Each box formats the value with its own decimals, style and separator before the fit
        // check.
        CheckFigure(*pBox,
                    FormatReportNumber(dValue, pBox->m_nDecimals, pBox->m_nNumberStyle, pBox->m_strDecimalSeparator),
                    std::isfinite(dValue));
        return true;
    });
    if (!result.m_bSet) {
        Message(result.m_bNamed ? "Objekt %s nie je textbox " : "Objekt %s neexistuje", strName);
        NoteFieldProblem(strName, result.m_bNamed);
    }
    return result.m_bSet;
}

bool CMREGOBJ::SetDate(const std::string& strName, double dValue)
{
    // Date texts are not checked for fit; an unknown date style gives an empty text.
    return SetBoxValue(strName, CMTEXTBOX::kDate, [dValue](const CMTEXTBOX& box) {
        return FormatReportDate(dValue, box.m_nDateStyle, box.m_strDateSeparator);
    });
}

bool CMREGOBJ::SetVisible(const std::string& strName, bool bVisible)
{
    NamedResult result = ForEachNamed(m_objects, strName, [&](const auto& pObject) {
        pObject->m_bVisible = bVisible ? 1 : 0;
        return true;
    });
    // No field problem is recorded here, only the message.
    if (!result.m_bSet)
        Message("Objekt %s neexistuje", strName);
    return result.m_bSet;
}

bool CMREGOBJ::SetPicture(const std::string& strName, const QImage& image)
{
    NamedResult result = ForEachNamed(m_objects, strName, [&](const auto& pObject) {
        auto* pRectangle = As<CMRECTANGLE>(pObject);
        if (!pRectangle)
            return false;
        // The instance lets go of the template's picture so that the new one is drawn; the
        // image is shared data of its own and stays valid as long as the instance.
        pRectangle->m_pPicture.reset();
        // Size 0 and no bytes leave the image as the picture to draw.
        pRectangle->m_nPictureSize = 0;
        pRectangle->m_image = image;
        // A null image clears the flag, so the rectangle is a plain outline again.
        pRectangle->m_bPicture = image.isNull() ? 0 : 1;
        return true;
    });
    if (!result.m_bSet)
        Message(result.m_bNamed ? "Objekt %s nie je rectangle " : "Objekt %s neexistuje", strName);
    return result.m_bSet;
}

bool CMREGOBJ::SetFont(const std::string& strName, int nSize, const LOGFONT* pLogFont)
{
    NamedResult result = ForEachNamed(m_objects, strName, [&](const auto& pObject) {
        auto* pText = dynamic_cast<CMTextObject*>(pObject.get());
        if (pText && pLogFont)
            pText->m_logFont = *pLogFont;
        if (pText && nSize >= 0)
            pText->m_nFontSize = As<CMLABEL>(pObject) ? 10 * nSize : nSize;
        return true;
    });
    // Success means only that the name exists; named objects that are not text objects are left
    // unchanged.
    if (!result.m_bNamed)
        Message("Objekt %s neexistuje", strName);
    return result.m_bNamed;
}

bool CMREGOBJ::GetFont(const std::string& strName, int& nSize, LOGFONT& logFont)
{
    for (const auto& pObject : m_objects) {
        auto* pText = dynamic_cast<CMTextObject*>(pObject.get());
        // The first text object with the name answers; named objects of other kinds are skipped.
        if (!strName.empty() && pText && pObject->m_strName == strName) {
            nSize = pText->m_nFontSize;
            logFont = pText->m_logFont;
            return true;
        }
    }
    Message("Objekt %s neexistuje", strName);
    return false;
}

int CMREGOBJ::FitLength(const std::string& strName, const std::string& strText)
{
    CMDRAWOBJ* pFound = nullptr;
    int nCount = 0;
    for (const auto& pObject : m_objects) {
        if (!strName.empty() && pObject->m_strName == strName) {
            pFound = pObject.get();
            ++nCount;
        }
    }
    if (nCount == 0) {
        Message("Objekt %s neexistuje", strName);
        return -1;
    }
    if (nCount > 1) {
        Message("Objekt %s je zavedeny viackrat", strName);
        return -1;
    }
    auto* pText = dynamic_cast<CMTextObject*>(pFound);
    if (!pText) {
        Message("Objekt %s nie je textbox alebo label", strName);
        return -1;
    }
    const QFont font = pText->PageFont();
    QFontMetricsF metrics(font);
    // The width less 5 units on each side, computed in 64 bits and taken as absolute, so a
    // reversed left and right still work: 100 to 600 gives 490.
    const double dRoom = std::abs(std::int64_t(pText->m_nRight) - pText->m_nLeft) - 10.0;
    const QString str = QString::fromStdString(strText);
    if (dRoom < 0)
        return 0;
    // Only the head that could possibly fit is measured (no character is narrower than a
    // tenth of the font size), and the fitting length is found by halving.
    const double dNarrowest = std::max(1.0, font.pixelSize() / 10.0);
    // An upper bound on what could fit: room / narrowest + 2, capped at the text length. With room
    // 490 and a pixel size of 40, the narrowest character is 4 and the bound is 124. A font
    // without a pixel size counts as 1.
    const qsizetype nBound = static_cast<qsizetype>(std::min<double>(dRoom / dNarrowest + 2.0, double(str.size())));
    qsizetype nLow = 0;  // fits
    qsizetype nHigh = nBound;
    // When the bounded head fits, it is the answer without searching.
    if (metrics.horizontalAdvance(str.left(nHigh)) <= dRoom)
        return static_cast<int>(nHigh);
    // Halving keeps left(nLow) fitting and left(nHigh) not until they are adjacent.
    while (nHigh - nLow > 1) {  // str.left(nHigh) does not fit
        const qsizetype nMid = nLow + (nHigh - nLow) / 2;
        if (metrics.horizontalAdvance(str.left(nMid)) <= dRoom)
            nLow = nMid;
        else
            nHigh = nMid;
    }
    return static_cast<int>(nLow);
}

std::string GroupDigits(const std::string& strNumber, int nDecimals)
{
    // Text with any character besides a sign, digits and a point (such as "inf") is returned
    // unchanged.
    if (strNumber.empty() || strNumber.find_first_not_of("-0123456789.") != std::string::npos)
        return strNumber;
    std::size_t nDot = strNumber.find('.');
    std::string strInteger = strNumber.substr(0, nDot);
    std::string strFraction = nDot == std::string::npos ? "" : strNumber.substr(nDot + 1);
    // A point follows when one was present or decimals are asked for: "12" with 2 gives "12.00".
    bool bPoint = nDot != std::string::npos || nDecimals > 0;
    if (nDecimals > 0 && strFraction.size() < std::size_t(nDecimals))
        strFraction.append(nDecimals - strFraction.size(), '0');

    std::string strGrouped;  // built from the right
    int nDigits = 0;
    // Walking from the right, a space goes before every fourth digit while the sign passes
    // through: "-1234567.5" with 2 decimals gives "-1 234 567.50".
    for (auto it = strInteger.rbegin(); it != strInteger.rend(); ++it) {
        if (*it >= '0' && *it <= '9') {
            if (nDigits > 0 && nDigits % 3 == 0)
                strGrouped += ' ';
            ++nDigits;
        }
        strGrouped += *it;
    }
    std::string strResult(strGrouped.rbegin(), strGrouped.rend());
    if (bPoint)
        strResult += "." + strFraction;
    return strResult;
}

std::string FormatReportNumber(double dValue, int nDecimals, int nNumberStyle, const std::string& strDecimalSeparator)
{
    // Templates are refused beyond kMaxDecimals; a box changed in memory is held to it too.
    nDecimals = std::clamp(nDecimals, 0, int(kMaxDecimals));
    // A value exactly halfway between two texts rounds away from zero (1234.5 with no
    // decimals prints 1235), as printed reports always have, not to the even neighbour.
    std::string strExact = PrintFixed(dValue, nDecimals + 40);
    // The value printed with 40 extra digits shows its exact binary tail. Only a tail of "5"
    // followed by zeros is nudged one step away from zero, so 2.5 with no decimals prints 3 and
    // 0.125 with 2 prints 0.13.
    if (std::size_t nDot = strExact.find('.'); nDot != std::string::npos) {
        std::string strRest = strExact.substr(nDot + 1 + nDecimals);
        if (strRest[0] == '5' && strRest.find_first_not_of('0', 1) == std::string::npos)
            dValue = std::nextafter(dValue, dValue < 0 ? -HUGE_VAL : HUGE_VAL);
    }
    std::string strText = PrintFixed(dValue, nDecimals);
    // Styles 1 to 3 group the digits; other styles stay plain.
    if (nNumberStyle >= 1 && nNumberStyle <= 3)
        strText = GroupDigits(strText, nDecimals);
    // For 1234567.891 with 2 decimals, style 1 with "," gives "1 234 567,89", style 2 gives
    // "1.234.567,89" and style 3 gives "1,234,567.89". Style 0 only swaps the point, and any other
    // style keeps the dot whatever the separator.
    if ((nNumberStyle == 0 || nNumberStyle == 1) && strDecimalSeparator == ",") {
        ReplaceAll(strText, '.', ',');
    } else if (nNumberStyle == 2) {
        ReplaceAll(strText, '.', ',');
        ReplaceAll(strText, ' ', '.');
    } else if (nNumberStyle == 3) {
        ReplaceAll(strText, ' ', ',');
    }
    return strText;
}

std::string FormatReportDate(double dValue, int nDateStyle, const std::string& strDateSeparator)
{
    // Indexed by date style: date only, with minutes, with seconds.
    static const char* const kFormats[] = {"%d.%m.%Y", "%d.%m.%Y %H:%M", "%d.%m.%Y %H:%M:%S"};
    // Dates from 1 January 100 to 31 December 9999.
    if (nDateStyle < 0 || nDateStyle > 2 || !std::isfinite(dValue) || dValue < -657434.0 || dValue >= 2958466.0)
        return {};
    // The whole days count from 30 December 1899; the fraction (taken as positive, also
    // before 1900) is the time of day, rounded to the second.
    auto nDays = static_cast<long>(std::trunc(dValue));
    // The whole days are truncated toward zero and the fraction is taken as positive: -1.25 gives
    // day -1, 29 December 1899, at 06:00.
    long nSeconds = std::lround(std::abs(dValue - double(nDays)) * 86400.0);
    // A fraction that rounds to a full day moves one day away from zero: 0.9999999 gives day 1 at
    // 00:00:00.
    if (nSeconds >= 86400) {
        nSeconds -= 86400;
        nDays += dValue < 0 ? -1 : 1;
    }
    using namespace std::chrono;
    // Calendar arithmetic from 30 December 1899.
    year_month_day date{sys_days{year{1899} / December / 30} + days{nDays}};
    std::tm tm{};
    tm.tm_year = int(date.year()) - 1900;
    tm.tm_mon = int(unsigned(date.month())) - 1;
    tm.tm_mday = int(unsigned(date.day()));
    tm.tm_hour = int(nSeconds / 3600);
    tm.tm_min = int(nSeconds / 60 % 60);
    tm.tm_sec = int(nSeconds % 60);
    char szText[64];
    // strftime returns 0 when the text does not fit; the longest format is far below 64 bytes.
    std::size_t nLength = std::strftime(szText, sizeof szText, kFormats[nDateStyle], &tm);
    std::string strText(szText, nLength);
    // Only "/" replaces the dots; time colons stay, and any other separator keeps the dots.
    if (strDateSeparator == "/")
        ReplaceAll(strText, '.', '/');
    return strText;
}
