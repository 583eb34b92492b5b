/*
 * Lets the user pick a file to write through three replaceable callbacks: the constructor fills
 * them with Qt dialogs, and Choose loops over them until a name passes its checks or the user
 * cancels. Each pass runs the dialog, completes the name with the default extension, refuses a
 * file the program reads, and asks before replacing an existing file. Every refusal or "No"
 * reopens the dialog at the last name.
 */
#include "SaveFileChooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

#include "InputFile.h"

SaveFileChooser::SaveFileChooser(QWidget* pParent, const QString& strCaption)
{
    // QPointer turns null once the parent widget is destroyed, so later dialogs fall back to the
    // active window.
    QPointer<QWidget> pOwner = pParent;
    const auto parent = [pOwner]() -> QWidget* { return pOwner ? pOwner.data() : QApplication::activeWindow(); };
    m_dialog = [parent](const QString& strTitle, const QString& strStart, const QString& strFilter) {
        return QFileDialog::getSaveFileName(parent(), strTitle, strStart, strFilter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    m_askReplace = [parent, strCaption](const QString& strText) {
        return QMessageBox::question(parent(), strCaption, strText, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    m_showMessage = [parent, strCaption](const QString& strText) {
        QMessageBox::warning(parent(), strCaption, strText);
    };
}

QString SaveFileChooser::WithDefaultExtension(const QString& strPath, const QString& strDefaultExt)
{
    QString strExt = strDefaultExt;
    // Leading '*' and '.' are stripped, so "*.xml", ".xml" and "xml" all become "xml".
    while (strExt.startsWith(QLatin1Char('*')) || strExt.startsWith(QLatin1Char('.')))
        strExt.remove(0, 1);
    // Worked cases with "xml": "out" becomes "out.xml"; "out.csv", "dir/" and "" come back
    // unchanged.
    if (strExt.isEmpty() || strPath.isEmpty() || strPath.endsWith(QLatin1Char('/')) ||
        !QFileInfo(strPath).suffix().isEmpty())
        return strPath;
    return strPath + QLatin1Char('.') + strExt;
}

QString SaveFileChooser::ReplaceQuestion(const QString& strPath)
{
    return QStringLiteral("%1 already exists. Replace it?").arg(QDir::toNativeSeparators(strPath));
}

std::optional<QString> SaveFileChooser::Choose(const QString& strTitle, const QString& strFilter,
                                               const QString& strDefaultExt, const QString& strStart) const
{
    QString strFrom = strStart;
    for (;;) {
        const QString strTyped = m_dialog(strTitle, strFrom, strFilter);
        if (strTyped.isEmpty())
            return std::nullopt;
        // The whole name first: the checks below must see the file that will be written.
        const QString strPath = WithDefaultExtension(strTyped, strDefaultExt);
        // The next dialog opens at the completed name, so the user sees what was refused.
        strFrom = strPath;
        // A file the program is reading (the inventory, the auxiliary database, a template)
        // is never offered as the target: the user is told and chooses again.
        if (const auto strConflict = InputFileConflict(strPath.toStdString())) {
            m_showMessage(QString::fromStdString(*strConflict));
            continue;
        }
        const QFileInfo info(strPath);
        // isSymLink also catches a dangling link, for which exists() is false.
        if ((info.exists() || info.isSymLink()) && !m_askReplace(ReplaceQuestion(strPath)))
            continue;
        return strPath;
    }
}
