#include "WorkbookFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "OutputFile.h"

namespace {

std::string SystemError(const std::string& strWhat, const std::string& strPath)
{
    return strWhat + " " + strPath + ": " + std::strerror(errno);
}

}  // namespace

bool CopyFileReplacing(const std::string& strSource, const std::string& strTarget, bool& bSourceUnreadable,
                       std::string& strError)
{
    bSourceUnreadable = false;
    const int nIn = open(strSource.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat source {};
    if (nIn < 0 || fstat(nIn, &source) != 0 || !S_ISREG(source.st_mode)) {
        strError = nIn < 0 ? SystemError("Cannot read", strSource) : "Not a file: " + strSource;
        if (nIn >= 0)
            close(nIn);
        bSourceUnreadable = true;
        return false;
    }
    OutputFile target(strTarget);
    if (!target.Begin(strError)) {
        close(nIn);
        return false;
    }
    const int nOut = open(target.TempPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool bOk = nOut >= 0;
    if (!bOk)
        strError = SystemError("Cannot write", target.TempPath());
    std::vector<char> buffer(1 << 16);
    while (bOk) {
        const ssize_t nRead = read(nIn, buffer.data(), buffer.size());
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0) {
            strError = SystemError("Cannot read", strSource);
            bSourceUnreadable = true;
            bOk = false;
        } else if (nRead == 0) {
            break;
        } else if (!WriteAll(nOut, buffer.data(), static_cast<size_t>(nRead))) {
            strError = SystemError("Cannot write", strTarget);
            bOk = false;
        }
    }
    if (nOut >= 0 && close(nOut) != 0 && bOk) {
        strError = SystemError("Cannot write", strTarget);
        bOk = false;
    }
    close(nIn);
    return bOk && target.Commit(strError);
}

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
