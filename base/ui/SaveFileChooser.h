#pragma once

#include <functional>
#include <optional>

#include <QString>

class QWidget;

// The one chooser of a file to write, shared by both programs: the file dialog, then the
// default extension added to a name typed without one, then the checks on that full name. A
// file some job of the program reads is refused (the user is told and chooses again); an
// existing file is replaced only when the user confirms "FILE already exists. Replace it?"
// (No shows the dialog again). The dialog, the question and the message can be replaced, so
// tests answer them without a display.
// All functions are to be called from the user-interface thread.
class SaveFileChooser {
public:
    // The file dialog: title, where it starts (a folder or a proposed file), Qt filter; the
    // chosen path as typed, empty when the user cancels.
    using Dialog = std::function<QString(const QString& strTitle, const QString& strStart, const QString& strFilter)>;
    // A question with Yes and No; true for Yes.
    using Question = std::function<bool(const QString& strText)>;
    using Message = std::function<void(const QString& strText)>;

    // Dialogs over pParent (null: over the active window); the dialog does not ask about
    // existing files itself, the chooser does after adding the extension.
    explicit SaveFileChooser(QWidget* pParent = nullptr, const QString& strCaption = QStringLiteral("Kestrova"));

    // Lets the user choose; strDefaultExt comes as "xml", ".xml" or "*.xml" (empty: none is
    // added). No value when the user cancels.
    std::optional<QString> Choose(const QString& strTitle, const QString& strFilter, const QString& strDefaultExt,
                                  const QString& strStart) const;

    // strPath with ".ext" added when its file name has no extension.
    static QString WithDefaultExtension(const QString& strPath, const QString& strDefaultExt);
    // The question asked before an existing file is replaced.
    static QString ReplaceQuestion(const QString& strPath);

    Dialog m_dialog;
    Question m_askReplace;
    Message m_showMessage;
};
