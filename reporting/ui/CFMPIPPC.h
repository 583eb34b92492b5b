#pragma once

#include <string>

#include "CFMPCODEFORM.h"

// Reports > IPPC: emissions of the pollutants of IPPC_Pol by IPPC activity.
class CFMPIPPC : public CFMPCODEFORM {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 278;
    CFMPIPPC(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi);

protected:
    QString FrameTitle() const override { return QStringLiteral("Reports - IPPC"); }
};
