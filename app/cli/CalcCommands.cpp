/*
 * Two vesk-cli commands that each run one calculation of the open inventory: calc turns the
 * engine's result grid into CSV, and inventory-xml has the engine save its result to the --out
 * file. Each builds a CalculationEngine on the application's two databases, loads its reference
 * lists and then calculates. A usage error returns 2 before any engine exists; a step that fails
 * returns 1.
 */
#include "CalcCommands.h"

#include <ostream>

#include "CMGridModel.h"
#include "CliArguments.h"
#include "CalculationEngine.h"
#include "GridCsv.h"
#include "KestrovaApp.h"
#include "ScriptedInteraction.h"

int RunCalcCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                   std::ostream& out, std::ostream& err)
{
    CommandArguments values;
    if (!ParseCommandArguments(arguments, {"--form", "--csv"}, {"--display"}, false, values, err))
        return 2;
    // The lookup is case-sensitive, so --form CRF is a usage error, just like a missing --form.
    static const std::map<std::string, CalcVariant> forms{
        {"crf", CalcVariant::Crf}, {"fuel", CalcVariant::Fuel}, {"nfr", CalcVariant::Nfr}};
    const auto& form = values.Value("--form");
    const auto found = form ? forms.find(*form) : forms.end();
    if (found == forms.end()) {
        err << "vesk-cli: calc needs --form crf, fuel or nfr\n";
        return 2;
    }
    CalculationEngine engine(found->second, app.theInventoryDb, app.theAuxDb, app.theProgramDir, ui);
    // The engine takes the application's GWP choice before it calculates.
    engine.SetGwpSet(app.GwpSetInUse());
    if (!engine.LoadReferenceLists())
        return 1;
    CMGridModel grid;
    grid.SetInteraction(&ui);
    engine.BuildGridColumns(grid);
    // The grid gets its columns from the engine and is attached before Calculate, since the CSV is
    // read from this grid afterwards.
    engine.AttachGrid(&grid);
    if (!engine.Calculate())
        return 1;

    const std::string strCsv = GridToCsv(grid, false, values.Flag("--display") ? CsvCells::Display : CsvCells::Numbers);
    if (!WriteCsv(strCsv, values.Value("--csv"), out, err))
        return 1;
    return 0;
}

int RunInventoryXmlCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                           std::ostream& err)
{
    CommandArguments values;
    if (!ParseCommandArguments(arguments, {"--out"}, {}, false, values, err))
        return 2;
    if (!values.Value("--out")) {
        err << "vesk-cli: inventory-xml needs --out FILE\n";
        return 2;
    }
    CalculationEngine engine(CalcVariant::Xml, app.theInventoryDb, app.theAuxDb, app.theProgramDir, ui);
    // The path is set before the engine runs. XmlWritten is checked afterwards, because a
    // calculation that succeeds can still leave the file unwritten.
    engine.m_strXmlPath = *values.Value("--out");
    if (!engine.LoadReferenceLists() || !engine.Calculate())
        return 1;
    // The engine has said why (nothing to write, or the file could not be written).
    if (!engine.XmlWritten()) {
        err << "vesk-cli: " << engine.m_strXmlPath << " was not written\n";
        return 1;
    }
    return 0;
}
