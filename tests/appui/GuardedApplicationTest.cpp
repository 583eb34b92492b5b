// An exception that escapes the handling of an event is shown and the program goes on.
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "CMDaoException.h"
#include "GuardedApplication.h"

namespace {

TEST(GuardedApplicationTest, AnEscapedFailureIsShownByNameAndTheEventCountsAsUnhandled)
{
    // One row per outcome: the function that is delivered, the result DeliverGuarded must return,
    // and the one text expected to be shown.
    struct Case {
        std::function<bool()> m_fnDeliver;
        bool m_bResult;
        const char* m_pszShown;  // null: nothing shown
    };
    // A normal return passes through and shows nothing. Every throw yields false and one text
    // after "The command stopped: ": a CMDaoException's text behind "database error: ", the what()
    // of a std::exception, and fixed texts for std::bad_alloc and for a thrown int.
    const std::vector<Case> cases = {
        {[] { return true; }, true, nullptr},
        {[] { return false; }, false, nullptr},
        {[]() -> bool { throw CMDaoException("database is locked"); }, false,
         "The command stopped: database error: database is locked"},
        {[]() -> bool { throw std::runtime_error("The file is damaged."); }, false, "The command stopped: The file is damaged."},
        {[]() -> bool { throw std::bad_alloc(); }, false, "The command stopped: out of memory."},
        {[]() -> bool { throw 42; }, false, "The command stopped: an unknown failure."},
    };
    for (const Case& c : cases) {
        std::vector<QString> shown;
        // The second argument collects each shown text, so the size check proves that a failure is
        // shown exactly once.
        EXPECT_EQ(DeliverGuarded(c.m_fnDeliver, [&](const QString& strText) { shown.push_back(strText); }), c.m_bResult);
        if (c.m_pszShown == nullptr) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].toStdString(), c.m_pszShown);
        }
    }
}

}  // namespace
