#pragma once

#include <array>
#include <string>
#include <vector>

#include "CategoryTables.h"

class CMDaoDatabase;
class CMGridModel;
class UserInteraction;

// The data namespace of the CRF XML file, declared for the prefix xsm of its root element.
inline constexpr const char* kCrfDataNamespace = "urn:kestrova:crf-reporter:data";
inline constexpr const char* kXmlFilter = "Data Files (*.xml)|*.xml|All Files (*.*)|*.*||";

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

// A row of XML_variable_and_unit: the grid cell of a table and the identifiers of the CRF
// reporting software that receive its number.
struct XmlVariableCell {
    int m_nRow = 0;     // 0-based display row of the table's grid
    int m_nColumn = 0;  // grid column, 1 = first column
    std::string m_strVariable;
    std::string m_strMeasure;
    std::string m_strUnit;
    std::string m_strCategory;
    std::string m_strGas;
    std::string m_strClassification;
};

// The XML_variable_and_unit rows of a table in the order of its records: what an export of the
// table writes. Empty for a table without records; throws on database errors.
std::vector<XmlVariableCell> ReadXmlVariables(CMDaoDatabase& auxDb, const std::string& strTableId);

// The table ids that have XML_variable_and_unit rows, sorted; throws on database errors.
std::vector<std::string> XmlTableIds(CMDaoDatabase& auxDb);

// Appends one record per XML_variable_and_unit row of the table: the number behind the grid
// cell at (gr_row, gr_col) (ExportedCellNumber; 0 for an empty cell), "Fuel Consumption"
// divided by 1000 when bFuelTable; a cell holding a notation key gets DValue="" and the key
// in NotationKeys. Returns the number of records appended. Throws on database
// errors; the records before the error stay in strText.
int AppendXmlRecords(CMDaoDatabase& auxDb, const CMGridModel& grid, const std::string& strTableId,
                     bool bFuelTable, const std::string& strYear, const std::string& strTime, std::string& strText);

// Whether a CRF XML file may be written: the inventory year strYear is a year of four digits
// (CheckInventoryYear) and the auxiliary database holds the XML_variable_and_unit rows the
// records come from. False after the reason was shown (caption "Error", stop icon); checked
// before any record is built, so a refused export writes nothing.
bool CheckCrfXmlExport(CMDaoDatabase& auxDb, const std::string& strYear, UserInteraction& ui);

// A Record element of a CRF XML text, with the UID of the Variable element around it and its
// YearName (references decoded). Offsets are bytes of the text; an end is one past the element.
struct XmlRecordSpan {
    std::string m_strUid;
    std::string m_strYear;
    size_t m_nBegin = 0;
    size_t m_nEnd = 0;
    size_t m_nVariableBegin = 0;
    size_t m_nVariableEnd = 0;
};

// The Record elements inside Variable elements, in document order. Comments, CDATA sections,
// processing instructions and declarations are skipped; the text is taken as well-formed XML.
std::vector<XmlRecordSpan> FindXmlRecords(const std::string& strText);

// Inserts the records before every "</DATA>" and every "</Data>" of an existing file's content;
// false (content unchanged) when it has neither.
bool InsertXmlRecords(std::string& strContent, const std::string& strRecords);

// What merging records into a CRF XML text did.
struct XmlMergeResult {
    bool m_bDataElement = false;  // the text has a closing Data tag to insert before
    int m_nInserted = 0;           // records added
    int m_nReplaced = 0;           // records that replaced one of the same UID and YearName
};

// Merges records into a CRF XML text so that a variable has one record per year: a record
// whose UID and YearName are already in the text replaces the Record element there (every
// such element; the Variable around it, other records and the layout stay), the others are
// inserted (InsertXmlRecords). Among the new records, a later one of the same UID and YearName
// replaces an earlier one. Without a closing Data tag the text stays unchanged.
XmlMergeResult MergeXmlRecords(std::string& strContent, const std::string& strRecords);

// The records of a CRF XML export, as built table by table.
struct CrfXmlRecords {
    std::string m_strText;                  // the record lines
    bool m_bComplete = true;                // false after a database error while building
    std::vector<std::string> m_emptyTables;  // tables that gave no record

    // Appends the table's records (TableFormBase::BuildXmlRecords) and notes a table that gave none.
    void Add(TableFormBase& form);
};

// The XML button of a CRF table form after the file choice: a new file gets the document
// frame around the records, an existing one gets them merged in (MergeXmlRecords). Nothing is
// written when no table gave a record. Messages: success with the file and the number of
// records, the tables that gave no record, a database error of the records (what was built is
// still written, and the message says so), a file without Data element or a file that cannot
// be read or written. True on success only.
bool ExportCrfXml(const std::string& strPath, bool bExisting, const CrfXmlRecords& records, UserInteraction& ui);

// A value of a CRF table that no record of the table's CRF XML export carries.
struct CrfXmlGap {
    std::string m_strTable;
    std::string m_strCategory;
    std::string m_strColumn;  // the grid column's title, with its unit
    double m_dValue = 0.0;
};

// The values of a converted CRF table that its CRF XML records do not carry: a category's own
// value in a gas column (what it shows less what its sub-categories bring) when no
// XML_variable_and_unit row of the table names that cell. A row with sub-categories has no
// record (the reporting software sums them), so only what it holds beyond them counts. Values
// within 1e-9 of zero, relative to the cell, are none. Throws on database errors.
std::vector<CrfXmlGap> CrfXmlGaps(CMDaoDatabase& auxDb, const CFMPTABLE& form);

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
    // written, when the export or a table cannot be made or the file cannot be written, and
    // false when a ticked table gave no record (message).
    bool ExportXml(const std::string& strPath);

    std::array<int, kBoxCount> m_nTicks{};  // tick state per box of Boxes()
};
