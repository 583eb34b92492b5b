#pragma once

#include <string>

#include "CMReportOutput.h"

class UserInteraction;

// Writes a filled report into a PDF file laid out on the page of another output (the printer
// output of the window), so the file holds the very pages the preview shows and the printer
// prints. The file is written beside the target first and then renamed over it: a failed
// write leaves what was there before. A symbolic link is followed; a target that is not a
// regular file, or that cannot be written, is refused with a message.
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

    // Where a PDF for strPath goes: the file a symbolic link points at, or strPath itself; false
    // with the reason when the target is not a regular file or cannot be written.
    static bool ResolveTarget(const std::string& strPath, std::string& strTarget, std::string& strError);

private:
    std::string m_strPath;
    CMReportOutput& m_layout;
    UserInteraction& m_ui;
    std::string m_strWrittenPath;
    int m_nPagesWritten = 0;
};
