#pragma once

#include <string>
#include <vector>

#include "NotationKey.h"

class CMDaoDatabase;

// The table of user keys in the auxiliary database.
inline constexpr const char* kNotationKeyTable = "Notation_key";

// A row of Notation_key: the key the user gives to a cell of a CRF or NFR table.
struct UserNotationKey {
    std::string m_strKind;      // "CRF" or "NFR"
    std::string m_strCategory;  // vesk_id or nfr_id
    std::string m_strPollutant; // the table's pollutant column: vesk_pol_id or nfr_pol_id
    int m_nYearFrom = 0;        // 0: no first year
    int m_nYearTo = 0;          // 0: no last year
    std::string m_strKey;       // as stored
    std::string m_strExplanation;
    std::string m_strWhere;     // for IE: where the amount is included

    // Whether the row holds for the inventory year (0: year unknown, only rows without a range).
    bool AppliesTo(int nYear) const;
};

// The rows of Notation_key of one table kind ("CRF" or "NFR") that hold for the inventory year,
// in table order; none when the auxiliary database has no such table. Throws on other
// database errors.
std::vector<UserNotationKey> ReadUserNotationKeys(CMDaoDatabase& auxDb, const std::string& strKind, int nYear);

// The key of a table cell and where it came from.
struct CellNotationKey {
    enum class Source { None, Rule, User };
    Source m_source = Source::None;
    std::string m_strKey;    // empty for Source::None
    std::string m_strWhere;  // IE: where the user says it is included
};

// A user key on a cell that holds a computed number: the number is shown, the key is not.
struct OverriddenNotationKey {
    std::string m_strCategory;
    std::string m_strPollutant;
    std::string m_strKey;
    double m_dValue = 0.0;
};
