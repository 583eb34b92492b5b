#pragma once

#include <functional>

#include "CalcVariant.h"

class CMDaoDatabase;
class CalculationResults;
struct CalculationRun;
class SnapList;

// CFMPCALCN: adds the carbon of the NMVOC of every SNAP sector 06 row to its CO2 as
// k x 44 / 12 (k: the "NMVOC" row of Koefs). A database failure or a stopped unit
// conversion skips the step; the calculation goes on.
void ConvertNmvocToCo2(CalculationRun& run, CMDaoDatabase& auxDb);

// Rolls the SNAP rows up into their parents and fills the total row with the sum of the
// sector rows. UNFCCC (CFMPCALCN): every deeper row adds into its sector, flags included,
// sub-sectors keep their own values. NFR: activities into sub-sectors, then sub-sectors into
// sectors, so every row holds its subtree; flags untouched.
void RollUpSnapRows(CalcVariant variant, const SnapList& snaps, CalculationResults& results);

// The roll-up of RollUpSnapRows as (child, parent) pairs of SNAP rows, in the order it adds
// them: a child added after its own children holds its whole subtree.
void WalkSnapRollUp(CalcVariant variant, const SnapList& snaps, const std::function<void(int nChild, int nParent)>& add);
