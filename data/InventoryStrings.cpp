#include "InventoryStrings.h"

#include "CMDaoRecordset.h"

std::optional<std::string> ReadInventoryString(CMDaoDatabase& inventoryDb, const std::string& strName)
{
    std::optional<std::string> text;
    CMDaoRecordset rs(inventoryDb);
    rs.Open("SELECT name,texts FROM Strings");
    std::string strRowName;
    std::string strTexts;
    while (!rs.IsEOF()) {
        strRowName.clear();
        strTexts.clear();
        CMDaoRecordset::VariantToString(rs.GetFieldValue(0), strRowName);
        CMDaoRecordset::VariantToString(rs.GetFieldValue(1), strTexts);
        if (strRowName == strName)
            text = strTexts;
        rs.MoveNext();
    }
    rs.Close();
    return text;
}
