#include "CMReportGraphics.h"

#include <cstdlib>

#include <QGuiApplication>

CMReportGraphics::CMReportGraphics()
{
    if (QGuiApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "kestrova";
    static char* argv[] = {name, nullptr};
    m_pApp = std::make_unique<QGuiApplication>(argc, argv);
}

CMReportGraphics::~CMReportGraphics() = default;
