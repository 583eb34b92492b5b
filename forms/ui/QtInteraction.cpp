/*
 * Carries out UserInteraction with Qt message boxes and file dialogs, and adds a progress window
 * for long work. A work is bracketed by BeginWork and EndWork, which CMProgressWork pairs.
 * m_nWorkDepth counts the calls, so nested works share the outer one. The first SetProgressRange
 * inside a work opens a window-modal WorkProgressWindow. SetProgressPos then moves its bar and
 * lets events run every 40 ms, so Cancel can be heard. Cancel sets m_bCancelRequested, which
 * silences messages and questions until the outermost EndWork closes the window and reports the
 * cancel. Save dialogs remember a folder per file kind through one process-wide SaveFolderMemory.
 */
#include "QtInteraction.h"

#include <exception>
#include <functional>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "SaveFileChooser.h"

namespace {

QMessageBox::Icon ToQtIcon(UserInteraction::Icon icon)
{
    switch (icon) {
    case UserInteraction::Icon::Information:
        return QMessageBox::Information;
    case UserInteraction::Icon::Exclamation:
        return QMessageBox::Warning;
    case UserInteraction::Icon::Stop:
        return QMessageBox::Critical;
    case UserInteraction::Icon::Question:
        return QMessageBox::Question;
    case UserInteraction::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QString Q(const std::string& strText)
{
    return QString::fromStdString(strText);
}

// How often a running work lets the windows repaint and hears its Cancel.
constexpr int kEventIntervalMs = 40;

// The progress window of a work: Cancel, Escape and the close box ask the work to stop; the
// window stays until the work has ended.
class WorkProgressWindow : public QDialog {
public:
    // The window hints leave a title and a close box but no minimise or maximise button. QDialog
    // sends both the close box and Escape to reject().
    WorkProgressWindow(QWidget* pParent, std::function<void()> onCancel)
        : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
          m_onCancel(std::move(onCancel))
    {
        setObjectName(QStringLiteral("progress_window"));
        auto* pLayout = new QVBoxLayout(this);
        m_pLabel = new QLabel(QStringLiteral("Calculating..."), this);
        pLayout->addWidget(m_pLabel);
        m_pBar = new QProgressBar(this);
        m_pBar->setObjectName(QStringLiteral("progress_bar"));
        m_pBar->setMinimumWidth(320);
        pLayout->addWidget(m_pBar);
        auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
        m_pCancel = pButtons->button(QDialogButtonBox::Cancel);
        m_pCancel->setObjectName(QStringLiteral("progress_cancel"));
        // The Cancel button also goes through reject(), so all three ways of stopping behave the
        // same.
        connect(pButtons, &QDialogButtonBox::rejected, this, &WorkProgressWindow::reject);
        pLayout->addWidget(pButtons);
    }

    QProgressBar* Bar() const { return m_pBar; }

    // This overrides QDialog::reject without calling the base, so the dialog never hides itself.
    // It only disables Cancel, relabels the window and tells the owner, and the owner deletes it
    // in CloseProgressWindow.
    void reject() override
    {
        m_pCancel->setEnabled(false);
        m_pLabel->setText(QStringLiteral("Cancelling..."));
        m_onCancel();
    }

private:
    std::function<void()> m_onCancel;
    QLabel* m_pLabel = nullptr;
    QProgressBar* m_pBar = nullptr;
    QPushButton* m_pCancel = nullptr;
};

// One memory for the whole process, shared by every QtInteraction. SetSaveFolderMemory replaces it
// as a whole.
QtInteraction::SaveFolderMemory& FolderMemory()
{
    static QtInteraction::SaveFolderMemory memory;
    return memory;
}

// The kind of file a default extension names: "xml" for "*.xml", ".XML" or "xml".
std::string KindOf(const std::string& strDefaultExt)
{
    // "*.XML" lowers to "*.xml", then loses '*' and '.', giving "xml". An empty extension gives an
    // empty kind, which turns the folder memory off in SaveDialogFolder and ChooseSaveFile.
    QString strKind = Q(strDefaultExt).toLower();
    while (strKind.startsWith(QLatin1Char('*')) || strKind.startsWith(QLatin1Char('.')))
        strKind.remove(0, 1);
    return strKind.toStdString();
}

}  // namespace

QtInteraction::QtInteraction(QWidget* pParent) : m_pParent(pParent) {}

// Closes a window left open and undoes each pending wait cursor, so the application's
// override-cursor stack is not left pushed.
QtInteraction::~QtInteraction()
{
    CloseProgressWindow();
    while (m_nWaitDepth > 0)
        EndWaitCursor();
}

// m_pParent is a QPointer, so a deleted parent reads as null and the active window is used
// instead. With no active window the dialog has no parent.
QWidget* QtInteraction::DialogParent() const
{
    if (m_pParent)
        return m_pParent;
    return QApplication::activeWindow();
}

void QtInteraction::ShowMessage(const std::string& strText, const std::string& strCaption, Icon icon)
{
    if (Silenced())
        return;
    RunMessageBox(icon, strText, strCaption, QMessageBox::Ok);
}

int QtInteraction::RunMessageBox(Icon icon, const std::string& strText, const std::string& strCaption, int nButtons)
{
    // nButtons is turned back into Qt's button flags. exec() returns the StandardButton value,
    // which callers compare with QMessageBox constants.
    QMessageBox box(ToQtIcon(icon), Q(strCaption), Q(strText), QMessageBox::StandardButtons(nButtons), DialogParent());
    return box.exec();
}

bool QtInteraction::AskYesNo(const std::string& strText, const std::string& strCaption, Icon icon)
{
    // Once the work is cancelled, the answer is No without asking.
    if (Silenced())
        return false;
    return RunMessageBox(icon, strText, strCaption, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

UserInteraction::Answer QtInteraction::AskContinue(const std::string& strText, const std::string& strCaption)
{
    if (Silenced())
        return Answer::No;
    // Any other result, including a closed box, counts as No.
    switch (RunMessageBox(Icon::Question, strText, strCaption, QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::YesToAll:
        return Answer::YesToAll;
    default:
        return Answer::No;
    }
}

YesNoCancel QtInteraction::AskYesNoCancel(const std::string& strText, const std::string& strCaption,
                                                         Icon icon)
{
    // Unlike the other questions, this one is not silenced by Cancel. Every result other than Yes
    // or No, such as Escape, becomes Cancel.
    QMessageBox box(ToQtIcon(icon), Q(strCaption), Q(strText),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, DialogParent());
    switch (box.exec()) {
    case QMessageBox::Yes:
        return YesNoCancel::Yes;
    case QMessageBox::No:
        return YesNoCancel::No;
    default:
        return YesNoCancel::Cancel;
    }
}

QString QtInteraction::ToQtFilter(const std::string& strFilter)
{
    // Pieces are read in pairs of description and patterns. The empty pair from the closing "||"
    // ends the walk, and a trailing lone piece is dropped. "Text|*.txt;*.log||" gives "Text (*.txt
    // *.log)".
    const QStringList parts = Q(strFilter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString strDescription = parts[i];
        const QString strPatterns = parts[i + 1];
        if (strDescription.isEmpty() && strPatterns.isEmpty())
            break;
        // Qt takes the patterns from the parentheses; add them when the description lacks them.
        QString strPatternList = strPatterns;
        strPatternList.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already has parentheses is kept as it is, and its pattern column is
        // ignored.
        if (strDescription.contains(QLatin1Char('(')))
            filters << strDescription;
        else
            filters << QStringLiteral("%1 (%2)").arg(strDescription, strPatternList);
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<std::string> QtInteraction::ChooseOpenFile(const std::string& strTitle, const std::string& strFilter,
                                                         const std::string&)
{
    // The default extension is unused here. The dialog starts in FileDialogFolder(), not in the
    // per-kind save memory.
    const QString strPath =
        QFileDialog::getOpenFileName(DialogParent(), Q(strTitle), Q(FileDialogFolder()), ToQtFilter(strFilter));
    // An empty path means the user cancelled the dialog.
    if (strPath.isEmpty())
        return std::nullopt;
    return strPath.toStdString();
}

void QtInteraction::SetSaveFolderMemory(SaveFolderMemory memory)
{
    FolderMemory() = std::move(memory);
}

std::string QtInteraction::SaveDialogFolder(const std::string& strKind) const
{
    const SaveFolderMemory& memory = FolderMemory();
    // A remembered folder is used only if it still exists as a directory. Otherwise, or with no
    // reader or an empty kind, FileDialogFolder() decides.
    if (memory.m_read && !strKind.empty()) {
        const std::string strFolder = memory.m_read(strKind);
        if (!strFolder.empty() && QFileInfo(Q(strFolder)).isDir())
            return strFolder;
    }
    return FileDialogFolder();
}

std::optional<std::string> QtInteraction::ChooseSaveFile(const std::string& strTitle, const std::string& strFilter,
                                                         const std::string& strDefaultExt)
{
    SaveFileChooser chooser(DialogParent(), Q(theApplicationTitle));
    // When set, m_saveDialog answers in place of the Qt file dialog.
    if (m_saveDialog)
        chooser.m_dialog = m_saveDialog;
    // The replace question and the notes go through this interaction, so they too are silenced
    // after a Cancel.
    chooser.m_askReplace = [this](const QString& strText) {
        return AskYesNo(strText.toStdString(), theApplicationTitle, Icon::Question);
    };
    chooser.m_showMessage = [this](const QString& strText) { ShowMessage(strText.toStdString(), Icon::Exclamation); };
    const std::string strKind = KindOf(strDefaultExt);
    const auto path = chooser.Choose(Q(strTitle), ToQtFilter(strFilter), Q(strDefaultExt), Q(SaveDialogFolder(strKind)));
    if (!path)
        return std::nullopt;
    const SaveFolderMemory& memory = FolderMemory();
    if (memory.m_write && !strKind.empty())
        memory.m_write(strKind, QFileInfo(*path).absolutePath().toStdString());
    return path->toStdString();
}

void QtInteraction::SetProgressRange(int nLower, int nUpper)
{
    // The form's own bar moves whether or not a work is running. repaint() paints it immediately
    // instead of waiting for the event loop.
    if (m_pProgressBar) {
        m_pProgressBar->setRange(nLower, nUpper);
        m_pProgressBar->setValue(nLower);
        m_pProgressBar->repaint();
    }
    // Only work a form announced gets a window; progress of anything else is not shown apart.
    if (m_nWorkDepth == 0)
        return;
    // The first range set during a work opens the window, and later ranges reuse it.
    if (m_pProgressWindow.isNull())
        OpenProgressWindow();
    // An upper bound below the lower one is raised to it, so a range of (10, 5) becomes 10..10 in
    // the window. The form's bar takes the values as given.
    m_pWindowBar->setRange(nLower, std::max(nLower, nUpper));
    m_pWindowBar->setValue(nLower);
}

void QtInteraction::SetProgressPos(int nPos)
{
    if (m_pProgressBar) {
        m_pProgressBar->setValue(nPos);
        m_pProgressBar->repaint();
    }
    if (m_pProgressWindow.isNull())
        return;
    m_pWindowBar->setValue(nPos);
    // Events run on the first step and then at most once per kEventIntervalMs, so a long loop is
    // not slowed by running them on every row.
    if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= kEventIntervalMs) {
        // The window repaints and its Cancel is heard; the rest of its form's window is blocked.
        QApplication::processEvents();
        m_sinceEvents.start();
    }
}

void QtInteraction::BeginWork(QWidget* pForm)
{
    // Only the outermost BeginWork records the form and clears an earlier Cancel, while nested
    // calls just count. With Begin, Begin, End, End, only the second End closes the window.
    if (m_nWorkDepth++ > 0)
        return;
    m_pWorkForm = pForm;
    m_bCancelRequested = false;
}

bool QtInteraction::EndWork()
{
    // An EndWork without a matching BeginWork is ignored and returns false.
    if (m_nWorkDepth == 0 || --m_nWorkDepth > 0)
        return false;
    CloseProgressWindow();
    m_pWorkForm = nullptr;
    // The flag is read and then cleared, so CancelRequested() is false after the work and the next
    // work starts uncancelled.
    const bool bCancelled = m_bCancelRequested;
    m_bCancelRequested = false;
    return bCancelled;
}

QDialog* QtInteraction::ProgressWindow() const
{
    return m_pProgressWindow.data();
}

void QtInteraction::OpenProgressWindow()
{
    // The window goes over the working form. If that form was never given or has been deleted, it
    // goes over the dialog parent.
    QWidget* pForm = m_pWorkForm ? m_pWorkForm.data() : DialogParent();
    // The callback captures this. The destructor deletes the window through CloseProgressWindow,
    // so the window does not outlive the interaction.
    auto* pWindow = new WorkProgressWindow(pForm, [this] { RequestCancel(); });
    QString strTitle = pForm != nullptr ? pForm->windowTitle() : QString();
    if (strTitle.isEmpty())
        strTitle = QString::fromLatin1(theApplicationTitle);
    pWindow->setWindowTitle(strTitle);
    pWindow->setWindowModality(Qt::WindowModal);
    pWindow->adjustSize();
    // The window is centred on the form only when the form is shown. Otherwise Qt places it.
    if (pForm != nullptr && pForm->isVisible()) {
        const QPoint centre = pForm->mapToGlobal(pForm->rect().center());
        pWindow->move(centre - QPoint(pWindow->width() / 2, pWindow->height() / 2));
    }
    m_pProgressWindow = pWindow;
    m_pWindowBar = pWindow->Bar();
    // Over the window the pointer shows that the program works but takes the Cancel click.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    pWindow->show();
    // One round of events lets the window appear before the work's first row. The interval timer
    // then starts from here.
    QApplication::processEvents();
    m_sinceEvents.start();
}

void QtInteraction::CloseProgressWindow()
{
    if (m_pProgressWindow.isNull())
        return;
    // Deleting through the QPointer makes it null, which the isNull checks in this class rely on.
    delete m_pProgressWindow.data();
    m_pWindowBar = nullptr;
    QApplication::restoreOverrideCursor();
}

void QtInteraction::BeginWaitCursor()
{
    // The depth lets the destructor undo each pending wait. Qt itself keeps a stack of override
    // cursors.
    ++m_nWaitDepth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtInteraction::EndWaitCursor()
{
    // An unmatched End is ignored, so it never pops a cursor pushed elsewhere, such as the
    // progress window's busy cursor.
    if (m_nWaitDepth == 0)
        return;
    --m_nWaitDepth;
    QApplication::restoreOverrideCursor();
}

YesNoCancel AskYesNoCancel(UserInteraction& ui, const std::string& strText, const std::string& strCaption,
                           UserInteraction::Icon icon)
{
    // Any interaction that also derives from YesNoCancelQuestion asks the real three-way question.
    if (auto* pQuestion = dynamic_cast<YesNoCancelQuestion*>(&ui))
        return pQuestion->AskYesNoCancel(strText, strCaption, icon);
    return ui.AskYesNo(strText, strCaption, icon) ? YesNoCancel::Yes : YesNoCancel::No;
}

CMProgressWork::CMProgressWork(UserInteraction& ui, QWidget* pForm)
    : m_ui(ui), m_pQt(dynamic_cast<QtInteraction*>(&ui))
{
    if (m_pQt != nullptr)
        m_pQt->BeginWork(pForm);
}

CMProgressWork::~CMProgressWork()
{
    // Only the destruction that ends the outermost work, with Cancel pressed, goes on to the
    // message. By then the depth is zero, so ShowMessage is no longer silenced.
    if (m_pQt == nullptr || !m_pQt->EndWork())
        return;
    // Not while an exception leaves the work: the guard of escaped failures speaks then.
    if (std::uncaught_exceptions() == 0)
        m_ui.ShowMessage(theCancelledText, theApplicationTitle, UserInteraction::Icon::Information);
}
