#include "GuardedApplication.h"

#include <exception>
#include <new>
#include <string>

#include <QMessageBox>

#include "CMDaoException.h"
#include "UserInteraction.h"

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

QString GuardedApplication::FailureText(const char* pszWhat)
{
    return QStringLiteral("The command stopped: %1").arg(QString::fromUtf8(pszWhat));
}

bool GuardedApplication::notify(QObject* pReceiver, QEvent* pEvent)
{
    const char* pszWhat = nullptr;
    std::string strWhat;
    try {
        return QApplication::notify(pReceiver, pEvent);
    } catch (const CMDaoException& e) {
        strWhat = "database error: " + e.m_strMessage;
    } catch (const std::bad_alloc&) {
        pszWhat = "out of memory.";
    } catch (const std::exception& e) {
        strWhat = e.what();
    } catch (...) {
        pszWhat = "an unknown failure.";
    }
    QMessageBox::critical(activeWindow(), QString::fromUtf8(theApplicationTitle),
                          FailureText(pszWhat != nullptr ? pszWhat : strWhat.c_str()));
    return false;
}
