#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "CMDaoRecordset.h"
#include "RootTableEditor.h"
#include "RootTableLayout.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

namespace {

using Rows = std::vector<std::string>;

// Bound values as "text:..." or "number:...", so that a number bound as text shows.
std::vector<std::string> Describe(const CMParams& params)
{
    std::vector<std::string> texts;
    for (const CMVariant& value : params) {
        // Checked in this order; std::to_string prints a double with six decimals, so a bound 0
        // reads number:0.000000.
        if (const auto* pText = std::get_if<std::string>(&value))
            texts.push_back("text:" + *pText);
        else if (const auto* pDouble = std::get_if<double>(&value))
            texts.push_back("number:" + std::to_string(*pDouble));
        else if (const auto* pInt = std::get_if<std::int64_t>(&value))
            texts.push_back("integer:" + std::to_string(*pInt));
        else
            texts.push_back("other");
    }
    return texts;
}

// An auxiliary database of the real schema with a few links, CO2 contributions and fuel rows.
class RootTableEditorTest : public ::testing::Test {
public:  // the cases' lambdas act through the fixture
    // Every test starts from the same fixture rows.
    void SetUp() override { Reset(); }

    // A fresh database and a fresh editor over it.
    void Reset()
    {
        // The old editor is destroyed before its connection is closed and the file created again.
        m_pEditor.reset();
        m_db.Close();
        // SNAP_link is keyed by snap_id and pol_id; two of its rows have an empty pol_id, so an
        // empty text is a usable key part.
        CreateDatabase(m_dir.File("aux.db"),
                       SchemaSql("auxiliary.sql") +
                           "INSERT INTO SNAP_link VALUES ('010101','','1A1a',1.0), ('010102','','1A1a',1.0),"
                           " ('020202','003','1A4b',0.5);"
                           "INSERT INTO NoSNAP_CO2 VALUES ('090201',0.4), ('090202',0.9);"
                           "INSERT INTO CRF_fuel_1a VALUES ('1A1a','Liquid fuels','110',1.0);"
                           "INSERT INTO SNAP_to_NFR VALUES ('010101','','1A1a','1A1a',3);");
        std::string strError;
        ASSERT_TRUE(m_db.Open(m_dir.File("aux.db"), strError)) << strError;
        m_pEditor = std::make_unique<RootTableEditor>(m_db, m_ui);
        // Clears messages so only those of the test itself are counted.
        m_ui.Clear();
    }

    // Every row of a table as "a|b|c", in key order.
    Rows Stored(const std::string& strColumns, const std::string& strTable)
    {
        CMDaoRecordset rs(m_db);
        // ORDER BY 1,2 sorts by the first two selected columns, the key of SNAP_link, so the
        // expected rows can be listed in a fixed order.
        rs.Open("SELECT " + strColumns + " FROM " + strTable + " ORDER BY 1,2");
        Rows rows;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            std::string strRow;
            for (int i = 0; i < rs.GetFieldCount(); ++i)
                strRow += (i == 0 ? "" : "|") + rs.GetFieldText(i);
            rows.push_back(strRow);
        }
        return rows;
    }

    Rows StoredLinks() { return Stored("snap_id,pol_id,vesk_id,contrib", "SNAP_link"); }

    // The display row whose first cells are these.
    static int FindRow(const CMGridModel& grid, const std::string& strFirst, const std::string& strSecond)
    {
        // Compares display columns 1 and 2, SNAP_LINK's key columns; -1 when no row matches.
        for (int r = 0; r < grid.RowCount(); ++r)
            if (grid.GetCellText(r, 1) == strFirst && grid.GetCellText(r, 2) == strSecond)
                return r;
        return -1;
    }

    // The SNAP_LINK editor, loaded and in edit mode.
    RootTableEditor& OpenLinks()
    {
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // reference.
        EXPECT_TRUE(m_pEditor->SetTable("SNAP_LINK"));
        EXPECT_TRUE(m_pEditor->LoadData());
        m_pEditor->SetEditMode(true);
        return *m_pEditor;
    }

    // Types a value into a cell as the user does (the grid asks its owner before storing).
    void Type(int nRow, int nColumn, const std::string& strText)
    {
        // Anything other than Stored fails the test, naming the cell and the text.
        ASSERT_EQ(m_pEditor->Grid().CommitEdit(nRow, nColumn, strText), CMGridModel::Commit::Stored)
            << nRow << "," << nColumn << " " << strText;
    }

    int AppendRow(const std::vector<std::string>& values)
    {
        const int nRow = m_pEditor->InsertRow();
        EXPECT_GE(nRow, 0);
        // Cell j of values goes to grid column j + 1, column 0 being the state; empty values are
        // skipped, so the cell keeps what InsertRow gave it.
        for (size_t j = 0; j < values.size(); ++j)
            if (!values[j].empty())
                Type(nRow, static_cast<int>(j) + 1, values[j]);
        return nRow;
    }

    bool RowIsRed(int nRow)
    {
        MGridRow record;
        EXPECT_TRUE(m_pEditor->Grid().GetRowRecord(nRow, record));
        // A faulty row is marked by its text colour alone.
        return record.m_crText == RootTableEditor::kErrorColour;
    }

    TempDir m_dir;
    CMDaoDatabase m_db;
    ScriptedInteraction m_ui;
    std::unique_ptr<RootTableEditor> m_pEditor;
};

// The six layouts: title, and per column caption (name) width, kind, maximum length, key.
TEST_F(RootTableEditorTest, LayoutsGiveTitlesAndColumns)
{
    struct Case {
        const char* m_pszTable;
        const char* m_pszTitle;
        std::vector<std::string> m_columns;
    };
    // Each column reads as caption, name, width, m_nType, maximum length, key or not, and
    // alignment.
    const std::vector<Case> cases = {
        {"NOFUEL_CO2", "Fuel Contributions",
         {"Fuel ID (fuel_id) 80 1 3 key L", "Contribution for UNECE (contrib) 180 3 5 - R"}},
        {"CRF_FUEL_1A", "CRF Fuel Management",
         {"Category (category) 120 1 12 key L", "Fuel ID (fuel_id) 120 1 3 key L", "Fuel type (fuel_type) 120 1 12 key L",
          "Contribution (contrib) 100 3 5 - R"}},
        {"UNECE_NEM", "Emission Exclusions", {"SNAP (snap_id) 80 1 6 key L", "Pollutant ID (pol_id) 110 1 3 key L"}},
        {"NOSNAP_CO2", "CO2 Contributions", {"SNAP (snap_id) 80 1 6 key L", "Contribution (contrib) 100 3 5 - R"}},
        {"SNAP_LINK", "VESK Category - SNAP - Pollutant Link",
         {"SNAP (snap_id) 80 1 6 key L", "Pollutant ID (pol_id) 110 1 3 key L", "Category (vesk_id) 120 1 5 - L",
          "Contribution (contrib) 100 3 5 - R"}},
        // The stored table has no nfr_name: the sixth column is left out.
        {"SNAP_TO_NFR", "NFR Category - SNAP - Pollutant Link",
         {"SNAP (snap_id) 80 1 6 key L", "Pollutant ID (pol_id) 110 1 3 key L", "Category (nfr_id) 120 1 5 - L",
          "Category (nfr_id_ea) 120 1 5 - L", "Group (nfr_gr_id) 100 2 4 - R"}},
    };
    for (const Case& c : cases) {
        RootTableEditor editor(m_db, m_ui);
        ASSERT_TRUE(editor.SetTable(c.m_pszTable)) << c.m_pszTable;
        EXPECT_EQ(editor.Title(), c.m_pszTitle);
        std::vector<std::string> columns;
        for (int j = 1; j <= editor.Grid().ColumnCount(); ++j) {
            const MGridColumn& col = *editor.Grid().GetColumn(j);
            columns.push_back(col.m_strTitle + " (" + col.m_strName + ") " + std::to_string(col.m_nWidth) + " " +
                              std::to_string(col.m_Format.m_nType) + " " + std::to_string(col.m_Format.m_nMaxLength) +
                              (col.m_nUser1 == 1 ? " key " : " - ") + (col.m_nAlign == MGridColumn::kRight ? "R" : "L"));
            // All columns are editable, and only decimal columns have decimals, three of them.
            EXPECT_EQ(col.m_Format.m_nReadOnly, 0);
            EXPECT_EQ(col.m_Format.m_nDecimals, col.m_Format.m_nType == MEditFormat::kDecimal ? 3 : 0);
        }
        EXPECT_EQ(columns, c.m_columns) << c.m_pszTable;
        // Every layout must also load from the fixture database without a message.
        EXPECT_TRUE(editor.LoadData()) << c.m_pszTable;
    }
    EXPECT_TRUE(m_ui.m_messages.empty()) << m_ui.MessageTexts().front();

    // Koefs has no layout: SetTable refuses it and says so.
    EXPECT_FALSE(m_pEditor->SetTable("Koefs"));
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{"The table Koefs cannot be edited here."});
}

// Each root table the main window opens by its command has its name and a layout the editor takes.
TEST_F(RootTableEditorTest, EveryRootTableHasItsNameAndALayout)
{
    // Each enum value listed maps to the upper-case name that SetTable takes.
    const std::pair<RootTable, std::string> cases[] = {
        {RootTable::SnapLink, "SNAP_LINK"},   {RootTable::SnapToNfr, "SNAP_TO_NFR"},
        {RootTable::NoSnapCo2, "NOSNAP_CO2"}, {RootTable::NoFuelCo2, "NOFUEL_CO2"},
        {RootTable::CrfFuel1A, "CRF_FUEL_1A"}, {RootTable::UneceNem, "UNECE_NEM"},
    };
    for (const auto& [table, strName] : cases) {
        EXPECT_EQ(RootTableName(table), strName);
        RootTableEditor editor(m_db, m_ui);
        EXPECT_TRUE(editor.SetTable(RootTableName(table))) << strName;
    }
    EXPECT_TRUE(m_ui.m_messages.empty());
}

TEST_F(RootTableEditorTest, StoredNfrNameIsTheSixthColumn)
{
    // A table of its own, with nfr_name declared INTEGER, in a separate database.
    CreateDatabase(m_dir.File("nfr.db"), "CREATE TABLE SNAP_to_NFR (snap_id TEXT, pol_id TEXT, nfr_id TEXT,"
                                         " nfr_id_ea TEXT, nfr_gr_id INTEGER, nfr_name INTEGER);"
                                         "INSERT INTO SNAP_to_NFR VALUES ('010101','','1A1a','1A1a',3,12);");
    CMDaoDatabase db;
    std::string strError;
    ASSERT_TRUE(db.Open(m_dir.File("nfr.db"), strError));
    RootTableEditor editor(db, m_ui);
    ASSERT_TRUE(editor.SetTable("SNAP_TO_NFR"));
    ASSERT_EQ(editor.Grid().ColumnCount(), 6);
    // With nfr_name stored, the sixth column appears, captioned Contribution, with maximum length
    // 40.
    EXPECT_EQ(editor.Grid().GetColumn(6)->m_strTitle, "Contribution");
    EXPECT_EQ(editor.Grid().GetColumn(6)->m_Format.m_nMaxLength, 40);
    ASSERT_TRUE(editor.LoadData());
    ASSERT_EQ(editor.Grid().RowCount(), 1);
    // Integer columns show without decimals: nfr_gr_id 3 as 3, nfr_name 12 as 12.
    EXPECT_EQ(editor.Grid().GetCellText(0, 5), "3");
    EXPECT_EQ(editor.Grid().GetCellText(0, 6), "12");
}

TEST_F(RootTableEditorTest, LoadFillsValuesStatesAndKeyCopies)
{
    RootTableEditor& editor = OpenLinks();
    const CMGridModel& grid = editor.Grid();
    ASSERT_EQ(grid.RowCount(), 3);
    // Found by key, as the test does not rely on the load order.
    const int r = FindRow(grid, "020202", "003");
    ASSERT_GE(r, 0);
    EXPECT_EQ(grid.GetCellText(r, 3), "1A4b");
    EXPECT_EQ(grid.GetCellText(r, 4), "0.500");
    // Column 0 holds the row state; N marks a row as loaded and unchanged.
    EXPECT_EQ(grid.GetCellText(r, 0), "N");
    // Columns -1 and -2 keep the key as loaded, 020202 and 003, for finding the row at save time
    // even after its key cells change.
    EXPECT_EQ(grid.GetCellText(r, -1), "020202");
    EXPECT_EQ(grid.GetCellText(r, -2), "003");
    EXPECT_EQ(grid.GetCellText(r, -3), "");  // only two key columns
    // Every wait begun during the load has ended.
    EXPECT_EQ(m_ui.m_nWaitDepth, 0);

    // A missing table: the engine's text with the exclamation icon, an empty grid.
    CreateDatabase(m_dir.File("empty.db"), "CREATE TABLE Other (x INTEGER);");
    CMDaoDatabase empty;
    std::string strError;
    ASSERT_TRUE(empty.Open(m_dir.File("empty.db"), strError));
    RootTableEditor missing(empty, m_ui);
    ASSERT_TRUE(missing.SetTable("NOSNAP_CO2"));
    EXPECT_FALSE(missing.LoadData());
    EXPECT_EQ(missing.Grid().RowCount(), 0);
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    // The database engine's text is shown as it is.
    EXPECT_EQ(m_ui.m_messages[0].m_strText, "no such table: NOSNAP_CO2");
    EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Exclamation);
}

// The statements a save issues: values only as parameters, rows found by their keys as loaded.
TEST_F(RootTableEditorTest, StatementsBindEveryValue)
{
    RootTableEditor& editor = OpenLinks();
    const CMGridModel& grid = editor.Grid();
    Type(FindRow(grid, "020202", "003"), 1, "020203");  // only the key changes
    // 010102 with its empty pol_id is deleted.
    editor.DeleteRow(FindRow(grid, "010102", ""));
    // The appended row leaves pol_id and contrib empty.
    AppendRow({"030303", "", "2A1", ""});

    std::vector<RootTableEditor::Statement> statements;
    std::string strError;
    int nRow = 0;
    ASSERT_TRUE(editor.BuildStatements(statements, strError, nRow)) << strError;
    // In this mix deletions come first, then updates, then inserts, one statement per changed row.
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements[0].m_strSql, "DELETE FROM SNAP_LINK WHERE snap_id=? AND pol_id=?");
    // The empty pol_id is bound as an empty text, not left out.
    EXPECT_EQ(Describe(statements[0].m_params), (Rows{"text:010102", "text:"}));
    // SET names only the changed snap_id; WHERE uses the key as loaded, 020202 and 003, not the
    // new 020203.
    EXPECT_EQ(statements[1].m_strSql, "UPDATE SNAP_LINK SET snap_id=? WHERE snap_id=? AND pol_id=?");
    EXPECT_EQ(Describe(statements[1].m_params), (Rows{"text:020203", "text:020202", "text:003"}));
    // Inserts list every column, each as a placeholder.
    EXPECT_EQ(statements[2].m_strSql, "INSERT INTO SNAP_LINK(snap_id,pol_id,vesk_id,contrib) VALUES(?,?,?,?)");
    // An empty number cell is written as 0.
    EXPECT_EQ(Describe(statements[2].m_params), (Rows{"text:030303", "text:", "text:2A1", "number:0.000000"}));
}

// Save cases: what the user does in edit mode, then what the table holds after Save.
TEST_F(RootTableEditorTest, SaveCases)
{
    struct Case {
        const char* m_pszName;
        std::function<void(RootTableEditorTest&, RootTableEditor&)> m_act;
        Rows m_expected;
    };
    // The three SNAP_link rows as the fixture stores them, which several cases expect unchanged.
    const Rows original = {"010101||1A1a|1.000", "010102||1A1a|1.000", "020202|003|1A4b|0.500"};
    const std::vector<Case> cases = {
        {"insert then delete issues nothing",
         [](RootTableEditorTest& t, RootTableEditor& e) {
             const int r = t.AppendRow({"090909", "", "1A1a", "1"});
             // A row appended and removed before saving was never stored, so the save builds no
             // statement for it.
             EXPECT_TRUE(e.DeleteRow(r));
             std::vector<RootTableEditor::Statement> statements;
             std::string strError;
             int nRow = 0;
             ASSERT_TRUE(e.BuildStatements(statements, strError, nRow));
             EXPECT_TRUE(statements.empty());
         },
         original},
        {"a changed key updates the row found by its old key",
         [](RootTableEditorTest& t, RootTableEditor& e) { t.Type(FindRow(e.Grid(), "020202", "003"), 2, "005"); },
         {"010101||1A1a|1.000", "010102||1A1a|1.000", "020202|005|1A4b|0.500"}},
        {"a deleted row after editing its key is found by the key as loaded",
         [](RootTableEditorTest& t, RootTableEditor& e) {
             // The key is changed to 010199 before deleting, yet the DELETE must use 010102 as
             // loaded.
             const int r = FindRow(e.Grid(), "010102", "");
             t.Type(r, 1, "010199");
             e.DeleteRow(r);
         },
         {"010101||1A1a|1.000", "020202|003|1A4b|0.500"}},
        {"an empty number cell inserts 0",
         [](RootTableEditorTest& t, RootTableEditor&) { t.AppendRow({"030303", "006", "2A1", ""}); },
         {"010101||1A1a|1.000", "010102||1A1a|1.000", "020202|003|1A4b|0.500", "030303|006|2A1|0.000"}},
        {"only the changed cells are written",
         [](RootTableEditorTest& t, RootTableEditor& e) {
             t.Type(FindRow(e.Grid(), "010101", ""), 4, "0.25");
             t.Type(FindRow(e.Grid(), "010102", ""), 3, "1A2");
         },
         {"010101||1A1a|0.250", "010102||1A2|1.000", "020202|003|1A4b|0.500"}},
        {"a text with quotes is stored as typed",
         [](RootTableEditorTest& t, RootTableEditor& e) {
             // Set as the model does for any text, past the column's maximum length.
             const int r = FindRow(e.Grid(), "010101", "");
             // Typing first marks the row as changed through CommitEdit.
             t.Type(r, 3, "1A1a");
             // Because values are only bound as parameters, the quotes end up in the table as
             // typed.
             e.Grid().SetCellText(r, 3, "x' OR '1'='1");
         },
         {"010101||x' OR '1'='1|1.000", "010102||1A1a|1.000", "020202|003|1A4b|0.500"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        // Each case starts from the fixture database and a fresh editor, because a successful save
        // changes the table.
        Reset();
        RootTableEditor& editor = OpenLinks();
        c.m_act(*this, editor);
        ASSERT_TRUE(editor.Save()) << testing::PrintToString(m_ui.MessageTexts());
        // Exactly one message, the save confirmation.
        EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{"Data were saved!"});
        EXPECT_EQ(StoredLinks(), c.m_expected);
        // Reloaded: every row as stored, all "N", edit mode left.
        EXPECT_FALSE(editor.IsEditMode());
        ASSERT_EQ(editor.Grid().RowCount(), static_cast<int>(c.m_expected.size()));
        for (int r = 0; r < editor.Grid().RowCount(); ++r)
            EXPECT_EQ(editor.RowState(r), "N");
        EXPECT_EQ(editor.Grid().GetRowRecordCount(), editor.Grid().RowCount());  // no removed rows left
    }
}

// Saves that store nothing: refused before anything is written, or failing in the database.
// Each also changes a category, which must not be stored either; the row at fault is red and
// current, and edit mode stays.
TEST_F(RootTableEditorTest, FailedSavesStoreNothing)
{
    struct Case {
        const char* m_pszName;
        // Acts and returns the display row expected at fault (-1: none is shown).
        std::function<int(RootTableEditorTest&, RootTableEditor&)> m_act;
        std::string m_strMessage;
        Rows m_expected;
    };
    const Rows original = {"010101||1A1a|1.000", "010102||1A1a|1.000", "020202|003|1A4b|0.500"};
    const std::vector<Case> cases = {
        {"two inserted rows with one key",
         [](RootTableEditorTest& t, RootTableEditor&) {
             t.AppendRow({"090909", "", "1A1a", "1"});
             // The three loaded rows take display rows 0 to 2, so the two appended ones are 3 and
             // 4, reported as Rows 4 and 5.
             return t.AppendRow({"090909", "", "1A2", ""});
         },
         "Rows 4 and 5 have the same key (SNAP \"090909\", Pollutant ID \"\"). Nothing was saved.", original},
        {"keys differing only in case",
         [](RootTableEditorTest& t, RootTableEditor&) {
             t.AppendRow({"090909", "00a", "1A1a", "1"});
             // Keys match regardless of case; the message quotes the key as the later row spells
             // it, 00A.
             return t.AppendRow({"090909", "00A", "1A2", ""});
         },
         "Rows 4 and 5 have the same key (SNAP \"090909\", Pollutant ID \"00A\"). Nothing was saved.", original},
        {"a changed key equal to a stored one",
         [](RootTableEditorTest& t, RootTableEditor& e) {
             const int r = FindRow(e.Grid(), "010102", "");
             // The edited key now equals the key of a loaded, unedited row, which counts as a
             // duplicate too.
             t.Type(r, 1, "010101");
             return r;
         },
         "Rows 1 and 2 have the same key (SNAP \"010101\", Pollutant ID \"\"). Nothing was saved.", original},
        {"a key left empty",
         [](RootTableEditorTest& t, RootTableEditor&) { return t.AppendRow({"", "003", "1A1a", "1"}); },
         "Row 4: the key column \"SNAP\" is empty. Nothing was saved.", original},
        {"a number cell holding no number",
         [](RootTableEditorTest& t, RootTableEditor&) { return t.AppendRow({"090909", "", "1A1a", "."}); },
         "Row 4: \".\" in column \"Contribution\" is not a number. Nothing was saved.", original},
        {"an insert failing in the database",
         [](RootTableEditorTest& t, RootTableEditor& e) {
             // The deletion of 010101 is part of the failing save; the expected rows still hold
             // it, so it is undone with the rest.
             e.DeleteRow(FindRow(e.Grid(), "010101", ""));
             // Written outside the editor's save, so it remains after the save fails.
             t.m_db.Execute("INSERT INTO SNAP_link VALUES ('090909','','1B1',1.0)");  // stored elsewhere
             return t.AppendRow({"090909", "", "1A1a", "1"});
         },
         "UNIQUE constraint failed: SNAP_link.snap_id, SNAP_link.pol_id",
         {"010101||1A1a|1.000", "010102||1A1a|1.000", "020202|003|1A4b|0.500", "090909||1B1|1.000"}},
        {"an update of a row deleted elsewhere",
         [](RootTableEditorTest& t, RootTableEditor& e) {
             // The external deletion stays, which is why 010101 is missing from the expected rows.
             t.m_db.Execute("DELETE FROM SNAP_link WHERE snap_id='010101'");
             const int r = FindRow(e.Grid(), "010101", "");
             // The update, found by the loaded key 010101, matches no row.
             t.Type(r, 3, "1A2");
             return r;
         },
         "The row SNAP \"010101\", Pollutant ID \"\" is no longer in the table SNAP_LINK: it was changed or deleted "
         "elsewhere. Nothing was saved.",
         {"010102||1A1a|1.000", "020202|003|1A4b|0.500"}},
        {"a deletion of a row whose key was changed elsewhere",
         [](RootTableEditorTest& t, RootTableEditor& e) {
             t.m_db.Execute("UPDATE SNAP_link SET pol_id='006' WHERE snap_id='010102'");
             e.DeleteRow(FindRow(e.Grid(), "010102", ""));
             // The deleted row is no longer shown, so no row is expected red or current.
             return -1;
         },
         "The row SNAP \"010102\", Pollutant ID \"\" is no longer in the table SNAP_LINK: it was changed or deleted "
         "elsewhere. Nothing was saved.",
         {"010101||1A1a|1.000", "010102|006|1A1a|1.000", "020202|003|1A4b|0.500"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        Reset();
        RootTableEditor& editor = OpenLinks();
        Type(FindRow(editor.Grid(), "020202", "003"), 3, "1A5");
        const int nFault = c.m_act(*this, editor);
        const int nRows = editor.Grid().RowCount();
        EXPECT_FALSE(editor.Save());
        ASSERT_EQ(m_ui.m_messages.size(), 1u);
        EXPECT_EQ(m_ui.m_messages[0].m_strText, c.m_strMessage);
        EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Exclamation);
        EXPECT_EQ(StoredLinks(), c.m_expected);
        EXPECT_FALSE(m_db.InTransaction());
        EXPECT_TRUE(editor.IsEditMode());
        EXPECT_EQ(editor.Grid().RowCount(), nRows);  // nothing reloaded: the user's changes stay
        for (int r = 0; r < nRows; ++r)
            EXPECT_EQ(RowIsRed(r), r == nFault) << r;
        if (nFault >= 0) {
            EXPECT_EQ(editor.Grid().GetCurSel(), nFault);
        }
    }
}

// A second save in the same window finds the rows the first one wrote, and does not repeat
// its deletions.
TEST_F(RootTableEditorTest, SecondSaveAfterAFirstOne)
{
    RootTableEditor& editor = OpenLinks();
    // The first save stores the appended row and reloads it as an N row with its own key copies.
    AppendRow({"090909", "", "1B1", "0.5"});
    ASSERT_TRUE(editor.Save());

    editor.SetEditMode(true);
    // The second save must update 090909 through the key copies its reload set.
    Type(FindRow(editor.Grid(), "090909", ""), 1, "090910");
    editor.DeleteRow(FindRow(editor.Grid(), "010101", ""));
    ASSERT_TRUE(editor.Save());
    EXPECT_EQ(StoredLinks(), (Rows{"010102||1A1a|1.000", "020202|003|1A4b|0.500", "090910||1B1|0.500"}));

    // The deleted row comes back from elsewhere: the next save leaves it alone.
    m_db.Execute("INSERT INTO SNAP_link VALUES ('010101','','1A1a',1.0)");
    editor.SetEditMode(true);
    Type(FindRow(editor.Grid(), "010102", ""), 3, "1A3");
    // The third save changes only 010102; the earlier deletion of 010101 is not issued again, so
    // the row put back stays.
    ASSERT_TRUE(editor.Save());
    EXPECT_EQ(StoredLinks(),
              (Rows{"010101||1A1a|1.000", "010102||1A3|1.000", "020202|003|1A4b|0.500", "090910||1B1|0.500"}));
    // One confirmation per save, three in all.
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>(3, "Data were saved!")));
}

TEST_F(RootTableEditorTest, CancelRestoresTheTableAsStored)
{
    RootTableEditor& editor = OpenLinks();
    // First-column texts of the three loaded rows, by display position.
    const std::vector<std::string> before = {editor.Grid().GetCellText(0, 1), editor.Grid().GetCellText(1, 1),
                                             editor.Grid().GetCellText(2, 1)};
    Type(0, 3, "2B");
    editor.DeleteRow(1);
    AppendRow({"090909", "", "1B1", "0.5"});
    // Cancel drops the typed cell, the deleted row and the appended row alike, and leaves edit
    // mode.
    ASSERT_TRUE(editor.Cancel());
    EXPECT_FALSE(editor.IsEditMode());
    ASSERT_EQ(editor.Grid().RowCount(), 3);
    // Row records equal display rows again: the removed and appended records are gone.
    EXPECT_EQ(editor.Grid().GetRowRecordCount(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(editor.Grid().GetCellText(r, 1), before[static_cast<size_t>(r)]);
        EXPECT_EQ(editor.RowState(r), "N");
    }
    EXPECT_EQ(editor.Grid().GetCellText(FindRow(editor.Grid(), "010101", ""), 3), "1A1a");
    EXPECT_EQ(StoredLinks(), (Rows{"010101||1A1a|1.000", "010102||1A1a|1.000", "020202|003|1A4b|0.500"}));
    std::vector<RootTableEditor::Statement> statements;
    std::string strError;
    int nRow = 0;
    // Nothing is left pending, so a following save would issue no statement.
    ASSERT_TRUE(editor.BuildStatements(statements, strError, nRow));
    EXPECT_TRUE(statements.empty());
}

// A typed cell turns an unchanged row into a changed one; inserted rows stay inserted.
TEST_F(RootTableEditorTest, TypingChangesTheRowState)
{
    RootTableEditor& editor = OpenLinks();
    const int r = AppendRow({"090909"});
    EXPECT_EQ(editor.RowState(r), "I");
    EXPECT_EQ(editor.Grid().GetCurSel(), r);
    Type(r, 3, "1A1a");
    // Typing into an inserted row keeps it I, so it is still saved with an INSERT.
    EXPECT_EQ(editor.RowState(r), "I");
    EXPECT_EQ(editor.RowState(0), "N");
    Type(0, 4, "0.75");
    // Typing into a loaded row turns N into U.
    EXPECT_EQ(editor.RowState(0), "U");
    // A paste goes through the same question.
    editor.Grid().SetCurrentCell(1, 3);
    ASSERT_TRUE(editor.Grid().Paste("1A2"));
    EXPECT_EQ(editor.RowState(1), "U");
    // Row 2, untouched, stays N.
    EXPECT_EQ(editor.RowState(2), "N");
}

}  // namespace
