/*
 * Reads named texts from table Strings of an inventory database and checks the inventory year read
 * from it, building an error text that names the row to correct.
 */
#include "InventoryStrings.h"

#include <algorithm>

#include "CMDaoRecordset.h"

std::optional<std::string> ReadInventoryString(CMDaoDatabase& inventoryDb, const std::string& strName)
{
    std::optional<std::string> text;
    CMDaoRecordset rs(inventoryDb);
    rs.Open("SELECT name,texts FROM Strings");
    std::string strRowName;
    std::string strTexts;
    // Every row is read, not just the first match, so a later row with the same name replaces an
    // earlier one's texts.
    while (!rs.IsEOF()) {
        // Clearing first makes a NULL or an unconverted kind read as empty instead of keeping the
        // previous row's text.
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

bool CheckInventoryYear(const std::string& strYear, std::string& strError)
{
    if (strYear.size() == 4 && std::all_of(strYear.begin(), strYear.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return true;
    const std::string strRule = " The inventory year must be a year of four digits; correct row CY of table Strings of the "
                                "inventory database.";
    // The no-year marker fails the digit test above and so ends up here.
    if (strYear == theNoInventoryYear)
        strError = "The inventory database has no inventory year: table Strings has no row CY." + strRule;
    else if (strYear.empty())
        strError = "The inventory year (row CY of table Strings) is empty or NULL." + strRule;
    else
        strError = "The inventory year (row CY of table Strings) is '" +
                   (strYear.size() > 40 ? strYear.substr(0, 40) + "..." : strYear) + "', not a year." + strRule;
    return false;
}
