#include "PdfExportOutput.h"

#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "CMPdfOutput.h"
#include "CMRData.h"
#include "UserInteraction.h"
#include "WorkbookFile.h"

namespace fs = std::filesystem;

PdfExportOutput::PdfExportOutput(std::string strPath, CMReportOutput& layout, UserInteraction& ui)
    : m_strPath(std::move(strPath)), m_layout(layout), m_ui(ui)
{
}

bool PdfExportOutput::AskPrintSettings(CMRData&)
{
    return true;
}

std::optional<std::pair<double, double>> PdfExportOutput::PrintablePageSize(const CMRData& data)
{
    return m_layout.PrintablePageSize(data);
}

bool PdfExportOutput::ResolveTarget(const std::string& strPath, std::string& strTarget, std::string& strError)
{
    std::error_code error;
    fs::path target(strPath);
    // A link names the file to write; a chain of links is followed to its end.
    for (int nLinks = 0; fs::is_symlink(fs::symlink_status(target, error)); ++nLinks) {
        if (nLinks == 40) {
            strError = strPath + " is a chain of links that does not end.";
            return false;
        }
        const fs::path link = fs::read_symlink(target, error);
        if (error) {
            strError = "The link " + target.string() + " cannot be read.";
            return false;
        }
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    const fs::file_status status = fs::status(target, error);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status)) {
            strError = target.string() + " is not a regular file.";
            return false;
        }
        // A file without any write permission is read-only, even for a user who may override it.
        const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        if ((status.permissions() & write) == fs::perms::none || access(target.c_str(), W_OK) != 0) {
            strError = target.string() + " is read-only.";
            return false;
        }
    }
    strTarget = target.string();
    return true;
}

bool PdfExportOutput::Output(CMRData& data, bool)
{
    m_nPagesWritten = 0;
    m_strWrittenPath.clear();
    std::string strTarget;
    std::string strError;
    std::string strTemp;
    bool bWritten = ResolveTarget(m_strPath, strTarget, strError) && CreateTempFileBeside(strTarget, strTemp, strError);
    if (bWritten) {
        bWritten = WriteReportPdf(data, strTemp, 1, data.PageTotal(), strError);
        if (!bWritten)
            unlink(strTemp.c_str());
        else
            bWritten = ReplaceFileWith(strTemp, strTarget, strError);
    }
    if (!bWritten) {
        m_ui.ShowMessage("The PDF file " + m_strPath + " was not written: " + strError, theApplicationTitle,
                         UserInteraction::Icon::Exclamation);
        return false;
    }
    m_strWrittenPath = strTarget;
    m_nPagesWritten = data.PageTotal();
    return true;
}
