#pragma once

#include <string>

class CMDaoDatabase;
class CalculationResults;
class UserInteraction;
struct ReferenceLists;

// Writes the NFR results as an inventory XML file (stylesheet "style.xsl", CR LF line ends,
// UTF-8): the selected pollutants with abbreviation and unit, then one block per SNAP code
// with one value per selected pollutant. Nothing is written for an empty SNAP list (true).
// False, without a message, when the file cannot be created; false after showing the
// failure when the pollutant header cannot be read (the file then holds what was written).
bool WriteInventoryXml(const std::string& strPath, CMDaoDatabase& inventoryDb, const ReferenceLists& lists,
                       const CalculationResults& results, UserInteraction& ui);

// The text with "&" and "<" (and, for a single-quoted attribute, "'") as character entities.
std::string XmlEscape(const std::string& strText, bool bApostrophe);

// A number as "%f" writes it in the C locale: fixed point, six decimals.
std::string FormatFixed6(double dValue);
