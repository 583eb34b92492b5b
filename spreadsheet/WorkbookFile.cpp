#include "WorkbookFile.h"

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileFingerprint FingerprintOf(const std::string& strPath)
{
    FileFingerprint fingerprint;
    // Opened without blocking: a FIFO put at the path must not stop the program. Anything
    // but a regular file exists with size 0 and hash 0, which no regular file has (the hash
    // of no bytes is the offset basis below), so it reads as a change.
    const int nFd = open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (nFd < 0)
        return fingerprint;
    fingerprint.m_bExists = true;
    struct stat status {};
    if (fstat(nFd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(nFd);
        return fingerprint;
    }
    FILE* pFile = fdopen(nFd, "rb");
    if (pFile == nullptr) {
        close(nFd);
        return fingerprint;
    }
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
