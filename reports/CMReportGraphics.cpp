/*
 * Sets up the graphics system that windowless report drawing needs. When no application object
 * exists yet, the constructor picks the offscreen platform if no display is named, makes a private
 * runtime folder when XDG_RUNTIME_DIR is unset, and then creates a QGuiApplication. The destructor
 * undoes this in reverse order.
 */
#include "CMReportGraphics.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <QGuiApplication>

namespace {

bool IsSet(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    // An empty value counts as unset, so "DISPLAY=" still leads to the offscreen platform.
    return pszValue != nullptr && *pszValue != '\0';
}

// A new folder only this user can enter (mkdtemp makes it with mode 0700) under the system's
// temporary folder; empty when none can be made.
std::string MakePrivateFolder()
{
    std::string strBase = IsSet("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string strTemplate = strBase + "/kestrova-runtime-XXXXXX";
    std::vector<char> buffer(strTemplate.begin(), strTemplate.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        return {};
    return buffer.data();
}

}  // namespace

CMReportGraphics::CMReportGraphics()
{
    if (QGuiApplication::instance())
        return;
    if (!IsSet("QT_QPA_PLATFORM") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!IsSet("XDG_RUNTIME_DIR")) {
        // The folder is only remembered when this object made it, so the destructor never removes
        // a folder it did not create.
        m_strRuntimeDir = MakePrivateFolder();
        if (!m_strRuntimeDir.empty())
            setenv("XDG_RUNTIME_DIR", m_strRuntimeDir.c_str(), 1);
    }
    // These are static because QGuiApplication keeps references to argc and argv, which must stay
    // valid for the whole life of the application object.
    static int argc = 1;
    static char name[] = "kestrova";
    static char* argv[] = {name, nullptr};
    m_pApp = std::make_unique<QGuiApplication>(argc, argv);
}

CMReportGraphics::~CMReportGraphics()
{
    // The application goes first, before the runtime folder it may still use is removed.
    m_pApp.reset();
    if (!m_strRuntimeDir.empty()) {
        unsetenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor; the
        // folder is then simply left behind.
        std::filesystem::remove_all(m_strRuntimeDir, ec);
    }
}
