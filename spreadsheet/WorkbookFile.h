#pragma once

#include <cstdint>
#include <string>

// File operations of the workbook layer that must never leave a user's file half written.

// Copies strSource to strTarget through the program's output writer (OutputFile.h): a link
// is followed, a target that is not a regular file or is read-only is refused. When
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
