#pragma once

#include <string>

#include "CMDaoRecordset.h"

class CalculationLog;
class UserInteraction;

namespace pass_support {

// A forward-only cursor over the rows of one ordered query; Row::Read fills a row from the
// recordset's current position.
template <class Row>
class RowCursor {
public:
    explicit RowCursor(CMDaoDatabase& database) : m_rs(database) {}

    void Open(const std::string& strSql)
    {
        m_rs.Open(strSql);
        Load();
    }
    bool AtEnd() const { return m_bEnd; }
    const Row& Current() const { return m_row; }
    void Next()
    {
        m_rs.MoveNext();
        Load();
    }

private:
    void Load()
    {
        m_bEnd = m_rs.IsEOF();
        if (!m_bEnd)
            m_row.Read(m_rs);
    }

    CMDaoRecordset m_rs;
    Row m_row;
    bool m_bEnd = true;
};

// Orders two codes as the inventory database sorts its text columns: without regard to the
// case of ASCII letters, then byte by byte.
int CompareCodes(const std::string& a, const std::string& b);

// SQL condition that two code columns hold the same code, a NULL counting as the empty code.
std::string SameCode(const std::string& strLeft, const std::string& strRight);

// Runs a consistency query; when it returns a row, shows the message made from that row
// (caption "Error", stop icon), writes it to the log and returns false.
template <class MakeMessage>
bool PassesConsistencyCheck(CMDaoDatabase& database, const std::string& strSql, UserInteraction& ui,
                            CalculationLog& log, MakeMessage makeMessage);

// Number of rows a counting query returns in its first column.
long CountRows(CMDaoDatabase& database, const std::string& strSql);

// "%s" placeholders of a message filled in order (the log texts keep their exact wording).
std::string Format(const char* pszPattern, std::initializer_list<std::string> values);

}  // namespace pass_support

#include "PassSupport.inl"
