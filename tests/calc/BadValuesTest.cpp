// Values the calculation cannot count with: a text or a number that is not finite in a column of
// numbers, and sums or products that overflow, stop the calculation with a message that names
// where the value is; empty cells read as 0 and are named in the log.

#include <filesystem>

#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "CMDaoRecordset.h"
#include "CalcFixture.h"
#include "FieldValues.h"

namespace {

class BadValuesTest : public CalcFixture {};

// Activity 010101 at NUTS XA (level 0) with 5 GJ and SO2 1 t/GJ; plant P1 at XA11, part 1 on
// SNAP 010102, with a rate of 100 GJ, SO2 0.4 t/GJ and a direct NOx emission of 50 kt.
constexpr const char* kRows = R"SQL(
INSERT INTO UConvert (uni_id1, uni_id2, ratio) VALUES (2, 1, 1000);
INSERT INTO Act_area VALUES ('010101', 2, '', '', 4);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES
  ('010101', 2, '', '', 'XA', 0, 5);
INSERT INTO Emfa_asz VALUES ('010101', 2, '', '', '001', 1.0, 1);
INSERT INTO Lps_def (lps_id, lps_name, nuts3_id) VALUES ('P1', 'Plant 1', 'XA11');
INSERT INTO Lps_parts (lps_id, part_id, snap_id, lev_snap) VALUES ('P1', '1', '010102', 2);
INSERT INTO Lps_act_emis (lps_id, part_id, pol_id, em_val, uni_id) VALUES ('P1', '1', '002', 50, 2);
INSERT INTO Lps_rates (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, lpsrat_val, uni_id) VALUES
  ('010102', 2, '', '', 'P1', '1', 100, 4);
INSERT INTO Emfa_lps (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, pol_id, emfa_val, uni_id) VALUES
  ('010102', 2, '', '', 'P1', '1', '001', 0.4, 1);
)SQL";

// One scenario of the stopping test: SQL run after kRows that spoils one value, and the exact text
// expected both in the single message box and as a whole log line.
struct StopCase {
    const char* m_pszName;
    const char* m_pszSql;      // spoils the rows above
    const char* m_pszMessage;  // the message, which is also the log line
};

const StopCase kStops[] = {
    {"infinite rate", "UPDATE As_rates SET asrat_val = 1e999",
     "Value Infinity of asrat_val in As_rates 010101 2   XA is not a finite number. Terminate calculation."},
    {"NaN factor", "UPDATE Emfa_asz SET emfa_val = 'NaN'",
     "Value 'NaN' of emfa_val in Emfa_asz 010101 2   001 is not a finite number. Terminate calculation."},
    {"decimal comma", "UPDATE Emfa_lps SET emfa_val = '1,5'",
     "Value '1,5' of emfa_val in Emfa_lps 010102 2   P1 1 001 is not a number. Terminate calculation."},
    {"word in a rate", "UPDATE Lps_rates SET lpsrat_val = 'abc'",
     "Value 'abc' of lpsrat_val in Lps_rates 010102 2   P1 1 XA11 is not a number. Terminate calculation."},
    {"negative infinity in a unit", "UPDATE Lps_act_emis SET uni_id = -1e999",
     "Value -Infinity of uni_id in Lps_act_emis P1 1 010102 002 XA11 is not a finite number. Terminate calculation."},
    {"word in a unit ratio", "UPDATE UConvert SET ratio = 'x'",
     "Value 'x' of ratio in UConvert 2 1 is not a number. Terminate calculation."},
    // 1e308 x 1.0 fits, 1e308 x 10 does not.
    {"area product overflows", "UPDATE As_rates SET asrat_val = 1e308; UPDATE Emfa_asz SET emfa_val = 10",
     "Emission of pollutant 001 for activity 010101   in NUTS XA (As_rates asrat_val 1e+308, emfa_val 10, unit ratio 1) "
     "is not a finite number. Terminate calculation."},
    {"direct emission times its unit ratio overflows", "UPDATE Lps_act_emis SET em_val = 1e306",
     "Emission of pollutant 002 for PS P1 1 (Lps_act_emis em_val 1e+306) is not a finite number. Terminate calculation."},
    {"plant product overflows", "UPDATE Lps_rates SET lpsrat_val = 1e308; UPDATE Emfa_lps SET emfa_val = 1e10",
     "Emission of pollutant 001 for PS P1 1 (Lps_rates lpsrat_val 1e+308 of activity 010102  , Emfa_lps emfa_val 1e+10, "
     "unit ratio 1) is not a finite number. Terminate calculation."},
    // Each row fits; their sum on SNAP 01 does not.
    {"sector sum overflows", "UPDATE As_rates SET asrat_val = 1.5e308; UPDATE Lps_rates SET lpsrat_val = 1e308; "
                             "UPDATE Emfa_lps SET emfa_val = 1.0",
     "Emission of pollutant 001 for SNAP 01 (emissions by SNAP) is not a finite number. Terminate calculation."},
};

// For each case the CRF calculation must fail, keep no results, and show exactly one Stop message
// captioned "Error" whose text also stands as a line of the log.
TEST_F(BadValuesTest, AValueThatIsNoFiniteNumberStopsTheCalculationAndSaysWhere)
{
    for (const StopCase& stop : kStops) {
        SCOPED_TRACE(stop.m_pszName);
        // Assigning rather than appending drops the previous case's spoiling SQL. The ";" is added
        // because the case SQL has none of its own.
        m_strInventoryRows = std::string(BaseInventoryRows()) + kRows + stop.m_pszSql + ";";
        Reset();
        auto engine = MakeEngine(CalcVariant::Crf);
        EXPECT_FALSE(engine->Calculate());
        EXPECT_FALSE(engine->HasResults());
        // ASSERT rather than EXPECT, so the [0] below is never read from an empty list; the log is
        // printed when it fails.
        ASSERT_EQ(m_ui.m_messages.size(), 1u) << Log();
        EXPECT_EQ(m_ui.m_messages[0].m_strText, stop.m_pszMessage);
        EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Error");
        EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Stop);
        // The trailing newline makes the message match a whole log line rather than the start of a
        // longer one.
        EXPECT_NE(Log().find(std::string(stop.m_pszMessage) + "\n"), std::string::npos) << Log();
    }
}

// The area product 1e308 x 10 overflows as in kStops, here booked on fuel GAS01 in group GAS. Each
// of the fuel, NFR and XML forms must fail with one message.
TEST_F(BadValuesTest, EveryFormStopsOnAnOverflowItsOwnWay)
{
    // The fuel form books by fuel group; the NFR forms sum the activity; the XML form writes no file.
    m_strInventoryRows = std::string(BaseInventoryRows()) + kRows
                         + "INSERT INTO Fuel_grp (fuel_gr_id) VALUES ('GAS');"
                           "UPDATE Act_area SET fuel_id = 'GAS01'; UPDATE As_rates SET fuel_id = 'GAS01', asrat_val = 1e308;"
                           "UPDATE Emfa_asz SET fuel_id = 'GAS01', emfa_val = 10;";
    // The rows are set once before the loop and there is no Reset inside it; only m_ui.Clear
    // empties the messages between forms.
    for (CalcVariant variant : {CalcVariant::Fuel, CalcVariant::Nfr, CalcVariant::Xml}) {
        m_ui.Clear();
        auto engine = MakeEngine(variant);
        // The XML path is set for every form, so the existence check after the loop covers all
        // three.
        engine->m_strXmlPath = m_dir.File("out.xml");
        EXPECT_FALSE(engine->Calculate());
        ASSERT_EQ(m_ui.MessageTexts().size(), 1u);
        // Only the opening shared by the forms is compared, leaving the rest of each form's text
        // unchecked.
        EXPECT_EQ(m_ui.MessageTexts()[0].substr(0, 36), "Emission of pollutant 001 for activi");
        EXPECT_FALSE(engine->XmlWritten());
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("out.xml")));
}

TEST_F(BadValuesTest, EmptyNumbersReadAsZeroAndAreNamedInTheLogOncePerColumn)
{
    // Appends to what m_strInventoryRows already holds, where the other fixture tests assign
    // BaseInventoryRows() plus kRows.
    m_strInventoryRows += kRows;
    m_strInventoryRows += R"SQL(
INSERT INTO Act_area VALUES ('010102', 2, '', '', 4);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES
  ('010102', 2, '', '', 'XA11', 2, NULL), ('010102', 2, '', '', 'XA12', 2, NULL), ('010102', 2, '', '', 'XA21', 2, 3);
INSERT INTO Emfa_asz VALUES ('010102', 2, '', '', '001', 2.0, 1), ('010102', 2, '', '', '002', NULL, 1);
UPDATE As_rates SET asrat_val = NULL WHERE snap_id = '010101';
UPDATE Lps_rates SET uni_id = NULL;
INSERT INTO Lps_rates (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, lpsrat_val, uni_id) VALUES
  ('010102', 2, '', 'X', 'P1', '1', NULL, 4);
)SQL";
    auto engine = MakeEngine(CalcVariant::Nfr);
    ASSERT_TRUE(engine->Calculate()) << Log();
    EXPECT_EQ(m_ui.m_messages.size(), 0u);
    // The only rate of 010101 is NULL, so its SO2 is 0 x 1.0 = 0.
    EXPECT_EQ(Emission(*engine, "010101", "001"), 0.0);
    // The NULL rates at XA11 and XA12 and the NULL-rate plant row on fuel X add 0. The plant rate
    // whose unit is now empty still gives 40.
    EXPECT_EQ(Emission(*engine, "010102", "001"), 6.0 + 40.0);  // 2 x 3 at XA21, 0.4 x 100 of the plant
    // The area EF of 002 is NULL, so only the plant's direct 50 kt counts: 50 x 1000 = 50000 t.
    EXPECT_EQ(Emission(*engine, "010102", "002"), 50000.0);
    const std::string strLog = Log();
    // The line gives the count and then the row keys in key order: 010101 before 010102, and XA11
    // before XA12. All three fit.
    EXPECT_NE(strLog.find("Empty asrat_val in As_rates read as 0 in 3 rows: 010101 2   XA; 010102 2   XA11; "
                          "010102 2   XA12\n"),
              std::string::npos)
        << strLog;
    EXPECT_NE(strLog.find("Empty emfa_val in Emfa_asz read as 0 in 1 row: 010102 2   002\n"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("Empty uni_id in Lps_rates read as 0 in 1 row: 010102 2   P1 1 XA11\n"), std::string::npos) << strLog;
    // fuel_id is part of the key shown, so the fuel-X row reads "2  X P1", while the empty-fuel
    // row in the line above has three spaces.
    EXPECT_NE(strLog.find("Empty lpsrat_val in Lps_rates read as 0 in 1 row: 010102 2  X P1 1 XA11\n"), std::string::npos)
        << strLog;

    // Beyond three rows the line says there are more.
    Reset();
    // A fourth NULL rate is added at XA1. Since "XA1" sorts before "XA11", the listing keeps XA,
    // XA1 and XA11 and ends with "..." in place of XA12.
    ExecInventory("INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES "
                  "('010102', 2, '', '', 'XA1', 1, NULL)");
    auto again = MakeEngine(CalcVariant::Nfr);
    ASSERT_TRUE(again->Calculate()) << Log();
    EXPECT_NE(Log().find("Empty asrat_val in As_rates read as 0 in 4 rows: 010101 2   XA; 010102 2   XA1; "
                         "010102 2   XA11; ...\n"),
              std::string::npos)
        << Log();
}

// CheckNumberCell sorts column 0 of a one-row SELECT into Number, Empty, NotANumber or NotFinite.
// It fills the shown text only for the last two: texts are quoted, blobs appear as "(binary
// data)", and real infinities appear unquoted.
TEST(NumberCellTest, TextsAreNumbersOnlyWhenWhole)
{
    TempDir dir;
    // Open needs an existing database file; each case then selects a literal and never reads table
    // v.
    CreateDatabase(dir.File("v.db"), "CREATE TABLE v (x)");
    CMDaoDatabase db;
    std::string strError;
    ASSERT_TRUE(db.Open(dir.File("v.db"), strError)) << strError;
    // A text counts as a number only when all of it parses once outer spaces are trimmed, so ' 2.5
    // ' and '+3' pass while '12abc' and '1,5' fail. The empty text is NotANumber, not Empty.
    // '1e-400' underflows to 0 and still counts, while '1e400' overflows and is NotFinite.
    const struct {
        const char* m_pszValue;  // an SQL expression
        NumberCell m_cell;
        const char* m_pszShown;
    } cases[] = {
        {"1.5", NumberCell::Number, ""},
        {"7", NumberCell::Number, ""},
        {"' 2.5 '", NumberCell::Number, ""},
        {"'+3'", NumberCell::Number, ""},
        {"'1e-400'", NumberCell::Number, ""},  // reads as 0, as atof reads it
        {"NULL", NumberCell::Empty, ""},
        {"'1,5'", NumberCell::NotANumber, "'1,5'"},
        {"'12abc'", NumberCell::NotANumber, "'12abc'"},
        {"''", NumberCell::NotANumber, "''"},
        {"X'00'", NumberCell::NotANumber, "(binary data)"},
        {"'inf'", NumberCell::NotFinite, "'inf'"},
        {"'1e400'", NumberCell::NotFinite, "'1e400'"},
        {"-1e999", NumberCell::NotFinite, "-Infinity"},
    };
    for (const auto& c : cases) {
        // Each case uses a fresh recordset on the one open database.
        CMDaoRecordset rs(db);
        rs.Open(std::string("SELECT ") + c.m_pszValue);
        std::string strShown;
        // The shown text is compared for every case, so for Number and Empty it must stay empty.
        EXPECT_EQ(CheckNumberCell(rs, 0, strShown), c.m_cell) << c.m_pszValue;
        EXPECT_EQ(strShown, c.m_pszShown) << c.m_pszValue;
    }
}

// A table whose key is listed twice (an inventory without keys can hold that) would count
// the row twice or drop one unseen: the copy of the table made here has no key.
std::string ListedTwice(const std::string& strTable, const std::string& strWhere)
{
    // The table is moved through a temporary copy and recreated with CREATE TABLE AS, which keeps
    // no constraints. The rows matching strWhere are then inserted a second time. With "0" as
    // strWhere nothing is doubled, and callers append their own rows to the keyless table. The
    // statements are joined by ";" without a trailing one, so callers add it.
    return "CREATE TEMP TABLE k_copy AS SELECT * FROM " + strTable + "; DROP TABLE " + strTable + "; CREATE TABLE " + strTable
           + " AS SELECT * FROM k_copy; DROP TABLE k_copy; INSERT INTO " + strTable + " SELECT * FROM " + strTable
           + " WHERE " + strWhere;
}

TEST_F(BadValuesTest, AKeyListedTwiceStopsTheCalculationAndNamesTableAndKey)
{
    // In each case a key occurs twice. 'p1' next to 'P1' is taken as the same plant, and the
    // message names it as P1. In the level case, a lev_snap 1 row is inserted before the lev_snap
    // 2 rows are doubled, so the two copies need not be read one after the other. The local EF
    // case first inserts its Emfa_as row, since kRows has none to double.
    const struct {
        const char* m_pszName;
        std::string m_strSql;
        const char* m_pszMessage;
    } cases[] = {
        {"plant", ListedTwice("Lps_def", "lps_id = 'P1'"), "Plant P1 is listed twice in table Lps_def. Terminate calculation."},
        {"plant in two cases of letters",
         ListedTwice("Lps_def", "0") + "; INSERT INTO Lps_def (lps_id, lps_name, nuts3_id) VALUES ('p1', 'again', 'XA11')",
         "Plant P1 is listed twice in table Lps_def. Terminate calculation."},
        {"part", ListedTwice("Lps_parts", "lps_id = 'P1'"), "Part P1 1 is listed twice in table Lps_parts. Terminate calculation."},
        {"rate of a part", ListedTwice("Lps_rates", "lps_id = 'P1'"),
         "The activity rate of PS P1 1 for activity 010102   is listed twice in table Lps_rates. Terminate calculation."},
        // Rows that sort together (lev_snap is not sorted by) may come between the two.
        {"rate of a part around a rate of another level",
         ListedTwice("Lps_rates", "0")
             + "; INSERT INTO Lps_rates VALUES ('010102', 1, '', '', 'P1', '1', 7, 4);"
               " INSERT INTO Lps_rates SELECT * FROM Lps_rates WHERE lev_snap = 2",
         "The activity rate of PS P1 1 for activity 010102   is listed twice in table Lps_rates. Terminate calculation."},
        {"EF of a part", ListedTwice("Emfa_lps", "lps_id = 'P1'"),
         "The EF of pollutant 001 in PS P1 1 for activity 010102   is listed twice in table Emfa_lps. Terminate "
         "calculation."},
        {"area activity", ListedTwice("Act_area", "snap_id = '010101'"),
         "Activity 010101   is listed twice in table Act_area. Terminate calculation."},
        {"area rate", ListedTwice("As_rates", "snap_id = '010101'"),
         "The rate of activity 010101   in NUTS XA is listed twice in table As_rates. Terminate calculation."},
        {"default EF", ListedTwice("Emfa_asz", "snap_id = '010101'"),
         "The EF of pollutant 001 for activity 010101   is listed twice in table Emfa_asz. Terminate calculation."},
        {"local EF",
         "INSERT INTO Emfa_as (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, pol_id, emfa_val) VALUES "
         "('010101', 2, '', '', 'XA', 0, '001', 2.0); "
             + ListedTwice("Emfa_as", "snap_id = '010101'"),
         "The local EF of pollutant 001 for activity 010101   in NUTS XA is listed twice in table Emfa_as. Terminate "
         "calculation."},
    };
    // Same checks as the stopping test: failure, no results, one Stop message, and the same text
    // as a whole log line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        m_strInventoryRows = std::string(BaseInventoryRows()) + kRows + c.m_strSql + ";";
        Reset();
        auto engine = MakeEngine(CalcVariant::Crf);
        EXPECT_FALSE(engine->Calculate());
        EXPECT_FALSE(engine->HasResults());
        ASSERT_EQ(m_ui.m_messages.size(), 1u) << Log();
        EXPECT_EQ(m_ui.m_messages[0].m_strText, c.m_pszMessage);
        EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Stop);
        EXPECT_NE(Log().find(std::string(c.m_pszMessage) + "\n"), std::string::npos) << Log();
    }
    // The same rows once each compute.
    m_strInventoryRows = std::string(BaseInventoryRows()) + kRows + ListedTwice("Lps_def", "0") + ";";
    Reset();
    // ListedTwice with "0" removes the keys but doubles no row, so success here shows that the
    // stops above come from the doubled rows, not from the keyless tables.
    EXPECT_TRUE(MakeEngine(CalcVariant::Crf)->Calculate()) << Log();
}

}  // namespace
