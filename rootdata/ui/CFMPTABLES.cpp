/*
 * Lays out the root-table window by hand, a grid beside a column of five buttons with Close at the
 * bottom, and forwards its commands to a RootTableEditor that holds the rows, the edit state and
 * the writing. The grid only shows the editor's model: OnInitialUpdate creates it, InitForm picks
 * the table by m_strTableName and loads it, and the destructor detaches it. SetEditMode mirrors
 * the editor's mode into the buttons. Insert, Delete and Save first store an open cell's text, so
 * a refused value stops the command.
 */
#include "CFMPTABLES.h"

#include <QMdiSubWindow>
#include <QPushButton>

#include "CMEdit.h"
#include "FormTemplates.h"
#include "FormUi.h"
#include "QtInteraction.h"
#include "ResourceIds.h"

namespace {

constexpr int kGridWidth = 660;
constexpr int kGridHeight = 420;
constexpr int kButtonX = kGridWidth + 20;
constexpr int kButtonWidth = 100;

}  // namespace

CFMPTABLES::CFMPTABLES(CMDaoDatabase& auxDb, UserInteraction* pUi, bool bEditable, QWidget* pParent)
    : CMForm(kTemplateId, pParent), m_bEditable(bEditable)
{
    AddPlaceholder(this, IDC_GRID_PLACEHOLDER, QRect(10, 10, kGridWidth, kGridHeight));
    int y = 10;
    // The buttons stack at 34-pixel steps from y 10 to y 146, all at x 680 (grid width 660 plus
    // 20).
    for (const auto& [nId, pszText] : {std::pair{IDC_EDIT, "&Edit"}, {IDC_INSERT, "&Insert"}, {IDC_DELETE, "&Delete"},
                                       {IDC_SAVE, "&Save"}, {IDC_CANCEL, "&Cancel"}}) {
        AddButton(this, nId, QString::fromLatin1(pszText), QRect(kButtonX, y, kButtonWidth, 26));
        y += 34;
    }
    // y = 10 + 420 - 26 = 404 puts the lower edge of Close level with the grid's lower edge.
    AddButton(this, IDC_CLOSE, QStringLiteral("Cl&ose"), QRect(kButtonX, 10 + kGridHeight - 26, kButtonWidth, 26));
    m_templateSize = QSize(kButtonX + kButtonWidth + 10, kGridHeight + 20);
    resize(m_templateSize);

    // m_pOwnUi is declared before m_pEditor, so it outlives the editor that is given a reference
    // to it.
    if (pUi == nullptr) {
        m_pOwnUi = std::make_unique<QtInteraction>(this);
        pUi = m_pOwnUi.get();
    }
    SetInteraction(pUi);
    m_pEditor = std::make_unique<RootTableEditor>(auxDb, *pUi);
}

CFMPTABLES::~CFMPTABLES()
{
    // The grid shows the engine's model: let it return to its own before the engine goes.
    m_Grid.SetModel(nullptr);
}

void CFMPTABLES::OnInitialUpdate()
{
    CMForm::OnInitialUpdate();
    if (auto* pFrame = FrameWindowOf(this))
        pFrame->move(40, 20);
    m_Grid.Create(this, FindControl(this, IDC_GRID_PLACEHOLDER));
    m_Grid.SetModel(&m_pEditor->Grid());
    // Close (1101) and Cancel (1017, the framework's Select) are connected by the base.
    ConnectCommands({IDC_EDIT, IDC_INSERT, IDC_DELETE, IDC_SAVE});
    SetEditMode(false);
}

bool CFMPTABLES::InitForm()
{
    CMForm::InitForm();
    m_pDetailTemplate = nullptr;
    m_pDetailTemplate2 = nullptr;
    // An unknown table stops here, with no title, no model and no rows.
    if (!m_pEditor->SetTable(m_strTableName))
        return false;
    setWindowTitle(QString::fromStdString(m_pEditor->Title()));
    m_Grid.SetModel(&m_pEditor->Grid());
    const bool bLoaded = LoadData();
    SetEditMode(false);
    return bLoaded;
}

bool CFMPTABLES::LoadData()
{
    const bool bLoaded = m_pEditor->LoadData();
    m_Grid.Redraw();
    return bLoaded;
}

bool CFMPTABLES::SetEditMode(bool bOn)
{
    if (!bOn)
        EndCellEdit(false);
    // With a read-only database, a request for edit mode still yields view mode.
    bOn = bOn && m_bEditable;
    m_pEditor->SetEditMode(bOn);
    for (int nId : std::initializer_list<int>{IDC_CLOSE, IDC_EDIT, IDC_INSERT, IDC_DELETE, IDC_SAVE, IDC_CANCEL}) {
        // Close and Edit belong to view mode and the other four to edit mode. Edit also needs a
        // writable database, so with m_bEditable false it stays off in both modes.
        const bool bEnabled = (nId == IDC_CLOSE || nId == IDC_EDIT) ? !bOn : bOn;
        if (QWidget* pButton = FindControl(this, nId))
            pButton->setEnabled(bEnabled && (nId != IDC_EDIT || m_bEditable));
    }
    m_Grid.update();
    return true;
}

void CFMPTABLES::OnCommand(int nId)
{
    switch (nId) {
    case IDC_EDIT:
        SetEditMode(true);
        break;
    case IDC_INSERT:
        OnInsert();
        break;
    case IDC_DELETE:
        OnDelete();
        break;
    case IDC_SAVE:
        OnSave();
        break;
    case IDC_CANCEL:
        OnCancel();
        break;
    default:
        CMForm::OnCommand(nId);
        break;
    }
}

bool CFMPTABLES::EndCellEdit(bool bStore)
{
    return m_Grid.FinishEdit(bStore);
}

std::string CFMPTABLES::UnsavedTable()
{
    // In edit mode, either a stored change or text still in the cell editor counts as unsaved.
    if (!IsEditMode() || (!m_pEditor->HasChanges() && !m_Grid.HasUnstoredEdit()))
        return {};
    return m_pEditor->TableName();
}

bool CFMPTABLES::SaveChanges()
{
    if (!IsEditMode())
        return true;
    // A refused cell text stops the save and keeps the window in edit mode.
    if (!EndCellEdit(true))
        return false;
    const bool bSaved = m_pEditor->Save();
    if (bSaved)
        SetEditMode(false);
    m_Grid.update();
    return bSaved;
}

void CFMPTABLES::OnInsert()
{
    if (!IsEditMode() || !EndCellEdit(true))
        return;
    // The new row's first cell takes the typing at once.
    const int nRow = m_pEditor->InsertRow();
    // A negative row means nothing was inserted. In that case, or when no cell editor opens, the
    // grid takes the focus.
    if (nRow < 0 || !m_Grid.StartEditInRow(nRow))
        m_Grid.setFocus();
}

void CFMPTABLES::OnDelete()
{
    if (!IsEditMode() || !EndCellEdit(true))
        return;
    m_pEditor->DeleteRow(m_Grid.Model().GetCurSel());
    m_Grid.update();
}

void CFMPTABLES::OnSave()
{
    SaveChanges();
}

void CFMPTABLES::OnCancel()
{
    if (!IsEditMode())
        return;
    // The cell editor's text is dropped before the editor discards its changes.
    EndCellEdit(false);
    m_pEditor->Cancel();
    SetEditMode(false);
    m_Grid.Redraw();
}
