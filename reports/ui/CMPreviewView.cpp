/*
 * Shows a filled report as a modal print preview before printing. The constructor sets up a
 * high-resolution printer with the report's page layout and a preview widget that draws every page
 * through PaintReportPages. It also wires the page, zoom, Print and Close buttons. Print only sets
 * a flag and accepts the dialog, so the caller checks PrintRequested after exec to decide whether
 * to print. The page label is refreshed both when the preview rebuilds and after each page step.
 */
#include "CMPreviewView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "CMRData.h"
#include "CMReportPainter.h"

namespace {

// Turning off auto-default keeps Enter from pressing whichever button has focus. The object name
// lets each button be found by name.
QPushButton* AddButton(QHBoxLayout* pLayout, const QString& strText, const char* pszName)
{
    auto* pButton = new QPushButton(strText);
    pButton->setObjectName(QLatin1String(pszName));
    pButton->setAutoDefault(false);
    pLayout->addWidget(pButton);
    return pButton;
}

}  // namespace

CMPreviewView::CMPreviewView(CMRData& data, QWidget* pParent)
    : QDialog(pParent), m_data(data), m_pPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setWindowTitle(tr("Print Preview"));
    // The preview paper is the report's page, drawn from its top-left corner.
    m_pPrinter->setFullPage(true);
    // The paper takes its size, orientation and margins from the report's own page layout rather
    // than from a printer's settings.
    m_pPrinter->setPageLayout(ReportPageLayout(data));

    auto* pButtons = new QHBoxLayout;
    QPushButton* pPrint = AddButton(pButtons, tr("&Print..."), "print");
    QPushButton* pPrevious = AddButton(pButtons, tr("&Prev Page"), "previousPage");
    QPushButton* pNext = AddButton(pButtons, tr("&Next Page"), "nextPage");
    m_pPageLabel = new QLabel;
    m_pPageLabel->setObjectName(QStringLiteral("pageNumber"));
    pButtons->addWidget(m_pPageLabel);
    QPushButton* pZoomIn = AddButton(pButtons, tr("Zoom &In"), "zoomIn");
    QPushButton* pZoomOut = AddButton(pButtons, tr("Zoom &Out"), "zoomOut");
    pButtons->addStretch();
    QPushButton* pClose = AddButton(pButtons, tr("&Close"), "close");

    m_pPreview = new QPrintPreviewWidget(m_pPrinter.get());
    m_pPreview->setObjectName(QStringLiteral("preview"));
    m_pPreview->setViewMode(QPrintPreviewWidget::SinglePageView);
    m_pPreview->setZoomMode(QPrintPreviewWidget::FitInView);
    // The preview asks for pages whenever it rebuilds. Every page from 1 to PageTotal is drawn, so
    // the preview ignores the report's print range.
    connect(m_pPreview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* pPrinter) {
        PaintReportPages(*pPrinter, pPrinter->resolution(), m_data, 1, m_data.PageTotal());
    });
    // The label is refreshed after each rebuild, when the page count may have changed.
    connect(m_pPreview, &QPrintPreviewWidget::previewChanged, this, &CMPreviewView::ShowPageNumber);

    connect(pPrint, &QPushButton::clicked, this, &CMPreviewView::OnPrint);
    connect(pClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(pPrevious, &QPushButton::clicked, this, [this] {
        // Stepping pages does not go through previewChanged, so the label is refreshed here.
        m_pPreview->setCurrentPage(m_pPreview->currentPage() - 1);
        ShowPageNumber();
    });
    connect(pNext, &QPushButton::clicked, this, [this] {
        m_pPreview->setCurrentPage(m_pPreview->currentPage() + 1);
        ShowPageNumber();
    });
    // Using the preview widget as the context object ties these connections to its lifetime.
    connect(pZoomIn, &QPushButton::clicked, m_pPreview, [this] { m_pPreview->zoomIn(); });
    connect(pZoomOut, &QPushButton::clicked, m_pPreview, [this] { m_pPreview->zoomOut(); });

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pButtons);
    pLayout->addWidget(m_pPreview, 1);
    resize(900, 1000);
}

CMPreviewView::~CMPreviewView() = default;

void CMPreviewView::OnPrint()
{
    // The flag must be set before accept, because the caller reads PrintRequested only after exec
    // returns. Close rejects the dialog and leaves the flag false.
    m_bPrintRequested = true;
    accept();
}

void CMPreviewView::ShowPageNumber()
{
    // For example, the second page of a five-page report shows as "Page 2 of 5".
    m_pPageLabel->setText(tr("Page %1 of %2").arg(m_pPreview->currentPage()).arg(m_pPreview->pageCount()));
}
