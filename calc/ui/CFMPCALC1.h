#pragma once

#include <string>
#include <vector>

#include "CFMPCALCFORM.h"
#include "ExcelConnection.h"

// Reports > NFR annual format reporting: the NFR calculation with its four table buttons.
class CFMPCALC1 : public CFMPCALCFORM {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 272;
    CFMPCALC1(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi,
              CalcFormHost* pHost);

    static const std::vector<CalcTableButton>& Buttons();
    QString FrameTitle() const override { return QStringLiteral("Reports - NFR"); }
    // The workbook that the Excel buttons of all its NFR table forms write.
    ExcelConnection m_excel;

protected:
    QString CaptionText() const override { return QStringLiteral("Emissions by SNAP(Sector - Subsector) - NFR"); }
};
