// The engine tests draw with fonts, which needs the graphics system but no window.
#include <memory>

#include <gtest/gtest.h>

#include "CMReportGraphics.h"

namespace {

class GraphicsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_pGraphics = std::make_unique<CMReportGraphics>(); }
    void TearDown() override { m_pGraphics.reset(); }

private:
    std::unique_ptr<CMReportGraphics> m_pGraphics;
};

[[maybe_unused]] ::testing::Environment* const theEnvironment = ::testing::AddGlobalTestEnvironment(new GraphicsEnvironment);

}  // namespace
