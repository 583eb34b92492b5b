/*
 * Declares the LCP report form: the button and radio ids its source uses, the LcpReportEngine it
 * owns, and the radio group it keeps for reading the LCP choice. Engine() exposes the engine
 * through the PlantReportEngine base, so CFMPPLANTFORM can drive Calculate and the output choice,
 * while LcpEngine() gives the full type.
 */
#pragma once

#include <memory>
#include <string>

#include "CFMPPLANTFORM.h"

class CMDaoDatabase;
class LcpReportEngine;

// Reports > LCP: the large-combustion-plant reports "PS and parts", "Stacks" and "Emissions",
// restricted by the LCP choice No / New / Old / New+Old.
class CFMPLCP : public CFMPPLANTFORM {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 276;
    static constexpr int kPlantsAndParts = 1002;
    static constexpr int kStacks = 1035;
    static constexpr int kEmissions = 1036;
    static constexpr int kLcpNo = 1039;
    static constexpr int kLcpNew = 1040;
    static constexpr int kLcpOld = 1046;
    static constexpr int kLcpNewOld = 1047;

    CFMPLCP(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi);
    ~CFMPLCP() override;

    PlantReportEngine& Engine() override;
    LcpReportEngine& LcpEngine() { return *m_pEngine; }

protected:
    QString FrameTitle() const override { return QStringLiteral("Reports - LCP"); }
    bool LoadLists() override;
    bool RunReport(int nButtonId, CMPRINTOBJ& print) override;
    void ReadChoices() override;

private:
    std::unique_ptr<LcpReportEngine> m_pEngine;
    // Created as a Qt child of the form in the constructor and read in ReadChoices.
    QButtonGroup* m_pLcpGroup = nullptr;
};
