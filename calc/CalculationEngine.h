#pragma once

#include <string>
#include <vector>

#include "CalcVariant.h"
#include "CalculationLog.h"
#include "CalculationResults.h"
#include "PollutantTitles.h"
#include "ReferenceLists.h"
#include "UnitConverter.h"

class CMDaoDatabase;
class CMGridModel;
class ProvenanceCollector;
class UserInteraction;

// The engine of a calculation form (CFMPCALCN, CFMPCALCF, CFMPCALC1, CFMPCALCX): its
// reference lists, its Calculate sequence and its results, which the table forms read in
// place. Runs without a display; questions, messages, progress and the wait cursor go
// through the user interaction. A calculation computes into fresh tables and replaces the
// previous results only when it succeeds.
class CalculationEngine {
public:
    CalculationEngine(CalcVariant variant, CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb,
                      std::string strProgramDir, UserInteraction& ui);
    CalculationEngine(const CalculationEngine&) = delete;
    CalculationEngine& operator=(const CalculationEngine&) = delete;

    CalcVariant Variant() const { return m_variant; }

    // What a calculation over an inventory of version 3 says.
    static constexpr const char* kVersion3Message =
        "The inventory database is of version 3 (DATABASE-V-3). This calculation needs an inventory database of "
        "version 4.\nConvert it with Ravelin, the upgrade program of Kestrova (ravelin, or ravelin --convert "
        "OLD NEW), and open the converted database.";

    // Opening the form: the reference lists and the titles of the result columns. False
    // after a database failure (shown); the lists keep what was read.
    bool LoadReferenceLists();

    // The GWPs of the CO2 equivalents from the next LoadReferenceLists on (default: the
    // inventory's own pol_Ceq).
    void SetGwpSet(GwpSet gwp) { m_gwpSet = gwp; }
    GwpSet GwpSetChosen() const { return m_gwpSet; }

    // The Calculate button: log, conversion tables, both passes, post-processing, the
    // result grid (when one is attached) and, in CFMPCALCX, the XML file. False when the
    // calculation failed or was stopped; the previous results then stay.
    bool Calculate();

    // Column titles of the result grid: "SNAP", then "abbr [unit]" per selected pollutant.
    std::vector<std::string> ColumnTitles() const;
    // Adds the result grid's columns to an empty grid.
    void BuildGridColumns(CMGridModel& grid) const;
    // Empties the grid and shows the current results, one row per SNAP code (after a
    // "Total:" row in all forms but CFMPCALCF).
    void FillResultGrid(CMGridModel& grid) const;
    // The grid that every successful calculation fills; the engine does not own it.
    void AttachGrid(CMGridModel* pGrid) { m_pGrid = pGrid; }

    // The collector the next calculations record their sources into (cleared at the start of
    // each); null, the default, records nothing. The engine does not own it.
    void SetProvenanceCollector(ProvenanceCollector* pCollector) { m_pProvenance = pCollector; }

    // True once a calculation succeeded: the table buttons are enabled for good.
    bool HasResults() const { return m_bHasResults; }
    const ReferenceLists& Lists() const { return m_lists; }
    ReferenceLists& Lists() { return m_lists; }
    const CalculationResults& Results() const { return m_results; }
    UnitConverter& Converter() { return m_converter; }
    std::string LogPath() const { return CalculationLog::PathIn(m_strProgramDir); }

    // CFMPCALCX "Target XML File": asks for the file to save; a cancel changes nothing (false).
    bool ChooseTargetXmlFile();

    std::string m_strXmlPath;  // CFMPCALCX: the target XML file, empty until chosen
    // CFMPCALCX: whether the last successful calculation wrote its XML file.
    bool XmlWritten() const { return m_bXmlWritten; }

private:
    // False, after the message, when the inventory is of version 3.
    bool RequireVersion4();

    CalcVariant m_variant;
    CMDaoDatabase& m_inventoryDb;
    CMDaoDatabase& m_auxDb;
    std::string m_strProgramDir;
    UserInteraction& m_ui;
    GwpSet m_gwpSet = GwpSet::Inventory;

    ReferenceLists m_lists;
    std::vector<PollutantTitle> m_titles;
    CalculationLog m_log;
    UnitConverter m_converter;
    CalculationResults m_results;
    bool m_bHasResults = false;
    bool m_bXmlWritten = false;
    CMGridModel* m_pGrid = nullptr;
    ProvenanceCollector* m_pProvenance = nullptr;
};
