#pragma once

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

// Creates the application object (QGuiApplication or QApplication) that fonts, painting and
// windows need, on the offscreen platform unless another one is set.
template <class App>
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "reports_tests";
        static char* argv[] = {name, nullptr};
        m_pApp = std::make_unique<App>(argc, argv);
    }
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<App> m_pApp;
};
