/*
 * Wraps each event delivery of the Qt application in DeliverGuarded, which turns an escaping
 * exception into a critical message box and a false result, so the event loop keeps running. The
 * order of the catch clauses picks the most specific text, and a catch-all covers types that are
 * not standard exceptions.
 */
#include "GuardedApplication.h"

#include <exception>
#include <new>
#include <string>

#include <QMessageBox>

#include "CMDaoException.h"
#include "UserInteraction.h"

bool DeliverGuarded(const std::function<bool()>& fnDeliver, const std::function<void(const QString&)>& fnShow)
{
    std::string strWhat;
    try {
        return fnDeliver();
    } catch (const CMDaoException& e) {
        strWhat = "database error: " + e.m_strMessage;
    } catch (const std::bad_alloc&) {
        strWhat = "out of memory.";
    } catch (const std::exception& e) {
        strWhat = e.what();
    } catch (...) {
        strWhat = "an unknown failure.";
    }
    // Reached only after one of the catch clauses; a normal delivery returns its own result from
    // inside the try block.
    fnShow(QStringLiteral("The command stopped: %1").arg(QString::fromStdString(strWhat)));
    return false;
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* pReceiver, QEvent* pEvent)
{
    // notify sees every event, so this one frame catches what any handler throws.
    return DeliverGuarded([&] { return QApplication::notify(pReceiver, pEvent); },
                          [](const QString& strText) {
                              QMessageBox::critical(activeWindow(), QString::fromUtf8(theApplicationTitle), strText);
                          });
}
