/*
 * Decides from a write check of the auxiliary database whether a root-data form opens, and whether
 * it may edit.
 */
#include "RootDataWindows.h"

#include "AuxWriteCheck.h"
#include "UserInteraction.h"

bool ConfirmRootDataEditing(const CMDaoDatabase& auxDb, UserInteraction& ui, bool& bEditable)
{
    std::string strReason;
    bEditable = CanWriteAuxDatabase(auxDb, strReason);
    if (bEditable)
        return true;
    // Here bEditable stays false; the answer only decides whether the form opens.
    return ui.AskYesNo(strReason + "\nOpen the form for viewing only?", theApplicationTitle, UserInteraction::Icon::Exclamation);
}
