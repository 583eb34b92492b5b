#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTextBrowser;

// A read-only window onto a file of the program home: the calculation log (monospaced,
// scrolled to its end, with Reload) or the manual (HTML with its pictures and links). A
// missing or unreadable file is said in the window, with its path.
class CTextFileViewer : public QDialog {
    Q_OBJECT
public:
    enum class Kind { PlainText, Html };
    CTextFileViewer(Kind kind, QString strPath, const QString& strTitle, QWidget* pParent = nullptr);

    // Reads the file again; false (and the reason shown) when it cannot be read.
    bool Reload();
    const QString& Path() const { return m_strPath; }
    // The text shown (the file's, or the reason it is missing).
    QString Text() const;

private:
    Kind m_kind;
    QString m_strPath;
    QLabel* m_pPathLabel = nullptr;
    QPlainTextEdit* m_pPlain = nullptr;
    QTextBrowser* m_pBrowser = nullptr;
};
