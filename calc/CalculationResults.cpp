#include "CalculationResults.h"

CalculationResults::CalculationResults(CalcVariant variant, int nSnapCount, int nSelCount, int nFuelGroupCount)
    : m_nSnapCount(nSnapCount), m_nSelCount(nSelCount), m_nFuelGroupCount(nFuelGroupCount)
{
    m_dTotal.assign(static_cast<size_t>(nSelCount), 0.0);
    if (variant == CalcVariant::Fuel) {
        // The fuel form books into its fuel-group tables; its SNAP table stays empty.
        m_fuelGroupEmission.Assign(nSnapCount, nSelCount, nFuelGroupCount);
        m_dNoFuelEmission.Assign(nSnapCount, nSelCount);
        m_dFuelGroupActivity.Assign(nSnapCount, nFuelGroupCount);
    }
    m_snapEmission.Assign(nSnapCount, nSelCount);
}
