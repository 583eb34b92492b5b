/*
 * Plant-report form for code reports, IPPC or NACE as bIppc chooses, that owns a CodeReportEngine.
 * The base form handles the window and its buttons. This class forwards list loading and the
 * emissions print to the engine.
 */
#include "CFMPCODEFORM.h"

#include "IppcNaceReports.h"

// The engine is built with the base's Interaction(), which is ready because base classes are
// constructed before members.
CFMPCODEFORM::CFMPCODEFORM(int nTemplateId, bool bIppc, const QString& strCaption, CMDaoDatabase& inventoryDb,
                           CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi)
    : CFMPPLANTFORM(nTemplateId, strCaption, {{kEmissions, "Emissions", true}}, 44, pUi),
      m_pEngine(std::make_unique<CodeReportEngine>(bIppc ? CodeReportEngine::Kind::Ippc : CodeReportEngine::Kind::Nace,
                                                   inventoryDb, auxDb, std::move(strProgramDir), Interaction()))
{
}

CFMPCODEFORM::~CFMPCODEFORM() = default;

PlantReportEngine& CFMPCODEFORM::Engine()
{
    return *m_pEngine;
}

bool CFMPCODEFORM::LoadLists()
{
    return m_pEngine->LoadLists();
}

bool CFMPCODEFORM::RunReport(int nButtonId, CMPRINTOBJ& print)
{
    // Only the emissions button prints, and only once the engine holds results; the short-circuit
    // skips printing otherwise.
    return nButtonId == kEmissions && m_pEngine->HasResults() && m_pEngine->PrintEmissions(print);
}
