/*
 * Turns table forms into CRF XML records and merges them into a new or existing XML file. A table
 * form looks up its grid cells in XML_variable_and_unit and writes each one as a Variable element
 * holding one Record, with either a number from FormatDValue or a notation key. CrfXmlRecords
 * gathers these records across forms. ExportCrfXml starts from an existing file, read under a
 * lock, or from the head and tail frame. MergeXmlRecords then uses a small tag scanner (ReadTag,
 * SkipMarkup, FindXmlRecords) to put each new record in place of a record with the same variable
 * and year, or else insert it before the closing Data element; the result must be well formed
 * before it replaces the file. CrfXmlGaps separately lists cells with a value of their own that no
 * XML row exports, and CFMPTableAll exports the ticked tables one after another.
 */
#include "CrfXml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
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
#include "NotationKeys.h"
#include "OutputFile.h"
#include "UserInteraction.h"
#include "XmlText.h"

std::string CrfXmlHead()
{
    // The XML declaration, the root element in the CRF data namespace and an open Data element,
    // with CR LF line ends; the new-file frame closes it with kCrfXmlTail.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<xsm:CRFRovadideData xmlns:xsm=\"") +
           kCrfDataNamespace + "\">\r\n<Data>\r\n";
}

// Escapes text for an attribute value that is always written between double quotes, so '>' and the
// apostrophe stay as they are. For example, a<b "c" becomes a&lt;b &quot;c&quot;.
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

// Local time of the call with fixed zero milliseconds and no zone offset, used as every record's
// LastModified; localtime_r is the POSIX thread-safe form.
std::string ExportTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char szBuffer[40];
    std::strftime(szBuffer, sizeof szBuffer, "%Y-%m-%dT%H:%M:%S.000", &local);
    return szBuffer;
}

// Example: 1234.5678 has exponent 3, so 12-1-3 = 8 decimals give "1234.56780000", trimmed to
// "1234.5678". 0.00012345 has exponent -4, so 15 decimals are printed and trimmed to "0.00012345".
// 1e15 keeps the minimum of 3 decimals: "1000000000000000.000".
std::string FormatDValue(double dValue)
{
    // 12 significant digits read back within 1e-11 relative; at least the three decimals of
    // the record format.
    constexpr int kSignificantDigits = 12;
    constexpr int kMinDecimals = 3;
    int nDecimals = kMinDecimals;
    if (dValue == 0.0) {
        // -0.0 compares equal to 0.0, so assigning the positive literal drops the sign that printf
        // would otherwise show.
        dValue = 0.0;  // no "-0.000"
    } else if (std::isfinite(dValue)) {
        const int nExponent = static_cast<int>(std::floor(std::log10(std::fabs(dValue))));
        nDecimals = std::max(kMinDecimals, kSignificantDigits - 1 - nExponent);
    }
    // The first snprintf only measures the length; the second writes into a string of exactly that
    // length, plus room for the terminating null.
    std::string strText(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", nDecimals, dValue)), '\0');
    std::snprintf(strText.data(), strText.size() + 1, "%.*f", nDecimals, dValue);
    // A non-finite value prints as text without a point (such as "inf") and is returned untrimmed.
    const size_t nPoint = strText.find('.');
    if (nPoint == std::string::npos)
        return strText;
    size_t nEnd = strText.size();
    // Trims trailing zeros but never below three decimals: "2.500000" becomes "2.500".
    while (nEnd > nPoint + 1 + kMinDecimals && strText[nEnd - 1] == '0')
        --nEnd;
    strText.resize(nEnd);
    return strText;
}

// One cell per XML_variable_and_unit row of the table id, in the order the query returns them. A
// table without rows gives an empty vector. Positions 0 to 7 of the SELECT must match the field
// order of XmlVariableCell.
std::vector<XmlVariableCell> ReadXmlVariables(CMDaoDatabase& auxDb, const std::string& strTableId)
{
    std::vector<XmlVariableCell> cells;
    CMDaoRecordset rs(auxDb);
    rs.Open("SELECT gr_row,gr_col,variable_uid,measure,unit_uid,category,gas,classification FROM "
            "XML_variable_and_unit WHERE gr_id=?",
            {strTableId});
    for (; !rs.IsEOF(); rs.MoveNext())
        cells.push_back({FieldInt(rs, 0), FieldInt(rs, 1), FieldText(rs, 2), FieldText(rs, 3), FieldText(rs, 4),
                         FieldText(rs, 5), FieldText(rs, 6), FieldText(rs, 7)});
    return cells;
}

std::vector<std::string> XmlTableIds(CMDaoDatabase& auxDb)
{
    // Each table id that has XML rows appears once, in sorted order.
    std::vector<std::string> ids;
    CMDaoRecordset rs(auxDb);
    rs.Open("SELECT DISTINCT gr_id FROM XML_variable_and_unit ORDER BY gr_id");
    for (; !rs.IsEOF(); rs.MoveNext())
        ids.push_back(FieldText(rs, 0));
    return ids;
}

namespace {

// The Comment of a record from a column of CO2 equivalents, whose title names the GWPs
// ("HFCs [Gg CO2 eq., AR5 GWP]"): "CO2 equivalents with the AR5 GWP"; empty for other columns.
std::string CeqComment(const CMGridModel& grid, int nColumn)
{
    const MGridColumn* pColumn = grid.GetColumn(nColumn);
    if (pColumn == nullptr)
        return {};
    // Uses the last " CO2 eq., " and the last ']' of the title. A title lacking either one, or
    // with the bracket before the mark, gives no comment.
    static const std::string strMark = " CO2 eq., ";
    const size_t nMark = pColumn->m_strTitle.rfind(strMark);
    const size_t nClose = pColumn->m_strTitle.rfind(']');
    if (nMark == std::string::npos || nClose == std::string::npos || nClose < nMark)
        return {};
    const size_t nLabel = nMark + strMark.size();
    return "CO2 equivalents with the " + pColumn->m_strTitle.substr(nLabel, nClose - nLabel);
}

}  // namespace

int AppendXmlRecords(CMDaoDatabase& auxDb, const CMGridModel& grid, const std::string& strTableId,
                     bool bFuelTable, const std::string& strYear, const std::string& strTime, std::string& strText)
{
    const std::vector<XmlVariableCell> cells = ReadXmlVariables(auxDb, strTableId);
    for (const auto& cell : cells) {
        // A cell without an exported number is taken as 0; a notation key replaces it below
        // anyway.
        double dValue = ExportedCellNumber(grid, cell.m_nRow, cell.m_nColumn).value_or(0.0);
        // Only in the CRF fuel tables: a Fuel Consumption of 2500 in the grid is written as 2.5.
        if (bFuelTable && cell.m_strMeasure == "Fuel Consumption")
            dValue /= 1000.0;
        // A cell with a notation key has no number: DValue stays empty and the key is written.
        const std::string strKey = GridCellNotationKey(grid, cell.m_nRow, cell.m_nColumn);
        // The GWPs are named where a number of CO2 equivalents is written.
        const std::string strComment = strKey.empty() ? CeqComment(grid, cell.m_nColumn) : std::string();
        // Parameter, AWMS, Climate, CountrySpecific, EFUsed, MethodApplied and StringValue are
        // always empty. Each Variable holds exactly one Record, which is what lets MergeXmlRecords
        // key it by UID and year. strTime is written unescaped, as it comes from ExportTime.
        strText += "<Variable UID=\"" + XmlAttribute(cell.m_strVariable) + "\" UnitUID=\"" +
                   XmlAttribute(cell.m_strUnit) + "\" Category=\"" + XmlAttribute(cell.m_strCategory) +
                   "\" Measure=\"" + XmlAttribute(cell.m_strMeasure) + "\" Parameter=\"\" Gas=\"" +
                   XmlAttribute(cell.m_strGas) + "\" AWMS=\"\" Classification=\"" +
                   XmlAttribute(cell.m_strClassification) +
                   "\" Climate=\"\" CountrySpecific=\"\"><Record YearName=\"" + XmlAttribute(strYear) +
                   "\" DValue=\"" + (strKey.empty() ? FormatDValue(dValue) : std::string()) +
                   "\" EFUsed=\"\" MethodApplied=\"\" Comment=\"" + XmlAttribute(strComment) +
                   "\" StringValue=\"\" NotationKeys=\"" + XmlAttribute(strKey) + "\" LastModified=\"" +
                   strTime + "\"></Record></Variable>\r\n";
    }
    // Counts XML rows, including those written with a notation key; CrfXmlRecords::Add does not
    // use this number and counts the Variable tags in the text instead.
    return static_cast<int>(cells.size());
}

bool CheckCrfXmlExport(CMDaoDatabase& auxDb, const std::string& strYear, UserInteraction& ui)
{
    std::string strError;
    // The year is checked before the root data, so an invalid year is reported alone.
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

// The export checks come first, then finiteness, and only then is anything appended. A
// CMDaoException is shown through HandleDaoException and turns into false.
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

// The same as CFMPTABLE::BuildXmlRecords except that bFuelTable is true, so Fuel Consumption is
// divided by 1000.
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
    // After each insertion the search resumes past the inserted records and the tag. Example:
    // "<a></Data>" with records "R" becomes "<a>R</Data>", and the next search starts at 3+1+7 =
    // 11, the end. A tag inside the records is therefore never matched.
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
    // The well-formedness check comes before the write, so a merge that broke the markup never
    // replaces the file.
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

namespace {

// Encodes a code point as UTF-8 of 1 to 4 bytes: 0xE9 gives C3 A9, 0x20AC gives E2 82 AC.
void AppendUtf8(std::string& strOut, std::uint32_t nCode)
{
    if (nCode < 0x80) {
        strOut += static_cast<char>(nCode);
    } else if (nCode < 0x800) {
        strOut += static_cast<char>(0xC0 | (nCode >> 6));
        strOut += static_cast<char>(0x80 | (nCode & 0x3F));
    } else if (nCode < 0x10000) {
        strOut += static_cast<char>(0xE0 | (nCode >> 12));
        strOut += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
        strOut += static_cast<char>(0x80 | (nCode & 0x3F));
    } else {
        strOut += static_cast<char>(0xF0 | (nCode >> 18));
        strOut += static_cast<char>(0x80 | ((nCode >> 12) & 0x3F));
        strOut += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
        strOut += static_cast<char>(0x80 | (nCode & 0x3F));
    }
}

// An attribute value with its references decoded; an unknown reference stays as written.
std::string DecodeAttribute(std::string_view text)
{
    std::string strOut;
    // Only an '&' with a later ';' is decoded. Example: "a&amp;b&#x41;" gives "a&bA". For an
    // unknown "&foo;", only the '&' is copied here, and the loop goes on with the following
    // characters as plain text.
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t nSemicolon = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
        if (nSemicolon == std::string_view::npos) {
            strOut += text[i];
            continue;
        }
        const std::string_view name = text.substr(i + 1, nSemicolon - i - 1);
        static const std::pair<std::string_view, char> named[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool bDone = false;
        for (const auto& [entity, c] : named)
            if (name == entity) {
                strOut += c;
                bDone = true;
            }
        if (!bDone && name.size() > 1 && name[0] == '#') {
            // Only a lowercase 'x' marks a hex reference, so "&#X41;" stays as written.
            const bool bHex = name[1] == 'x';
            std::uint32_t nCode = 0;
            const std::string_view digits = name.substr(bHex ? 2 : 1);
            // The whole digit string must parse as one number no higher than 0x10FFFF. "&#;",
            // "&#12a;" and out-of-range numbers are kept as written.
            const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), nCode, bHex ? 16 : 10);
            if (!digits.empty() && result.ec == std::errc() && result.ptr == digits.data() + digits.size() &&
                nCode <= 0x10FFFF) {
                AppendUtf8(strOut, nCode);
                bDone = true;
            }
        }
        if (!bDone) {
            strOut += text[i];
            continue;
        }
        i = nSemicolon;
    }
    return strOut;
}

bool IsNameEnd(char c)
{
    // Ends a tag or attribute name: '>', '/' or whitespace.
    return c == '>' || c == '/' || std::isspace(static_cast<unsigned char>(c));
}

// A start or end tag read from a text.
struct XmlTag {
    std::string m_strName;
    // A later duplicate attribute overwrites the earlier value.
    std::map<std::string, std::string> m_attributes;  // decoded values
    bool m_bEnd = false;          // "</name>"
    bool m_bSelfClosing = false;  // "<name/>"
    size_t m_nEnd = std::string::npos;  // one past '>'; npos when the tag does not close
};

XmlTag ReadTag(const std::string& strText, size_t nPos)
{
    XmlTag tag;
    // nPos is the '<'; an immediately following '/' makes this an end tag.
    size_t i = nPos + 1;
    if (i < strText.size() && strText[i] == '/') {
        tag.m_bEnd = true;
        ++i;
    }
    const size_t nNameBegin = i;
    while (i < strText.size() && !IsNameEnd(strText[i]))
        ++i;
    tag.m_strName = strText.substr(nNameBegin, i - nNameBegin);
    while (i < strText.size()) {
        const char c = strText[i];
        // A '>' inside a quoted value never gets here, since a value is skipped whole up to its
        // closing quote.
        if (c == '>') {
            tag.m_nEnd = i + 1;
            return tag;
        }
        if (c == '/' || std::isspace(static_cast<unsigned char>(c))) {
            // A '/' marks the tag as self-closing only until another attribute follows, so only a
            // slash after the last attribute counts.
            tag.m_bSelfClosing = c == '/';
            ++i;
            continue;
        }
        // name = "value" or name = 'value'
        const size_t nName = i;
        while (i < strText.size() && strText[i] != '=' && !IsNameEnd(strText[i]))
            ++i;
        const std::string strName = strText.substr(nName, i - nName);
        while (i < strText.size() && std::isspace(static_cast<unsigned char>(strText[i])))
            ++i;
        // A name without '=' is dropped, and the character after it is skipped.
        if (i >= strText.size() || strText[i] != '=') {
            ++i;
            continue;
        }
        ++i;
        while (i < strText.size() && std::isspace(static_cast<unsigned char>(strText[i])))
            ++i;
        // An unquoted value is not read as a value; the next pass treats it as another attribute
        // name.
        if (i >= strText.size() || (strText[i] != '"' && strText[i] != '\''))
            continue;
        const size_t nClose = strText.find(strText[i], i + 1);
        // An unclosed quote returns the tag with m_nEnd still npos, and FindXmlRecords then stops
        // scanning.
        if (nClose == std::string::npos)
            return tag;
        tag.m_attributes[strName] = DecodeAttribute(std::string_view(strText).substr(i + 1, nClose - i - 1));
        tag.m_bSelfClosing = false;
        i = nClose + 1;
    }
    return tag;
}

// Where the markup starting with "<!" or "<?" at nPos ends (one past it); npos when it does not.
size_t SkipMarkup(const std::string& strText, size_t nPos)
{
    auto after = [&strText, nPos](const char* pszClose) {
        const size_t nFound = strText.find(pszClose, nPos);
        return nFound == std::string::npos ? nFound : nFound + std::char_traits<char>::length(pszClose);
    };
    // Comments, CDATA sections and processing instructions end at their own closing sequence.
    // Anything else is treated as a declaration.
    if (strText.compare(nPos, 4, "<!--") == 0)
        return after("-->");
    if (strText.compare(nPos, 9, "<![CDATA[") == 0)
        return after("]]>");
    if (strText.compare(nPos, 2, "<?") == 0)
        return after("?>");
    // A declaration such as DOCTYPE, with an internal subset in brackets.
    int nDepth = 0;
    // In "<!DOCTYPE r [<!ENTITY e \"v\">]>", the '>' after the entity is at depth 1 and is passed
    // over; the final '>' at depth 0 ends it.
    for (size_t i = nPos + 2; i < strText.size(); ++i) {
        if (strText[i] == '[')
            ++nDepth;
        else if (strText[i] == ']')
            --nDepth;
        else if (strText[i] == '>' && nDepth <= 0)
            return i + 1;
    }
    return std::string::npos;
}

// A record's key: its variable and year.
using RecordKey = std::pair<std::string, std::string>;

}  // namespace

std::vector<XmlRecordSpan> FindXmlRecords(const std::string& strText)
{
    std::vector<XmlRecordSpan> spans;
    bool bInVariable = false;
    std::string strUid;
    size_t nVariableBegin = 0;
    size_t nFirstOfVariable = 0;  // the first span of the open Variable element
    std::optional<XmlRecordSpan> openRecord;
    // When SkipMarkup returns npos, find from npos also gives npos, so an unterminated comment
    // ends the scan.
    for (size_t nPos = strText.find('<'); nPos != std::string::npos; nPos = strText.find('<', nPos)) {
        if (strText.compare(nPos, 2, "<!") == 0 || strText.compare(nPos, 2, "<?") == 0) {
            nPos = SkipMarkup(strText, nPos);
            continue;
        }
        const XmlTag tag = ReadTag(strText, nPos);
        // A tag without '>' ends the scan, keeping the spans found so far.
        if (tag.m_nEnd == std::string::npos)
            break;
        if (tag.m_bEnd) {
            // Element names are compared case-sensitively: only "Variable" and "Record" count.
            if (tag.m_strName == "Record" && openRecord) {
                openRecord->m_nEnd = tag.m_nEnd;
                spans.push_back(*openRecord);
                openRecord.reset();
            } else if (tag.m_strName == "Variable" && bInVariable) {
                // Each record of the Variable that just closed learns where that Variable ends.
                for (size_t i = nFirstOfVariable; i < spans.size(); ++i)
                    spans[i].m_nVariableEnd = tag.m_nEnd;
                bInVariable = false;
                // A Record still open when its Variable closes is dropped.
                openRecord.reset();
            }
        } else if (tag.m_strName == "Variable" && !tag.m_bSelfClosing) {
            bInVariable = true;
            const auto uid = tag.m_attributes.find("UID");
            strUid = uid == tag.m_attributes.end() ? std::string() : uid->second;
            nVariableBegin = nPos;
            nFirstOfVariable = spans.size();
            openRecord.reset();
        } else if (tag.m_strName == "Record" && bInVariable && !openRecord) {
            XmlRecordSpan span;
            span.m_strUid = strUid;
            const auto year = tag.m_attributes.find("YearName");
            span.m_strYear = year == tag.m_attributes.end() ? std::string() : year->second;
            span.m_nBegin = nPos;
            span.m_nVariableBegin = nVariableBegin;
            if (tag.m_bSelfClosing) {
                span.m_nEnd = tag.m_nEnd;
                spans.push_back(span);
            } else {
                openRecord = span;
            }
        }
        nPos = tag.m_nEnd;
    }
    // A Variable element that does not close keeps no records.
    if (bInVariable)
        spans.resize(nFirstOfVariable);
    return spans;
}

XmlMergeResult MergeXmlRecords(std::string& strContent, const std::string& strRecords)
{
    XmlMergeResult result;
    // The records can only go before a closing Data element. Without one, the result reports
    // nothing and strContent is left untouched.
    result.m_bDataElement = strContent.find("</DATA>") != std::string::npos ||
                            strContent.find("</Data>") != std::string::npos;
    if (!result.m_bDataElement)
        return result;

    // The new records, one per variable and year: a later one takes the place of an earlier one.
    // The text is cut into its Variable elements, each with what follows it up to the next one
    // (its line end); one holding exactly one Record has a key, the others are always inserted.
    struct NewRecord {
        std::string m_strLine;    // the Variable element with its line end
        std::string m_strRecord;  // its Record element; empty without a key
        bool m_bPlaced = false;   // replaced a record of the text
    };
    std::vector<NewRecord> fresh;
    std::map<RecordKey, size_t> freshByKey;
    const std::vector<XmlRecordSpan> newSpans = FindXmlRecords(strRecords);
    std::vector<size_t> starts;
    // Index 9 is the character after "<Variable", which must end the name, so that "<VariableX" is
    // not a start. Each piece runs up to the next start and so includes its line end.
    for (size_t nPos = strRecords.find("<Variable"); nPos != std::string::npos;
         nPos = strRecords.find("<Variable", nPos + 1))
        if (nPos + 9 < strRecords.size() && IsNameEnd(strRecords[nPos + 9]))
            starts.push_back(nPos);
    if (starts.empty() || starts.front() > 0)
        starts.insert(starts.begin(), 0);  // leading text goes in as it is
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t nBegin = starts[i];
        const size_t nEnd = i + 1 < starts.size() ? starts[i + 1] : strRecords.size();
        NewRecord record{strRecords.substr(nBegin, nEnd - nBegin), std::string(), false};
        const XmlRecordSpan* pOnly = nullptr;
        int nRecords = 0;
        // A piece is matched to its records by where its Variable begins. A piece with 0 or 2+
        // records stays keyless and is always inserted.
        for (const auto& span : newSpans)
            if (span.m_nVariableBegin == nBegin) {
                pOnly = &span;
                ++nRecords;
            }
        if (nRecords != 1) {
            fresh.push_back(std::move(record));
            continue;
        }
        record.m_strRecord = strRecords.substr(pOnly->m_nBegin, pOnly->m_nEnd - pOnly->m_nBegin);
        // A repeated key keeps its first slot and the later text: two records for (U1, Y) leave
        // only the second, at the first one's position.
        const auto [found, bAdded] = freshByKey.emplace(RecordKey{pOnly->m_strUid, pOnly->m_strYear}, fresh.size());
        if (bAdded)
            fresh.push_back(std::move(record));
        else
            fresh[found->second] = std::move(record);
    }

    // Records of the text with the key of a new record get its Record element, from the end so
    // that the earlier offsets hold.
    const std::vector<XmlRecordSpan> oldSpans = FindXmlRecords(strContent);
    // Working backwards from the last span means each replacement shifts only text after the spans
    // still to be replaced. Only the Record element is swapped; the file's own Variable element
    // around it stays. Two old records with the same key are both replaced but counted once.
    for (auto it = oldSpans.rbegin(); it != oldSpans.rend(); ++it) {
        const auto found = freshByKey.find(RecordKey{it->m_strUid, it->m_strYear});
        if (found == freshByKey.end())
            continue;
        NewRecord& record = fresh[found->second];
        strContent.replace(it->m_nBegin, it->m_nEnd - it->m_nBegin, record.m_strRecord);
        if (!record.m_bPlaced)
            ++result.m_nReplaced;
        record.m_bPlaced = true;
    }
    std::string strInserted;
    // Unplaced pieces keep their order. Only pieces containing a Variable count as inserted, so
    // leading text is added but not counted.
    for (const auto& record : fresh)
        if (!record.m_bPlaced && !record.m_strLine.empty()) {
            strInserted += record.m_strLine;
            if (record.m_strLine.find("<Variable") != std::string::npos)
                ++result.m_nInserted;
        }
    if (!strInserted.empty())
        InsertXmlRecords(strContent, strInserted);
    return result;
}

namespace {

int CountRecords(std::string_view text)
{
    int nCount = 0;
    // Counts Variable start tags by the text "<Variable " with its space.
    for (size_t nPos = text.find("<Variable "); nPos != std::string_view::npos; nPos = text.find("<Variable ", nPos + 1))
        ++nCount;
    return nCount;
}

// {"1s","2s","3s"} gives "Tables 1s, 2s and 3s"; {"1s"} gives "Table 1s".
std::string TableList(const std::vector<std::string>& tables)
{
    std::string strList;
    for (size_t i = 0; i < tables.size(); ++i)
        strList += (i == 0 ? "" : i + 1 == tables.size() ? " and " : ", ") + tables[i];
    return (tables.size() == 1 ? "Table " : "Tables ") + strList;
}

}  // namespace

void CrfXmlRecords::Add(TableFormBase& form)
{
    // Only the text this form appended is counted. A form whose build failed or added no Variable
    // is listed among the empty tables, and a failed build also marks the records incomplete.
    const size_t nBefore = m_strText.size();
    if (!form.BuildXmlRecords(m_strText))
        m_bComplete = false;
    if (CountRecords(std::string_view(m_strText).substr(nBefore)) == 0)
        m_emptyTables.push_back(form.TableId());
}

bool ExportCrfXml(const std::string& strPath, bool bExisting, const CrfXmlRecords& records, UserInteraction& ui)
{
    // Names the tables that added no Variable element, for the messages below.
    const std::string strNoRecord =
        records.m_emptyTables.empty()
            ? std::string()
            : " " + TableList(records.m_emptyTables) + " gave no record (no XML_variable_and_unit row, or the records could not be built).";
    // Without any Variable element, nothing is read, locked or written.
    if (CountRecords(records.m_strText) == 0) {
        ui.ShowMessage("Nothing was exported into " + strPath + "." + strNoRecord + " The file was not changed.",
                       UserInteraction::Icon::Exclamation);
        return false;
    }
    std::string strContent;
    XmlMergeResult merged;
    // Held from the read of an existing file to its replacement: a second export into the
    // same file waits for this one and then merges into its result.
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
        // A file larger than kMaxExistingXmlBytes is not read, and nothing is written.
        if (!ReadInputFile(strTarget, strContent, strError, kMaxExistingXmlBytes)) {
            ui.ShowMessage("Can't read " + strPath + ". " + strError, UserInteraction::Icon::Exclamation);
            return false;
        }
    } else {
        // A new file is the frame with the records merged in, so it too holds one record per
        // variable and year.
        strContent = CrfXmlHead() + kCrfXmlTail;
    }
    // The merged content replaces the whole file, so records already in the file keep their place
    // unless a new record has their key.
    merged = MergeXmlRecords(strContent, records.m_strText);
    if (!merged.m_bDataElement) {
        ui.ShowMessage("No Data element in " + strPath + ". Nothing was exported.", UserInteraction::Icon::Exclamation);
        return false;
    }
    if (!WriteXmlFile(strPath, strContent, ui))
        return false;
    // This counts new records only, not the number of old records that were overwritten.
    const int nWritten = merged.m_nInserted + merged.m_nReplaced;
    std::string strWritten = std::to_string(nWritten) + (nWritten == 1 ? " record" : " records") +
                             (bExisting ? " written into " : " written to ") + strPath;
    if (merged.m_nReplaced > 0)
        strWritten += ", " + std::to_string(merged.m_nReplaced) + " of them in place of the record of the same " +
                      "variable and year";
    strWritten += ".";
    // The file has already been written at this point. False here and below only says that a table
    // failed or gave no record.
    if (!records.m_bComplete) {
        ui.ShowMessage("Export into XML file is incomplete: the records before the database error were written; " +
                           strWritten + strNoRecord,
                       UserInteraction::Icon::Exclamation);
        return false;
    }
    if (!records.m_emptyTables.empty()) {
        ui.ShowMessage("Export into XML file is incomplete: " + strWritten + strNoRecord,
                       UserInteraction::Icon::Exclamation);
        return false;
    }
    ui.ShowMessage("Export into XML file was successful: " + strWritten);
    return true;
}

std::vector<CrfXmlGap> CrfXmlGaps(CMDaoDatabase& auxDb, const CFMPTABLE& form)
{
    std::set<std::pair<int, int>> exported;  // grid (row, column)
    // Grid cells that some XML row exports, as (row, column) pairs.
    for (const auto& cell : ReadXmlVariables(auxDb, form.TableId()))
        exported.emplace(cell.m_nRow, cell.m_nColumn);
    const std::vector<CategoryRow>& categories = form.Categories();
    const int nColumns = static_cast<int>(form.Columns().size());
    const int nRows = static_cast<int>(categories.size());
    // A row's own value: what it shows less the values of its children.
    std::vector<double> own(static_cast<size_t>(nRows * nColumns));
    for (int k = 0; k < nRows; ++k)
        for (int j = 0; j < nColumns; ++j)
            own[static_cast<size_t>(k * nColumns + j)] = form.IsDefined(k, j) ? form.Value(k, j) : 0.0;
    // For each (child, parent) pair that RollUpLevels reports, the child's shown value is taken
    // off the parent's. For example, a parent showing 10 with children 6 and 3 has an own value of
    // 1.
    RollUpLevels(categories, 4, false, [&](int nChild, int nParent) {
        for (int j = 0; j < nColumns; ++j)
            if (form.IsDefined(nChild, j))
                own[static_cast<size_t>(nParent * nColumns + j)] -= form.Value(nChild, j);
    });
    // The grid shows category k in row k and pollutant column j in grid column 3 + j.
    constexpr int kFirstGasColumn = 3;
    std::vector<CrfXmlGap> gaps;
    for (int k = 0; k < nRows; ++k)
        for (int j = 0; j < nColumns; ++j) {
            const double dOwn = own[static_cast<size_t>(k * nColumns + j)];
            const double dShown = form.IsDefined(k, j) ? std::fabs(form.Value(k, j)) : 0.0;
            // An own value counts as zero up to 1e-9 of the shown value, or of 1 when that is
            // larger. With 1000 shown, an own value of 1e-7 is below 1e-6 and is skipped. A cell
            // that an XML row exports is never a gap.
            if (std::fabs(dOwn) <= 1e-9 * std::max(1.0, dShown) || exported.count({k, kFirstGasColumn + j}) > 0)
                continue;
            const MGridColumn* pColumn = form.Grid().GetColumn(kFirstGasColumn + j);
            gaps.push_back({form.TableId(), categories[static_cast<size_t>(k)].m_strId,
                            pColumn != nullptr ? pColumn->m_strTitle : form.Columns()[static_cast<size_t>(j)].m_strName,
                            dOwn});
        }
    return gaps;
}

const std::array<CFMPTableAll::TableBox, CFMPTableAll::kBoxCount>& CFMPTableAll::Boxes()
{
    // A function-local static, built on the first call and shared by every caller; ExportXml skips
    // entries whose m_pszTableId is null.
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
    // The combined form starts with m_bAutoRun false.
    m_bAutoRun = false;
}

bool CFMPTableAll::ExportXml(const std::string& strPath)
{
    if (!CheckXmlExport())
        return false;
    CrfXmlRecords records;
    bool bTicked = false;
    // m_nTicks is read at the same index as Boxes(). The same object is reloaded as each ticked
    // table in turn, so afterwards it holds the last one.
    for (size_t i = 0; i < Boxes().size(); ++i) {
        if (!m_nTicks[i] || Boxes()[i].m_pszTableId == nullptr)
            continue;
        bTicked = true;
        SetTableId(Boxes()[i].m_pszTableId);
        // Stops at the first table that fails, before any file is written.
        if (!LoadForm())
            return false;  // said by LoadForm; a file without that table would pass for complete
        Calculate();
        if (HasNonFiniteValue())
            return false;  // said by Calculate; no file holds a number that is not finite
        records.Add(*this);
    }
    if (!bTicked) {
        m_ui.ShowMessage("No table is ticked: nothing was exported into " + strPath + ".",
                         UserInteraction::Icon::Exclamation);
        return false;
    }
    // Always a new file (bExisting false): the frame with these records replaces whatever strPath
    // held.
    return ExportCrfXml(strPath, false, records, m_ui);
}
