#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class KestrovaApp;
class ScriptedInteraction;

// vesk-cli table --table ID [--csv FILE] [--display]: runs the calculation form the table belongs
// to (UNFCCC, UNFCCC fuel or NFR), then the table form, and writes its grid as CSV (standard
// output without --csv): the number behind each cell at full precision, or with --display the
// grid's text. Exit status 1 when the calculation or the conversion did not complete.
int RunTableCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                    std::ostream& out, std::ostream& err);

// vesk-cli explain --table ID --category CODE --column TITLE [--csv FILE]: where the number of
// one table cell comes from, as an indented tree (standard output) or as CSV, one row per
// contribution with its path. Exit status 2 for an unknown table, category or column, 1 when
// the calculation or the conversion did not complete or the file cannot be written.
int RunExplainCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                      std::ostream& out, std::ostream& err);

// vesk-cli crf-xml --tables ID[,ID...] --out FILE [--existing]: the CRF XML records of the
// tables, as a new file or merged into an existing one (MergeXmlRecords). Exit status 2 for a
// table id without XML_variable_and_unit rows (the message lists the ids that have them), 1
// when a table gave no record or the file was not written.
int RunCrfXmlCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                     std::ostream& err);

// vesk-cli nfr-xlsx --out FILE [--existing] [--tables 1A,1B,2B,2D]: the NFR tables written into a
// copy of the workbook template (or into an existing workbook).
int RunNfrXlsxCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                      std::ostream& err);
