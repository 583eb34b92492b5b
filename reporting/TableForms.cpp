/*
 * Chooses the concrete table form class for a table id, and the calculation variant for each kind
 * of form. The kind comes from TableFormKindOf. Only the CRF and CRF fuel forms receive the
 * inventory year, because those write XML records; an id of no form kind gives null.
 */
#include "TableForms.h"

#include "CFMPTABLE2.h"
#include "CategoryTables.h"
#include "FuelTables.h"

CalcVariant CalculationOf(TableFormKind kind)
{
    switch (kind) {
    case TableFormKind::CrfFuel: return CalcVariant::Fuel;
    case TableFormKind::Nfr:
    case TableFormKind::NfrFuel: return CalcVariant::Nfr;
    // Both Crf and None fall to the UNFCCC calculation here.
    default: return CalcVariant::Crf;
    }
}

std::unique_ptr<TableFormBase> MakeTableForm(const std::string& strTableId, CalculationSource source,
                                             CMDaoDatabase& auxDb, CMDaoDatabase& inventoryDb,
                                             const std::string& strProgramDir, UserInteraction& ui,
                                             const std::string& strYear)
{
    switch (TableFormKindOf(strTableId)) {
    case TableFormKind::Crf: {
        auto form = std::make_unique<CFMPTABLE>(source, strTableId, auxDb, inventoryDb, strProgramDir, ui);
        form->m_strYear = strYear;
        return form;
    }
    case TableFormKind::CrfFuel: {
        auto form = std::make_unique<CFMPTABLEF>(source, strTableId, auxDb, inventoryDb, strProgramDir, ui);
        form->m_strYear = strYear;
        return form;
    }
    case TableFormKind::Nfr: return std::make_unique<CFMPTABLE1>(source, strTableId, auxDb, inventoryDb, strProgramDir, ui);
    case TableFormKind::NfrFuel: return std::make_unique<CFMPTABLE2>(source, strTableId, auxDb, inventoryDb, strProgramDir, ui);
    // None leaves the switch, so the call returns null.
    case TableFormKind::None: break;
    }
    return nullptr;
}
