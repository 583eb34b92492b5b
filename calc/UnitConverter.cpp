/*
 * Finds the ratio that turns a value of one unit id into another: equal units in the fuel variant
 * and pairs found in the conversion table resolve at once, while a missing pair is logged with
 * both units' Unidef abbreviations and the user chooses whether to go on.
 */
#include "UnitConverter.h"

#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CalculationLog.h"
#include "FieldValues.h"
#include "ReferenceLists.h"
#include "UserInteraction.h"

// Takes uni_abbr of the first matching row; a DAO error is left to ConvertUnit, which reports it
// and returns false.
std::string UnitConverter::UnitAbbreviation(int nUnit)
{
    CMDaoRecordset rs(m_inventoryDb);
    rs.Open("SELECT uni_abbr FROM Unidef WHERE uni_id=" + std::to_string(nUnit));
    std::string strAbbr;
    if (!rs.IsEOF())
        strAbbr = FieldText(rs, 0);
    rs.Close();
    return strAbbr;
}

bool UnitConverter::ConvertUnit(int nFrom, int nTo, const std::string& strContext)
{
    // Only the fuel variant treats equal ids as 1.0 without a lookup; the other variants need a
    // table row even for equal units.
    if (m_variant == CalcVariant::Fuel && nFrom == nTo) {
        m_dConvRatio = 1.0;
        return true;
    }
    if (const double* pRatio = m_conversions.Find(nFrom, nTo)) {
        m_dConvRatio = *pRatio;
        return true;
    }

    std::string strFrom;
    std::string strTo;
    try {
        strFrom = UnitAbbreviation(nFrom);
        strTo = UnitAbbreviation(nTo);
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
        return false;
    }
    const std::string strMissing = "No conversion " + strFrom + " : " + strTo + " .";
    m_log.Write(strContext + " " + strMissing + "\n");

    // Other variants ask every time, while the fuel form asks through AskContinueOnce with
    // m_bYesToAll.
    if (m_variant != CalcVariant::Fuel) {
        if (!m_ui.AskYesNo(strContext + " " + strMissing, "Continue?", UserInteraction::Icon::Question))
            return false;
    } else if (!AskContinueOnce(m_ui, m_bYesToAll, strContext + "\r\n " + strMissing)) {
        return false;
    }
    m_dConvRatio = 0.0;
    return true;
}
