/*
 * Turns a template's page size, given in 0.1 mm, into the page used for output, and draws the
 * pages of a filled report on a paged device. Each page is drawn in report units, scaled to device
 * pixels.
 */
#include "CMReportPainter.h"

#include <algorithm>

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include "CMRData.h"

std::pair<double, double> TemplatePageSize(const CMRData& data)
{
    double dWidth = data.m_dPageWidth;
    double dHeight = data.m_dPageHeight;
    // Example: a 2100 x 2970 template with orientation 1 becomes 2970 x 2100; a template that is
    // already wider is left as it is.
    if (data.m_nOrientation == 1 && dWidth < dHeight)
        std::swap(dWidth, dHeight);
    return std::make_pair(dWidth, dHeight);
}

QPageLayout ReportPageLayout(const CMRData& data)
{
    // Page sizes are defined upright; a wide page is an upright one turned to landscape.
    bool bLandscape = data.m_dPageWidth > data.m_dPageHeight;
    QSizeF size(data.m_dPageWidth / 10.0, data.m_dPageHeight / 10.0);
    // ExactMatch keeps a custom size instead of snapping it to a nearby standard one. Example:
    // 2970 x 2100 gives an upright 210 x 297 mm page, turned to landscape.
    QPageSize pageSize(bLandscape ? size.transposed() : size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(pageSize, bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

bool PaintReportPages(QPagedPaintDevice& device, int nResolution, CMRData& data, int nFrom, int nTo)
{
    nFrom = std::max(nFrom, 1);
    // When the clipped range is empty (nFrom > nTo), no page is drawn, but the painter still
    // begins and ends.
    nTo = std::min(nTo, data.PageTotal());
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Example: at 600 dpi this is 600 / 254 ≈ 2.362, so a 2100-unit page width covers about 4961
    // pixels.
    const double dScale = nResolution / 254.0;  // device pixels per 0.1 mm
    for (int nPage = nFrom; nPage <= nTo; ++nPage) {
        if (nPage > nFrom)
            device.newPage();
        // The save and restore pair keeps the scale from compounding from one page to the next.
        painter.save();
        painter.scale(dScale, dScale);
        data.DrawPage(painter, nPage - 1);
        painter.restore();
    }
    return painter.end();
}
