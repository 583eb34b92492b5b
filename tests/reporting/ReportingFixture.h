#pragma once

#include <string>

#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "CalculationResults.h"
#include "ReferenceLists.h"
#include "ScriptedInteraction.h"
#include "TableFormBase.h"
#include "TestSupport.h"

// Small root data and a hand-made calculation for the table forms.
//
// Units: 4 GJ, 8 t, 9 TJ, 10 Gg (1 t = 0.001 Gg, 1 TJ = 1000 GJ). Calculation pollutants, all
// selected (result columns in this order): 002 NOx [t], 003 CH4 [t] (CO2 eq. 21), 005 HFC [t]
// (CO2 eq. 100), 006 CO2 [Gg]. SNAP codes 010101, 010102, 020101, 030101, 040101; fuel groups
// LIQ, SOL. The rows of each table are described in ReportingFixture.cpp.
class ReportingFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // The calculation as the forms read it.
    CalculationSource Source() { return CalculationSource{m_lists, m_results}; }
    // Sizes the results for the variant and fills the emissions below.
    void MakeResults(CalcVariant variant);
    // Pollutant result column of a pollutant id.
    int Col(const std::string& strPolId) const { return m_lists.m_pollutants.m_items[m_lists.m_pollutants.Find(strPolId)].m_nColumn; }
    int Snap(const std::string& strSnapId) const { return m_lists.m_snaps.Find(strSnapId); }
    void SetEmission(const std::string& strSnap, const std::string& strPol, double dValue);

    std::string Log() const { return ReadFile(m_dir.File("Kestrova.log")); }

    TempDir m_dir;
    CMDaoDatabase m_auxDb;
    CMDaoDatabase m_inventoryDb;
    ScriptedInteraction m_ui;
    ReferenceLists m_lists;
    CalculationResults m_results;
};
