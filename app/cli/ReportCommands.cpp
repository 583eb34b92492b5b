/*
 * Checks the report name and options, then builds a PDF output chain (graphics, PDF file output,
 * print object) and hands it to the LCP report engine or the IPPC/NACE code report engine. Usage
 * errors return 2 before any database work is done, and a version 4 inventory is required. The
 * status is 1 when printing did not complete, and also when pages were written but the engine
 * listed number warnings.
 */
#include "ReportCommands.h"

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CMPRINTOBJ.h"
#include "CMPdfOutput.h"
#include "CMReportGraphics.h"
#include "CliArguments.h"
#include "IppcNaceReports.h"
#include "KestrovaApp.h"
#include "LcpReports.h"
#include "ScriptedInteraction.h"

int RunReportCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                     std::ostream& err)
{
    CommandArguments parsed;
    // The two options take values, and the report name is read afterwards from m_strWord; the
    // parser's own usage errors give 2.
    if (!ParseCommandArguments(arguments, {"--lcp", "--pdf"}, {}, true, parsed, err))
        return 2;
    const std::string strReport = parsed.m_strWord.value_or("");
    const auto& strLcp = parsed.Value("--lcp");
    const auto& strPdf = parsed.Value("--pdf");
    static const std::map<std::string, int> lcpChoices{{"no", LcpReportEngine::kNo},
                                                        {"new", LcpReportEngine::kNew},
                                                        {"old", LcpReportEngine::kOld},
                                                        {"new+old", LcpReportEngine::kNewOld}};
    const bool bLcp = strReport == "lcpa" || strReport == "lcpb" || strReport == "lcpc";
    const bool bCode = strReport == "ippc" || strReport == "nace";
    if (!bLcp && !bCode) {
        err << "vesk-cli: report needs lcpa, lcpb, lcpc, ippc or nace\n";
        return 2;
    }
    if (!strPdf) {
        err << "vesk-cli: report needs --pdf FILE\n";
        return 2;
    }
    // Without --lcp the choice falls back to "no". An unknown value leaves end(), and any --lcp
    // given to ippc or nace is refused too, so "report ippc --lcp no" returns 2.
    const auto lcp = strLcp ? lcpChoices.find(*strLcp) : lcpChoices.find("no");
    if (lcp == lcpChoices.end() || (strLcp && !bLcp)) {
        err << "vesk-cli: --lcp takes no, new, old or new+old and belongs to the LCP reports\n";
        return 2;
    }
    // Checked after all usage errors, so a malformed line still gives 2 on an older inventory.
    if (!app.m_bVersion4) {
        err << "vesk-cli: the plant reports need an inventory database of version 4\n";
        return 1;
    }
    CMReportGraphics graphics;
    CMPdfOutput output(*strPdf, ui);
    // print holds a pointer to output. Because output is declared first, it is destroyed after
    // print.
    CMPRINTOBJ print(ui, &output);
    bool bPrinted = false;
    std::vector<std::string> numberWarnings;
    if (bLcp) {
        LcpReportEngine engine(app.theInventoryDb, app.theAuxDb, app.theProgramDir, ui);
        engine.m_nLcpChoice = lcp->second;
        // When the pollutants cannot be loaded, nothing is printed and the status is 1.
        if (!engine.LoadPollutants())
            return 1;
        if (strReport == "lcpa")
            bPrinted = engine.PrintPlantsAndParts(print);
        else if (strReport == "lcpb")
            bPrinted = engine.PrintStacks(print);
        else
            bPrinted = engine.Calculate() && engine.PrintEmissions(print);
        numberWarnings = engine.NumberWarnings();
    } else {
        CodeReportEngine engine(strReport == "ippc" ? CodeReportEngine::Kind::Ippc : CodeReportEngine::Kind::Nace,
                                app.theInventoryDb, app.theAuxDb, app.theProgramDir, ui);
        // Each step runs only when the one before it succeeded.
        bPrinted = engine.LoadLists() && engine.Calculate() && engine.PrintEmissions(print);
        numberWarnings = engine.NumberWarnings();
    }
    if (!bPrinted)
        return 1;
    // The page count is reported even when the number warnings below turn the status into 1.
    err << "vesk-cli: " << output.PagesWritten() << " page(s) written to " << *strPdf << '\n';
    // The file is written, but numbers in it are marked instead of shown (the warning
    // listed them): the job did not complete as asked.
    return numberWarnings.empty() ? 0 : 1;
}
