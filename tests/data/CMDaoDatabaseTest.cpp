/*
 * Tests of CMDaoDatabase. The tests cover opening it, including failed opens reported through a
 * ScriptedInteraction that records each message instead of showing it. They also cover
 * transactions (nested ones among them), the row counts Execute returns, the exceptions a failing
 * statement raises, and the rollback HandleDaoException performs. Further tests cover read-only
 * connections and ReadSnapshot, which holds one state across commits of another connection and
 * turns transactions inside it into savepoints. The last test checks that WriteFileReplacing
 * refuses the path of a database that is open. Each test starts from t.db in its own temporary
 * folder, holding one Koefs row, NMVOC with 0.6.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "OutputFile.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Names are compared without regard to case (NOCASE) and are the primary key. So 'nmvoc'
        // finds NMVOC, and inserting 'nmvoc' collides with it, which the failing-statement test
        // relies on.
        CreateDatabase(m_dir.File("t.db"), "CREATE TABLE Koefs (name VARCHAR(20) COLLATE NOCASE PRIMARY KEY, kvalue DOUBLE);"
                                           "INSERT INTO Koefs VALUES ('NMVOC', 0.6);");
    }

    // The where text is pasted into the query as it is; the default "1" matches every row, so
    // Count(db) counts the whole table.
    long Count(CMDaoDatabase& db, const std::string& strWhere = "1")
    {
        CMDaoRecordset rs(db);
        rs.Open("SELECT name FROM Koefs WHERE " + strWhere);
        return rs.GetRecordCount();
    }

    TempDir m_dir;
    ScriptedInteraction m_ui;
};

TEST_F(DatabaseTest, OpenCloseAndIsOpen)
{
    CMDaoDatabase db;
    EXPECT_FALSE(db.IsOpen());
    ASSERT_TRUE(db.Open(m_dir.File("t.db"), m_ui));
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.Path(), m_dir.File("t.db"));
    EXPECT_TRUE(db.Close());
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(m_ui.m_messages.empty());
}

// Three paths that cannot be opened: a file that does not exist, 4096 bytes of 'x', and the
// temporary folder itself. Each must give exactly one message naming both the reason and the path,
// under the caption Kestrova and with no icon.
TEST_F(DatabaseTest, FailedOpenShowsWhyAndStaysClosed)
{
    WriteFile(m_dir.File("notes.txt"), std::string(4096, 'x'));
    struct Case {
        std::string m_strPath;
        const char* m_pszReason;
    };
    for (const Case& c : {Case{m_dir.File("missing.db"), "does not exist"},
                          Case{m_dir.File("notes.txt"), "not a database"},
                          Case{m_dir.Path(), "folder"}}) {
        m_ui.Clear();
        CMDaoDatabase db;
        EXPECT_FALSE(db.Open(c.m_strPath, m_ui)) << c.m_strPath;
        EXPECT_FALSE(db.IsOpen());
        ASSERT_EQ(m_ui.m_messages.size(), 1u);
        const auto& message = m_ui.m_messages[0];
        EXPECT_NE(message.m_strText.find(c.m_pszReason), std::string::npos) << message.m_strText;
        EXPECT_NE(message.m_strText.find(c.m_strPath), std::string::npos) << message.m_strText;
        EXPECT_EQ(message.m_strCaption, "Kestrova");
        EXPECT_EQ(message.m_icon, UserInteraction::Icon::None);
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("missing.db"))) << "a failed open must not create the file";
}

// Worked trace: inserting A and deleting NMVOC leaves one row, A, and rolling back leaves one row
// again, now NMVOC, which the lowercase 'nmvoc' still finds.
TEST_F(DatabaseTest, RollbackLeavesNothingAndCommitKeeps)
{
    CMDaoDatabase db;
    ASSERT_TRUE(db.Open(m_dir.File("t.db"), m_ui));
    db.BeginTrans();
    db.Execute("INSERT INTO Koefs VALUES ('A', 1)");
    db.Execute("DELETE FROM Koefs WHERE name = 'NMVOC'");
    EXPECT_EQ(Count(db), 1);
    db.RollbackTrans();
    EXPECT_EQ(Count(db), 1);
    EXPECT_EQ(Count(db, "name = 'nmvoc'"), 1);

    // The nested BeginTrans opens an inner step: its rollback drops only C, and the outer commit
    // keeps B. Reopening the file then shows NMVOC and B, two rows, with no transaction left open.
    db.BeginTrans();
    db.Execute("INSERT INTO Koefs VALUES ('B', 2)");
    db.BeginTrans();
    db.Execute("INSERT INTO Koefs VALUES ('C', 3)");
    db.RollbackTrans();  // the inner step only
    db.CommitTrans();
    EXPECT_FALSE(db.InTransaction());
    db.Close();

    ASSERT_TRUE(db.Open(m_dir.File("t.db"), m_ui));
    EXPECT_EQ(Count(db), 2);
    EXPECT_EQ(Count(db, "name = 'B'"), 1);
}

TEST_F(DatabaseTest, ExecuteCountsTheRowsItChanged)
{
    CMDaoDatabase db;
    ASSERT_TRUE(db.Open(m_dir.File("t.db"), m_ui));
    // Parameters bind in order. Updating name 'a' finds A through NOCASE and changes 1 row, while
    // 'none' changes 0.
    EXPECT_EQ(db.Execute("INSERT INTO Koefs VALUES (?, 1), (?, 2)", {std::string("A"), std::string("B")}), 2);
    EXPECT_EQ(db.Execute("UPDATE Koefs SET kvalue=? WHERE name=?", {3.0, std::string("a")}), 1);
    EXPECT_EQ(db.Execute("UPDATE Koefs SET kvalue=? WHERE name=?", {3.0, std::string("none")}), 0);
    // Statements that change no rows never report the count of an earlier one.
    EXPECT_EQ(db.Execute("DELETE FROM Koefs WHERE kvalue < 3"), 2);  // NMVOC and B
    EXPECT_EQ(db.Execute("CREATE TABLE Other (x INTEGER)"), 0);
    db.BeginTrans();
    EXPECT_EQ(db.Execute("DELETE FROM Koefs WHERE name=?", {std::string("missing")}), 0);
    db.RollbackTrans();
}

// The duplicate comes from case alone: 'nmvoc' meets NMVOC under NOCASE. The exception carries the
// engine's own text, and HandleDaoException, given the database, rolls back the open transaction.
// That undoes the insert of A too, leaving one row and one exclamation message.
TEST_F(DatabaseTest, FailingStatementRaisesTheEngineTextAndTheHandlerRollsBack)
{
    CMDaoDatabase db;
    ASSERT_TRUE(db.Open(m_dir.File("t.db"), m_ui));
    db.BeginTrans();
    db.Execute("INSERT INTO Koefs VALUES ('A', 1)");
    try {
        db.Execute("INSERT INTO Koefs VALUES ('nmvoc', 1)");
        FAIL() << "a duplicate key must raise";
    } catch (const CMDaoException& e) {
        EXPECT_NE(e.m_strMessage.find("UNIQUE constraint failed: Koefs.name"), std::string::npos) << e.m_strMessage;
        HandleDaoException(e, m_ui, &db);
    }
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Count(db), 1);
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Exclamation);
    EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Kestrova");

    EXPECT_THROW(db.Execute("UPDATE NoSuchTable SET x = 1"), CMDaoException);
    // Execute takes a single statement. A text holding two is refused as a whole, so neither
    // DELETE runs and the table keeps its row.
    EXPECT_THROW(db.Execute("DELETE FROM Koefs; DELETE FROM Koefs"), CMDaoException);
    EXPECT_EQ(Count(db), 1) << "a text of two statements runs neither";
}

TEST_F(DatabaseTest, ReadOnlyConnectionNeverWrites)
{
    CMDaoDatabase db;
    ASSERT_TRUE(db.Open(m_dir.File("t.db"), m_ui, CMDaoDatabase::OpenMode::ReadOnly));
    EXPECT_THROW(db.Execute("DELETE FROM Koefs"), CMDaoException);
    EXPECT_EQ(Count(db), 1);
}

// The writer switches the file to WAL so it can commit while the reader's snapshot is open. The
// reader, opened read-only, must keep seeing 0.6 through both commits. It only sees the latest
// value, 2.4, once the outer snapshot ends.
TEST_F(DatabaseTest, ASnapshotReadsOneStateWhateverAnotherProgramCommits)
{
    // Another program writes through its own connection; in WAL mode it may commit while the
    // snapshot is open (in rollback mode it would wait for it).
    CMDaoDatabase writer;
    ASSERT_TRUE(writer.Open(m_dir.File("t.db"), m_ui));
    writer.Execute("PRAGMA journal_mode=WAL");
    auto koef = [](CMDaoDatabase& db) {
        CMDaoRecordset rs(db);
        rs.Open("SELECT kvalue FROM Koefs WHERE name='NMVOC'");
        // dValue starts at 0, which no expectation here matches, so a read that fails to fill it
        // shows up as a failure rather than passing.
        double dValue = 0;
        rs.GetFieldDouble(0, dValue);
        return dValue;
    };

    CMDaoDatabase reader;
    ASSERT_TRUE(reader.Open(m_dir.File("t.db"), m_ui, CMDaoDatabase::OpenMode::ReadOnly));
    {
        const ReadSnapshot snapshot{&reader};
        EXPECT_EQ(koef(reader), 0.6);
        writer.Execute("UPDATE Koefs SET kvalue=1.2");
        EXPECT_EQ(koef(reader), 0.6) << "a commit of another connection shows inside the snapshot";
        {
            // Snapshots nest: the inner one ends without ending the outer one.
            const ReadSnapshot inner{&reader};
            writer.Execute("UPDATE Koefs SET kvalue=2.4");
        }
        EXPECT_EQ(koef(reader), 0.6);
    }
    EXPECT_EQ(koef(reader), 2.4);
}

// Inside a snapshot, BeginTrans, CommitTrans and RollbackTrans act as savepoints: a rollback drops
// the insert (1 row), a commit keeps it (2 rows). HandleDaoException then undoes only the DELETE
// of its own transaction. A second read-only connection sees 2 rows only after the snapshot ends,
// and after that a plain commit reaches it at once.
TEST_F(DatabaseTest, TransactionsInsideASnapshotAreSavepointsOfIt)
{
    CMDaoDatabase db;
    ASSERT_TRUE(db.Open(m_dir.File("t.db"), m_ui));
    {
        const ReadSnapshot snapshot{&db};
        db.BeginTrans();
        db.Execute("INSERT INTO Koefs VALUES ('CO2', 1)");
        db.RollbackTrans();
        EXPECT_EQ(Count(db), 1);
        db.BeginTrans();
        db.Execute("INSERT INTO Koefs VALUES ('CO2', 1)");
        db.CommitTrans();
        EXPECT_EQ(Count(db), 2);
        // A failure handled inside the snapshot rolls back its own transaction only.
        db.BeginTrans();
        db.Execute("DELETE FROM Koefs");
        HandleDaoException(CMDaoException("failure"), m_ui, &db);
        EXPECT_EQ(Count(db), 2);
        EXPECT_FALSE(db.InTransaction());
    }
    CMDaoDatabase other;
    ASSERT_TRUE(other.Open(m_dir.File("t.db"), m_ui, CMDaoDatabase::OpenMode::ReadOnly));
    EXPECT_EQ(Count(other), 2) << "what was committed inside the snapshot is stored when it ends";
    // Without a snapshot the transactions are the engine's own again.
    db.BeginTrans();
    db.Execute("DELETE FROM Koefs WHERE name='CO2'");
    db.CommitTrans();
    EXPECT_EQ(Count(other), 1);
}

// SetRole gives the text that WriteFileReplacing uses to explain the refusal. The database file
// stays readable and unchanged while it is open, and the same write succeeds once the database is
// closed.
TEST_F(DatabaseTest, AnOpenDatabaseIsNeverTheTargetOfAnOutputFile)
{
    CMDaoDatabase db;
    ASSERT_TRUE(db.Open(m_dir.File("t.db"), m_ui, CMDaoDatabase::OpenMode::ReadOnly));
    db.SetRole("the inventory database");
    std::string strError;
    EXPECT_FALSE(WriteFileReplacing(m_dir.File("t.db"), "calc CSV", strError));
    EXPECT_NE(strError.find("is the inventory database"), std::string::npos) << strError;
    EXPECT_EQ(Count(db), 1);
    db.Close();
    EXPECT_TRUE(WriteFileReplacing(m_dir.File("t.db"), "calc CSV", strError)) << strError;
}

}  // namespace
