#include "WorkbookFile.h"

#include <cstdio>
#include <vector>

FileFingerprint FingerprintOf(const std::string& strPath)
{
    FileFingerprint fingerprint;
    FILE* pFile = std::fopen(strPath.c_str(), "rb");
    if (pFile == nullptr)
        return fingerprint;
    fingerprint.m_bExists = true;
    // 64-bit FNV-1a over the bytes: enough to tell an unchanged file from a changed one.
    std::uint64_t nHash = 14695981039346656037ull;
    std::vector<unsigned char> buffer(1 << 16);
    size_t nRead = 0;
    while ((nRead = std::fread(buffer.data(), 1, buffer.size(), pFile)) > 0) {
        fingerprint.m_nSize += nRead;
        for (size_t i = 0; i < nRead; ++i) {
            nHash ^= buffer[i];
            nHash *= 1099511628211ull;
        }
    }
    std::fclose(pFile);
    fingerprint.m_nHash = nHash;
    return fingerprint;
}
