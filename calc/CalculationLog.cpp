/*
 * Builds the log through an OutputFile. Open starts the temporary file and opens it with fopen,
 * and Write appends raw bytes. Close checks for write errors, closes the stream and commits the
 * temporary file in place of the log. Open first closes any log still open, and so does the
 * destructor.
 */
#include "CalculationLog.h"

#include "OutputFile.h"
#include "UserInteraction.h"

CalculationLog::CalculationLog() = default;

CalculationLog::~CalculationLog()
{
    Close();
}

std::string CalculationLog::PathIn(const std::string& strProgramDir)
{
    return strProgramDir + "/" + kFileName;
}

bool CalculationLog::Open(const std::string& strPath, UserInteraction& ui)
{
    Close();
    auto pOutput = std::make_unique<OutputFile>(strPath);
    std::string strError;
    if (pOutput->Begin(strError))
        m_pFile = std::fopen(pOutput->TempPath().c_str(), "w");
    if (m_pFile == nullptr) {
        ui.ShowMessage("Can't open logfile " + strPath, "Error", UserInteraction::Icon::Stop);
        return false;
    }
    // The output is kept only on success; on failure the local pointer releases it.
    m_pOutput = std::move(pOutput);
    return true;
}

void CalculationLog::Write(const std::string& strText)
{
    if (m_pFile != nullptr)
        std::fwrite(strText.data(), 1, strText.size(), m_pFile);
}

bool CalculationLog::Close()
{
    if (m_pFile == nullptr)
        return true;
    const bool bWritten = std::ferror(m_pFile) == 0;
    const bool bClosed = std::fclose(m_pFile) == 0;
    m_pFile = nullptr;
    // Moving the output out leaves m_pOutput empty after Close, whatever Commit returns.
    auto pOutput = std::move(m_pOutput);
    std::string strError;
    return bWritten && bClosed && pOutput->Commit(strError);
}
