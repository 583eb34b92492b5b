#pragma once

#include <QAbstractScrollArea>

class CMRData;

// Shows one page of a report on screen: the page on a grey desk with 15 mm around it,
// scrolled over a size of page width + 300 by page height + 300 report units. Draws the
// page composition of the report (nothing before the report is ready). The program has no
// template designer; this is the view's display part only.
class CRepdesignerView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CRepdesignerView(QWidget* pParent = nullptr);

    // The report shown (not owned); null shows an empty desk.
    void SetDocument(CMRData* pData);
    // The page being drawn, from 0, clipped to the report's pages.
    void SetPage(int nPage);
    int Page() const { return m_nPage; }
    // Screen pixels per 0.1 mm.
    void SetZoom(double dZoom);
    double Zoom() const { return m_dZoom; }
    // Size of the whole scrolled area in pixels.
    QSize ContentSize() const;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void UpdateScrollBars();

    CMRData* m_pData = nullptr;
    int m_nPage = 0;
    double m_dZoom = 0.35;
};
