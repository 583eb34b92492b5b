#include "CrfXml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CMGridModel.h"
#include "FieldValues.h"
#include "FuelTables.h"
#include "FileLock.h"
#include "InputFile.h"
#include "InventoryStrings.h"
#include "OutputFile.h"
#include "UserInteraction.h"
#include "XmlText.h"

std::string CrfXmlHead()
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<xsm:CRFRovadideData xmlns:xsm=\"") +
           kCrfDataNamespace + "\">\r\n<Data>\r\n";
}

std::string XmlAttribute(const std::string& strText)
{
    // Invalid UTF-8 and control characters become U+FFFD; tab and line ends are written as
    // references, which keeps them in an attribute value.
    const std::string strValid = XmlCharacters(strText);
    std::string strOut;
    strOut.reserve(strValid.size());
    for (const char c : strValid) {
        switch (c) {
        case '&': strOut += "&amp;"; break;
        case '<': strOut += "&lt;"; break;
        case '"': strOut += "&quot;"; break;
        case '\t': strOut += "&#9;"; break;
        case '\n': strOut += "&#10;"; break;
        case '\r': strOut += "&#13;"; break;
        default: strOut += c;
        }
    }
    return strOut;
}

std::string ExportTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char szBuffer[40];
    std::strftime(szBuffer, sizeof szBuffer, "%Y-%m-%dT%H:%M:%S.000", &local);
    return szBuffer;
}

std::string FormatDValue(double dValue)
{
    // 12 significant digits read back within 1e-11 relative; at least the three decimals of
    // the record format.
    constexpr int kSignificantDigits = 12;
    constexpr int kMinDecimals = 3;
    int nDecimals = kMinDecimals;
    if (dValue == 0.0) {
        dValue = 0.0;  // no "-0.000"
    } else if (std::isfinite(dValue)) {
        const int nExponent = static_cast<int>(std::floor(std::log10(std::fabs(dValue))));
        nDecimals = std::max(kMinDecimals, kSignificantDigits - 1 - nExponent);
    }
    std::string strText(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", nDecimals, dValue)), '\0');
    std::snprintf(strText.data(), strText.size() + 1, "%.*f", nDecimals, dValue);
    const size_t nPoint = strText.find('.');
    if (nPoint == std::string::npos)
        return strText;
    size_t nEnd = strText.size();
    while (nEnd > nPoint + 1 + kMinDecimals && strText[nEnd - 1] == '0')
        --nEnd;
    strText.resize(nEnd);
    return strText;
}

void AppendXmlRecords(CMDaoDatabase& auxDb, const CMGridModel& grid, const std::string& strTableId,
                      bool bFuelTable, const std::string& strYear, const std::string& strTime, std::string& strText)
{
    CMDaoRecordset rs(auxDb);
    rs.Open("SELECT gr_row,gr_col,variable_uid,measure,unit_uid,category,gas,classification FROM "
            "XML_variable_and_unit WHERE gr_id=?",
            {strTableId});
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const std::string strMeasure = FieldText(rs, 3);
        double dValue = ExportedCellNumber(grid, FieldInt(rs, 0), FieldInt(rs, 1)).value_or(0.0);
        if (bFuelTable && strMeasure == "Fuel Consumption")
            dValue /= 1000.0;
        strText += "<Variable UID=\"" + XmlAttribute(FieldText(rs, 2)) + "\" UnitUID=\"" +
                   XmlAttribute(FieldText(rs, 4)) + "\" Category=\"" + XmlAttribute(FieldText(rs, 5)) +
                   "\" Measure=\"" + XmlAttribute(strMeasure) + "\" Parameter=\"\" Gas=\"" +
                   XmlAttribute(FieldText(rs, 6)) + "\" AWMS=\"\" Classification=\"" + XmlAttribute(FieldText(rs, 7)) +
                   "\" Climate=\"\" CountrySpecific=\"\"><Record YearName=\"" + XmlAttribute(strYear) +
                   "\" DValue=\"" + FormatDValue(dValue) +
                   "\" EFUsed=\"\" MethodApplied=\"\" Comment=\"\" StringValue=\"\" NotationKeys=\"\" LastModified=\"" +
                   strTime + "\"></Record></Variable>\r\n";
    }
}

bool CheckCrfXmlExport(CMDaoDatabase& auxDb, const std::string& strYear, UserInteraction& ui)
{
    std::string strError;
    if (!CheckInventoryYear(strYear, strError)) {
        ui.ShowMessage(strError + " Nothing was exported.", "Error", UserInteraction::Icon::Stop);
        return false;
    }
    return CheckRootData(auxDb, RootDataUse::CrfXml, ui);
}

bool CFMPTABLE::CheckXmlExport()
{
    return CheckCrfXmlExport(m_auxDb, m_strYear, m_ui);
}

bool CFMPTABLEF::CheckXmlExport()
{
    return CheckCrfXmlExport(m_auxDb, m_strYear, m_ui);
}

bool CFMPTABLE::BuildXmlRecords(std::string& strText)
{
    if (!CheckXmlExport())
        return false;
    if (HasNonFiniteValue()) {
        m_ui.ShowMessage("Table " + m_strTableId + " holds a number that is not finite; it is not exported.", "Error",
                         UserInteraction::Icon::Stop);
        return false;
    }
    try {
        AppendXmlRecords(m_auxDb, m_grid, m_strTableId, false, m_strYear, ExportTime(), strText);
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
        return false;
    }
    return true;
}

bool CFMPTABLEF::BuildXmlRecords(std::string& strText)
{
    if (!CheckXmlExport())
        return false;
    if (HasNonFiniteValue()) {
        m_ui.ShowMessage("Table " + m_strTableId + " holds a number that is not finite; it is not exported.", "Error",
                         UserInteraction::Icon::Stop);
        return false;
    }
    try {
        AppendXmlRecords(m_auxDb, m_grid, m_strTableId, true, m_strYear, ExportTime(), strText);
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
        return false;
    }
    return true;
}

namespace {

// Inserts strRecords before every occurrence of strTag; the number of occurrences.
int InsertBefore(std::string& strContent, const std::string& strTag, const std::string& strRecords)
{
    int nCount = 0;
    for (size_t nPos = strContent.find(strTag); nPos != std::string::npos;
         nPos = strContent.find(strTag, nPos + strRecords.size() + strTag.size())) {
        strContent.insert(nPos, strRecords);
        ++nCount;
    }
    return nCount;
}

// The largest existing CRF XML file an export reads to insert its records.
constexpr std::uint64_t kMaxExistingXmlBytes = 512ull * 1024 * 1024;

// Writes a whole XML file through the program's output writer after checking that it is a
// well-formed document; false after a message naming the file and the reason.
bool WriteXmlFile(const std::string& strPath, const std::string& strContent, UserInteraction& ui)
{
    std::string strError;
    if (!CheckXmlDocument(strContent, strError)) {
        ui.ShowMessage("Can't write " + strPath + ": the XML would not be well formed (" + strError +
                           "). The file was not changed.",
                       UserInteraction::Icon::Exclamation);
        return false;
    }
    if (!WriteFileReplacing(strPath, strContent, strError)) {
        ui.ShowMessage("Can't write " + strPath + ". " + strError + " The file was not changed.",
                       UserInteraction::Icon::Exclamation);
        return false;
    }
    return true;
}

}  // namespace

bool InsertXmlRecords(std::string& strContent, const std::string& strRecords)
{
    // The program's own files close with "</Data>"; files of the reporting software with "</DATA>".
    const int nUpper = InsertBefore(strContent, "</DATA>", strRecords);
    const int nOwn = InsertBefore(strContent, "</Data>", strRecords);
    return nUpper + nOwn > 0;
}

bool ExportCrfXml(const std::string& strPath, bool bExisting, const std::string& strRecords, bool bRecordsComplete,
                  UserInteraction& ui)
{
    std::string strContent;
    // Held from the read of an existing file to its replacement: a second export into the
    // same file waits for this one and then inserts into its result.
    ExistingFileLock lock;
    if (bExisting) {
        // The file must be one the writer may replace before it is read: a FIFO would block
        // the read, and a read-only file would be read for nothing.
        std::string strTarget;
        std::string strError;
        if (!ResolveOutputTarget(strPath, strTarget, strError)) {
            ui.ShowMessage("Can't write " + strPath + ". " + strError, UserInteraction::Icon::Exclamation);
            return false;
        }
        if (!lock.Acquire(strTarget, strError)) {
            ui.ShowMessage("Can't write " + strPath + ". " + strError, UserInteraction::Icon::Exclamation);
            return false;
        }
        if (!ReadInputFile(strTarget, strContent, strError, kMaxExistingXmlBytes)) {
            ui.ShowMessage("Can't read " + strPath + ". " + strError, UserInteraction::Icon::Exclamation);
            return false;
        }
        if (!InsertXmlRecords(strContent, strRecords)) {
            ui.ShowMessage("No Data element in " + strPath + ". Nothing was exported.", UserInteraction::Icon::Exclamation);
            return false;
        }
    } else {
        strContent = CrfXmlHead() + strRecords + kCrfXmlTail;
    }
    if (!WriteXmlFile(strPath, strContent, ui))
        return false;
    if (!bRecordsComplete) {
        ui.ShowMessage("Export into XML file is incomplete: the records before the database error were written.",
                       UserInteraction::Icon::Exclamation);
        return false;
    }
    ui.ShowMessage(kXmlSuccess);
    return true;
}

const std::array<CFMPTableAll::TableBox, CFMPTableAll::kBoxCount>& CFMPTableAll::Boxes()
{
    static const std::array<TableBox, kBoxCount> boxes{{
        {1073, "Table1s", "1s"},      {1091, "Table1sMemo", "1sM"}, {1077, "Table2s", "2s"},
        {1078, "TableIIs1", "2IIs1"}, {1092, "Table2IICE", "2IICE"}, {1076, "Table3s", "3s"},
        {1081, "Table3A-D", "3A-D"},  {1082, "Table4s", "4s"},      {1090, "Table5s", "5s"},
        {1086, "Table6s", "6s"},      {1074, "Table1B1", nullptr},  {1075, "Table1B2", nullptr},
        {1079, "TableIIs2", nullptr}, {1080, "TableIA-G", nullptr}, {1087, "TableII6A", nullptr},
        {1088, "TableIIs6B", nullptr}, {1089, "TableI6C", nullptr}, {1083, "Table4A", nullptr},
        {1084, "TableII4Ba", nullptr}, {1085, "TableI4Bb", nullptr},
    }};
    return boxes;
}

CFMPTableAll::CFMPTableAll(CalculationSource source, CMDaoDatabase& auxDb, CMDaoDatabase& inventoryDb,
                           std::string strProgramDir, UserInteraction& ui)
    : CFMPTABLE(source, "All", auxDb, inventoryDb, std::move(strProgramDir), ui)
{
    m_bAutoRun = false;
}

bool CFMPTableAll::ExportXml(const std::string& strPath)
{
    if (!CheckXmlExport())
        return false;
    std::string strText = CrfXmlHead();
    for (size_t i = 0; i < Boxes().size(); ++i) {
        if (!m_nTicks[i] || Boxes()[i].m_pszTableId == nullptr)
            continue;
        SetTableId(Boxes()[i].m_pszTableId);
        if (!LoadForm())
            return false;  // said by LoadForm; a file without that table would pass for complete
        Calculate();
        if (HasNonFiniteValue())
            return false;  // said by Calculate; no file holds a number that is not finite
        BuildXmlRecords(strText);
    }
    strText += kCrfXmlTail;
    if (!WriteXmlFile(strPath, strText, m_ui))
        return false;
    m_ui.ShowMessage(kXmlSuccess);
    return true;
}
