#pragma once

#include <string>

// Settings files in the profile format: "[section]" lines and "key=value" lines below them.
// Section and key names match without regard to case; other lines are kept as they are.
namespace IniFile {

// The value of key in section, or strDefault when the file, section or key is missing.
std::string ReadString(const std::string& strPath, const std::string& strSection, const std::string& strKey,
                       const std::string& strDefault = {});

// Sets key in section, creating the file, section or key as needed; false when the file
// cannot be written (it is then left unchanged).
bool WriteString(const std::string& strPath, const std::string& strSection, const std::string& strKey,
                 const std::string& strValue);

}  // namespace IniFile
