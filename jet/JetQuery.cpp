/*
 * Rebuilds the Jet SQL text of a saved query from its MSysQueries rows. BuildJetQuerySql finds the
 * query type from the type row, or from the catalog flags when there is no type row. It refuses
 * everything but select and union queries, and also queries with parameter or remote-database
 * rows, then hands the rows to BuildSelect or BuildUnion. BuildSelect writes the clauses in the
 * rows' stored order and uses FromBuilder to fold table rows and join rows into one FROM list.
 * Each failure sets a short reason phrase instead of SQL.
 */
#include "JetQuery.h"

#include "TextCase.h"

namespace {

// What a row of MSysQueries describes.
enum Attribute {
    // These values are compared with JetQueryRow::m_nAttribute; RowsOf selects rows by them.
    kType = 1,
    kParameter = 2,
    kFlags = 3,
    kRemoteDatabase = 4,
    kTable = 5,
    kColumn = 6,
    kJoin = 7,
    kWhere = 8,
    kGroupBy = 9,
    kHaving = 10,
    kOrderBy = 11,
};

// Query types as the type row gives them.
enum QueryType { kSelect = 1, kMakeTable, kAppend, kUpdate, kDelete, kCrosstab, kDataDefinition, kPassThrough, kUnion };

// Bits of the flags row.
constexpr int kSelectStar = 0x01;
// kDistinct and kUnionDistinct share bit 0x02; BuildSelect reads one meaning and BuildUnion the
// other, so the two never mix.
constexpr int kDistinct = 0x02;
constexpr int kDistinctRow = 0x08;
constexpr int kTop = 0x10;
constexpr int kTopPercent = 0x20;
// Bit of the flags row of a union query: duplicates are removed (UNION, not UNION ALL).
constexpr int kUnionDistinct = 0x02;

// The alias names under which the table rows of a union query hold its first and second part;
// BuildUnion compares them exactly, case included.
const char* const kUnionPartNames[] = {"X7YZ_____1", "X7YZ_____2"};

std::string JetName(const std::string& strName)
{
    return "[" + strName + "]";
}

// Strips whitespace at both ends and also trailing semicolons, so "  SELECT a FROM t;\r\n" gives
// "SELECT a FROM t" and can be followed by UNION.
std::string Trimmed(const std::string& s)
{
    const auto nFirst = s.find_first_not_of(" \t\r\n");
    if (nFirst == std::string::npos)
        return {};
    auto nLast = s.find_last_not_of(" \t\r\n;");
    return s.substr(nFirst, nLast - nFirst + 1);
}

// Returns pointers into rows in stored order, so rows must outlive the result.
std::vector<const JetQueryRow*> RowsOf(const std::vector<JetQueryRow>& rows, int nAttribute)
{
    std::vector<const JetQueryRow*> result;
    for (const auto& row : rows)
        if (row.m_nAttribute == nAttribute)
            result.push_back(&row);
    return result;
}

// The FROM clause: tables (by alias or name) combined by the join rows. Each join row names
// its two tables; the sources holding them are replaced by their join, and a second join
// row between sources already joined adds its condition to that join.
class FromBuilder {
public:
    // The key is the alias when there is one, so join rows must name the table by its alias; the
    // text becomes, for example, [Orders] AS [o].
    void AddTable(const std::string& strName, const std::string& strAlias)
    {
        Node node;
        node.m_strKey = strAlias.empty() ? strName : strAlias;
        node.m_strText = JetName(strName) + (strAlias.empty() ? "" : " AS " + JetName(strAlias));
        m_sources.push_back(Add(node));
    }

    // For tables A, B and C, join row A–B (flag 1) replaces both with "[A] INNER JOIN [B] ON x".
    // Join row B–C (flag 2) then takes that join as the left side and C as the right, giving "([A]
    // INNER JOIN [B] ON x) LEFT JOIN [C] ON y". A name that no source holds becomes a new plain
    // table node.
    bool AddJoin(const JetQueryRow& row, std::string& strReason)
    {
        static const char* const kJoinWords[] = {"", " INNER JOIN ", " LEFT JOIN ", " RIGHT JOIN "};
        if (row.m_nFlag < 1 || row.m_nFlag > 3) {
            strReason = "its join type " + std::to_string(row.m_nFlag) + " is not known";
            return false;
        }
        const int nLeft = Take(row.m_strName1);
        // When both names already sit in the same joined source, the row adds a condition to that
        // join instead of building a new one.
        const int nRight = nLeft >= 0 && Contains(nLeft, row.m_strName2) ? nLeft : Take(row.m_strName2);
        if (nLeft >= 0 && nLeft == nRight) {
            Node& join = m_nodes[static_cast<size_t>(nLeft)];
            if (join.m_strJoin != kJoinWords[row.m_nFlag]) {
                strReason = "its joins of " + row.m_strName1 + " and " + row.m_strName2 + " disagree";
                return false;
            }
            join.m_conditions.push_back(row.m_strExpression);
            m_sources.push_back(nLeft);
            return true;
        }
        Node join;
        join.m_nLeft = nLeft >= 0 ? nLeft : NamedTable(row.m_strName1);
        join.m_nRight = nRight >= 0 ? nRight : NamedTable(row.m_strName2);
        join.m_strJoin = kJoinWords[row.m_nFlag];
        join.m_conditions.push_back(row.m_strExpression);
        m_sources.push_back(Add(join));
        return true;
    }

    // Sources that no join row connects are listed with commas, which is an implicit cross join.
    std::string Text() const
    {
        std::string s;
        for (int nSource : m_sources)
            s += (s.empty() ? "" : ", ") + Emit(nSource, true);
        return s;
    }

private:
    // A leaf (m_nLeft < 0) is one table with its key and text; any other node joins m_nLeft and
    // m_nRight. Nodes refer to each other by index because m_nodes grows as joins are added.
    struct Node {
        std::string m_strKey;
        std::string m_strText;
        int m_nLeft = -1;
        int m_nRight = -1;
        std::string m_strJoin;
        std::vector<std::string> m_conditions;
    };

    int Add(const Node& node)
    {
        m_nodes.push_back(node);
        return static_cast<int>(m_nodes.size()) - 1;
    }

    int NamedTable(const std::string& strName)
    {
        Node node;
        node.m_strKey = strName;
        node.m_strText = JetName(strName);
        return Add(node);
    }

    // Searches the leaves under the node for a key equal to strName, ignoring case.
    bool Contains(int nNode, const std::string& strName) const
    {
        const Node& node = m_nodes[static_cast<size_t>(nNode)];
        if (node.m_nLeft < 0)
            return EqualNoCase(node.m_strKey, strName);
        return Contains(node.m_nLeft, strName) || Contains(node.m_nRight, strName);
    }

    // Removes the source that holds the named table from the top-level list; -1 when none does.
    int Take(const std::string& strName)
    {
        for (auto it = m_sources.begin(); it != m_sources.end(); ++it) {
            if (Contains(*it, strName)) {
                const int nNode = *it;
                m_sources.erase(it);
                return nNode;
            }
        }
        return -1;
    }

    // Several conditions are each wrapped in parentheses and joined with AND, e.g. "(a=b) AND
    // (c=d)". Nested joins get parentheses; the top-level join does not.
    std::string Emit(int nNode, bool bTop) const
    {
        const Node& node = m_nodes[static_cast<size_t>(nNode)];
        if (node.m_nLeft < 0)
            return node.m_strText;
        std::string strOn;
        for (const auto& strCondition : node.m_conditions)
            strOn += (strOn.empty() ? "" : " AND ") + (node.m_conditions.size() > 1 ? "(" + strCondition + ")" : strCondition);
        const std::string s = Emit(node.m_nLeft, false) + node.m_strJoin + Emit(node.m_nRight, false) + " ON " + strOn;
        return bTop ? s : "(" + s + ")";
    }

    std::vector<Node> m_nodes;
    // Indexes into m_nodes of the sources still at top level. A source that is joined moves to the
    // end of this list.
    std::vector<int> m_sources;
};

// A Name1 of "D" (any case) marks a descending key, so rows x (D) and y give " ORDER BY x DESC,
// y".
std::string OrderByClause(const std::vector<JetQueryRow>& rows)
{
    std::string s;
    for (const JetQueryRow* pRow : RowsOf(rows, kOrderBy))
        s += (s.empty() ? " ORDER BY " : ", ") + pRow->m_strExpression + (EqualNoCase(pRow->m_strName1, "D") ? " DESC" : "");
    return s;
}

bool BuildSelect(const std::vector<JetQueryRow>& rows, int nFlags, const std::string& strTop, std::string& strSql, std::string& strReason)
{
    std::string s = "SELECT ";
    // DISTINCT wins when both DISTINCT and DISTINCTROW bits are set.
    if (nFlags & kDistinct)
        s += "DISTINCT ";
    else if (nFlags & kDistinctRow)
        s += "DISTINCTROW ";
    if (nFlags & kTop)
        s += "TOP " + strTop + ((nFlags & kTopPercent) ? " PERCENT " : " ");
    std::string strColumns;
    for (const JetQueryRow* pRow : RowsOf(rows, kColumn))
        strColumns += (strColumns.empty() ? "" : ", ") + pRow->m_strExpression
                      + (pRow->m_strName1.empty() ? "" : " AS " + JetName(pRow->m_strName1));
    // Select-star is appended after any named columns, so "a, *" is possible.
    if (nFlags & kSelectStar)
        strColumns += strColumns.empty() ? "*" : ", *";
    if (strColumns.empty()) {
        strReason = "it has no output columns";
        return false;
    }
    s += strColumns;

    FromBuilder from;
    for (const JetQueryRow* pRow : RowsOf(rows, kTable)) {
        // A table row that carries an expression, or has no name, is treated as reading another
        // database and is refused.
        if (!pRow->m_strExpression.empty() || pRow->m_strName1.empty()) {
            strReason = "it reads tables of another database";
            return false;
        }
        from.AddTable(pRow->m_strName1, pRow->m_strName2);
    }
    for (const JetQueryRow* pRow : RowsOf(rows, kJoin))
        if (!from.AddJoin(*pRow, strReason))
            return false;
    const std::string strFrom = from.Text();
    if (!strFrom.empty())
        s += " FROM " + strFrom;
    for (const JetQueryRow* pRow : RowsOf(rows, kWhere))
        s += " WHERE " + pRow->m_strExpression;
    std::string strGroups;
    for (const JetQueryRow* pRow : RowsOf(rows, kGroupBy))
        strGroups += (strGroups.empty() ? " GROUP BY " : ", ") + pRow->m_strExpression;
    s += strGroups;
    for (const JetQueryRow* pRow : RowsOf(rows, kHaving))
        s += " HAVING " + pRow->m_strExpression;
    strSql = s + OrderByClause(rows);
    return true;
}

bool BuildUnion(const std::vector<JetQueryRow>& rows, int nFlags, std::string& strSql, std::string& strReason)
{
    std::string parts[2];
    // When two table rows carry the same part name, the later row's text replaces the earlier one.
    for (const JetQueryRow* pRow : RowsOf(rows, kTable))
        for (int i = 0; i < 2; ++i)
            if (pRow->m_strName2 == kUnionPartNames[i])
                parts[i] = Trimmed(pRow->m_strExpression);
    if (parts[0].empty() || parts[1].empty()) {
        strReason = "a part of the union is missing";
        return false;
    }
    // With flag 0x02, "SELECT a FROM t;" and "SELECT a FROM u" give "SELECT a FROM t UNION SELECT
    // a FROM u"; otherwise UNION ALL is used.
    strSql = parts[0] + ((nFlags & kUnionDistinct) ? " UNION " : " UNION ALL ") + parts[1] + OrderByClause(rows);
    return true;
}

}  // namespace

bool BuildJetQuerySql(const std::vector<JetQueryRow>& rows, int nObjectFlags, std::string& strSql, std::string& strReason)
{
    const auto typeRows = RowsOf(rows, kType);
    // Only the first type row counts; a missing type row or a type of 0 falls back to the catalog
    // flags.
    int nType = typeRows.empty() ? 0 : typeRows.front()->m_nFlag;
    if (nType == 0) {
        // Without a type row the catalog flags tell the type.
        static const int kTypeOfObjectFlags[] = {kSelect, kCrosstab, kDelete, kUpdate, kAppend, kMakeTable, kDataDefinition, kPassThrough, kUnion};
        // The type comes from bits 4 to 7 of the catalog flags. For example, 0x30 gives index 3,
        // which is kUpdate and the reason "it is an update query". An index of 9 or more gives
        // type 0, which is reported as not known.
        const int nIndex = (nObjectFlags & 0xF0) >> 4;
        nType = nIndex < 9 ? kTypeOfObjectFlags[nIndex] : 0;
    }
    static const char* const kTypeNames[] = {"", "", "a make-table query", "an append query", "an update query", "a delete query",
                                             "a crosstab query", "a data-definition query", "a pass-through query"};
    if (nType != kSelect && nType != kUnion) {
        // kTypeNames is indexed by the type, and only entries 2 to 8 are ever read.
        strReason = nType >= kMakeTable && nType <= kPassThrough ? std::string("it is ") + kTypeNames[nType]
                                                                   : "its type " + std::to_string(nType) + " is not known";
        return false;
    }
    if (!RowsOf(rows, kParameter).empty()) {
        strReason = "it asks for parameters";
        return false;
    }
    if (!RowsOf(rows, kRemoteDatabase).empty()) {
        strReason = "it reads tables of another database";
        return false;
    }
    const auto flagRows = RowsOf(rows, kFlags);
    const int nFlags = flagRows.empty() ? 0 : flagRows.front()->m_nFlag;
    // The TOP count is kept as text in Name1 of the first flags row.
    const std::string strTop = flagRows.empty() ? std::string() : flagRows.front()->m_strName1;
    return nType == kUnion ? BuildUnion(rows, nFlags, strSql, strReason) : BuildSelect(rows, nFlags, strTop, strSql, strReason);
}
