/*
 * Sends a filled report to the default printer, either directly or after the print preview. It
 * also asks for print settings and reports the printable page size. Each path that prints first
 * checks that some printer is installed and shows the no-printer message otherwise. Page ranges
 * are kept within 1 and the report's page total before they reach the printer.
 */
#include "CMPrinterOutput.h"

#include <algorithm>

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "CMPreviewView.h"
#include "CMRData.h"
#include "CMReportPainter.h"
#include "UserInteraction.h"

bool CMPrinterOutput::HasPrinter() const
{
    return !QPrinterInfo::availablePrinters().isEmpty();
}

void CMPrinterOutput::ApplySettings(QPrinter& printer, const CMRData& data)
{
    printer.setPageOrientation(data.m_nOrientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(std::max(data.m_nCopies, 1));
    // The last page is kept within 1 to PageTotal, and the first page within 1 to that last page.
    // With 5 pages, a print-from of 7 and a print-to of 9 become 5 to 5.
    int nTo = std::clamp(data.m_nPrintTo, 1, data.PageTotal());
    printer.setFromTo(std::clamp(data.m_nPrintFrom, 1, nTo), nTo);
}

bool CMPrinterOutput::AskPrintSettings(CMRData& data)
{
    if (!HasPrinter()) {
        m_ui.ShowMessage(theNoPrinterMessage, theReportCaption, UserInteraction::Icon::Exclamation);
        return false;
    }
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    // The upper bound of 65000 lets the dialog accept any page numbers here, since the report's
    // page count is not used.
    printer.setFromTo(1, 65000);
    QPrintDialog dialog(&printer, m_pParent);
    dialog.setMinMax(1, 65000);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The report's range is changed only when a page range was chosen. A reversed range is
    // narrowed to a single page: from 8 to 3 becomes 3 to 3.
    if (printer.printRange() == QPrinter::PageRange) {
        data.m_nPrintTo = printer.toPage();
        data.m_nPrintFrom = std::min(printer.fromPage(), printer.toPage());
    }
    return true;
}

std::optional<std::pair<double, double>> CMPrinterOutput::PrintablePageSize(const CMRData& data)
{
    // Without a printer the report is laid out on its template's page in its orientation, so a
    // landscape report is not previewed cut to an upright page.
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!HasPrinter() || info.isNull())
        return TemplatePageSize(data);
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setPageOrientation(data.m_nOrientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    QRectF rect = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    if (rect.isEmpty())
        return std::nullopt;
    // The paint rectangle in millimetres is scaled by ten into tenths of a millimetre, so 190 by
    // 277 mm gives 1900 by 2770.
    return std::make_pair(rect.width() * 10.0, rect.height() * 10.0);
}

bool CMPrinterOutput::Output(CMRData& data, bool bPreview)
{
    if (!bPreview)
        return PrintReport(data);
    CMPreviewView preview(data, m_pParent);
    preview.exec();
    // Closing the preview without Print is not a failure, so true is returned without printing.
    if (!preview.PrintRequested())
        return true;
    return PrintReport(data);
}

bool CMPrinterOutput::PrintReport(CMRData& data)
{
    if (!HasPrinter()) {
        m_ui.ShowMessage(theNoPrinterMessage, theReportCaption, UserInteraction::Icon::Exclamation);
        return false;
    }
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    ApplySettings(printer, data);
    // Without the dialog the pages of the report's print settings are printed; the dialog
    // offers them as its range and prints all pages unless a range is chosen.
    int nFrom = data.m_nPrintFrom;
    int nTo = data.m_nPrintTo;
    if (data.m_bAskPrinter) {
        QPrintDialog dialog(&printer, m_pParent);
        dialog.setMinMax(1, data.PageTotal());
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        bool bRange = printer.printRange() == QPrinter::PageRange;
        // Choosing All in the dialog prints pages 1 to PageTotal, whatever the report's own print
        // range holds.
        nFrom = bRange ? printer.fromPage() : 1;
        nTo = bRange ? printer.toPage() : data.PageTotal();
    }
    // A failed paint becomes a message naming the printer, and false tells the caller nothing was
    // printed.
    if (!PaintReportPages(printer, printer.resolution(), data, nFrom, nTo)) {
        m_ui.ShowMessage("The report could not be sent to the printer " + printer.printerName().toStdString() + ".",
                         theReportCaption, UserInteraction::Icon::Exclamation);
        return false;
    }
    return true;
}
