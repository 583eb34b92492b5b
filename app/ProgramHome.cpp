/*
 * Decides which folder the program uses as its home and prepares a per-user home when one is
 * needed. ResolveProgramHome tries the --home value, then KESTROVA_HOME, then the executable's
 * folder. When the auxiliary database sits only in a read-only executable folder or in the
 * installed share folder, it builds a User home under the XDG data and config folders, and the
 * shipped files stay where they are. PrepareProgramHome acts only on such a User home: it creates
 * its folders and copies in the shipped files and template files the home lacks, never replacing
 * an existing entry. Paths pass through Normalised, so ProgramFile can join them with a single
 * slash.
 */
#include "ProgramHome.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "OutputFile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAuxDbFile = "Kestrova_III.db";
constexpr const char* kSettingsFile = "kestrova.ini";
constexpr const char* kHomeName = "kestrova";
// The shipped files of an installed program, relative to the folder of its executables.
constexpr const char* kShippedFromBin = "../share/kestrova";
// What a user's home receives from the shipped files: the files the program writes or the
// user adapts. The manual and the demo inventories are read where they were installed.
constexpr const char* kShippedFiles[] = {kAuxDbFile};
constexpr const char* kShippedFolders[] = {"reportdir", "ExcelDir"};

// Makes the path absolute and lexically normal, then drops trailing slashes but keeps a lone root,
// so "/opt/k/bin/../share/" becomes "/opt/k/share". When fs::absolute fails, the path is kept as
// given and only trimmed.
std::string Normalised(const fs::path& path)
{
    std::error_code ec;
    auto absolute = fs::absolute(path, ec).lexically_normal();
    std::string s = (ec ? path : absolute).string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// Only a regular file counts, also when reached through a symlink; a folder of that name or an
// unreadable path gives false.
bool HoldsAuxDatabase(const std::string& strDir)
{
    std::error_code ec;
    return fs::is_regular_file(fs::path(strDir) / kAuxDbFile, ec);
}

bool IsWritableDir(const std::string& strDir)
{
    return ::access(strDir.c_str(), W_OK | X_OK) == 0;
}

// $NAME when set to an absolute path, else $HOME/strDefaultTail (the XDG base directory rules).
std::string XdgDir(const EnvironmentLookup& environment, const char* pszName, const char* pszDefaultTail)
{
    // A relative or empty value is ignored, as the XDG rules require: XDG_DATA_HOME=data falls
    // back to $HOME/.local/share, and with no HOME to /.local/share.
    if (auto value = environment(pszName); value && !value->empty() && value->front() == '/')
        return Normalised(*value);
    std::string strHome = environment("HOME").value_or("");
    if (strHome.empty())
        strHome = "/";
    return Normalised(fs::path(strHome) / pszDefaultTail);
}

// Every home except the User one keeps its settings file and shipped files in the home folder
// itself.
ProgramHome HomeAt(HomeSource source, const std::string& strDir)
{
    ProgramHome home;
    home.m_source = source;
    home.m_strDir = strDir;
    home.m_strSettingsPath = ProgramFile(strDir, kSettingsFile);
    home.m_strShippedDir = strDir;
    return home;
}

// Copies a shipped file into the home through the program's output writer, so that an
// interrupted copy never leaves a half file under the name the program opens. A file that
// appeared meanwhile is the user's: it is kept.
bool CopyNew(const fs::path& source, const fs::path& target, std::string& strError)
{
    std::error_code ec;
    // symlink_status makes even a dangling link at the target count as present, so nothing is
    // written through it.
    if (fs::exists(fs::symlink_status(target, ec)))
        return true;
    bool bUnreadable = false;
    return CopyFileReplacing(source.string(), target.string(), bUnreadable, strError);
}

}  // namespace

// A variable that is set but empty comes back as an empty string, not none; ResolveProgramHome
// treats both cases alike.
std::optional<std::string> ProcessEnvironment(const std::string& strName)
{
    if (const char* pszValue = std::getenv(strName.c_str()))
        return std::string(pszValue);
    return std::nullopt;
}

std::string ProgramHome::Describe() const
{
    switch (m_source) {
    case HomeSource::Option:
        return m_strDir + " (from --home)";
    case HomeSource::Environment:
        return m_strDir + " (from KESTROVA_HOME)";
    case HomeSource::Executable:
        return m_strDir + " (the program's folder)";
    case HomeSource::User:
        return m_strDir + " (the user's data folder; settings " + m_strSettingsPath + ", shipped files " +
               m_strShippedDir + ")";
    }
    return m_strDir;
}

ProgramHome ResolveProgramHome(const std::optional<std::string>& strHomeOption, const std::string& strExecutableDir,
                               const EnvironmentLookup& environment)
{
    // An empty --home or KESTROVA_HOME counts as not given, and the search goes on.
    if (strHomeOption && !strHomeOption->empty())
        return HomeAt(HomeSource::Option, Normalised(*strHomeOption));
    if (auto value = environment("KESTROVA_HOME"); value && !value->empty())
        return HomeAt(HomeSource::Environment, Normalised(*value));

    const std::string strExeDir = Normalised(strExecutableDir);
    std::string strShipped;
    // A folder that holds the auxiliary database is used in place when it is writable; a read-only
    // one becomes the shipped folder of a User home instead.
    if (HoldsAuxDatabase(strExeDir)) {
        if (IsWritableDir(strExeDir))
            return HomeAt(HomeSource::Executable, strExeDir);
        strShipped = strExeDir;
    } else if (const std::string strInstalled = Normalised(fs::path(strExeDir) / kShippedFromBin);
               HoldsAuxDatabase(strInstalled)) {
        strShipped = strInstalled;
    } else {
        // Neither beside the executable nor installed: the executable's folder, whose missing
        // auxiliary database start-up then reports.
        return HomeAt(HomeSource::Executable, strExeDir);
    }

    ProgramHome home;
    home.m_source = HomeSource::User;
    // The data folder and the settings file come from separate XDG variables: with only
    // HOME=/home/u set, the home is /home/u/.local/share/kestrova and the settings file is
    // /home/u/.config/kestrova/kestrova.ini.
    home.m_strDir = Normalised(fs::path(XdgDir(environment, "XDG_DATA_HOME", ".local/share")) / kHomeName);
    home.m_strSettingsPath =
        (fs::path(XdgDir(environment, "XDG_CONFIG_HOME", ".config")) / kHomeName / kSettingsFile).string();
    home.m_strShippedDir = strShipped;
    return home;
}

ProgramHome ResolveProgramHome(const std::optional<std::string>& strHomeOption)
{
    std::error_code ec;
    const auto executable = fs::read_symlink("/proc/self/exe", ec);
    return ResolveProgramHome(strHomeOption, ec ? std::string() : executable.parent_path().string());
}

std::string ResolveProgramDir(const std::optional<std::string>& strHomeOption)
{
    return ResolveProgramHome(strHomeOption).m_strDir;
}

bool PrepareProgramHome(const ProgramHome& home, std::string& strError)
{
    if (home.m_source != HomeSource::User)
        return true;
    std::error_code ec;
    const fs::path dir(home.m_strDir);
    const fs::path shipped(home.m_strShippedDir);
    // Each step stops at the first failure and leaves what earlier steps made; a later call
    // carries on, because folder creation repeats harmlessly and every copy is skipped when its
    // target exists.
    fs::create_directories(dir, ec);
    if (ec) {
        strError = "Cannot create the program folder " + home.m_strDir + ": " + ec.message();
        return false;
    }
    // The settings folder is made now so that the first Open database can remember its file.
    fs::create_directories(fs::path(home.m_strSettingsPath).parent_path(), ec);
    if (ec) {
        strError = "Cannot create the settings folder " + fs::path(home.m_strSettingsPath).parent_path().string() +
                   ": " + ec.message();
        return false;
    }
    // A shipped file that is absent is simply not copied; only a copy that fails ends the
    // preparation.
    for (const char* pszFile : kShippedFiles) {
        const fs::path target = dir / pszFile;
        if (!fs::exists(fs::symlink_status(target, ec)) && fs::exists(shipped / pszFile, ec) &&
            !CopyNew(shipped / pszFile, target, strError))
            return false;
    }
    for (const char* pszFolder : kShippedFolders) {
        if (!fs::is_directory(shipped / pszFolder, ec))
            continue;
        fs::create_directories(dir / pszFolder, ec);
        if (ec) {
            strError = "Cannot create " + (dir / pszFolder).string() + ": " + ec.message();
            return false;
        }
        std::error_code ecList;
        std::vector<fs::path> files;
        // Only the regular files at the folder's top level are taken, not subfolders. The whole
        // list is read before any copy, so a listing that fails part-way copies nothing from this
        // folder.
        for (fs::directory_iterator it(shipped / pszFolder, ecList), end; !ecList && it != end; it.increment(ecList))
            if (it->is_regular_file(ec))
                files.push_back(it->path());
        if (ecList) {
            strError = "Cannot read " + (shipped / pszFolder).string() + ": " + ecList.message();
            return false;
        }
        for (const fs::path& file : files) {
            const fs::path target = dir / pszFolder / file.filename();
            if (!fs::exists(fs::symlink_status(target, ec)) && !CopyNew(file, target, strError))
                return false;
        }
    }
    return true;
}

// A plain join with "/", which relies on the folder having no trailing separator: "/srv/k" and
// "ExcelDir/NFRsheets.xlsx" give "/srv/k/ExcelDir/NFRsheets.xlsx".
std::string ProgramFile(const std::string& strProgramDir, const std::string& strTail)
{
    return strProgramDir + "/" + strTail;
}
