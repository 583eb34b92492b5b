#pragma once

#include <memory>
#include <string>

class QGuiApplication;

// The graphics system that drawing reports (fonts, PDF files) needs, for programs without
// windows: creates a QGuiApplication, on the offscreen platform when no display is named,
// unless the program already has an application object; removes it again at the end.
// A run outside a desktop session (no XDG_RUNTIME_DIR) gets a private runtime folder of its
// own for that time, removed at the end, so the graphics system starts without complaint.
class CMReportGraphics {
public:
    CMReportGraphics();
    ~CMReportGraphics();
    CMReportGraphics(const CMReportGraphics&) = delete;
    CMReportGraphics& operator=(const CMReportGraphics&) = delete;

private:
    std::string m_strRuntimeDir;  // the private runtime folder made here, empty when none
    std::unique_ptr<QGuiApplication> m_pApp;
};
