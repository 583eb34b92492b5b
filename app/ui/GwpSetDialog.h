#pragma once

#include <functional>

#include <QDialog>

#include "GwpSets.h"

class QRadioButton;

// Root Data > GWP Set of CO2 Equivalents: the choice of the inventory's own GWPs (pol_Ceq),
// the AR5 or the AR4 100-year values. OK hands the chosen set to m_onChosen.
class CGwpSetDialog : public QDialog {
    Q_OBJECT
public:
    CGwpSetDialog(GwpSet current, QWidget* pParent = nullptr);

    GwpSet Chosen() const;
    // Called with the chosen set when the dialog is accepted.
    std::function<void(GwpSet)> m_onChosen;

private:
    QRadioButton* m_pButtons[3] = {};
};
