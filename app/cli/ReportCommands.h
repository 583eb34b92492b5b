#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class KestrovaApp;
class ScriptedInteraction;

// vesk-cli report lcpa|lcpb|lcpc|ippc|nace [--lcp no|new|old|new+old] --pdf FILE: prints a
// plant report of the open (version 4) inventory into a PDF file; lcpc, ippc and nace run
// their calculation first. Returns the exit status: 1 when nothing was written ("No data",
// a failed calculation, a template or database failure), 2 for a usage error.
int RunReportCommand(KestrovaApp& app, ScriptedInteraction& ui, const std::vector<std::string>& arguments,
                     std::ostream& err);
