/*
 * Reads and writes the single NMVOC coefficient of table Koefs and keeps the dialog's edit state.
 * Load fills m_dValue and BeginEdit saves it as a backup. Save either stores a new value and ends
 * editing, or leaves editing on; Cancel restores the backup. FormatValue and ParseValue convert
 * between the value and the dialog field's text.
 */
#include "NmvocCoefficient.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "CMDaoDatabase.h"
#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "FormText.h"
#include "UserInteraction.h"

NmvocCoefficient::NmvocCoefficient(CMDaoDatabase& auxDb, UserInteraction& ui) : m_auxDb(auxDb), m_ui(ui) {}

bool NmvocCoefficient::Load()
{
    m_dValue = 0;
    try {
        CMDaoRecordset rs(m_auxDb);
        rs.Open("SELECT kvalue FROM Koefs WHERE name='NMVOC'");
        while (!rs.IsEOF()) {
            // Every row is read, so the last one decides the value.
            m_dValue = std::atof(rs.GetFieldText(0).c_str());
            rs.MoveNext();
        }
        rs.Close();
    } catch (const CMDaoException& e) {
        m_dValue = 0;
        HandleDaoException(e, m_ui);
        return false;
    }
    return true;
}

void NmvocCoefficient::BeginEdit()
{
    m_dBackup = m_dValue;
    m_bEditing = true;
}

bool NmvocCoefficient::Save(double dValue)
{
    // A share of carbon: anything outside 0..1 is refused, and editing goes on.
    if (!(dValue >= kMinValue && dValue <= kMaxValue)) {
        // The negated test above also refuses NaN, for which both comparisons are false.
        m_ui.ShowMessage("The carbon content of NMVOC must lie between 0 and 1: " + FormatValue(dValue) +
                             " was not saved.",
                         UserInteraction::Icon::Exclamation);
        return false;
    }
    // The value is stored as written with six decimals.
    char szValue[64];
    // "%f" writes six decimals and atof reads them back, so 0.1234567 becomes 0.123457, the value
    // both stored and kept.
    std::snprintf(szValue, sizeof szValue, "%f", dValue);
    const double dStored = std::atof(szValue);
    try {
        m_auxDb.BeginTrans();
        // Zero changed rows means the table has no NMVOC row, so the transaction is rolled back.
        if (m_auxDb.Execute("UPDATE Koefs SET kvalue=? WHERE name='NMVOC'", {dStored}) == 0) {
            m_auxDb.RollbackTrans();
            m_ui.ShowMessage("Table Koefs has no row NMVOC: the carbon content was not saved.",
                             UserInteraction::Icon::Exclamation);
            return false;
        }
        m_auxDb.CommitTrans();
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui, &m_auxDb);
        return false;
    }
    // m_dValue takes the rounded value, so the dialog shows what the table holds.
    m_dValue = dStored;
    m_bEditing = false;
    return true;
}

void NmvocCoefficient::Cancel()
{
    m_dValue = m_dBackup;
    m_bEditing = false;
}

std::string NmvocCoefficient::FormatValue(double dValue)
{
    char szText[64];
    std::snprintf(szText, sizeof szText, "%.15g", dValue);
    return szText;
}

bool NmvocCoefficient::ParseValue(const std::string& strText, double& dValue)
{
    const std::string strTrimmed = TrimText(strText);
    if (strTrimmed.empty())
        return false;
    char* pEnd = nullptr;
    const double d = std::strtod(strTrimmed.c_str(), &pEnd);
    // The whole trimmed text must be the number: "0.5x" fails, and "inf" or "nan" from strtod fail
    // isfinite.
    if (pEnd == strTrimmed.c_str() || *pEnd != '\0' || !std::isfinite(d))
        return false;
    dValue = d;
    return true;
}
