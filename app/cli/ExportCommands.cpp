/*
 * The vesk-cli commands that export table forms: table writes one table's grid as CSV, crf-xml
 * writes CRF tables as XML records, nfr-xlsx fills NFR tables into a workbook, and explain shows
 * the derivation of one cell. Each validates its arguments first and returns 2 for a usage error
 * before anything is calculated; later failures return 1. table, crf-xml and nfr-xlsx take their
 * calculations from a Calculations cache, so tables that share a calculation form run it only
 * once. Each table form is loaded without auto-run and then computed explicitly.
 */
#include "ExportCommands.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

#include "CalculationEngine.h"
#include "CellProvenance.h"
#include "CliArguments.h"
#include "CrfXml.h"
#include "FuelTables.h"
#include "GridCsv.h"
#include "KestrovaApp.h"
#include "NfrWorkbook.h"
#include "ScriptedInteraction.h"
#include "TextCase.h"

namespace {

// The calculations of one command, one per calculation form, computed when first needed.
class Calculations {
public:
    // Keeps references to the application and the interaction, so both must outlive this object;
    // engines are made only when Get first asks for their form.
    Calculations(KestrovaApp& app, ScriptedInteraction& ui) : m_app(app), m_ui(ui) {}
    // The finished calculation of the form; null when it failed or was stopped.
    CalculationEngine* Get(CalcVariant variant)
    {
        // operator[] leaves a null entry for a new form, which the next lines fill. An engine
        // whose loading or calculation failed stays in the map, so later calls for the same form
        // return null at once without trying again.
        auto& engine = m_engines[variant];
        if (!engine) {
            engine = std::make_unique<CalculationEngine>(variant, m_app.theInventoryDb, m_app.theAuxDb,
                                                         m_app.theProgramDir, m_ui);
            engine->SetGwpSet(m_app.GwpSetInUse());
            m_bOk[variant] = engine->LoadReferenceLists() && engine->Calculate();
        }
        // The pointer stays valid while this object lives, because the map owns the engine.
        return m_bOk[variant] ? engine.get() : nullptr;
    }

private:
    KestrovaApp& m_app;
    ScriptedInteraction& m_ui;
    std::map<CalcVariant, std::unique_ptr<CalculationEngine>> m_engines;
    std::map<CalcVariant, bool> m_bOk;
};

// The table form of a table id over its calculation, with the inventory year for the CRF XML.
std::unique_ptr<TableFormBase> MakeTableForm(KestrovaApp& app, ScriptedInteraction& ui, CalculationEngine& engine,
                                             const std::string& strTableId)
{
    return MakeTableForm(strTableId, SourceOf(engine), app.theAuxDb, app.theInventoryDb, app.theProgramDir, ui,
                         app.m_strCY);
}

// Loads the table form without computing it; false when it cannot be opened (its root data
// is unfit or a database error): the command then writes nothing.
bool OpenTableForm(TableFormBase& form)
{
    // Auto-run is switched off so that the caller decides when Calculate runs and can check
    // InitForm's result first.
    form.m_bAutoRun = false;
    return form.InitForm();
}

}  // namespace

int RunTableCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                    std::ostream& out, std::ostream& err)
{
    CommandArguments values;
    if (!ParseCommandArguments(arguments, {"--table", "--csv"}, {"--display"}, false, values, err))
        return 2;
    const std::string strTableId = values.Value("--table").value_or("");
    // A missing --table becomes the empty id, which maps to None and so to the usage error.
    const TableFormKind kind = TableFormKindOf(strTableId);
    if (kind == TableFormKind::None) {
        err << "vesk-cli: table needs --table with a CRF, CRF fuel, NFR or NFR fuel table id\n";
        return 2;
    }
    Calculations calculations(app, ui);
    CalculationEngine* pEngine = calculations.Get(CalculationOf(kind));
    if (pEngine == nullptr)
        return 1;
    const auto form = MakeTableForm(app, ui, *pEngine, strTableId);
    if (!OpenTableForm(*form))
        return 1;
    // An incomplete calculation still has its grid written; only the exit status becomes 1.
    const bool bComplete = form->Calculate();

    const std::string strCsv =
        GridToCsv(form->Grid(), false, values.Flag("--display") ? CsvCells::Display : CsvCells::Numbers);
    if (!WriteCsv(strCsv, values.Value("--csv"), out, err))
        return 1;
    return bComplete ? 0 : 1;
}

int RunCrfXmlCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                     std::ostream& err)
{
    CommandArguments values;
    if (!ParseCommandArguments(arguments, {"--tables", "--out"}, {"--existing"}, false, values, err))
        return 2;
    // An absent --tables and one that holds only commas both give no ids, which leads to the usage
    // error below.
    const std::vector<std::string> ids = SplitIds(values.Value("--tables").value_or(""));
    if (ids.empty() || !values.Value("--out")) {
        err << "vesk-cli: crf-xml needs --tables ID[,ID...] and --out FILE\n";
        return 2;
    }
    for (const auto& strId : ids) {
        const TableFormKind kind = TableFormKindOf(strId);
        if (kind != TableFormKind::Crf && kind != TableFormKind::CrfFuel) {
            err << "vesk-cli: \"" << ShownCode(strId) << "\" is not a CRF table\n";
            return 2;
        }
    }
    // Three checks run before any calculation: the kind of every id, the export check on the
    // auxiliary database for the inventory year, and whether every table has XML rows.
    if (!CheckCrfXmlExport(app.theAuxDb, app.m_strCY, ui))
        return 1;
    // A table without XML_variable_and_unit rows can never give a record: a usage error, found
    // before anything is calculated.
    const std::vector<std::string> withRecords = XmlTableIds(app.theAuxDb);
    for (const auto& strId : ids) {
        // The match ignores letter case. The message then lists every table that has records, with
        // a space before the first one and a comma before each of the rest.
        const bool bHas = std::any_of(withRecords.begin(), withRecords.end(),
                                      [&strId](const std::string& strOther) { return EqualNoCase(strId, strOther); });
        if (!bHas) {
            err << "vesk-cli: table " << ShownCode(strId)
                << " has no CRF XML records (no row of XML_variable_and_unit); crf-xml exports the tables";
            for (size_t i = 0; i < withRecords.size(); ++i)
                err << (i == 0 ? " " : ", ") << withRecords[i];
            err << "\n";
            return 2;
        }
    }
    Calculations calculations(app, ui);
    CrfXmlRecords records;
    // Tables of the same calculation form share one engine through calculations. The records of
    // every form are collected before the file is written once.
    for (const auto& strId : ids) {
        const TableFormKind kind = TableFormKindOf(strId);
        CalculationEngine* pEngine = calculations.Get(CalculationOf(kind));
        if (pEngine == nullptr)
            return 1;
        const auto form = MakeTableForm(app, ui, *pEngine, strId);
        if (!OpenTableForm(*form))
            return 1;
        form->Calculate();
        records.Add(*form);
    }
    return ExportCrfXml(*values.Value("--out"), values.Flag("--existing"), records, ui) ? 0 : 1;
}

int RunNfrXlsxCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                      std::ostream& err)
{
    CommandArguments values;
    if (!ParseCommandArguments(arguments, {"--tables", "--out"}, {"--existing"}, false, values, err))
        return 2;
    // Without --tables, the four workbook tables 1A, 1B, 2B and 2D are filled.
    const std::vector<std::string> ids = SplitIds(values.Value("--tables").value_or("1A,1B,2B,2D"));
    if (!values.Value("--out")) {
        err << "vesk-cli: nfr-xlsx needs --out FILE\n";
        return 2;
    }
    for (const auto& strId : ids)
        if (!IsNfrWorkbookTable(strId)) {
            err << "vesk-cli: \"" << ShownCode(strId) << "\" is not an NFR workbook table (1A, 1B, 2B, 2D)\n";
            return 2;
        }
    Calculations calculations(app, ui);
    CalculationEngine* pEngine = calculations.Get(CalcVariant::Nfr);
    if (pEngine == nullptr)
        return 1;
    // The workbook is chosen once, by the first table, and kept for the others.
    ExcelConnection excel;
    // The --out path is queued only once as the scripted file answer, however many tables follow.
    ui.m_fileChoices.push_back(*values.Value("--out"));
    const WorkbookKind kind = values.Flag("--existing") ? WorkbookKind::ExistingFile : WorkbookKind::NewFile;
    // Every table is opened before the workbook is written, so root data unfit for one of them
    // leaves the workbook untouched.
    std::vector<std::unique_ptr<TableFormBase>> forms;
    for (const auto& strId : ids) {
        forms.push_back(MakeTableForm(app, ui, *pEngine, strId));
        if (!OpenTableForm(*forms.back()))
            return 1;
    }
    // Every table is calculated before any block is read or any workbook is filled; a calculation
    // that stops ends the command with 1.
    for (const auto& form : forms)
        if (!form->Calculate())
            return 1;
    // So are the mapping rows of every table: a bad row of a later table leaves the workbook
    // untouched too.
    for (const auto& form : forms) {
        // The blocks are read only to test the mapping rows and are then dropped.
        std::vector<NfrExcelBlock> blocks;
        const CMGridModel& grid = form->Grid();
        if (!ReadNfrExcelBlocks(app.theAuxDb, form->TableId(), GridExtent{grid.RowCount(), grid.ColumnCount()}, blocks,
                                ui))
            return 1;
    }
    // A value that reached no cell is listed by the fill (on standard error); the workbook is
    // kept, but the command did not complete.
    bool bWhole = true;
    for (const auto& form : forms) {
        std::vector<UnmappedNfrValue> unmapped;
        // The lambda answers every request for the workbook kind with the kind the --existing
        // switch chose; it never returns none.
        if (!FillNfrWorkbook(*form, app.theAuxDb, excel, app.theProgramDir, ui,
                             [kind]() -> std::optional<WorkbookKind> { return kind; }, &unmapped))
            return 1;
        // Unmapped values do not stop the loop: the remaining tables are still filled, and only
        // the exit status becomes 1.
        bWhole = bWhole && unmapped.empty();
    }
    return bWhole ? 0 : 1;
}

int RunExplainCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                      std::ostream& out, std::ostream& err)
{
    CommandArguments values;
    if (!ParseCommandArguments(arguments, {"--table", "--category", "--column", "--csv"}, {}, false, values, err))
        return 2;
    const std::string strTableId = values.Value("--table").value_or("");
    const std::optional<std::string> strCategory = values.Value("--category");
    const std::optional<std::string> strColumn = values.Value("--column");
    // --table must be non-empty, while an empty --category or --column still counts as given.
    if (strTableId.empty() || !strCategory || !strColumn) {
        err << "vesk-cli: explain needs --table ID, --category CODE and --column TITLE\n";
        return 2;
    }
    if (TableFormKindOf(strTableId) == TableFormKind::None) {
        err << "vesk-cli: unknown table \"" << ShownCode(strTableId) << "\": explain needs a CRF, CRF fuel, NFR or NFR fuel table id\n";
        return 2;
    }
    TableExplainer explainer(app.theInventoryDb, app.theAuxDb, app.theProgramDir, ui);
    explainer.SetGwpSet(app.GwpSetInUse());
    std::string strError;
    // Loading the grid can fail for reasons other than usage, so this returns 1 with the
    // explainer's message.
    if (!explainer.LoadGrid(strTableId, strError)) {
        err << "vesk-cli: " << strError << '\n';
        return 1;
    }
    const int nRow = explainer.FindRow(*strCategory);
    if (nRow < 0) {
        err << "vesk-cli: table " << strTableId << " has no category \"" << ShownCode(*strCategory) << "\"\n";
        return 2;
    }
    const int nColumn = explainer.FindColumn(*strColumn);
    if (nColumn < 0) {
        const CMGridModel& grid = explainer.Form().Grid();
        // The list starts at the first number column, column 3 for a CRF fuel table and column 2
        // otherwise, and runs through the last column; a fuel table of 6 columns lists columns 3
        // to 6.
        const int nFirst = TableFormKindOf(strTableId) == TableFormKind::CrfFuel ? 3 : 2;
        err << "vesk-cli: table " << strTableId << " has no number column \"" << ShownCode(*strColumn) << "\" (columns:";
        for (int c = nFirst; c <= grid.ColumnCount(); ++c)
            err << (c > nFirst ? ", " : " ") << grid.GetColumn(c)->m_strTitle;
        err << ")\n";
        return 2;
    }
    // The cell is focused before Explain. A failure there is a runtime error (1), while a cell
    // without a number is a usage error (2).
    if (!explainer.FocusOn(nRow, nColumn, strError)) {
        err << "vesk-cli: " << strError << '\n';
        return 1;
    }
    const std::optional<CellExplanation> explanation = explainer.Explain(nRow, nColumn);
    if (!explanation) {
        err << "vesk-cli: the cell of " << ShownCode(*strCategory) << " and " << ShownCode(*strColumn) << " holds no number\n";
        return 2;
    }
    // With --csv, the explanation goes to that file as CSV instead of as text on standard output.
    if (values.Value("--csv"))
        return WriteCsv(ExplanationCsv(*explanation), values.Value("--csv"), out, err) ? 0 : 1;
    out << ExplanationText(*explanation);
    return 0;
}
