#pragma once

#include <string>

#include "CFMPCODEFORM.h"

// Reports > NACE: emissions of all pollutants by economic activity (NACE code).
class CFMPNACE : public CFMPCODEFORM {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 277;
    CFMPNACE(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi);

protected:
    QString FrameTitle() const override { return QStringLiteral("Reports - NACE"); }
};
