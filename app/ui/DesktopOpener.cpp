/*
 * Asks xdg-mime which desktop entry handles a MIME type, and starts xdg-open on a file only when
 * one exists, so a missing handler shows as false rather than as nothing happening. Both programs
 * are looked up on the executable search path first, and a missing one gives an empty name or
 * false.
 */
#include "DesktopOpener.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace {

// How long xdg-mime may take to answer before the desktop counts as having no handler.
constexpr int kQueryTimeoutMs = 3000;

}  // namespace

QString DesktopHandlerOf(const QString& strMimeType)
{
    const QString strXdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (strXdgMime.isEmpty())
        return {};
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(strXdgMime, {QStringLiteral("query"), QStringLiteral("default"), strMimeType});
    // A query that has not finished by the timeout is killed and waited for, then counts as no
    // handler.
    if (!query.waitForFinished(kQueryTimeoutMs)) {
        query.kill();
        query.waitForFinished();
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    // The answer may list several entries separated by ';': the first one that exists counts.
    const QStringList entries = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed().split(QLatin1Char(';'));
    for (const QString& strEntry : entries) {
        const QString strName = strEntry.trimmed();
        // Empty entries and entries containing '/' are skipped; only bare entry names are searched
        // in the applications folders.
        if (strName.isEmpty() || strName.contains(QLatin1Char('/')))
            continue;
        if (!QStandardPaths::locate(QStandardPaths::ApplicationsLocation, strName).isEmpty())
            return strName;
    }
    return {};
}

bool OpenWithDesktopHandler(const QString& strPath)
{
    const QString strOpener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (strOpener.isEmpty())
        return false;
    const QString strMimeType = QMimeDatabase().mimeTypeForFile(QFileInfo(strPath)).name();
    if (DesktopHandlerOf(strMimeType).isEmpty())
        return false;
    // Started detached, so the opener outlives this call. True means only that it started, not
    // that the file opened.
    return QProcess::startDetached(strOpener, {strPath});
}
