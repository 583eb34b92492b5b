#pragma once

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
