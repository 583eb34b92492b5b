#pragma once

#include <memory>

#include <QDialog>

#include "NmvocCoefficient.h"

class CMDaoDatabase;
class CMEdit;
class QPushButton;
class QtInteraction;
class UserInteraction;

// Root Data > Managing of CO2 > NMVOC Contribution to CO2: the dialog that shows and edits
// the carbon content of NMVOC. Edit opens the field, Save writes a value of 0..1, Cancel (also
// Escape and the title-bar close while editing) restores it and keeps the dialog open; Close,
// and Escape or the title-bar close outside editing, close it, writing nothing.
class CNmvocDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 140;
    static constexpr int kValueField = 1045;
    static constexpr int kEditButton = 1003;
    static constexpr int kSaveButton = 1005;
    static constexpr int kCancelButton = 1027;

    // Reads the value at once. bViewOnly: the auxiliary database cannot be written, Edit
    // stays disabled. pUi: where messages go; null: the dialog's own message boxes.
    CNmvocDialog(CMDaoDatabase& auxDb, bool bViewOnly, UserInteraction* pUi, QWidget* pParent = nullptr);
    ~CNmvocDialog() override;

    const NmvocCoefficient& Coefficient() const { return *m_pCoefficient; }
    CMEdit& ValueField() const { return *m_pField; }

    // Close: closes, writing nothing, whatever the field holds.
    void accept() override;
    // Escape and the title-bar close: while editing as Cancel (the dialog stays open),
    // otherwise they close it.
    void reject() override;

private:
    void OnEdit();
    void OnSave();
    void OnCancel();
    // Field read-only or open, and the buttons of that state.
    void ShowEditing(bool bEditing);
    void ShowValue();
    // The field's number; false after "Please enter a number.".
    bool TakeValue(double& dValue);

    std::unique_ptr<QtInteraction> m_pOwnUi;
    UserInteraction* m_pUi;
    std::unique_ptr<NmvocCoefficient> m_pCoefficient;
    bool m_bViewOnly;
    CMEdit* m_pField;
    QPushButton* m_pClose;
    QPushButton* m_pEdit;
    QPushButton* m_pSave;
    QPushButton* m_pCancel;
};
