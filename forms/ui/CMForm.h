#pragma once

#include <QPointer>
#include <QWidget>

#include "CMGrid.h"
#include "FormTemplates.h"
#include "FormUi.h"

class CMFocusGuard;
class CMFormDet;
class UserInteraction;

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
class CMForm : public QWidget, public CMGridOwner, public CMContentSink {
    Q_OBJECT
public:
    // Builds the template's controls when it is a framework template (102).
    explicit CMForm(int nTemplateId = 102, QWidget* pParent = nullptr);
    ~CMForm() override;

    int TemplateId() const { return m_nTemplateId; }

    CMGrid m_Grid;                                   // created by the derived form over control 1011
    bool m_bModified = false;                        // Close asks "Save changes?" when set
    CMDetailTemplate* m_pDetailTemplate = nullptr;   // opened by Detail
    CMDetailTemplate* m_pDetailTemplate2 = nullptr;  // opened by New
    bool m_bChanged = false;                         // a control's value was changed by the user

    // Where messages and questions go; null: dialogs. Handed on to the grid.
    void SetInteraction(UserInteraction* pInteraction);
    UserInteraction& Interaction() const;

    // Runs the initial update once; the first showing runs it when nobody did.
    void InitialUpdate();

    // Hooks.
    virtual bool InitForm();
    virtual bool SaveData() { return true; }
    // Closes the form unless a detail form is open or saving fails; true when it closes.
    virtual bool CanCloseForm();
    virtual bool LoadData() { return true; }
    virtual bool DeleteRecord() { return true; }
    virtual bool SetEditMode(bool) { return true; }
    virtual bool OpenDetail();
    virtual bool OpenSecondDetail();
    virtual void PrintForm() {}
    // Appends a style entry for a control; null when the control does not exist or 100
    // entries exist.
    virtual QWidget* SetControlStyle(int nControlId, const QFont* pFont, CMColor crColour);
    virtual void ApplyControlStyles() { m_styles.Apply(); }
    // A double-click in the grid (nColumn) or Enter (0); false lets the form open its detail
    // when the grid is not editable.
    virtual bool OnGridDblClk(CMGrid& grid, int nColumn);

    // Carries out a command of the form's buttons: 1101 Close, 1013 Detail, 1017 Select,
    // 1015 Print, 1025 New, 2057 focus back.
    void OnCommand(int nId);
    // Closes the window the form lives in (its sub-window, or itself when it is a window),
    // once the event loop turns; FormClosing is emitted first.
    virtual void CloseFrame();
    QWidget* FocusReturnWindow() const;
    int ControlStyleCount() const { return m_styles.Count(); }

    // CMGridOwner: Enter and double-clicks come to OnGridDblClk.
    void OnGridActivate(CMGridModel& grid, int nColumn) override;
    // CMContentSink
    void OnContentChanged() override { m_bChanged = true; }

signals:
    void FormClosing();

protected:
    // The initial update: control styles, the title, the New and Detail buttons. Derived
    // forms call it first from their own.
    virtual void OnInitialUpdate();
    void showEvent(QShowEvent* pEvent) override;

private:
    bool OpenFromTemplate(CMDetailTemplate* pTemplate, bool bFirst);
    CMGrid* GridOf(CMGridModel& model);

    int m_nTemplateId;
    bool m_bInitialised = false;
    QFont m_titleFont;
    CMControlStyles m_styles;
    CMFocusGuard* m_pFocusGuard;
    UserInteraction* m_pInteraction = nullptr;
};
