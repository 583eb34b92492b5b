/*
 * Builds the NFR calculation form and places its four table buttons, each mapping a control id to
 * a caption and a table id.
 */
#include "CFMPCALC1.h"

CFMPCALC1::CFMPCALC1(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi,
                     CalcFormHost* pHost)
    : CFMPCALCFORM(CalcVariant::Nfr, kTemplateId, inventoryDb, auxDb, std::move(strProgramDir), pUi, pHost)
{
    AddTableButtons(Buttons());
}

const std::vector<CalcTableButton>& CFMPCALC1::Buttons()
{
    // Static, since the base keeps only this vector's address.
    static const std::vector<CalcTableButton> buttons = {
        {1083, "NFR Table IV 1A,2E", "1A"},
        {1084, "NFR Table IV 1B", "1B"},
        {1085, "NFR Energy 2B", "2B"},
        {1086, "NFR Transport 2D", "2D"},
    };
    return buttons;
}
