/*
 * Main list form built around a grid. It routes the form's command buttons to loading, detail,
 * print, close and focus-return actions, and opens detail forms from up to two templates. Closing
 * is refused while a detail form is open or while pending changes are not resolved. A grid
 * activation on a non-editable model, when the form does not handle the double click itself, posts
 * the detail command.
 */
#include "CMForm.h"

#include <QMdiSubWindow>
#include <QTimer>

#include "CMFormDet.h"
#include "QtInteraction.h"
#include "ResourceIds.h"

CMForm::CMForm(int nTemplateId, QWidget* pParent) : CMFormBase(nTemplateId, pParent)
{
    // The grid's text goes to the status line of the main window the form lives in.
    connect(&m_Grid, &CMGrid::StatusLineChanged, this, [this](const QString& strText) { ShowStatusLine(&m_Grid, strText); });
}

CMForm::~CMForm() = default;

void CMForm::SetInteraction(UserInteraction* pInteraction)
{
    CMFormBase::SetInteraction(pInteraction);
    m_Grid.SetInteraction(pInteraction);
}

void CMForm::OnInitialUpdate()
{
    // The title font is the form's own font in bold.
    m_titleFont = font();
    m_titleFont.setBold(true);
    const QFont title = TitleFont();
    SetControlStyle(IDC_STATIC_TITLE, &title, 0xFF0000);
    ApplyControlStyles();
    setWindowTitle(QStringLiteral("Title"));
    // The MDI frame is resized to fit the form once the styles are applied.
    if (auto* pSubWindow = FrameWindowOf(this))
        pSubWindow->adjustSize();
    ConnectCommands({IDC_CLOSE, IDC_DETAIL, IDC_SELECT, IDC_PRINT, IDC_NEW, IDC_CODE_LIST});
}

void CMForm::OnCommand(int nId)
{
    switch (nId) {
    case IDC_CLOSE:
        // The result is not needed here, because CanCloseForm closes the frame itself when closing
        // is allowed.
        CanCloseForm();
        break;
    case IDC_DETAIL: {
        // The wait cursor lasts for the scope of the case block.
        CMWaitCursor wait(Interaction());
        OpenDetail();
        break;
    }
    case IDC_SELECT: {
        CMWaitCursor wait(Interaction());
        LoadData();
        break;
    }
    case IDC_PRINT:
        PrintForm();
        break;
    case IDC_NEW:
        OpenSecondDetail();
        break;
    case IDC_CODE_LIST:
        RestoreFocus();
        break;
    default:
        break;
    }
}

bool CMForm::CanCloseForm()
{
    // Any open detail form blocks closing; the first one found is brought forward.
    for (CMDetailTemplate* pTemplate : {m_pDetailTemplate, m_pDetailTemplate2}) {
        if (pTemplate == nullptr)
            continue;
        if (CMFormDet* pDetail = pTemplate->OpenDetailForm()) {
            Interaction().ShowMessage("Close Detail!", UserInteraction::Icon::Exclamation);
            pTemplate->ActivateDetailForm(pDetail);
            return false;
        }
    }
    if (!QuerySaveChanges())
        return false;
    // The question is asked only when the form is modified; a Yes whose save fails keeps the form
    // open.
    if (m_bModified) {
        const YesNoCancel answer =
            AskYesNoCancel(Interaction(), "Save changes?", theApplicationTitle, UserInteraction::Icon::Question);
        if (answer == YesNoCancel::Yes && !SaveData())
            return false;
    }
    CloseFrame();
    return true;
}

bool CMForm::OpenFromTemplate(CMDetailTemplate* pTemplate, bool bFirst)
{
    if (pTemplate == nullptr)
        return false;
    // An already open detail form is reused: it is activated and, for the first template,
    // reloaded.
    if (CMFormDet* pOpen = pTemplate->OpenDetailForm()) {
        pTemplate->ActivateDetailForm(pOpen);
        if (bFirst)
            pOpen->LoadData();
        return true;
    }
    // The first detail form needs a row to show, so nothing opens when the grid is empty.
    if (bFirst && m_Grid.Model().RowCount() == 0)
        return false;
    CMFormDet* pDetail = pTemplate->CreateDetailForm();
    if (pDetail == nullptr)
        return false;
    // The detail form gets its owner and the first-template flag before InitForm runs.
    pDetail->m_pOwner = this;
    pDetail->m_bNewRecord = bFirst;
    pDetail->InitForm();
    return true;
}

bool CMForm::OpenDetail()
{
    return OpenFromTemplate(m_pDetailTemplate, true);
}

bool CMForm::OpenSecondDetail()
{
    return OpenFromTemplate(m_pDetailTemplate2, false);
}

// By default there is no own handling, so a grid activation falls back to the detail command.
bool CMForm::OnGridDblClk(CMGrid&, int)
{
    return false;
}

CMGrid* CMForm::GridOf(CMGridModel& model)
{
    if (&m_Grid.Model() == &model)
        return &m_Grid;
    // Otherwise any child grid sharing the model is used; the result is null when there is none.
    for (CMGrid* pGrid : findChildren<CMGrid*>())
        if (&pGrid->Model() == &model)
            return pGrid;
    return nullptr;
}

void CMForm::OnGridActivate(CMGridModel& model, int nColumn)
{
    CMGrid* pGrid = GridOf(model);
    if (pGrid == nullptr)
        return;
    // The detail command is posted with a zero timer, so it runs from the event loop after the
    // activation handling has returned.
    if (!OnGridDblClk(*pGrid, nColumn) && !model.m_bEditable)
        QTimer::singleShot(0, this, [this] { OnCommand(IDC_DETAIL); });
}
