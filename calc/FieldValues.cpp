#include "FieldValues.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "CMDaoRecordset.h"

namespace {

// atof of a double written with "%.12f", the slow way: through the text.
double RoundTo12DecimalsByText(double dValue)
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

// atof of a double written with "%.12f": the value rounded to 12 decimals, then the double
// nearest to that decimal. Most values take an exact road without text:
// - from 2^14 on, a double's neighbours lie more than twice 0.5e-12 away, so the nearest
//   double to the rounded decimal is the value itself;
// - below 9007, the decimal is N / 10^12 with N below 2^53: N is found exactly in integer
//   arithmetic (ties to even, as the text is written), and N / 1e12 is one correctly rounded
//   division of two exact doubles, which is the nearest double to the decimal.
double RoundTo12Decimals(double dValue)
{
    const double dAbs = std::fabs(dValue);
    if (!std::isfinite(dValue) || (dAbs >= 9007.0 && dAbs < 16384.0))
        return RoundTo12DecimalsByText(dValue);
    if (dAbs >= 16384.0)
        return dValue;
    // dAbs = nMantissa / 2^nShift, from the bits of the double.
    std::uint64_t nBits = 0;
    std::memcpy(&nBits, &dAbs, sizeof nBits);
    const int nBiased = static_cast<int>(nBits >> 52);
    std::uint64_t nMantissa = nBits & ((std::uint64_t{1} << 52) - 1);
    int nShift = 1074;
    if (nBiased != 0) {
        nMantissa |= std::uint64_t{1} << 52;
        nShift = 1075 - nBiased;
    }
    if (nShift <= 0)
        return dValue;  // a whole number
    constexpr std::uint64_t kScale = 1000000000000ULL;
    std::uint64_t nDecimal = 0;  // a product below 2^93 shifted by 94 or more rounds to 0
    if (nShift < 94) {
        const unsigned __int128 nProduct = static_cast<unsigned __int128>(nMantissa) * kScale;
        const unsigned __int128 nQuotient = nProduct >> nShift;
        const unsigned __int128 nRest = nProduct - (nQuotient << nShift);
        const unsigned __int128 nHalf = static_cast<unsigned __int128>(1) << (nShift - 1);
        nDecimal = static_cast<std::uint64_t>(nQuotient);
        nDecimal += static_cast<std::uint64_t>((nRest > nHalf) | ((nRest == nHalf) & (nDecimal & 1)));
    }
    const double dRounded = static_cast<double>(nDecimal) / static_cast<double>(kScale);
    return std::signbit(dValue) ? -dRounded : dRounded;
}

NumberCell CheckNumberCell(const CMDaoRecordset& rs, int nIndex, std::string& strShown)
{
    std::string strText;
    switch (rs.CheckNumber(nIndex, &strText)) {
    case CMDaoRecordset::NumberCheck::Finite:
        return NumberCell::Number;
    case CMDaoRecordset::NumberCheck::Null:
        return NumberCell::Empty;
    case CMDaoRecordset::NumberCheck::NonFinite:
        strShown = strText;
        return NumberCell::NotFinite;
    case CMDaoRecordset::NumberCheck::Blob:
        strShown = "(binary data)";
        return NumberCell::NotANumber;
    case CMDaoRecordset::NumberCheck::Text:
        break;
    }
    return CheckNumberText(strText, strShown);
}

NumberCell CheckNumberText(const std::string& strText, std::string& strShown)
{
    // A text that is one whole number reads as that number, as atof reads it; any other text
    // would read as its leading digits or as 0.
    const char* p = strText.c_str();
    const char* pEnd = p + strText.size();
    while (p < pEnd && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (p < pEnd && *p == '+')
        ++p;
    while (pEnd > p && std::isspace(static_cast<unsigned char>(pEnd[-1])))
        --pEnd;
    double dValue = 0.0;
    const auto result = std::from_chars(p, pEnd, dValue);
    NumberCell cell = NumberCell::Number;
    if (p == pEnd || result.ptr != pEnd) {
        cell = NumberCell::NotANumber;
    } else if (result.ec == std::errc::result_out_of_range) {
        // Too small reads as (nearly) 0, too large as no finite number.
        const auto nExponent = std::string_view(p, static_cast<size_t>(pEnd - p)).find_first_of("eE");
        const bool bTiny = nExponent != std::string_view::npos && p[nExponent + 1] == '-';
        cell = bTiny ? NumberCell::Number : NumberCell::NotFinite;
    } else if (result.ec != std::errc()) {
        cell = NumberCell::NotANumber;
    } else if (!std::isfinite(dValue)) {
        cell = NumberCell::NotFinite;
    }
    if (cell != NumberCell::Number)
        strShown = "'" + (strText.size() > 40 ? strText.substr(0, 40) + "..." : strText) + "'";
    return cell;
}

std::string FieldText(const CMDaoRecordset& rs, int nIndex)
{
    std::string strText;
    if (rs.ReadFieldText(nIndex, strText) != CMDaoRecordset::Stored::Other)
        return strText;
    CMVariant value = rs.GetFieldValue(nIndex);
    if (auto* pText = std::get_if<std::string>(&value))
        return std::move(*pText);
    return TextOf(value);
}

namespace field_values {

std::string CodeText(const CMDaoRecordset& rs, int nIndex)
{
    return TextOf(rs.GetFieldValue(nIndex));
}

int IntOfText(const CMDaoRecordset& rs, int nIndex)
{
    const CMVariant value = rs.GetFieldValue(nIndex);
    if (const auto* p = std::get_if<std::int32_t>(&value))
        return *p;
    if (const auto* p = std::get_if<std::int16_t>(&value))
        return *p;
    return std::atoi(TextOf(value).c_str());
}

double DoubleOfText(const CMDaoRecordset& rs, int nIndex)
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

}  // namespace field_values
