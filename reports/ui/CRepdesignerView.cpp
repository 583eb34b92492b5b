/*
 * Draws one page of a report in a scroll area. The document, the page index and the zoom are set
 * from outside, and every setter ends by repainting the viewport. ContentSize turns the page plus
 * a desk border into pixels at the current zoom. UpdateScrollBars derives the scroll ranges from
 * that size and the viewport size. paintEvent maps report units to the screen through the scroll
 * offset, the zoom and the desk border, then lets the document draw the page itself.
 */
#include "CRepdesignerView.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QScrollBar>

#include "CMRData.h"

namespace {

constexpr int kDesk = 150;  // report units of desk left and above the page

}  // namespace

CRepdesignerView::CRepdesignerView(QWidget* pParent) : QAbstractScrollArea(pParent)
{
    // paintEvent fills the whole viewport itself, grey first, so no automatic background is
    // needed.
    viewport()->setAutoFillBackground(false);
}

void CRepdesignerView::SetDocument(CMRData* pData)
{
    m_pData = pData;
    // A page index from the previous report may lie past the last page of the new one.
    m_nPage = 0;
    UpdateScrollBars();
    viewport()->update();
}

void CRepdesignerView::SetPage(int nPage)
{
    int nLast = m_pData ? m_pData->PageTotal() - 1 : 0;
    m_nPage = std::clamp(nPage, 0, nLast);
    viewport()->update();
}

void CRepdesignerView::SetZoom(double dZoom)
{
    m_dZoom = std::clamp(dZoom, 0.05, 5.0);
    UpdateScrollBars();
    viewport()->update();
}

QSize CRepdesignerView::ContentSize() const
{
    if (!m_pData)
        return {};
    // The 300 is kDesk on both sides. With page width 2000 and zoom 0.35, (2000 + 300) * 0.35
    // gives 805 pixels, rounded up so the far edge of the desk stays reachable.
    return QSize(static_cast<int>(std::ceil((m_pData->m_dPageWidth + 300) * m_dZoom)),
                 static_cast<int>(std::ceil((m_pData->m_dPageHeight + 300) * m_dZoom)));
}

void CRepdesignerView::UpdateScrollBars()
{
    QSize content = ContentSize();
    QSize view = viewport()->size();
    // Scrolling stops exactly at the content's far edge: 805 pixels of content in a 600-pixel
    // viewport give a range of 0..205, and content smaller than the viewport gives 0..0.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
}

void CRepdesignerView::resizeEvent(QResizeEvent* pEvent)
{
    QAbstractScrollArea::resizeEvent(pEvent);
    // The ranges depend on the viewport size, so they are recomputed after every resize.
    UpdateScrollBars();
}

void CRepdesignerView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), QColor(128, 128, 128));
    if (!m_pData)
        return;
    // The scroll offset is in pixels, so it is applied before scaling; the desk border is in
    // report units, so it is applied after.
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    painter.scale(m_dZoom, m_dZoom);
    painter.translate(kDesk, kDesk);
    painter.fillRect(QRectF(0, 0, m_pData->m_dPageWidth, m_pData->m_dPageHeight), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    m_pData->DrawPage(painter, m_nPage);
}
