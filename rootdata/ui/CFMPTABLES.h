#pragma once

#include <memory>
#include <string>

#include "CMForm.h"
#include "RootTableEditor.h"

class CMDaoDatabase;
class QtInteraction;

// Root Data > CRF Category - SNAP - Pollutant, NFR Category - SNAP- Pollutant and Managing of
// CO2 > CO2 Contributions by SNAP, CO2 Contributions by Fuels, CRF Fuel Management (and
// command 32790, the emission exclusions): one root table of the auxiliary database in a grid,
// with Edit, Insert, Delete, Save and Cancel. The engine (RootTableEditor) does the work.
class CFMPTABLES : public CMForm {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 144;
    enum ButtonId : int {
        IDC_EDIT = 1003,
        IDC_INSERT = 1027,
        IDC_DELETE = 1016,
        IDC_SAVE = 1005,
        IDC_CANCEL = 1017,
    };

    // pUi: where messages go (null: the window's own dialogs). bEditable false: the auxiliary
    // database cannot be written, so the table is only shown and Edit stays disabled.
    CFMPTABLES(CMDaoDatabase& auxDb, UserInteraction* pUi, bool bEditable = true, QWidget* pParent = nullptr);
    ~CFMPTABLES() override;

    // The table's name (RootTableName of the table the window shows), set by the opener
    // before InitForm.
    std::string m_strTableName;

    RootTableEditor& Editor() { return *m_pEditor; }
    bool IsEditable() const { return m_bEditable; }
    bool IsEditMode() const { return m_pEditor->IsEditMode(); }
    // The template's size: the form window opens at it.
    QSize sizeHint() const override { return m_templateSize; }

    // Takes the layout of m_strTableName, titles the window after it and loads the rows, in
    // view mode. False when the table has no layout or cannot be read (shown).
    bool InitForm() override;
    bool LoadData() override;
    // Edit mode on: Save, Insert, Delete and Cancel enabled and the grid accepts input; off:
    // Close and Edit enabled (Edit only when the database can be written).
    bool SetEditMode(bool bOn) override;
    // The table's name while edit mode holds a change (an open cell editor's text counts).
    std::string UnsavedTable() override;
    // Save: stores an open cell editor's text, writes the changes and leaves edit mode.
    bool SaveChanges() override;

protected:
    void OnInitialUpdate() override;
    void OnCommand(int nId) override;

private:
    void OnInsert();
    void OnDelete();
    void OnSave();
    void OnCancel();
    // Ends editing of a grid cell: storing the editor's text, or dropping it. False when the
    // text is invalid (reported by the editor), which keeps the editor open.
    bool EndCellEdit(bool bStore);

    std::unique_ptr<QtInteraction> m_pOwnUi;
    std::unique_ptr<RootTableEditor> m_pEditor;
    bool m_bEditable;
    QSize m_templateSize;
};
