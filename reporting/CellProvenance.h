#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CalcVariant.h"
#include "GwpSets.h"
#include "FuelTables.h"
#include "Provenance.h"
#include "TableFormBase.h"
#include "TableForms.h"

class CMDaoDatabase;
class CalculationEngine;
class UserInteraction;

// Where the number of one cell of a table comes from.
struct CellExplanation {
    std::string m_strTableId;
    std::string m_strCategory;  // the grid row's category (", fuel type" in the CRF fuel tables)
    std::string m_strColumn;    // the grid column's title
    std::string m_strUnit;      // the unit of the column title, empty when it has none
    double m_dCellValue = 0.0;  // the number behind the grid cell
    // The cell: its children are the top-level contributions, whose values add up to it.
    ProvenanceNode m_root;
};

// The explanation of the cells of one table form, from the records of its calculation (run
// with a collector) and the terms its Calculate kept.
class TableProvenance {
public:
    TableProvenance(const TableFormBase& form, CalcVariant variant, CalculationSource source,
                    const ProvenanceCollector& collector, const std::vector<TableTerm>& terms,
                    std::map<int, std::string> unitNames);

    // The tree of a number cell of the grid (display row, column from 1); none for a cell of
    // the category or fuel-type columns or outside the grid.
    std::optional<ProvenanceNode> Explain(int nRow, int nColumn) const;
    // The SNAP rows whose records the tree of a cell reads (flags by SNAP row): what a
    // collector for that cell alone must keep.
    std::vector<unsigned char> RowsOfCell(int nRow, int nColumn) const;

private:
    ProvenanceNode CategoryNode(int nCategory, int nColumn, int nFuel, bool bRolledUp) const;
    ProvenanceNode TermNode(const TableTerm& term) const;
    // What a SNAP row holds of a selected pollutant column (of a fuel group, in the fuel
    // calculation): its own contributions, its NMVOC carbon and the rows rolled up into it.
    ProvenanceNode SnapRowNode(int nSnap, int nColumn, int nGroup) const;
    // The contributions of a SNAP row to a pollutant, grouped by area activity and plant part;
    // with bNameIgnored, each area activity's group also names its rates that were not counted.
    void AddOwnContributions(ProvenanceNode& node, int nSnap, int nPollutant, int nGroup, bool bNameIgnored) const;
    // Steps of value 0 naming the area rates of an activity ("snap_id spl_id fuel_id") that the
    // calculation did not count, since the activity has rates at a deeper NUTS level.
    void AddIgnoredRates(ProvenanceNode& node, const std::string& strActivity, int nRateUnit) const;
    ProvenanceNode EmissionLeaf(const EmissionContribution& contribution) const;
    ProvenanceNode RateLeaf(const RateContribution& contribution) const;
    std::string UnitName(int nUnit) const;

    const TableFormBase& m_form;
    CalcVariant m_variant;
    CalculationSource m_source;
    const ProvenanceCollector& m_collector;
    std::map<int, std::string> m_unitNames;
    std::map<int, std::vector<size_t>> m_emissionsOfSnap;
    std::map<int, std::vector<size_t>> m_ratesOfActivity;
    std::map<std::pair<int, int>, std::vector<size_t>> m_ratesOfGroup;  // (SNAP row, fuel group)
    std::map<int, std::vector<size_t>> m_nmvocOfSnap;
    std::map<std::string, const ActivityIgnoredRates*> m_ignoredOfActivity;
    std::map<int, std::vector<int>> m_snapChildren;
    std::map<int, std::vector<int>> m_categoryChildren;
    std::map<int, std::vector<const TableTerm*>> m_valueTerms;
    std::map<int, std::vector<const TableTerm*>> m_rateTerms;
    mutable std::vector<unsigned char>* m_pVisited = nullptr;  // set while RowsOfCell walks
};

// A table form over a fresh calculation that records where its numbers come from: what
// "vesk-cli explain" and the "Sources of this value" window show.
class TableExplainer {
public:
    TableExplainer(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction& ui);
    ~TableExplainer();
    // The GWPs of the CO2 equivalents of the next calculations (default: the inventory's).
    void SetGwpSet(GwpSet gwp) { m_gwpSet = gwp; }
    TableExplainer(const TableExplainer&) = delete;
    TableExplainer& operator=(const TableExplainer&) = delete;

    // Calculates the table's calculation and converts the table, recording the sources of
    // every cell. False with the reason in strError for an id of no table form ("Unknown
    // table ..."), or when the calculation or the conversion did not complete.
    bool Load(const std::string& strTableId, std::string& strError);
    // Calculates and converts the table without recording; then FocusOn records what one
    // cell needs. False as Load.
    bool LoadGrid(const std::string& strTableId, std::string& strError);
    // Calculates again, recording only the sources of the cell (its SNAP rows): what Explain
    // then gives for that cell. False as Load.
    bool FocusOn(int nRow, int nColumn, std::string& strError);
    const TableFormBase& Form() const { return *m_pForm; }
    // What the last calculation recorded.
    const ProvenanceCollector& Collector() const { return m_collector; }

    // The grid row of a category code (in the CRF fuel tables "category, fuel type", or the
    // category alone for its first row); -1 when there is none.
    int FindRow(const std::string& strCategory) const;
    // The grid column of a title: as shown, without its " [unit]", or its name before a
    // bracket ("NOx" for "NOx (as NO2) [Gg]"); -1 when there is none, or when it is not a
    // number column.
    int FindColumn(const std::string& strTitle) const;
    // The explanation of a number cell of the grid; none for another cell.
    std::optional<CellExplanation> Explain(int nRow, int nColumn) const;

private:
    CMDaoDatabase& m_inventoryDb;
    CMDaoDatabase& m_auxDb;
    std::string m_strProgramDir;
    UserInteraction& m_ui;
    GwpSet m_gwpSet = GwpSet::Inventory;
    std::string m_strTableId;
    std::unique_ptr<CalculationEngine> m_pEngine;
    ProvenanceCollector m_collector;
    std::vector<TableTerm> m_terms;
    std::unique_ptr<TableFormBase> m_pForm;
    std::unique_ptr<TableProvenance> m_pProvenance;

    // The calculation (with the collector when bRecord) and the conversion with its terms.
    bool Run(bool bRecord, std::string& strError);
};

// The explanation as an indented text tree: one line per step with its value, its share of
// the cell in % and its codes and factors.
std::string ExplanationText(const CellExplanation& explanation);
// The explanation as CSV, one row per leaf: the items of its path (Level 1 ... Level n), its
// value, its share of the cell in % and its detail; CR LF line ends.
std::string ExplanationCsv(const CellExplanation& explanation);
// A value's share of the cell in %, one decimal ("12.5"); empty when the cell is 0.
std::string ShareText(double dValue, double dCell);
