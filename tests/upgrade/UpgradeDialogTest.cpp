#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "UpgradeDialog.h"
#include "UpgradeFixture.h"

namespace {

int argc = 1;
char arg0[] = "upgrade_window_tests";
char* argv[] = {arg0, nullptr};

class UpgradeDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (QApplication::instance() == nullptr)
            new QApplication(argc, argv);
    }

    void SetUp() override
    {
        CreateDatabase(m_dir.File("v3.db"), InventorySchemaSql(3) + Version3Rows());
        CreateDatabase(m_dir.File("v4.db"), InventorySchemaSql(4) + "INSERT INTO Strings VALUES ('VR', 'DATABASE-V-4');");
        // Each chooser call takes the next scripted path; an empty one (or none left) cancels.
        m_dialog.SetFileChooser([this](const QString&, const QString&, bool) -> std::optional<QString> {
            const QString strChoice = m_choices.isEmpty() ? QString() : m_choices.takeFirst();
            if (strChoice.isEmpty())
                return std::nullopt;
            return strChoice;
        });
        m_dialog.SetMessageShower([this](const QString& strText) { m_messages.push_back(strText.toStdString()); });
    }

    void Click(int nId)
    {
        auto* pButton = m_dialog.findChild<QPushButton*>(QStringLiteral("button_%1").arg(nId));
        ASSERT_NE(pButton, nullptr);
        QTest::mouseClick(pButton, Qt::LeftButton);
    }
    bool ConvertEnabled() { return m_dialog.findChild<QPushButton*>("button_1001")->isEnabled(); }
    QString Field(const char* pszName) { return m_dialog.findChild<QLineEdit*>(pszName)->text(); }

    TempDir m_dir;
    UpgradeDialog m_dialog;
    QStringList m_choices;
    std::vector<std::string> m_messages;
};

TEST_F(UpgradeDialogTest, ConvertIsEnabledOnlyWithAnAcceptedSourceAndATarget)
{
    m_dialog.show();
    EXPECT_FALSE(ConvertEnabled());
    m_choices = {QString::fromStdString(m_dir.File("out.db"))};
    Click(1003);
    EXPECT_EQ(Field("edit_1004"), QString::fromStdString(m_dir.File("out.db")));
    EXPECT_FALSE(ConvertEnabled()) << "no source yet";

    m_choices = {QString::fromStdString(m_dir.File("v4.db"))};
    Click(1000);
    EXPECT_EQ(m_messages, std::vector<std::string>{"Only database version 3 can be converted."});
    EXPECT_EQ(Field("edit_1002"), "");
    EXPECT_FALSE(ConvertEnabled());

    m_choices = {QString()};  // cancel changes nothing
    Click(1000);
    EXPECT_FALSE(ConvertEnabled());

    m_choices = {QString::fromStdString(m_dir.File("v3.db"))};
    Click(1000);
    EXPECT_EQ(Field("edit_1002"), QString::fromStdString(m_dir.File("v3.db")));
    EXPECT_TRUE(ConvertEnabled());

    m_messages.clear();
    Click(1001);
    EXPECT_EQ(m_messages, std::vector<std::string>{"Conversion was successfull."});
    EXPECT_EQ(Field("edit_1002"), "");
    EXPECT_EQ(Field("edit_1004"), "");
    EXPECT_FALSE(ConvertEnabled());
    EXPECT_NE(ReadFile(m_dir.File("out.db")).find("DATABASE-V-4"), std::string::npos);
}

TEST_F(UpgradeDialogTest, FailedConversionKeepsThePathsAndConvertEnabled)
{
    m_choices = {QString::fromStdString(m_dir.File("v3.db")), QString::fromStdString(m_dir.File("no/dir/out.db"))};
    Click(1000);
    Click(1003);
    ASSERT_TRUE(ConvertEnabled());
    Click(1001);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("Cannot copy"), std::string::npos);
    EXPECT_TRUE(ConvertEnabled());
    EXPECT_EQ(Field("edit_1002"), QString::fromStdString(m_dir.File("v3.db")));
}

}  // namespace
