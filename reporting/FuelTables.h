#pragma once

#include <string>
#include <utility>
#include <vector>

#include "CategoryTables.h"
#include "DefinedMatrix.h"

// CFMPTABLEF: a CRF fuel background table ("1Aa", "1C") of the UNFCCC fuel calculation. The
// categories of table "1Aa" get values per pollutant column and fuel group, which the rows of
// CRF_fuel_1a fold into (category, fuel type) rows of the grid. A cell of a row of table "1Aa"
// that no emission reached holds the notation key NE when the row's rate is not zero, else NO.
class CFMPTABLEF : public TableFormBase {
public:
    CFMPTABLEF(CalculationSource source, std::string strTableId, CMDaoDatabase& auxDb, CMDaoDatabase& inventoryDb,
               std::string strProgramDir, UserInteraction& ui);

    bool InitForm() override;
    bool Calculate() override;
    // Appends the records of this table for the CRF XML file ("Fuel Consumption" values are
    // divided by 1000); false after a database error (shown), the records before it stay.
    bool HasXmlRecords() const override { return true; }
    bool BuildXmlRecords(std::string& strText) override;
    bool CheckXmlExport() override;
    RootDataUse RootData() const override { return RootDataUse::CrfFuelTable; }

    const std::vector<CategoryRow>& Categories() const { return m_categories; }
    const std::vector<PollutantColumn>& Columns() const { return m_columns; }

    // Per grid row after Calculate: its category (-1 when not in table "1Aa") and the fuel
    // groups folded into it with their contributions.
    struct GridRowSource {
        int m_nCategory = -1;
        std::vector<std::pair<int, double>> m_groups;
    };
    const std::vector<GridRowSource>& GridRowSources() const { return m_gridRows; }
    // The cell of a category, pollutant column and fuel group that TableTerm::m_nCell names.
    int CellOf(int nCategory, int nColumn, int nFuel) const { return static_cast<int>(m_values.Index(nCategory, nColumn, nFuel)); }
    // The rate cell of a category and fuel group that TableTerm::m_nCell names for a rate term.
    int RateCellOf(int nCategory, int nFuel) const { return static_cast<int>(m_dRates.Index(nCategory, nFuel)); }

    std::string m_strYear;       // the inventory year (CY) written into the records
    bool m_bFuelYesToAll = false;  // "Yes to All" of the no-fuel emission question

private:
    size_t FuelCount() const { return m_source.m_lists.m_fuelGroups.size(); }
    bool Convert();
    void RollUp();
    void FillGrid();

    std::vector<CategoryRow> m_categories;
    std::vector<PollutantColumn> m_columns;
    std::vector<SnapLinkRow> m_snapLinks;
    std::vector<PollutantLinkRow> m_polLinks;
    DefinedMatrix m_values;          // (category, pollutant column, fuel group)
    ValueMatrix<double> m_dRates;    // (category, fuel group)
    std::vector<GridRowSource> m_gridRows;
};

// The table form of a table id with the calculation form it belongs to.
enum class TableFormKind { None, Crf, CrfFuel, Nfr, NfrFuel };
TableFormKind TableFormKindOf(const std::string& strTableId);
