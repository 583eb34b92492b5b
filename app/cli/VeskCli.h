#pragma once

#include <iosfwd>

// The batch command line: parses argv, runs one command on the program's engine and
// returns the process exit status. Messages go to err as "Caption: text".
int RunVeskCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
