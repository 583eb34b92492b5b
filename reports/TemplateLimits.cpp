// The sane ranges of a template's numbers, and the clamped arithmetic of page positions.
#include <cmath>
#include <algorithm>
#include <sstream>

#include "CMRData.h"

namespace {

// Builds the message "<where> has <field> <value>, outside <range>", for example "the template has
// page width 0, outside 1 to" followed by the limit, and throws it as kOutOfRange.
[[noreturn]] void Refuse(const std::string& strWhere, const std::string& strField, const std::string& strValue,
                         const std::string& strRange)
{
    throw CMArchiveException(CMArchiveException::kOutOfRange,
                             strWhere + " has " + strField + " " + strValue + ", outside " + strRange);
}

// Both bounds are inclusive. Taking int64 lets 32-bit fields and negated limits be compared
// without overflow.
void CheckInt(const std::string& strWhere, const char* pszField, std::int64_t nValue, std::int64_t nLow, std::int64_t nHigh)
{
    if (nValue < nLow || nValue > nHigh)
        Refuse(strWhere, pszField, std::to_string(nValue), std::to_string(nLow) + " to " + std::to_string(nHigh));
}

void CheckLength(const std::string& strWhere, const char* pszField, double dValue, double dLow)
{
    // The good case is tested here, so NaN, for which every comparison is false, falls through to
    // the refusal as well.
    if (std::isfinite(dValue) && dValue >= dLow && dValue <= kMaxPageLength)
        return;
    // The stream prints the double in its default format, so the message shows values such as 0.5,
    // nan or inf.
    std::ostringstream value;
    value << dValue;
    std::ostringstream range;
    range << dLow << " to " << kMaxPageLength;
    Refuse(strWhere, pszField, value.str(), range.str());
}

void CheckLogFont(const std::string& strWhere, const LOGFONT& logFont)
{
    // Height and width may be negative, down to the negated limit; weight must be from 0 up.
    CheckInt(strWhere, "font height", logFont.lfHeight, -kMaxFontSize, kMaxFontSize);
    CheckInt(strWhere, "font width", logFont.lfWidth, -kMaxFontSize, kMaxFontSize);
    CheckInt(strWhere, "font weight", logFont.lfWeight, 0, kMaxFontWeight);
}

std::string Describe(const CMDRAWOBJ& object)
{
    // Example: the CMLABEL "Total" of region "Footer" yields: the CMLABEL "Total" of region
    // "Footer".
    return std::string("the ") + object.GetRuntimeClass()->m_lpszClassName + " \"" + object.m_strName + "\" of region \"" +
           object.m_strRegion + "\"";
}

}  // namespace

// Throws at the first field out of range, so a template passes only as a whole. The page must be
// at least 1 unit wide and high, while margins may be 0.
void CheckTemplateFields(const CMRData& data)
{
    const std::string strTemplate = "the template";
    CheckLength(strTemplate, "page width", data.m_dPageWidth, 1.0);
    CheckLength(strTemplate, "page height", data.m_dPageHeight, 1.0);
    CheckLength(strTemplate, "top margin", data.m_dTopMargin, 0.0);
    CheckLength(strTemplate, "bottom margin", data.m_dBottomMargin, 0.0);
    CheckLength(strTemplate, "left margin", data.m_dLeftMargin, 0.0);
    CheckLength(strTemplate, "right margin", data.m_dRightMargin, 0.0);
    CheckLogFont("the template's default font", data.m_defaultFont);

    for (const auto& pRegion : data.m_regions) {
        const std::string strWhere = "the region \"" + pRegion->m_strName + "\"";
        CheckInt(strWhere, "top", pRegion->m_nTop, -kMaxTemplateCoordinate, kMaxTemplateCoordinate);
        // A region's bottom is checked against its own top, so a region of zero height passes but
        // an inverted one is refused.
        CheckInt(strWhere, "bottom", pRegion->m_nBottom, pRegion->m_nTop, kMaxTemplateCoordinate);
    }
    for (const auto& pObject : data.m_objects) {
        const std::string strWhere = Describe(*pObject);
        CheckInt(strWhere, "left", pObject->m_nLeft, -kMaxTemplateCoordinate, kMaxTemplateCoordinate);
        CheckInt(strWhere, "top", pObject->m_nTop, -kMaxTemplateCoordinate, kMaxTemplateCoordinate);
        CheckInt(strWhere, "right", pObject->m_nRight, -kMaxTemplateCoordinate, kMaxTemplateCoordinate);
        CheckInt(strWhere, "bottom", pObject->m_nBottom, -kMaxTemplateCoordinate, kMaxTemplateCoordinate);
        if (const auto* pLine = dynamic_cast<const CMLINE*>(pObject.get())) {
            CheckInt(strWhere, "pen width", pLine->m_nPenWidth, 0, kMaxPenWidth);
        } else if (const auto* pRectangle = dynamic_cast<const CMRECTANGLE*>(pObject.get())) {
            CheckInt(strWhere, "pen width", pRectangle->m_nPenWidth, 0, kMaxPenWidth);
            // The size is range-checked even when the rectangle shows no picture.
            CheckInt(strWhere, "picture size", pRectangle->m_nPictureSize, 0, kMaxPictureSize);
            // A picture is stored with its size and then its bytes: the two must agree.
            const std::size_t nBytes = pRectangle->m_pPicture ? pRectangle->m_pPicture->size() : 0;
            // Agreement is required only for rectangles whose m_bPicture is non-zero. Example: a
            // size of 1000 with 998 stored bytes throws kBadFormat.
            if (pRectangle->m_bPicture != 0 && nBytes != static_cast<std::size_t>(pRectangle->m_nPictureSize))
                throw CMArchiveException(CMArchiveException::kBadFormat,
                                         strWhere + " has picture size " + std::to_string(pRectangle->m_nPictureSize) +
                                             ", but its picture data hold " + std::to_string(nBytes) + " bytes");
        } else if (const auto* pText = dynamic_cast<const CMTextObject*>(pObject.get())) {
            // The font size is checked against the same limit as the logical font's height and
            // width.
            CheckInt(strWhere, "font size", pText->m_nFontSize, 0, kMaxFontSize);
            CheckLogFont(strWhere, pText->m_logFont);
            if (const auto* pBox = dynamic_cast<const CMTEXTBOX*>(pText))
                CheckInt(strWhere, "decimals", pBox->m_nDecimals, 0, kMaxDecimals);
        }
    }
}

// NaN maps to 0, and values at or beyond the limit saturate to it. Otherwise the cast truncates
// toward zero, so 12.9 gives 12 and -12.9 gives -12.
int ClampReportUnits(double dValue)
{
    if (std::isnan(dValue))
        return 0;
    if (dValue >= kReportUnitLimit)
        return kReportUnitLimit;
    if (dValue <= -kReportUnitLimit)
        return -kReportUnitLimit;
    return static_cast<int>(dValue);
}

// This overload takes int64 so that the sum of two 32-bit positions, as in PageTop, clamps instead
// of overflowing.
int ClampReportUnits(std::int64_t nValue)
{
    return static_cast<int>(std::clamp<std::int64_t>(nValue, -kReportUnitLimit, kReportUnitLimit));
}
