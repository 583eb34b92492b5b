#pragma once

#include <optional>
#include <string>

class CMGridModel;

// The notation keys a cell of a reporting table holds in place of a number: NO (not
// occurring), NE (not estimated), NA (not applicable), IE (included elsewhere), C
// (confidential), or two different ones joined by a comma ("NO,NE").

// The key in its written form (capitals, no blanks: " no , ne " -> "NO,NE"); no value when the
// text is no key of the allowed set.
std::optional<std::string> NormalizedNotationKey(const std::string& strText);
// Whether the text is a key exactly as a table writes it ("NO", "NO,NE"; not "no").
bool IsNotationKey(const std::string& strText);
// Why a text typed as a key is refused, as a sentence; empty when it is a key.
std::string NotationKeyProblem(const std::string& strText);
// Whether a key says "included elsewhere" (IE alone or in a pair).
bool HasIncludedElsewhere(const std::string& strKey);

// The grey in which a table shows a key.
inline constexpr unsigned int kNotationKeyColour = 0x808080;

// The key a grid cell shows: its text when that is a key and the cell has no number behind
// it; empty otherwise.
std::string GridCellNotationKey(const CMGridModel& grid, int nRow, int nColumn);
