#include "CMFormBase.h"

#include <algorithm>

#include <QAbstractButton>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTimer>

#include "CMFocusGuard.h"
#include "ResourceIds.h"

CMFormBase::CMFormBase(int nTemplateId, QWidget* pParent)
    : QWidget(pParent), m_nTemplateId(nTemplateId), m_pFocusGuard(new CMFocusGuard(this))
{
    setObjectName(QStringLiteral("form_%1").arg(nTemplateId));
    BuildFormTemplate(this, nTemplateId);
}

CMFormBase::~CMFormBase() = default;

UserInteraction& CMFormBase::Interaction() const
{
    return m_pInteraction != nullptr ? *m_pInteraction : DefaultInteraction();
}

void CMFormBase::InitialUpdate()
{
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    OnInitialUpdate();
    CaptureLayout();
}

void CMFormBase::CaptureLayout()
{
    // The window that holds the form may have set the built size as the least already.
    m_templateLayoutSize = minimumSize().isEmpty() ? size() : minimumSize();
    setMinimumSize(m_templateLayoutSize);
    m_layout.clear();
    const QWidget* pPlaceholder = FindControl(this, IDC_GRID_PLACEHOLDER);
    const QRect grid = pPlaceholder != nullptr ? pPlaceholder->geometry() : QRect();
    const QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* pControl : controls) {
        if (pControl == pPlaceholder || pControl->isWindow())
            continue;
        QRect rect = pControl->geometry();
        int nAnchor = 0;
        const bool bLabel = qobject_cast<QLabel*>(pControl) != nullptr;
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
        if (nAnchor != 0)
            m_layout.push_back({pControl, rect, nAnchor});
    }
    ApplyLayout();
}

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
        if (control.m_pControl->geometry() != rect)
            control.m_pControl->setGeometry(rect);
    }
}

void CMFormBase::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    ApplyLayout();
}

bool CMFormBase::InitForm()
{
    m_bModified = false;
    ApplyControlStyles();
    return true;
}

void CMFormBase::showEvent(QShowEvent* pEvent)
{
    QWidget::showEvent(pEvent);
    InitialUpdate();
    m_pFocusGuard->Attach();
}

QWidget* CMFormBase::SetControlStyle(int nControlId, const QFont* pFont, CMColor crColour)
{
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

void CMFormBase::ConnectCommands(std::initializer_list<int> ids)
{
    for (int nId : ids) {
        if (auto* pButton = qobject_cast<QAbstractButton*>(FindControl(this, nId)))
            connect(pButton, &QAbstractButton::clicked, this, [this, nId] { OnCommand(nId); });
    }
}

void CMFormBase::CloseFrame()
{
    emit FormClosing();
    QWidget* pTarget = FrameWindowOf(this);
    if (pTarget == nullptr && isWindow())
        pTarget = this;
    if (pTarget != nullptr)
        QTimer::singleShot(0, pTarget, &QWidget::close);
}
