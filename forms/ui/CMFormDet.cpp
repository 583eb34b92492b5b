/*
 * Implements the detail-form base. The initial update wires the buttons to OnCommand. Navigation
 * moves the owner form's grid row with the same key moves the grid uses and then reloads the
 * record through the derived LoadData. Closing may first save, then reloads the owner's grid,
 * makes the shown record's row current and closes the frame. Navigation and the reselection after
 * Close need m_pOwner: without it MoveRecord returns false and UpdateNavigation changes nothing.
 */
#include "CMFormDet.h"

#include <QAbstractButton>
#include <QStyle>

#include "CMForm.h"
#include "QtInteraction.h"
#include "ResourceIds.h"

CMFormDet::CMFormDet(int nTemplateId, QWidget* pParent) : CMFormBase(nTemplateId, pParent) {}

CMFormDet::~CMFormDet() = default;

void CMFormDet::OnInitialUpdate()
{
    ConnectCommands({IDC_DETAIL_SAVE, IDC_CLOSE, IDC_DETAIL_FIRST, IDC_DETAIL_LAST, IDC_DETAIL_NEXT,
                     IDC_DETAIL_PREVIOUS, IDC_DETAIL_EDIT, IDC_DETAIL_CANCEL, IDC_DETAIL_DELETE, IDC_PRINT,
                     IDC_CODE_LIST});
    // Only a form with m_bNewRecord set goes on to get the title, shown navigation, edit and
    // delete buttons, icons and navigation state. Other forms stop after the connections.
    if (!m_bNewRecord)
        return;
    setWindowTitle(QStringLiteral("Form Detail"));
    for (int nId : {IDC_DETAIL_FIRST, IDC_DETAIL_LAST, IDC_DETAIL_NEXT, IDC_DETAIL_PREVIOUS, IDC_DETAIL_EDIT,
                    IDC_DETAIL_CANCEL, IDC_DETAIL_DELETE})
        if (QWidget* pButton = FindControl(this, nId))
            pButton->show();
    // The navigation icons 134, 132, 133 and 131.
    const struct {
        int m_nId;
        QStyle::StandardPixmap m_icon;
    } icons[] = {{IDC_DETAIL_FIRST, QStyle::SP_MediaSkipBackward},
                 {IDC_DETAIL_LAST, QStyle::SP_MediaSkipForward},
                 {IDC_DETAIL_NEXT, QStyle::SP_ArrowRight},
                 {IDC_DETAIL_PREVIOUS, QStyle::SP_ArrowLeft}};
    // Controls that are not buttons cannot take an icon and are skipped.
    for (const auto& icon : icons)
        if (auto* pButton = qobject_cast<QAbstractButton*>(FindControl(this, icon.m_nId)))
            pButton->setIcon(style()->standardIcon(icon.m_icon));
    UpdateNavigation();
}

// Reads the owner grid's current row and row count. Example: with 5 rows, row 0 disables First and
// Previous, and row 4 disables Next and Last. No current row (-1) counts as the first. In an empty
// grid -1 is also at least 0 - 1, so all four are disabled.
void CMFormDet::UpdateNavigation()
{
    if (m_pOwner == nullptr)
        return;
    const int nRow = m_pOwner->m_Grid.Model().GetCurSel();
    const int nRows = m_pOwner->m_Grid.Model().RowCount();
    const bool bFirst = nRow <= 0;
    const bool bLast = nRow >= nRows - 1;
    for (int nId : {IDC_DETAIL_FIRST, IDC_DETAIL_PREVIOUS})
        if (QWidget* pButton = FindControl(this, nId))
            pButton->setEnabled(!bFirst);
    for (int nId : {IDC_DETAIL_NEXT, IDC_DETAIL_LAST})
        if (QWidget* pButton = FindControl(this, nId))
            pButton->setEnabled(!bLast);
}

// Codes index kKeys, so 0 acts as Home, 1 as End, 2 as Down and 3 as Up on the owner's grid,
// clamped at its ends. That moves the current row and notifies the owner of the row change before
// the record is reloaded. While busy, without an owner, or with a code outside 0 to 3, nothing
// moves and the result is false.
bool CMFormDet::MoveRecord(int nCode)
{
    if (m_bBusy || m_pOwner == nullptr)
        return false;
    static const int kKeys[4] = {Qt::Key_Home, Qt::Key_End, Qt::Key_Down, Qt::Key_Up};
    if (nCode < 0 || nCode > 3)
        return false;
    m_pOwner->m_Grid.MoveByKey(kKeys[nCode]);
    UpdateNavigation();
    return LoadData();
}

void CMFormDet::OnCommand(int nId)
{
    // Close and control 2057 are handled before the wait cursor is created; every other command
    // runs under it until the function returns.
    if (nId == IDC_CLOSE) {
        CanCloseForm();
        return;
    }
    if (nId == IDC_CODE_LIST) {
        RestoreFocus();
        return;
    }
    CMWaitCursor wait(Interaction());
    switch (nId) {
    case IDC_DETAIL_FIRST:
        MoveRecord(0);
        break;
    case IDC_DETAIL_LAST:
        MoveRecord(1);
        break;
    case IDC_DETAIL_NEXT:
        MoveRecord(2);
        break;
    case IDC_DETAIL_PREVIOUS:
        MoveRecord(3);
        break;
    case IDC_DETAIL_SAVE:
        if (m_bNewRecord)
            InsertRecord();
        else
            SaveData();
        break;
    case IDC_DETAIL_EDIT:
        SetEditMode(true);
        break;
    // Leaving edit mode and then reloading shows the stored record again in place of the edits.
    case IDC_DETAIL_CANCEL:
        SetEditMode(false);
        LoadData();
        break;
    case IDC_DETAIL_DELETE:
        DeleteRecord();
        break;
    case IDC_PRINT:
        PrintForm();
        break;
    default:
        break;
    }
}

// Asks only for a modified record that is not new. Cancel, or Yes with a failed save, keeps the
// form open. No skips saving and still closes.
bool CMFormDet::CanCloseForm()
{
    if (m_bModified && !m_bNewRecord) {
        const YesNoCancel answer =
            AskYesNoCancel(Interaction(), "Save changes?", theApplicationTitle, UserInteraction::Icon::Question);
        if (answer == YesNoCancel::Cancel)
            return false;
        if (answer == YesNoCancel::Yes && !SaveData())
            return false;
    }
    // After the owner reloads, the first row whose column 1 starts with m_strKey becomes current.
    // This is a prefix test, so an empty key matches the first row, and no match leaves the
    // selection as the reload set it.
    if (m_pOwner != nullptr) {
        m_pOwner->LoadData();
        CMGridModel& grid = m_pOwner->m_Grid.Model();
        for (int r = 0; r < grid.RowCount(); ++r) {
            if (grid.GetCellText(r, 1).compare(0, m_strKey.size(), m_strKey) == 0) {
                grid.SetCurSel(r, true, true);
                break;
            }
        }
    }
    CloseFrame();
    return true;
}
