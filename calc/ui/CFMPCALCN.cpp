/*
 * CRF calculation form whose buttons come from SectorButtons rather than a CalcTableButton list,
 * so it overrides the id lookups. BuildControls places each sector button with an optional combo
 * box beneath it, then All Sectors. A click becomes a table id from SectorTableId and the list's
 * current text, and DependentTableIds names every table these buttons open so closing waits for
 * them.
 */
#include "CFMPCALCN.h"

#include <QComboBox>
#include <QGroupBox>

#include "CalcTables.h"
#include "FormTemplates.h"
#include "FormUi.h"

CFMPCALCN::CFMPCALCN(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi,
                     CalcFormHost* pHost)
    : CFMPCALCFORM(CalcVariant::Crf, kTemplateId, inventoryDb, auxDb, std::move(strProgramDir), pUi, pHost)
{
    BuildControls();
}

void CFMPCALCN::BuildControls()
{
    auto* pGroup = new QGroupBox(QStringLiteral("Sector-by-sector"), this);
    // Sized for six 52-pixel slots plus margin (336 px); lower() keeps it behind the buttons and
    // lists placed afterwards.
    pGroup->setGeometry(kRightColumn - 4, 72, 138, 6 * 52 + 24);
    pGroup->lower();
    int y = 92;
    for (const SectorButton& button : SectorButtons()) {
        AddButton(this, button.m_nButton, QString::fromUtf8(button.m_pszCaption), QRect(kRightColumn, y, 130, 24));
        // A list id of 0 means the button has none; its combo sits 25 px under the button and
        // starts at the first entry.
        if (button.m_nList != 0) {
            auto* pList = new QComboBox(this);
            pList->setObjectName(ControlName(button.m_nList));
            for (const char* pszEntry : button.m_entries)
                pList->addItem(QString::fromUtf8(pszEntry));
            pList->setCurrentIndex(0);
            pList->setGeometry(kRightColumn, y + 25, 130, 22);
        }
        y += 52;
    }
    AddButton(this, kAllSectors, QStringLiteral("All Sectors"), QRect(kRightColumn, y + 8, 130, 26));
    AddStatic(this, 1069, QStringLiteral("UNFCCC"), QRect(kRightColumn, 10, 130, 20));
}

std::vector<int> CFMPCALCN::TableButtonIds() const
{
    std::vector<int> ids;
    for (const SectorButton& button : SectorButtons())
        ids.push_back(button.m_nButton);
    // All Sectors is listed so it too stays disabled until a calculation succeeds.
    ids.push_back(kAllSectors);
    return ids;
}

std::string CFMPCALCN::TableIdOfButton(int nId) const
{
    if (nId == kAllSectors)
        return "All";
    for (const SectorButton& button : SectorButtons()) {
        if (button.m_nButton != nId)
            continue;
        std::string strEntry;
        // Without a combo for the button the entry passed to SectorTableId stays empty.
        if (auto* pList = qobject_cast<QComboBox*>(FindControl(this, button.m_nList)))
            strEntry = pList->currentText().toStdString();
        return SectorTableId(nId, strEntry);
    }
    return {};
}

std::vector<std::string> CFMPCALCN::DependentTableIds() const
{
    // The four sector tables first, as the user is told about them; then every other table a
    // sector button opens, since each of them reads this form's results as well.
    std::vector<std::string> ids = {"1s", "2s", "3s", "4s"};
    for (const char* pszId : {"1sM", "2IIs1", "2IICE", "3A-D", "5s", "6s", "All"})
        ids.emplace_back(pszId);
    return ids;
}
