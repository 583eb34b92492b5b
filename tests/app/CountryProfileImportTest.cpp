/*
 * Tests the country profile import against an auxiliary database built from the auxiliary schema
 * and seeded with one old row, OLD-1. Each test writes text to profile.txt, runs
 * ImportCountryProfile through a scripted interaction that records its messages and wait depth,
 * and then reads the table back. Only lines with exactly eleven semicolon-separated fields become
 * rows. A successful import replaces the whole table. An import with no rows, or with a row that
 * fails, leaves the table as it was and reports why.
 */
#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "CMDaoRecordset.h"
#include "CountryProfileImport.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

namespace {

// The header has eleven fields, but it is counted neither as an imported row nor as a skipped line
// in the messages expected below.
const char* const kHeader = "Variable_UID;Category;Measure;Parameter;Gas;AWMS;Classification;Climate;Unit_UID;FormulaDisabled;Value_type\n";

class CountryProfileImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One seeded row lets each test tell whether an import replaced the table or left it
        // alone.
        CreateDatabase(m_dir.File("aux.db"), SchemaSql("auxiliary.sql")
                                                 + "INSERT INTO country_profile (Variable_UID, Category) VALUES ('OLD-1', 'old');");
        ASSERT_TRUE(m_db.Open(m_dir.File("aux.db"), m_ui));
    }

    bool Import(const std::string& strText)
    {
        // Every call overwrites the same profile.txt, so each import reads only the latest text.
        WriteFile(m_dir.File("profile.txt"), strText);
        return ImportCountryProfile(m_db, m_dir.File("profile.txt"), m_ui);
    }

    // Variable_UID|Category|Gas|Value_type of every row.
    std::vector<std::string> Rows()
    {
        CMDaoRecordset rs(m_db);
        // Rows are ordered by Variable_UID, so they compare with the expected vectors regardless
        // of insertion order.
        rs.Open("SELECT Variable_UID, Category, Gas, Value_type FROM country_profile ORDER BY Variable_UID");
        std::vector<std::string> rows;
        for (; !rs.IsEOF(); rs.MoveNext())
            rows.push_back(rs.GetFieldText(0) + "|" + rs.GetFieldText(1) + "|" + rs.GetFieldText(2) + "|" + rs.GetFieldText(3));
        return rows;
    }

    TempDir m_dir;
    ScriptedInteraction m_ui;
    CMDaoDatabase m_db;
};

TEST_F(CountryProfileImportTest, ReplacesTheProfileWithTheLinesOfElevenFields)
{
    // The first data line has its quotes stripped and its CR dropped. The second ends with a
    // semicolon, which gives it twelve fields, so it is skipped. The third carries an apostrophe
    // that must reach the table unchanged. The line "too;few" has two fields. Result: 2 imported
    // and 2 skipped.
    ASSERT_TRUE(Import(std::string(kHeader)
                       + "\"DEMO-0001\";1.A.1 Energy Industries;Emissions;;\"CO2\";;;;\"DEMO-U-Gg\";0;number\r\n"
                         "DEMO-0002;1.A.2 \"Manufacturing\";Emissions;;CH4;;;;DEMO-U-Gg;0;number;\n"
                         "DEMO-0003;2.A;Emissions;;N2O;;;;DEMO-U-Gg;0;O'Brien\n"
                         "too;few\n"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"DEMO-0001|1.A.1 Energy Industries|CO2|number", "DEMO-0003|2.A|N2O|O'Brien"}));
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText,
              "Import of country profile was successful.\n2 rows imported; 2 lines skipped because they do not have 11 fields.");
    // A depth of zero means each wait the import began was also ended.
    EXPECT_EQ(m_ui.m_nWaitDepth, 0);
}

TEST_F(CountryProfileImportTest, EverySuccessfulImportReplacesTheWholeTable)
{
    ASSERT_TRUE(Import(std::string(kHeader) + "bad line\nA;c;m;p;g;a;cl;cli;u;f;v\n"));
    EXPECT_EQ(Rows(), std::vector<std::string>{"A|c|g|v"}) << "the old profile must not stay mixed with the new one";
    EXPECT_EQ(m_ui.m_messages.back().m_strText,
              "Import of country profile was successful.\n1 rows imported; 1 lines skipped because they do not have 11 fields.");
}

TEST_F(CountryProfileImportTest, NothingChangesWithoutRowsOrOnAFailure)
{
    // The header alone yields zero rows, so the import reports failure and OLD-1 stays.
    EXPECT_FALSE(Import(kHeader));
    EXPECT_EQ(Rows(), std::vector<std::string>{"OLD-1|old||"});
    EXPECT_EQ(m_ui.m_messages.back().m_strText, "No line of the file has 11 fields; the country profile was not changed.");

    // A failing row (here: the table is gone) leaves everything as it was and says which line.
    m_db.Execute("ALTER TABLE country_profile RENAME TO cp_old");
    m_db.Execute("CREATE TABLE country_profile (Variable_UID TEXT PRIMARY KEY, Category TEXT, Measure TEXT, Parameter TEXT,"
                 " Gas TEXT, AWMS TEXT, Classification TEXT, Climate TEXT, Unit_UID TEXT, FormulaDisabled TEXT, Value_type TEXT)");
    m_db.Execute("INSERT INTO country_profile (Variable_UID) VALUES ('KEEP')");
    m_ui.Clear();
    EXPECT_FALSE(Import(std::string(kHeader) + "A;;;;;;;;;;\nA;;;;;;;;;;\n"));
    EXPECT_EQ(Rows(), std::vector<std::string>{"KEEP|||"});
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Exclamation);
    EXPECT_NE(m_ui.m_messages[0].m_strText.find("Line 3: UNIQUE constraint failed"), std::string::npos) << m_ui.m_messages[0].m_strText;
    // KEEP surviving and no open transaction show that the deletion and the first insert were
    // undone together.
    EXPECT_FALSE(m_db.InTransaction());

    m_ui.Clear();
    EXPECT_FALSE(ImportCountryProfile(m_db, m_dir.File("missing.txt"), m_ui));
    EXPECT_NE(m_ui.m_messages.at(0).m_strText.find("missing.txt"), std::string::npos);
}

}  // namespace
