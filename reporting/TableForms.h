#pragma once

#include <memory>
#include <string>

#include "CalcVariant.h"
#include "FuelTables.h"  // TableFormKind, TableFormKindOf

class CMDaoDatabase;
class UserInteraction;

// The calculation a table form converts: UNFCCC for the CRF tables, the UNFCCC fuel
// calculation for the CRF fuel tables, NFR for the NFR and NFR fuel tables.
CalcVariant CalculationOf(TableFormKind kind);

// The table form of a table id over a calculation; null for an id of no table form. The
// window, the command line and the explainer all make their forms here, so each shows the
// same table. The CRF tables write strYear (the inventory year) into their XML records.
std::unique_ptr<TableFormBase> MakeTableForm(const std::string& strTableId, CalculationSource source,
                                             CMDaoDatabase& auxDb, CMDaoDatabase& inventoryDb,
                                             const std::string& strProgramDir, UserInteraction& ui,
                                             const std::string& strYear = {});
