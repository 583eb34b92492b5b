/*
 * Builds an inventory database and an auxiliary database in a temporary directory for calculation
 * tests, and reads single cells back out of an engine's results. Each file is made from a schema
 * string plus a row string held in the fixture, so a test adds rows by appending to those strings
 * before its first MakeEngine, ExecInventory or ExecAux call. Each of those calls goes through
 * OpenDatabases, which writes the files only while the inventory database is closed. Emission and
 * Defined share the helper Cell, which turns a SNAP code and a pollutant id into a results row and
 * column.
 */
#include "CalcFixture.h"

#include "CMDaoException.h"

// The header's member initialiser copies this text into m_strInventoryRows, so a test's appended
// rows change only that copy.
const char* CalcFixture::BaseInventoryRows()
{
    return R"SQL(
INSERT INTO Strings (name, texts) VALUES ('VR', 'DATABASE-V-4'), ('CY', '2024');
INSERT INTO Unidef (uni_id, uni_abbr) VALUES (1, 't'), (2, 'kt'), (4, 'GJ'), (5, 'kg'), (9, 'Mg');
INSERT INTO pollutants (pol_id, pol_abbr, pol_uni_re, pol_Ceq) VALUES
  ('001', 'SO2', 1, 0), ('002', 'NOx', 1, 0), ('003', 'NMVOC', 1, 0), ('006', 'CO2', 1, 1);
INSERT INTO Snapgrp (snapgr_id, snapgr_name) VALUES ('01', 'Energy'), ('06', 'Solvents'), ('09', 'Waste');
INSERT INTO Snapsbgr (snapsg_id, snapgr_id, snapsg_name) VALUES
  ('0101', '01', 'Public power'), ('0601', '06', 'Paint'), ('0902', '09', 'Incineration');
INSERT INTO Snap (snap_id, snapsg_id, snap_name) VALUES
  ('010101', '0101', 'Large boilers'), ('010102', '0101', 'Small boilers'),
  ('060101', '0601', 'Car paint'), ('090201', '0902', 'Municipal waste');
INSERT INTO Nuts0 (nuts0_id) VALUES ('XA');
INSERT INTO Nuts1 (nuts1_id, nuts0_id) VALUES ('XA1', 'XA'), ('XA2', 'XA');
INSERT INTO Nuts2 (nuts2_id, nuts1_id) VALUES ('XA11', 'XA1'), ('XA12', 'XA1'), ('XA21', 'XA2');
)SQL";
}

// Coll_pol pairs each of the four pollutants with params 1, 2 and 3; the Koefs value 0.6 is the
// NMVOC carbon share used by the CO2 step.
const char* CalcFixture::BaseAuxRows()
{
    return R"SQL(
INSERT INTO Coll_pol (pol_id, param) VALUES
  ('001', 1), ('002', 1), ('003', 1), ('006', 1),
  ('001', 2), ('002', 2), ('003', 2), ('006', 2),
  ('001', 3), ('002', 3), ('003', 3), ('006', 3);
INSERT INTO Koefs (name, kvalue) VALUES ('NMVOC', 0.6);
INSERT INTO NoSNAP_CO2 (snap_id, contrib) VALUES ('090201', 0.25);
)SQL";
}

void CalcFixture::OpenDatabases()
{
    // After Reset closes the databases, the next call rebuilds both files from the strings as they
    // stand then.
    if (m_inventoryDb.IsOpen())
        return;
    // One transaction each, so a file is written once.
    CreateDatabase(m_dir.File("inventory.db"), "BEGIN;" + m_strInventorySchema + m_strInventoryRows + ";COMMIT;");
    // The ";" before COMMIT also ends the last statement a test appended without a closing
    // semicolon.
    CreateDatabase(m_dir.File("Kestrova_III.db"), "BEGIN;" + m_strAuxSchema + m_strAuxRows + ";COMMIT;");
    std::string strError;
    // ASSERT_TRUE returns only from this function; the caller goes on with the test already marked
    // failed.
    ASSERT_TRUE(m_inventoryDb.Open(m_dir.File("inventory.db"), strError)) << strError;
    ASSERT_TRUE(m_auxDb.Open(m_dir.File("Kestrova_III.db"), strError)) << strError;
}

std::unique_ptr<CalculationEngine> CalcFixture::MakeEngine(CalcVariant variant)
{
    OpenDatabases();
    // The directory passed here is where Log later reads Kestrova.log.
    auto engine = std::make_unique<CalculationEngine>(variant, m_inventoryDb, m_auxDb, m_dir.Path(), m_ui);
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
    // yields a value; a failed load marks the test and the engine is still returned.
    EXPECT_TRUE(engine->LoadReferenceLists());
    return engine;
}

void CalcFixture::ExecInventory(const std::string& strSql)
{
    OpenDatabases();
    try {
        m_inventoryDb.Execute(strSql);
    } catch (const CMDaoException& e) {
        // FAIL() returns only from this helper and reports the database's message.
        FAIL() << e.m_strMessage;
    }
}

void CalcFixture::ExecAux(const std::string& strSql)
{
    OpenDatabases();
    try {
        m_auxDb.Execute(strSql);
    } catch (const CMDaoException& e) {
        FAIL() << e.m_strMessage;
    }
}

namespace {

bool Cell(const CalculationEngine& engine, const std::string& strSnapId, const std::string& strPolId, int& nSnap, int& nColumn)
{
    nSnap = engine.Lists().m_snaps.Find(strSnapId);
    const int nPollutant = engine.Lists().m_pollutants.Find(strPolId);
    EXPECT_GE(nSnap, 0) << strSnapId;
    EXPECT_GE(nPollutant, 0) << strPolId;
    if (nSnap < 0 || nPollutant < 0)
        return false;
    // m_nColumn is the pollutant's results column and is negative when it is not selected; with
    // all four selected, 006 (CO2) lands in column 3, the index the tests use for the CO2 total.
    nColumn = engine.Lists().m_pollutants.m_items[static_cast<size_t>(nPollutant)].m_nColumn;
    EXPECT_GE(nColumn, 0) << strPolId << " is not selected";
    return nColumn >= 0;
}

}  // namespace

double CalcFixture::Emission(const CalculationEngine& engine, const std::string& strSnapId, const std::string& strPolId)
{
    int nSnap = 0;
    int nColumn = 0;
    // After a failed lookup, -999.0 makes the caller's comparison fail as well, next to Cell's
    // messages.
    return Cell(engine, strSnapId, strPolId, nSnap, nColumn) ? engine.Results().Emission(nSnap, nColumn) : -999.0;
}

bool CalcFixture::Defined(const CalculationEngine& engine, const std::string& strSnapId, const std::string& strPolId)
{
    int nSnap = 0;
    int nColumn = 0;
    // The && skips reading the results when the lookup failed.
    return Cell(engine, strSnapId, strPolId, nSnap, nColumn) && engine.Results().Defined(nSnap, nColumn) != 0;
}
