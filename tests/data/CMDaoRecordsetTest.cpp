/*
 * Tests of CMDaoRecordset, reading a table that has one column of each declared type. The declared
 * type of a column decides the kind of CMVariant GetFieldValue returns, and VariantToString
 * decides how each kind is written as text. The short reads ReadFieldText, GetFieldInt32 and
 * GetFieldDouble must agree with GetFieldValue wherever they answer. Further tests cover the
 * forward walk with IsEOF, MoveNext and GetRecordCount, and the fixed texts of the CMDaoException
 * each misuse raises. They also cover refusal of statements that change data, case-blind matching,
 * the len function and bound parameters.
 */
#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

namespace {

// A database with one column of each declared type the program meets.
class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rows are chosen for their edge cases. Row 1 holds a day number as its date and a
        // BIGINT beyond the int32 range. Row 2 holds a date written as ISO text and a whole number
        // in a DOUBLE column. Row 3 is NULL everywhere but id, and row 4 has a word in the DOUBLE
        // column amount. Act_area serves the case and len tests.
        CreateDatabase(m_dir.File("typed.db"), R"sql(
            CREATE TABLE Typed (
              id INTEGER, lev SMALLINT, amount DOUBLE, share FLOAT, day DATE, code VARCHAR(6) COLLATE NOCASE,
              flag BOOLEAN, price CURRENCY, big BIGINT);
            INSERT INTO Typed VALUES (1, 2, 1.5, 0.25, 36525, 'ab', 1, 12.5, 5000000000);
            INSERT INTO Typed VALUES (2, 0, 2, 1.5, '2004-03-05', 'CD', 0, 1, 1);
            INSERT INTO Typed VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
            INSERT INTO Typed VALUES (4, 1, 'not a number', 3, 1, '', 0, 0, 0);
            CREATE TABLE Act_area (snap_id VARCHAR(6) COLLATE NOCASE, uni_id INTEGER);
            INSERT INTO Act_area VALUES ('010101', 4), ('0101AB', 5);
        )sql");
        ASSERT_TRUE(m_db.Open(m_dir.File("typed.db"), m_ui));
    }

    // The texts of one row, column by column, as the program reads them.
    std::vector<std::string> RowTexts(int nId)
    {
        CMDaoRecordset rs(m_db);
        // Columns come in the order of the expected vectors, with id last. The id is bound as an
        // int32 parameter rather than pasted into the text.
        rs.Open("SELECT lev, amount, share, day, code, flag, price, big, id FROM Typed WHERE id = ?", {std::int32_t{nId}});
        std::vector<std::string> texts;
        for (int i = 0; i < rs.GetFieldCount(); ++i) {
            // The text starts as "?". A value that VariantToString does not write therefore shows
            // as "?", as flag and price do in the expectations below.
            std::string strText = "?";
            CMDaoRecordset::VariantToString(rs.GetFieldValue(i), strText);
            texts.push_back(strText);
        }
        rs.Close();
        return texts;
    }

    TempDir m_dir;
    ScriptedInteraction m_ui;
    CMDaoDatabase m_db;
};

TEST_F(RecordsetTest, DeclaredTypesGiveTheKindOfEachValue)
{
    // Formats follow the declared type, not the stored value. DOUBLE gets three decimals, so the
    // integer 2 of row 2 reads "2.000", FLOAT gets twelve, and BIGINT keeps all digits. Both the
    // day number 36525 and '2004-03-05' read as dates written day.month.two-digit year.
    EXPECT_EQ(RowTexts(1), (std::vector<std::string>{"2", "1.500", "0.250000000000", "31.12.99", "ab", "?", "?",
                                                     "5000000000", "1"}));
    EXPECT_EQ(RowTexts(2), (std::vector<std::string>{"0", "2.000", "1.500000000000", "05.03.04", "CD", "?", "?", "1", "2"}));
    // NULL writes an empty text, replacing the "?" in every column, flag and price included.
    EXPECT_EQ(RowTexts(3), (std::vector<std::string>{"", "", "", "", "", "", "", "", "3"}));
    // A text stored in a number column reaches the caller as it is, not as a silent 0.
    EXPECT_EQ(RowTexts(4)[1], "not a number");
}

// Each declared type maps to one kind: SMALLINT to int16, INTEGER to int32, DOUBLE to double,
// FLOAT to float, and DATE, BOOLEAN and CURRENCY to their CM types.
TEST_F(RecordsetTest, KindsOfValues)
{
    CMDaoRecordset rs(m_db);
    rs.Open("SELECT lev, id, amount, share, day, flag, price, count(*) AS n, 1.5 * 2 AS e FROM Typed WHERE id = 1");
    EXPECT_TRUE(std::holds_alternative<std::int16_t>(rs.GetFieldValue(0)));
    EXPECT_TRUE(std::holds_alternative<std::int32_t>(rs.GetFieldValue(1)));
    EXPECT_TRUE(std::holds_alternative<double>(rs.GetFieldValue(2)));
    EXPECT_TRUE(std::holds_alternative<float>(rs.GetFieldValue(3)));
    EXPECT_TRUE(std::holds_alternative<CMDate>(rs.GetFieldValue(4)));
    EXPECT_TRUE(std::holds_alternative<CMBoolean>(rs.GetFieldValue(5)));
    EXPECT_TRUE(std::holds_alternative<CMCurrency>(rs.GetFieldValue(6)));
    // Expression columns have no declared type and take the kind of their value.
    EXPECT_TRUE(std::holds_alternative<std::int32_t>(rs.GetFieldValue(7)));
    EXPECT_TRUE(std::holds_alternative<double>(rs.GetFieldValue(8)));
}

// The short roads give what GetFieldValue gives wherever they answer, and they answer for
// texts, NULLs, small integers and doubles; a date, a value out of its kind's range or a
// value of another kind goes the long road.
TEST_F(RecordsetTest, ShortReadsAgreeWithTheValues)
{
    CMDaoRecordset rs(m_db);
    rs.Open("SELECT lev, id, amount, share, day, code, flag, price, big, 'x' || code AS e, 2.5 AS r, 7 AS i FROM Typed ORDER BY id");
    // Per row, the columns the short roads answer: T text, N NULL, I integer, D double.
    const std::vector<std::string> answered = {"IIDxxTxxxTDI", "IIDxxTxxxTDI", "NINNNNNNNNDI", "IITxxTxxxTDI"};
    for (size_t nRow = 0; !rs.IsEOF(); rs.MoveNext(), ++nRow) {
        ASSERT_LT(nRow, answered.size());
        std::string strAnswered;
        for (int i = 0; i < rs.GetFieldCount(); ++i) {
            const CMVariant value = rs.GetFieldValue(i);
            std::string strText;
            CMDaoRecordset::VariantToString(value, strText);
            char c = 'x';
            std::string strRead = "left";
            int n = 0;
            double d = 0.0;
            // On Other, ReadFieldText must leave its output untouched ("left"). The loop then
            // tries the int32 read before the double one, and c stays 'x' when neither answers.
            switch (rs.ReadFieldText(i, strRead)) {
            case CMDaoRecordset::Stored::Null:
                c = 'N';
                EXPECT_TRUE(std::holds_alternative<CMNull>(value));
                EXPECT_EQ(strRead, "");
                break;
            case CMDaoRecordset::Stored::Text:
                c = 'T';
                EXPECT_EQ(strRead, std::get<std::string>(value));
                break;
            case CMDaoRecordset::Stored::Other:
                EXPECT_EQ(strRead, "left");
                if (rs.GetFieldInt32(i, n)) {
                    c = 'I';
                    EXPECT_EQ(std::to_string(n), strText);
                } else if (rs.GetFieldDouble(i, d)) {
                    c = 'D';
                    EXPECT_EQ(d, std::get<double>(value));
                }
                break;
            }
            strAnswered += c;
        }
        EXPECT_EQ(strAnswered, answered[nRow]) << "row " << nRow;
    }
}

TEST_F(RecordsetTest, WalksForwardWithExactCount)
{
    CMDaoRecordset rs(m_db);
    rs.Open("SELECT id FROM Typed ORDER BY id");
    // Four rows are counted before the walk. Counting again at the second row must still give 4,
    // and the ids that follow must continue from there.
    EXPECT_EQ(rs.GetRecordCount(), 4);
    std::vector<std::string> ids;
    while (!rs.IsEOF()) {
        ids.push_back(rs.GetFieldText(0));
        if (ids.size() == 2) {
            EXPECT_EQ(rs.GetRecordCount(), 4) << "counting must not move the position";
        }
        rs.MoveNext();
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "4"}));
    rs.Close();
}

TEST_F(RecordsetTest, EmptyResultIsAtEndAtOnce)
{
    CMDaoRecordset rs(m_db);
    rs.Open("SELECT id FROM Typed WHERE id > 100");
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.GetRecordCount(), 0);
    EXPECT_NO_THROW(rs.Close());
}

// The message of the exception a call raises, or "(none)".
template <class F>
std::string RaisedText(F&& call)
{
    // Only CMDaoException is caught; any other exception escapes and fails the test. A call that
    // raises nothing yields "(none)".
    try {
        call();
    } catch (const CMDaoException& e) {
        return e.m_strMessage;
    }
    return "(none)";
}

TEST_F(RecordsetTest, FailuresRaiseTheirTexts)
{
    CMDaoRecordset rs(m_db);
    rs.Open("SELECT id, code FROM Typed WHERE id = 1");
    // The row has two fields, so both 5 and -1 are out of range.
    EXPECT_EQ(RaisedText([&] { rs.GetFieldValue(5); }), "No such field.");
    EXPECT_EQ(RaisedText([&] { rs.GetFieldValue(-1); }), "No such field.");
    rs.MoveNext();
    ASSERT_TRUE(rs.IsEOF());
    // Once past the last row, reading a field, moving on, closing twice and asking IsEOF of a
    // closed recordset each raise their own fixed text.
    EXPECT_EQ(RaisedText([&] { rs.GetFieldValue(0); }), "No such field.");
    EXPECT_EQ(RaisedText([&] { rs.MoveNext(); }), "Error in recordset.");
    rs.Close();
    EXPECT_EQ(RaisedText([&] { rs.Close(); }), "Error closing recordset.");
    EXPECT_EQ(RaisedText([&] { rs.IsEOF(); }), "Error in recordset.");

    CMDaoRecordset bad(m_db);
    // A failed Open raises the engine's text, the syntax error or the missing table, and leaves
    // the recordset closed.
    const std::string strSyntax = RaisedText([&] { bad.Open("SELEC id FROM Typed"); });
    EXPECT_NE(strSyntax.find("syntax error"), std::string::npos) << strSyntax;
    EXPECT_EQ(RaisedText([&] { bad.Open("SELECT id FROM NoSuchTable"); }), "no such table: NoSuchTable");
    EXPECT_FALSE(bad.IsOpen());
}

TEST_F(RecordsetTest, RefusesStatementsThatChangeData)
{
    CMDaoRecordset rs(m_db);
    EXPECT_NE(RaisedText([&] { rs.Open("DELETE FROM Typed"); }), "(none)");
    // The last text of row 1 is its id, so "1" shows that the refused DELETE removed nothing.
    EXPECT_EQ(RowTexts(1).back(), "1");
}

TEST_F(RecordsetTest, NamesAndTextsMatchWithoutRegardToCase)
{
    CMDaoRecordset rs(m_db);
    // Table and column names differ in case from those created, and '0101ab' matches through the
    // NOCASE column. The value comes back as it is stored, "0101AB".
    rs.Open("SELECT SNAP_ID FROM Act_Area WHERE snap_id = '0101ab'");
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldText(0), "0101AB");
}

TEST_F(RecordsetTest, JetLengthFunction)
{
    CMDaoRecordset rs(m_db);
    // len counts characters: 'čaj' is three although its first letter takes two bytes in UTF-8.
    // len of NULL is NULL, written as an empty text, and len('') is 0.
    rs.Open("SELECT len(snap_id), len(NULL), len('čaj'), len('') FROM Act_area WHERE snap_id = '010101'");
    EXPECT_EQ(rs.GetFieldText(0), "6");
    EXPECT_EQ(rs.GetFieldText(1), "");
    EXPECT_EQ(rs.GetFieldText(2), "3") << "characters, not bytes";
    EXPECT_EQ(rs.GetFieldText(3), "0");

    CMDaoRecordset four(m_db);
    // Both snap_id values have six characters, so len works inside WHERE and counts 2.
    four.Open("SELECT count(*) FROM Act_area WHERE len(snap_id) = 6");
    EXPECT_EQ(four.GetFieldText(0), "2");
}

TEST_F(RecordsetTest, BoundParametersCarryQuotesUnchanged)
{
    // The quote travels inside the bound value, so no escaping is needed. The lowercase 'o'brien'
    // then finds the row through NOCASE.
    m_db.Execute("INSERT INTO Act_area (snap_id, uni_id) VALUES (?, ?)", {std::string("O'Brien"), std::int32_t{9}});
    CMDaoRecordset rs(m_db);
    rs.Open("SELECT uni_id FROM Act_area WHERE snap_id = ?", {std::string("o'brien")});
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldText(0), "9");
    EXPECT_NE(RaisedText([&] { rs.Open("SELECT uni_id FROM Act_area WHERE snap_id = ?"); }), "(none)")
        << "a missing parameter value must not silently read as NULL";
}

}  // namespace
