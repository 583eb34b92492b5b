/*
 * Runs the checks before submission for vesk-cli check. It validates --threshold and opens an
 * optional previous inventory in a second KestrovaApp that shares the home and the scripted
 * interaction. It then hands both inventories to SubmissionChecks, prints the text report and,
 * with --html, writes the HTML one. Declaration order matters here: the previous app is declared
 * before the CheckedInventory and the snapshot that refer to its database, so it is destroyed
 * after them.
 */
#include "CheckCommand.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "CliArguments.h"
#include "KestrovaApp.h"
#include "OutputFile.h"
#include "ScriptedInteraction.h"
#include "SubmissionChecks.h"

int RunCheckCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                    std::ostream& out, std::ostream& err)
{
    CommandArguments values;
    if (!ParseCommandArguments(arguments, {"--previous", "--html", "--threshold"}, {}, false, values, err))
        return 2;
    double dThreshold = 20.0;
    if (const auto& strThreshold = values.Value("--threshold")) {
        char* pEnd = nullptr;
        // Worked cases: "20" gives 20.0. "20%" stops strtod at the '%' and is refused, as are "0",
        // "1e6" and "nan". An empty value is caught by the empty test, because its end pointer
        // would otherwise look complete.
        dThreshold = std::strtod(strThreshold->c_str(), &pEnd);
        if (strThreshold->empty() || *pEnd != '\0' || !std::isfinite(dThreshold) || dThreshold <= 0.0 ||
            dThreshold > 100000.0) {
            err << "vesk-cli: --threshold takes a percentage greater than 0 and at most 100000 (for example 20)\n";
            return 2;
        }
    }
    // The previous inventory gets a connection of its own, opened read-only like the current one.
    std::unique_ptr<KestrovaApp> previous;
    if (const auto& strPrevious = values.Value("--previous")) {
        previous = std::make_unique<KestrovaApp>(ui);
        previous->SetHome(app.m_home);
        // bRemember is false, so the settings file keeps naming the current inventory.
        if (!previous->OpenDatabase(*strPrevious, false)) {
            err << "vesk-cli: the previous inventory " << *strPrevious << " cannot be opened\n";
            return 2;
        }
    }

    SubmissionChecks checks(app.theAuxDb, app.theProgramDir, ui);
    checks.SetGwpSet(app.GwpSetInUse());
    const CheckedInventory current{app.theInventoryDb, app.m_strDbPath, app.m_strCY};
    std::unique_ptr<CheckedInventory> pPrevious;
    if (previous)
        pPrevious = std::make_unique<CheckedInventory>(
            CheckedInventory{previous->theInventoryDb, previous->m_strDbPath, previous->m_strCY});
    // The previous inventory, too, is read in one state.
    ReadSnapshot snapshot{previous ? &previous->theInventoryDb : nullptr};
    const SubmissionCheckReport report = checks.Run(current, pPrevious.get(), dThreshold);
    out << SubmissionReportText(report);
    // The text report is printed even when the checks failed, and the reason for the failure also
    // goes to err.
    if (report.m_bFailed)
        err << "vesk-cli: " << report.m_strFailure << '\n';
    if (const auto& strHtml = values.Value("--html")) {
        std::string strError;
        // An HTML file that cannot be written turns any report status into 2.
        if (!WriteFileReplacing(*strHtml, SubmissionReportHtml(report), strError)) {
            err << "vesk-cli: the HTML report cannot be written: " << strError << '\n';
            return 2;
        }
    }
    return report.ExitStatus();
}
