/*
 * Shows one radio button for each GWP set in kSets and checks the one equal to the set passed in.
 * When OK accepts the dialog, Chosen reads back which button is checked, and the result goes to
 * m_onChosen if a handler is assigned. Cancel closes the dialog without calling the handler.
 */
#include "GwpSetDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The order here must match the label texts in the constructor and the three slots of m_pButtons,
// because index i links a button, its label and its set.
constexpr GwpSet kSets[] = {GwpSet::Inventory, GwpSet::Ar5, GwpSet::Ar4};

}  // namespace

CGwpSetDialog::CGwpSetDialog(GwpSet current, QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("dialog_gwp"));
    setWindowTitle(QStringLiteral("GWP Set of CO2 Equivalents"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pText = new QLabel(QStringLiteral("The global warming potentials that weight the CO2-equivalent columns of "
                                            "the CRF tables and their exports. A chosen IPCC set replaces the "
                                            "inventory's values species by species; it is kept in kestrova.ini and "
                                            "used by the calculations opened from now on."),
                             this);
    pText->setWordWrap(true);
    pLayout->addWidget(pText);
    const char* const pszTexts[] = {"Inventory's own values (pollutants.pol_Ceq)", "IPCC AR5, 100 years",
                                    "IPCC AR4, 100 years"};
    for (size_t i = 0; i < std::size(kSets); ++i) {
        m_pButtons[i] = new QRadioButton(QString::fromLatin1(pszTexts[i]), this);
        m_pButtons[i]->setObjectName(QStringLiteral("gwp_") + QString::fromStdString(GwpSetWord(kSets[i])));
        // Only the button whose set equals current starts checked; radio buttons under one parent
        // are auto-exclusive, so at most one stays checked.
        m_pButtons[i]->setChecked(kSets[i] == current);
        pLayout->addWidget(m_pButtons[i]);
    }
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // This runs only on the accepted signal, which the OK button raises through accept(); reject()
    // from Cancel never reaches m_onChosen.
    connect(this, &QDialog::accepted, this, [this] {
        if (m_onChosen)
            m_onChosen(Chosen());
    });
    pLayout->addWidget(pButtons);
}

GwpSet CGwpSetDialog::Chosen() const
{
    for (size_t i = 0; i < std::size(kSets); ++i)
        if (m_pButtons[i]->isChecked())
            return kSets[i];
    // This is the fallback when no button is checked, for example when current matched none of
    // kSets.
    return GwpSet::Inventory;
}
