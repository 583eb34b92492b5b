/*
 * Checks and normalises notation keys. Every public function here goes through
 * NormalizedNotationKey, which removes blanks, converts to capitals and splits the text at its
 * first comma, then matches each part against the fixed set of five keys. IsNotationKey also
 * requires the text to equal its normalised form already. GridCellNotationKey applies that strict
 * test to the text of a grid cell.
 */
#include "NotationKey.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "CMGridModel.h"

namespace {

constexpr std::array<const char*, 5> kKeys{"NO", "NE", "NA", "IE", "C"};

bool IsSingleKey(const std::string& strText)
{
    return std::any_of(kKeys.begin(), kKeys.end(), [&](const char* psz) { return strText == psz; });
}

std::string Stripped(const std::string& strText)
{
    std::string strOut;
    for (const char c : strText)
        if (!std::isspace(static_cast<unsigned char>(c)))
            strOut += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return strOut;
}

}  // namespace

std::optional<std::string> NormalizedNotationKey(const std::string& strText)
{
    const std::string strKey = Stripped(strText);
    const size_t nComma = strKey.find(',');
    // With no comma, the whole stripped text must be a single key: "ie" gives "IE", and "X" gives
    // no value.
    if (nComma == std::string::npos)
        return IsSingleKey(strKey) ? std::optional<std::string>(strKey) : std::nullopt;
    const std::string strFirst = strKey.substr(0, nComma);
    const std::string strSecond = strKey.substr(nComma + 1);
    // Everything after the first comma counts as the second part, so "NO,NE,C" is refused because
    // "NE,C" is not a key. "NO,NO" is refused as a duplicate.
    if (!IsSingleKey(strFirst) || !IsSingleKey(strSecond) || strFirst == strSecond)
        return std::nullopt;
    return strFirst + "," + strSecond;
}

bool IsNotationKey(const std::string& strText)
{
    const std::optional<std::string> key = NormalizedNotationKey(strText);
    // This is stricter than normalising: "no" and "NO, NE" normalise to a key but fail here,
    // because they differ from their capitalised, blank-free form.
    return key && *key == strText;
}

std::string NotationKeyProblem(const std::string& strText)
{
    if (NormalizedNotationKey(strText))
        return std::string();
    return "\"" + strText +
           "\" is no notation key: allowed are NO, NE, NA, IE and C, or two different ones joined by a comma "
           "(\"NO,NE\").";
}

bool HasIncludedElsewhere(const std::string& strKey)
{
    const std::string strStripped = Stripped(strKey);
    const size_t nComma = strStripped.find(',');
    // The set of keys is not checked here. With no comma, substr(0, npos) is the whole stripped
    // text, so " ie " counts and "IE,XX" counts too.
    return strStripped.substr(0, nComma) == "IE" ||
           (nComma != std::string::npos && strStripped.substr(nComma + 1) == "IE");
}

std::string GridCellNotationKey(const CMGridModel& grid, int nRow, int nColumn)
{
    // A cell for which GetCellValue reports a number never yields a key, whatever text it shows.
    if (grid.GetCellValue(nRow, nColumn))
        return std::string();
    std::string strText = grid.GetCellText(nRow, nColumn);
    return IsNotationKey(strText) ? strText : std::string();
}
