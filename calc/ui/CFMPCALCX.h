#pragma once

#include <string>

#include "CFMPCALCFORM.h"

// Reports > XML: the NFR calculation saved as an inventory XML file into the chosen target.
class CFMPCALCX : public CFMPCALCFORM {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 280;
    static constexpr int kTargetButton = 1086;
    static constexpr int kTargetEdit = 1085;
    CFMPCALCX(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi,
              CalcFormHost* pHost);

    QString FrameTitle() const override { return QStringLiteral("Reports - NFR"); }

protected:
    void OnInitialUpdate() override;
    void OnCommand(int nId) override;
    QString CaptionText() const override { return QStringLiteral("Export to XML"); }
};
