/*
 * Reads and writes report templates and builds and draws the filled report. Each drawing-object
 * and region type gets a runtime-class record, so a loader can create it by the name
 * FindReportClass matches. One Serialize method both stores and loads, so the order of its calls
 * is the file layout. Drawing objects write their own fields first and the CMDRAWOBJ common part
 * last. CMRData serializes the whole template body, and after a load it links every object and
 * region back to itself. NewInstance copies a template band and its objects for filling, and
 * DrawPage places the header, detail and footer instances on one page, but only once m_bReady is
 * set.
 */
#include "CMRData.h"

#include <algorithm>
#include <cstring>

#include "AnsiCodePage.h"
#include "CMPictureCoder.h"
#include "UserInteraction.h"

namespace {

// Factory for the runtime-class records: a default-constructed T handed back as a CMObject.
template <class T>
std::shared_ptr<CMObject> CreateObject()
{
    return std::make_shared<T>();
}

// Factory that builds no object; it gives a class record a factory where no instance may be
// created.
std::shared_ptr<CMObject> CreateNothing()
{
    return nullptr;
}

}  // namespace

// Each record pairs the class name with its factory; FindReportClass compares these names, and the
// factory builds the object a loader asks for.
const CMRuntimeClass CMLINE::classCMLINE{"CMLINE", 1, &CreateObject<CMLINE>};
const CMRuntimeClass CMRECTANGLE::classCMRECTANGLE{"CMRECTANGLE", 1, &CreateObject<CMRECTANGLE>};
const CMRuntimeClass CMTEXTBOX::classCMTEXTBOX{"CMTEXTBOX", 1, &CreateObject<CMTEXTBOX>};
const CMRuntimeClass CMLABEL::classCMLABEL{"CMLABEL", 1, &CreateObject<CMLABEL>};
const CMRuntimeClass CMREGOBJ::classCMREGOBJ{"CMREGOBJ", 1, &CreateObject<CMREGOBJ>};
// The template body is written without a class tag and never appears as an object.
const CMRuntimeClass CMRData::classCMRData{"CMRData", 1, &CreateNothing};

// Linear, exact and case-sensitive search over the five drawing and region classes. CMRData is not
// in the list, so its name gives null, as does any unknown name.
const CMRuntimeClass* FindReportClass(const std::string& strName)
{
    for (const CMRuntimeClass* pClass : {&CMLINE::classCMLINE, &CMRECTANGLE::classCMRECTANGLE, &CMTEXTBOX::classCMTEXTBOX,
                                         &CMLABEL::classCMLABEL, &CMREGOBJ::classCMREGOBJ})
        if (strName == pClass->m_lpszClassName)
            return pClass;
    return nullptr;
}

// ---- LOGFONT

void LOGFONT::Serialize(CMArchive& ar)
{
    // Five 32-bit fields, eight single bytes and 32 face-name bytes make 20 + 8 + 32 = 60 bytes,
    // in the order of the struct.
    ar.Int32(lfHeight);
    ar.Int32(lfWidth);
    ar.Int32(lfEscapement);
    ar.Int32(lfOrientation);
    ar.Int32(lfWeight);
    for (std::uint8_t* p : {&lfItalic, &lfUnderline, &lfStrikeOut, &lfCharSet, &lfOutPrecision, &lfClipPrecision, &lfQuality,
                            &lfPitchAndFamily})
        ar.Byte(*p);
    // The whole array moves raw, including bytes after the terminator, so a loaded record is
    // stored back unchanged.
    ar.Raw(lfFaceName.data(), lfFaceName.size());
}

std::string LOGFONT::FaceName() const
{
    // Counts up to the first NUL; a name with no NUL yields all 32 bytes.
    std::size_t nLength = 0;
    while (nLength < lfFaceName.size() && lfFaceName[nLength] != '\0')
        ++nLength;
    return AnsiToUtf8(std::string(lfFaceName.data(), nLength));
}

void LOGFONT::SetFaceName(const std::string& strUtf8)
{
    // Converted first and then cut to size - 1 = 31 bytes, so at least one NUL always remains; a
    // 40-byte ANSI name keeps its first 31 bytes.
    std::string strAnsi = Utf8ToAnsi(strUtf8).substr(0, lfFaceName.size() - 1);
    // Clearing before copying drops the old name's trailing bytes, unlike a load, which keeps
    // them.
    lfFaceName.fill('\0');
    std::copy(strAnsi.begin(), strAnsi.end(), lfFaceName.begin());
}

LOGFONT DefaultLogFont()
{
    // All other fields stay 0.
    LOGFONT logFont;
    logFont.lfHeight = 100;
    logFont.lfWeight = 400;
    logFont.SetFaceName("Arial");
    return logFont;
}

// ---- drawing objects

void CMDRAWOBJ::Serialize(CMArchive& ar)
{
    // Each subclass calls this after its own fields, so the common part is the tail of every
    // object's record.
    ar.Int32(m_nLeft);
    ar.Int32(m_nTop);
    ar.Int32(m_nRight);
    ar.Int32(m_nBottom);
    ar.Int32(m_bVisible);
    ar.DWord(m_crColor);
    ar.String(m_strName);
    ar.String(m_strRegion);
    ar.String(m_strText);
}

void CMLINE::Serialize(CMArchive& ar)
{
    ar.Int32(m_nPenStyle);
    ar.Int32(m_nPenWidth);
    ar.Int32(m_nOrientation);
    CMDRAWOBJ::Serialize(ar);
}

void CMRECTANGLE::Serialize(CMArchive& ar)
{
    ar.Int32(m_nPenStyle);
    ar.Int32(m_nPenWidth);
    ar.Int32(m_bPicture);
    ar.String(m_strPictureFile);
    ar.Int32(m_nPictureSize);
    // The size field is written and read in every case; the compressed bytes follow only when
    // m_bPicture is nonzero.
    if (m_bPicture != 0) {
        if (ar.IsStoring()) {
            static const std::vector<std::uint8_t> noBytes;
            // With no picture buffer an empty vector is used, so a size of 0 stores no bytes,
            // while a positive size without bytes is refused below.
            const std::vector<std::uint8_t>& bytes = m_pPicture ? *m_pPicture : noBytes;
            // The size field decides how much the reader decodes; the bytes must match it.
            if (bytes.size() != static_cast<std::size_t>(std::max(m_nPictureSize, 0)))
                throw CMArchiveException(CMArchiveException::kBadFormat, "picture size does not match its bytes");
            CMPictureCoder::Compress(bytes, ar);
        } else {
            // Both limits are checked before Expand, which is told to produce exactly
            // m_nPictureSize bytes.
            if (m_nPictureSize < 0)
                throw CMArchiveException(CMArchiveException::kBadFormat, "negative picture size");
            // The size decides how much is decoded: an absurd one is refused before any work.
            if (m_nPictureSize > kMaxPictureSize)
                throw CMArchiveException(CMArchiveException::kOutOfRange,
                                         "a CMRECTANGLE has picture size " + std::to_string(m_nPictureSize) +
                                             ", outside 0 to " + std::to_string(kMaxPictureSize));
            // A fresh shared buffer replaces any picture the object held before.
            m_pPicture = std::make_shared<const std::vector<std::uint8_t>>(
                CMPictureCoder::Expand(ar, static_cast<std::size_t>(m_nPictureSize)));
        }
    } else if (ar.IsLoading()) {
        // A reused object loaded without a picture drops any bytes from an earlier load.
        m_pPicture.reset();
    }
    // The common part comes after the picture data, so a reader must consume the bytes before it
    // reaches the position.
    CMDRAWOBJ::Serialize(ar);
}

void CMRECTANGLE::SetPictureBytes(std::vector<std::uint8_t> bytes)
{
    // Flag and size are taken from the bytes, so the store check in Serialize holds; clones share
    // this const buffer.
    m_bPicture = 1;
    m_nPictureSize = static_cast<std::int32_t>(bytes.size());
    m_pPicture = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

void CMTEXTBOX::Serialize(CMArchive& ar)
{
    ar.Int32(m_nFontSize);
    ar.String(m_strDateSeparator);
    ar.Int32(m_nDateStyle);
    ar.Int32(m_nDecimals);
    ar.String(m_strDecimalSeparator);
    ar.Int32(m_nNumberStyle);
    ar.Int32(m_nValueType);
    ar.Int32(m_nSpecial);
    // The 60-byte font record sits between the number settings and the alignment.
    m_logFont.Serialize(ar);
    ar.Int32(m_nHAlign);
    ar.Int32(m_nVAlign);
    ar.Double(m_dSampleNumber);
    ar.String(m_strSampleText);
    ar.Int32(m_nSampleDateStatus);
    ar.Double(m_dSampleDate);
    ar.String(m_strCaption);
    CMDRAWOBJ::Serialize(ar);
}

void CMLABEL::Serialize(CMArchive& ar)
{
    ar.Int32(m_nFontSize);
    m_logFont.Serialize(ar);
    ar.Int32(m_nHAlign);
    ar.Int32(m_nVAlign);
    ar.String(m_strCaption2);
    CMDRAWOBJ::Serialize(ar);
}

// ---- regions

void CMREGOBJ::Serialize(CMArchive& ar)
{
    // Only the band's own fields are stored; an instance's m_objects, m_crBackground and m_pDoc
    // are not.
    ar.Int32(m_nTop);
    ar.Int32(m_nBottom);
    ar.Int32(m_nWordA);
    ar.Int32(m_bInstance);
    ar.Int32(m_nWordB);
    ar.String(m_strName);
    ar.String(m_strSecond);
}

void CMREGOBJ::MoveTo(int nTop)
{
    // Height is taken before the top moves. A band from 100 to 400 moved to 1000 becomes 1000 to
    // 1300; near the limit the bottom clamps and the band gets shorter.
    const std::int64_t nHeight = Height();
    m_nTop = ClampReportUnits(std::int64_t(nTop));
    m_nBottom = ClampReportUnits(m_nTop + nHeight);
}

// ---- the template

void CMRData::Serialize(CMArchive& ar)
{
    for (int i = 0; i < 4; ++i)
        ar.Int32(m_nDesignerWords[i]);
    m_defaultFont.Serialize(ar);
    ar.String(m_strDefaultFont);
    // The fifth designer word is stored after the default font and its name, apart from the first
    // four.
    ar.Int32(m_nDesignerWords[4]);
    ar.ObjectList(m_objects);
    ar.ObjectList(m_regions);
    ar.ObjectList(m_reserved);
    // The file holds the margins as bottom, left, right, top, which differs from the declaration
    // order.
    ar.Double(m_dBottomMargin);
    ar.Double(m_dLeftMargin);
    ar.Double(m_dRightMargin);
    ar.Double(m_dTopMargin);
    ar.Int32(m_nOrientation);
    ar.Double(m_dPageWidth);
    ar.Double(m_dPageHeight);
    ar.Int32(m_nLayout2);
    ar.Int32(m_nLayout1);
    ar.Int32(m_bShowPictures);
    // Owner pointers are not part of the file, so they are set after every load; storing leaves
    // them alone.
    if (ar.IsLoading())
        SetOwner();
}

void CMRData::SetOwner()
{
    // Instances made by NewInstance set their own pointers; this covers the template lists only.
    for (const auto& pObject : m_objects)
        pObject->m_pDoc = this;
    for (const auto& pRegion : m_regions)
        pRegion->m_pDoc = this;
}

CMREGOBJ* CMRData::FindRegion(const std::string& strName) const
{
    // Returns the first match; a later region with the same name is never found.
    for (const auto& pRegion : m_regions)
        if (pRegion->m_strName == strName)
            return pRegion.get();
    return nullptr;
}

std::unique_ptr<CMREGOBJ> CMRData::NewInstance(const CMREGOBJ& region)
{
    // m_nWordA and the background are not copied and keep their defaults.
    auto pInstance = std::make_unique<CMREGOBJ>();
    pInstance->m_strName = region.m_strName;
    pInstance->m_strSecond = region.m_strSecond;
    pInstance->m_nWordB = region.m_nWordB;
    pInstance->m_bInstance = 1;
    pInstance->m_nTop = region.m_nTop;
    pInstance->m_nBottom = region.m_nBottom;
    pInstance->m_pDoc = this;
    // An object belongs to the band whose name equals its m_strRegion; the copies keep template
    // order, and the instance owns them.
    for (const auto& pObject : m_objects) {
        if (pObject->m_strRegion != region.m_strName)
            continue;
        std::unique_ptr<CMDRAWOBJ> pCopy = pObject->Clone();
        pCopy->m_pDoc = this;
        pCopy->m_pBand = pInstance.get();
        pInstance->m_objects.push_back(std::move(pCopy));
    }
    return pInstance;
}

void CMRData::ResetFilling()
{
    // Page table back to one page without details ({0, -1}, first > last), page count 0 so
    // PageTotal gives 1, footer page -1 so no page draws it. Print settings and m_pUi are kept.
    m_pRH.reset();
    m_pPH.reset();
    m_pPF.reset();
    m_pRF.reset();
    m_details.clear();
    m_pageTable = {0, -1};
    m_nPageCount = 0;
    m_nPosition = 0;
    m_nReportFooterPage = -1;
    m_bReady = 0;
    m_fieldProblems.clear();
    m_numberOverflows.clear();
}

void CMRData::DrawPage(QPainter& dc, int nPage)
{
    if (!m_bReady)
        return;
    // Recorded for the objects drawn during this call.
    m_nDrawPage = nPage;
    // Page 0 puts the report header at the top margin and the page header below it: with a margin
    // of 50 and a header 200 high, the page header starts at 250.
    int y = ClampReportUnits(m_dTopMargin);
    if (nPage == 0 && m_pRH) {
        m_pRH->MoveTo(y);
        m_pRH->Draw(dc);
        y = ClampReportUnits(std::int64_t(y) + m_pRH->Height());
    }
    if (m_pPH) {
        m_pPH->MoveTo(y);
        m_pPH->Draw(dc);
    }
    // Page p needs table entries 2p and 2p + 1, so page 2 needs at least six entries; a page
    // beyond the table draws no details.
    if (2 * std::size_t(nPage) + 1 < m_pageTable.size()) {
        // Indexes are clamped to existing details, and first > last draws none. Details and the
        // report footer are drawn where they already lie, because DrawPage does not move them.
        int nFirst = std::max(m_pageTable[2 * nPage], 0);
        int nLast = std::min(m_pageTable[2 * nPage + 1], static_cast<int>(m_details.size()) - 1);
        for (int i = nFirst; i <= nLast; ++i)
            m_details[i]->Draw(dc);
    }
    if (m_pRF && m_nReportFooterPage == nPage)
        m_pRF->Draw(dc);
    if (m_pPF) {
        // The page footer is bottom-aligned: with 2970 - 50 = 2920 and a footer 150 high, its top
        // is at 2770.
        const int nBottom = ClampReportUnits(m_dPageHeight - m_dBottomMargin);
        m_pPF->MoveTo(ClampReportUnits(std::int64_t(nBottom) - m_pPF->Height()));
        m_pPF->Draw(dc);
    }
}
