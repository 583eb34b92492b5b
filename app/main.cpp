#include <clocale>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "GuardedApplication.h"
#include "KestrovaApp.h"
#include "MainFrame.h"
#include "ProgramHome.h"
#include "QtInteraction.h"
#include "ScreenshotTour.h"

// The windowed program: start-up of the application (the auxiliary database must open), the
// main window shown maximised, the message loop, and exit. With --screenshots DIR it takes the
// screenshot tour instead and ends when the tour is done.
int main(int argc, char** argv)
{
    GuardedApplication application(argc, argv);
    // Numbers are written and read with the point, whatever the desktop's language.
    std::setlocale(LC_NUMERIC, "C");

    std::optional<std::string> strHome;
    std::optional<std::string> strScreenshots;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--home") == 0)
            strHome = argv[i + 1];
        else if (std::strcmp(argv[i], "--screenshots") == 0)
            strScreenshots = argv[i + 1];
    }

    if (strScreenshots)
        return RunScreenshotTour(ResolveProgramDir(strHome), *strScreenshots, std::cout).m_bCompleted ? 0 : 1;

    QtInteraction ui;
    KestrovaApp app(ui);
    if (!app.InitInstance(ResolveProgramHome(strHome)))
        return 1;
    CMainFrame frame(app, ui);
    ui.SetParent(&frame);
    frame.showMaximized();
    return application.exec();
}
