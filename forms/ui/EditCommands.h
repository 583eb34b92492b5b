#pragma once

class QWidget;

// The Edit commands of the main window carried out in the focused window: Cut 57635,
// Copy 57634, Paste 57637 and Undo 57643 as the grid's clipboard functions or the line
// edit's. False when no window has the focus or the focused one takes no such command.
bool ForwardEditCommand(QWidget* pFocus, int nCommand);
// The undo query: 1 when the focused window can undo, 0 otherwise (also without focus).
int QueryUndo(QWidget* pFocus);
