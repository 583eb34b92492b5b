#include "ProgramHome.h"

#include <cstdlib>
#include <filesystem>

namespace {

std::string Normalised(const std::filesystem::path& path)
{
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec).lexically_normal();
    std::string s = (ec ? path : absolute).string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

}  // namespace

std::string ResolveProgramDir(const std::optional<std::string>& strHomeOption)
{
    if (strHomeOption && !strHomeOption->empty())
        return Normalised(*strHomeOption);
    if (const char* pszHome = std::getenv("KESTROVA_HOME"); pszHome != nullptr && *pszHome != '\0')
        return Normalised(pszHome);
    std::error_code ec;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return Normalised(executable.parent_path());
}

std::string ProgramFile(const std::string& strProgramDir, const std::string& strTail)
{
    return strProgramDir + "/" + strTail;
}
