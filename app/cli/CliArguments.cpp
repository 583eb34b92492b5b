/*
 * Shared argument handling for the vesk-cli commands: splitting a command's arguments into
 * options, switches and one optional word, sending CSV text to a file or to standard output, and
 * turning a comma list into distinct ids.
 */
#include "CliArguments.h"

#include <algorithm>
#include <ostream>

#include "OutputFile.h"
#include "TextCase.h"

bool ParseCommandArguments(const std::vector<std::string>& arguments, const std::set<std::string>& valueNames,
                           const std::set<std::string>& flagNames, bool bWord, CommandArguments& parsed,
                           std::ostream& err)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // Switches are tested first, so a name in both sets counts as a switch. A repeated option
        // keeps its last value, and that value is taken as it stands even when it begins with "-".
        if (flagNames.count(arg)) {
            parsed.m_flags.insert(arg);
        } else if (valueNames.count(arg)) {
            if (i + 1 >= arguments.size()) {
                err << "vesk-cli: " << arg << " needs a value\n";
                return false;
            }
            parsed.m_values[arg] = arguments[++i];
        } else if (bWord && !parsed.m_strWord && arg.rfind("-", 0) != 0) {
            parsed.m_strWord = arg;
        } else {
            err << "vesk-cli: unexpected argument \"" << ShownCode(arg) << "\"\n";
            return false;
        }
    }
    return true;
}

bool WriteCsv(const std::string& strCsv, const std::optional<std::string>& strPath, std::ostream& out,
              std::ostream& err)
{
    if (!strPath) {
        out << strCsv;
        return true;
    }
    std::string strError;
    if (!WriteFileReplacing(*strPath, strCsv, strError)) {
        err << "vesk-cli: cannot write " << *strPath << ": " << strError << '\n';
        return false;
    }
    return true;
}

std::vector<std::string> SplitIds(const std::string& strList)
{
    std::vector<std::string> ids;
    size_t nStart = 0;
    // Example: "1A,,2B,1A," gives 1A and 2B, and an empty list gives none. Items are not trimmed
    // and are compared case-sensitively, so " 2B" and "2b" stay apart.
    while (nStart <= strList.size()) {
        const size_t nComma = strList.find(',', nStart);
        const std::string strId = strList.substr(nStart, nComma == std::string::npos ? std::string::npos : nComma - nStart);
        if (!strId.empty() && std::find(ids.begin(), ids.end(), strId) == ids.end())
            ids.push_back(strId);
        if (nComma == std::string::npos)
            break;
        nStart = nComma + 1;
    }
    return ids;
}
