/*
 * Tests how a file to save into is chosen, in two ways. QtInteraction::ChooseSaveFile runs the
 * real modal QFileDialog and QMessageBox, and SaveFileChooser gets its dialog, replace question
 * and message as lambdas. While ChooseSaveFile's modal loop runs, ModalScript polls on a timer for
 * a newly shown modal window and hands it to the next scripted step. The fixture writes an
 * existing out.xml into a temporary folder, points the file dialog at that folder, and stores the
 * per-kind folder memory in m_folders so tests can see what was remembered.
 */
#include <deque>
#include <functional>
#include <map>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include "InputFile.h"
#include "QtInteraction.h"
#include "SaveFileChooser.h"
#include "TestSupport.h"

namespace {

// Answers the modal dialogs of the program as a user would: each new modal window that shows
// is handed to the next step of the script.
class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;

    explicit ModalScript(std::deque<Step> steps) : m_steps(std::move(steps))
    {
        // The timer fires only while an event loop runs; the modal dialogs' own loops supply one.
        // As a member, the timer stops with the script, so the captured this stays valid.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(10);
    }
    bool Done() const { return m_steps.empty(); }

private:
    void Poll()
    {
        QWidget* pModal = QApplication::activeModalWidget();
        // A window already handled is skipped, so a dialog still open across several polls is
        // answered only once. A hidden window, or a script with no steps left, is ignored.
        if (pModal == nullptr || pModal == m_pLast || !pModal->isVisible() || m_steps.empty())
            return;
        // QPointer becomes null if the dialog is deleted, so a later dialog at the same address is
        // not taken for the old one.
        m_pLast = pModal;
        // The step leaves the queue before it runs, so Done() counts it as used even if its
        // assertion fails and returns early.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(pModal);
    }

    std::deque<Step> m_steps;
    QPointer<QWidget> m_pLast;
    QTimer m_timer;
};

// Types a name into the file dialog and accepts it; strFolder, when given, is where the dialog
// must have started.
ModalScript::Step TypeName(const QString& strName, const QString& strFolder = {})
{
    // Captured by value because the step runs long after TypeName returns.
    return [=](QWidget* pWidget) {
        auto* pDialog = qobject_cast<QFileDialog*>(pWidget);
        ASSERT_NE(pDialog, nullptr) << pWidget->metaObject()->className();
        if (!strFolder.isEmpty()) {
            // canonicalPath lets the comparison ignore symbolic links and path spelling.
            EXPECT_EQ(QDir(pDialog->directory()).canonicalPath(), QDir(strFolder).canonicalPath());
        }
        // Typed into the name field, then the Save button.
        auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(pName, nullptr);
        pName->setText(strName);
        // accept() is virtual, so QFileDialog's own accept runs and checks the typed name as the
        // Save button would.
        static_cast<QDialog*>(pDialog)->accept();
    };
}

ModalScript::Step CancelDialog()
{
    return [](QWidget* pWidget) {
        auto* pDialog = qobject_cast<QDialog*>(pWidget);
        ASSERT_NE(pDialog, nullptr);
        pDialog->reject();
    };
}

// Answers the message box, recording its text.
ModalScript::Step Answer(QMessageBox::StandardButton button, std::vector<std::string>& texts)
{
    // The step keeps a reference to texts, which must outlive the script.
    return [button, &texts](QWidget* pWidget) {
        auto* pBox = qobject_cast<QMessageBox*>(pWidget);
        ASSERT_NE(pBox, nullptr) << pWidget->metaObject()->className();
        texts.push_back(pBox->text().toStdString());
        // Checks that the box offers the button before clicking it.
        ASSERT_NE(pBox->button(button), nullptr);
        pBox->button(button)->click();
    };
}

class SaveChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // out.xml exists with content "old" so that choosing "out" raises the replace question.
        WriteFile(m_dir.File("out.xml"), "old");
        m_ui.SetFileDialogFolder(m_dir.Path());
        QtInteraction::SetSaveFolderMemory(
            {[this](const std::string& strKind) {
                 // A kind never saved gives an empty string, meaning no remembered folder.
                 const auto it = m_folders.find(strKind);
                 return it == m_folders.end() ? std::string() : it->second;
             },
             [this](const std::string& strKind, const std::string& strFolder) { m_folders[strKind] = strFolder; }});
    }
    // Clearing the memory keeps the lambdas that capture this from outliving the fixture.
    void TearDown() override { QtInteraction::SetSaveFolderMemory({}); }

    TempDir m_dir;
    QtInteraction m_ui;
    std::map<std::string, std::string> m_folders;
    std::vector<std::string> m_boxes;
};

// The real file dialog: "out" typed where out.xml exists is checked as out.xml, so the user
// is asked before it is replaced; No offers the dialog again.
TEST_F(SaveChooserTest, NameWithoutExtensionAsksBeforeReplacing)
{
    const QString strDir = QString::fromStdString(m_dir.Path());
    const std::string strTarget = m_dir.File("out.xml");
    {
        // The script types "out" in the starting folder, answers No to replacing out.xml, then
        // cancels the dialog when it is offered again.
        ModalScript script({TypeName("out", strDir), Answer(QMessageBox::No, m_boxes), CancelDialog()});
        EXPECT_EQ(m_ui.ChooseSaveFile("Save As", "XML Files (*.xml)|*.xml||", "*.xml"), std::nullopt);
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(m_boxes, std::vector<std::string>{strTarget + " already exists. Replace it?"});
    EXPECT_TRUE(m_folders.empty()) << "a cancelled choice remembers nothing";

    m_boxes.clear();
    {
        // Second round, with no folder check: Yes returns the path with .xml added.
        ModalScript script({TypeName("out"), Answer(QMessageBox::Yes, m_boxes)});
        EXPECT_EQ(m_ui.ChooseSaveFile("Save As", "XML Files (*.xml)|*.xml||", "*.xml"), strTarget);
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(ReadFile(strTarget), "old") << "choosing writes nothing";
}

// Each kind of file starts where the last of its kind was saved; other kinds where the caller
// says.
TEST_F(SaveChooserTest, RemembersTheLastFolderOfEachKind)
{
    TempDir other;
    const QString strOther = QString::fromStdString(other.Path());
    {
        // A full path typed into the name field saves elsewhere. Its folder is remembered under
        // the key "pdf", taken from the last argument.
        ModalScript script({TypeName(strOther + "/new.pdf")});
        EXPECT_EQ(m_ui.ChooseSaveFile("Export PDF", "PDF (*.pdf)|*.pdf||", "pdf"), other.File("new.pdf"));
    }
    EXPECT_EQ(QDir(QString::fromStdString(m_folders["pdf"])).canonicalPath(), QDir(strOther).canonicalPath());
    {
        // The next PDF choice starts in that folder, and a bare "again" gets .pdf added.
        ModalScript script({TypeName("again", strOther)});
        EXPECT_EQ(m_ui.ChooseSaveFile("Export PDF", "PDF (*.pdf)|*.pdf||", "pdf"), other.File("again.pdf"));
    }
    {
        // No HTML folder is remembered, so the dialog starts in the folder given to
        // SetFileDialogFolder.
        ModalScript script({TypeName("fresh", QString::fromStdString(m_dir.Path()))});
        EXPECT_EQ(m_ui.ChooseSaveFile("Save HTML report", "HTML files (*.html)|*.html||", "html"), m_dir.File("fresh.html"));
    }
}

// The checks on the whole name, with the dialog and the answers scripted.
TEST_F(SaveChooserTest, ChooserChecksTheNameWithItsExtension)
{
    const QString strDir = QString::fromStdString(m_dir.Path());
    WriteFile(m_dir.File("read.xml"), "");
    // While guard lives, read.xml counts as being read. The last case expects that choice to be
    // refused with a message naming read.xml.
    InputFileGuard guard(m_dir.File("read.xml"), "the inventory database");
    const struct {
        const char* m_pszCase;
        QStringList m_typed;         // what the dialog returns, one per showing; empty: cancel
        std::vector<bool> m_answers; // to the replace question
        const char* m_pszChosen;     // null: cancelled
        int m_nQuestions;
        int m_nMessages;
    } cases[] = {
        {"new name gets the extension", {"/new"}, {}, "/new.xml", 0, 0},
        {"own extension kept", {"/new.txt"}, {}, "/new.txt", 0, 0},
        {"existing file, Yes", {"/out"}, {true}, "/out.xml", 1, 0},
        {"existing file, No, then another", {"/out.xml", "/other"}, {false}, "/other.xml", 1, 0},
        {"a file being read is refused", {"/read", ""}, {}, nullptr, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszCase);
        // A fresh chooser and fresh copies of the scripted lists are made for each case, so no
        // case sees another's state.
        SaveFileChooser chooser;
        QStringList typed = c.m_typed;
        std::vector<bool> answers = c.m_answers;
        int nQuestions = 0;
        int nMessages = 0;
        chooser.m_dialog = [&](const QString&, const QString&, const QString&) -> QString {
            // Each showing takes the next typed name. An empty entry, or a list already used up,
            // returns an empty QString.
            if (typed.isEmpty())
                return {};
            const QString strTyped = typed.takeFirst();
            // The typed names start with '/' and are appended to the folder.
            return strTyped.isEmpty() ? QString() : strDir + strTyped;
        };
        chooser.m_askReplace = [&](const QString& strText) {
            ++nQuestions;
            EXPECT_TRUE(strText.endsWith(" already exists. Replace it?")) << strText.toStdString();
            // A missing answer counts as No.
            const bool bYes = !answers.empty() && answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return bYes;
        };
        chooser.m_showMessage = [&](const QString& strText) {
            ++nMessages;
            EXPECT_TRUE(strText.contains("read.xml")) << strText.toStdString();
        };
        const auto chosen = chooser.Choose("Save As", "XML (*.xml)", "*.xml", strDir);
        if (c.m_pszChosen == nullptr) {
            EXPECT_EQ(chosen, std::nullopt);
        } else {
            EXPECT_EQ(chosen, strDir + c.m_pszChosen);
        }
        EXPECT_EQ(nQuestions, c.m_nQuestions);
        EXPECT_EQ(nMessages, c.m_nMessages);
        // An empty list means every scripted name was used, so the dialog showed as often as the
        // case lists.
        EXPECT_TRUE(typed.isEmpty());
    }
}

}  // namespace
