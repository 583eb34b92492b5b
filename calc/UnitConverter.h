#pragma once

#include <string>

#include "CalcVariant.h"

class CMDaoDatabase;
class CalculationLog;
class UnitConversionTable;
class UserInteraction;

// ConvertUnit of a calculation form: the ratio that turns a value of one unit into another,
// with the question to the user when UConvert has no row for the pair. Lives as long as the
// form, so the fuel form's "Yes to All" holds for all its later calculations.
class UnitConverter {
public:
    UnitConverter(CalcVariant variant, CMDaoDatabase& inventoryDb, UserInteraction& ui,
                  const UnitConversionTable& conversions, CalculationLog& log)
        : m_variant(variant), m_inventoryDb(inventoryDb), m_ui(ui), m_conversions(conversions), m_log(log)
    {
    }

    // True to go on, with the ratio in m_dConvRatio (0.0 when the user accepted a missing
    // conversion); false when the user stops or the abbreviations cannot be read. strContext
    // names the converted record and prefixes the message about a missing conversion.
    bool ConvertUnit(int nFrom, int nTo, const std::string& strContext);

    double m_dConvRatio = 1.0;
    bool m_bYesToAll = false;  // CFMPCALCF: set by "Yes to All", never cleared

private:
    // uni_abbr of a unit, empty when Unidef has no row for it.
    std::string UnitAbbreviation(int nUnit);

    CalcVariant m_variant;
    CMDaoDatabase& m_inventoryDb;
    UserInteraction& m_ui;
    const UnitConversionTable& m_conversions;
    CalculationLog& m_log;
};
