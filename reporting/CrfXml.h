#pragma once

#include <array>
#include <string>

#include "CategoryTables.h"

class CMDaoDatabase;
class CMGridModel;
class UserInteraction;

// The data namespace of the CRF XML file, declared for the prefix xsm of its root element.
inline constexpr const char* kCrfDataNamespace = "urn:kestrova:crf-reporter:data";
inline constexpr const char* kXmlFilter = "Data Files (*.xml)|*.xml|All Files (*.*)|*.*||";
inline constexpr const char* kXmlSuccess = "Export into XML file was successful.";

// The head of a new CRF XML file: declaration, root start tag and "<Data>", each ending CR LF.
std::string CrfXmlHead();
// The end of a new CRF XML file.
inline constexpr const char* kCrfXmlTail = "</Data></xsm:CRFRovadideData>\r\n";
// Text as an XML attribute value: ampersand, less-than and double quote as entities, tab and
// line ends as character references, invalid UTF-8 and other control characters as U+FFFD.
std::string XmlAttribute(const std::string& strText);
// The local time now as "YYYY-MM-DDThh:mm:ss.000".
std::string ExportTime();

// A DValue: plain decimal notation, 12 significant digits, trailing zeros dropped but at least
// three decimals ("0.0036", "12.500", "0.000").
std::string FormatDValue(double dValue);

// Appends one record per XML_variable_and_unit row of the table: the number behind the grid
// cell at (gr_row, gr_col) (ExportedCellNumber; 0 for an empty cell), "Fuel Consumption"
// divided by 1000 when bFuelTable. Throws on database errors; the records before the error
// stay in strText.
void AppendXmlRecords(CMDaoDatabase& auxDb, const CMGridModel& grid, const std::string& strTableId,
                      bool bFuelTable, const std::string& strYear, const std::string& strTime, std::string& strText);

// Whether a CRF XML file may be written: the inventory year strYear is a year of four digits
// (CheckInventoryYear) and the auxiliary database holds the XML_variable_and_unit rows the
// records come from. False after the reason was shown (caption "Error", stop icon); checked
// before any record is built, so a refused export writes nothing.
bool CheckCrfXmlExport(CMDaoDatabase& auxDb, const std::string& strYear, UserInteraction& ui);

// Inserts the records before every "</DATA>" and every "</Data>" of an existing file's content;
// false (content unchanged) when it has neither.
bool InsertXmlRecords(std::string& strContent, const std::string& strRecords);

// The XML button of a CRF table form after the file choice: a new file gets the document
// frame around the records, an existing one gets them inserted. Messages: success, a
// database error of the records (what was built is still written, and the message says so),
// a file without Data element or a file that cannot be read or written. True on success.
bool ExportCrfXml(const std::string& strPath, bool bExisting, const std::string& strRecords, bool bRecordsComplete,
                  UserInteraction& ui);

// CFMPTableAll: the CRF tables of one UNFCCC calculation ticked by the user, converted one
// after the other and written into one new CRF XML file.
class CFMPTableAll : public CFMPTABLE {
public:
    struct TableBox {
        int m_nId;              // check box id
        const char* m_pszText;  // check box text
        const char* m_pszTableId;  // exported table, nullptr for the hidden boxes
    };
    static constexpr int kBoxCount = 20;
    static const std::array<TableBox, kBoxCount>& Boxes();

    CFMPTableAll(CalculationSource source, CMDaoDatabase& auxDb, CMDaoDatabase& inventoryDb,
                 std::string strProgramDir, UserInteraction& ui);

    bool InitForm() override { return true; }
    // Converts every ticked table in box order and writes one new file; false, with nothing
    // written, when the export or a table cannot be made or the file cannot be written (message).
    bool ExportXml(const std::string& strPath);

    std::array<int, kBoxCount> m_nTicks{};  // tick state per box of Boxes()
};
