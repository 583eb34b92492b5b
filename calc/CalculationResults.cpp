#include "CalculationResults.h"

CalculationResults::CalculationResults(CalcVariant variant, int nSnapCount, int nSelCount, int nFuelGroupCount)
    : m_nSnapCount(nSnapCount), m_nSelCount(nSelCount), m_nFuelGroupCount(nFuelGroupCount)
{
    const size_t nCells = static_cast<size_t>(nSnapCount) * nSelCount;
    m_dTotal.assign(static_cast<size_t>(nSelCount), 0.0);
    if (variant == CalcVariant::Fuel) {
        // The fuel form books into its fuel-group tables; its SNAP table stays empty.
        m_dFuelGroupEmission.assign(nCells * nFuelGroupCount, 0.0);
        m_nFuelGroupDefined.assign(nCells * nFuelGroupCount, 0);
        m_dNoFuelEmission.assign(nCells, 0.0);
        m_dFuelGroupActivity.assign(static_cast<size_t>(nSnapCount) * nFuelGroupCount, 0.0);
    }
    m_dSnapEmission.assign(nCells, 0.0);
    m_nDefined.assign(nCells, 0);
}
