/*
 * Drives the upgrade dialog through its buttons. The file chooser, the message box and the yes/no
 * question are replaced by scripted lambdas, and the tests check the edit fields, whether Convert
 * is enabled and the files written. Widgets are found by names built from ids: 1000 chooses the
 * source, 1003 chooses the target, 1001 converts, and 1002 and 1004 are the source and target
 * fields. Each test fills m_choices and m_answers before the click that uses them up.
 */
#include <filesystem>
#include <fstream>

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "UpgradeDialog.h"
#include "UpgradeFixture.h"

namespace {

class UpgradeDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateDatabase(m_dir.File("v3.db"), InventorySchemaSql(3) + Version3Rows());
        // A version-4 schema with its version row, for the check that refuses anything but version
        // 3.
        CreateDatabase(m_dir.File("v4.db"), InventorySchemaSql(4) + "INSERT INTO Strings VALUES ('VR', 'DATABASE-V-4');");
        // Each chooser call takes the next scripted path; an empty one (or none left) cancels.
        m_dialog.SetFileChooser([this](const QString&, const QString& strFilter, bool,
                                       const QString& strProposed) -> std::optional<QString> {
            // Recorded before the answer is chosen, so a cancelled call still counts in m_asked.
            m_asked.push_back({strFilter, strProposed});
            const QString strChoice = m_choices.isEmpty() ? QString() : m_choices.takeFirst();
            if (strChoice.isEmpty())
                return std::nullopt;
            return strChoice;
        });
        m_dialog.SetMessageShower([this](const QString& strText) { m_messages.push_back(strText.toStdString()); });
        // Each question takes the next scripted answer; none left answers No.
        m_dialog.SetQuestionAsker([this](const QString& strText) {
            m_questions.push_back(strText.toStdString());
            const bool bYes = !m_answers.empty() && m_answers.front();
            if (!m_answers.empty())
                m_answers.erase(m_answers.begin());
            return bYes;
        });
    }

    void Click(int nId)
    {
        // Buttons are named button_<id>; a real mouse click runs the dialog's own handlers.
        auto* pButton = m_dialog.findChild<QPushButton*>(QStringLiteral("button_%1").arg(nId));
        ASSERT_NE(pButton, nullptr);
        QTest::mouseClick(pButton, Qt::LeftButton);
    }
    bool ConvertEnabled() { return m_dialog.findChild<QPushButton*>("button_1001")->isEnabled(); }
    QString Field(const char* pszName) { return m_dialog.findChild<QLineEdit*>(pszName)->text(); }

    TempDir m_dir;
    UpgradeDialog m_dialog;
    QStringList m_choices;
    // The filter and proposed file of every chooser call.
    std::vector<std::pair<QString, QString>> m_asked;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_questions;
    std::vector<bool> m_answers;
};

TEST_F(UpgradeDialogTest, ConvertIsEnabledOnlyWithAnAcceptedSourceAndATarget)
{
    m_dialog.show();
    EXPECT_FALSE(ConvertEnabled());
    // The target is chosen first to show that a target alone leaves converting disabled.
    m_choices = {QString::fromStdString(m_dir.File("out.db"))};
    Click(1003);
    EXPECT_EQ(Field("edit_1004"), QString::fromStdString(m_dir.File("out.db")));
    EXPECT_FALSE(ConvertEnabled()) << "no source yet";

    m_choices = {QString::fromStdString(m_dir.File("v4.db"))};
    Click(1000);
    EXPECT_EQ(m_messages, std::vector<std::string>{"Only database version 3 can be converted."});
    EXPECT_EQ(Field("edit_1002"), "");
    EXPECT_FALSE(ConvertEnabled());

    // An empty scripted path makes the chooser return nullopt, the same as pressing Cancel.
    m_choices = {QString()};  // cancel changes nothing
    Click(1000);
    EXPECT_FALSE(ConvertEnabled());

    m_choices = {QString::fromStdString(m_dir.File("v3.db"))};
    Click(1000);
    EXPECT_EQ(Field("edit_1002"), QString::fromStdString(m_dir.File("v3.db")));
    EXPECT_TRUE(ConvertEnabled());

    m_messages.clear();
    // After a success both fields are cleared, which disables Convert again, and the output file
    // is searched for the version-4 marker text.
    Click(1001);
    EXPECT_EQ(m_messages, std::vector<std::string>{"Conversion was successfull."});
    EXPECT_EQ(Field("edit_1002"), "");
    EXPECT_EQ(Field("edit_1004"), "");
    EXPECT_FALSE(ConvertEnabled());
    EXPECT_NE(ReadFile(m_dir.File("out.db")).find("DATABASE-V-4"), std::string::npos);
}

TEST_F(UpgradeDialogTest, FailedConversionKeepsThePathsAndConvertEnabled)
{
    // One list feeds both clicks: the first path goes to the source chooser and the second to the
    // target chooser. The target's folder does not exist, so the copy fails.
    m_choices = {QString::fromStdString(m_dir.File("v3.db")), QString::fromStdString(m_dir.File("no/dir/out.db"))};
    Click(1000);
    Click(1003);
    ASSERT_TRUE(ConvertEnabled());
    Click(1001);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("Cannot copy"), std::string::npos);
    // After the failure the selections stay, so Convert can be pressed again without choosing
    // anew.
    EXPECT_TRUE(ConvertEnabled());
    EXPECT_EQ(Field("edit_1002"), QString::fromStdString(m_dir.File("v3.db")));
}

// A name typed without extension is checked with ".db" added: an existing database is replaced
// only when the user says so, No offers the chooser again.
TEST_F(UpgradeDialogTest, NewDatabaseAsksBeforeReplacingAnExistingFile)
{
    const std::string strExisting = m_dir.File("taken.db");
    WriteFile(strExisting, "keep me");
    const QString strTyped = QString::fromStdString(m_dir.File("taken"));

    // The typed name without extension is checked as taken.db, which exists. The answer No reopens
    // the chooser on that file, where the empty second choice cancels.
    m_choices = {strTyped, QString()};  // No, then cancel
    m_answers = {false};
    Click(1003);
    EXPECT_EQ(m_questions, std::vector<std::string>{strExisting + " already exists. Replace it?"});
    ASSERT_EQ(m_asked.size(), 2u);
    // The reopened chooser proposes the full existing path, extension included.
    EXPECT_EQ(m_asked[1].second, QString::fromStdString(strExisting)) << "the chooser opens again on the file";
    EXPECT_EQ(Field("edit_1004"), "");

    m_questions.clear();
    m_choices = {strTyped};
    m_answers = {true};
    Click(1003);
    EXPECT_EQ(m_questions.size(), 1u);
    // Yes only fills the target field; the file's content stays until a conversion, as the last
    // check of this test shows.
    EXPECT_EQ(Field("edit_1004"), QString::fromStdString(strExisting));

    // A new name is taken with its extension and without a question.
    m_questions.clear();
    m_choices = {QString::fromStdString(m_dir.File("fresh"))};
    Click(1003);
    EXPECT_TRUE(m_questions.empty());
    EXPECT_EQ(Field("edit_1004"), QString::fromStdString(m_dir.File("fresh.db")));
    EXPECT_EQ(ReadFile(strExisting), "keep me");
}

}  // namespace

TEST_F(UpgradeDialogTest, AnAccessSourceIsConvertedIntoAProposedSqliteFile)
{
    const std::string strSource = m_dir.File("demo_inventory_v3.mdb");
    // The shared .mdb fixture is copied so that the test works only on its own file.
    std::filesystem::copy_file(std::string(KESTROVA_FIXTURE_DIR) + "/jet/demo_inventory_v3.mdb", strSource);
    m_dialog.show();
    m_choices = {QString::fromStdString(strSource)};
    Click(1000);
    ASSERT_EQ(Field("edit_1002"), QString::fromStdString(strSource)) << (m_messages.empty() ? "" : m_messages[0]);
    ASSERT_EQ(m_asked.size(), 1u);
    // The source chooser's filter includes *.mdb files.
    EXPECT_TRUE(m_asked[0].first.contains("*.mdb")) << m_asked[0].first.toStdString();

    // The expected proposal is the source's base name with _v4 and a .db extension; the chooser
    // call below checks it.
    const QString strProposed = QString::fromStdString(m_dir.File("demo_inventory_v3_v4.db"));
    m_choices = {strProposed};
    Click(1003);
    ASSERT_EQ(m_asked.size(), 2u);
    EXPECT_TRUE(m_asked[1].first.startsWith("SQLite Databases (*.db)")) << m_asked[1].first.toStdString();
    EXPECT_EQ(m_asked[1].second, strProposed);

    Click(1001);
    EXPECT_EQ(m_messages, std::vector<std::string>{"Conversion was successfull."});
    EXPECT_EQ(Field("edit_1002"), "");
    EXPECT_FALSE(ConvertEnabled());
    char header[16] = {};
    // Reads the first 16 bytes; a SQLite file starts with the 15 characters "SQLite format 3"
    // followed by a zero byte.
    std::ifstream(strProposed.toStdString(), std::ios::binary).read(header, sizeof header);
    EXPECT_EQ(std::string(header, 15), "SQLite format 3");
}
