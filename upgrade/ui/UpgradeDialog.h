#pragma once

#include <functional>
#include <optional>

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// The upgrade program's only window: choose a version-3 database and the file of its
// version-4 copy, then convert.
class UpgradeDialog : public QDialog {
    Q_OBJECT
public:
    // A file chooser: title, filter, bSave, the file proposed (empty for none); no value when
    // the user cancels.
    using FileChooser = std::function<std::optional<QString>(const QString&, const QString&, bool, const QString&)>;
    // Shows a message box with the given text.
    using MessageShower = std::function<void(const QString&)>;
    // Asks a question with Yes and No; true for Yes.
    using QuestionAsker = std::function<bool(const QString&)>;

    explicit UpgradeDialog(QWidget* pParent = nullptr);

    // Replace the dialogs (tests answer them without a display).
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void SetMessageShower(MessageShower shower) { m_showMessage = std::move(shower); }
    void SetQuestionAsker(QuestionAsker asker) { m_askYesNo = std::move(asker); }

    void OnOpenDatabase();
    // New Database: the program's save chooser (".db" added to a name without extension, an
    // existing file replaced only when the user confirms).
    void OnNewDatabase();
    void OnConvert();
    void OnAbout();

    QString m_strSourcePath;
    QString m_strTargetPath;

    // The file proposed for the new database: the source's name with "_v4.db" in its folder.
    QString DefaultTargetPath() const;

private:
    void Refresh();

    QLineEdit* m_pSourceEdit;
    QLineEdit* m_pTargetEdit;
    QPushButton* m_pConvertButton;
    FileChooser m_chooseFile;
    MessageShower m_showMessage;
    QuestionAsker m_askYesNo;
};
