#pragma once

#include <string>

// Report templates keep their texts in the Central European ANSI code page (windows-1250);
// the program works in UTF-8. The five byte values that code page leaves undefined map to
// the control characters of the same number, so every byte sequence survives a round trip.

// UTF-8 text of ANSI bytes.
std::string AnsiToUtf8(const std::string& strAnsi);
// ANSI bytes of a UTF-8 text; a character the code page lacks (or malformed UTF-8) becomes "?".
std::string Utf8ToAnsi(const std::string& strUtf8);
// ANSI bytes of UTF-16 code units given as little-endian byte pairs.
std::string Utf16LeToAnsi(const std::string& strUtf16Le);
