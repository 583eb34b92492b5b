#pragma once

#include <string>
#include <vector>

#include "CalcVariant.h"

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
    double& Emission(int nSnap, int nColumn) { return m_dSnapEmission[Cell(nSnap, nColumn)]; }
    double Emission(int nSnap, int nColumn) const { return m_dSnapEmission[Cell(nSnap, nColumn)]; }
    unsigned char& Defined(int nSnap, int nColumn) { return m_nDefined[Cell(nSnap, nColumn)]; }
    unsigned char Defined(int nSnap, int nColumn) const { return m_nDefined[Cell(nSnap, nColumn)]; }

    // CFMPCALCF: FuelGroupEmissionTable, NoFuelEmissionTable, FuelGroupActivityTable (GJ).
    double& FuelGroupEmission(int nSnap, int nColumn, int nGroup) { return m_dFuelGroupEmission[FuelCell(nSnap, nColumn, nGroup)]; }
    double FuelGroupEmission(int nSnap, int nColumn, int nGroup) const { return m_dFuelGroupEmission[FuelCell(nSnap, nColumn, nGroup)]; }
    unsigned char& FuelGroupDefined(int nSnap, int nColumn, int nGroup) { return m_nFuelGroupDefined[FuelCell(nSnap, nColumn, nGroup)]; }
    unsigned char FuelGroupDefined(int nSnap, int nColumn, int nGroup) const { return m_nFuelGroupDefined[FuelCell(nSnap, nColumn, nGroup)]; }
    double& NoFuelEmission(int nSnap, int nColumn) { return m_dNoFuelEmission[Cell(nSnap, nColumn)]; }
    double NoFuelEmission(int nSnap, int nColumn) const { return m_dNoFuelEmission[Cell(nSnap, nColumn)]; }
    double& FuelGroupActivity(int nSnap, int nGroup) { return m_dFuelGroupActivity[GroupCell(nSnap, nGroup)]; }
    double FuelGroupActivity(int nSnap, int nGroup) const { return m_dFuelGroupActivity[GroupCell(nSnap, nGroup)]; }

    // The total row: per column, the sum of the sector rows after the roll-up.
    std::vector<double> m_dTotal;
    // ActivityList, in processing order (all forms but CFMPCALCF).
    std::vector<ActivityEntry> m_activities;

    // Row-major storage; index = SNAP row x selected count + column.
    std::vector<double> m_dSnapEmission;
    std::vector<unsigned char> m_nDefined;
    // Index = (SNAP row x selected count + column) x fuel-group count + group.
    std::vector<double> m_dFuelGroupEmission;
    std::vector<unsigned char> m_nFuelGroupDefined;
    std::vector<double> m_dNoFuelEmission;
    // Index = SNAP row x fuel-group count + group.
    std::vector<double> m_dFuelGroupActivity;

private:
    size_t Cell(int nSnap, int nColumn) const { return static_cast<size_t>(nSnap) * m_nSelCount + nColumn; }
    size_t FuelCell(int nSnap, int nColumn, int nGroup) const { return Cell(nSnap, nColumn) * m_nFuelGroupCount + nGroup; }
    size_t GroupCell(int nSnap, int nGroup) const { return static_cast<size_t>(nSnap) * m_nFuelGroupCount + nGroup; }

    int m_nSnapCount = 0;
    int m_nSelCount = 0;
    int m_nFuelGroupCount = 0;
};
