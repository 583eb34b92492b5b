#pragma once

#include <QFrame>

class CMGrid;
class QScrollBar;

// The scrolling frame of a grid: a bordered child of the form that carries the scroll bars
// and the narrow row-marker column at the left, with the grid window beside it.
class CMGridFrm : public QFrame {
    Q_OBJECT
public:
    CMGridFrm(CMGrid* pGrid, QWidget* pParent);

    // Recomputes the scroll ranges and places the grid and the scroll bars.
    void UpdateScrollBars();
    QScrollBar* VerticalBar() const { return m_pVertical; }
    QScrollBar* HorizontalBar() const { return m_pHorizontal; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;

private:
    void LayoutChildren();
    void OnVerticalScroll(int nValue);
    void OnHorizontalScroll(int nValue);

    CMGrid* m_pGrid;
    QScrollBar* m_pVertical;
    QScrollBar* m_pHorizontal;
    bool m_bUpdating = false;
};
