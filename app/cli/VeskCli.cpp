/*
 * Parses the command line into shared options plus a command name with its remaining arguments,
 * looks the name up in a static command table and runs the entry with a context built from one
 * ScriptedInteraction and one KestrovaApp. Before a command runs, the program home is prepared,
 * the GWP set applied, the auxiliary database opened read-only when the command needs it, and the
 * inventory opened when one is given. The command runs inside a read snapshot of both databases,
 * and any exception it throws becomes a message and the command's open-failure status. Usage
 * errors give 2 everywhere.
 */
#include "VeskCli.h"

#include <functional>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "CMDaoException.h"
#include "CalcCommands.h"
#include "CheckCommand.h"
#include "CliArguments.h"
#include "ExportCommands.h"
#include "KestrovaApp.h"
#include "ProgramHome.h"
#include "ReportCommands.h"
#include "ScriptedInteraction.h"
#include "TextCase.h"

namespace {

// Options shared by every command.
struct CliOptions {
    // Set only by ParseOptions; when an option is given twice, the last value wins.
    std::optional<std::string> m_strHome;
    std::optional<std::string> m_strInventory;
    // Already accepted by ParseGwpSet while parsing, so RunVeskCli can dereference the parsed set
    // without checking it again.
    std::optional<std::string> m_strGwp;
    bool m_bYesToAll = false;
    bool m_bHelp = false;
    bool m_bVersion = false;
    // The first argument that does not start with '-' and is not the value of an option; empty
    // means no command was given.
    std::string m_strCommand;
    std::vector<std::string> m_arguments;  // what follows the command that is not a shared option
};

// Everything a command needs: the application state with its connections, the user
// interaction that prints to standard error, and the output stream.
struct CliContext {
    // Holds only references to locals of RunVeskCli and is used only while those are alive.
    const CliOptions& m_options;
    KestrovaApp& m_app;
    ScriptedInteraction& m_ui;
    std::ostream& m_out;
    std::ostream& m_err;
};

struct CliCommand {
    // The help text printed after the padded command name by PrintHelp.
    const char* m_pszSummary;
    // When true, a missing --inventory is a usage error (2) before anything is opened. When false,
    // an inventory given anyway is still opened.
    bool m_bNeedsInventory;
    // Gets the context and returns the process exit status.
    std::function<int(CliContext&)> m_run;
    // Whether the auxiliary database is opened before the command runs.
    bool m_bNeedsAuxDb = true;
    // The exit status when the program home, the auxiliary database or the inventory cannot
    // be opened.
    int m_nOpenFailureStatus = 1;
};

// Reads no arguments: it prints the fields that opening the inventory has already filled, so extra
// words on the line are ignored.
int RunInfo(CliContext& ctx)
{
    const KestrovaApp& app = ctx.m_app;
    ctx.m_out << "Path: " << app.m_strDbPath << '\n'
              << "Version: " << app.m_strVersion << '\n'
              << "CY: " << app.m_strCY << '\n'
              << "Version 4: " << (app.m_bVersion4 ? "yes" : "no") << '\n';
    return 0;
}

int RunImportAux(CliContext& ctx)
{
    CommandArguments arguments;
    // No value options and no flags are allowed, only the positional word that names the Access
    // file.
    if (!ParseCommandArguments(ctx.m_options.m_arguments, {}, {}, true, arguments, ctx.m_err))
        return 2;
    if (!arguments.m_strWord) {
        ctx.m_err << "vesk-cli: import-aux needs the Access file (import-aux FILE.mdb)\n";
        return 2;
    }
    // The status is 1 when the import reports failure.
    return ctx.m_app.ImportAuxDatabase(*arguments.m_strWord, false) ? 0 : 1;
}

// A function-local static, built on the first call and shared by help and dispatch. std::map keeps
// the names sorted, so the help lists the commands alphabetically.
const std::map<std::string, CliCommand>& Commands()
{
    // The braces fill the fields in declared order: summary, needs inventory, run, then optionally
    // needs the auxiliary database (default true) and open-failure status (default 1). import-aux
    // turns the auxiliary database off because it replaces that file. check uses 2, matching its
    // "checks could not run" status.
    static const std::map<std::string, CliCommand> commands = {
        {"info", {"open the inventory database and show its path, version, year (CY) and whether it is version 4",
                  true, RunInfo}},
        {"calc", {"--form crf|fuel|nfr [--csv FILE] [--display]: calculate the emissions of a report form and "
                  "write its result grid as CSV (standard output without --csv), each number at full precision "
                  "(--display: the grid's text)",
                  true, [](CliContext& ctx) {
                      // Each lambda adapts the context to one command's signature. Commands that
                      // write only files and messages get err but not out.
                      return RunCalcCommand(ctx.m_app, ctx.m_ui, ctx.m_options.m_arguments, ctx.m_out, ctx.m_err);
                  }}},
        {"inventory-xml", {"--out FILE: calculate the NFR emissions and save them as an inventory XML file", true,
                           [](CliContext& ctx) {
                               return RunInventoryXmlCommand(ctx.m_app, ctx.m_ui, ctx.m_options.m_arguments, ctx.m_err);
                           }}},
        {"table", {"--table ID [--csv FILE] [--display]: calculate the table's report form, convert it into the "
                   "CRF, CRF fuel, NFR or NFR fuel table and write its grid as CSV (standard output without --csv), "
                   "each number at full precision (--display: the grid's text)",
                   true, [](CliContext& ctx) {
                       return RunTableCommand(ctx.m_app, ctx.m_ui, ctx.m_options.m_arguments, ctx.m_out, ctx.m_err);
                   }}},
        {"explain", {"--table ID --category CODE --column TITLE [--csv FILE]: show where the number of a table cell "
                     "comes from: its SNAP activities, link rows, rates, emission factors and plants, as a tree (or as "
                     "CSV, one row per contribution)",
                     true, [](CliContext& ctx) {
                         return RunExplainCommand(ctx.m_app, ctx.m_ui, ctx.m_options.m_arguments, ctx.m_out, ctx.m_err);
                     }}},
        {"crf-xml", {"--tables ID[,ID...] --out FILE [--existing]: export CRF tables into a CRF XML file (new, or "
                     "merged into an existing file, where a record replaces the one of the same variable and year); "
                     "exit status 1 when a table gave no record, 2 for a table without CRF XML records",
                     true, [](CliContext& ctx) {
                         return RunCrfXmlCommand(ctx.m_app, ctx.m_ui, ctx.m_options.m_arguments, ctx.m_err);
                     }}},
        {"nfr-xlsx", {"--out FILE [--existing] [--tables 1A,1B,2B,2D]: write NFR tables into a copy of the NFR "
                      "workbook template (or an existing workbook)",
                      true, [](CliContext& ctx) {
                          return RunNfrXlsxCommand(ctx.m_app, ctx.m_ui, ctx.m_options.m_arguments, ctx.m_err);
                      }}},
        {"import-aux", {"FILE.mdb: write the auxiliary database Kestrova_III.db of the program folder from root data in "
                        "Access format (the current file is kept as a dated backup)",
                        false, RunImportAux, false}},
        {"report", {"lcpa|lcpb|lcpc|ippc|nace [--lcp no|new|old|new+old] --pdf FILE: print a plant report into a PDF "
                    "file (lcpc, ippc and nace calculate first)",
                    true, [](CliContext& ctx) {
                        return RunReportCommand(ctx.m_app, ctx.m_ui, ctx.m_options.m_arguments, ctx.m_err);
                    }}},
        {"check", {"[--previous FILE] [--html FILE] [--threshold PCT]: checks before submission (emissions that reach "
                   "no table, CRF against NFR, completeness, implied emission factors, changes against a previous "
                   "inventory); exit status 0 no findings, 1 findings, 2 the checks could not run",
                   true,
                   [](CliContext& ctx) {
                       return RunCheckCommand(ctx.m_app, ctx.m_ui, ctx.m_options.m_arguments, ctx.m_out, ctx.m_err);
                   },
                   true, 2}},
    };
    return commands;
}

void PrintHelp(std::ostream& out, const ProgramHome& home)
{
    out << "usage: vesk-cli [--home DIR] COMMAND [--inventory FILE] [--yes-to-all] [options]\n"
           "\n"
           "Runs the reporting program's jobs without windows.\n"
           "\n"
           "Shared options:\n"
           "  --home DIR        program directory (default: KESTROVA_HOME, else the directory of vesk-cli)\n"
           "  --inventory FILE  inventory database to open (SQLite or Access .mdb)\n"
           "  --yes-to-all      answer every \"Continue?\" question with Yes to All (default: No)\n"
           "  --gwp SET         GWPs of the CO2 equivalents: inventory (the inventory's pol_Ceq), ar5 or ar4\n"
           "                    (IPCC 100-year values); default: the GWP key of kestrova.ini, else inventory\n"
           "  --help            show this help\n"
           "  --version         show the program's version\n"
           "\n"
           "Commands:\n";
    for (const auto& [name, command] : Commands())
        out << "  " << name << std::string(name.size() < 16 ? 16 - name.size() : 1, ' ') << command.m_pszSummary << '\n';
    out << "\nMessages are written to standard error as \"Caption: text\". The exit status is 0 when the\n"
           "job completed, 1 when it did not, 2 for a usage error.\n"
           "\nProgram home in use: "
        << home.Describe() << '\n';
}

// Reads the shared options anywhere on the line; false with a message for a usage error.
bool ParseOptions(int argc, const char* const* argv, CliOptions& options, std::ostream& err)
{
    // Starts at 1 to skip the program name. Shared options are recognised anywhere, so "calc
    // --inventory x.db" and "--inventory x.db calc" parse alike.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the value even when it starts with '-'. At the end of argv it
        // reports the missing value and parsing fails.
        auto value = [&](std::optional<std::string>& target) {
            if (i + 1 >= argc) {
                err << "vesk-cli: " << arg << " needs a value\n";
                return false;
            }
            target = argv[++i];
            return true;
        };
        if (arg == "--home") {
            if (!value(options.m_strHome))
                return false;
        } else if (arg == "--inventory") {
            if (!value(options.m_strInventory))
                return false;
        } else if (arg == "--gwp") {
            if (!value(options.m_strGwp))
                return false;
            // A GWP set is rejected here as a usage error, before any database is touched.
            if (!ParseGwpSet(*options.m_strGwp)) {
                err << "vesk-cli: --gwp needs inventory, ar5 or ar4\n";
                return false;
            }
        } else if (arg == "--yes-to-all") {
            options.m_bYesToAll = true;
        } else if (arg == "--version") {
            options.m_bVersion = true;
        } else if (arg == "--help" || arg == "-h") {
            options.m_bHelp = true;
        } else if (options.m_strCommand.empty() && arg.rfind("-", 0) != 0) {
            options.m_strCommand = arg;
        } else {
            // Options not listed above, such as --csv or --table, are left to the command's own
            // parser.
            options.m_arguments.push_back(arg);
        }
    }
    return true;
}

}  // namespace

int RunVeskCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    CliOptions options;
    if (!ParseOptions(argc, argv, options, err))
        return 2;
    // --version wins over --help and over a missing command.
    if (options.m_bVersion) {
        out << "vesk-cli " << KESTROVA_VERSION << '\n';
        return 0;
    }
    if (options.m_bHelp || options.m_strCommand.empty()) {
        // Requested help goes to out with status 0. A missing command prints the same help to err
        // with status 2. The home is resolved so the help can show it.
        PrintHelp(options.m_bHelp ? out : err, ResolveProgramHome(options.m_strHome));
        return options.m_bHelp ? 0 : 2;
    }
    const auto found = Commands().find(options.m_strCommand);
    if (found == Commands().end()) {
        err << "vesk-cli: unknown command \"" << ShownCode(options.m_strCommand) << "\" (see vesk-cli --help)\n";
        return 2;
    }
    const CliCommand& command = found->second;
    // Checked before the program home or any database is opened.
    if (command.m_bNeedsInventory && !options.m_strInventory) {
        err << "vesk-cli: " << options.m_strCommand << " needs --inventory FILE\n";
        return 2;
    }

    ScriptedInteraction ui;
    // Every message of the interaction is echoed to standard error.
    ui.m_pEcho = &err;
    // Every "Continue?" question, with Yes / Yes to All / No or with Yes / No, gets the same answer.
    ui.m_defaultContinue = options.m_bYesToAll ? UserInteraction::Answer::YesToAll : UserInteraction::Answer::No;
    ui.m_bDefaultYes = options.m_bYesToAll;

    KestrovaApp app(ui);
    // The batch line never reopens or changes the database remembered by the windows.
    const ProgramHome home = ResolveProgramHome(options.m_strHome);
    // The failure status comes from the command, so check gives 2 where the others give 1.
    if (std::string strError; !PrepareProgramHome(home, strError)) {
        err << "vesk-cli: " << strError << '\n';
        return command.m_nOpenFailureStatus;
    }
    app.SetHome(home);
    if (options.m_strGwp)
        app.SetGwpSet(*ParseGwpSet(*options.m_strGwp), false);
    // No batch job writes the auxiliary database (import-aux replaces it as a file).
    app.m_bAuxReadOnly = true;
    // Commands with m_bNeedsAuxDb false, here only import-aux, run without opening it.
    if (command.m_bNeedsAuxDb && !app.OpenAuxDatabase())
        return command.m_nOpenFailureStatus;
    // Opened for every command when given, including those that do not require it.
    if (options.m_strInventory && !app.OpenDatabase(*options.m_strInventory, false))
        return command.m_nOpenFailureStatus;

    CliContext context{options, app, ui, out, err};
    // Whatever fails inside a job ends it with the reason, never with an abort.
    try {
        // The whole job reads one state of the inventory and of the root data, whatever
        // another program commits meanwhile.
        ReadSnapshot snapshot{&app.theInventoryDb, &app.theAuxDb};
        return command.m_run(context);
    } catch (const CMDaoException& e) {
        err << "vesk-cli: " << options.m_strCommand << " stopped on a database error: " << e.m_strMessage << '\n';
    } catch (const std::bad_alloc&) {
        err << "vesk-cli: " << options.m_strCommand << " stopped: out of memory\n";
    } catch (const std::exception& e) {
        err << "vesk-cli: " << options.m_strCommand << " stopped: " << e.what() << '\n';
    }
    // Reached only after a caught exception; the normal path returns from inside the try block.
    return command.m_nOpenFailureStatus;
}
