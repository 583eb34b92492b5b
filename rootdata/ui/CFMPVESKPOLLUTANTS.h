#pragma once

#include "CodeListForm.h"

// Root Data > Pollutants: the CRF pollutants of table VESK_pol.
class CFMPVESKPOLLUTANTS : public CCodeListForm {
    Q_OBJECT
public:
    CFMPVESKPOLLUTANTS(CMDaoDatabase& auxDb, UserInteraction* pUi) : CCodeListForm(CodeList::CrfPollutants, auxDb, pUi) {}
};
