// How the objects of a region instance draw themselves on a page. The painter works in
// 0.1 mm with y growing downward from the page's top edge.
#include <cmath>
#include <cstring>

#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include "CMRData.h"

namespace {

QColor ColorOf(COLORREF cr)
{
    return QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF));
}

// A pen of a Windows pen style and a width in report units. Width 0 is one device pixel;
// wider pens draw solid whatever the style, as the printer drivers do.
QPen PenOf(std::int32_t nStyle, std::int32_t nWidth, COLORREF cr)
{
    QPen pen(ColorOf(cr));
    pen.setWidth(std::max(nWidth, 0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    Qt::PenStyle style = Qt::SolidLine;
    switch (nStyle) {
    case 1: style = Qt::DashLine; break;
    case 2: style = Qt::DotLine; break;
    case 3: style = Qt::DashDotLine; break;
    case 4: style = Qt::DashDotDotLine; break;
    case 5: style = Qt::NoPen; break;
    default: break;
    }
    if (nWidth > 1 && style != Qt::NoPen)
        style = Qt::SolidLine;
    pen.setStyle(style);
    return pen;
}

// The shrunken rectangle in which labels, text boxes and the picture placeholder draw text.
QRect TextRect(const CMDRAWOBJ& object)
{
    int nLeft = object.PageLeft() + 5;
    int nTop = object.PageTop() + 5;
    return QRect(nLeft, nTop, object.PageRight() - 5 - nLeft, object.PageBottom() - 5 - nTop);
}

int TextFlags(int nHAlign, int nVAlign)
{
    int nFlags = Qt::TextSingleLine;
    nFlags |= (nHAlign & 1) ? Qt::AlignHCenter : (nHAlign & 2) ? Qt::AlignRight : Qt::AlignLeft;
    nFlags |= (nVAlign & 4) ? Qt::AlignVCenter : (nVAlign & 8) ? Qt::AlignBottom : Qt::AlignTop;
    return nFlags;
}

std::uint32_t ReadLe32(const std::vector<std::uint8_t>& bytes, std::size_t nPos)
{
    return std::uint32_t(bytes[nPos]) | (std::uint32_t(bytes[nPos + 1]) << 8) | (std::uint32_t(bytes[nPos + 2]) << 16) |
           (std::uint32_t(bytes[nPos + 3]) << 24);
}

}  // namespace

int CMDRAWOBJ::PageLeft() const
{
    return ClampReportUnits(m_nLeft + (m_pDoc ? m_pDoc->m_dLeftMargin : 0.0));
}

int CMDRAWOBJ::PageRight() const
{
    return ClampReportUnits(m_nRight + (m_pDoc ? m_pDoc->m_dLeftMargin : 0.0));
}

int CMDRAWOBJ::PageTop() const
{
    return ClampReportUnits(std::int64_t(m_nTop) + (m_pBand ? m_pBand->m_nTop : 0));
}

int CMDRAWOBJ::PageBottom() const
{
    return ClampReportUnits(std::int64_t(m_nBottom) + (m_pBand ? m_pBand->m_nTop : 0));
}

void CMDRAWOBJ::DrawOutline(QPainter& dc) const
{
    const QPoint corners[] = {{PageLeft(), PageTop()},     {PageLeft(), PageBottom()}, {PageRight(), PageBottom()},
                              {PageRight(), PageTop()},    {PageLeft(), PageTop()}};
    dc.drawPolyline(corners, 5);
}

void CMLINE::DrawOutline(QPainter& dc) const
{
    if (m_nOrientation == 1)
        dc.drawLine(PageLeft(), PageTop(), PageRight(), PageTop());
    else
        dc.drawLine(PageLeft(), PageTop(), PageLeft(), PageBottom());
}

void CMLINE::Draw(QPainter& dc)
{
    if (!m_bVisible)
        return;
    dc.save();
    dc.setPen(PenOf(m_nPenStyle, m_nPenWidth, m_crColor));
    DrawOutline(dc);
    dc.restore();
}

void CMRECTANGLE::Draw(QPainter& dc)
{
    if (!m_bVisible)
        return;
    dc.save();
    if (m_bPicture == 0) {
        dc.setPen(PenOf(m_nPenStyle, m_nPenWidth, m_crColor));
        dc.setBrush(Qt::NoBrush);
        DrawOutline(dc);
    } else if (m_pDoc && m_pDoc->m_bShowPictures) {
        QImage image = m_pPicture ? ImageFromPackedDib(*m_pPicture) : m_image;
        if (!image.isNull())
            dc.drawImage(QRect(PageLeft(), PageTop(), PageRight() - PageLeft(), PageBottom() - PageTop()), image);
    } else {
        LOGFONT logFont = m_pDoc ? m_pDoc->m_defaultFont : DefaultLogFont();
        CMLABEL placeholder;
        placeholder.m_logFont = logFont;
        dc.setFont(placeholder.PageFont());
        dc.setPen(ColorOf(m_crColor));
        dc.drawText(TextRect(*this), TextFlags(1, 4), QStringLiteral("BMP"));
    }
    dc.restore();
}

QFont CMTextObject::PageFont() const
{
    QFont font(QString::fromStdString(m_logFont.FaceName()));
    // The font size is in tenths of a point; the page unit is 0.1 mm.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(m_nFontSize * 25.4 / 72.0))));
    if (m_logFont.lfWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(m_logFont.lfWeight, 1, 1000)));
    font.setItalic(m_logFont.lfItalic != 0);
    font.setUnderline(m_logFont.lfUnderline != 0);
    font.setStrikeOut(m_logFont.lfStrikeOut != 0);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void CMTextObject::Draw(QPainter& dc)
{
    if (!m_bVisible)
        return;
    PrepareText();
    QRect rect = TextRect(*this);
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    dc.save();
    dc.fillRect(rect, ColorOf(m_pBand ? m_pBand->m_crBackground : 0xFFFFFF));
    const QFont font = PageFont();
    dc.setFont(font);
    dc.setPen(ColorOf(m_crColor));
    const int nFlags = TextFlags(m_nHAlign, m_nVAlign);
    const QFontMetricsF metrics(font, dc.device());
    QString strWhole = QString::fromStdString(m_strText + " ");
    // A figure is never shown cut: what does not fit on this device shows the overflow mark.
    if (m_bFigure && metrics.horizontalAdvance(strWhole) > rect.width())
        strWhole = QString::fromLatin1(kOverflowMark) + QLatin1Char(' ');
    dc.drawText(rect, nFlags, VisibleText(strWhole, font, metrics, rect.width(), nFlags));
    dc.restore();
}

bool CMTextObject::TextFits(const std::string& strText) const
{
    const std::int64_t nWidth = std::int64_t(m_nRight) - m_nLeft - 10;
    if (nWidth <= 0)
        return false;
    const QFontMetricsF metrics(PageFont());
    return metrics.horizontalAdvance(QString::fromStdString(strText + " ")) <= double(nWidth);
}

QString VisibleText(const QString& strText, const QFont& font, const QFontMetricsF& metrics, double dWidth, int nFlags)
{
    if (dWidth <= 0)
        return {};
    // No character of a text font is narrower than a tenth of its size, so a box never
    // shows more characters than this; the rest is not even measured.
    const double dNarrowest = std::max(1.0, font.pixelSize() / 10.0);
    const qsizetype nBound = static_cast<qsizetype>(std::min<double>(dWidth / dNarrowest + 2.0, double(strText.size())));
    const bool bRight = (nFlags & Qt::AlignRight) != 0;
    const bool bCentre = (nFlags & Qt::AlignHCenter) != 0;
    // The part of the text that can be shown: the head of a left-aligned text, the tail of
    // a right-aligned one, the middle of a centred one.
    auto part = [&](qsizetype nLength) {
        if (bRight)
            return strText.right(nLength);
        if (bCentre)
            return strText.mid((strText.size() - nLength) / 2, nLength);
        return strText.left(nLength);
    };
    QString strPart = part(nBound);
    if (metrics.horizontalAdvance(strPart) <= dWidth)
        return strPart;
    // The shortest part that reaches the edge of the box: it keeps the character the edge
    // cuts through, so the page looks as with the whole text clipped.
    qsizetype nLow = 0;
    qsizetype nHigh = nBound;
    while (nLow < nHigh) {
        const qsizetype nMid = nLow + (nHigh - nLow) / 2;
        if (metrics.horizontalAdvance(part(nMid)) >= dWidth)
            nHigh = nMid;
        else
            nLow = nMid + 1;
    }
    // Never split a surrogate pair at the cut.
    if (nLow > 0 && nLow < strText.size()) {
        if (bRight ? strText[strText.size() - nLow].isLowSurrogate() : (!bCentre && strText[nLow - 1].isHighSurrogate()))
            ++nLow;
    }
    return part(nLow);
}

void CMTEXTBOX::PrepareText()
{
    if (!m_pDoc)
        return;
    if (m_nSpecial == kPageNumber)
        m_strText = std::to_string(m_pDoc->m_nDrawPage + 1);
    else if (m_nSpecial == kPageCount)
        m_strText = std::to_string(m_pDoc->PageTotal());
}

void CMREGOBJ::Draw(QPainter& dc)
{
    for (const auto& pObject : m_objects)
        pObject->Draw(dc);
}

QImage ImageFromPackedDib(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 12)
        return {};
    std::uint32_t nHeaderSize = ReadLe32(bytes, 0);
    std::uint32_t nColors = 0;
    std::uint32_t nEntrySize = 4;
    std::uint32_t nMasks = 0;
    if (nHeaderSize == 12) {  // the old core header: 16-bit sizes, three-byte colour entries
        int nBitCount = bytes[10] | (bytes[11] << 8);
        nColors = nBitCount <= 8 ? 1u << nBitCount : 0;
        nEntrySize = 3;
    } else {
        if (nHeaderSize < 40 || bytes.size() < 40)
            return {};
        int nBitCount = bytes[14] | (bytes[15] << 8);
        std::uint32_t nCompression = ReadLe32(bytes, 16);
        std::uint32_t nClrUsed = ReadLe32(bytes, 32);
        nColors = nClrUsed != 0 ? nClrUsed : (nBitCount <= 8 ? 1u << nBitCount : 0);
        if (nHeaderSize == 40 && nBitCount > 8 && nCompression == 3)  // bit-field masks follow the header
            nMasks = 12;
    }
    // A file header in front makes the packed bitmap a BMP file.
    std::uint64_t nOffBits = 14 + std::uint64_t(nHeaderSize) + std::uint64_t(nColors) * nEntrySize + nMasks;
    std::uint64_t nFileSize = 14 + bytes.size();
    if (nOffBits > nFileSize)
        return {};
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    for (int i = 0; i < 4; ++i) {
        file[2 + i] = static_cast<char>((nFileSize >> (8 * i)) & 0xFF);
        file[10 + i] = static_cast<char>((nOffBits >> (8 * i)) & 0xFF);
    }
    file.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    return QImage::fromData(file, "BMP");
}
