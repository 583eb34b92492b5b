#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The files a job reads. An input must be a regular file: a FIFO, a device, a socket or a
// folder is refused by name before anything is read from it, so that no job blocks on a pipe
// or reads a device. While a job reads a file it holds an InputFileGuard for it, and the
// output writer (OutputFile.h) refuses to replace any file that is held so: a slip that names
// the inventory as the output file never destroys the inventory.

// Why strPath cannot be read as an input file, as a whole sentence naming it, or empty when it
// can: it exists and is a regular file (links followed) and, when nMaxBytes is not 0, holds at
// most nMaxBytes bytes.
std::string InputFileProblem(const std::string& strPath, std::uint64_t nMaxBytes = 0);

// Reads the whole regular file strPath into strBytes, refusing what InputFileProblem refuses
// (also a file that changed into a FIFO or grew past the limit between the check and the
// read). False with the reason in strError.
bool ReadInputFile(const std::string& strPath, std::string& strBytes, std::string& strError,
                   std::uint64_t nMaxBytes = 0);

// Marks strPath as a file the running job reads, for as long as the guard lives; strRole says
// what it is for the messages ("the inventory database", "the report template"). For a
// database, bWithJournals also covers its "-journal", "-wal" and "-shm" files. A path that
// does not name an existing file is remembered by name only. Thread-safe.
class InputFileGuard {
public:
    InputFileGuard() = default;
    InputFileGuard(const std::string& strPath, std::string strRole, bool bWithJournals = false);
    ~InputFileGuard();
    InputFileGuard(InputFileGuard&& other) noexcept;
    InputFileGuard& operator=(InputFileGuard&& other) noexcept;
    InputFileGuard(const InputFileGuard&) = delete;
    InputFileGuard& operator=(const InputFileGuard&) = delete;

    // Stops guarding the file.
    void Release();

private:
    long m_nId = 0;
};

// When strTarget (links followed) is a file some job of this process reads, the sentence that
// says so, naming both; none otherwise.
std::optional<std::string> InputFileConflict(const std::string& strTarget);
