#pragma once

#include <string>

#include "MEditFormat.h"

// The text and selection of an input field while the user types. Positions count
// characters; the caret is m_nSelEnd, and a collapsed selection has m_nSelStart == m_nSelEnd.
struct MEditState {
    std::string m_strText;
    int m_nSelStart = 0;
    int m_nSelEnd = 0;

    int Caret() const { return m_nSelEnd; }
    void SetCaret(int nPos) { m_nSelStart = m_nSelEnd = nPos; }
};

// A typed character: true when the field accepts it (the state then holds the new text and
// caret), false when the key is ignored. Applies the typing rules of the value type.
bool TypeCharacter(const MEditFormat& format, MEditState& state, char32_t ch);
// Backspace (bForward false) or Delete: removes the selection or the character before or
// after the caret; in date fields the "." separators stay in place.
bool DeleteCharacters(const MEditFormat& format, MEditState& state, bool bForward);

// The text a field shows when it gets the focus: grouping spaces removed from numbers,
// ".." in an empty date field.
std::string FocusInText(const MEditFormat& format, const std::string& strText, bool bGrouping);
// The text a field shows when it loses the focus: "0" in an empty number field, an empty
// date field instead of "..", digits grouped when grouping is on.
std::string FocusOutText(const MEditFormat& format, const std::string& strText, bool bGrouping);

// Validation of a field's content: dates are normalised in strText first; then the text is
// checked by type. A valid date's year becomes the last year entered. True when valid.
bool ValidateFieldText(const MEditFormat& format, std::string& strText);
