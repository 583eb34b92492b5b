#pragma once

#include <string>
#include <vector>

#include "CalcVariant.h"

class CMDaoDatabase;
class CalculationLog;
class CalculationResults;
class ProvenanceCollector;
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
    // Records where each number comes from when set; null in a normal calculation.
    ProvenanceCollector* m_pProvenance = nullptr;
};

// The area-source pass: emissions of the activities given per NUTS unit (As_rates with
// Emfa_asz and Emfa_as), added into the run's results. False when the calculation must end;
// the reason is in the log or was shown.
bool RunAreaSourcePass(CalculationRun& run);

// The point-source pass: emissions of the plant parts (Lps_act_emis, Lps_rates with
// Emfa_lps), added into the run's results after the area-source pass. False as above.
bool RunPointSourcePass(CalculationRun& run);

// A part of a plant as the plant pass hands it to its target.
struct PlantPart {
    int m_nPosition = 0;  // position in the parts cursor, from 0; every row counts
    std::string m_strLpsId;
    std::string m_strPartId;
    std::vector<std::string> m_codes;  // the columns of the parts cursor after nuts3_id
};

// What a plant report's own run of the point-source pass (CFMPLCP, CFMPIPPC, CFMPNACE)
// does differently: it loads its NUTS and SNAP lists after the consistency check, reads the
// parts together with the plant's codes, and books every part through the target instead
// of on its SNAP row. Rates are read without their unit and pollutant "006" counts in full.
class PlantPassTarget {
public:
    virtual ~PlantPassTarget() = default;
    // Fills the NUTS and SNAP lists of the run; false ends the pass. May throw CMDaoException.
    virtual bool LoadPassLists() = 0;
    // The parts cursor: lps_id, part_id, snap_id, nuts3_id, then any codes of the plant,
    // ordered by lps_id, part_id, snap_id.
    virtual std::string PartsQuery() const = 0;
    // A part whose NUTS and SNAP codes exist, before its emissions are read; false ends the
    // pass (the target wrote the reason to the log).
    virtual bool StartPart(const PlantPart& part) = 0;
    // The part's amounts, one per pollutant of the run's list, in their reporting units.
    virtual void BookPart(const PlantPart& part, const std::vector<double>& amounts) = 0;
};

// The plant pass: the point-source pass of a run of variant Plant, booked through the
// target. The run's results are not touched. False as above.
bool RunPlantPass(CalculationRun& run, PlantPassTarget& target);
