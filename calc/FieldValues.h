#pragma once

#include <string>

class CMDaoRecordset;

// Column values of the current row as the program reads them: the text VariantToString
// gives (empty for NULL), parsed with atoi or atof where a number is wanted. Doubles thus
// keep at most 12 decimals. The common kinds take a shorter road to the same values.
std::string FieldText(const CMDaoRecordset& rs, int nIndex);
int FieldInt(const CMDaoRecordset& rs, int nIndex);
double FieldDouble(const CMDaoRecordset& rs, int nIndex);
