#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The arguments of one command after the shared options were taken out.
struct CommandArguments {
    std::map<std::string, std::optional<std::string>> m_values;  // "--name VALUE" options by name
    std::set<std::string> m_flags;                               // "--flag" switches that were given
    std::optional<std::string> m_strWord;                        // the one plain word, where a command takes one

    // The value of an option, or none when it was not given.
    const std::optional<std::string>& Value(const std::string& strName) { return m_values[strName]; }
    bool Flag(const std::string& strName) const { return m_flags.count(strName) > 0; }
};

// Reads a command's arguments: the names in valueNames take a value, those in flagNames are
// switches, and with bWord one plain word is accepted. False with a message on err for
// anything else.
bool ParseCommandArguments(const std::vector<std::string>& arguments, const std::set<std::string>& valueNames,
                           const std::set<std::string>& flagNames, bool bWord, CommandArguments& parsed,
                           std::ostream& err);

// Writes a grid's CSV text into the file strPath names, or to out without one; false with a
// message on err when the file cannot be written.
bool WriteCsv(const std::string& strCsv, const std::optional<std::string>& strPath, std::ostream& out,
              std::ostream& err);

// The ids of a comma-separated list in their order, each once, empty items left out.
std::vector<std::string> SplitIds(const std::string& strList);
