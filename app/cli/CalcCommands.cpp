#include "CalcCommands.h"

#include <fstream>
#include <map>
#include <optional>
#include <ostream>

#include "CMGridModel.h"
#include "CalculationEngine.h"
#include "GridCsv.h"
#include "KestrovaApp.h"
#include "ScriptedInteraction.h"

namespace {

// Values of "--name VALUE" options; false with a message for anything else.
bool ParseValues(const std::vector<std::string>& arguments, std::map<std::string, std::optional<std::string>>& values,
                 std::ostream& err)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const auto found = values.find(arguments[i]);
        if (found == values.end()) {
            err << "vesk-cli: unexpected argument \"" << arguments[i] << "\"\n";
            return false;
        }
        if (i + 1 >= arguments.size()) {
            err << "vesk-cli: " << arguments[i] << " needs a value\n";
            return false;
        }
        found->second = arguments[++i];
    }
    return true;
}

// The batch line answers the Yes/No "Continue?" box as it answers the ContinueDialog.
void AnswerContinueQuestions(ScriptedInteraction& ui, bool bYesToAll)
{
    ui.m_bDefaultYes = bYesToAll;
    ui.m_defaultContinue = bYesToAll ? UserInteraction::Answer::YesToAll : UserInteraction::Answer::No;
}

}  // namespace

int RunCalcCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                   bool bYesToAll, std::ostream& out, std::ostream& err)
{
    std::map<std::string, std::optional<std::string>> values{{"--form", std::nullopt}, {"--csv", std::nullopt}};
    if (!ParseValues(arguments, values, err))
        return 2;
    static const std::map<std::string, CalcVariant> forms{
        {"crf", CalcVariant::Crf}, {"fuel", CalcVariant::Fuel}, {"nfr", CalcVariant::Nfr}};
    const auto& form = values["--form"];
    const auto found = form ? forms.find(*form) : forms.end();
    if (found == forms.end()) {
        err << "vesk-cli: calc needs --form crf, fuel or nfr\n";
        return 2;
    }
    AnswerContinueQuestions(ui, bYesToAll);

    CalculationEngine engine(found->second, app.theInventoryDb, app.theAuxDb, app.theProgramDir, ui);
    if (!engine.LoadReferenceLists())
        return 1;
    CMGridModel grid;
    grid.SetInteraction(&ui);
    engine.BuildGridColumns(grid);
    engine.AttachGrid(&grid);
    if (!engine.Calculate())
        return 1;

    const std::string strCsv = GridToCsv(grid);
    if (const auto& csv = values["--csv"]) {
        std::ofstream file(*csv, std::ios::binary);
        file << strCsv;
        if (!file.flush()) {
            err << "vesk-cli: cannot write " << *csv << '\n';
            return 1;
        }
    } else {
        out << strCsv;
    }
    return 0;
}

int RunInventoryXmlCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                           bool bYesToAll, std::ostream& err)
{
    std::map<std::string, std::optional<std::string>> values{{"--out", std::nullopt}};
    if (!ParseValues(arguments, values, err))
        return 2;
    if (!values["--out"]) {
        err << "vesk-cli: inventory-xml needs --out FILE\n";
        return 2;
    }
    AnswerContinueQuestions(ui, bYesToAll);

    CalculationEngine engine(CalcVariant::Xml, app.theInventoryDb, app.theAuxDb, app.theProgramDir, ui);
    engine.m_strXmlPath = *values["--out"];
    if (!engine.LoadReferenceLists() || !engine.Calculate())
        return 1;
    if (!engine.XmlWritten()) {
        err << "vesk-cli: cannot write " << engine.m_strXmlPath << '\n';
        return 1;
    }
    return 0;
}
