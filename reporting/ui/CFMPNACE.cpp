/*
 * Constructs the NACE form, passing bIppc as false and the caption NACE.
 */
#include "CFMPNACE.h"

CFMPNACE::CFMPNACE(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi)
    : CFMPCODEFORM(kTemplateId, false, QStringLiteral("NACE"), inventoryDb, auxDb, std::move(strProgramDir), pUi)
{
}
