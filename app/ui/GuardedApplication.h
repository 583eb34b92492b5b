#pragma once

#include <functional>

#include <QApplication>
#include <QString>

// Runs fnDeliver (the handling of one event) and returns its result; an exception that escapes
// it is caught, fnShow gets the text that names the failure, and the result is false.
bool DeliverGuarded(const std::function<bool()>& fnDeliver, const std::function<void(const QString&)>& fnShow);

// The windowed program's application object: an exception that escapes the handling of an
// event (a menu command, a button, a timer) is caught here and shown as a message naming the
// failure, and the program goes on, instead of ending without a word.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* pReceiver, QEvent* pEvent) override;
};
