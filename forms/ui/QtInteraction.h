#pragma once

#include <functional>

#include <QPointer>
#include <QString>

#include "UserInteraction.h"

#include <QElapsedTimer>
#include <QProgressBar>

class QDialog;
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
    // Outside work (BeginWork..EndWork) they move only the form's progress bar, if any.
    void SetProgressRange(int nLower, int nUpper) override;
    void SetProgressPos(int nPos) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    bool CancelRequested() const override { return m_bCancelRequested; }

    // Long work of pForm starts: once it sets a progress range, a progress window with a Cancel
    // button opens over the form, modal to the form's window while the work runs.
    void BeginWork(QWidget* pForm);
    // The work ended (or failed): its progress window closes. True when the user cancelled it.
    bool EndWork();
    // What the progress window's Cancel does: the work stops at its next row; until it ends,
    // its messages are left out and its questions answered No.
    void RequestCancel() { m_bCancelRequested = true; }
    // The open progress window, or null.
    QDialog* ProgressWindow() const;

    YesNoCancel AskYesNoCancel(const std::string& strText, const std::string& strCaption, Icon icon) override;
    // The progress bar that SetProgressRange/Pos drive (a form's control 1053).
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

protected:
    // Shows one message box with the QMessageBox::StandardButtons nButtons and returns the
    // button pressed (a QMessageBox::StandardButton).
    virtual int RunMessageBox(Icon icon, const std::string& strText, const std::string& strCaption, int nButtons);

private:
    QWidget* DialogParent() const;
    // Whether the user stopped the running work: its messages and questions stay unasked.
    bool Silenced() const { return m_nWorkDepth > 0 && m_bCancelRequested; }
    void OpenProgressWindow();
    void CloseProgressWindow();

    QPointer<QWidget> m_pParent;
    QPointer<QProgressBar> m_pProgressBar;
    QPointer<QWidget> m_pWorkForm;
    QPointer<QDialog> m_pProgressWindow;
    QPointer<QProgressBar> m_pWindowBar;
    QElapsedTimer m_sinceEvents;
    int m_nWorkDepth = 0;
    bool m_bCancelRequested = false;
    int m_nWaitDepth = 0;
};

// A form's long work, from construction to destruction (also when left by an exception): the
// progress window and Cancel of a QtInteraction; "Calculation was cancelled." is shown at the
// end when the user cancelled. With another interaction it does nothing.
class CMProgressWork {
public:
    CMProgressWork(UserInteraction& ui, QWidget* pForm);
    ~CMProgressWork();
    CMProgressWork(const CMProgressWork&) = delete;
    CMProgressWork& operator=(const CMProgressWork&) = delete;

    // Whether the user cancelled the work so far.
    bool Cancelled() const { return m_ui.CancelRequested(); }

private:
    UserInteraction& m_ui;
    QtInteraction* m_pQt;
};

// The Yes/No/Cancel question through whatever interaction a window was handed: one that
// can ask it does; any other one is asked Yes/No (No then stands for both No and Cancel).
YesNoCancel AskYesNoCancel(UserInteraction& ui, const std::string& strText,
                                          const std::string& strCaption, UserInteraction::Icon icon);
