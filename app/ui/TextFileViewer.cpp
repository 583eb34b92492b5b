/*
 * Shows one file of the program home read-only: as monospaced plain text with a Reload button, or
 * as HTML in a browser whose links open outside. The constructor builds exactly one of the two
 * text widgets according to kind, so Reload and Text tell the kinds apart by whether m_pPlain is
 * set. Reload runs once at the end of construction, and for plain text again from the button. A
 * missing or unreadable file puts its reason into the same widget in place of the content.
 */
#include "TextFileViewer.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

CTextFileViewer::CTextFileViewer(Kind kind, QString strPath, const QString& strTitle, QWidget* pParent)
    : QDialog(pParent), m_kind(kind), m_strPath(std::move(strPath))
{
    setObjectName(kind == Kind::PlainText ? QStringLiteral("log_viewer") : QStringLiteral("manual_viewer"));
    setWindowTitle(strTitle);
    // Not modal, so the viewer can stay open beside the main window while the program is used.
    setModal(false);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* pLayout = new QVBoxLayout(this);
    m_pPathLabel = new QLabel(m_strPath, this);
    m_pPathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pLayout->addWidget(m_pPathLabel);
    if (m_kind == Kind::PlainText) {
        m_pPlain = new QPlainTextEdit(this);
        m_pPlain->setObjectName(QStringLiteral("viewer_text"));
        m_pPlain->setReadOnly(true);
        // Without wrapping, each log line stays on one row.
        m_pPlain->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_pPlain->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        pLayout->addWidget(m_pPlain, 1);
    } else {
        m_pBrowser = new QTextBrowser(this);
        m_pBrowser->setObjectName(QStringLiteral("viewer_text"));
        m_pBrowser->setOpenExternalLinks(true);
        pLayout->addWidget(m_pBrowser, 1);
    }
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    if (m_kind == Kind::PlainText) {
        QPushButton* pReload = pButtons->addButton(QStringLiteral("&Reload"), QDialogButtonBox::ActionRole);
        pReload->setObjectName(QStringLiteral("viewer_reload"));
        connect(pReload, &QPushButton::clicked, this, [this] { Reload(); });
    }
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::close);
    pLayout->addWidget(pButtons);
    resize(900, 640);
    // Must come last, because Reload writes into whichever text widget was created above.
    Reload();
}

bool CTextFileViewer::Reload()
{
    QFile file(m_strPath);
    // Existence is tested separately so the message can tell a missing file from one that exists
    // but cannot be opened.
    if (!QFileInfo::exists(m_strPath) || !file.open(QIODevice::ReadOnly)) {
        const QString strReason =
            QFileInfo::exists(m_strPath)
                ? QStringLiteral("The file %1 cannot be read: %2").arg(m_strPath, file.errorString())
                : (m_kind == Kind::PlainText
                       ? QStringLiteral("The log file %1 does not exist yet: every calculation writes it.").arg(m_strPath)
                       : QStringLiteral("The file %1 does not exist.").arg(m_strPath));
        if (m_pPlain != nullptr)
            m_pPlain->setPlainText(strReason);
        else
            m_pBrowser->setPlainText(strReason);
        return false;
    }
    if (m_pPlain != nullptr) {
        // The log is written in the system's 8-bit code page by the calculations; Latin-1 shows
        // every byte.
        const QByteArray bytes = file.readAll();
        // UTF-8 is tried first; an invalid sequence, such as a lone byte above 0x7F, decodes to
        // U+FFFD, and then the whole file is decoded again as Latin-1.
        QString strText = QString::fromUtf8(bytes);
        if (strText.contains(QChar::ReplacementCharacter))
            strText = QString::fromLatin1(bytes);
        m_pPlain->setPlainText(strText);
        // Both the scroll bar and the cursor go to the end, so the newest log lines are in view
        // after each Reload.
        m_pPlain->verticalScrollBar()->setValue(m_pPlain->verticalScrollBar()->maximum());
        m_pPlain->moveCursor(QTextCursor::End);
    } else {
        // The browser loads the file itself from the URL, which lets it resolve relative pictures
        // and links against the file's folder.
        file.close();
        m_pBrowser->setSource(QUrl::fromLocalFile(m_strPath));
    }
    return true;
}

QString CTextFileViewer::Text() const
{
    return m_pPlain != nullptr ? m_pPlain->toPlainText() : m_pBrowser->toPlainText();
}
