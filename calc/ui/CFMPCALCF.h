#pragma once

#include <string>
#include <vector>

#include "CFMPCALCFORM.h"

// Reports > UNFCCC CRF 1999 > Fuels background data (Sect. 1): the UNFCCC calculation by fuel
// group with the Table1Aa and Table1C buttons.
class CFMPCALCF : public CFMPCALCFORM {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 274;
    CFMPCALCF(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi,
              CalcFormHost* pHost);

    static const std::vector<CalcTableButton>& Buttons();
    QString FrameTitle() const override { return QStringLiteral("Reports - UNFCCC 1999"); }

protected:
    QString CaptionText() const override { return QStringLiteral("Emissions (by SNAP) "); }
};
