#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CMDaoRecordset.h"

class CalculationLog;
class UserInteraction;

namespace pass_support {

// A forward-only cursor over the rows of one ordered query; Row::Read fills a row from the
// recordset's current position and tells whether its codes compare in SQL as their texts do
// (see ReadCode).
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
    // False once a row was read whose codes are not plain texts.
    bool AllPlain() const { return m_bAllPlain; }

private:
    void Load()
    {
        m_bEnd = m_rs.IsEOF();
        if (!m_bEnd && !m_row.Read(m_rs))
            m_bAllPlain = false;
    }

    CMDaoRecordset m_rs;
    Row m_row;
    bool m_bEnd = true;
    bool m_bAllPlain = true;
};

// Orders two codes as the inventory database sorts its text columns: without regard to the
// case of ASCII letters, then byte by byte.
int CompareCodes(const std::string& a, const std::string& b);

// A consistency check: rows of table "a" whose codes have no row in table "b" with the same
// codes, a NULL in a nullable code counting as the empty code. The query reads each table
// once: it gathers the distinct codes of both tables (the nullable ones read as '' for NULL),
// and SQLite looks the codes of "a" up in those of "b" through a temporary index, so its cost
// grows with the rows of the two tables, not with their product, whether the inventory has
// indexes or not. The comparison keeps the collation of the columns of "a". The selected
// columns are codes of "a"; its rows come in their order, so the first one is always the same.
struct CodeCheck {
    std::string m_strTableA;
    std::string m_strTableB;
    std::vector<std::string> m_codes;     // compared as they are
    std::vector<std::string> m_nullable;  // compared with NULL read as ''
    std::vector<std::string> m_selected;  // what the query returns, in this order
    std::string Sql() const;
};

// The consistency checks before a pass, settled as late as the user could tell: before the
// pass writes a log line or asks a question, and at its end. A pass whose walk over its sorted
// cursors matches every row the checks look at exactly (the same texts, which equal in SQL
// whatever the collation) has proved them passed, and no query runs. Otherwise the queries
// run in their order, and the first row of the first query that returns one makes the pass
// fail: its message is shown (caption "Error", stop icon) and written to the log, as the
// checks before the pass always did. A calculation that fails a check shows nothing else.
class DeferredChecks {
public:
    using MakeMessage = std::function<std::string(const CMDaoRecordset&)>;

    DeferredChecks(CMDaoDatabase& database, UserInteraction& ui, CalculationLog& log)
        : m_database(database), m_ui(ui), m_log(log)
    {
    }

    void Add(std::string strSql, MakeMessage makeMessage);
    // The walk met a row it could not match exactly: the queries decide at the end.
    void Doubt() { m_bDoubt = true; }
    // Runs the queries unless the checks are settled; false when one failed (reported).
    // May throw CMDaoException.
    bool Settle();
    // At the end of the walk: settles the checks, with the queries only when the walk doubted.
    bool Finish();

private:
    struct Check {
        std::string m_strSql;
        MakeMessage m_makeMessage;
    };
    enum class State { Open, Passed, Failed };

    CMDaoDatabase& m_database;
    UserInteraction& m_ui;
    CalculationLog& m_log;
    std::vector<Check> m_checks;
    State m_state = State::Open;
    bool m_bDoubt = false;
};

// Thrown by a pass that must stop because a deferred check failed (already reported).
struct ChecksFailed {};

// Number of rows a counting query returns in its first column.
long CountRows(CMDaoDatabase& database, const std::string& strSql);

// "%s" placeholders of a message filled in order (the log texts keep their exact wording).
std::string Format(const char* pszPattern, std::initializer_list<std::string> values);

}  // namespace pass_support
