/*
 * Default bodies for the grid's owner notifications: each ignores its arguments, and those that
 * answer return false or 0, so by default nothing is vetoed, suppressed or cleared.
 */
#include "CMGridOwner.h"

void CMGridOwner::OnGridRowChanged(CMGridModel&, int) {}
void CMGridOwner::OnGridHeaderDblClk(CMGridModel&, int) {}
void CMGridOwner::OnGridActivate(CMGridModel&, int) {}
void CMGridOwner::OnGridChanged(CMGridModel&) {}
bool CMGridOwner::OnGridVetoCell(CMGridModel&, int, int, const std::string&) { return false; }
int CMGridOwner::OnGridEditor(CMGridModel&, GridEditorCode, int, int, const std::string&) { return 0; }
bool CMGridOwner::OnGridMarkToggled(CMGridModel&, int) { return false; }
bool CMGridOwner::OnGridRightClick(CMGridModel&, int, int) { return false; }
