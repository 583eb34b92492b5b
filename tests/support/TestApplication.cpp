// The application object of every window test program, made once before the first test: on the
// offscreen platform unless another one is set, with numbers written with the point (the
// application object sets the locale of the environment). Window test programs link this file
// as objects, so the environment is registered without a call.
#include <clocale>
#include <cstdlib>

#include <gtest/gtest.h>

#include <QApplication>

namespace {

class TestApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QApplication::instance() != nullptr)
            return;
        if (std::getenv("QT_QPA_PLATFORM") == nullptr)
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char arg0[] = "window_tests";
        static char* argv[] = {arg0, nullptr};
        // Kept to the end of the program: windows and helpers that live in statics may still
        // reach the application while the program exits.
        new QApplication(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
    }
};

[[maybe_unused]] ::testing::Environment* const theEnvironment =
    ::testing::AddGlobalTestEnvironment(new TestApplicationEnvironment);

}  // namespace
