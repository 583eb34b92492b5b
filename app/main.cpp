#include <clocale>
#include <cstring>
#include <optional>
#include <string>

#include <QApplication>

#include "KestrovaApp.h"
#include "MainFrame.h"
#include "ProgramHome.h"
#include "QtInteraction.h"

// The windowed program: start-up of the application (the auxiliary database must open), the
// main window shown maximised, the message loop, and exit.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Numbers are written and read with the point, whatever the desktop's language.
    std::setlocale(LC_NUMERIC, "C");

    std::optional<std::string> strHome;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--home") == 0)
            strHome = argv[i + 1];

    QtInteraction ui;
    KestrovaApp app(ui);
    if (!app.InitInstance(ResolveProgramHome(strHome)))
        return 1;
    CMainFrame frame(app, ui);
    ui.SetParent(&frame);
    frame.showMaximized();
    return application.exec();
}
