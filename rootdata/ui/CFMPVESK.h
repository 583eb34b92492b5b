#pragma once

#include "CodeListForm.h"

// Root Data > CRF Source Categories: the CRF source categories of table VESK.
class CFMPVESK : public CCodeListForm {
    Q_OBJECT
public:
    CFMPVESK(CMDaoDatabase& auxDb, UserInteraction* pUi) : CCodeListForm(CodeList::CrfCategories, auxDb, pUi) {}
};
