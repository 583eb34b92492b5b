#pragma once

#include <string>

#include "CMReportOutput.h"

class UserInteraction;

// Writes every page of a report into a PDF file; a preview and a print both write the file.
// The page is the template's page size, turned to landscape when the template asks for it.
// Needs a QGuiApplication (the offscreen platform is enough) for its fonts.
class CMPdfOutput : public CMReportOutput {
public:
    CMPdfOutput(std::string strPath, UserInteraction& ui) : m_strPath(std::move(strPath)), m_ui(ui) {}

    bool AskPrintSettings(CMRData& data) override;
    std::optional<std::pair<double, double>> PrintablePageSize(const CMRData& data) override;
    bool Output(CMRData& data, bool bPreview) override;

    const std::string& Path() const { return m_strPath; }
    // Number of pages the last Output wrote.
    int PagesWritten() const { return m_nPagesWritten; }

private:
    std::string m_strPath;
    UserInteraction& m_ui;
    int m_nPagesWritten = 0;
};

// Writes the pages nFrom..nTo (from 1, clipped to the report) of a ready report into a PDF
// file through the program's output writer (OutputFile.h); false with the reason in strError
// when the file cannot be written.
bool WriteReportPdf(CMRData& data, const std::string& strPath, int nFrom, int nTo, std::string& strError);
