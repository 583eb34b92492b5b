/*
 * Paints the column header of a grid and turns mouse input on it into column resizing, clicks and
 * double-clicks. The header is a child of the grid, so its x coordinates are the grid's, and
 * ItemLeft takes each item's left from the grid's CellRect. A press either starts a resize near an
 * item's right edge or presses an item. Moves then update the tracking line, which is also passed
 * to the grid. The release stores the new width in the model or reports a click. CutWithEllipsis
 * fits single-line titles into their items.
 */
#include "CMHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>

#include "CMGrid.h"

QString CutWithEllipsis(const QString& strText, const QFontMetrics& metrics, int nWidth)
{
    // Fast path: if every character at the font's widest advance fits, the text fits, and nothing
    // has to be measured.
    if (strText.size() * metrics.maxWidth() <= nWidth || metrics.horizontalAdvance(strText) <= nWidth)
        return strText;
    const QString strDots = QStringLiteral("...");
    // The longest start of the text that fits together with the dots.
    qsizetype nLow = 0;
    qsizetype nHigh = strText.size();
    while (nLow < nHigh) {
        const qsizetype nMid = (nLow + nHigh + 1) / 2;
        if (metrics.horizontalAdvance(strText.left(nMid) + strDots) <= nWidth)
            nLow = nMid;
        else
            nHigh = nMid - 1;
    }
    return strText.left(nLow) + strDots;
}

CMHeader::CMHeader(CMGrid* pGrid) : QWidget(pGrid), m_pGrid(pGrid)
{
    setObjectName(QStringLiteral("grid_header"));
    setMouseTracking(true);
}

int CMHeader::ItemLeft(int nColumn) const
{
    return m_pGrid->CellRect(m_pGrid->FirstVisibleRow(), nColumn).left();
}

int CMHeader::ResizeColumnAt(int x) const
{
    const CMGridModel& model = m_pGrid->Model();
    const int nFrozenWidth = m_pGrid->FrozenWidth();
    // Scans from the last column down and skips zero-width (hidden) columns. The hit zone is the
    // 10 pixels ending at the right edge: an edge at 150 is hit by x from 141 to 150.
    for (int c = model.ColumnCount(); c >= 1; --c) {
        const int nWidth = model.GetColumn(c)->m_nWidth;
        if (nWidth == 0)
            continue;
        const int nRight = ItemLeft(c) + nWidth;
        if (c > model.FrozenColumns() && nRight <= nFrozenWidth)
            continue;  // hidden under the frozen columns
        if (x <= nRight && x > nRight - 10)
            return c;
    }
    return 0;
}

int CMHeader::NewWidthAt(int x) const
{
    // x is the wanted right edge. The width is never below m_nMinColumnWidth (30 by default)
    // before the frozen-area cap.
    int nWidth = std::max(x - ItemLeft(m_nResizing), m_pGrid->m_nMinColumnWidth);
    const CMGridModel& model = m_pGrid->Model();
    if (m_nResizing <= model.FrozenColumns()) {
        // The frozen area must leave at least 20 pixels of the client.
        const int nOthers = m_pGrid->FrozenWidth() - model.GetColumn(m_nResizing)->m_nWidth;
        // Example: with a grid 400 wide and other frozen columns 200 wide, the column is capped at
        // 180. The cap comes after the minimum, so it can push the width below the minimum, down
        // to 0.
        nWidth = std::min(nWidth, m_pGrid->width() - 20 - nOthers);
        nWidth = std::max(nWidth, 0);
    }
    return nWidth;
}

void CMHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    const CMGridModel& model = m_pGrid->Model();
    const int nFrozen = model.FrozenColumns();
    const int nFrozenWidth = m_pGrid->FrozenWidth();
    auto paintItem = [&](int c) {
        const MGridColumn& column = *model.GetColumn(c);
        if (column.m_nWidth == 0)
            return;
        const QRect item(ItemLeft(c), 0, column.m_nWidth, height());
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = item;
        option.state |= c == m_nPressed ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, this);
        // A background of 0 keeps the style's own section background.
        if (column.m_crHeaderBack != 0)
            painter.fillRect(item.adjusted(1, 1, -1, -1), ToQColor(column.m_crHeaderBack));
        painter.setPen(ToQColor(column.m_crHeaderText));
        const QString strTitle = QString::fromStdString(column.m_strTitle);
        const QRect textRect = item.adjusted(3, 0, -3, 0);
        // A title containing '\r' is drawn on several lines: '\n' is dropped, each '\r' breaks a
        // line, and the text is word-wrapped from the top left. Other titles are centred on one
        // line and cut with dots.
        if (strTitle.contains(QLatin1Char('\r'))) {
            QString strWrapped = strTitle;
            strWrapped.remove(QLatin1Char('\n'));
            strWrapped.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, strWrapped);
        } else {
            painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                             CutWithEllipsis(strTitle, painter.fontMetrics(), textRect.width()));
        }
    };
    // Scrolled columns are painted first, clipped to the right of the frozen area. The frozen
    // columns are then painted unclipped over them, so a column scrolled under the frozen area
    // never shows through.
    painter.save();
    painter.setClipRect(QRect(nFrozenWidth, 0, width() - nFrozenWidth, height()));
    for (int c = nFrozen + 1; c <= model.ColumnCount(); ++c)
        paintItem(c);
    painter.restore();
    for (int c = 1; c <= nFrozen; ++c)
        paintItem(c);
    if (m_nTrackingX >= 0) {
        // XOR drawing keeps the line visible on any background.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(Qt::white);
        painter.drawLine(m_nTrackingX, 0, m_nTrackingX, height());
    }
}

void CMHeader::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    const int x = pEvent->position().toPoint().x();
    // The resize zone wins over pressing the item it lies in.
    m_nResizing = ResizeColumnAt(x);
    if (m_nResizing > 0) {
        m_nTrackingX = x;
        m_pGrid->SetTrackingLine(x);
    } else {
        m_nPressed = m_pGrid->ColumnAt(x);
    }
    update();
}

void CMHeader::mouseMoveEvent(QMouseEvent* pEvent)
{
    const int x = pEvent->position().toPoint().x();
    if (m_nResizing > 0) {
        // The line follows the right edge the column would get, with NewWidthAt's limits applied,
        // not the raw mouse x.
        m_nTrackingX = ItemLeft(m_nResizing) + NewWidthAt(x);
        m_pGrid->SetTrackingLine(m_nTrackingX);
        update();
        return;
    }
    setCursor(ResizeColumnAt(x) > 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void CMHeader::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    const int x = pEvent->position().toPoint().x();
    if (m_nResizing > 0) {
        const int nColumn = m_nResizing;
        const int nWidth = NewWidthAt(x);
        m_nResizing = 0;
        m_nTrackingX = -1;
        m_pGrid->SetTrackingLine(-1);
        m_pGrid->Model().SetColumnWidth(nColumn, nWidth);
    } else if (m_nPressed > 0) {
        const int nColumn = m_nPressed;
        m_nPressed = 0;
        // A click is reported only when the button is released over the same column it was pressed
        // on; dragging off cancels it.
        if (m_pGrid->ColumnAt(x) == nColumn)
            m_pGrid->HeaderClicked(nColumn);
    }
    update();
}

void CMHeader::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    const int x = pEvent->position().toPoint().x();
    // Double-clicks in a resize zone are ignored; elsewhere the item loses its pressed look and
    // the column goes to the grid.
    if (ResizeColumnAt(x) > 0)
        return;
    const int nColumn = m_pGrid->ColumnAt(x);
    m_nPressed = 0;
    if (nColumn > 0)
        m_pGrid->HeaderDoubleClicked(nColumn);
    update();
}
