#pragma once

#include <cstdint>
#include <string>

// What a file held when it was last read or written: whether it existed, its size and a hash
// of its bytes. Two fingerprints are equal when the file is unchanged. A path that names no
// regular file (a FIFO, a folder) is taken without reading it and equals no regular file's.
struct FileFingerprint {
    bool m_bExists = false;
    std::uint64_t m_nSize = 0;
    std::uint64_t m_nHash = 0;

    bool operator==(const FileFingerprint&) const = default;
};
FileFingerprint FingerprintOf(const std::string& strPath);
