/*
 * Builds the inventory's XML export in memory and writes it as one file. A header lists the title
 * and unit of each selected pollutant, read from the inventory. Then one snap element per SNAP
 * code holds each selected pollutant's emission from the results, with six decimals. Text passes
 * through XmlEscape and each newline becomes CR LF. The finished document must pass
 * CheckXmlDocument before WriteFileReplacing runs, and every failure shows a message and returns
 * false without writing the file.
 */
#include "InventoryXml.h"

#include <charconv>

#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CalculationResults.h"
#include "FieldValues.h"
#include "OutputFile.h"
#include "PollutantTitles.h"
#include "ReferenceLists.h"
#include "UserInteraction.h"
#include "XmlText.h"

// Only & and < are escaped, plus the apostrophe when bApostrophe is set: attribute values here sit
// in single quotes, while element text keeps its apostrophes.
std::string XmlEscape(const std::string& strText, bool bApostrophe)
{
    std::string strOut;
    strOut.reserve(strText.size());
    // Invalid UTF-8 and characters XML forbids become U+FFFD.
    for (char c : XmlCharacters(strText)) {
        if (c == '&')
            strOut += "&amp;";
        else if (c == '<')
            strOut += "&lt;";
        else if (c == '\'' && bApostrophe)
            strOut += "&apos;";
        else
            strOut += c;
    }
    return strOut;
}

std::string FormatFixed6(double dValue)
{
    // 400 bytes holds the widest fixed form of a double, about 309 integer digits plus sign, point
    // and six decimals; for example, 1.5 gives "1.500000", independent of locale.
    char szBuffer[400];
    const auto result = std::to_chars(szBuffer, szBuffer + sizeof szBuffer, dValue, std::chars_format::fixed, 6);
    return std::string(szBuffer, result.ptr);
}

bool WriteInventoryXml(const std::string& strPath, CMDaoDatabase& inventoryDb, const ReferenceLists& lists,
                       const CalculationResults& results, UserInteraction& ui)
{
    // An inventory without SNAP codes has nothing to export; a file already there (last
    // year's, perhaps) is left alone, and the user is told rather than shown a success.
    if (lists.m_snaps.Count() == 0) {
        ui.ShowMessage("The inventory has no SNAP codes, so there is nothing to write into " + strPath +
                           "; the file is not written.",
                       UserInteraction::Icon::Exclamation);
        return false;
    }
    // The file is made in memory, checked and then written whole through the output writer.
    std::string strContent;
    // Text mode of the file: every line ends with CR LF.
    auto write = [&](const std::string& strText) {
        // A text without '\n' is appended with no line end at all.
        for (char c : strText) {
            if (c == '\n')
                strContent += '\r';
            strContent += c;
        }
    };

    write("<?xml version=\"1.0\"?>");
    write("<?xml-stylesheet href=\"style.xsl\" type=\"text/xsl\"?>");
    write("<inv>\n");
    write("<polluthead>\n");
    const PollutantList& pollutants = lists.m_pollutants;
    try {
        CMDaoRecordset rs(inventoryDb);
        // Column 0 is the pol_id, 1 the title and 2 the unit; header entries follow the order of
        // the query's rows.
        rs.Open(PollutantTitleSql(CalcVariant::Xml));
        for (; !rs.IsEOF(); rs.MoveNext()) {
            // Each header row belongs to the pollutant of its own pol_id.
            const std::string strPolId = FieldText(rs, 0);
            const int nPollutant = pollutants.Find(strPolId);
            // Pollutants that are missing from the list or not selected are skipped, so the header
            // names the same pollutants as the emission columns below.
            if (nPollutant < 0 || !pollutants.m_items[static_cast<size_t>(nPollutant)].m_nSelected)
                continue;
            write("\t<pol id='" + XmlEscape(strPolId, true) + "'>\n");
            write("\t\t<text> " + XmlEscape(FieldText(rs, 1), false) + " </text>\n");
            write("\t\t<unit> " + XmlEscape(FieldText(rs, 2), false) + "  </unit>\n");
            write("\t</pol>\n");
        }
        rs.Close();
    } catch (const CMDaoException& e) {
        HandleDaoException(e, ui);
        // A database failure ends the export before anything is written, so an existing file stays
        // as it was.
        return false;
    }
    write("</polluthead>\n");

    write("<emis>\n");
    for (int s = 0; s < lists.m_snaps.Count(); ++s) {
        write("\t<snap id='" + XmlEscape(lists.m_snaps.m_items[static_cast<size_t>(s)].m_strSnapId, true) + "'>\n");
        // c counts selected columns only; IndexOfColumn turns it into the pollutant's list
        // position, while Emission takes the SNAP position and that column.
        for (int c = 0; c < pollutants.SelectedCount(); ++c) {
            const Pollutant& pollutant = pollutants.m_items[static_cast<size_t>(pollutants.IndexOfColumn(c))];
            write("\t<pol id='" + XmlEscape(pollutant.m_strPolId, true) + "'>\n");
            write("\t\t<val> " + FormatFixed6(results.Emission(s, c)) + " </val>\n");
            write("\t</pol>\n");
        }
        write("\t</snap>");
    }
    write("</emis>\n");
    write("</inv>\n");
    std::string strError;
    // The check runs before the write, so a malformed document never replaces the existing file.
    if (!CheckXmlDocument(strContent, strError)) {
        ui.ShowMessage("Can't write " + strPath + ": the XML would not be well formed (" + strError + ").",
                       UserInteraction::Icon::Exclamation);
        return false;
    }
    if (!WriteFileReplacing(strPath, strContent, strError)) {
        ui.ShowMessage("Can't write " + strPath + ". " + strError, UserInteraction::Icon::Exclamation);
        return false;
    }
    return true;
}
