#pragma once

#include <QApplication>

// The windowed program's application object: an exception that escapes the handling of an
// event (a menu command, a button, a timer) is caught here and shown as a message naming the
// failure, and the program goes on, instead of ending without a word.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* pReceiver, QEvent* pEvent) override;

    // The text the message shows for an escaped exception.
    static QString FailureText(const char* pszWhat);
};
