/*
 * Converts between Access day counts and calendar dates. It shifts the count to days since 1
 * January 1970 and applies the well-known days-from-civil and civil-from-days formulas, which work
 * in 400-year eras of 146097 days. For example, CivilToDays(1970, 1, 1) is 0 + 25569 = 25569, and
 * DaysToCivil(25569) gives back 1970-01-01.
 */
#include "JetCalendar.h"

#include <cmath>

namespace {

// Day number of 30 December 1899 counted from 1 January 1970.
constexpr long kOleEpochFromUnix = -25569;

long DaysFromCivil(long y, unsigned m, unsigned d)
{
    // Years are counted from 1 March so the leap day comes last; January and February belong to
    // the year before.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

}  // namespace

CMCivilDate DaysToCivil(double dDays)
{
    // The whole part counts days (towards zero for dates before 1900); the fraction is the time.
    long z = static_cast<long>(std::trunc(dDays)) + kOleEpochFromUnix + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long y = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

double CivilToDays(int nYear, int nMonth, int nDay)
{
    return static_cast<double>(DaysFromCivil(nYear, static_cast<unsigned>(nMonth), static_cast<unsigned>(nDay))
                               - kOleEpochFromUnix);
}
