#pragma once

#include <functional>

#include <QPointer>
#include <QString>

#include "UserInteraction.h"

#include <QProgressBar>
class QProgressDialog;
class QWidget;

enum class YesNoCancel { Yes, No, Cancel };

// An interaction that can ask the Yes/No/Cancel question ("Save changes?").
class YesNoCancelQuestion {
public:
    virtual ~YesNoCancelQuestion() = default;
    virtual YesNoCancel AskYesNoCancel(const std::string& strText, const std::string& strCaption,
                                       UserInteraction::Icon icon) = 0;
};

// User interaction through Qt dialogs: message boxes with their icons, the Yes/No and
// Yes/Yes to All/No questions, file dialogs, a progress bar and the wait cursor.
// All functions are to be called from the user-interface thread.
class QtInteraction : public UserInteraction, public YesNoCancelQuestion {
public:
    // Dialogs are shown over pParent (null: over the active window).
    explicit QtInteraction(QWidget* pParent = nullptr);
    ~QtInteraction() override;

    using UserInteraction::ShowMessage;
    void ShowMessage(const std::string& strText, const std::string& strCaption, Icon icon) override;
    bool AskYesNo(const std::string& strText, const std::string& strCaption, Icon icon) override;
    Answer AskContinue(const std::string& strText, const std::string& strCaption) override;
    std::optional<std::string> ChooseOpenFile(const std::string& strTitle, const std::string& strFilter,
                                              const std::string& strDefaultExt) override;
    std::optional<std::string> ChooseSaveFile(const std::string& strTitle, const std::string& strFilter,
                                              const std::string& strDefaultExt) override;
    void SetProgressRange(int nLower, int nUpper) override;
    void SetProgressPos(int nPos) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    YesNoCancel AskYesNoCancel(const std::string& strText, const std::string& strCaption, Icon icon) override;
    // The progress bar that SetProgressRange/Pos drive (a form's control 1053); without one
    // a progress dialog is shown while progress runs.
    void SetProgressBar(QProgressBar* pBar) { m_pProgressBar = pBar; }
    void SetParent(QWidget* pParent) { m_pParent = pParent; }

    // A file filter "Text (*.txt)|*.txt|All (*.*)|*.*||" in Qt's form "Text (*.txt);;All (*.*)".
    static QString ToQtFilter(const std::string& strFilter);

    // Where the save chooser keeps the last folder used for each kind of file (its default
    // extension, "xml", "pdf", ...), for every interaction of the program: the program's
    // settings file. Without one the chooser starts where FileDialogFolder says.
    struct SaveFolderMemory {
        std::function<std::string(const std::string& strKind)> m_read;
        std::function<void(const std::string& strKind, const std::string& strFolder)> m_write;
    };
    static void SetSaveFolderMemory(SaveFolderMemory memory);
    // The folder the save chooser of that kind starts in.
    std::string SaveDialogFolder(const std::string& strKind) const;
    // The file dialog of the save chooser: title, start, Qt filter; the chosen path as typed,
    // empty for cancel. A Qt file dialog by default; tests may answer it instead.
    std::function<QString(const QString&, const QString&, const QString&)> m_saveDialog;

private:
    QWidget* DialogParent() const;

    QPointer<QWidget> m_pParent;
    QPointer<QProgressBar> m_pProgressBar;
    QProgressDialog* m_pProgressDialog = nullptr;
    int m_nProgressLower = 0;
    int m_nProgressUpper = 100;
    int m_nWaitDepth = 0;
};

// The Yes/No/Cancel question through whatever interaction a window was handed: one that
// can ask it does; any other one is asked Yes/No (No then stands for both No and Cancel).
YesNoCancel AskYesNoCancel(UserInteraction& ui, const std::string& strText,
                                          const std::string& strCaption, UserInteraction::Icon icon);
