#include "WorkbookFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('/');
    if (nSlash == std::string::npos)
        return ".";
    return nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

std::string BaseNameOf(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

std::string SystemError(const std::string& strWhat, const std::string& strPath)
{
    return strWhat + " " + strPath + ": " + std::strerror(errno);
}

mode_t DefaultFileMode()
{
    const mode_t nMask = umask(0);
    umask(nMask);
    return 0666 & ~nMask;
}

bool WriteAll(int nFd, const char* pData, size_t nSize)
{
    while (nSize > 0) {
        const ssize_t nWritten = write(nFd, pData, nSize);
        if (nWritten < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        pData += nWritten;
        nSize -= static_cast<size_t>(nWritten);
    }
    return true;
}

}  // namespace

bool CreateTempFileBeside(const std::string& strPath, std::string& strTempPath, std::string& strError)
{
    std::string strTemplate = FolderOf(strPath) + "/." + BaseNameOf(strPath) + ".XXXXXX";
    std::vector<char> buffer(strTemplate.begin(), strTemplate.end());
    buffer.push_back('\0');
    const int nFd = mkstemp(buffer.data());
    if (nFd < 0) {
        strError = SystemError("Cannot create a temporary file in", FolderOf(strPath));
        return false;
    }
    close(nFd);
    strTempPath = buffer.data();
    return true;
}

bool ReplaceFileWith(const std::string& strTempPath, const std::string& strPath, std::string& strError)
{
    struct stat target {};
    const mode_t nMode = stat(strPath.c_str(), &target) == 0 ? (target.st_mode & 07777) : DefaultFileMode();
    const int nFd = open(strTempPath.c_str(), O_RDONLY);
    bool bOk = nFd >= 0 && fsync(nFd) == 0 && fchmod(nFd, nMode) == 0;
    if (!bOk)
        strError = SystemError("Cannot write", strTempPath);
    if (nFd >= 0)
        close(nFd);
    if (bOk && rename(strTempPath.c_str(), strPath.c_str()) != 0) {
        strError = SystemError("Cannot replace", strPath);
        bOk = false;
    }
    if (!bOk) {
        unlink(strTempPath.c_str());
        return false;
    }
    const int nDirFd = open(FolderOf(strPath).c_str(), O_RDONLY | O_DIRECTORY);
    if (nDirFd >= 0) {
        fsync(nDirFd);
        close(nDirFd);
    }
    return true;
}

bool CopyFileReplacing(const std::string& strSource, const std::string& strTarget, bool& bSourceUnreadable,
                       std::string& strError)
{
    bSourceUnreadable = false;
    const int nIn = open(strSource.c_str(), O_RDONLY);
    struct stat source {};
    if (nIn < 0 || fstat(nIn, &source) != 0 || !S_ISREG(source.st_mode)) {
        strError = nIn < 0 ? SystemError("Cannot read", strSource) : "Not a file: " + strSource;
        if (nIn >= 0)
            close(nIn);
        bSourceUnreadable = true;
        return false;
    }
    std::string strTemp;
    if (!CreateTempFileBeside(strTarget, strTemp, strError)) {
        close(nIn);
        return false;
    }
    const int nOut = open(strTemp.c_str(), O_WRONLY | O_TRUNC);
    bool bOk = nOut >= 0;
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
            strError = SystemError("Cannot write", strTemp);
            bOk = false;
        }
    }
    if (nOut >= 0 && close(nOut) != 0 && bOk) {
        strError = SystemError("Cannot write", strTemp);
        bOk = false;
    }
    close(nIn);
    if (!bOk) {
        unlink(strTemp.c_str());
        return false;
    }
    return ReplaceFileWith(strTemp, strTarget, strError);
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
