/*
 * Puts a ready report into a PDF file with no dialog. Print settings are always accepted, the page
 * size comes from the template, and Output writes pages 1 to PageTotal through WriteReportPdf,
 * which draws into memory and writes the file whole.
 */
#include "CMPdfOutput.h"

#include <algorithm>

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>

#include "CMRData.h"
#include "CMReportPainter.h"
#include "OutputFile.h"
#include "UserInteraction.h"

bool CMPdfOutput::AskPrintSettings(CMRData&)
{
    return true;
}

std::optional<std::pair<double, double>> CMPdfOutput::PrintablePageSize(const CMRData& data)
{
    return TemplatePageSize(data);
}

bool CMPdfOutput::Output(CMRData& data, bool)
{
    std::string strError;
    // Reset first, so a failed write reports no pages.
    m_nPagesWritten = 0;
    if (!WriteReportPdf(data, m_strPath, 1, data.PageTotal(), strError)) {
        m_ui.ShowMessage("The PDF file " + m_strPath + " was not written: " + strError, theApplicationTitle,
                         UserInteraction::Icon::Exclamation);
        return false;
    }
    m_nPagesWritten = data.PageTotal();
    return true;
}

bool WriteReportPdf(CMRData& data, const std::string& strPath, int nFrom, int nTo, std::string& strError)
{
    if (!QGuiApplication::instance()) {
        strError = "The report cannot be drawn without the graphics system.";
        return false;
    }
    // The document is made in memory and then handed to the output writer whole, so a
    // failed write never leaves a cut PDF behind.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer is confined to this block, so it is gone before the buffer's bytes are read
        // and handed on.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Kestrova"));
        writer.setPageLayout(ReportPageLayout(data));
        // A drawing failure returns before anything is written, so a file already at strPath stays
        // as it was.
        if (!PaintReportPages(writer, writer.resolution(), data, nFrom, nTo)) {
            strError = "Cannot draw the PDF file " + strPath + ".";
            return false;
        }
    }
    const QByteArray& bytes = buffer.data();
    return WriteFileReplacing(strPath, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), strError);
}
