#include "ReportCommands.h"

#include <map>
#include <optional>
#include <ostream>

#include "CMPRINTOBJ.h"
#include "CMPdfOutput.h"
#include "CMReportGraphics.h"
#include "IppcNaceReports.h"
#include "KestrovaApp.h"
#include "LcpReports.h"
#include "ScriptedInteraction.h"

namespace {

struct ReportArguments {
    std::string m_strReport;
    std::optional<std::string> m_strLcp;
    std::optional<std::string> m_strPdf;
};

bool ParseReportArguments(const std::vector<std::string>& arguments, ReportArguments& parsed, std::ostream& err)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg == "--lcp" || arg == "--pdf") {
            if (i + 1 >= arguments.size()) {
                err << "vesk-cli: " << arg << " needs a value\n";
                return false;
            }
            (arg == "--lcp" ? parsed.m_strLcp : parsed.m_strPdf) = arguments[++i];
        } else if (parsed.m_strReport.empty() && arg.rfind("-", 0) != 0) {
            parsed.m_strReport = arg;
        } else {
            err << "vesk-cli: unexpected argument \"" << arg << "\"\n";
            return false;
        }
    }
    return true;
}

}  // namespace

int RunReportCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                     bool bYesToAll, std::ostream& err)
{
    ReportArguments parsed;
    if (!ParseReportArguments(arguments, parsed, err))
        return 2;
    static const std::map<std::string, int> lcpChoices{{"no", LcpReportEngine::kNo},
                                                        {"new", LcpReportEngine::kNew},
                                                        {"old", LcpReportEngine::kOld},
                                                        {"new+old", LcpReportEngine::kNewOld}};
    const bool bLcp = parsed.m_strReport == "lcpa" || parsed.m_strReport == "lcpb" || parsed.m_strReport == "lcpc";
    const bool bCode = parsed.m_strReport == "ippc" || parsed.m_strReport == "nace";
    if (!bLcp && !bCode) {
        err << "vesk-cli: report needs lcpa, lcpb, lcpc, ippc or nace\n";
        return 2;
    }
    if (!parsed.m_strPdf) {
        err << "vesk-cli: report needs --pdf FILE\n";
        return 2;
    }
    const auto lcp = parsed.m_strLcp ? lcpChoices.find(*parsed.m_strLcp) : lcpChoices.find("no");
    if (lcp == lcpChoices.end() || (parsed.m_strLcp && !bLcp)) {
        err << "vesk-cli: --lcp takes no, new, old or new+old and belongs to the LCP reports\n";
        return 2;
    }
    if (!app.m_bVersion4) {
        err << "vesk-cli: the plant reports need an inventory database of version 4\n";
        return 1;
    }
    // A missing unit conversion is answered as on every other batch calculation.
    ui.m_bDefaultYes = bYesToAll;

    CMReportGraphics graphics;
    CMPdfOutput output(*parsed.m_strPdf, ui);
    CMPRINTOBJ print(ui, &output);
    bool bPrinted = false;
    if (bLcp) {
        LcpReportEngine engine(app.theInventoryDb, app.theAuxDb, app.theProgramDir, ui);
        engine.m_nLcpChoice = lcp->second;
        if (!engine.LoadPollutants())
            return 1;
        if (parsed.m_strReport == "lcpa")
            bPrinted = engine.PrintPlantsAndParts(print);
        else if (parsed.m_strReport == "lcpb")
            bPrinted = engine.PrintStacks(print);
        else
            bPrinted = engine.Calculate() && engine.PrintEmissions(print);
    } else {
        CodeReportEngine engine(parsed.m_strReport == "ippc" ? CodeReportEngine::Kind::Ippc : CodeReportEngine::Kind::Nace,
                                app.theInventoryDb, app.theAuxDb, app.theProgramDir, ui);
        bPrinted = engine.LoadLists() && engine.Calculate() && engine.PrintEmissions(print);
    }
    if (!bPrinted)
        return 1;
    err << "vesk-cli: " << output.PagesWritten() << " page(s) written to " << *parsed.m_strPdf << '\n';
    return 0;
}
