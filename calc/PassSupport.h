#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CMDaoRecordset.h"

class CalculationLog;
class UserInteraction;

namespace pass_support {

// Thrown when a pass meets a value it cannot calculate with (a text or other value that is no
// number in a column of numbers, a number that is not finite, or a result that is not): the
// pass stops with this line in the log and as its message.
struct BadValue {
    std::string m_strLine;  // without the line end
};

// The checks of the numbers a pass reads: every column of numbers of every row must hold a
// number (BadValue otherwise); an empty one (NULL) reads as 0, and the empty cells are
// counted per table and column, with the codes of their first rows, for the log.
class ValueChecks {
public:
    // Checks the columns nColumns of the current row of rs, a row of strTable. Cheap when
    // every value is a finite number.
    void CheckRow(const CMDaoRecordset& rs, const std::string& strTable, const std::vector<int>& columns);
    // Writes one line per table and column that had empty cells; nothing when none had.
    void LogEmptyCells(CalculationLog& log) const;

    // The codes of a row as the messages name them: the texts of its columns that are not
    // among columns, separated by blanks (a NULL code shown as NULL).
    static std::string RowCodes(const CMDaoRecordset& rs, const std::vector<int>& columns);

private:
    struct EmptyCells {
        std::string m_strTable;
        std::string m_strColumn;
        long m_nCount = 0;
        std::vector<std::string> m_firstRows;
    };
    std::vector<EmptyCells> m_empty;
};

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
    // Opens the cursor over rows of strTable whose columns numberColumns the checks look at
    // (which may throw BadValue). The row reads them with FieldInt or FieldDouble: a row whose
    // reads all found plain finite numbers is not looked at again.
    void Open(const std::string& strSql, ValueChecks& checks, std::string strTable, std::vector<int> numberColumns)
    {
        m_pChecks = &checks;
        m_strTable = std::move(strTable);
        m_numberColumns = std::move(numberColumns);
        Open(strSql);
    }
    // Watches the rows for a key that repeats one before it: onRepeat gets such a row (and
    // throws BadValue to stop the pass). Row::SortsWith tells whether two rows sort together in
    // the cursor's order (their keys compare equal as CompareCodes does), Row::SameKey whether
    // their keys are the same texts; a repeated key lies within such a run of rows, whatever
    // the collation the inventory sorts by. Call before Open.
    void WatchRepeats(std::function<void(const Row&)> onRepeat)
    {
        static_assert(kKeyed, "the rows must tell SortsWith and SameKey");
        m_onRepeat = std::move(onRepeat);
    }
    bool AtEnd() const { return m_bEnd; }
    const Row& Current() const { return m_rows[m_nCurrent]; }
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
        if (m_bEnd)
            return;
        const unsigned nOddReads = m_rs.OddNumberReads();
        // A watched cursor reads into the other buffer, so the previous row stays at hand.
        if constexpr (kKeyed) {
            if (m_onRepeat)
                m_nCurrent ^= 1;
        }
        if (!m_rows[m_nCurrent].Read(m_rs))
            m_bAllPlain = false;
        if (m_pChecks != nullptr && m_rs.OddNumberReads() != nOddReads) [[unlikely]]
            m_pChecks->CheckRow(m_rs, m_strTable, m_numberColumns);
        if constexpr (kKeyed) {
            if (m_onRepeat)
                WatchRow();
        }
    }

    static constexpr bool kKeyed = requires(const Row& row) {
        row.SortsWith(row);
        row.SameKey(row);
    };

    // Rows sort in runs whose keys compare equal in the cursor's order; a repeated key lies
    // within its run. Most runs are one row long: the previous row is compared in its buffer,
    // and rows are copied only while a run goes on.
    void WatchRow()
    {
        const Row& row = m_rows[m_nCurrent];
        const Row& previous = m_rows[m_nCurrent ^ 1];
        if (!m_bHasPrevious || !previous.SortsWith(row)) [[likely]] {
            m_bHasPrevious = true;
            m_nRun = 0;
            return;
        }
        if (m_nRun == 0)
            Keep(previous);
        for (size_t i = 0; i < m_nRun; ++i)
            if (m_run[i].SameKey(row)) [[unlikely]]
                m_onRepeat(row);
        Keep(row);
    }
    void Keep(const Row& row)
    {
        if (m_nRun == m_run.size())
            m_run.push_back(row);
        else
            m_run[m_nRun] = row;
        ++m_nRun;
    }

    CMDaoRecordset m_rs;
    ValueChecks* m_pChecks = nullptr;
    std::string m_strTable;
    std::vector<int> m_numberColumns;
    Row m_rows[2];
    int m_nCurrent = 0;
    bool m_bEnd = true;
    bool m_bAllPlain = true;
    std::function<void(const Row&)> m_onRepeat;
    bool m_bHasPrevious = false;
    std::vector<Row> m_run;  // while a run goes on: its rows so far
    size_t m_nRun = 0;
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

// The log of a pass: its lines wait until the deferred checks passed, the lines that stop the
// pass are kept, and at its end the empty number cells are logged and a stop is shown.
class PassLog {
public:
    PassLog(DeferredChecks& checks, CalculationLog& log, UserInteraction& ui) : m_checks(checks), m_log(log), m_ui(ui) {}

    // Writes a line to the log once the checks have passed; throws ChecksFailed when one failed.
    void Write(const std::string& strLine);
    // Write, for a line that stops the pass (now or at its end).
    void Fail(const std::string& strLine);
    // The line of a value that stopped the pass (a failed check or a database error is shown
    // instead).
    void StopOnBadValue(const BadValue& bad);
    // The end of the pass (bDone: it completed): the empty number cells to the log, and the
    // lines that stopped it shown. Returns bDone.
    bool Finish(bool bDone, const ValueChecks& values);

private:
    DeferredChecks& m_checks;
    CalculationLog& m_log;
    UserInteraction& m_ui;
    std::vector<std::string> m_stopLines;
};

// Number of rows a counting query returns in its first column.
long CountRows(CMDaoDatabase& database, const std::string& strSql);

// Shows why a pass stopped (caption "Error", stop icon): its log lines, the first few of them.
void ShowStop(UserInteraction& ui, const std::vector<std::string>& lines);

// "%s" placeholders of a message filled in order (the log texts keep their exact wording).
std::string Format(const char* pszPattern, std::initializer_list<std::string> values);

}  // namespace pass_support
