/*
 * Wraps a form in a frameless, resizable scroll area. The form fills the viewport and follows its
 * size, but the form's minimum size keeps it from shrinking, so a smaller window scrolls. An event
 * filter on the form copies its title to the area whenever the title changes.
 */
#include "CMFormScrollArea.h"

#include <QEvent>

#include "CMFormBase.h"

CMFormScrollArea::CMFormScrollArea(CMFormBase* pForm, QWidget* pParent) : QScrollArea(pParent)
{
    setObjectName(QStringLiteral("form_scroll_area"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // Until the form takes its template layout, the size it was built at is its least.
    if (pForm->minimumSize().isEmpty())
        pForm->setMinimumSize(pForm->size());
    // The minimum is in place before setWidget, so the area never lays the form out below it.
    setWidget(pForm);
    setWindowTitle(pForm->windowTitle());
    pForm->installEventFilter(this);
}

CMFormBase* CMFormScrollArea::Form() const
{
    return qobject_cast<CMFormBase*>(widget());
}

// With no minimum, uses the larger of the form's hint and its current size; otherwise the larger
// of the minimum and the hint. The frame width is added on both sides, and with NoFrame that adds
// nothing.
QSize CMFormScrollArea::sizeHint() const
{
    const QWidget* pForm = widget();
    if (pForm == nullptr)
        return QScrollArea::sizeHint();
    const QSize form = pForm->minimumSize().isEmpty() ? pForm->sizeHint().expandedTo(pForm->size())
                                                       : pForm->minimumSize().expandedTo(pForm->sizeHint());
    return form + QSize(2 * frameWidth(), 2 * frameWidth());
}

bool CMFormScrollArea::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Every title change of the form is copied to the area; the event still goes on to the base
    // filter.
    if (pWatched == widget() && pEvent->type() == QEvent::WindowTitleChange)
        setWindowTitle(widget()->windowTitle());
    return QScrollArea::eventFilter(pWatched, pEvent);
}
