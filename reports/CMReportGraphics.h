#pragma once

#include <memory>

class QGuiApplication;

// The graphics system that drawing reports (fonts, PDF files) needs, for programs without
// windows: creates a QGuiApplication, on the offscreen platform when no display is named,
// unless the program already has an application object; removes it again at the end.
class CMReportGraphics {
public:
    CMReportGraphics();
    ~CMReportGraphics();
    CMReportGraphics(const CMReportGraphics&) = delete;
    CMReportGraphics& operator=(const CMReportGraphics&) = delete;

private:
    std::unique_ptr<QGuiApplication> m_pApp;
};
