/*
 * Frames a CMGrid: it lays out the grid window, the row-marker column at the left and the two
 * scroll bars inside the frame's border, and keeps the bars in step with the grid.
 * UpdateScrollBars is the one place that pushes grid state into the bars, guarded by m_bUpdating.
 * User scrolling comes back through valueChanged into OnVerticalScroll and OnHorizontalScroll,
 * which set the grid's first row and horizontal position. Resizing lays everything out again, the
 * wheel drives the vertical bar, and left clicks on the marker column reach the grid as
 * MarkerClicked.
 */
#include "CMGridFrm.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include "CMGrid.h"
#include "ResourceIds.h"

CMGridFrm::CMGridFrm(CMGrid* pGrid, QWidget* pParent)
    : QFrame(pParent), m_pGrid(pGrid), m_pVertical(new QScrollBar(Qt::Vertical, this)),
      m_pHorizontal(new QScrollBar(Qt::Horizontal, this))
{
    setObjectName(ControlName(IDC_GRID_FRAME));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    m_pVertical->setSingleStep(1);
    // The vertical bar counts rows, so one arrow click moves one row. The horizontal bar counts
    // pixels of HorizontalPos: 10 per arrow click and 30 per page.
    m_pHorizontal->setSingleStep(10);
    m_pHorizontal->setPageStep(30);
    connect(m_pVertical, &QScrollBar::valueChanged, this, &CMGridFrm::OnVerticalScroll);
    connect(m_pHorizontal, &QScrollBar::valueChanged, this, &CMGridFrm::OnHorizontalScroll);
}

void CMGridFrm::LayoutChildren()
{
    const QRect inner = contentsRect();
    const int nBarWidth = m_pVertical->sizeHint().width();
    const int nBarHeight = m_pHorizontal->sizeHint().height();
    const int nMarker = m_pGrid->m_nMarkerWidth;
    // Which bars are needed depends on the space the other leaves.
    const int nRows = m_pGrid->Model().RowCount();
    const int nTotalWidth = m_pGrid->Model().TotalColumnWidth();
    bool bVertical = false;
    bool bHorizontal = false;
    // Two passes: the first assumes no bars, the second uses the bars the first found. Example:
    // inner height 200, 18-pixel header and rows, a 17-pixel horizontal bar. Without that bar 10
    // rows fit ((200-18)/18 = 10), with it only 9 ((183-18)/18 = 9). So a 10-row table that is too
    // wide gets both bars in the second pass.
    for (int i = 0; i < 2; ++i) {
        const int nWidth = inner.width() - nMarker - (bVertical ? nBarWidth : 0);
        const int nHeight = inner.height() - (bHorizontal ? nBarHeight : 0);
        const int nVisible = std::max(0, (nHeight - m_pGrid->m_nHeaderHeight) / m_pGrid->m_nRowHeight);
        bVertical = nRows > nVisible;
        bHorizontal = nTotalWidth > nWidth;
    }
    const int nGridWidth = std::max(0, inner.width() - nMarker - (bVertical ? nBarWidth : 0));
    const int nGridHeight = std::max(0, inner.height() - (bHorizontal ? nBarHeight : 0));
    // The grid sits right of the marker column and starts at the frame's top, so the header on the
    // grid's top lines up with the corner painted in paintEvent.
    m_pGrid->setGeometry(inner.left() + nMarker, inner.top(), nGridWidth, nGridHeight);
    m_pVertical->setVisible(bVertical);
    m_pHorizontal->setVisible(bHorizontal);
    if (bVertical)
        m_pVertical->setGeometry(inner.left() + nMarker + nGridWidth, inner.top(), nBarWidth, nGridHeight);
    if (bHorizontal)
        m_pHorizontal->setGeometry(inner.left(), inner.top() + nGridHeight, inner.width() - (bVertical ? nBarWidth : 0),
                                   nBarHeight);
}

void CMGridFrm::UpdateScrollBars()
{
    // The guard keeps the setValue calls below from coming back as user scrolls. Layout runs first
    // so the grid has its new geometry before its ranges are read.
    m_bUpdating = true;
    LayoutChildren();
    m_pVertical->setRange(0, m_pGrid->VerticalRange());
    // A page is one screen of rows, at least 1 so that the page step never becomes zero when no
    // full row fits.
    m_pVertical->setPageStep(std::max(1, m_pGrid->VisibleRows()));
    m_pVertical->setValue(m_pGrid->FirstVisibleRow());
    m_pHorizontal->setRange(0, m_pGrid->HorizontalRange());
    m_pHorizontal->setValue(m_pGrid->HorizontalPos());
    m_bUpdating = false;
    update();
}

void CMGridFrm::OnVerticalScroll(int nValue)
{
    // Skips echoes of UpdateScrollBars and values the grid already shows.
    if (m_bUpdating || nValue == m_pGrid->FirstVisibleRow())
        return;
    // An editor holding an invalid value refuses the scroll (it reports the value).
    if (m_pGrid->IsEditing() && m_pGrid->IsContentInvalid()) {
        // Puts the bar back to the grid's row under the guard, so the reset is not itself taken as
        // a scroll.
        m_bUpdating = true;
        m_pVertical->setValue(m_pGrid->FirstVisibleRow());
        m_bUpdating = false;
        return;
    }
    m_pGrid->SetFirstVisibleRow(nValue);
}

void CMGridFrm::OnHorizontalScroll(int nValue)
{
    if (!m_bUpdating)
        m_pGrid->SetHorizontalPos(nValue);
}

void CMGridFrm::resizeEvent(QResizeEvent* pEvent)
{
    QFrame::resizeEvent(pEvent);
    UpdateScrollBars();
}

void CMGridFrm::wheelEvent(QWheelEvent* pEvent)
{
    // Wheel input anywhere over the frame, marker column included, goes to the vertical bar, which
    // turns it into row steps through valueChanged.
    QCoreApplication::sendEvent(m_pVertical, pEvent);
}

void CMGridFrm::paintEvent(QPaintEvent* pEvent)
{
    QFrame::paintEvent(pEvent);
    QPainter painter(this);
    const QRect inner = contentsRect();
    const int nMarker = m_pGrid->m_nMarkerWidth;
    const int nRowHeight = m_pGrid->m_nRowHeight;
    const int nTop = inner.top() + m_pGrid->m_nHeaderHeight;
    const CMGridModel& model = m_pGrid->Model();
    const int nFirst = m_pGrid->FirstVisibleRow();
    // One row past the visible count, so a partly shown last row still gets its marker, but never
    // past the last row.
    const int nLast = std::min(model.RowCount(), nFirst + m_pGrid->VisibleRows() + 1);
    // The corner beside the header.
    painter.fillRect(QRect(inner.left(), inner.top(), nMarker, m_pGrid->m_nHeaderHeight), palette().button());
    for (int r = nFirst; r < nLast; ++r) {
        const QRect button(inner.left(), nTop + (r - nFirst) * nRowHeight, nMarker, nRowHeight);
        // Stops at the grid's bottom, so no marker is drawn beside the horizontal bar.
        if (button.top() >= m_pGrid->geometry().bottom())
            break;
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = button;
        option.state |= QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
        // In marking mode each marked row gets a tick through three points placed at fractions of
        // its button, and no arrow is drawn. Otherwise only the current row gets the arrow.
        if (model.m_bMarking) {
            MGridRow record;
            if (model.GetRowRecord(r, record) && record.m_nMarked) {
                const double w = button.width();
                const double h = button.height();
                painter.setPen(QPen(Qt::black, 2));
                const QPointF points[3] = {{button.left() + 0.1 * w, button.top() + 0.4 * h},
                                           {button.left() + 0.3 * w, button.top() + 0.7 * h},
                                           {button.left() + 0.8 * w, button.top() + 0.2 * h}};
                painter.drawPolyline(points, 3);
            }
        } else if (r == model.GetCurSel()) {
            // A right-pointing arrow.
            const int cx = button.center().x();
            const int cy = button.center().y();
            const QPoint arrow[3] = {{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}};
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawPolygon(arrow, 3);
        }
    }
}

void CMGridFrm::mousePressEvent(QMouseEvent* pEvent)
{
    const QRect inner = contentsRect();
    const int x = pEvent->position().toPoint().x() - inner.left();
    // Coordinates are relative to the first row under the header. With 18-pixel rows, y = 40 falls
    // in row FirstVisibleRow() + 2. Clicks in the corner beside the header (y < 0) and below the
    // last row are ignored.
    const int y = pEvent->position().toPoint().y() - inner.top() - m_pGrid->m_nHeaderHeight;
    if (pEvent->button() == Qt::LeftButton && x >= 0 && x < m_pGrid->m_nMarkerWidth && y >= 0) {
        const int nRow = m_pGrid->FirstVisibleRow() + y / m_pGrid->m_nRowHeight;
        if (nRow < m_pGrid->Model().RowCount())
            m_pGrid->MarkerClicked(nRow);
    }
    QFrame::mousePressEvent(pEvent);
}
