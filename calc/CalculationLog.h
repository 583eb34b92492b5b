#pragma once

#include <cstdio>
#include <string>

class UserInteraction;

// The plain-text log "Kestrova.log" of the program directory. Every calculation and
// conversion opens it anew (which empties it), writes its data problems as single lines
// and closes it whatever the outcome.
class CalculationLog {
public:
    static constexpr const char* kFileName = "Kestrova.log";

    CalculationLog() = default;
    ~CalculationLog() { Close(); }
    CalculationLog(const CalculationLog&) = delete;
    CalculationLog& operator=(const CalculationLog&) = delete;

    // The log of a program directory.
    static std::string PathIn(const std::string& strProgramDir);

    // Empties and opens the file; on failure shows "Can't open logfile <path>" (caption
    // "Error", stop icon) and returns false.
    bool Open(const std::string& strPath, UserInteraction& ui);
    // Writes the text as it is (callers end their lines with "\n"); nothing while closed.
    void Write(const std::string& strText);
    void Close();
    bool IsOpen() const { return m_pFile != nullptr; }

private:
    std::FILE* m_pFile = nullptr;
};
