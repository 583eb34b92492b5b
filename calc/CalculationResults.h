#pragma once

#include <string>
#include <vector>

#include "CalcVariant.h"
#include "DefinedMatrix.h"

// One entry per area activity processed and per point-source rate row of a used NUTS unit.
struct ActivityEntry {
    std::string m_strSnapId;
    int m_nUnit = 0;          // unit of the activity rate
    double m_dAmount = 0.0;   // summed rate of an area activity, the rate of a point source
    std::string m_strFuelId;  // NFR forms only
};

// The results of one calculation, sized from the counts of the reference lists. Emissions
// are in the reporting unit of their pollutant; a defined flag marks every cell that
// received a contribution, however small.
class CalculationResults {
public:
    CalculationResults() = default;
    CalculationResults(CalcVariant variant, int nSnapCount, int nSelCount, int nFuelGroupCount);

    int SnapCount() const { return m_nSnapCount; }
    int SelectedCount() const { return m_nSelCount; }
    int FuelGroupCount() const { return m_nFuelGroupCount; }

    // SnapEmissionTable: one cell per (SNAP row, selected pollutant column).
    double& Emission(int nSnap, int nColumn) { return m_snapEmission.Value(nSnap, nColumn); }
    double Emission(int nSnap, int nColumn) const { return m_snapEmission.Value(nSnap, nColumn); }
    unsigned char& Defined(int nSnap, int nColumn) { return m_snapEmission.Defined(nSnap, nColumn); }
    unsigned char Defined(int nSnap, int nColumn) const { return m_snapEmission.Defined(nSnap, nColumn); }

    // CFMPCALCF: FuelGroupEmissionTable, NoFuelEmissionTable, FuelGroupActivityTable (GJ).
    double& FuelGroupEmission(int nSnap, int nColumn, int nGroup) { return m_fuelGroupEmission.Value(nSnap, nColumn, nGroup); }
    double FuelGroupEmission(int nSnap, int nColumn, int nGroup) const { return m_fuelGroupEmission.Value(nSnap, nColumn, nGroup); }
    unsigned char& FuelGroupDefined(int nSnap, int nColumn, int nGroup) { return m_fuelGroupEmission.Defined(nSnap, nColumn, nGroup); }
    unsigned char FuelGroupDefined(int nSnap, int nColumn, int nGroup) const { return m_fuelGroupEmission.Defined(nSnap, nColumn, nGroup); }
    double& NoFuelEmission(int nSnap, int nColumn) { return m_dNoFuelEmission(nSnap, nColumn); }
    double NoFuelEmission(int nSnap, int nColumn) const { return m_dNoFuelEmission(nSnap, nColumn); }
    double& FuelGroupActivity(int nSnap, int nGroup) { return m_dFuelGroupActivity(nSnap, nGroup); }
    double FuelGroupActivity(int nSnap, int nGroup) const { return m_dFuelGroupActivity(nSnap, nGroup); }

    // The total row: per column, the sum of the sector rows after the roll-up.
    std::vector<double> m_dTotal;
    // ActivityList, in processing order (all forms but CFMPCALCF).
    std::vector<ActivityEntry> m_activities;

    // (SNAP row, selected column); all cells 0 and undefined for CFMPCALCF.
    DefinedMatrix m_snapEmission;
    // The fuel tables of CFMPCALCF, empty for the other forms: (SNAP row, selected column,
    // fuel group), (SNAP row, selected column) and (SNAP row, fuel group).
    DefinedMatrix m_fuelGroupEmission;
    ValueMatrix<double> m_dNoFuelEmission;
    ValueMatrix<double> m_dFuelGroupActivity;

private:
    int m_nSnapCount = 0;
    int m_nSelCount = 0;
    int m_nFuelGroupCount = 0;
};
