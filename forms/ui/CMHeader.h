#pragma once

#include <QWidget>

class CMGrid;

// The column header over the top of a grid: one raised cell per column with its title,
// resizing by dragging near an item's right edge, click and double-click notifications.
// Items and widths are the grid's columns (item 0 is column 1).
class CMHeader : public QWidget {
    Q_OBJECT
public:
    explicit CMHeader(CMGrid* pGrid);

    // The column whose right edge is within 10 pixels of x (0: none).
    int ResizeColumnAt(int x) const;
    int PressedColumn() const { return m_nPressed; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    int ItemLeft(int nColumn) const;
    int NewWidthAt(int x) const;

    CMGrid* m_pGrid;
    int m_nPressed = 0;       // the pressed item's column (0: none)
    int m_nResizing = 0;      // the column being resized (0: none)
    int m_nTrackingX = -1;
};

// Cuts a text with "..." at its end so that it fits nWidth pixels: characters are removed
// from the end until text plus "..." fits.
QString CutWithEllipsis(const QString& strText, const class QFontMetrics& metrics, int nWidth);
