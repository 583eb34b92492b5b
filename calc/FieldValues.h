#pragma once

#include <string>

class CMDaoRecordset;

// Column values of the current row as the program reads them: the text VariantToString
// gives (empty for NULL), parsed with atoi or atof where a number is wanted. Doubles thus
// keep at most 12 decimals. The common kinds take a shorter road to the same values.
std::string FieldText(const CMDaoRecordset& rs, int nIndex);
int FieldInt(const CMDaoRecordset& rs, int nIndex);
double FieldDouble(const CMDaoRecordset& rs, int nIndex);

// Reads a code as FieldText does, into strCode (its buffer reused). True when the value is
// stored as a text, or is a NULL and bNullable: the code then compares in SQL as its text
// compares here (a NULL as the empty code), which a walk that proves a consistency check by
// comparing texts relies on.
bool ReadCode(const CMDaoRecordset& rs, int nIndex, std::string& strCode, bool bNullable);
// Reads a number as FieldInt does; true when it is stored as an integer and read unchanged.
bool ReadInt(const CMDaoRecordset& rs, int nIndex, int& nValue);
