#pragma once

#include <string>

#include "CMDaoRecordset.h"

// Column values of the current row as the program reads them: the text VariantToString
// gives (empty for NULL), parsed with atoi or atof where a number is wanted. Doubles thus
// keep at most 12 decimals. The common kinds take a shorter road to the same values; the
// passes read millions of values, so that road is inline.
std::string FieldText(const CMDaoRecordset& rs, int nIndex);
inline int FieldInt(const CMDaoRecordset& rs, int nIndex);
inline double FieldDouble(const CMDaoRecordset& rs, int nIndex);

// Reads a code as FieldText does, into strCode (its buffer reused). True when the value is
// stored as a text, or is a NULL and bNullable: the code then compares in SQL as its text
// compares here (a NULL as the empty code), which a walk that proves a consistency check by
// comparing texts relies on.
inline bool ReadCode(const CMDaoRecordset& rs, int nIndex, std::string& strCode, bool bNullable);
// Reads a number as FieldInt does; true when it is stored as an integer and read unchanged.
inline bool ReadInt(const CMDaoRecordset& rs, int nIndex, int& nValue);

// What a column of numbers holds in the current row, as the calculation takes it: a finite
// number (also a text that is one whole number), nothing (NULL, read as 0), a text or other
// value that is no number, or a number that is not finite. For the last two strShown gets the
// value as a message shows it. Cheap: the value's storage, and a real's finiteness.
enum class NumberCell { Number, Empty, NotANumber, NotFinite };
NumberCell CheckNumberCell(const CMDaoRecordset& rs, int nIndex, std::string& strShown);
// CheckNumberCell of a value stored as a text: Number only for a text that is one whole number.
NumberCell CheckNumberText(const std::string& strText, std::string& strShown);

// atof of a double written with "%.12f".
double RoundTo12Decimals(double dValue);

namespace field_values {
// The long roads: through the value's variant and its text.
std::string CodeText(const CMDaoRecordset& rs, int nIndex);
int IntOfText(const CMDaoRecordset& rs, int nIndex);
double DoubleOfText(const CMDaoRecordset& rs, int nIndex);
}  // namespace field_values

inline int FieldInt(const CMDaoRecordset& rs, int nIndex)
{
    int nValue = 0;
    return rs.GetFieldInt32(nIndex, nValue) ? nValue : field_values::IntOfText(rs, nIndex);
}

inline double FieldDouble(const CMDaoRecordset& rs, int nIndex)
{
    double dValue = 0.0;
    return rs.GetFieldDouble(nIndex, dValue) ? RoundTo12Decimals(dValue) : field_values::DoubleOfText(rs, nIndex);
}

inline bool ReadCode(const CMDaoRecordset& rs, int nIndex, std::string& strCode, bool bNullable)
{
    switch (rs.ReadFieldText(nIndex, strCode)) {
    case CMDaoRecordset::Stored::Text:
        return true;
    case CMDaoRecordset::Stored::Null:
        return bNullable;
    case CMDaoRecordset::Stored::Other:
        break;
    }
    strCode = field_values::CodeText(rs, nIndex);
    return false;
}

inline bool ReadInt(const CMDaoRecordset& rs, int nIndex, int& nValue)
{
    if (rs.GetFieldInt32(nIndex, nValue))
        return true;
    nValue = field_values::IntOfText(rs, nIndex);
    return false;
}
