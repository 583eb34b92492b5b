// The carbon content of NMVOC: reading, saving, cancelling, a missing row or table, a
// failing write, and the texts of its field.

#include <string>

#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "CMDaoRecordset.h"
#include "NmvocCoefficient.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

namespace {

using Icon = UserInteraction::Icon;

// Each test builds its own database; StoredValue opens a second read-only connection, so its check
// does not go through the connection under test.
class NmvocCoefficientTest : public ::testing::Test {
protected:
    void OpenAux(const std::string& strRows, CMDaoDatabase::OpenMode mode = CMDaoDatabase::OpenMode::ReadWrite)
    {
        CreateDatabase(m_dir.File("aux.db"), SchemaSql("auxiliary.sql") + strRows);
        std::string strError;
        ASSERT_TRUE(m_db.Open(m_dir.File("aux.db"), strError, mode)) << strError;
    }

    // kvalue of the NMVOC row as stored, read on a connection of its own.
    std::string StoredValue()
    {
        CMDaoDatabase db;
        std::string strError;
        EXPECT_TRUE(db.Open(m_dir.File("aux.db"), strError, CMDaoDatabase::OpenMode::ReadOnly)) << strError;
        CMDaoRecordset rs(db);
        rs.Open("SELECT kvalue FROM Koefs WHERE name = 'NMVOC'");
        // "none" marks a missing NMVOC row, distinct from any stored number.
        return rs.IsEOF() ? "none" : rs.GetFieldText(0);
    }

    TempDir m_dir;
    CMDaoDatabase m_db;
    ScriptedInteraction m_ui;
};

TEST_F(NmvocCoefficientTest, SaveStoresTheValueAndCancelRestoresTheOldOne)
{
    // The OTHER row checks that saving touches only the NMVOC row.
    OpenAux("INSERT INTO Koefs (name, kvalue) VALUES ('NMVOC', 0.6), ('OTHER', 2.5);");
    NmvocCoefficient coefficient(m_db, m_ui);
    ASSERT_TRUE(coefficient.Load());
    EXPECT_DOUBLE_EQ(coefficient.Value(), 0.6);

    coefficient.BeginEdit();
    EXPECT_TRUE(coefficient.IsEditing());
    coefficient.Cancel();  // typed 0.8, then Cancel: nothing written, the old value shown
    EXPECT_FALSE(coefficient.IsEditing());
    // FormatValue gives the shortest text, 0.6, while the stored column reads back as 0.600.
    EXPECT_EQ(NmvocCoefficient::FormatValue(coefficient.Value()), "0.6");
    EXPECT_EQ(StoredValue(), "0.600");

    coefficient.BeginEdit();
    ASSERT_TRUE(coefficient.Save(0.8));
    EXPECT_FALSE(coefficient.IsEditing());
    EXPECT_EQ(StoredValue(), "0.800");
    EXPECT_EQ(NmvocCoefficient::FormatValue(coefficient.Value()), "0.8");
    // A second object over the same connection loads the saved 0.8.
    NmvocCoefficient reread(m_db, m_ui);
    ASSERT_TRUE(reread.Load());
    EXPECT_DOUBLE_EQ(reread.Value(), 0.8);

    // The other coefficients stay as they were.
    CMDaoRecordset rs(m_db);
    rs.Open("SELECT kvalue FROM Koefs WHERE name = 'OTHER'");
    EXPECT_EQ(rs.GetFieldText(0), "2.500");
    EXPECT_TRUE(m_ui.m_messages.empty());
}

TEST_F(NmvocCoefficientTest, ValueIsStoredWithSixDecimals)
{
    OpenAux("INSERT INTO Koefs (name, kvalue) VALUES ('NMVOC', 0.6);");
    NmvocCoefficient coefficient(m_db, m_ui);
    coefficient.Load();
    coefficient.BeginEdit();
    // The seventh decimal, 7, rounds 0.123456 up to 0.123457.
    ASSERT_TRUE(coefficient.Save(0.12345678));
    EXPECT_EQ(StoredValue(), "0.123457");
}

TEST_F(NmvocCoefficientTest, OnlyAShareOfZeroToOneIsSaved)
{
    OpenAux("INSERT INTO Koefs (name, kvalue) VALUES ('NMVOC', 0.6);");
    const struct {
        double m_dValue;
        const char* m_pszStored;  // null: refused, 0.600 kept
    } cases[] = {{1.5, nullptr}, {1.01, nullptr}, {9.99, nullptr}, {1.0, "1.000"}, {0.0, "0.000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_dValue);
        m_ui.Clear();
        // A fresh object per case, loaded after the previous case reset the row to 0.6.
        NmvocCoefficient coefficient(m_db, m_ui);
        ASSERT_TRUE(coefficient.Load());
        coefficient.BeginEdit();
        EXPECT_EQ(coefficient.Save(c.m_dValue), c.m_pszStored != nullptr);
        if (c.m_pszStored != nullptr) {
            EXPECT_EQ(StoredValue(), c.m_pszStored);
            EXPECT_TRUE(m_ui.m_messages.empty());
            // Restores 0.6 so the next case starts from the same stored value.
            m_db.Execute("UPDATE Koefs SET kvalue = 0.6 WHERE name = 'NMVOC'");
            continue;
        }
        // A refused value leaves edit mode on and the table unchanged.
        EXPECT_TRUE(coefficient.IsEditing());
        EXPECT_EQ(StoredValue(), "0.600");
        ASSERT_EQ(m_ui.m_messages.size(), 1u);
        // The message quotes the refused value through FormatValue, for example 1.5.
        EXPECT_EQ(m_ui.m_messages[0].m_strText, "The carbon content of NMVOC must lie between 0 and 1: " +
                                                    NmvocCoefficient::FormatValue(c.m_dValue) + " was not saved.");
        EXPECT_EQ(m_ui.m_messages[0].m_icon, Icon::Exclamation);
    }
}

TEST_F(NmvocCoefficientTest, WithoutNmvocRowTheFieldShowsZeroAndSaveSaysNothingWasStored)
{
    OpenAux("");
    NmvocCoefficient coefficient(m_db, m_ui);
    // Load succeeds without the row and shows 0, with no message.
    ASSERT_TRUE(coefficient.Load());
    EXPECT_EQ(NmvocCoefficient::FormatValue(coefficient.Value()), "0");
    EXPECT_TRUE(m_ui.m_messages.empty());

    coefficient.BeginEdit();
    // Save does not insert the missing row: it refuses with a message, keeps editing and leaves no
    // transaction open.
    EXPECT_FALSE(coefficient.Save(0.8));
    EXPECT_TRUE(coefficient.IsEditing());
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText, "Table Koefs has no row NMVOC: the carbon content was not saved.");
    EXPECT_EQ(m_ui.m_messages[0].m_icon, Icon::Exclamation);
    EXPECT_EQ(StoredValue(), "none");
    EXPECT_FALSE(m_db.InTransaction());
}

TEST_F(NmvocCoefficientTest, MissingTableShowsTheErrorAndZero)
{
    // Dropping Koefs makes Load fail with a message naming the table, and the value falls back to
    // 0.
    OpenAux("DROP TABLE Koefs;");
    NmvocCoefficient coefficient(m_db, m_ui);
    EXPECT_FALSE(coefficient.Load());
    EXPECT_EQ(coefficient.Value(), 0.0);
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_NE(m_ui.m_messages[0].m_strText.find("Koefs"), std::string::npos) << m_ui.m_messages[0].m_strText;
    EXPECT_EQ(m_ui.m_messages[0].m_icon, Icon::Exclamation);
}

TEST_F(NmvocCoefficientTest, FailedWriteKeepsEditingAndTheValue)
{
    OpenAux("INSERT INTO Koefs (name, kvalue) VALUES ('NMVOC', 0.6);", CMDaoDatabase::OpenMode::ReadOnly);
    NmvocCoefficient coefficient(m_db, m_ui);
    ASSERT_TRUE(coefficient.Load());
    coefficient.BeginEdit();
    // The write fails on the read-only connection and the in-memory value stays 0.6, so Value
    // changes only after a stored save.
    EXPECT_FALSE(coefficient.Save(0.8));
    EXPECT_TRUE(coefficient.IsEditing());
    EXPECT_DOUBLE_EQ(coefficient.Value(), 0.6);
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_icon, Icon::Exclamation);
    EXPECT_FALSE(m_db.InTransaction());
    EXPECT_EQ(StoredValue(), "0.600");
    // Cancel after the failed save still shows the loaded 0.6.
    coefficient.Cancel();
    EXPECT_DOUBLE_EQ(coefficient.Value(), 0.6);
}

TEST_F(NmvocCoefficientTest, FieldTextIsANumberOrRefused)
{
    // Surrounding spaces and a leading point are accepted; an empty text, a lone point, a decimal
    // comma, nan and trailing characters are refused.
    const struct {
        const char* m_pszText;
        bool m_bNumber;
        double m_dValue;
    } cases[] = {
        {"0.8", true, 0.8}, {"1", true, 1.0}, {".5", true, 0.5}, {" 0.25 ", true, 0.25},
        {"", false, 0}, {".", false, 0}, {"1,5", false, 0}, {"nan", false, 0}, {"0.8x", false, 0},
    };
    for (const auto& c : cases) {
        // -1 is a sentinel; the output is checked only for accepted texts.
        double dValue = -1;
        EXPECT_EQ(NmvocCoefficient::ParseValue(c.m_pszText, dValue), c.m_bNumber) << c.m_pszText;
        if (c.m_bNumber) {
            EXPECT_DOUBLE_EQ(dValue, c.m_dValue) << c.m_pszText;
        }
    }
}

}  // namespace
