#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "CMReportOutput.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

// Keeps what a report hands to its output: one line per detail instance, the region's name
// and the texts of its named objects in template order, separated by "|".
class RecordingOutput : public CMReportOutput {
public:
    bool AskPrintSettings(CMRData&) override { return true; }
    std::optional<std::pair<double, double>> PrintablePageSize(const CMRData&) override { return std::nullopt; }
    bool Output(CMRData& data, bool bPreview) override;

    std::vector<std::string> m_lines;
    std::string m_strPrintDate;  // the text of "printDateTime" in the page footer
    int m_nOutputs = 0;
    bool m_bPreview = false;
};

// A small inventory and auxiliary database, and a program directory whose "reportdir" is
// the built templates.
//
// Units 1 t, 2 kt, 4 GJ, 5 kg, 8 m3. Pollutants 001 SO2, 002 NOx, 003 NMVOC (t), 006 CO2 (kt).
// Fuels COA01 (group COA), GAS01 (GAS), ODD01 (no group).
// Plant P1 "Alpha Power" (IPPC 1.1/101.01, NACE 40.11):
//   K1 old: COA01 1000 GJ (SO2 0.002, NOx 0.001 t/GJ), GAS01 500 GJ (NOx 0.0005): SO2 2, NOx 1.25
//   N1 new: GAS01 200 GJ (NOx 0.001) and a direct SO2 of 3000 kg: SO2 3, NOx 0.2
//   X1 lcp_flag 3: ODD01 100 GJ (SO2 0.01): SO2 1, no fuel group
//   Z1 no LCP: GAS01 0 GJ and a direct NOx of 5 t
// Plant P2 "Beta Works" (IPPC 1.1/101.02, NACE 40.11): Q1 no LCP, 50 m3 of product (SO2 0.1 t/m3)
// Plant P3 "Gamma Boiler" (no IPPC or NACE code): B1 no LCP, GAS01 100 GJ (SO2 0.01)
// Stacks: S1 of P1 serves K1 (60 %) and N1 (40 %); S9 of P3 serves B1.
// IPPC: (1.1, 101.01), (1.1, 101.02), (2.2, 104.12); IPPC_Pol 001, 002 and 999 (no pollutant).
// NACE: 40.11, 40.30, 90.02.
class PlantFixture : public ::testing::Test {
protected:
    static const char* BaseInventoryRows();
    static const char* BaseAuxRows();

    // Creates the database files (once) and opens them.
    void OpenDatabases();
    void ExecInventory(const std::string& strSql);
    void ExecAux(const std::string& strSql);
    std::string Log() const { return ReadFile(m_dir.File("Kestrova.log")); }
    std::string InventoryPath() const { return m_dir.File("inventory.db"); }

    TempDir m_dir;
    std::string m_strInventoryRows = BaseInventoryRows();
    std::string m_strAuxRows = BaseAuxRows();
    CMDaoDatabase m_inventoryDb;
    CMDaoDatabase m_auxDb;
    ScriptedInteraction m_ui;
};

// The text of a PDF file as pdftotext gives it (empty after a failure of the test).
std::string PdfText(const std::string& strPath);
