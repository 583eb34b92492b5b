#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// What a screenshot tour did.
struct ScreenshotTourResult {
    bool m_bCompleted = false;           // the tour ran to its end and every picture was written
    std::vector<std::string> m_steps;    // the steps in order; step S wrote "S.png"
    std::vector<std::string> m_skipped;  // menu paths of the commands skipped because they were disabled
    // Top-level windows that were visible after a step besides the main window and the window
    // the step shows, as "step: Class "title"".
    std::vector<std::string> m_strays;
};

// vesk --screenshots DIR: starts the windowed program over the program home strProgramDir with
// scripted answers instead of dialogs, opens the demo inventory of the home, visits every menu
// command and the windows they open (calculations run, table windows, plant-report previews,
// maximised and tiled forms, the sources of a value, the checks, the root-data windows' dialogs
// and edit mode, the save chooser, the log, About, the manual) and saves one PNG per step into
// strDir (created when missing): the whole screen under a display with a window manager, else
// the main window with the program's other windows drawn where they stand. A top-level window
// visible after a step besides the main window and the window the step shows is a stray and is
// told on out. Files the forms export go to a temporary folder.
// Every step and every skipped command is told on out.
ScreenshotTourResult RunScreenshotTour(const std::string& strProgramDir, const std::string& strDir,
                                       std::ostream& out);
