#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "CalculationEngine.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

// Records every progress position and range as well as what ScriptedInteraction keeps.
class ProgressRecorder : public ScriptedInteraction {
public:
    void SetProgressPos(int nPos) override
    {
        ScriptedInteraction::SetProgressPos(nPos);
        m_positions.push_back(nPos);
        if (m_onProgress)
            m_onProgress();
    }
    void SetProgressRange(int nLower, int nUpper) override
    {
        ScriptedInteraction::SetProgressRange(nLower, nUpper);
        m_ranges.push_back(nUpper);
        if (m_onProgress)
            m_onProgress();
    }
    std::vector<int> m_positions;
    std::vector<int> m_ranges;  // upper ends, in order
    // Called at every progress range and position: what happens elsewhere while a calculation runs.
    std::function<void()> m_onProgress;
};

// A small inventory and auxiliary database of our own, built from the schemas plus rows.
//
// Units: 1 t, 2 kt, 4 GJ, 5 kg, 9 Mg. Pollutants: 001 SO2, 002 NOx, 003 NMVOC, 006 CO2, all
// reported in t. SNAP: 01 > 0101 > 010101, 010102; 06 > 0601 > 060101; 09 > 0902 > 090201.
// NUTS: XA (0) > XA1 (1) > XA11, XA12 (2); XA2 (1) > XA21 (2). Every form reports all four
// pollutants; NMVOC carbon share 0.6; SNAP 090201 counts 25 % of its CO2.
class CalcFixture : public ::testing::Test {
protected:
    static const char* BaseInventoryRows();
    static const char* BaseAuxRows();

    // Creates both database files from the schemas and rows (once) and opens them.
    void OpenDatabases();
    // An engine of the variant with its reference lists loaded.
    std::unique_ptr<CalculationEngine> MakeEngine(CalcVariant variant);
    // Closes the databases and forgets the recorded interaction, for a new setup in one test.
    void Reset()
    {
        m_inventoryDb.Close();
        m_auxDb.Close();
        m_ui.Clear();
        m_ui.m_positions.clear();
        m_ui.m_ranges.clear();
    }
    // Runs SQL on the open inventory or auxiliary database.
    void ExecInventory(const std::string& strSql);
    void ExecAux(const std::string& strSql);

    std::string Log() const { return ReadFile(m_dir.File("Kestrova.log")); }
    // Emission of a SNAP code and pollutant in the engine's results (fails the test when the
    // code is not a selected pollutant or a SNAP code).
    static double Emission(const CalculationEngine& engine, const std::string& strSnapId, const std::string& strPolId);
    static bool Defined(const CalculationEngine& engine, const std::string& strSnapId, const std::string& strPolId);

    TempDir m_dir;
    std::string m_strInventorySchema = InventorySchemaSql(4);
    std::string m_strInventoryRows = BaseInventoryRows();
    std::string m_strAuxSchema = SchemaSql("auxiliary.sql");
    std::string m_strAuxRows = BaseAuxRows();
    CMDaoDatabase m_inventoryDb;
    CMDaoDatabase m_auxDb;
    ProgressRecorder m_ui;
};
