#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// What a screenshot tour did.
struct ScreenshotTourResult {
    bool m_bCompleted = false;           // the tour ran to its end and every picture was written
    std::vector<std::string> m_steps;    // the steps in order; step S wrote "S.png"
    std::vector<std::string> m_skipped;  // menu paths of the commands skipped because they were disabled
};

// vesk --screenshots DIR: starts the windowed program over the program home strProgramDir with
// scripted answers instead of dialogs, opens the demo inventory of the home, visits every menu
// command and the windows they open (calculations run, table windows, plant-report previews,
// maximised and tiled forms, the log, About, the manual) and saves one PNG of the main window
// per step into strDir (created when missing). Files the forms export go to a temporary folder.
// Every step and every skipped command is told on out.
ScreenshotTourResult RunScreenshotTour(const std::string& strProgramDir, const std::string& strDir,
                                       std::ostream& out);
