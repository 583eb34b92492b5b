#pragma once

#include <cstdint>

// The value format of an input field and of a grid column: seven 32-bit words.
struct MEditFormat {
    enum Type : std::int32_t { kText = 1, kInteger = 2, kDecimal = 3, kDate = 4, kDateTime = 5 };

    std::int32_t m_nType = 0;        // one of Type; 0 in a fresh column acts as text
    std::int32_t m_nReadOnly = 0;    // non-zero: nothing can be typed, pasted or dropped
    std::int32_t m_nMaxLength = 0;   // characters; 0 or above 255 acts as 255
    std::int32_t m_nDecimals = 0;    // decimal type: digits allowed after the point
    std::int32_t m_nUpperCase = 0;   // text type: letters become capitals
    std::int32_t m_nNegative = 0;    // number types: a leading minus sign is accepted
    std::int32_t m_nAutoInsert = 0;  // date types: the separator the field offers to insert next

    // Fills the record: types 1 to 3 keep nLength, a date gets 10 and a date with time 19;
    // nExtra is the number of decimals for type 3 and the upper-case flag for type 1.
    void SetFormat(int nType, int nReadOnly, int nLength, int nExtra, int nNegative);

    bool IsNumber() const { return m_nType == kInteger || m_nType == kDecimal; }
    bool IsDate() const { return m_nType == kDate || m_nType == kDateTime; }
    // The maximum length in force: the stored one, at most 255 (255 when none is set).
    int EffectiveMaxLength() const;
};

// The most characters any field or cell editor holds.
inline constexpr int kMaxFieldLength = 255;
