#pragma once

#include "CalcVariant.h"

class CMDaoDatabase;
class CalculationLog;
class CalculationResults;
class UnitConverter;
class UserInteraction;
struct ReferenceLists;

// What the passes of one calculation work with: the form's reference lists, its unit
// conversion, the open log, and the fresh result tables they add into.
struct CalculationRun {
    CalcVariant m_variant;
    CMDaoDatabase& m_inventoryDb;
    UserInteraction& m_ui;
    const ReferenceLists& m_lists;
    UnitConverter& m_converter;
    CalculationLog& m_log;
    CalculationResults& m_results;
};

// The area-source pass: emissions of the activities given per NUTS unit (As_rates with
// Emfa_asz and Emfa_as), added into the run's results. False when the calculation must end;
// the reason is in the log or was shown.
bool RunAreaSourcePass(CalculationRun& run);

// The point-source pass: emissions of the plant parts (Lps_act_emis, Lps_rates with
// Emfa_lps), added into the run's results after the area-source pass. False as above.
bool RunPointSourcePass(CalculationRun& run);
