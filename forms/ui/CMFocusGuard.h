#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// The focus protocol of a form: before a click inside the form reaches a control, the
// control that has the focus is asked whether its content is invalid; if so, the click is
// swallowed and the focus stays where it is. A click on the control 2057 remembers the
// focused control instead (the focus-return window). The guard watches the mouse presses of
// the form's top-level window before any widget sees them.
class CMFocusGuard : public QObject {
    Q_OBJECT
public:
    explicit CMFocusGuard(QWidget* pForm);

    // Watches the form's current top-level window; call it whenever the form is shown.
    void Attach();
    QWidget* FocusReturnWindow() const { return m_pReturn; }
    // Gives the focus back to the focus-return window (command 2057).
    void RestoreFocus();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QPointer<QWidget> m_pForm;
    QPointer<QWindow> m_pWindow;
    QPointer<QWidget> m_pReturn;
    bool m_bSwallowRelease = false;
};
