/*
 * Supplies the shared ground of the plant report tests. RecordingOutput turns each report that
 * reaches it into one "|"-joined line per detail. Two SQL row sets fill the inventory and
 * auxiliary databases. OpenDatabases creates both files from schema plus rows, links the template
 * directory and opens them, but only on its first call. ExecInventory and ExecAux open first and
 * then run SQL, so row strings must be changed before either of them or an engine is first built.
 * PdfText reads a written PDF back as text.
 */
#include "PlantFixture.h"

#include <filesystem>

#include "CMDaoException.h"
#include "CMRData.h"

bool RecordingOutput::Output(CMRData& data, bool bPreview)
{
    // m_nOutputs counts the calls, and m_lines is cleared on each one, so the lines always belong
    // to the latest report.
    ++m_nOutputs;
    m_bPreview = bPreview;
    m_lines.clear();
    for (const auto& pDetail : data.m_details) {
        std::string strLine = pDetail->m_strName;
        // Only named objects add a field, so fixed labels of the template do not appear. P1's
        // plant header becomes "LpsDet|P1|Alpha Power".
        for (const auto& pObject : pDetail->m_objects)
            if (!pObject->m_strName.empty())
                strLine += "|" + pObject->m_strText;
        m_lines.push_back(strLine);
    }
    // Without a page footer, m_strPrintDate keeps the text of an earlier output.
    if (data.m_pPF)
        for (const auto& pObject : data.m_pPF->m_objects)
            if (pObject->m_strName == "printDateTime")
                m_strPrintDate = pObject->m_strText;
    return true;
}

// UConvert holds only kg to t at 0.001, which lets N1's 3000 kg become 3 t. A CO2 factor in kg has
// no ratio to kt.
const char* PlantFixture::BaseInventoryRows()
{
    return R"SQL(
INSERT INTO Strings (name, texts) VALUES ('VR', 'DATABASE-V-4'), ('CY', '2024');
INSERT INTO Unidef (uni_id, uni_abbr) VALUES (1, 't'), (2, 'kt'), (4, 'GJ'), (5, 'kg'), (8, 'm3');
INSERT INTO UConvert (uni_id1, uni_id2, ratio) VALUES (5, 1, 0.001);
INSERT INTO pollutants (pol_id, pol_abbr, pol_uni_re, pol_Ceq) VALUES
  ('001', 'SO2', 1, 0), ('002', 'NOx', 1, 0), ('003', 'NMVOC', 1, 0), ('006', 'CO2', 2, 1);
INSERT INTO Fuel_grp (fuel_gr_id) VALUES ('COA'), ('GAS');
INSERT INTO Fuels (fuel_id, fuel_gr_id) VALUES ('COA01', 'COA'), ('GAS01', 'GAS'), ('ODD01', NULL);
INSERT INTO Snapgrp (snapgr_id, snapgr_name) VALUES ('01', 'Energy'), ('04', 'Processes');
INSERT INTO Snapsbgr (snapsg_id, snapgr_id, snapsg_name) VALUES ('0101', '01', 'Public power'), ('0401', '04', 'Oil');
INSERT INTO Snap (snap_id, snapsg_id, snap_name) VALUES ('010101', '0101', 'Boilers'), ('040101', '0401', 'Refining');
INSERT INTO Nuts0 (nuts0_id) VALUES ('XA');
INSERT INTO Nuts1 (nuts1_id, nuts0_id) VALUES ('XA1', 'XA');
INSERT INTO Nuts2 (nuts2_id, nuts1_id) VALUES ('XA11', 'XA1');
INSERT INTO Lps_def (lps_id, lps_name, nuts3_id, lps_lg, lps_lg_c, lps_lt, lps_lt_c, ippc_code, nose_p, nace_code) VALUES
  ('P1', 'Alpha Power', 'XA11', '17 24 43', 'E', '48 56 06', 'N', '1.1', '101.01', '40.11'),
  ('P2', 'Beta Works', 'XA11', '17 30 00', 'E', '48 50 00', 'N', '1.1', '101.02', '40.11'),
  ('P3', 'Gamma Boiler', 'XA11', '17 40 00', 'E', '48 40 00', 'N', '', '', '');
INSERT INTO Lps_parts (lps_id, part_id, snap_id, lev_snap, lcp_flag) VALUES
  ('P1', 'K1', '010101', 2, 2), ('P1', 'N1', '010101', 2, 1), ('P1', 'X1', '010101', 2, 3), ('P1', 'Z1', '010101', 2, 0),
  ('P2', 'Q1', '040101', 2, 0), ('P3', 'B1', '010101', 2, 0);
INSERT INTO Lps_rates (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, lpsrat_val, uni_id) VALUES
  ('010101', 2, '', 'COA01', 'P1', 'K1', 1000, 4), ('010101', 2, '', 'GAS01', 'P1', 'K1', 500, 4),
  ('010101', 2, '', 'GAS01', 'P1', 'N1', 200, 4), ('010101', 2, '', 'ODD01', 'P1', 'X1', 100, 4),
  ('010101', 2, '', 'GAS01', 'P1', 'Z1', 0, 4), ('040101', 2, '', '', 'P2', 'Q1', 50, 8),
  ('010101', 2, '', 'GAS01', 'P3', 'B1', 100, 4);
INSERT INTO Emfa_lps (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, pol_id, emfa_val, uni_id) VALUES
  ('010101', 2, '', 'COA01', 'P1', 'K1', '001', 0.002, 1), ('010101', 2, '', 'COA01', 'P1', 'K1', '002', 0.001, 1),
  ('010101', 2, '', 'GAS01', 'P1', 'K1', '002', 0.0005, 1), ('010101', 2, '', 'GAS01', 'P1', 'N1', '002', 0.001, 1),
  ('010101', 2, '', 'ODD01', 'P1', 'X1', '001', 0.01, 1), ('040101', 2, '', '', 'P2', 'Q1', '001', 0.1, 1),
  ('010101', 2, '', 'GAS01', 'P3', 'B1', '001', 0.01, 1);
INSERT INTO Lps_act_emis (lps_id, part_id, pol_id, em_val, uni_id) VALUES
  ('P1', 'N1', '001', 3000, 5), ('P1', 'Z1', '002', 5, 1);
INSERT INTO Lps_stack (lps_id, lpsst_id, lpsst_he, lpsst_out, lpsst_tmp, lpsst_flr) VALUES
  ('P1', 'S1', 120, 4.5, 140, 300), ('P3', 'S9', 25, 1, 90, 10);
INSERT INTO Act_stack (lps_id, part_id, lpsst_id, perc) VALUES
  ('P1', 'K1', 'S1', 60), ('P1', 'N1', 'S1', 40), ('P3', 'B1', 'S9', 100);
)SQL";
}

// IPPC_Pol lists 002 before 001 and includes 999, which has no pollutant row, so reports must
// follow the pollutant list instead.
const char* PlantFixture::BaseAuxRows()
{
    return R"SQL(
INSERT INTO IPPC (ippc_code, nose_p, ippc_name, nose_name, threshold) VALUES
  ('1.1', '101.01', 'Combustion installations', 'Combustion plants >= 300 MW', 'Rated thermal input exceeding 50 MW'),
  ('1.1', '101.02', 'Combustion installations', 'Combustion plants < 300 MW', 'Rated thermal input exceeding 50 MW'),
  ('2.2', '104.12', 'Production of pig iron or steel', 'Iron and steel', 'Capacity exceeding 2.5 tonnes per hour');
INSERT INTO IPPC_Pol (pol_id) VALUES ('002'), ('001'), ('999');
INSERT INTO NACE (nace_code, nace_name) VALUES
  ('40.11', 'Production of electricity'), ('40.30', 'Steam and hot water supply'), ('90.02', 'Collection of waste');
)SQL";
}

void PlantFixture::OpenDatabases()
{
    // The early return makes repeated calls cheap. It also keeps the files from being rebuilt,
    // which would drop edits already made, and keeps the symlink from being created a second time,
    // which throws.
    if (m_inventoryDb.IsOpen())
        return;
    // BEGIN and COMMIT wrap the schema and rows in one transaction.
    CreateDatabase(InventoryPath(), "BEGIN;" + InventorySchemaSql(4) + m_strInventoryRows + ";COMMIT;");
    CreateDatabase(m_dir.File("Kestrova_III.db"), "BEGIN;" + SchemaSql("auxiliary.sql") + m_strAuxRows + ";COMMIT;");
    // The link lets any engine given m_dir as program directory find reportdir and its .mrp
    // templates.
    std::filesystem::create_directory_symlink(std::string(KESTROVA_HOME_DIR) + "/reportdir", m_dir.File("reportdir"));
    std::string strError;
    // ASSERT in a void method returns only from this method. The calling test goes on with a
    // closed database.
    ASSERT_TRUE(m_inventoryDb.Open(InventoryPath(), strError)) << strError;
    ASSERT_TRUE(m_auxDb.Open(m_dir.File("Kestrova_III.db"), strError)) << strError;
}

void PlantFixture::ExecInventory(const std::string& strSql)
{
    OpenDatabases();
    try {
        m_inventoryDb.Execute(strSql);
    } catch (const CMDaoException& e) {
        // FAIL() ends only this helper. The test continues, so later checks show what the failed
        // statement left behind.
        FAIL() << e.m_strMessage;
    }
}

void PlantFixture::ExecAux(const std::string& strSql)
{
    OpenDatabases();
    try {
        m_auxDb.Execute(strSql);
    } catch (const CMDaoException& e) {
        FAIL() << e.m_strMessage;
    }
}

std::string PdfText(const std::string& strPath)
{
    // The quoted path is safe for the shell, and "-" sends the text to standard output. -layout
    // keeps the columns on their lines.
    const CommandResult result = RunCommand("pdftotext -layout " + ShellQuote(strPath) + " -");
    // A nonzero status is recorded, but whatever output there was is still returned.
    EXPECT_EQ(result.m_nStatus, 0) << result.m_strErr;
    return result.m_strOut;
}
