#pragma once

#include "CodeListForm.h"

// Root Data > Conversion SNAP - VESK: the links of SNAP activities and pollutants to CRF
// categories (table Snap_link), for reading.
class CFMPSNAPVESK : public CCodeListForm {
    Q_OBJECT
public:
    CFMPSNAPVESK(CMDaoDatabase& auxDb, UserInteraction* pUi) : CCodeListForm(CodeList::SnapToCrf, auxDb, pUi) {}
};
