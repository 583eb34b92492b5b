#pragma once

#include <string>
#include <vector>

#include "CalcVariant.h"

class CMDaoDatabase;
class PollutantList;

// The query of pollutant abbreviations and reporting-unit abbreviations, as each form issues it.
const char* PollutantTitleSql(CalcVariant variant);

struct PollutantTitle {
    std::string m_strAbbr;
    std::string m_strUnitAbbr;
    bool m_bFound = false;  // false when the query gave no row for the pollutant
};

// The title parts of every pollutant of the list, each row of the query paired with the
// pollutant of its own pol_id. Raises CMDaoException.
std::vector<PollutantTitle> ReadPollutantTitles(CalcVariant variant, CMDaoDatabase& inventoryDb,
                                                const PollutantList& pollutants);

// "abbr [unit]"; the bare pol_id for a pollutant whose unit has no Unidef row.
std::string ColumnTitle(const PollutantTitle& title, const std::string& strPolId);
