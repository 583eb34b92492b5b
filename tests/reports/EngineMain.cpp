// The engine tests draw with fonts, which needs the graphics system but no window.
#include <QGuiApplication>

#include "GuiEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const theEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment<QGuiApplication>);

}  // namespace
