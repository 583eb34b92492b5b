#pragma once

#include <optional>
#include <string>

#include "MEditFormat.h"

// The checks and conversions of values typed into fields and grid cells.

enum class CheckResult { Valid, Invalid, Incomplete };

// The year of the last date accepted in any date field (0: none yet); a date typed
// without a year takes it.
extern int theLastYearEntered;

// Number check of integer and decimal fields (while typing and when leaving).
CheckResult CheckNumber(const std::string& strText, const MEditFormat& format);

// Date check of date (type 4) and date-and-time (type 5) fields. When a two-digit day or
// month (or hour) has just been completed at the end of the text, *pAutoInsert receives the
// separator to offer next, else 0.
CheckResult CheckDate(const std::string& strText, const MEditFormat& format, char* pAutoInsert = nullptr);

// Full year of a year written with one or two digits: 2000 + year up to 50, else 1900 + year.
int ExpandTwoDigitYear(int nYear);
bool IsLeapYear(int nYear);
int DaysInMonth(int nMonth, int nYear);

// Date normalisation of a field when it is validated: ".." becomes empty; otherwise
// "%02d.%02d.%4d" (with " %02d:%02d:%02d" for date and time). A missing year takes the last
// year entered; the text stays as typed when the year has three digits or when no year is
// known yet.
std::string NormalizeDate(const std::string& strText, const MEditFormat& format);

// Checks a value offered to a cell (paste, drop, cut): the accepted text, cut to the
// format's length or decimals and put in capitals where asked, or no value when refused.
// Read-only formats refuse everything.
std::optional<std::string> CheckCellValue(const std::string& strText, const MEditFormat& format);

// Digit grouping of a field when it loses the focus: one space before every group of three
// integer digits, the fraction and a leading minus sign untouched ("-1234.5" -> "-1 234.5").
std::string GroupDigits(const std::string& strText);
// The text without the spaces that grouping inserted.
std::string UngroupDigits(const std::string& strText);
// Digit grouping of a grid cell for display: texts of anything but digits and "." are left
// alone (so negatives show ungrouped); with decimals > 0 the fraction is padded to them.
std::string GroupDigitsForDisplay(const std::string& strText, int nDecimals);

// The text written by SetCellDouble: integral values without decimals, others fixed-point.
std::string FormatNumber(double dValue, int nDecimals);
