#pragma once

#include <QPointer>
#include <QWidget>

#include "CMFormBase.h"
#include "CMGrid.h"

class CMFormDet;

// How a form opens the detail forms of its Detail and New commands (a document template).
class CMDetailTemplate {
public:
    virtual ~CMDetailTemplate() = default;
    // The open detail form of this template, or null.
    virtual CMFormDet* OpenDetailForm() = 0;
    // Opens a new detail form; null when no form results.
    virtual CMFormDet* CreateDetailForm() = 0;
    // Brings the detail form's window to the front.
    virtual void ActivateDetailForm(CMFormDet* pDetail) = 0;
};

// The base of every form: a view laid out by a template, with one data grid, the standard
// buttons and their commands, per-control fonts and colours, and the focus protocol that
// keeps the focus in a control whose content is invalid. Derived forms override the hooks.
class CMForm : public CMFormBase, public CMGridOwner {
    Q_OBJECT
public:
    // Builds the template's controls when it is a framework template (102).
    explicit CMForm(int nTemplateId = 102, QWidget* pParent = nullptr);
    ~CMForm() override;

    CMGrid m_Grid;                                   // created by the derived form over control 1011
    CMDetailTemplate* m_pDetailTemplate = nullptr;   // opened by Detail
    CMDetailTemplate* m_pDetailTemplate2 = nullptr;  // opened by New

    // Where messages and questions go; null: dialogs. Handed on to the grid.
    void SetInteraction(UserInteraction* pInteraction) override;

    // Hooks.
    virtual bool SaveData() { return true; }
    // Closes the form unless a detail form is open or saving fails; true when it closes.
    virtual bool CanCloseForm();
    virtual bool LoadData() { return true; }
    virtual bool DeleteRecord() { return true; }
    virtual bool SetEditMode(bool) { return true; }
    virtual bool OpenDetail();
    virtual bool OpenSecondDetail();
    virtual void PrintForm() {}
    // A double-click in the grid (nColumn) or Enter (0); false lets the form open its detail
    // when the grid is not editable.
    virtual bool OnGridDblClk(CMGrid& grid, int nColumn);

    // Carries out a command of the form's buttons: 1101 Close, 1013 Detail, 1017 Select,
    // 1015 Print, 1025 New, 2057 focus back.
    void OnCommand(int nId) override;

    // CMGridOwner: Enter and double-clicks come to OnGridDblClk.
    void OnGridActivate(CMGridModel& grid, int nColumn) override;

protected:
    // The initial update: control styles, the title, the New and Detail buttons. Derived
    // forms call it first from their own.
    void OnInitialUpdate() override;

private:
    bool OpenFromTemplate(CMDetailTemplate* pTemplate, bool bFirst);
    CMGrid* GridOf(CMGridModel& model);

    QFont m_titleFont;
};
