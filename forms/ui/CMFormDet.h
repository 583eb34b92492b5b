#pragma once

#include <string>

#include "CMFormBase.h"

class CMForm;

// The base of a single-record detail form with record navigation over its owner form's
// grid. A derived form loads and saves the record; the base carries the buttons, the
// navigation, the Close logic and the focus protocol.
class CMFormDet : public CMFormBase {
    Q_OBJECT
public:
    explicit CMFormDet(int nTemplateId = 103, QWidget* pParent = nullptr);
    ~CMFormDet() override;

    CMForm* m_pOwner = nullptr;  // the form whose grid the record comes from
    bool m_bNewRecord = false;   // set by the owner's Detail command
    bool m_bBusy = false;        // navigation is ignored while set
    std::string m_strKey;        // the key text of the shown record (start of the grid's first column)

    // Hooks.
    virtual bool SaveData() { return true; }
    // Closes unless saving fails or the user cancels; the owner reloads its grid and makes
    // the record's row current. True when it closes.
    virtual bool CanCloseForm();
    virtual bool LoadData() { return true; }
    virtual bool DeleteRecord() { return true; }
    virtual bool SetEditMode(bool) { return true; }
    // Moves the owner's current row: 0 first, 1 last, 2 next, 3 previous; reloads the record.
    virtual bool MoveRecord(int nCode);
    virtual bool InsertRecord() { return true; }
    virtual void PrintForm() {}

    // Commands: 1010 First, 1012 Last, 1009 Next, 1008 Previous, 1002 Save, 1103 Edit,
    // 1005 Cancel, 1006 Delete, 1015 Print, 1101 Close, 2057 focus back.
    void OnCommand(int nId) override;
    // Enables First/Previous off the first row and Next/Last off the last row.
    void UpdateNavigation();

protected:
    // First initialisation: Save and Close; with the new-record flag the title "Form Detail",
    // the navigation, Edit, Cancel and Delete buttons with their icons.
    void OnInitialUpdate() override;
};
