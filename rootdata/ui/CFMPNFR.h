#pragma once

#include "CodeListForm.h"

// Root Data > NFR Source Categories: the NFR source categories of table NFR.
class CFMPNFR : public CCodeListForm {
    Q_OBJECT
public:
    CFMPNFR(CMDaoDatabase& auxDb, UserInteraction* pUi) : CCodeListForm(CodeList::NfrCategories, auxDb, pUi) {}
};
