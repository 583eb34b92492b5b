/*
 * Implements the LCP report form on top of CFMPPLANTFORM. The constructor registers three report
 * buttons, of which only Emissions waits for Calculate, creates the LcpReportEngine, and adds a
 * radio group whose ids are the engine's LCP constants. The group starts on the engine's stored
 * choice, and ReadChoices copies the selection back before each calculation or report. RunReport
 * maps each button id to one engine print method.
 */
#include "CFMPLCP.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>

#include "LcpReports.h"

CFMPLCP::CFMPLCP(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi)
    : CFMPPLANTFORM(kTemplateId, QStringLiteral("Large Combustion Plants"),
                    {{kPlantsAndParts, "PS and parts", false}, {kStacks, "Stacks", false}, {kEmissions, "Emissions", true}},
                    78, pUi),
      m_pEngine(std::make_unique<LcpReportEngine>(inventoryDb, auxDb, std::move(strProgramDir), Interaction()))
{
    auto* pLabel = new QLabel(QStringLiteral("LCP:"), this);
    pLabel->setObjectName(QStringLiteral("lcp_label"));
    pLabel->setGeometry(kLeft, 46, 36, 20);
    m_pLcpGroup = new QButtonGroup(this);
    AddRadio(this, m_pLcpGroup, kLcpNo, LcpReportEngine::kNo, QStringLiteral("No"), QRect(kLeft + 40, 46, 50, 20));
    AddRadio(this, m_pLcpGroup, kLcpNew, LcpReportEngine::kNew, QStringLiteral("New"), QRect(kLeft + 94, 46, 56, 20));
    AddRadio(this, m_pLcpGroup, kLcpOld, LcpReportEngine::kOld, QStringLiteral("Old"), QRect(kLeft + 154, 46, 52, 20));
    AddRadio(this, m_pLcpGroup, kLcpNewOld, LcpReportEngine::kNewOld, QStringLiteral("New+Old"),
             QRect(kLeft + 210, 46, 90, 20));
    // button() returns null when m_nLcpChoice matches none of the four radio ids, so the engine
    // must start with one of kNo, kNew, kOld or kNewOld.
    m_pLcpGroup->button(m_pEngine->m_nLcpChoice)->setChecked(true);
}

CFMPLCP::~CFMPLCP() = default;

PlantReportEngine& CFMPLCP::Engine()
{
    return *m_pEngine;
}

bool CFMPLCP::LoadLists()
{
    return m_pEngine->LoadPollutants();
}

void CFMPLCP::ReadChoices()
{
    CFMPPLANTFORM::ReadChoices();
    // checkedId() is -1 when no radio is checked, and that case falls back to kNo.
    m_pEngine->m_nLcpChoice = m_pLcpGroup->checkedId() < 0 ? LcpReportEngine::kNo : m_pLcpGroup->checkedId();
}

bool CFMPLCP::RunReport(int nButtonId, CMPRINTOBJ& print)
{
    switch (nButtonId) {
    case kPlantsAndParts:
        return m_pEngine->PrintPlantsAndParts(print);
    case kStacks:
        return m_pEngine->PrintStacks(print);
    case kEmissions:
        // Emissions prints only while the engine holds results from Calculate; otherwise false is
        // returned and nothing is printed.
        return m_pEngine->HasResults() && m_pEngine->PrintEmissions(print);
    default:
        return false;
    }
}
