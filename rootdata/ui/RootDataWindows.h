#pragma once

#include <string>

class CMDaoDatabase;
class QWidget;
class UserInteraction;

// Whether a root-data editor may open for editing: when the auxiliary database cannot be
// written, says so and asks whether to open the form for viewing only. bEditable tells the
// caller which; false when the user declined to open the form at all.
bool ConfirmRootDataEditing(const CMDaoDatabase& auxDb, UserInteraction& ui, bool& bEditable);
