#pragma once

#include <map>
#include <string>
#include <vector>

#include "DefinedMatrix.h"
#include "TableFormBase.h"

// CFMPTABLE2: an NFR fuel table ("2B", "2D") of the NFR calculation: activity rates in TJ per
// energy row of NFR_EC_T and fuel column of NFR_fuels.
class CFMPTABLE2 : public TableFormBase {
public:
    CFMPTABLE2(CalculationSource source, std::string strTableId, CMDaoDatabase& auxDb, CMDaoDatabase& inventoryDb,
               std::string strProgramDir, UserInteraction& ui);

    bool InitForm() override;
    bool Calculate() override;
    RootDataUse RootData() const override { return RootDataUse::NfrFuelTable; }

    // The cell of a row and fuel column that TableTerm::m_nCell names.
    int CellOf(int nRow, int nColumn) const { return static_cast<int>(m_values.Index(nRow, nColumn)); }

    struct TableRow {
        std::string m_strId;
        std::string m_strName;
    };
    struct FuelColumn {
        std::string m_strId;
        std::string m_strName;
        int m_nUnit = 4;
    };
    const std::vector<TableRow>& Rows() const { return m_rows; }
    const std::vector<FuelColumn>& FuelColumns() const { return m_fuels; }

private:
    bool Convert();
    void FillGrid();

    std::vector<TableRow> m_rows;
    std::vector<FuelColumn> m_fuels;
    std::map<std::string, std::string> m_snapToRow;
    std::map<std::string, std::string> m_fuelToColumn;
    DefinedMatrix m_values;  // (energy row, fuel column), TJ
};
