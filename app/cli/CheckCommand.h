#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class KestrovaApp;
class ScriptedInteraction;

// vesk-cli check --inventory FILE [--previous FILE] [--html FILE] [--threshold PCT]: the
// checks before submission of the open inventory, as text on standard output and, with
// --html, as one self-contained HTML file. Returns 0 without findings, 1 with findings,
// 2 when the checks could not run (usage error, a file that is no inventory, a calculation
// that stopped, an HTML file that cannot be written).
int RunCheckCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                    std::ostream& out, std::ostream& err);
