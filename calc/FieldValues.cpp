#include "FieldValues.h"

#include <charconv>
#include <cstdlib>

#include "CMDaoRecordset.h"

namespace {

// atof of a double written with "%.12f": the value rounded to 12 decimals.
double RoundTo12Decimals(double dValue)
{
    char szBuffer[400];
    const auto written = std::to_chars(szBuffer, szBuffer + sizeof szBuffer, dValue, std::chars_format::fixed, 12);
    double dParsed = 0.0;
    std::from_chars(szBuffer, written.ptr, dParsed);
    return dParsed;
}

std::string TextOf(const CMVariant& value)
{
    std::string strText;
    CMDaoRecordset::VariantToString(value, strText);
    return strText;
}

}  // namespace

std::string FieldText(const CMDaoRecordset& rs, int nIndex)
{
    CMVariant value = rs.GetFieldValue(nIndex);
    if (auto* pText = std::get_if<std::string>(&value))
        return std::move(*pText);
    return TextOf(value);
}

int FieldInt(const CMDaoRecordset& rs, int nIndex)
{
    const CMVariant value = rs.GetFieldValue(nIndex);
    if (const auto* p = std::get_if<std::int32_t>(&value))
        return *p;
    if (const auto* p = std::get_if<std::int16_t>(&value))
        return *p;
    return std::atoi(TextOf(value).c_str());
}

double FieldDouble(const CMDaoRecordset& rs, int nIndex)
{
    const CMVariant value = rs.GetFieldValue(nIndex);
    if (const auto* p = std::get_if<double>(&value))
        return RoundTo12Decimals(*p);
    if (const auto* p = std::get_if<float>(&value))
        return RoundTo12Decimals(static_cast<double>(*p));
    if (const auto* p = std::get_if<std::int32_t>(&value))
        return *p;
    if (const auto* p = std::get_if<std::int16_t>(&value))
        return *p;
    return std::atof(TextOf(value).c_str());
}
