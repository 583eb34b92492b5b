/*
 * Builds a fixed-size dialog around one value field and four buttons, while a NmvocCoefficient
 * holds the stored value and whether it is being edited. Edit starts editing and opens the field.
 * Save parses the field and returns to reading only once the coefficient has written the number.
 * Cancel, or reject while editing, restores the stored value. ShowEditing sets the field's format
 * and the buttons for a state, and ShowValue rewrites the field from the coefficient.
 */
#include "NmvocDialog.h"

#include <QLabel>
#include <QPushButton>

#include "CMEdit.h"
#include "FormTemplates.h"
#include "FormUi.h"
#include "QtInteraction.h"
#include "ResourceIds.h"

CNmvocDialog::CNmvocDialog(CMDaoDatabase& auxDb, bool bViewOnly, UserInteraction* pUi, QWidget* pParent)
    : QDialog(pParent), m_bViewOnly(bViewOnly)
{
    setObjectName(QStringLiteral("dialog_%1").arg(kTemplateId));
    setWindowTitle(QString());
    // m_pOwnUi is declared before m_pCoefficient, so it outlives the coefficient that is given a
    // reference to it.
    if (pUi == nullptr) {
        m_pOwnUi = std::make_unique<QtInteraction>(this);
        pUi = m_pOwnUi.get();
    }
    m_pUi = pUi;
    m_pCoefficient = std::make_unique<NmvocCoefficient>(auxDb, *pUi);

    auto* pLabel = new QLabel(QStringLiteral("Content of C in NMVOC (0-1):"), this);
    pLabel->setGeometry(12, 16, 170, 20);
    m_pField = new CMEdit(this);
    m_pField->setObjectName(ControlName(kValueField));
    m_pField->setGeometry(186, 14, 60, 22);
    m_pField->SetInteraction(pUi);
    m_pClose = AddButton(this, IDOK_DEFAULT, QStringLiteral("Close"), QRect(270, 12, 80, 26));
    m_pEdit = AddButton(this, kEditButton, QStringLiteral("Edit"), QRect(12, 52, 80, 26));
    m_pSave = AddButton(this, kSaveButton, QStringLiteral("Save"), QRect(100, 52, 80, 26));
    m_pCancel = AddButton(this, kCancelButton, QStringLiteral("Cancel"), QRect(188, 52, 80, 26));
    // Close is the one default button, so Enter in the field closes the dialog; the other buttons
    // never become default when they take focus.
    m_pClose->setDefault(true);
    m_pClose->setAutoDefault(true);
    for (QPushButton* pButton : {m_pEdit, m_pSave, m_pCancel})
        pButton->setAutoDefault(false);
    setFixedSize(362, 92);

    connect(m_pClose, &QPushButton::clicked, this, &CNmvocDialog::accept);
    connect(m_pEdit, &QPushButton::clicked, this, &CNmvocDialog::OnEdit);
    connect(m_pSave, &QPushButton::clicked, this, &CNmvocDialog::OnSave);
    connect(m_pCancel, &QPushButton::clicked, this, &CNmvocDialog::OnCancel);

    m_pCoefficient->Load();
    ShowEditing(false);
    ShowValue();
}

CNmvocDialog::~CNmvocDialog() = default;

void CNmvocDialog::ShowEditing(bool bEditing)
{
    // Decimal, 4 characters, 2 decimals, no minus sign; read-only outside editing.
    m_pField->SetFormat(MEditFormat::kDecimal, bEditing ? 0 : 1, 4, 2, 0);
    // Edit is off while editing and always off for a view-only database.
    m_pEdit->setEnabled(!bEditing && !m_bViewOnly);
    m_pSave->setEnabled(bEditing);
    m_pCancel->setEnabled(bEditing);
}

void CNmvocDialog::ShowValue()
{
    m_pField->setText(QString::fromStdString(NmvocCoefficient::FormatValue(m_pCoefficient->Value())));
}

bool CNmvocDialog::TakeValue(double& dValue)
{
    // After the message the text is selected, so typing replaces it; the coefficient is left
    // untouched.
    if (NmvocCoefficient::ParseValue(m_pField->text().toStdString(), dValue))
        return true;
    m_pUi->ShowMessage("Please enter a number.", UserInteraction::Icon::Exclamation);
    m_pField->setFocus();
    m_pField->selectAll();
    return false;
}

void CNmvocDialog::OnEdit()
{
    m_pCoefficient->BeginEdit();
    ShowEditing(true);
    m_pField->setFocus();
}

void CNmvocDialog::OnSave()
{
    double dValue = 0;
    if (!TakeValue(dValue))
        return;
    // A value the coefficient refuses keeps the field open with the typed text.
    if (!m_pCoefficient->Save(dValue))
        return;
    ShowEditing(false);
    ShowValue();
}

void CNmvocDialog::OnCancel()
{
    m_pCoefficient->Cancel();
    ShowEditing(false);
    ShowValue();
}

void CNmvocDialog::accept()
{
    // Close writes nothing, so whatever the field holds it never keeps the dialog open.
    QDialog::accept();
}

void CNmvocDialog::reject()
{
    if (m_pCoefficient->IsEditing()) {
        OnCancel();
        return;
    }
    QDialog::reject();
}
