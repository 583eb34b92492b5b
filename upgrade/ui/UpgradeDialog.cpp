/*
 * Keeps the chosen source and target in m_strSourcePath and m_strTargetPath, shows them in
 * read-only edits, and enables Convert only while both are set. Open Database takes a file only
 * after Upgrade::CheckSourceVersion accepts it. New Database hands the choice to SaveFileChooser
 * and proposes a name derived from the source. Choosing files, showing messages and asking yes/no
 * all go through three function members set up in the constructor, so they can be replaced. A
 * successful conversion clears both paths, so the next one needs both chosen again.
 */
#include "UpgradeDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "SaveFileChooser.h"
#include "UpgradeEngine.h"

namespace {

// Offers the Access (.mdb) and SQLite (.db) extensions, with "All Files" for sources named
// otherwise.
const char* const kSourceFilter = "Data Files (*.mdb *.db);;All Files (*)";
// The new database is always a SQLite file, whatever the source's format.
const char* const kTargetFilter = "SQLite Databases (*.db);;All Files (*)";

// Gives each button a name of the form "button_1000" to look it up by. With auto-default off, a
// focused button does not become the dialog's default button.
QPushButton* MakeButton(const QString& strText, int nId, QWidget* pParent)
{
    auto* pButton = new QPushButton(strText, pParent);
    pButton->setObjectName(QStringLiteral("button_%1").arg(nId));
    pButton->setAutoDefault(false);
    return pButton;
}

}  // namespace

UpgradeDialog::UpgradeDialog(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle("Ravelin");
    setObjectName("dialog_102");
    auto* pLayout = new QGridLayout(this);

    auto* pOpen = MakeButton("Open Database", 1000, this);
    m_pSourceEdit = new QLineEdit(this);
    m_pSourceEdit->setObjectName("edit_1002");
    m_pSourceEdit->setReadOnly(true);
    auto* pNew = MakeButton("New Database", 1003, this);
    m_pTargetEdit = new QLineEdit(this);
    m_pTargetEdit->setObjectName("edit_1004");
    m_pTargetEdit->setReadOnly(true);
    m_pConvertButton = MakeButton("Convert", 1001, this);
    // Refresh enables Convert once both paths are set.
    m_pConvertButton->setEnabled(false);
    auto* pOk = MakeButton("OK", 1, this);
    auto* pAbout = MakeButton("&About Ravelin...", 101, this);

    pLayout->addWidget(pOpen, 0, 0);
    pLayout->addWidget(m_pSourceEdit, 0, 1);
    pLayout->addWidget(pNew, 1, 0);
    pLayout->addWidget(m_pTargetEdit, 1, 1);
    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(pAbout);
    pButtons->addStretch();
    pButtons->addWidget(m_pConvertButton);
    pButtons->addWidget(pOk);
    pLayout->addLayout(pButtons, 2, 0, 1, 2);
    pLayout->setColumnMinimumWidth(1, 420);

    connect(pOpen, &QPushButton::clicked, this, &UpgradeDialog::OnOpenDatabase);
    connect(pNew, &QPushButton::clicked, this, &UpgradeDialog::OnNewDatabase);
    connect(m_pConvertButton, &QPushButton::clicked, this, &UpgradeDialog::OnConvert);
    // OK only closes the dialog; it converts nothing.
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(pAbout, &QPushButton::clicked, this, &UpgradeDialog::OnAbout);

    // With no proposal the chooser starts in the program's folder. The save dialog skips Qt's
    // overwrite question because SaveFileChooser asks through m_askYesNo. A cancel yields an empty
    // path, which becomes no value.
    m_chooseFile = [this](const QString& strTitle, const QString& strFilter, bool bSave,
                          const QString& strProposed) -> std::optional<QString> {
        const QString strDir = strProposed.isEmpty() ? QCoreApplication::applicationDirPath() : strProposed;
        const QString strPath = bSave ? QFileDialog::getSaveFileName(this, strTitle, strDir, strFilter, nullptr,
                                                                     QFileDialog::DontConfirmOverwrite)
                                      : QFileDialog::getOpenFileName(this, strTitle, strDir, strFilter);
        if (strPath.isEmpty())
            return std::nullopt;
        return strPath;
    };
    m_showMessage = [this](const QString& strText) { QMessageBox::information(this, "Ravelin", strText); };
    m_askYesNo = [this](const QString& strText) {
        // No is the default answer, so pressing Enter declines.
        return QMessageBox::question(this, "Ravelin", strText, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
}

void UpgradeDialog::OnOpenDatabase()
{
    const auto path = m_chooseFile("Open database", kSourceFilter, false, QString());
    if (!path)
        return;
    // The old source is cleared and shown as cleared before the check, so a rejected file leaves
    // no source and Convert disabled.
    m_strSourcePath.clear();
    Refresh();
    const auto result = Upgrade::CheckSourceVersion(path->toStdString());
    if (!result.m_bOk) {
        m_showMessage(QString::fromStdString(result.m_strMessage));
        return;
    }
    m_strSourcePath = *path;
    Refresh();
}

void UpgradeDialog::OnNewDatabase()
{
    SaveFileChooser chooser(this, QStringLiteral("Ravelin"));
    // Adapts m_chooseFile to the save chooser in save mode, with the start path as the proposal; a
    // cancel comes back as an empty string.
    chooser.m_dialog = [this](const QString& strTitle, const QString& strStart, const QString& strFilter) {
        return m_chooseFile(strTitle, strFilter, true, strStart).value_or(QString());
    };
    chooser.m_askReplace = m_askYesNo;
    chooser.m_showMessage = m_showMessage;
    // The proposal depends on the current source, so choosing the source first gives a name beside
    // it.
    const auto path = chooser.Choose("Open database", kTargetFilter, QStringLiteral("db"), DefaultTargetPath());
    if (!path)
        return;
    m_strTargetPath = *path;
    Refresh();
}

void UpgradeDialog::OnConvert()
{
    const auto result = Upgrade::Convert(m_strSourcePath.toStdString(), m_strTargetPath.toStdString());
    // On failure both paths stay set, so the user can retry.
    if (!result.m_bOk) {
        m_showMessage(QString::fromStdString(result.m_strMessage));
        return;
    }
    m_strSourcePath.clear();
    m_strTargetPath.clear();
    Refresh();
    m_showMessage(QString::fromStdString(result.m_strMessage));
}

void UpgradeDialog::OnAbout()
{
    QMessageBox::about(this, "About Ravelin", "Ravelin Version 1.0");
}

QString UpgradeDialog::DefaultTargetPath() const
{
    // Uses completeBaseName, which drops only the last suffix. For example, "/data/inv.2001.mdb"
    // gives "/data/inv.2001_v4.db", and with no source the proposal is "<program
    // folder>/inventory_v4.db".
    const QString strBase = m_strSourcePath.isEmpty() ? QCoreApplication::applicationDirPath() + "/inventory"
                                                      : QFileInfo(m_strSourcePath).path() + "/"
                                                            + QFileInfo(m_strSourcePath).completeBaseName();
    return strBase + "_v4.db";
}

void UpgradeDialog::Refresh()
{
    m_pSourceEdit->setText(m_strSourcePath);
    m_pTargetEdit->setText(m_strTargetPath);
    // The only place the edits and the Convert button are brought in line with the two paths.
    m_pConvertButton->setEnabled(!m_strSourcePath.isEmpty() && !m_strTargetPath.isEmpty());
}
