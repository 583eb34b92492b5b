#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class KestrovaApp;
class ScriptedInteraction;

// vesk-cli calc --form crf|fuel|nfr [--csv FILE] [--display]: runs the calculation of CFMPCALCN,
// CFMPCALCF or CFMPCALC1 on the open inventory and writes its result grid as CSV (to
// standard output without --csv): the number behind each cell at full precision, or with
// --display the grid's text. Returns the exit status: 1 when the calculation failed
// or was stopped, 2 for a usage error.
int RunCalcCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                   std::ostream& out, std::ostream& err);

// vesk-cli inventory-xml --out FILE: the calculation of CFMPCALCX, saved as an inventory XML file.
int RunInventoryXmlCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                           std::ostream& err);
