#pragma once

#include <array>
#include <string>
#include <vector>

#include "CFMPCALCFORM.h"

// Reports > UNFCCC CRF 1999 > Emissions (all sectors): the UNFCCC calculation with the
// "Sector-by-sector" buttons and their table lists, and All Sectors.
class CFMPCALCN : public CFMPCALCFORM {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 275;
    static constexpr int kAllSectors = 1045;
    CFMPCALCN(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi,
              CalcFormHost* pHost);

    QString FrameTitle() const override { return QStringLiteral("Reports - UNFCCC 1999"); }
    std::vector<std::string> DependentTableIds() const override;
    // The tick states of the All Sectors form's check boxes, kept for the life of this form.
    std::array<int, 20> m_nAllSectorTicks{};

protected:
    // Places the form's own controls (the base places caption, grid area, Calculate, progress
    // and Close).
    void BuildControls();
    std::string TableIdOfButton(int nId) const override;
    std::vector<int> TableButtonIds() const override;
    QString CaptionText() const override { return QStringLiteral("Emissions (by SNAP) "); }
};
