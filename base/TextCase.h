#pragma once

#include <string>
#include <string_view>

// True when the two texts are equal but for the case of the ASCII letters A-Z; every other
// byte (digits, punctuation, the bytes of UTF-8 sequences) must match exactly. Table, column,
// worksheet and keyword names are compared this way, whatever the locale of the program.
inline bool EqualNoCase(std::string_view strA, std::string_view strB)
{
    if (strA.size() != strB.size())
        return false;
    for (size_t i = 0; i < strA.size(); ++i) {
        char chA = strA[i];
        char chB = strB[i];
        if (chA >= 'A' && chA <= 'Z')
            chA = static_cast<char>(chA - 'A' + 'a');
        if (chB >= 'A' && chB <= 'Z')
            chB = static_cast<char>(chB - 'A' + 'a');
        if (chA != chB)
            return false;
    }
    return true;
}

// A code or name as a message shows it: whole up to nMax bytes, else its first bytes (never
// half a UTF-8 character) and "...", so that a value of any length gives a readable message.
inline std::string ShownCode(std::string_view strCode, size_t nMax = 64)
{
    if (strCode.size() <= nMax)
        return std::string(strCode);
    size_t nCut = nMax;
    while (nCut > 0 && (static_cast<unsigned char>(strCode[nCut]) & 0xC0) == 0x80)
        --nCut;
    return std::string(strCode.substr(0, nCut)) + "...";
}
