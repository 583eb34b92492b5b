#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "JetCalendar.h"

// A field value, with the kind its column's declared type gives it.
struct CMNull {};
// Days since 30 December 1899; the fraction is the time of day.
struct CMDate { double m_dDays = 0; };
struct CMBoolean { bool m_bValue = false; };
struct CMCurrency { double m_dValue = 0; };
struct CMByte { std::uint8_t m_nValue = 0; };
struct CMDecimal { std::string m_strText; };
struct CMBlob { std::string m_strBytes; };

using CMVariant = std::variant<CMNull, std::int16_t, std::int32_t, std::int64_t, float, double,
                               CMDate, std::string, CMBoolean, CMCurrency, CMByte, CMDecimal,
                               CMBlob>;

// Values bound to the '?' placeholders of a statement, in order.
using CMParams = std::vector<CMVariant>;

