/*
 * Event filter on the form's top-level QWindow that vetoes mouse presses which would take the
 * focus away from a control holding invalid content. A press or double click on an enabled control
 * inside the form, while the focus is also inside the form, asks the focused validating control
 * IsContentInvalid; true swallows the press and its release. A click on the code-list control
 * records the focused control for RestoreFocus instead.
 */
#include "CMFocusGuard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "FormUi.h"
#include "ResourceIds.h"

CMFocusGuard::CMFocusGuard(QWidget* pForm) : QObject(pForm), m_pForm(pForm) {}

void CMFocusGuard::Attach()
{
    QWindow* pWindow = m_pForm ? m_pForm->window()->windowHandle() : nullptr;
    // Attaching again to the same window does nothing; a new window replaces the old one's filter.
    if (pWindow == m_pWindow)
        return;
    if (m_pWindow)
        m_pWindow->removeEventFilter(this);
    m_pWindow = pWindow;
    if (m_pWindow)
        m_pWindow->installEventFilter(this);
}

void CMFocusGuard::RestoreFocus()
{
    if (m_pReturn)
        m_pReturn->setFocus(Qt::OtherFocusReason);
}

bool CMFocusGuard::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched != m_pWindow || !m_pForm)
        return false;
    const QEvent::Type type = pEvent->type();
    // The release that follows a swallowed press is swallowed too, so the target never sees half a
    // click.
    if (type == QEvent::MouseButtonRelease && m_bSwallowRelease) {
        m_bSwallowRelease = false;
        return true;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;

    QWidget* pTop = m_pForm->window();
    const QPoint pos = static_cast<QMouseEvent*>(pEvent)->position().toPoint();
    QWidget* pClicked = pTop->childAt(pos);
    if (pClicked == nullptr || !(pClicked == m_pForm || m_pForm->isAncestorOf(pClicked)) || !pClicked->isEnabled())
        return false;
    QWidget* pFocused = QApplication::focusWidget();
    if (pFocused == nullptr || !m_pForm->isAncestorOf(pFocused))
        return false;

    QWidget* pReturnControl = FindControl(m_pForm, IDC_CODE_LIST);
    if (pReturnControl != nullptr && (pReturnControl == pClicked || pReturnControl->isAncestorOf(pClicked))) {
        m_pReturn = pFocused;
        return false;
    }
    CMValidating* pValidating = ValidatingControlOf(pFocused);
    auto* pControl = dynamic_cast<QWidget*>(pValidating);
    // Clicks on the focused control itself, or inside it, never trigger validation.
    if (pValidating == nullptr || pControl == nullptr || pControl == pClicked || pControl->isAncestorOf(pClicked))
        return false;
    // The clicked control may waive validation for this focused control.
    if (CMValidating* pTarget = ValidatingControlOf(pClicked); pTarget && pTarget->AcceptsClickWithoutValidation(pControl))
        return false;
    // Only an invalid result keeps the focus where it is.
    if (!pValidating->IsContentInvalid())
        return false;
    m_bSwallowRelease = true;
    return true;
}
