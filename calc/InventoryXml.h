#pragma once

#include <string>

class CMDaoDatabase;
class CalculationResults;
class UserInteraction;
struct ReferenceLists;

// Writes the NFR results as an inventory XML file (stylesheet "style.xsl", CR LF line ends,
// UTF-8): the selected pollutants with abbreviation and unit, then one block per SNAP code
// with one value per selected pollutant. The file is checked to be well-formed XML and
// written whole through the output writer: false after a message when the SNAP list is empty
// (there is nothing to write) or the file cannot be written, and false after showing the
// failure when the pollutant header cannot be read; in each case a file already there stays
// as it was.
bool WriteInventoryXml(const std::string& strPath, CMDaoDatabase& inventoryDb, const ReferenceLists& lists,
                       const CalculationResults& results, UserInteraction& ui);

// The text with "&" and "<" (and, for a single-quoted attribute, "'") as character entities,
// invalid UTF-8 and characters XML forbids replaced by U+FFFD.
std::string XmlEscape(const std::string& strText, bool bApostrophe);

// A number as "%f" writes it in the C locale: fixed point, six decimals.
std::string FormatFixed6(double dValue);
