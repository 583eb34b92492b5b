#pragma once

#include <cstdint>
#include <string>

// File operations of the workbook layer that must never leave a user's file half written.

// Creates an empty file with a unique name in the folder of strPath, for a new version of
// that file; false and strError when the folder cannot take it.
bool CreateTempFileBeside(const std::string& strPath, std::string& strTempPath, std::string& strError);
// Makes strTempPath the file strPath: flushes it to disk, gives it the permissions of the file
// it replaces (or the default ones), renames it over strPath and flushes the folder. The
// temporary file is removed when this fails.
bool ReplaceFileWith(const std::string& strTempPath, const std::string& strPath, std::string& strError);
// Copies strSource to strTarget through a temporary file, replacing a file there. When
// strSource cannot be read, bSourceUnreadable is set and the target is not touched.
bool CopyFileReplacing(const std::string& strSource, const std::string& strTarget, bool& bSourceUnreadable,
                       std::string& strError);

// What a file held when it was last read or written: whether it existed, its size and a hash
// of its bytes. Two fingerprints are equal when the file is unchanged.
struct FileFingerprint {
    bool m_bExists = false;
    std::uint64_t m_nSize = 0;
    std::uint64_t m_nHash = 0;

    bool operator==(const FileFingerprint&) const = default;
};
FileFingerprint FingerprintOf(const std::string& strPath);
