#pragma once

#include <cstdio>
#include <memory>
#include <string>

class OutputFile;
class UserInteraction;

// The plain-text log "Kestrova.log" of the program directory. Every calculation and
// conversion opens it anew, writes its data problems as single lines and closes it whatever
// the outcome. The lines go into a temporary file beside the log, which Close puts in place
// of the previous log through the program's output writer, so the previous log stays whole
// until the new one is complete.
class CalculationLog {
public:
    static constexpr const char* kFileName = "Kestrova.log";

    CalculationLog();
    ~CalculationLog();
    CalculationLog(const CalculationLog&) = delete;
    CalculationLog& operator=(const CalculationLog&) = delete;

    // The log of a program directory.
    static std::string PathIn(const std::string& strProgramDir);

    // Starts a new, empty log; on failure (also when the log is not a writable regular file)
    // shows "Can't open logfile <path>" (caption "Error", stop icon) and returns false.
    bool Open(const std::string& strPath, UserInteraction& ui);
    // Writes the text as it is (callers end their lines with "\n"); nothing while closed.
    void Write(const std::string& strText);
    // Replaces the previous log with the lines written; false when it could not (the previous
    // log then stays as it was). Nothing to do while closed.
    bool Close();
    bool IsOpen() const { return m_pFile != nullptr; }

private:
    std::unique_ptr<OutputFile> m_pOutput;
    std::FILE* m_pFile = nullptr;
};
