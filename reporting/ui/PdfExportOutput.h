#pragma once

#include <string>

#include "CMReportOutput.h"

class UserInteraction;

// Writes a filled report into a PDF file laid out on the page of another output (the printer
// output of the window), so the file holds the very pages the preview shows and the printer
// prints. The file goes through the program's output writer (OutputFile.h).
class PdfExportOutput : public CMReportOutput {
public:
    // layout (not owned) gives the page size.
    PdfExportOutput(std::string strPath, CMReportOutput& layout, UserInteraction& ui);

    bool AskPrintSettings(CMRData& data) override;
    std::optional<std::pair<double, double>> PrintablePageSize(const CMRData& data) override;
    // Writes every page (a preview and a print alike); false after a message when the file
    // cannot be written.
    bool Output(CMRData& data, bool bPreview) override;

    // The file written: the target with its links followed.
    const std::string& WrittenPath() const { return m_strWrittenPath; }
    int PagesWritten() const { return m_nPagesWritten; }

private:
    std::string m_strPath;
    CMReportOutput& m_layout;
    UserInteraction& m_ui;
    std::string m_strWrittenPath;
    int m_nPagesWritten = 0;
};
