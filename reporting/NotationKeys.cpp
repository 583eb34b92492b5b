/*
 * Reads the user's notation keys of one table kind from the auxiliary database, keeping only the
 * rows whose year range covers the inventory year.
 */
#include "NotationKeys.h"

#include "CMDaoRecordset.h"
#include "FieldValues.h"

bool UserNotationKey::AppliesTo(int nYear) const
{
    // An unknown year (0 or below) can be tested against no bound, so it matches only rows that
    // have neither.
    if (nYear <= 0)
        return m_nYearFrom <= 0 && m_nYearTo <= 0;
    // A bound of 0 or less is open and set bounds are inclusive: with from 2000 and to 0, year
    // 2005 applies and 1999 does not.
    return (m_nYearFrom <= 0 || nYear >= m_nYearFrom) && (m_nYearTo <= 0 || nYear <= m_nYearTo);
}

std::vector<UserNotationKey> ReadUserNotationKeys(CMDaoDatabase& auxDb, const std::string& strKind, int nYear)
{
    std::vector<UserNotationKey> keys;
    {
        // The table is the user's own and optional: without it there are no user keys.
        CMDaoRecordset rs(auxDb);
        rs.Open("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') AND name=? COLLATE NOCASE",
                {std::string(kNotationKeyTable)});
        // The lookup ignores case, so a table or view of the name in any case counts.
        if (rs.IsEOF() || FieldInt(rs, 0) == 0)
            return keys;
    }
    // The first recordset lives in its own block, so it is closed before this one opens.
    CMDaoRecordset rs(auxDb);
    rs.Open(std::string("SELECT table_kind,category_id,pol_id,year_from,year_to,notation_key,explanation,included_in FROM ") +
                kNotationKeyTable + " WHERE table_kind=?",
            {strKind});
    for (; !rs.IsEOF(); rs.MoveNext()) {
        UserNotationKey key{FieldText(rs, 0), FieldText(rs, 1), FieldText(rs, 2), FieldInt(rs, 3), FieldInt(rs, 4),
                            FieldText(rs, 5), FieldText(rs, 6), FieldText(rs, 7)};
        if (key.AppliesTo(nYear))
            keys.push_back(std::move(key));
    }
    return keys;
}
