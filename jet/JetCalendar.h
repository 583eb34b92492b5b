#pragma once

// Dates as Access keeps them: days since 30 December 1899, the fraction the time of day.

// Calendar date of a day count since 30 December 1899 (time of day ignored).
struct CMCivilDate { int m_nYear; int m_nMonth; int m_nDay; };
CMCivilDate DaysToCivil(double dDays);
double CivilToDays(int nYear, int nMonth, int nDay);
