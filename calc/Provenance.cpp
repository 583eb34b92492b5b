/*
 * Arithmetic of explanation trees, the SNAP-filtered recording of contributions, and the printed
 * number format.
 */
#include "Provenance.h"

#include <cmath>
#include <cstdio>

double ProvenanceNode::SumUp()
{
    if (m_children.empty())
        return m_dValue;
    // Children are summed first, so every inner step is refreshed before its own sum; children of
    // 2 and 3 under a step give it 5.
    double dSum = 0.0;
    for (ProvenanceNode& child : m_children)
        dSum += child.SumUp();
    m_dValue = dSum;
    return dSum;
}

void ProvenanceNode::Scale(double dFactor)
{
    m_dValue *= dFactor;
    for (ProvenanceNode& child : m_children)
        child.Scale(dFactor);
}

void ProvenanceCollector::Clear()
{
    m_emissions.clear();
    m_rates.clear();
    m_nmvoc.clear();
    m_ignoredAreaRates.clear();
}

void ProvenanceCollector::Add(EmissionContribution contribution)
{
    if (Wants(contribution.m_nSnap))
        m_emissions.push_back(std::move(contribution));
}

void ProvenanceCollector::SetDirect(EmissionContribution contribution)
{
    if (!Wants(contribution.m_nSnap))
        return;
    // The direct emissions of a part are read one after the other, before its rates.
    for (auto it = m_emissions.rbegin();
         it != m_emissions.rend() && it->m_kind == EmissionContribution::Kind::PointDirect
         && it->m_strPlace == contribution.m_strPlace;
         ++it)
        if (it->m_nPollutant == contribution.m_nPollutant) {
            *it = std::move(contribution);
            return;
        }
    m_emissions.push_back(std::move(contribution));
}

void ProvenanceCollector::AddRate(RateContribution contribution)
{
    if (Wants(contribution.m_nSnap))
        m_rates.push_back(std::move(contribution));
}

void ProvenanceCollector::AddNmvocCarbon(const NmvocCarbonStep& step)
{
    if (Wants(step.m_nSnap))
        m_nmvoc.push_back(step);
}

std::string ProvenanceNumber(double dValue)
{
    char sz[64];
    // %.12g hides binary round-off, so 0.1+0.2 prints 0.3; from 1e12 up it switches to an
    // exponent.
    std::snprintf(sz, sizeof sz, "%.12g", dValue);
    return sz;
}
