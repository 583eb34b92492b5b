/*
 * Builds the fuel-variant calculation form with its two table buttons and an UNFCCC label at the
 * top of the right column.
 */
#include "CFMPCALCF.h"

#include "FormTemplates.h"
#include "FormUi.h"

CFMPCALCF::CFMPCALCF(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi,
                     CalcFormHost* pHost)
    : CFMPCALCFORM(CalcVariant::Fuel, kTemplateId, inventoryDb, auxDb, std::move(strProgramDir), pUi, pHost)
{
    AddTableButtons(Buttons());
    AddStatic(this, 1069, QStringLiteral("UNFCCC"), QRect(kRightColumn, 10, 130, 20));
}

const std::vector<CalcTableButton>& CFMPCALCF::Buttons()
{
    // Function-local static: AddTableButtons stores a pointer to it, so it must outlive the form.
    static const std::vector<CalcTableButton> buttons = {
        {1048, "Table1Aa", "1Aa"},
        {1049, "Table1C", "1C"},
    };
    return buttons;
}
