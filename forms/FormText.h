#pragma once

#include <string>

// Text helpers of the form framework. Texts are UTF-8; lengths and positions count characters.

int Utf8Length(const std::string& strText);
// The first nChars characters of the text.
std::string Utf8Left(const std::string& strText, int nChars);
std::string ToUpperText(const std::string& strText);
// True when the text holds a letter that has a distinct capital.
bool HasLowerCaseLetter(const std::string& strText);
// Removes leading and trailing blanks (spaces, tabs, line ends).
std::string TrimText(const std::string& strText);
std::string TrimLeftText(const std::string& strText);
// Case-insensitive comparison in the user's locale: < 0, 0 or > 0.
int CompareNoCase(const std::string& strA, const std::string& strB);
