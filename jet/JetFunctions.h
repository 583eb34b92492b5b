#pragma once

struct sqlite3;

// Registers on a connection the SQL functions that saved Jet queries translated by
// TranslateJetSelect call: jet_like (Jet wildcards * ? # [...], without regard to case),
// jet_round (halves to even), the aggregates jet_first and jet_last, and the date functions jet_year, jet_month,
// jet_day, jet_hour, jet_minute, jet_second, jet_weekday, jet_date, jet_now, jet_time,
// jet_dateserial, jet_timeserial, jet_datepart, jet_dateadd, jet_datediff over dates held as
// days since 30 December 1899.
void RegisterJetSqlFunctions(sqlite3* pConnection);
