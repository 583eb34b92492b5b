#include "QtInteraction.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>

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

QtInteraction::SaveFolderMemory& FolderMemory()
{
    static QtInteraction::SaveFolderMemory memory;
    return memory;
}

// The kind of file a default extension names: "xml" for "*.xml", ".XML" or "xml".
std::string KindOf(const std::string& strDefaultExt)
{
    QString strKind = Q(strDefaultExt).toLower();
    while (strKind.startsWith(QLatin1Char('*')) || strKind.startsWith(QLatin1Char('.')))
        strKind.remove(0, 1);
    return strKind.toStdString();
}

}  // namespace

QtInteraction::QtInteraction(QWidget* pParent) : m_pParent(pParent) {}

QtInteraction::~QtInteraction()
{
    delete m_pProgressDialog;
    while (m_nWaitDepth > 0)
        EndWaitCursor();
}

QWidget* QtInteraction::DialogParent() const
{
    if (m_pParent)
        return m_pParent;
    return QApplication::activeWindow();
}

void QtInteraction::ShowMessage(const std::string& strText, const std::string& strCaption, Icon icon)
{
    QMessageBox box(ToQtIcon(icon), Q(strCaption), Q(strText), QMessageBox::Ok, DialogParent());
    box.exec();
}

bool QtInteraction::AskYesNo(const std::string& strText, const std::string& strCaption, Icon icon)
{
    QMessageBox box(ToQtIcon(icon), Q(strCaption), Q(strText), QMessageBox::Yes | QMessageBox::No, DialogParent());
    return box.exec() == QMessageBox::Yes;
}

UserInteraction::Answer QtInteraction::AskContinue(const std::string& strText, const std::string& strCaption)
{
    QMessageBox box(QMessageBox::Question, Q(strCaption), Q(strText),
                    QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No, DialogParent());
    switch (box.exec()) {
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
    const QString strPath =
        QFileDialog::getOpenFileName(DialogParent(), Q(strTitle), Q(FileDialogFolder()), ToQtFilter(strFilter));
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
    if (m_saveDialog)
        chooser.m_dialog = m_saveDialog;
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
    m_nProgressLower = nLower;
    m_nProgressUpper = nUpper;
    if (m_pProgressBar) {
        m_pProgressBar->setRange(nLower, nUpper);
        m_pProgressBar->setValue(nLower);
        m_pProgressBar->repaint();
        return;
    }
    if (m_pProgressDialog == nullptr) {
        m_pProgressDialog = new QProgressDialog(DialogParent());
        m_pProgressDialog->setCancelButton(nullptr);
        m_pProgressDialog->setWindowModality(Qt::WindowModal);
        m_pProgressDialog->setMinimumDuration(0);
        m_pProgressDialog->setAutoClose(true);
        m_pProgressDialog->setAutoReset(true);
    }
    m_pProgressDialog->setRange(nLower, nUpper);
    m_pProgressDialog->setValue(nLower);
}

void QtInteraction::SetProgressPos(int nPos)
{
    if (m_pProgressBar) {
        m_pProgressBar->setValue(nPos);
        m_pProgressBar->repaint();
        return;
    }
    if (m_pProgressDialog != nullptr)
        m_pProgressDialog->setValue(nPos);  // closes itself at the upper end
}

void QtInteraction::BeginWaitCursor()
{
    ++m_nWaitDepth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtInteraction::EndWaitCursor()
{
    if (m_nWaitDepth == 0)
        return;
    --m_nWaitDepth;
    QApplication::restoreOverrideCursor();
}

YesNoCancel AskYesNoCancel(UserInteraction& ui, const std::string& strText, const std::string& strCaption,
                           UserInteraction::Icon icon)
{
    if (auto* pQuestion = dynamic_cast<YesNoCancelQuestion*>(&ui))
        return pQuestion->AskYesNoCancel(strText, strCaption, icon);
    return ui.AskYesNo(strText, strCaption, icon) ? YesNoCancel::Yes : YesNoCancel::No;
}
