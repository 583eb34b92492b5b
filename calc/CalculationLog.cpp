#include "CalculationLog.h"

#include "UserInteraction.h"

std::string CalculationLog::PathIn(const std::string& strProgramDir)
{
    return strProgramDir + "/" + kFileName;
}

bool CalculationLog::Open(const std::string& strPath, UserInteraction& ui)
{
    Close();
    m_pFile = std::fopen(strPath.c_str(), "w");
    if (m_pFile == nullptr) {
        ui.ShowMessage("Can't open logfile " + strPath, "Error", UserInteraction::Icon::Stop);
        return false;
    }
    return true;
}

void CalculationLog::Write(const std::string& strText)
{
    if (m_pFile != nullptr)
        std::fwrite(strText.data(), 1, strText.size(), m_pFile);
}

void CalculationLog::Close()
{
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
}
