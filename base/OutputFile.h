#pragma once

#include <string>
#include <string_view>

// Every file the programs write (XML, workbooks, PDF, CSV, templates, the calculation log,
// the databases made by an import or by the upgrade tool) goes through this writer, so that a
// file is either replaced whole or left as it was:
// - the new content is written into a temporary file in the target's folder, flushed and
//   synced, then renamed over the target, and the folder is synced;
// - a symbolic link is followed (to its end) and the file it names is written; the link stays;
// - a target that exists and is not a regular file (a folder, a FIFO, a device), or that is
//   read-only, is refused with a message and left alone;
// - a target that is a file the running job reads (InputFile.h) is refused the same way;
// - any failure removes the temporary file and leaves the target untouched.
// Error texts are whole sentences naming the path, ready for a message box.

// Writes all nSize bytes to the open file nFd, going on after interruptions; false on an error
// (errno tells which).
bool WriteAll(int nFd, const char* pData, size_t nSize);

// The file a write to strPath replaces: strPath with its links followed. False with the
// reason in strError when the target cannot be written.
bool ResolveOutputTarget(const std::string& strPath, std::string& strTarget, std::string& strError);

// Makes bytes the content of strPath (see above). False with the reason in strError.
bool WriteFileReplacing(const std::string& strPath, std::string_view bytes, std::string& strError);

// For writers that produce a file themselves (a zip library, a copy): Begin resolves the
// target and creates the temporary file beside it, the caller writes TempPath(), Commit
// renames it over the target. The temporary file is removed unless Commit succeeded.
class OutputFile {
public:
    explicit OutputFile(std::string strPath);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Begin(std::string& strError);
    // Syncs the temporary file, gives it the target's permissions (or the default ones),
    // renames it over the target and syncs the folder.
    bool Commit(std::string& strError);
    // Removes the temporary file (also done by the destructor before Commit).
    void Discard();

    // The path given, the file Commit replaces (the path with its links followed) and the
    // temporary file the caller writes; the last two are known after Begin.
    const std::string& Path() const { return m_strPath; }
    const std::string& TargetPath() const { return m_strTarget; }
    const std::string& TempPath() const { return m_strTemp; }

private:
    std::string m_strPath;
    std::string m_strTarget;
    std::string m_strTemp;
};

// Copies strSource to strTarget through the writer above. When strSource cannot be read,
// bSourceUnreadable is set and the target is not touched.
bool CopyFileReplacing(const std::string& strSource, const std::string& strTarget, bool& bSourceUnreadable,
                       std::string& strError);
