/*
 * Reads and edits an .xlsx package in memory. Open loads the file's bytes, reads the package
 * relationships to find the workbook part and lists its worksheets. A worksheet's XML is parsed
 * only when one of its cells is first read or written; edits change that DOM and set its modified
 * flag. Save first strips cached formula results and requests recalculation on load when cells
 * were written, and drops the calculation chain when a formula was replaced. It then writes a new
 * package in which only modified parts are serialized and every other entry is copied from the old
 * bytes. Finally it reopens the saved file, so later saves copy from it.
 */
#include "XlsxWorkbook.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <set>

#include <unistd.h>

#include <pugixml.hpp>
#include <zip.h>

#include "InputFile.h"
#include "OutputFile.h"
#include "TextCase.h"
#include "WorkbookFile.h"
#include "XlsxCellRef.h"
#include "XlsxFormula.h"

namespace {

// Declarations, doctypes, comments, processing instructions and whitespace-only text are kept in
// the DOM, so a part written back still holds them; a <t> holding only spaces keeps its text.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype |
                                   pugi::parse_comments | pugi::parse_pi | pugi::parse_ws_pcdata;
// Raw output adds no indentation to the parts' content. No declaration is generated, because a
// kept one is already a node of the document.
constexpr unsigned kSaveOptions = pugi::format_raw | pugi::format_no_declaration;

// Parts are found by relationship type; the tail is the same in transitional and strict files.
constexpr const char* kOfficeDocumentType = "/officeDocument";
constexpr const char* kWorksheetType = "/worksheet";
constexpr const char* kSharedStringsType = "/sharedStrings";
constexpr const char* kCalcChainType = "/calcChain";
constexpr const char* kContentTypesPart = "[Content_Types].xml";

// Element and attribute names are compared without their namespace prefix, since producers
// choose their own prefixes.
const char* LocalName(const char* pszName)
{
    // "x:row" gives "row"; a name without a colon is returned whole.
    const char* pszColon = std::strchr(pszName, ':');
    return pszColon != nullptr ? pszColon + 1 : pszName;
}

bool IsElement(const pugi::xml_node& node, const char* pszLocalName)
{
    return node.type() == pugi::node_element && std::strcmp(LocalName(node.name()), pszLocalName) == 0;
}

pugi::xml_node FirstChild(const pugi::xml_node& node, const char* pszLocalName)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (IsElement(child, pszLocalName))
            return child;
    return {};
}

std::string PrefixOf(const pugi::xml_node& node)
{
    const char* pszName = node.name();
    const char* pszColon = std::strchr(pszName, ':');
    // The prefix includes its colon ("x:") or is empty, so new elements are named by plain
    // concatenation, as in prefix + "row".
    return pszColon != nullptr ? std::string(pszName, pszColon + 1) : std::string();
}

bool EndsWith(const std::string& strText, const char* pszTail)
{
    const size_t nTail = std::strlen(pszTail);
    return strText.size() >= nTail && strText.compare(strText.size() - nTail, nTail, pszTail) == 0;
}

bool IsTrue(const pugi::xml_attribute& attribute)
{
    // Only the spellings "1" and "true" count; any other value, or a missing attribute, is false.
    const std::string strValue = attribute.value();
    return strValue == "1" || strValue == "true";
}

// The relationships part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string RelationshipsPartOf(const std::string& strPart)
{
    const size_t nSlash = strPart.rfind('/');
    // A part at the package root, or the root itself given as the empty name, gets "_rels/" at the
    // root: "" gives "_rels/.rels".
    if (nSlash == std::string::npos)
        return "_rels/" + strPart + ".rels";
    return strPart.substr(0, nSlash + 1) + "_rels/" + strPart.substr(nSlash + 1) + ".rels";
}

// The part a relationship target names, relative to the part that holds the relationship.
std::string ResolveTarget(const std::string& strSourcePart, const std::string& strTarget)
{
    std::string strPath;
    // From source "xl/workbook.xml", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml",
    // "../docProps/app.xml" gives "docProps/app.xml", and "/xl/styles.xml" gives "xl/styles.xml".
    if (!strTarget.empty() && strTarget[0] == '/') {
        strPath = strTarget.substr(1);
    } else {
        const size_t nSlash = strSourcePart.rfind('/');
        strPath = (nSlash == std::string::npos ? std::string() : strSourcePart.substr(0, nSlash + 1)) + strTarget;
    }
    std::vector<std::string> segments;
    size_t nStart = 0;
    while (nStart <= strPath.size()) {
        size_t nEnd = strPath.find('/', nStart);
        if (nEnd == std::string::npos)
            nEnd = strPath.size();
        const std::string strSegment = strPath.substr(nStart, nEnd - nStart);
        if (strSegment == "..") {
            // A ".." above the root is dropped rather than refused, and empty or "." segments
            // vanish, so the result never starts or ends with '/'.
            if (!segments.empty())
                segments.pop_back();
        } else if (!strSegment.empty() && strSegment != ".") {
            segments.push_back(strSegment);
        }
        nStart = nEnd + 1;
    }
    std::string strResolved;
    for (const std::string& strSegment : segments)
        strResolved += (strResolved.empty() ? "" : "/") + strSegment;
    return strResolved;
}

// The shortest text that reads back as the same double.
std::string FormatNumber(double dValue)
{
    char buffer[64];
    // std::to_chars without a format gives the shortest text that reads back as the same value,
    // e.g. 0.1 becomes "0.1"; 64 bytes exceed the longest form of any double.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), dValue);
    return std::string(buffer, result.ptr);
}

bool ParseNumber(const char* pszText, double& dValue)
{
    // Leading blanks and a '+' are skipped because std::from_chars accepts neither. Characters
    // after the number are not checked, so "12abc" reads as 12.
    const char* pszEnd = pszText + std::strlen(pszText);
    while (pszText < pszEnd && (*pszText == ' ' || *pszText == '\t'))
        ++pszText;
    if (pszText < pszEnd && *pszText == '+')
        ++pszText;
    const auto result = std::from_chars(pszText, pszEnd, dValue);
    return result.ec == std::errc() && pszText != pszEnd;
}

// Text of a string item (<si> or <is>): its runs, without the phonetic guides.
std::string StringItemText(const pugi::xml_node& item)
{
    std::string strText;
    // Only <t> children and the first <t> of each <r> run are taken, so phonetic <rPh> text is
    // left out.
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
        if (IsElement(child, "t"))
            strText += child.text().get();
        else if (IsElement(child, "r"))
            strText += FirstChild(child, "t").text().get();
    }
    return strText;
}

void RemoveChildren(pugi::xml_node& node, const char* pszLocalName)
{
    for (pugi::xml_node child = node.first_child(); child;) {
        // The next sibling is taken before removing, since a removed node no longer links to it.
        pugi::xml_node next = child.next_sibling();
        if (IsElement(child, pszLocalName))
            node.remove_child(child);
        child = next;
    }
}

struct XmlTextWriter : pugi::xml_writer {
    std::string m_strData;
    void write(const void* pData, size_t nSize) override
    {
        m_strData.append(static_cast<const char*>(pData), nSize);
    }
};

// Position of a cell within its row, from its "r" attribute.
int ColumnOfCell(const pugi::xml_node& cell)
{
    int nRow = 0, nColumn = 0;
    // Returns 0 when the cell has no "r" or an unparsable one; the row part of the reference is
    // ignored.
    return XlsxParseCellName(cell.attribute("r").value(), nRow, nColumn) ? nColumn : 0;
}

}  // namespace

struct XlsxWorkbook::Impl {
    // A parsed part; only parts with m_bModified set are serialized into the saved package.
    struct XmlPart {
        pugi::xml_document m_doc;
        bool m_bModified = false;
    };

    struct Worksheet {
        // m_rows maps each row number to its <row> node and is kept in step with the DOM by
        // LoadWorksheet and FindOrCreateCell. m_strPrefix is the prefix of <sheetData> and is used
        // to name new row, cell and value elements.
        std::string m_strName;
        std::string m_strPart;
        bool m_bLoaded = false;
        XmlPart m_xml;
        pugi::xml_node m_sheetData;
        std::string m_strPrefix;
        std::map<int, pugi::xml_node> m_rows;
        std::vector<XlsxRange> m_arrayRanges;  // multi-cell array and data-table formulas
    };

    std::string m_strPath;
    // m_pZip is opened over the bytes of m_strPackage in place, so the string must stay alive and
    // unchanged until m_pZip is discarded.
    zip_t* m_pZip = nullptr;
    std::string m_strPackage;  // the file's bytes, which m_pZip reads
    std::string m_strWorkbookPart;
    XmlPart m_workbook;
    std::string m_strWorkbookRelsPart;
    XmlPart m_workbookRels;
    std::vector<std::unique_ptr<Worksheet>> m_worksheets;
    std::vector<std::string> m_worksheetNames;
    std::string m_strSharedStringsPart;
    bool m_bSharedStringsLoaded = false;
    std::vector<std::string> m_sharedStrings;
    std::string m_strCalcChainPart;
    bool m_bContentTypesLoaded = false;
    XmlPart m_contentTypes;
    // Stored entry names, as EntryName returns them, that the next WritePackage leaves out.
    std::set<std::string> m_removedParts;
    // Set by every cell write; it makes Save prepare recalculation, and it is what IsModified
    // reports.
    bool m_bCellsWritten = false;
    // Set when a written cell had a formula; it makes Save drop the calculation chain.
    bool m_bFormulaReplaced = false;

    ~Impl() { CloseArchive(); }

    void CloseArchive()
    {
        // The archive is discarded before its bytes are freed, since it reads them; discarding a
        // read-only archive writes nothing.
        if (m_pZip != nullptr)
            zip_discard(m_pZip);
        m_pZip = nullptr;
        m_strPackage = std::string();
    }

    // Reads the workbook file into memory and opens the package over those bytes, so that a
    // file that is no regular file or is too large is refused before anything is read.
    bool OpenArchive(std::string& strError)
    {
        CloseArchive();
        std::string strReadError;
        // ReadInputFile reads the whole file, up to kMaxWorkbookFileBytes, before libzip sees any
        // of it.
        if (!ReadInputFile(m_strPath, m_strPackage, strReadError, kMaxWorkbookFileBytes)) {
            strError = "Cannot open the workbook: " + strReadError;
            return false;
        }
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* pSource = zip_source_buffer_create(m_strPackage.data(), m_strPackage.size(), 0, &error);
        if (pSource != nullptr)
            m_pZip = zip_open_from_source(pSource, ZIP_RDONLY, &error);
        if (m_pZip == nullptr) {
            // A source that zip_open_from_source did not take over is freed here. On every failure
            // m_pZip stays null and the bytes are released.
            if (pSource != nullptr)
                zip_source_free(pSource);
            strError = "Cannot open the workbook " + m_strPath + ": " + zip_error_strerror(&error);
            zip_error_fini(&error);
            m_strPackage = std::string();
            return false;
        }
        zip_error_fini(&error);
        return true;
    }

    // Name of the package entry of a part (part names are case-insensitive); empty if none.
    std::string EntryName(const std::string& strPart) const
    {
        // The entry is found without regard to case, then returned under its stored name, because
        // WritePackage matches replaced and removed parts against the stored names it reads from
        // the archive.
        const zip_int64_t nIndex = zip_name_locate(m_pZip, strPart.c_str(), ZIP_FL_NOCASE);
        if (nIndex < 0)
            return {};
        const char* pszName = zip_get_name(m_pZip, static_cast<zip_uint64_t>(nIndex), ZIP_FL_ENC_GUESS);
        return pszName != nullptr ? pszName : std::string();
    }

    bool ReadPart(const std::string& strPart, std::string& strData, std::string& strError) const
    {
        const zip_int64_t nIndex = zip_name_locate(m_pZip, strPart.c_str(), ZIP_FL_NOCASE);
        if (nIndex < 0) {
            strError = "The workbook " + m_strPath + " has no part " + strPart + ".";
            return false;
        }
        zip_file_t* pFile = zip_fopen_index(m_pZip, static_cast<zip_uint64_t>(nIndex), 0);
        if (pFile == nullptr) {
            strError = "Cannot read " + strPart + " of " + m_strPath + ": " + zip_strerror(m_pZip);
            return false;
        }
        strData.clear();
        char buffer[1 << 15];
        zip_int64_t nRead = 0;
        // zip_fread returns 0 at the end and -1 on an error, so the loop's last result tells
        // success from failure.
        while ((nRead = zip_fread(pFile, buffer, sizeof(buffer))) > 0)
            strData.append(buffer, static_cast<size_t>(nRead));
        const bool bOk = nRead == 0;
        if (!bOk)
            strError = "Cannot read " + strPart + " of " + m_strPath + ": " + zip_file_strerror(pFile);
        zip_fclose(pFile);
        return bOk;
    }

    bool LoadXml(const std::string& strPart, pugi::xml_document& doc, std::string& strError) const
    {
        std::string strData;
        if (!ReadPart(strPart, strData, strError))
            return false;
        // load_buffer parses a copy of the bytes, so strData may go out of scope when this
        // returns.
        const pugi::xml_parse_result result = doc.load_buffer(strData.data(), strData.size(), kParseOptions);
        if (!result) {
            strError = "The part " + strPart + " of " + m_strPath + " is not readable XML: " + result.description();
            return false;
        }
        return true;
    }

    // Relationship targets of a part's relationships by id, with their types.
    struct Relationship {
        std::string m_strType;
        std::string m_strPart;
    };
    static std::map<std::string, Relationship> Relationships(const pugi::xml_document& rels,
                                                             const std::string& strSourcePart)
    {
        std::map<std::string, Relationship> relationships;
        for (pugi::xml_node rel = rels.document_element().first_child(); rel; rel = rel.next_sibling()) {
            // External targets are not parts of the package and are skipped; when an Id repeats,
            // the later relationship replaces the earlier one.
            if (!IsElement(rel, "Relationship") || std::strcmp(rel.attribute("TargetMode").value(), "External") == 0)
                continue;
            relationships[rel.attribute("Id").value()] = {rel.attribute("Type").value(),
                                                          ResolveTarget(strSourcePart, rel.attribute("Target").value())};
        }
        return relationships;
    }

    bool Open(std::string& strError)
    {
        pugi::xml_document packageRels;
        if (!LoadXml("_rels/.rels", packageRels, strError))
            return false;
        // The map is walked in Id order, so if several relationships have the office-document
        // type, the one whose Id sorts last wins; the same holds for shared strings and the
        // calculation chain below.
        for (const auto& [strId, rel] : Relationships(packageRels, ""))
            if (EndsWith(rel.m_strType, kOfficeDocumentType))
                m_strWorkbookPart = rel.m_strPart;
        if (m_strWorkbookPart.empty()) {
            strError = "The file " + m_strPath + " holds no workbook.";
            return false;
        }
        if (!LoadXml(m_strWorkbookPart, m_workbook.m_doc, strError))
            return false;
        m_strWorkbookRelsPart = RelationshipsPartOf(m_strWorkbookPart);
        if (!LoadXml(m_strWorkbookRelsPart, m_workbookRels.m_doc, strError))
            return false;
        const auto relationships = Relationships(m_workbookRels.m_doc, m_strWorkbookPart);
        for (const auto& [strId, rel] : relationships)
            if (EndsWith(rel.m_strType, kSharedStringsType))
                m_strSharedStringsPart = rel.m_strPart;
            else if (EndsWith(rel.m_strType, kCalcChainType))
                m_strCalcChainPart = rel.m_strPart;

        const pugi::xml_node sheets = FirstChild(m_workbook.m_doc.document_element(), "sheets");
        for (pugi::xml_node sheet = sheets.first_child(); sheet; sheet = sheet.next_sibling()) {
            if (!IsElement(sheet, "sheet"))
                continue;
            std::string strId;
            // The sheet's relationship id is the attribute named id under any prefix. A colon is
            // required, so the unprefixed sheetId attribute is never taken.
            for (pugi::xml_attribute attribute = sheet.first_attribute(); attribute; attribute = attribute.next_attribute())
                if (std::strchr(attribute.name(), ':') != nullptr && std::strcmp(LocalName(attribute.name()), "id") == 0)
                    strId = attribute.value();
            const auto found = relationships.find(strId);
            if (found == relationships.end() || !EndsWith(found->second.m_strType, kWorksheetType))
                continue;  // a chart sheet, dialog sheet or macro sheet
            // Only worksheets are kept, so indexes into m_worksheets and m_worksheetNames count
            // worksheets alone and the two stay parallel.
            auto pWorksheet = std::make_unique<Worksheet>();
            pWorksheet->m_strName = sheet.attribute("name").value();
            pWorksheet->m_strPart = found->second.m_strPart;
            m_worksheetNames.push_back(pWorksheet->m_strName);
            m_worksheets.push_back(std::move(pWorksheet));
        }
        return true;
    }

    bool LoadWorksheet(Worksheet& sheet, std::string& strError)
    {
        // Each worksheet is parsed once; a failed load leaves m_bLoaded false, so the next call
        // reads the part again.
        if (sheet.m_bLoaded)
            return true;
        if (!LoadXml(sheet.m_strPart, sheet.m_xml.m_doc, strError))
            return false;
        sheet.m_sheetData = FirstChild(sheet.m_xml.m_doc.document_element(), "sheetData");
        if (!sheet.m_sheetData) {
            strError = "The worksheet " + sheet.m_strName + " of " + m_strPath + " has no cell data.";
            return false;
        }
        sheet.m_strPrefix = PrefixOf(sheet.m_sheetData);
        // Rows and cells may leave out their position; it then follows the one before. The
        // positions are written in, so that every later lookup can rely on them.
        int nPreviousRow = 0;
        for (pugi::xml_node row = sheet.m_sheetData.first_child(); row; row = row.next_sibling()) {
            if (!IsElement(row, "row"))
                continue;
            // Rows without "r" take the previous number + 1: a row with r="5" followed by two
            // unnumbered rows gives 6 and 7.
            int nRow = row.attribute("r").as_int(0);
            if (!row.attribute("r"))
                row.append_attribute("r") = nRow = nPreviousRow + 1;
            // An "r" of 0, or one that is not a number (read as 0), fails here, as does a row
            // beyond the format's last.
            if (nRow < 1 || nRow > kXlsxMaxRow) {
                strError = "The worksheet " + sheet.m_strName + " of " + m_strPath + " has a row out of range.";
                return false;
            }
            nPreviousRow = nRow;
            // When a row number repeats, the map keeps the later <row>.
            sheet.m_rows[nRow] = row;
            int nPreviousColumn = 0;
            for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
                if (!IsElement(cell, "c"))
                    continue;
                int nColumn = 0;
                if (!cell.attribute("r")) {
                    // In row 3, unnumbered cells after C3 become D3 and E3; after a cell whose "r"
                    // does not parse, counting starts again at A.
                    nColumn = nPreviousColumn + 1;
                    cell.append_attribute("r") = XlsxCellName(nRow, nColumn).c_str();
                } else {
                    nColumn = ColumnOfCell(cell);
                }
                nPreviousColumn = nColumn;
                const pugi::xml_node formula = FirstChild(cell, "f");
                const std::string strType = formula.attribute("t").value();
                XlsxRange range;
                // Multi-cell array and data-table ranges are kept so that WriteCell can refuse any
                // cell inside them; a single-cell array is not kept and is overwritten like any
                // other formula.
                if ((strType == "array" || strType == "dataTable") &&
                    XlsxParseRange(formula.attribute("ref").value(), range) && !range.IsSingleCell())
                    sheet.m_arrayRanges.push_back(range);
            }
        }
        sheet.m_bLoaded = true;
        return true;
    }

    // The loaded worksheet nSheet of an open workbook; null with strError when there is none.
    static Worksheet* CheckedWorksheet(Impl* pImpl, int nSheet, std::string& strError)
    {
        // Static and given the Impl pointer, so a closed workbook (null pointer) is reported
        // instead of dereferenced.
        if (pImpl == nullptr) {
            strError = "No workbook is open.";
            return nullptr;
        }
        if (nSheet < 0 || nSheet >= static_cast<int>(pImpl->m_worksheets.size())) {
            // nSheet is 0-based here; the message shows it 1-based.
            strError = "The workbook " + pImpl->m_strPath + " has no worksheet " + std::to_string(nSheet + 1) + ".";
            return nullptr;
        }
        Worksheet* pSheet = pImpl->m_worksheets[static_cast<size_t>(nSheet)].get();
        return pImpl->LoadWorksheet(*pSheet, strError) ? pSheet : nullptr;
    }

    static pugi::xml_node FindCell(const Worksheet& sheet, int nRow, int nColumn)
    {
        // A missing row or cell gives a null node, which CellValue treats as an empty cell.
        const auto found = sheet.m_rows.find(nRow);
        if (found == sheet.m_rows.end())
            return {};
        for (pugi::xml_node cell = found->second.first_child(); cell; cell = cell.next_sibling())
            if (IsElement(cell, "c") && ColumnOfCell(cell) == nColumn)
                return cell;
        return {};
    }

    // The style a new cell takes: its row's when the row has one, else its column's.
    static std::string NewCellStyle(const Worksheet& sheet, const pugi::xml_node& row, int nColumn)
    {
        // The row's style counts only when customFormat is true. Otherwise the first <col> whose
        // min..max holds the column and that has a style wins; e.g. <col min="2" max="4"
        // style="3"/> gives column 4 the style "3".
        if (IsTrue(row.attribute("customFormat")) && row.attribute("s"))
            return row.attribute("s").value();
        const pugi::xml_node cols = FirstChild(sheet.m_xml.m_doc.document_element(), "cols");
        for (pugi::xml_node col = cols.first_child(); col; col = col.next_sibling())
            if (IsElement(col, "col") && col.attribute("min").as_int() <= nColumn &&
                col.attribute("max").as_int() >= nColumn && col.attribute("style"))
                return col.attribute("style").value();
        return {};
    }

    static void WidenSpans(pugi::xml_node& row, int nColumn)
    {
        pugi::xml_attribute spans = row.attribute("spans");
        if (!spans)
            return;
        const std::string strSpans = spans.value();
        int nFirst = 0, nLast = 0;
        // Spans "2:5" and a new cell in column 8 give "2:8". A value holding several spans
        // separated by spaces, or one that does not parse, is removed.
        if (std::sscanf(strSpans.c_str(), "%d:%d", &nFirst, &nLast) != 2 ||
            strSpans.find(' ') != std::string::npos) {
            row.remove_attribute(spans);  // the spans are only a hint
            return;
        }
        if (nColumn < nFirst || nColumn > nLast)
            spans = (std::to_string(std::min(nFirst, nColumn)) + ":" + std::to_string(std::max(nLast, nColumn))).c_str();
    }

    static void WidenDimension(Worksheet& sheet, int nRow, int nColumn)
    {
        pugi::xml_node dimension = FirstChild(sheet.m_xml.m_doc.document_element(), "dimension");
        if (!dimension)
            return;
        XlsxRange range;
        // With ref "A1:C5", a write to row 7, column 2 gives "A1:C7"; a missing or unparsable ref
        // is replaced by the new cell alone.
        if (!XlsxParseRange(dimension.attribute("ref").value(), range)) {
            range = {nRow, nColumn, nRow, nColumn};
        } else {
            range.m_nFirstRow = std::min(range.m_nFirstRow, nRow);
            range.m_nLastRow = std::max(range.m_nLastRow, nRow);
            range.m_nFirstColumn = std::min(range.m_nFirstColumn, nColumn);
            range.m_nLastColumn = std::max(range.m_nLastColumn, nColumn);
        }
        pugi::xml_attribute ref = dimension.attribute("ref");
        if (!ref)
            ref = dimension.append_attribute("ref");
        ref = XlsxRangeName(range).c_str();
    }

    static pugi::xml_node FindOrCreateCell(Worksheet& sheet, int nRow, int nColumn)
    {
        auto found = sheet.m_rows.find(nRow);
        if (found == sheet.m_rows.end()) {
            // A new row goes before the next higher-numbered row, so <row> elements stay in
            // ascending order, as the map is.
            const auto next = sheet.m_rows.upper_bound(nRow);
            const std::string strRowName = sheet.m_strPrefix + "row";
            pugi::xml_node row = next == sheet.m_rows.end()
                                     ? sheet.m_sheetData.append_child(strRowName.c_str())
                                     : sheet.m_sheetData.insert_child_before(strRowName.c_str(), next->second);
            row.append_attribute("r") = nRow;
            found = sheet.m_rows.emplace(nRow, row).first;
        }
        pugi::xml_node row = found->second;
        pugi::xml_node before;
        // Cells are scanned in document order, and the new one goes before the first cell with a
        // higher column, which keeps columns ascending.
        for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
            if (!IsElement(cell, "c"))
                continue;
            const int nCellColumn = ColumnOfCell(cell);
            if (nCellColumn == nColumn)
                return cell;
            if (nCellColumn > nColumn) {
                before = cell;
                break;
            }
        }
        const std::string strCellName = sheet.m_strPrefix + "c";
        const std::string strStyle = NewCellStyle(sheet, row, nColumn);
        pugi::xml_node cell;
        if (before) {
            cell = row.insert_child_before(strCellName.c_str(), before);
        } else {
            // Cells come before a row's extension list.
            pugi::xml_node extensions = FirstChild(row, "extLst");
            cell = extensions ? row.insert_child_before(strCellName.c_str(), extensions)
                              : row.append_child(strCellName.c_str());
        }
        cell.append_attribute("r") = XlsxCellName(nRow, nColumn).c_str();
        if (!strStyle.empty())
            cell.append_attribute("s") = strStyle.c_str();
        // Spans and dimension are widened only for a newly made cell; an existing cell has already
        // been returned above.
        WidenSpans(row, nColumn);
        WidenDimension(sheet, nRow, nColumn);
        return cell;
    }

    // A shared formula whose defining cell is overwritten: every other cell of the group gets
    // the formula written out in full, moved to its own position.
    static void UnshareFormula(Worksheet& sheet, const pugi::xml_node& master, const pugi::xml_node& formula)
    {
        XlsxRange range;
        // Example: master B2 holds "A2*2" with ref "B2:B4"; B3 and B4 get "A3*2" and "A4*2" and
        // lose their t, si and ref. An unparsable ref leaves the group as it was.
        if (!XlsxParseRange(formula.attribute("ref").value(), range))
            return;
        int nMasterRow = 0, nMasterColumn = 0;
        XlsxParseCellName(master.attribute("r").value(), nMasterRow, nMasterColumn);
        const std::string strIndex = formula.attribute("si").value();
        const std::string strText = formula.text().get();
        // Only rows within the group's ref are searched, and only cells with the same si are
        // changed. The master is left to the caller, which removes its formula after this.
        for (auto it = sheet.m_rows.lower_bound(range.m_nFirstRow);
             it != sheet.m_rows.end() && it->first <= range.m_nLastRow; ++it) {
            for (pugi::xml_node cell = it->second.first_child(); cell; cell = cell.next_sibling()) {
                if (!IsElement(cell, "c") || cell == master)
                    continue;
                pugi::xml_node member = FirstChild(cell, "f");
                if (!member || std::strcmp(member.attribute("t").value(), "shared") != 0 ||
                    strIndex != member.attribute("si").value())
                    continue;
                int nRow = 0, nColumn = 0;
                XlsxParseCellName(cell.attribute("r").value(), nRow, nColumn);
                member.remove_attribute("t");
                member.remove_attribute("si");
                member.remove_attribute("ref");
                member.text().set(XlsxShiftFormula(strText, nRow - nMasterRow, nColumn - nMasterColumn).c_str());
            }
        }
    }

    // The formula of a cell; for a member of a shared formula, the group's formula moved to it.
    static std::string FormulaText(const Worksheet& sheet, const pugi::xml_node& cell)
    {
        const pugi::xml_node formula = FirstChild(cell, "f");
        if (!formula)
            return {};
        // A plain formula, or a shared master (which has a ref), is returned as written; a shared
        // member has no ref and is rebuilt from its group's master.
        if (std::strcmp(formula.attribute("t").value(), "shared") != 0 || formula.attribute("ref"))
            return formula.text().get();
        int nRow = 0, nColumn = 0;
        XlsxParseCellName(cell.attribute("r").value(), nRow, nColumn);
        const std::string strIndex = formula.attribute("si").value();
        // Masters lie at or above their members, so rows past the cell's row end the search. The
        // first master with the same si whose ref contains the cell is used; if none is found, the
        // formula is empty.
        for (const auto& [nMasterRow, row] : sheet.m_rows) {
            if (nMasterRow > nRow)
                break;
            for (pugi::xml_node master = row.first_child(); master; master = master.next_sibling()) {
                const pugi::xml_node masterFormula = FirstChild(master, "f");
                XlsxRange range;
                if (!IsElement(master, "c") || !masterFormula.attribute("ref") ||
                    std::strcmp(masterFormula.attribute("t").value(), "shared") != 0 ||
                    strIndex != masterFormula.attribute("si").value() ||
                    !XlsxParseRange(masterFormula.attribute("ref").value(), range) || !range.Contains(nRow, nColumn))
                    continue;
                int nFromRow = 0, nFromColumn = 0;
                XlsxParseCellName(master.attribute("r").value(), nFromRow, nFromColumn);
                return XlsxShiftFormula(masterFormula.text().get(), nRow - nFromRow, nColumn - nFromColumn);
            }
        }
        return {};
    }

    bool LoadSharedStrings(std::string& strError)
    {
        // Read once, on first need. A workbook without a shared-strings part gets an empty list,
        // so any "s" cell then fails as a missing shared string.
        if (m_bSharedStringsLoaded)
            return true;
        if (!m_strSharedStringsPart.empty()) {
            pugi::xml_document doc;
            if (!LoadXml(m_strSharedStringsPart, doc, strError))
                return false;
            for (pugi::xml_node item = doc.document_element().first_child(); item; item = item.next_sibling())
                if (IsElement(item, "si"))
                    m_sharedStrings.push_back(StringItemText(item));
        }
        m_bSharedStringsLoaded = true;
        return true;
    }

    // Formulas drop their cached results; the workbook is marked to be recalculated on load.
    bool PrepareRecalculation(std::string& strError)
    {
        for (auto& pSheet : m_worksheets) {
            // Every worksheet is loaded and stripped, not only those written to, since a formula
            // on any sheet may depend on the written cells.
            if (!LoadWorksheet(*pSheet, strError))
                return false;
            for (const auto& [nRow, row] : pSheet->m_rows) {
                for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
                    if (!IsElement(cell, "c") || !FirstChild(cell, "f"))
                        continue;
                    // Both the cached <v> and the cell's t go, because t describes the cached
                    // result ("str", "b", "e"), which no longer exists. A part is marked modified
                    // only when something was removed.
                    if (FirstChild(cell, "v") || cell.attribute("t")) {
                        RemoveChildren(cell, "v");
                        cell.remove_attribute("t");
                        pSheet->m_xml.m_bModified = true;
                    }
                }
            }
        }
        pugi::xml_node workbook = m_workbook.m_doc.document_element();
        pugi::xml_node calcPr = FirstChild(workbook, "calcPr");
        if (!calcPr) {
            // calcPr follows these elements of the workbook, whichever are present.
            pugi::xml_node after;
            // The last of these elements that is present becomes the anchor, so calcPr lands after
            // it; when none is present, calcPr is appended at the end.
            for (const char* pszName : {"sheets", "functionGroups", "externalReferences", "definedNames"})
                if (pugi::xml_node node = FirstChild(workbook, pszName))
                    after = node;
            const std::string strName = PrefixOf(workbook) + "calcPr";
            calcPr = after ? workbook.insert_child_after(strName.c_str(), after) : workbook.append_child(strName.c_str());
        }
        // fullCalcOnLoad is set to "1" unless it is already true, and only then is the workbook
        // part marked modified.
        if (!IsTrue(calcPr.attribute("fullCalcOnLoad"))) {
            pugi::xml_attribute attribute = calcPr.attribute("fullCalcOnLoad");
            if (!attribute)
                attribute = calcPr.append_attribute("fullCalcOnLoad");
            attribute = "1";
            m_workbook.m_bModified = true;
        }
        return true;
    }

    // The calculation chain lists the formula cells; once a formula is replaced by a number it
    // is wrong, so it is dropped and the spreadsheet application rebuilds it.
    bool DropCalculationChain(std::string& strError)
    {
        if (m_strCalcChainPart.empty())
            return true;
        pugi::xml_node relationships = m_workbookRels.m_doc.document_element();
        for (pugi::xml_node rel = relationships.first_child(); rel;) {
            pugi::xml_node next = rel.next_sibling();
            // Every relationship of the calculation-chain type is removed, not only the one that
            // named m_strCalcChainPart.
            if (IsElement(rel, "Relationship") && EndsWith(rel.attribute("Type").value(), kCalcChainType)) {
                relationships.remove_child(rel);
                m_workbookRels.m_bModified = true;
            }
            rel = next;
        }
        // The entry is recorded under its stored name, so WritePackage, which compares stored
        // names, leaves it out.
        const std::string strEntry = EntryName(m_strCalcChainPart);
        if (!strEntry.empty())
            m_removedParts.insert(strEntry);
        // The content-types part is parsed once and kept, so earlier edits to it survive until
        // Save serializes it.
        if (!m_bContentTypesLoaded) {
            if (!LoadXml(kContentTypesPart, m_contentTypes.m_doc, strError))
                return false;
            m_bContentTypesLoaded = true;
        }
        pugi::xml_node types = m_contentTypes.m_doc.document_element();
        for (pugi::xml_node entry = types.first_child(); entry;) {
            pugi::xml_node next = entry.next_sibling();
            // PartName values are absolute, hence the leading '/', and they are compared without
            // regard to case, like part names.
            if (IsElement(entry, "Override") &&
                EqualNoCase(entry.attribute("PartName").value(), "/" + m_strCalcChainPart)) {
                types.remove_child(entry);
                m_contentTypes.m_bModified = true;
            }
            entry = next;
        }
        return true;
    }

    bool WritePackage(const std::string& strTempPath, const std::map<std::string, std::string>& replaced,
                      std::string& strError)
    {
        int nZipError = 0;
        // ZIP_TRUNCATE makes any package already at the temporary path start out empty.
        zip_t* pOut = zip_open(strTempPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &nZipError);
        if (pOut == nullptr) {
            zip_error_t error;
            zip_error_init_with_code(&error, nZipError);
            strError = "Cannot write " + strTempPath + ": " + zip_error_strerror(&error);
            zip_error_fini(&error);
            return false;
        }
        const zip_int64_t nEntries = zip_get_num_entries(m_pZip, 0);
        // Entries are written in the old package's order; entries without a readable name, or
        // listed in m_removedParts, are left out.
        for (zip_int64_t i = 0; i < nEntries; ++i) {
            const zip_uint64_t nIndex = static_cast<zip_uint64_t>(i);
            zip_stat_t stat;
            if (zip_stat_index(m_pZip, nIndex, ZIP_FL_ENC_GUESS, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0)
                continue;
            const std::string strName = stat.name;
            if (m_removedParts.count(strName) != 0)
                continue;
            const auto found = replaced.find(strName);
            // Unchanged entries are copied as they are stored, without recompressing them.
            zip_source_t* pSource = found != replaced.end()
                                        ? zip_source_buffer(pOut, found->second.data(), found->second.size(), 0)
                                        : zip_source_zip(pOut, m_pZip, nIndex, 0, 0, -1);
            // zip_file_add takes the source only on success, so after a failed add the source is
            // freed here before the output is discarded.
            zip_int64_t nAdded = pSource != nullptr ? zip_file_add(pOut, strName.c_str(), pSource, ZIP_FL_ENC_UTF_8) : -1;
            if (nAdded < 0) {
                if (pSource != nullptr)
                    zip_source_free(pSource);
                strError = "Cannot write " + strTempPath + ": " + zip_strerror(pOut);
                zip_discard(pOut);
                return false;
            }
            const zip_uint64_t nAddedIndex = static_cast<zip_uint64_t>(nAdded);
            // Replaced parts are deflated and stamped with the current time; copied entries keep
            // their stored modification time.
            if (found != replaced.end())
                zip_set_file_compression(pOut, nAddedIndex, ZIP_CM_DEFLATE, 0);
            if ((stat.valid & ZIP_STAT_MTIME) != 0)
                zip_file_set_mtime(pOut, nAddedIndex, found != replaced.end() ? std::time(nullptr) : stat.mtime, 0);
        }
        // zip_close is where the archive is actually written. The replaced buffers, read in place
        // by zip_source_buffer, must live until then, and they do, since replaced belongs to Save.
        if (zip_close(pOut) != 0) {
            strError = "Cannot write " + strTempPath + ": " + zip_strerror(pOut);
            zip_discard(pOut);
            return false;
        }
        return true;
    }

    bool Save(std::string& strError)
    {
        // Both steps edit the DOMs, so they run before any part is serialized; a failure here
        // leaves the file untouched.
        if (m_bCellsWritten && !PrepareRecalculation(strError))
            return false;
        if (m_bFormulaReplaced && !DropCalculationChain(strError))
            return false;

        std::map<std::string, std::string> replaced;
        auto serialize = [&](const std::string& strPart, const XmlPart& part) {
            if (!part.m_bModified)
                return;
            XmlTextWriter writer;
            part.m_doc.save(writer, "", kSaveOptions, pugi::encoding_utf8);
            // Entries are keyed by their stored names, the same names WritePackage reads from the
            // archive.
            replaced[EntryName(strPart)] = std::move(writer.m_strData);
        };
        serialize(m_strWorkbookPart, m_workbook);
        serialize(m_strWorkbookRelsPart, m_workbookRels);
        serialize(kContentTypesPart, m_contentTypes);
        for (const auto& pSheet : m_worksheets)
            serialize(pSheet->m_strPart, pSheet->m_xml);

        OutputFile file(m_strPath);
        // The package is written to OutputFile's temporary path and committed only after it has
        // been written whole.
        if (!file.Begin(strError) || !WritePackage(file.TempPath(), replaced, strError) || !file.Commit(strError))
            return false;

        // Later saves copy the unchanged parts from the file as it is now.
        std::string strReadError;
        // The flags below are cleared only after the reopen succeeds; on failure they stay set and
        // no archive is open.
        if (!OpenArchive(strReadError)) {
            strError = "The workbook " + m_strPath + " was saved but cannot be read again. " + strReadError;
            return false;
        }
        m_workbook.m_bModified = m_workbookRels.m_bModified = m_contentTypes.m_bModified = false;
        // A calculation chain removed by this save is forgotten, so a later save does not try to
        // drop it again.
        if (!m_strCalcChainPart.empty() && EntryName(m_strCalcChainPart).empty())
            m_strCalcChainPart.clear();
        for (auto& pSheet : m_worksheets)
            pSheet->m_xml.m_bModified = false;
        m_removedParts.clear();
        m_bCellsWritten = m_bFormulaReplaced = false;
        return true;
    }
};

XlsxWorkbook::XlsxWorkbook() = default;
XlsxWorkbook::~XlsxWorkbook() = default;

bool XlsxWorkbook::Open(const std::string& strPath, std::string& strError)
{
    // Any open workbook is dropped first, even if this open fails; m_pImpl is set only after the
    // package and its worksheet list have been read.
    Close();
    auto pImpl = std::make_unique<Impl>();
    pImpl->m_strPath = strPath;
    if (!pImpl->OpenArchive(strError) || !pImpl->Open(strError))
        return false;
    m_pImpl = std::move(pImpl);
    return true;
}

void XlsxWorkbook::Close()
{
    m_pImpl.reset();
}

bool XlsxWorkbook::IsOpen() const
{
    return m_pImpl != nullptr;
}

const std::string& XlsxWorkbook::Path() const
{
    // With no workbook open, an empty static string is returned, so the reference always stays
    // valid.
    static const std::string strNone;
    return m_pImpl != nullptr ? m_pImpl->m_strPath : strNone;
}

const std::vector<std::string>& XlsxWorkbook::WorksheetNames() const
{
    static const std::vector<std::string> none;
    return m_pImpl != nullptr ? m_pImpl->m_worksheetNames : none;
}

int XlsxWorkbook::FindWorksheet(const std::string& strName) const
{
    const std::vector<std::string>& names = WorksheetNames();
    // The first name that matches without regard to case wins; -1 when none does.
    for (size_t i = 0; i < names.size(); ++i)
        if (EqualNoCase(names[i], strName))
            return static_cast<int>(i);
    return -1;
}

bool XlsxWorkbook::SetCellNumber(int nSheet, int nRow, int nColumn, double dValue, std::string& strError)
{
    // A null text pointer tells WriteCell to write dValue as a number.
    return WriteCell(nSheet, nRow, nColumn, dValue, nullptr, strError);
}

bool XlsxWorkbook::SetCellText(int nSheet, int nRow, int nColumn, const std::string& strText, std::string& strError)
{
    return WriteCell(nSheet, nRow, nColumn, 0.0, &strText, strError);
}

bool XlsxWorkbook::WriteCell(int nSheet, int nRow, int nColumn, double dValue, const std::string* pText,
                             std::string& strError)
{
    // All checks come before FindOrCreateCell, so a refused write creates no row or cell.
    Impl::Worksheet* pSheet = Impl::CheckedWorksheet(m_pImpl.get(), nSheet, strError);
    if (pSheet == nullptr)
        return false;
    if (nRow < 1 || nRow > kXlsxMaxRow || nColumn < 1 || nColumn > kXlsxMaxColumn) {
        strError = "Row " + std::to_string(nRow) + ", column " + std::to_string(nColumn) + " is outside the worksheet.";
        return false;
    }
    // NaN and infinities are refused, since std::to_chars would write text such as "inf", which is
    // not a number in a cell.
    if (pText == nullptr && !std::isfinite(dValue)) {
        strError = "The value for cell " + XlsxCellName(nRow, nColumn) + " is not a number.";
        return false;
    }
    for (const XlsxRange& range : pSheet->m_arrayRanges) {
        if (range.Contains(nRow, nColumn)) {
            strError = "Cell " + XlsxCellName(nRow, nColumn) + " of worksheet " + pSheet->m_strName +
                       " is part of the array formula in " + XlsxRangeName(range) + ".";
            return false;
        }
    }
    pugi::xml_node cell = Impl::FindOrCreateCell(*pSheet, nRow, nColumn);
    if (pugi::xml_node formula = FirstChild(cell, "f")) {
        // The master of a shared group is unshared first, so the group's other cells keep their
        // formulas once this cell's formula is removed.
        if (std::strcmp(formula.attribute("t").value(), "shared") == 0 && formula.attribute("ref"))
            Impl::UnshareFormula(*pSheet, cell, formula);
        cell.remove_child(formula);
        cell.remove_attribute("cm");
        m_pImpl->m_bFormulaReplaced = true;
    }
    // Every old value form is removed (the cached value, the inline string, the type and the
    // value-metadata index) before the new value is added ahead of any extLst.
    RemoveChildren(cell, "v");
    RemoveChildren(cell, "is");
    cell.remove_attribute("t");
    cell.remove_attribute("vm");
    const std::string strValueName = pSheet->m_strPrefix + (pText != nullptr ? "is" : "v");
    pugi::xml_node extensions = FirstChild(cell, "extLst");
    pugi::xml_node value = extensions ? cell.insert_child_before(strValueName.c_str(), extensions)
                                      : cell.append_child(strValueName.c_str());
    if (pText != nullptr) {
        // Text is written as an inline string, so the shared-strings part never needs to change.
        cell.append_attribute("t").set_value("inlineStr");
        pugi::xml_node text = value.append_child((pSheet->m_strPrefix + "t").c_str());
        // xml:space="preserve" is added only when the text begins or ends with whitespace, as in "
        // total".
        if (!pText->empty() && (std::isspace(static_cast<unsigned char>(pText->front())) ||
                                std::isspace(static_cast<unsigned char>(pText->back()))))
            text.append_attribute("xml:space").set_value("preserve");
        text.text().set(pText->c_str());
    } else {
        value.text().set(FormatNumber(dValue).c_str());
    }
    pSheet->m_xml.m_bModified = true;
    // Both the sheet part and the workbook are marked; m_bCellsWritten is what IsModified and Save
    // test.
    m_pImpl->m_bCellsWritten = true;
    return true;
}

bool XlsxWorkbook::CellValue(int nSheet, int nRow, int nColumn, XlsxCellValue& value, std::string& strError)
{
    // The value is reset first, so a missing cell returns true with the default kind and empty
    // strings.
    value = XlsxCellValue{};
    Impl::Worksheet* pSheet = Impl::CheckedWorksheet(m_pImpl.get(), nSheet, strError);
    if (pSheet == nullptr)
        return false;
    const pugi::xml_node cell = Impl::FindCell(*pSheet, nRow, nColumn);
    if (!cell)
        return true;
    // The formula is filled in for any cell that has one, whatever its cached value.
    value.m_strFormula = Impl::FormulaText(*pSheet, cell);
    const std::string strType = cell.attribute("t").value();
    const pugi::xml_node cached = FirstChild(cell, "v");
    const char* pszValue = cached.text().get();
    // An inline string is tested before the cached <v>, since it holds its text in <is> and has no
    // <v>.
    if (strType == "inlineStr") {
        value.m_kind = XlsxCellValue::Kind::Text;
        value.m_strText = StringItemText(FirstChild(cell, "is"));
    } else if (!cached) {
        // a blank cell with a style, or a formula without a cached result
    } else if (strType == "s") {
        if (!m_pImpl->LoadSharedStrings(strError))
            return false;
        const int nIndex = cached.text().as_int(-1);
        if (nIndex < 0 || nIndex >= static_cast<int>(m_pImpl->m_sharedStrings.size())) {
            strError = "Cell " + XlsxCellName(nRow, nColumn) + " refers to a missing shared string.";
            return false;
        }
        value.m_kind = XlsxCellValue::Kind::Text;
        value.m_strText = m_pImpl->m_sharedStrings[static_cast<size_t>(nIndex)];
    } else if (strType == "str" || strType == "d") {
        // "str" is a formula's text result and "d" a date stored as text; both are returned as the
        // stored text.
        value.m_kind = XlsxCellValue::Kind::Text;
        value.m_strText = pszValue;
    } else if (strType == "b") {
        value.m_kind = XlsxCellValue::Kind::Boolean;
        // Booleans are stored as 0 or 1; any non-zero integer reads as 1.0.
        value.m_dNumber = cached.text().as_int() != 0 ? 1.0 : 0.0;
    } else if (strType == "e") {
        value.m_kind = XlsxCellValue::Kind::Error;
        value.m_strText = pszValue;
    } else {
        // With type "n" or no type, the cached text must read as a number; e.g. " +12.5" gives
        // 12.5.
        if (!ParseNumber(pszValue, value.m_dNumber)) {
            strError = "Cell " + XlsxCellName(nRow, nColumn) + " holds no number.";
            return false;
        }
        value.m_kind = XlsxCellValue::Kind::Number;
    }
    return true;
}

bool XlsxWorkbook::IsModified() const
{
    if (m_pImpl == nullptr)
        return false;
    // Only cell writes count; edits made by Save's preparation steps are not reported.
    return m_pImpl->m_bCellsWritten;
}

bool XlsxWorkbook::Save(std::string& strError)
{
    if (m_pImpl == nullptr) {
        strError = "No workbook is open.";
        return false;
    }
    // When nothing was written there is nothing to save: the file is not touched and true is
    // returned.
    if (!m_pImpl->m_bCellsWritten)
        return true;
    return m_pImpl->Save(strError);
}
