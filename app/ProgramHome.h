#pragma once

#include <functional>
#include <optional>
#include <string>

// Where the program directory came from.
enum class HomeSource {
    Option,       // --home DIR
    Environment,  // KESTROVA_HOME
    Executable,   // the folder of the running executable (the build tree, a writable copy)
    User,         // the user's data folder of an installed program
};

// The program directory in use and the files that belong to it.
struct ProgramHome {
    HomeSource m_source = HomeSource::Executable;
    std::string m_strDir;           // theProgramDir: absolute, no trailing separator
    std::string m_strSettingsPath;  // the settings file kestrova.ini
    // The folder of the files shipped with the program (auxiliary database, templates, manual,
    // demo inventories); equal to m_strDir unless the home is the user's data folder.
    std::string m_strShippedDir;

    // One line for the help text and the About box: the folder, why it is used, and where
    // the settings and shipped files are when they live elsewhere.
    std::string Describe() const;
};

// Reads an environment variable; none when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;
std::optional<std::string> ProcessEnvironment(const std::string& strName);

// The program home: strHomeOption (--home) when given, else KESTROVA_HOME, else the folder of the
// executable when it holds the auxiliary database and is writable. An installed program (no
// auxiliary database beside the executable but one in ../share/kestrova, or a read-only folder
// that holds one) uses $XDG_DATA_HOME/kestrova (default ~/.local/share/kestrova) with its settings
// in $XDG_CONFIG_HOME/kestrova (default ~/.config/kestrova). Nothing is created here.
ProgramHome ResolveProgramHome(const std::optional<std::string>& strHomeOption, const std::string& strExecutableDir,
                               const EnvironmentLookup& environment = ProcessEnvironment);
// The same for the running executable.
ProgramHome ResolveProgramHome(const std::optional<std::string>& strHomeOption);

// The program directory of ResolveProgramHome for the running executable.
std::string ResolveProgramDir(const std::optional<std::string>& strHomeOption);

// Makes a user's home ready: creates the folder and copies every shipped auxiliary database,
// report template and workbook template that the home does not hold yet; a file the user
// already has is never replaced. Does nothing for the other kinds of home. Returns false with
// the reason in strError when the folder or a copy cannot be made.
bool PrepareProgramHome(const ProgramHome& home, std::string& strError);

// theProgramDir joined with the name of a program file ("Kestrova_III.db", "ExcelDir/NFRsheets.xlsx").
std::string ProgramFile(const std::string& strProgramDir, const std::string& strTail);
