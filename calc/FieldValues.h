#pragma once

#include <cstdlib>
#include <string>

#include "CMDaoRecordset.h"

// Column values of the current row as the program reads them: the text VariantToString
// gives (empty for NULL), parsed with atoi or atof where a number is wanted.
inline std::string FieldText(const CMDaoRecordset& rs, int nIndex)
{
    return rs.GetFieldText(nIndex);
}

inline int FieldInt(const CMDaoRecordset& rs, int nIndex)
{
    return std::atoi(rs.GetFieldText(nIndex).c_str());
}

inline double FieldDouble(const CMDaoRecordset& rs, int nIndex)
{
    return std::atof(rs.GetFieldText(nIndex).c_str());
}
