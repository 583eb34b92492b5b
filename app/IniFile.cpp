/*
 * Reads and writes profile-style settings files. Each call reads the whole file again into lines,
 * with no caching. ReadString scans the lines, tracking whether it is inside a section of the
 * wanted name, and returns the first matching key. WriteString edits that list of lines (replacing
 * the key, inserting it at the end of the section, or appending a new section) and writes the
 * whole text back through WriteFileReplacing.
 */
#include "IniFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "OutputFile.h"

namespace {

std::string Trim(const std::string& s)
{
    // Strips spaces, tabs and CR; a line of only these becomes empty.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool SameName(const std::string& a, const std::string& b)
{
    // Case-insensitive for ASCII letters only; the length test lets std::equal read b safely.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::vector<std::string> ReadLines(const std::string& strPath)
{
    std::vector<std::string> lines;
    // A missing file yields no lines, so ReadString returns the default and WriteString creates
    // the file.
    std::ifstream file(strPath, std::ios::binary);
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The section name of a "[name]" line.
std::optional<std::string> SectionOf(const std::string& line)
{
    const std::string s = Trim(line);
    if (s.size() >= 2 && s.front() == '[') {
        const auto close = s.find(']');
        if (close != std::string::npos)
            return Trim(s.substr(1, close - 1));
    }
    return std::nullopt;
}

// The key of a "key=value" line.
std::optional<std::string> KeyOf(const std::string& line)
{
    const std::string s = Trim(line);
    // Lines starting with ';' are comments, and lines without '=' hold no key.
    if (s.empty() || s.front() == ';')
        return std::nullopt;
    const auto eq = s.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    return Trim(s.substr(0, eq));
}

}  // namespace

namespace IniFile {

std::string ReadString(const std::string& strPath, const std::string& strSection, const std::string& strKey,
                       const std::string& strDefault)
{
    bool bInSection = false;
    for (const auto& line : ReadLines(strPath)) {
        if (auto section = SectionOf(line)) {
            // A later section of the same name is entered again, so its keys are found too.
            bInSection = SameName(*section, strSection);
            continue;
        }
        if (bInSection) {
            if (auto key = KeyOf(line); key && SameName(*key, strKey)) {
                std::string value = Trim(line.substr(line.find('=') + 1));
                // One pair of matching outer quotes is removed: 'abc' gives abc, but "abc' is kept
                // as it is.
                if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                    value = value.substr(1, value.size() - 2);
                return value;
            }
        }
    }
    return strDefault;
}

bool WriteString(const std::string& strPath, const std::string& strSection, const std::string& strKey,
                 const std::string& strValue)
{
    std::vector<std::string> lines = ReadLines(strPath);
    const std::string strLine = strKey + "=" + strValue;
    bool bInSection = false;
    bool bDone = false;
    std::optional<size_t> sectionEnd;  // index after the last line of the section found
    for (size_t i = 0; i < lines.size() && !bDone; ++i) {
        if (auto section = SectionOf(lines[i])) {
            bInSection = SameName(*section, strSection);
            if (bInSection)
                sectionEnd = i + 1;
            continue;
        }
        if (bInSection) {
            if (auto key = KeyOf(lines[i]); key && SameName(*key, strKey)) {
                lines[i] = strLine;
                bDone = true;
            } else if (!Trim(lines[i]).empty()) {
                // Blank lines do not move sectionEnd, so a new key goes before the blank lines
                // that separate sections: for "[A]","x=1","","[B]" it is inserted at index 2. If
                // the section appears twice, the later one receives the key.
                sectionEnd = i + 1;
            }
        }
    }
    if (!bDone) {
        if (sectionEnd) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), strLine);
        } else {
            lines.push_back("[" + strSection + "]");
            lines.push_back(strLine);
        }
    }

    // Through the program's output writer, so a failed write keeps the old settings.
    std::string strText;
    for (const auto& line : lines)
        strText += line + '\n';
    std::string strError;
    // The error text is dropped; callers see only the bool.
    return WriteFileReplacing(strPath, strText, strError);
}

}  // namespace IniFile
