#pragma once

#include <QColor>
#include <QString>

#include "MGridColumn.h"

class QMdiSubWindow;
class QWidget;
class UserInteraction;

// The object name of a control with the given id ("id_1101"); tests find controls by it.
QString ControlName(int nId);
// The child control of a form with that id, or null.
QWidget* FindControl(const QWidget* pParent, int nId);

// The form window a form lives in (its nearest ancestor sub-window), or null.
QMdiSubWindow* FrameWindowOf(const QWidget* pForm);

// Shows a short note in the status bar of the main window a form lives in (what was written
// and where); nothing when the form has no main window.
void ShowStatusNote(const QWidget* pForm, const QString& strText);
// Shows the text in the status bar of the main window that is the widget's top-level window
// (until the next text); nothing when that window is no main window or has no status bar.
void ShowStatusLine(const QWidget* pWidget, const QString& strText);

// A colour given as 0x00BBGGRR.
QColor ToQColor(CMColor crColour);

// The interaction used by widgets that were not handed one: message boxes and dialogs.
UserInteraction& DefaultInteraction();

// A control that can tell whether its content is invalid. The form asks the focused
// control before another control may take a click, and keeps the focus where it is when
// the answer is yes.
class CMValidating {
public:
    virtual ~CMValidating() = default;
    // True when the content is invalid, after reporting it to the user.
    virtual bool IsContentInvalid() = 0;
    // Whether a click on this control may pass without validating the focused control.
    // Every control of this program answers false.
    virtual bool AcceptsClickWithoutValidation(QWidget* /*pFocused*/) { return false; }
};

// The validating control a widget belongs to (itself or an ancestor), or null.
CMValidating* ValidatingControlOf(QWidget* pWidget);

// A window that wants to know when the user changed a value in one of its controls.
class CMContentSink {
public:
    virtual ~CMContentSink() = default;
    virtual void OnContentChanged() = 0;
};

// A Tab or Shift+Tab key press without Ctrl or Alt: controls that check their value before
// the focus moves take it themselves.
bool IsPlainTabPress(const class QEvent* pEvent);

// Tells the nearest ancestor that is a CMContentSink that the user changed a value.
void NotifyContentChanged(QWidget* pControl);
