/*
 * Writes a filled report as a PDF. Output resolves the target path and hands pages 1 to the
 * report's page total to WriteReportPdf. If either step fails, it shows the error and returns
 * false. The written path and page count are set only after both succeed.
 */
#include "PdfExportOutput.h"

#include "CMPdfOutput.h"
#include "CMRData.h"
#include "OutputFile.h"
#include "UserInteraction.h"

PdfExportOutput::PdfExportOutput(std::string strPath, CMReportOutput& layout, UserInteraction& ui)
    : m_strPath(std::move(strPath)), m_layout(layout), m_ui(ui)
{
}

// No print dialog is shown, so the run goes on with whatever page size the layout output reports.
bool PdfExportOutput::AskPrintSettings(CMRData&)
{
    return true;
}

std::optional<std::pair<double, double>> PdfExportOutput::PrintablePageSize(const CMRData& data)
{
    return m_layout.PrintablePageSize(data);
}

bool PdfExportOutput::Output(CMRData& data, bool)
{
    m_nPagesWritten = 0;
    m_strWrittenPath.clear();
    std::string strTarget;
    std::string strError;
    if (!ResolveOutputTarget(m_strPath, strTarget, strError) ||
        !WriteReportPdf(data, m_strPath, 1, data.PageTotal(), strError)) {
        m_ui.ShowMessage("The PDF file " + m_strPath + " was not written: " + strError, theApplicationTitle,
                         UserInteraction::Icon::Exclamation);
        return false;
    }
    m_strWrittenPath = strTarget;
    m_nPagesWritten = data.PageTotal();
    return true;
}
