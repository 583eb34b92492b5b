// Report templates: the template file reader, then filling and drawing a template that was
// accepted into a PDF file, as the plant reports and `mrptool render` do.
#include <limits>

#include "CMPRINTOBJ.h"
#include "CMPdfOutput.h"
#include "CMReportGraphics.h"
#include "FuzzDriver.h"
#include "ScriptedInteraction.h"

namespace {

// Sample values for every named box of a region instance: the second row's numbers are too
// long for any box, the third's are not finite.
void Fill(CMREGOBJ& region, int nRow)
{
    const double dNumber = nRow == 2 ? -9.87e300 : nRow == 3 ? std::numeric_limits<double>::infinity() : -98765.4321;
    for (const auto& pObject : region.m_objects) {
        auto* pBox = dynamic_cast<CMTEXTBOX*>(pObject.get());
        if (pBox == nullptr || pBox->m_nSpecial != CMTEXTBOX::kNone || pBox->m_strName.empty())
            continue;
        if (pBox->m_nValueType == CMTEXTBOX::kNumber)
            region.SetNumber(pBox->m_strName, dNumber);
        else if (pBox->m_nValueType == CMTEXTBOX::kDate)
            region.SetDate(pBox->m_strName, 36526.5 * nRow);
        else
            region.SetText(pBox->m_strName, pBox->m_strName + " " + std::to_string(nRow));
    }
}

void Run(const std::string& strInput)
{
    const std::string strTemplate = FuzzScratchDir() + "/input.mrp";
    WriteWholeFileBytes(strTemplate, strInput);
    ScriptedInteraction ui;
    CMPdfOutput output(FuzzScratchDir() + "/output.pdf", ui);
    CMPRINTOBJ print(ui, &output);
    // A damaged template is refused with a message: that is the clean way out.
    if (!print.Open(strTemplate, true) || print.Document() == nullptr || print.Document()->m_bWrongVersion)
        return;
    std::vector<std::string> details;
    for (const auto& pRegion : print.Document()->m_data.m_regions) {
        const std::string& strName = pRegion->m_strName;
        if (strName == "RH" || strName == "PH" || strName == "PF" || strName == "RF") {
            if (CMREGOBJ* pInstance = print.GetRegion(strName))
                Fill(*pInstance, 1);
        } else {
            details.push_back(strName);
        }
    }
    for (int nRow = 1; nRow <= 3; ++nRow)
        for (const std::string& strDetail : details)
            if (CMREGOBJ* pInstance = print.AddDetail(strDetail))
                Fill(*pInstance, nRow);
    // No number is shown cut or as "inf": a visible figure either fits its box or is marked.
    for (const auto& pDetail : print.Document()->m_data.m_details) {
        for (const auto& pObject : pDetail->m_objects) {
            const auto* pText = dynamic_cast<const CMTextObject*>(pObject.get());
            if (pText == nullptr || !pText->m_bFigure || !pText->m_bVisible || pText->m_strText == CMTextObject::kOverflowMark)
                continue;
            if (!pText->TextFits(pText->m_strText) || pText->m_strText.find("inf") != std::string::npos ||
                pText->m_strText.find("nan") != std::string::npos)
                throw FuzzFault{"the number " + pText->m_strText + " of \"" + pText->m_strName +
                                "\" is shown although its box cannot show it"};
        }
    }
    print.Print(false);
}

}  // namespace

int main(int argc, char** argv)
{
    CMReportGraphics graphics;
    FuzzTarget target;
    target.m_strName = "templates";
    target.m_defaultSeeds = {KESTROVA_FUZZ_SEEDS};
    target.m_fnRun = Run;
    return RunFuzzDriver(argc, argv, target);
}
