/*
 * Constructs the IPPC form, passing bIppc as true and the caption IPPC.
 */
#include "CFMPIPPC.h"

CFMPIPPC::CFMPIPPC(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi)
    : CFMPCODEFORM(kTemplateId, true, QStringLiteral("IPPC"), inventoryDb, auxDb, std::move(strProgramDir), pUi)
{
}
