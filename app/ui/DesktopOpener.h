#pragma once

#include <QString>

// The desktop entry ("browser.desktop") of the program the desktop has registered for
// strMimeType, as xdg-mime names it; empty when xdg-mime is missing, names none, or names an
// entry that no applications folder holds.
QString DesktopHandlerOf(const QString& strMimeType);

// Hands the local file strPath to the desktop's opener (xdg-open), but only when a program is
// registered for its type: xdg-open itself reports no failure when it finds none. False, with
// nothing started, when there is no opener or no handler or the opener cannot be started.
bool OpenWithDesktopHandler(const QString& strPath);
