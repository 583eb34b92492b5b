/*
 * Implements the shared form base. Construction builds the template's controls and installs one
 * application-wide filter that sends Alt+letter to the focused form's own buttons. The first
 * showing runs the initial update once. That update records each direct child's template geometry
 * and how it follows the grid placeholder, and every later resize places those controls again by
 * how far the form has grown past the template size. Before a form goes, its unsaved changes are
 * asked about through the form's interaction, and its window is closed once the event loop turns,
 * after FormClosing has been emitted.
 */
#include "CMFormBase.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include "CMFocusGuard.h"
#include "QtInteraction.h"
#include "ResourceIds.h"

namespace {

// Alt+letter while the focus is in a form presses the form's own button (or box) with that
// mnemonic, before the menu bar, whose items share letters with the forms' buttons (Alt+E:
// the Edit button, not the Edit item or R&eports). Keys of no button go on to the menu bar.
class FormMnemonics : public QObject {
public:
    // Installs at most one filter for the whole application. The static guarded pointer lets later
    // forms see the existing filter, and it turns null if that filter is destroyed, so the next
    // form installs a new one. Without a QApplication nothing is installed.
    static void Install()
    {
        static QPointer<FormMnemonics> pInstalled;
        if (pInstalled.isNull() && qApp != nullptr) {
            pInstalled = new FormMnemonics(qApp);
            qApp->installEventFilter(pInstalled);
        }
    }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        // ShortcutOverride arrives before Qt matches the key against shortcuts such as the menu
        // bar's. Accepting it makes Qt deliver the key as an ordinary KeyPress instead of firing
        // the shortcut. The pending button is cleared on every override, so a button chosen for an
        // earlier key is never pressed by a later one.
        if (pEvent->type() == QEvent::ShortcutOverride) {
            m_pPending = nullptr;
            auto* pKey = static_cast<QKeyEvent*>(pEvent);
            if (QAbstractButton* pButton = ButtonFor(pKey)) {
                // The key comes as a key press instead of a shortcut; the press clicks the button.
                m_pPending = pButton;
                m_nPendingKey = pKey->key();
                pKey->accept();
                return true;
            }
        } else if (pEvent->type() == QEvent::KeyPress && !m_pPending.isNull() &&
                   static_cast<QKeyEvent*>(pEvent)->key() == m_nPendingKey) {
            // The pending state is copied and reset before the click, so whatever the click's
            // slots do, the next key starts from nothing.
            QPointer<QAbstractButton> pButton = m_pPending;
            m_pPending = nullptr;
            // The button may have been disabled or hidden between the override and the press. The
            // KeyPress is consumed either way, so the letter never reaches the focused control.
            if (pButton->isEnabled() && pButton->isVisible()) {
                pButton->setFocus(Qt::ShortcutFocusReason);
                pButton->click();
            }
            return true;
        }
        return QObject::eventFilter(pObject, pEvent);
    }

private:
    using QObject::QObject;

    // Only Alt alone qualifies, with the keypad flag ignored; Alt+Shift+E or Ctrl+Alt+E gives
    // null. The Key_0 to Key_Z range also spans the symbol keys that lie between 9 and A.
    static QAbstractButton* ButtonFor(const QKeyEvent* pKey)
    {
        if ((pKey->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier || pKey->key() < Qt::Key_0 ||
            pKey->key() > Qt::Key_Z)
            return nullptr;
        QWidget* pFocus = QApplication::focusWidget();
        CMFormBase* pForm = nullptr;
        // Walks up from the focus widget to the nearest form. At an MDI sub-window with no form on
        // the path, for example when the frame itself has the focus, it searches the sub-window's
        // children instead. With no focus widget the loop does not run, pForm stays null and null
        // is returned before pFocus is used.
        for (QWidget* pWidget = pFocus; pWidget != nullptr && pForm == nullptr; pWidget = pWidget->parentWidget()) {
            pForm = qobject_cast<CMFormBase*>(pWidget);
            if (pForm == nullptr && qobject_cast<QMdiSubWindow*>(pWidget) != nullptr)
                pForm = pWidget->findChild<CMFormBase*>();
        }
        // A dialog over the form (a question, a message) keeps its own letters.
        if (pForm == nullptr || pForm->window() != pFocus->window())
            return nullptr;
        // The key as a sequence, compared with the mnemonic Qt takes from each button's text, so
        // "&Edit" matches Alt+E.
        const QKeySequence key(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(pKey->key())));
        // The first match in findChildren order wins. It must be enabled, shown within the form,
        // and in the form's own window, so buttons of a window parented to the form are skipped.
        for (QAbstractButton* pButton : pForm->findChildren<QAbstractButton*>()) {
            if (pButton->isEnabled() && pButton->isVisibleTo(pForm) && pButton->window() == pForm->window() &&
                QKeySequence::mnemonic(pButton->text()) == key)
                return pButton;
        }
        return nullptr;
    }

    // The button chosen at the override, waiting for the KeyPress of m_nPendingKey. The guarded
    // pointer turns null if the button is destroyed before the press arrives.
    QPointer<QAbstractButton> m_pPending;
    int m_nPendingKey = 0;
};

}  // namespace

// The focus guard exists before BuildFormTemplate runs. The object name "form_" plus the template
// id lets the form be found by name.
CMFormBase::CMFormBase(int nTemplateId, QWidget* pParent)
    : QWidget(pParent), m_nTemplateId(nTemplateId), m_pFocusGuard(new CMFocusGuard(this))
{
    FormMnemonics::Install();
    setObjectName(QStringLiteral("form_%1").arg(nTemplateId));
    BuildFormTemplate(this, nTemplateId);
}

CMFormBase::~CMFormBase() = default;

UserInteraction& CMFormBase::Interaction() const
{
    return m_pInteraction != nullptr ? *m_pInteraction : DefaultInteraction();
}

// The flag is set before the hook runs, so a hook that calls InitialUpdate again, or shows the
// form, does not repeat it. CaptureLayout runs after the hook, so the geometry the hook gives
// controls (the grid's frame over the placeholder) is what the layout records.
void CMFormBase::InitialUpdate()
{
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    OnInitialUpdate();
    CaptureLayout();
}

// Takes the template size once and uses it as the form's minimum, so the form is never laid out
// smaller. If CMFormScrollArea has already set the built size as the minimum, that value is kept.
void CMFormBase::CaptureLayout()
{
    // The window that holds the form may have set the built size as the least already.
    m_templateLayoutSize = minimumSize().isEmpty() ? size() : minimumSize();
    setMinimumSize(m_templateLayoutSize);
    m_layout.clear();
    // Controls are classified by their position relative to the placeholder. Without one, grid is
    // an invalid rectangle, so only the caption rule applies, for labels whose top is above 40.
    const QWidget* pPlaceholder = FindControl(this, IDC_GRID_PLACEHOLDER);
    const QRect grid = pPlaceholder != nullptr ? pPlaceholder->geometry() : QRect();
    // Only direct children are recorded; nested widgets move with their parent.
    const QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* pControl : controls) {
        if (pControl == pPlaceholder || pControl->isWindow())
            continue;
        QRect rect = pControl->geometry();
        int nAnchor = 0;
        const bool bLabel = qobject_cast<QLabel*>(pControl) != nullptr;
        // The branches are checked in order. A rectangle equal to the grid's grows both ways. One
        // whose left edge is at or past the grid's right edge moves right, and also down when it
        // starts below the grid. One below the grid moves down, and either widens when it is at
        // least half the grid's width or moves right when its centre is right of the grid's.
        // Example: under a 400-wide grid, a 300-wide bar gets kMoveY|kGrowX and an 80-wide button
        // near the right edge gets kMoveY|kMoveX.
        if (grid.isValid() && rect == grid) {
            nAnchor = kGrowX | kGrowY;  // the grid's frame over the placeholder
        } else if (grid.isValid() && rect.left() >= grid.right()) {
            nAnchor = kMoveX | (rect.top() >= grid.bottom() ? kMoveY : 0);
        } else if (grid.isValid() && rect.top() >= grid.bottom()) {
            nAnchor = kMoveY;
            if (rect.width() >= grid.width() / 2)
                nAnchor |= kGrowX;
            else if (rect.center().x() > grid.center().x())
                nAnchor |= kMoveX;
        } else if (bLabel && (grid.isValid() ? rect.bottom() < grid.top() : rect.top() < 40)) {
            // A caption over the grid: as wide as the form allows, where no control stands.
            nAnchor = kGrowX;
            // The caption is stretched to 11 pixels short of the template width, but only if that
            // stretched rectangle meets no other control visible at this moment and is wider than
            // before. Either way the label grows with the form.
            QRect wide = rect;
            wide.setRight(m_templateLayoutSize.width() - 11);
            const bool bFree = std::none_of(controls.begin(), controls.end(), [&](QWidget* pOther) {
                return pOther != pControl && pOther != pPlaceholder && !pOther->isWindow() && pOther->isVisibleTo(this) &&
                       pOther->geometry().intersects(wide);
            });
            if (bFree && wide.width() > rect.width()) {
                rect = wide;
                pControl->setGeometry(rect);
            }
        }
        // Controls with no anchor keep their template geometry and are not listed, so resizing
        // never touches them.
        if (nAnchor != 0)
            m_layout.push_back({pControl, rect, nAnchor});
    }
    ApplyLayout();
}

// Places each control from its recorded template rectangle, never its current one, so repeated
// resizes do not add up. Growth is clamped at zero, so a form smaller than the template leaves
// controls at their template places. Example: template 600x400, form 800x450, so dx is 200 and dy
// is 50. A 380-wide grid becomes 580 wide and 50 taller, and a button beside it moves 200 right.
// Before the layout is taken (empty size) nothing is done. Destroyed controls are skipped through
// their guarded pointers.
void CMFormBase::ApplyLayout()
{
    if (m_templateLayoutSize.isEmpty())
        return;
    const int dx = std::max(0, width() - m_templateLayoutSize.width());
    const int dy = std::max(0, height() - m_templateLayoutSize.height());
    for (const AnchoredControl& control : m_layout) {
        if (control.m_pControl.isNull())
            continue;
        QRect rect = control.m_rect;
        rect.translate((control.m_nAnchor & kMoveX) ? dx : 0, (control.m_nAnchor & kMoveY) ? dy : 0);
        rect.setWidth(rect.width() + ((control.m_nAnchor & kGrowX) ? dx : 0));
        rect.setHeight(rect.height() + ((control.m_nAnchor & kGrowY) ? dy : 0));
        // Controls already in place are not given new geometry, which saves a move and resize
        // event for each.
        if (control.m_pControl->geometry() != rect)
            control.m_pControl->setGeometry(rect);
    }
}

void CMFormBase::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    ApplyLayout();
}

// Clears the modified flag and re-applies every control style entry.
bool CMFormBase::InitForm()
{
    m_bModified = false;
    ApplyControlStyles();
    return true;
}

// Every showing attaches the focus guard. Only the first showing runs the initial update, unless
// it was run before.
void CMFormBase::showEvent(QShowEvent* pEvent)
{
    QWidget::showEvent(pEvent);
    InitialUpdate();
    m_pFocusGuard->Attach();
}

QWidget* CMFormBase::SetControlStyle(int nControlId, const QFont* pFont, CMColor crColour)
{
    // The style table both stores the entry and returns the control, or null, for the caller.
    return m_styles.Add(this, nControlId, pFont, crColour);
}

QWidget* CMFormBase::FocusReturnWindow() const
{
    return m_pFocusGuard->FocusReturnWindow();
}

void CMFormBase::RestoreFocus()
{
    m_pFocusGuard->RestoreFocus();
}

// Ids that name no control, or a control that is not a button, are skipped silently. Each call
// adds connections, so connecting an id twice runs its command twice per click.
void CMFormBase::ConnectCommands(std::initializer_list<int> ids)
{
    for (int nId : ids) {
        if (auto* pButton = qobject_cast<QAbstractButton*>(FindControl(this, nId)))
            connect(pButton, &QAbstractButton::clicked, this, [this, nId] { OnCommand(nId); });
    }
}

// An empty table name means nothing to save: true, without asking. Yes returns SaveChanges'
// result, No returns true and Cancel returns false, so false means the form must stay.
bool CMFormBase::QuerySaveChanges()
{
    const std::string strTable = UnsavedTable();
    if (strTable.empty())
        return true;
    // The question belongs to this form: its window comes to the front first.
    if (auto* pFrame = FrameWindowOf(this)) {
        if (QMdiArea* pArea = pFrame->mdiArea())
            pArea->setActiveSubWindow(pFrame);
    }
    switch (AskYesNoCancel(Interaction(), "Save changes to " + strTable + "?", theApplicationTitle,
                           UserInteraction::Icon::Question)) {
    case YesNoCancel::Yes:
        return SaveChanges();
    case YesNoCancel::No:
        return true;
    case YesNoCancel::Cancel:
        break;
    }
    return false;
}

// FormClosing is emitted at once, while the form is intact. The close itself is queued on the
// target, so it happens after the current command handler returns, and it is dropped if the target
// is destroyed first. A form that is neither in a frame nor a window itself is not closed.
void CMFormBase::CloseFrame()
{
    emit FormClosing();
    QWidget* pTarget = FrameWindowOf(this);
    if (pTarget == nullptr && isWindow())
        pTarget = this;
    if (pTarget != nullptr)
        QTimer::singleShot(0, pTarget, &QWidget::close);
}
