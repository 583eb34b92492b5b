/*
 * Small helpers shared by forms and their controls. A control is found by an object name built
 * from its numeric id. The enclosing sub-window or main window is found by walking up the parent
 * widgets. ValidatingControlOf and NotifyContentChanged walk the same parent chain but look for
 * the framework's own interfaces through dynamic_cast, so any widget class that also derives from
 * CMValidating or CMContentSink is found.
 */
#include "FormUi.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QWidget>

#include "QtInteraction.h"

QString ControlName(int nId)
{
    // Id 1101 gives "id_1101". FindControl searches for exactly this name, so a control matches
    // only when it was named through this function.
    return QStringLiteral("id_%1").arg(nId);
}

QWidget* FindControl(const QWidget* pParent, int nId)
{
    // findChild searches every descendant recursively, not only direct children, and returns the
    // first one with the name.
    return pParent ? pParent->findChild<QWidget*>(ControlName(nId)) : nullptr;
}

QMdiSubWindow* FrameWindowOf(const QWidget* pForm)
{
    // The walk starts at the parent, so the form itself is never returned.
    for (QWidget* pWidget = pForm ? pForm->parentWidget() : nullptr; pWidget != nullptr; pWidget = pWidget->parentWidget())
        if (auto* pFrame = qobject_cast<QMdiSubWindow*>(pWidget))
            return pFrame;
    return nullptr;
}

void ShowStatusNote(const QWidget* pForm, const QString& strText)
{
    for (QWidget* pWidget = pForm ? pForm->parentWidget() : nullptr; pWidget != nullptr; pWidget = pWidget->parentWidget())
        if (auto* pMain = qobject_cast<QMainWindow*>(pWidget)) {
            // 30000 is Qt's timeout in milliseconds, so the note clears after 30 seconds.
            // QMainWindow::statusBar() creates a bar when the window has none.
            pMain->statusBar()->showMessage(strText, 30000);
            return;
        }
}

void ShowStatusLine(const QWidget* pWidget, const QString& strText)
{
    auto* pMainWindow = qobject_cast<QMainWindow*>(pWidget ? pWidget->window() : nullptr);
    if (pMainWindow == nullptr)
        return;
    // Only a direct-child status bar counts, and none is created here, unlike statusBar() in
    // ShowStatusNote. The text stays until it is replaced.
    if (auto* pStatusBar = pMainWindow->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        pStatusBar->showMessage(strText);
}

QColor ToQColor(CMColor crColour)
{
    // Red sits in the low byte: 0x00FF8000 gives QColor(0, 128, 255).
    return QColor(static_cast<int>(crColour & 0xFF), static_cast<int>((crColour >> 8) & 0xFF),
                  static_cast<int>((crColour >> 16) & 0xFF));
}

UserInteraction& DefaultInteraction()
{
    // A function-local static, built on the first call and shared by every caller. It has no
    // parent, so its dialogs go over the active window.
    static QtInteraction interaction;
    return interaction;
}

CMValidating* ValidatingControlOf(QWidget* pWidget)
{
    // Unlike the other walks, this one starts at the widget itself.
    for (QWidget* p = pWidget; p != nullptr; p = p->parentWidget()) {
        if (auto* pValidating = dynamic_cast<CMValidating*>(p))
            return pValidating;
        // The walk stops at the first top-level window, so a control in a dialog never finds a
        // validating widget of the window below.
        if (p->isWindow())
            break;
    }
    return nullptr;
}

void NotifyContentChanged(QWidget* pControl)
{
    for (QWidget* p = pControl ? pControl->parentWidget() : nullptr; p != nullptr; p = p->parentWidget()) {
        if (auto* pSink = dynamic_cast<CMContentSink*>(p)) {
            pSink->OnContentChanged();
            return;
        }
    }
}

bool IsPlainTabPress(const QEvent* pEvent)
{
    if (pEvent->type() != QEvent::KeyPress)
        return false;
    const auto* pKey = static_cast<const QKeyEvent*>(pEvent);
    // Qt reports Shift+Tab as Key_Backtab. Shift is allowed, and only Ctrl and Alt disqualify the
    // press.
    return (pKey->key() == Qt::Key_Tab || pKey->key() == Qt::Key_Backtab) &&
           !(pKey->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}
