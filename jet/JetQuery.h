#pragma once

#include <string>
#include <vector>

// One row of MSysQueries, the table in which Jet keeps the parts of a saved query.
struct JetQueryRow {
    int m_nAttribute = 0;
    // Flag is a nullable column; its meaning depends on the attribute.
    int m_nFlag = 0;
    std::string m_strName1;
    std::string m_strName2;
    std::string m_strExpression;
};

// The Jet SQL text of a saved select or union query rebuilt from its MSysQueries rows (in
// stored order) and its catalog flags. Returns false with the reason when the query is not
// one that reads rows (an action, crosstab, data-definition or pass-through query), asks for
// parameters, reads another database, or its rows do not make a statement.
bool BuildJetQuerySql(const std::vector<JetQueryRow>& rows, int nObjectFlags, std::string& strSql, std::string& strReason);
