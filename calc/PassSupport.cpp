/*
 * Shared support for the calculation passes: a code order that matches how the cursors sort, SQL
 * for the code consistency checks, checks that run their queries only when needed, per-cell checks
 * of number columns, and a pass log that waits on those checks. PassLog::Write settles the
 * DeferredChecks before any line reaches the log. A failed check is therefore reported once, and
 * then stops the pass through ChecksFailed. ValueChecks counts empty cells during the walk.
 * PassLog::Finish writes those counts at the end and shows the kept stop lines when the pass did
 * not complete.
 */
#include "PassSupport.h"

#include <algorithm>

#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CalculationLog.h"
#include "FieldValues.h"
#include "TextCase.h"
#include "UserInteraction.h"

namespace pass_support {

// Only ASCII A–Z are folded to lower case, and bytes are compared unsigned. For example, "ab"
// against "AB" gives 0 and "a" against "B" gives -1. A byte of 0x80 or above sorts after every
// ASCII byte.
int CompareCodes(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When the common prefix is equal, the shorter code sorts first, so "01" comes before "010".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace {

// Each item gets strPrefix, and strSeparator goes between items; an empty list gives "". For
// example, {"x","y"} with prefix "a." and separator "," gives "a.x,a.y".
std::string Joined(const std::vector<std::string>& items, const std::string& strPrefix, const std::string& strSeparator)
{
    std::string strText;
    for (const std::string& strItem : items)
        strText += (strText.empty() ? "" : strSeparator) + strPrefix + strItem;
    return strText;
}

// The distinct codes of a table, the nullable ones with NULL read as ''. The rows without a
// NULL come first, as they are, so the union's columns keep the collation of the table's.
std::string DistinctCodes(const std::string& strTable, const std::vector<std::string>& codes,
                          const std::vector<std::string>& nullable)
{
    // asStored selects the nullable columns as they are, for rows where all of them are set.
    // asEmpty wraps them in IFNULL for rows where at least one is NULL.
    std::vector<std::string> asStored = codes;
    std::vector<std::string> asEmpty = codes;
    std::vector<std::string> notNull;
    std::vector<std::string> isNull;
    for (const std::string& strCode : nullable) {
        asStored.push_back(strCode);
        asEmpty.push_back("IFNULL(" + strCode + ",'')");
        notNull.push_back(strCode + " IS NOT NULL");
        isNull.push_back(strCode + " IS NULL");
    }
    // Without nullable codes a single SELECT DISTINCT is enough, and no WHERE is built from empty
    // lists.
    if (nullable.empty())
        return "SELECT DISTINCT " + Joined(asStored, "", ",") + " FROM " + strTable;
    // For codes {lps_id} and nullable {spl_id} this gives: SELECT DISTINCT lps_id,spl_id FROM T
    // WHERE spl_id IS NOT NULL UNION ALL SELECT DISTINCT lps_id,IFNULL(spl_id,'') FROM T WHERE
    // spl_id IS NULL. The AND of IS NOT NULL and the OR of IS NULL split the rows, so no row is in
    // both halves.
    return "SELECT DISTINCT " + Joined(asStored, "", ",") + " FROM " + strTable + " WHERE " + Joined(notNull, "", " AND ")
           + " UNION ALL SELECT DISTINCT " + Joined(asEmpty, "", ",") + " FROM " + strTable + " WHERE "
           + Joined(isNull, "", " OR ");
}

}  // namespace

std::string CodeCheck::Sql() const
{
    std::vector<std::string> same;
    // The join condition covers the plain and the nullable codes alike. Both sides already read
    // NULL as '', so a NULL in "a" matches a NULL or '' in "b".
    for (const auto* pCodes : {&m_codes, &m_nullable})
        for (const std::string& strCode : *pCodes)
            same.push_back("a." + strCode + "=b." + strCode);
    // ORDER BY on the selected columns makes the first failing row, which the message is built
    // from, the same on every run.
    return "WITH a AS MATERIALIZED (" + DistinctCodes(m_strTableA, m_codes, m_nullable) + "), b AS MATERIALIZED ("
           + DistinctCodes(m_strTableB, m_codes, m_nullable) + ") SELECT DISTINCT " + Joined(m_selected, "a.", ",")
           + " FROM a WHERE NOT EXISTS (SELECT 1 FROM b WHERE " + Joined(same, "", " AND ") + ") ORDER BY "
           + Joined(m_selected, "a.", ",");
}

void DeferredChecks::Add(std::string strSql, MakeMessage makeMessage)
{
    m_checks.push_back({std::move(strSql), std::move(makeMessage)});
}

bool DeferredChecks::Settle()
{
    // Once settled, the result is fixed: later calls run no query and return the same answer.
    if (m_state != State::Open)
        return m_state == State::Passed;
    m_state = State::Failed;  // also when a query throws: the pass ends either way
    for (const Check& check : m_checks) {
        // Queries run in the order they were added. An empty result passes that check, and the
        // next one runs.
        CMDaoRecordset rs(m_database);
        rs.Open(check.m_strSql);
        if (rs.IsEOF())
            continue;
        // The message is built from the first row while the recordset is still open, and the
        // recordset is closed before the user sees the message.
        const std::string strMessage = check.m_makeMessage(rs);
        rs.Close();
        m_ui.ShowMessage(strMessage, "Error", UserInteraction::Icon::Stop);
        m_log.Write(strMessage + "\n");
        return false;
    }
    m_state = State::Passed;
    return true;
}

bool DeferredChecks::Finish()
{
    // When the walk raised no doubt, it has already proved the checks and Settle returns true
    // without a query. After Doubt the queries run now. A state settled earlier stays as it was.
    if (m_state == State::Open && !m_bDoubt)
        m_state = State::Passed;
    return Settle();
}

void ValueChecks::CheckRow(const CMDaoRecordset& rs, const std::string& strTable, const std::vector<int>& columns)
{
    // Only the listed number columns are examined, and a Number cell costs nothing more. A text or
    // a non-finite value throws BadValue naming the row's codes. An empty cell is only counted.
    for (int nColumn : columns) {
        std::string strShown;
        const NumberCell cell = CheckNumberCell(rs, nColumn, strShown);
        if (cell == NumberCell::Number) [[likely]]
            continue;
        const std::string strColumn = rs.GetFieldName(nColumn);
        if (cell != NumberCell::Empty)
            throw BadValue{"Value " + strShown + " of " + strColumn + " in " + strTable + " " + RowCodes(rs, columns)
                           + (cell == NumberCell::NotFinite ? " is not a finite number." : " is not a number.")
                           + " Terminate calculation."};
        // There is one entry per distinct (table, column) pair, kept in the order first met, and
        // the log lists them in that order.
        auto found = std::find_if(m_empty.begin(), m_empty.end(), [&](const EmptyCells& cells) {
            return cells.m_strTable == strTable && cells.m_strColumn == strColumn;
        });
        if (found == m_empty.end())
            found = m_empty.insert(m_empty.end(), EmptyCells{strTable, strColumn, 0, {}});
        ++found->m_nCount;
        // Only the codes of the first three empty rows are kept, but the count covers every empty
        // row.
        if (found->m_firstRows.size() < 3)
            found->m_firstRows.push_back(RowCodes(rs, columns));
    }
}

void ValueChecks::LogEmptyCells(CalculationLog& log) const
{
    for (const EmptyCells& cells : m_empty) {
        std::string strLine = "Empty " + cells.m_strColumn + " in " + cells.m_strTable + " read as 0 in "
                              + std::to_string(cells.m_nCount) + (cells.m_nCount == 1 ? " row: " : " rows: ");
        for (size_t i = 0; i < cells.m_firstRows.size(); ++i)
            strLine += (i > 0 ? "; " : "") + cells.m_firstRows[i];
        // For example, 5 empty rows with 3 kept give "… in 5 rows: r1; r2; r3; ...".
        if (cells.m_nCount > static_cast<long>(cells.m_firstRows.size()))
            strLine += "; ...";
        log.Write(strLine + "\n");
    }
}

std::string ValueChecks::RowCodes(const CMDaoRecordset& rs, const std::vector<int>& columns)
{
    std::string strCodes;
    bool bFirst = true;
    // Every column not listed in columns counts as a code. NULL is shown as the word NULL. An
    // empty text read falls back to FieldText, and each code then goes through ShownCode.
    for (int i = 0; i < rs.GetFieldCount(); ++i) {
        if (std::find(columns.begin(), columns.end(), i) != columns.end())
            continue;
        std::string strCode;
        if (rs.ReadFieldText(i, strCode) == CMDaoRecordset::Stored::Null)
            strCode = "NULL";
        else if (strCode.empty())
            strCode = FieldText(rs, i);
        strCodes += (bFirst ? "" : " ") + ShownCode(strCode);
        bFirst = false;
    }
    return strCodes;
}

void PassLog::Write(const std::string& strLine)
{
    // Settling here means no pass line is logged before the checks are decided. A failed check
    // throws, so the pass stops without a message of its own.
    if (!m_checks.Settle())
        throw ChecksFailed{};
    m_log.Write(strLine);
}

void PassLog::Fail(const std::string& strLine)
{
    Write(strLine);
    // The line is kept without its trailing line ends for the stop message. A line of only "\n" is
    // kept as empty, because npos + 1 wraps to 0.
    m_stopLines.push_back(strLine.substr(0, strLine.find_last_not_of('\n') + 1));
}

void PassLog::StopOnBadValue(const BadValue& bad)
{
    // When Fail throws ChecksFailed, the check was already reported and the line is not kept. A
    // database error is shown by HandleDaoException instead.
    try {
        Fail(bad.m_strLine + "\n");
    } catch (const ChecksFailed&) {
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
    }
}

bool PassLog::Finish(bool bDone, const ValueChecks& values)
{
    // Empty cells are logged even when the pass failed. Stop lines are shown only when the pass
    // did not complete.
    values.LogEmptyCells(m_log);
    if (!bDone && !m_stopLines.empty())
        ShowStop(m_ui, m_stopLines);
    return bDone;
}

void ShowStop(UserInteraction& ui, const std::vector<std::string>& lines)
{
    // For example, 11 lines show the first 8 and then "... (3 more in the log)".
    constexpr size_t kShown = 8;
    std::string strText;
    for (size_t i = 0; i < lines.size() && i < kShown; ++i)
        strText += (i > 0 ? "\n" : "") + lines[i];
    if (lines.size() > kShown)
        strText += "\n... (" + std::to_string(lines.size() - kShown) + " more in the log)";
    ui.ShowMessage(strText, "Error", UserInteraction::Icon::Stop);
}

long CountRows(CMDaoDatabase& database, const std::string& strSql)
{
    CMDaoRecordset rs(database);
    rs.Open(strSql);
    // No row reads as 0. The first column is parsed with atol, so a text that is not a number also
    // gives 0.
    const long n = rs.IsEOF() ? 0 : std::atol(FieldText(rs, 0).c_str());
    rs.Close();
    return n;
}

std::string Format(const char* pszPattern, std::initializer_list<std::string> values)
{
    std::string strText;
    auto value = values.begin();
    for (const char* p = pszPattern; *p != '\0'; ++p) {
        // Each "%s" takes the next value, shown through ShownCode. Placeholders beyond the values
        // become nothing, extra values are ignored, and any other '%' is copied as it is.
        if (p[0] == '%' && p[1] == 's') {
            if (value != values.end())
                strText += ShownCode(*value++);
            // This skips the 's'; the loop's increment then steps past the placeholder.
            ++p;
        } else {
            strText += *p;
        }
    }
    return strText;
}

}  // namespace pass_support
