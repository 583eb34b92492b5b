#pragma once

#include <optional>
#include <string>

// The caption of every message box that has no caption of its own.
inline constexpr const char* theApplicationTitle = "Kestrova";

// What engine code may ask of the user while it works: messages, questions, file choice,
// progress and the wait cursor. The windows implement it with dialogs; the command line
// and the tests with scripted answers (ScriptedInteraction).
class UserInteraction {
public:
    enum class Icon { None, Information, Exclamation, Stop, Question };
    enum class Answer { Yes, YesToAll, No };

    virtual ~UserInteraction() = default;

    virtual void ShowMessage(const std::string& strText, const std::string& strCaption, Icon icon) = 0;
    // Yes/No question; true for Yes.
    virtual bool AskYesNo(const std::string& strText, const std::string& strCaption, Icon icon) = 0;
    // The "Continue?" question with Yes, Yes to All and No.
    virtual Answer AskContinue(const std::string& strText, const std::string& strCaption) = 0;
    // File chooser; no value when the user cancels. strFilter uses the "Text (*.ext)|*.ext||" form.
    virtual std::optional<std::string> ChooseOpenFile(const std::string& strTitle, const std::string& strFilter,
                                                      const std::string& strDefaultExt) = 0;
    virtual std::optional<std::string> ChooseSaveFile(const std::string& strTitle, const std::string& strFilter,
                                                      const std::string& strDefaultExt) = 0;
    // The folder the next file chooser starts in (empty: the chooser's own choice).
    virtual void SetFileDialogFolder(const std::string& strFolder) { m_strFileDialogFolder = strFolder; }
    const std::string& FileDialogFolder() const { return m_strFileDialogFolder; }
    virtual void SetProgressRange(int nLower, int nUpper) = 0;
    virtual void SetProgressPos(int nPos) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // Whether the user asked the running work to stop (the Cancel of its progress window).
    // Work that reports progress asks at every row and then stops, failing, without output.
    virtual bool CancelRequested() const { return false; }

    // Shortcut for a message box with the application title as caption.
    void ShowMessage(const std::string& strText, Icon icon = Icon::None)
    {
        ShowMessage(strText, theApplicationTitle, icon);
    }

private:
    std::string m_strFileDialogFolder;
};

// What a calculation pass throws when it sees CancelRequested; the pass ends, failing.
struct WorkCancelled {};

// The words of the log and the window when the user stopped a calculation.
inline constexpr const char* theCancelledText = "Calculation was cancelled.";

// The "Continue?" question with Yes / Yes to All / No, asked only until the user chose Yes to
// All (bYesToAll remembers it); false for No.
bool AskContinueOnce(UserInteraction& ui, bool& bYesToAll, const std::string& strText);

// Shows the wait cursor for the lifetime of the object.
class CMWaitCursor {
public:
    explicit CMWaitCursor(UserInteraction& ui) : m_ui(ui) { m_ui.BeginWaitCursor(); }
    ~CMWaitCursor() { m_ui.EndWaitCursor(); }
    CMWaitCursor(const CMWaitCursor&) = delete;
    CMWaitCursor& operator=(const CMWaitCursor&) = delete;

private:
    UserInteraction& m_ui;
};
