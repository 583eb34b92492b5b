#include "PassSupport.h"

#include "FieldValues.h"

namespace pass_support {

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
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string SameCode(const std::string& strLeft, const std::string& strRight)
{
    return "(" + strLeft + "=" + strRight + " OR (IFNULL(" + strLeft + ",'')='' AND IFNULL(" + strRight + ",'')=''))";
}

long CountRows(CMDaoDatabase& database, const std::string& strSql)
{
    CMDaoRecordset rs(database);
    rs.Open(strSql);
    const long n = rs.IsEOF() ? 0 : std::atol(FieldText(rs, 0).c_str());
    rs.Close();
    return n;
}

std::string Format(const char* pszPattern, std::initializer_list<std::string> values)
{
    std::string strText;
    auto value = values.begin();
    for (const char* p = pszPattern; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            if (value != values.end())
                strText += *value++;
            ++p;
        } else {
            strText += *p;
        }
    }
    return strText;
}

}  // namespace pass_support
