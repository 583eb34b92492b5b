#pragma once

#include <memory>

#include "CMForm.h"
#include "CodeListViewer.h"

class CMDaoDatabase;
class QtInteraction;

// The window of a code-list viewer: the caption, a frame around the read-only grid of one
// code list of the auxiliary database, and Close. Nothing is ever written.
class CCodeListForm : public CMForm {
    Q_OBJECT
public:
    // pUi: where messages go; null: the window's own dialogs.
    CCodeListForm(CodeList list, CMDaoDatabase& auxDb, UserInteraction* pUi);
    ~CCodeListForm() override;

    CodeListViewer& Viewer() { return *m_pViewer; }
    // The template's size: the form window opens at it.
    QSize sizeHint() const override { return m_templateSize; }
    // Reloads the list into the grid.
    bool LoadData() override;

protected:
    void OnInitialUpdate() override;

private:
    std::unique_ptr<QtInteraction> m_pOwnUi;
    std::unique_ptr<CodeListViewer> m_pViewer;
    QSize m_templateSize;
};

// Root Data > CRF Source Categories: the CRF source categories of table VESK.
class CFMPVESK : public CCodeListForm {
    Q_OBJECT
public:
    CFMPVESK(CMDaoDatabase& auxDb, UserInteraction* pUi) : CCodeListForm(CodeList::CrfCategories, auxDb, pUi) {}
};

// Root Data > Pollutants: the CRF pollutants of table VESK_pol.
class CFMPVESKPOLLUTANTS : public CCodeListForm {
    Q_OBJECT
public:
    CFMPVESKPOLLUTANTS(CMDaoDatabase& auxDb, UserInteraction* pUi) : CCodeListForm(CodeList::CrfPollutants, auxDb, pUi) {}
};

// Root Data > NFR Source Categories: the NFR source categories of table NFR.
class CFMPNFR : public CCodeListForm {
    Q_OBJECT
public:
    CFMPNFR(CMDaoDatabase& auxDb, UserInteraction* pUi) : CCodeListForm(CodeList::NfrCategories, auxDb, pUi) {}
};

// Root Data > Conversion SNAP - VESK: the links of SNAP activities and pollutants to CRF
// categories (table Snap_link), for reading.
class CFMPSNAPVESK : public CCodeListForm {
    Q_OBJECT
public:
    CFMPSNAPVESK(CMDaoDatabase& auxDb, UserInteraction* pUi) : CCodeListForm(CodeList::SnapToCrf, auxDb, pUi) {}
};
