#include "CMFormBase.h"

#include <QAbstractButton>
#include <QMdiSubWindow>
#include <QTimer>

#include "CMFocusGuard.h"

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
    QWidget* pTarget = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (pTarget == nullptr && isWindow())
        pTarget = this;
    if (pTarget != nullptr)
        QTimer::singleShot(0, pTarget, &QWidget::close);
}
