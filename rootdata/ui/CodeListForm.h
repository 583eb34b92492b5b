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
