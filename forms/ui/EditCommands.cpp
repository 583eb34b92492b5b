/*
 * Routes the main window's Cut, Copy, Paste and Undo commands to the focused widget. A CMGrid
 * handles them through its clipboard and undo functions, a QLineEdit through its own. Any other
 * widget, or no focus, leaves the command unhandled. QueryUndo answers the matching undo query the
 * same way.
 */
#include "EditCommands.h"

#include <QLineEdit>

#include "CMGrid.h"
#include "ResourceIds.h"

bool ForwardEditCommand(QWidget* pFocus, int nCommand)
{
    // qobject_cast of a null pointer yields null, so without focus both casts fail and the result
    // is false.
    if (auto* pGrid = qobject_cast<CMGrid*>(pFocus)) {
        switch (nCommand) {
        case ID_EDIT_CUT:
            pGrid->Cut();
            return true;
        case ID_EDIT_COPY:
            pGrid->Copy();
            return true;
        case ID_EDIT_PASTE:
            pGrid->Paste();
            return true;
        case ID_EDIT_UNDO:
            pGrid->Undo();
            return true;
        default:
            return false;
        }
    }
    if (auto* pEdit = qobject_cast<QLineEdit*>(pFocus)) {
        switch (nCommand) {
        case ID_EDIT_CUT:
            pEdit->cut();
            return true;
        case ID_EDIT_COPY:
            pEdit->copy();
            return true;
        case ID_EDIT_PASTE:
            pEdit->paste();
            return true;
        case ID_EDIT_UNDO:
            pEdit->undo();
            return true;
        default:
            return false;
        }
    }
    return false;
}

int QueryUndo(QWidget* pFocus)
{
    if (auto* pGrid = qobject_cast<CMGrid*>(pFocus))
        return pGrid->Model().CanUndo() ? 1 : 0;
    if (auto* pEdit = qobject_cast<QLineEdit*>(pFocus))
        return pEdit->isUndoAvailable() ? 1 : 0;
    return 0;
}
