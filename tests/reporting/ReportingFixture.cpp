/*
 * Sets up the shared data for the reporting table-form tests. It writes an auxiliary database and
 * an inventory database, each from its schema plus the fixed rows here, and opens both. It then
 * fills the reference lists with four pollutants, five SNAP codes and two fuel groups. Tests call
 * MakeResults to size a fresh result set from those lists, then SetEmission to fill single cells.
 * MakeResults replaces m_results, so it must come before any SetEmission.
 */
#include "ReportingFixture.h"

namespace {

// The units and their conversions live only in the inventory database; the auxiliary rows refer to
// units by id alone.
constexpr const char* kInventoryRows = R"SQL(
INSERT INTO Unidef (uni_id, uni_abbr, uni_name) VALUES (4, 'GJ', 'gigajoule'), (8, 't', 'tonne'),
  (9, 'TJ', 'terajoule'), (10, 'Gg', 'gigagram');
INSERT INTO UConvert (uni_id1, uni_id2, ratio) VALUES (8, 10, 0.001), (9, 4, 1000);
)SQL";

// CRF table "T1": A (1) > A1 (2) > A1a (3, unit GJ) > A1a1 (4, no unit); B (1) > B1x (3, before
// any level-2 row of B) and B1 (2). Z is a category of another table. Columns: CO2 [Gg],
// CH4 [Gg], CH4eq [Gg] (CO2 equivalents), NOx [t], NOx [Gg]. Table "2IIs1" (koef 2 links):
// NOx [Gg] and a column of unit 77, which Unidef does not know. Table "1Aa" (fuel
// background): A1 > A1a > A1a1 with CO2; its fuel rows in CRF_fuel_1a / Table_1a.
constexpr const char* kAuxRows = R"SQL(
INSERT INTO Table_text VALUES ('T1', 'Table one'), ('1A', 'NFR one'), ('2B', 'Energy');
INSERT INTO VESK (vesk_id, vesk_name, lev_vesk, uni_id, vesk_ord) VALUES
  ('A', 'A', 1, NULL, 1), ('A1', 'A1', 2, NULL, 2), ('A1a', 'A1a', 3, 4, 3), ('A1a1', 'A1a1', 4, NULL, 4),
  ('B', 'B', 1, NULL, 5), ('B1x', 'B1x', 3, NULL, 6), ('B1', 'B1', 2, NULL, 7), ('Z', 'Z', 3, NULL, 8);
INSERT INTO Unfccc_table VALUES ('A', 'T1', 1), ('A1', 'T1', 1), ('A1a', 'T1', 1), ('A1a1', 'T1', 1),
  ('B', 'T1', 1), ('B1x', 'T1', 1), ('B1', 'T1', 1), ('Z', 'T2', 1), ('A1a', '2IIs1', 1),
  ('A1', '1Aa', 1), ('A1a', '1Aa', 1), ('A1a1', '1Aa', 1);
INSERT INTO VESK_pol (vesk_pol_id, vesk_pol_name, uni_id, order_pol) VALUES
  ('CO2', 'CO2', 10, 1), ('CH4', 'CH4', 10, 2), ('CEQ', 'CH4eq', 10, 3), ('NOXT', 'NOx', 8, 4),
  ('NOXG', 'NOx', 10, 5), ('UNK', 'X', 77, 6);
INSERT INTO Pol_table VALUES ('CO2', 'T1', 'N', 0), ('CH4', 'T1', 'N', NULL), ('CEQ', 'T1', 'Y', 0),
  ('NOXT', 'T1', 'N', 0), ('NOXG', 'T1', 'N', 0), ('NOXG', '2IIs1', 'N', 0), ('UNK', '2IIs1', 'N', 0),
  ('CO2', '1Aa', 'N', 0);
INSERT INTO Pol_link VALUES ('002', 'NOXT', 1), ('002', 'NOXG', 1), ('003', 'CH4', 1), ('005', 'CEQ', 1),
  ('006', 'CO2', 1), ('007', 'CO2', 1), ('002', 'NOXG', 2);
INSERT INTO SNAP_link VALUES ('010101', '', 'A1a1', 0.5), ('010102', '006', 'A1a', 1.0),
  ('010102', '003', 'B1x', 1.0), ('020101', '', '', 1.0), ('030101', '', 'Z', 1.0), ('099999', '', 'A', 1.0);
INSERT INTO CRF_fuel_1a VALUES ('A1a', 'Liquid', 'LIQ', 0.5), ('A1a', 'Solid', 'SOL', 1.0),
  ('A1a', 'Solid', 'XXX', 1.0), ('QQ', 'Liquid', 'LIQ', 1.0);
INSERT INTO Table_1a VALUES ('A1a', 'Liquid', '1Aa', 's', 1), ('A1a', 'Solid', '1Aa', 's', 2),
  ('QQ', 'Liquid', '1Aa', 's', 1);

INSERT INTO NFR (nfr_id, nfr_name, lev_nfr, uni_id, nfr_ord, enfr_id, tnfr_id) VALUES
  ('1', '1', 1, NULL, 1, NULL, NULL), ('1A', '1A', 2, NULL, 2, NULL, NULL),
  ('1A3b1', '1A3b1', 5, 4, 3, 'E1', NULL), ('2', '2', 1, NULL, 4, 'E2', NULL), ('XX', 'XX', 3, NULL, 5, 'E9', NULL);
INSERT INTO NFR_pol VALUES ('NOX', 'NOx', 8, 1), ('CEQN', 'CH4', 8, 2);
INSERT INTO NFR_pol_table VALUES ('NOX', '1A', 'N', 0), ('CEQN', '1A', 'Y', 0);
INSERT INTO NFR_Pol_link VALUES ('002', 'NOX'), ('003', 'CEQN');
INSERT INTO SNAP_to_NFR (snap_id, pol_id, nfr_id) VALUES ('010101', '', '1A3b1'), ('010102', '006', '1A3b1'),
  ('010102', '003', '1A3b1'), ('030101', '', '9Z'), ('040101', '', 'XX');
INSERT INTO NFR_EC_T (tnfr_id, tnfr_name, table_id, tnfr_order) VALUES ('E1', 'row one', '2B', 1),
  ('E2', 'row two', '2B', 2), ('E9', 'beyond', '2B', 7);
INSERT INTO NFR_fuels VALUES ('F1', 'Liquid', '2B', 1), ('F2', 'Gas', '2B', 2), ('F1', 'Liquid', '2D', 1);
INSERT INTO NFRtoNapfueLink VALUES ('LIQ', 'F1', '2B'), ('GAS', 'F2', '2B'), ('LIQ', 'F1', '2D');
)SQL";

}  // namespace

// Each database is created before it is opened. A failed ASSERT_TRUE ends SetUp, and the test body
// is then skipped.
void ReportingFixture::SetUp()
{
    // The auxiliary schema and its rows run as one script.
    CreateDatabase(m_dir.File("aux.db"), SchemaSql("auxiliary.sql") + kAuxRows);
    CreateDatabase(m_dir.File("inventory.db"), InventorySchemaSql(4) + kInventoryRows);
    // Both Open calls report through m_ui, so a test can inspect the messages they raise.
    ASSERT_TRUE(m_auxDb.Open(m_dir.File("aux.db"), m_ui));
    ASSERT_TRUE(m_inventoryDb.Open(m_dir.File("inventory.db"), m_ui));

    // Each tuple is a pollutant id, its unit id and its CO2-equivalent factor.
    for (const auto& [strId, nUnit, dCeq] : std::vector<std::tuple<std::string, int, double>>{
             {"002", 8, 0.0}, {"003", 8, 21.0}, {"005", 8, 100.0}, {"006", 10, 1.0}}) {
        Pollutant pollutant;
        pollutant.m_strPolId = strId;
        pollutant.m_nUnit = nUnit;
        pollutant.m_dCeq = dCeq;
        m_lists.m_pollutants.Append(pollutant);
    }
    // Select takes all four ids, so SelectedCount, the pollutant width MakeResults uses, covers
    // every appended pollutant.
    m_lists.m_pollutants.Select({"002", "003", "005", "006"});
    // Snap() is Find on this list, so the append order gives the result row of each code. 040101
    // has a SNAP_to_NFR row but no SNAP_link row, while 020101 has only a SNAP_link row with an
    // empty category.
    for (const char* pszSnap : {"010101", "010102", "020101", "030101", "040101"})
        m_lists.m_snaps.Append(SnapCode{pszSnap, 2, pszSnap});
    // The size of this list is the fuel dimension of the results, here 2.
    m_lists.m_fuelGroups = {"LIQ", "SOL"};
}

void ReportingFixture::MakeResults(CalcVariant variant)
{
    // Sized from the lists as they stand: 5 SNAP rows, 4 selected pollutants and 2 fuel groups.
    // Changing the lists after this call leaves the results at the old size.
    m_results = CalculationResults(variant, m_lists.m_snaps.Count(), m_lists.m_pollutants.SelectedCount(),
                                   static_cast<int>(m_lists.m_fuelGroups.size()));
}

void ReportingFixture::SetEmission(const std::string& strSnap, const std::string& strPol, double dValue)
{
    // Both arrays are indexed by the SNAP row and the pollutant's result column.
    m_results.Emission(Snap(strSnap), Col(strPol)) = dValue;
    // Writing only the value would leave the cell's defined flag unset.
    m_results.Defined(Snap(strSnap), Col(strPol)) = 1;
}
