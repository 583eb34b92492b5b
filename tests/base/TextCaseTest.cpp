// The one case-insensitive name comparison of all layers.
#include <gtest/gtest.h>


#include "TextCase.h"

namespace {

struct NoCaseCase {
    const char* pszA;
    const char* pszB;
    bool bEqual;
};

TEST(TextCaseTest, EqualNoCaseFoldsOnlyAsciiLetters)
{
    const NoCaseCase cases[] = {
        {"", "", true},
        {"Strings", "STRINGS", true},
        {"snap_id", "SNAP_ID", true},
        {"Table1-2a", "tABLE1-2A", true},
        {"DESC", "desc", true},
        {"Sheet", "Sheet1", false},     // a prefix is not equal
        {"Sheet1", "Sheet", false},
        {"a", "b", false},
        {"@", "`", false},              // the bytes before A and after Z are not letters
        {"[", "{", false},
        {"Čistá", "čistá", false},      // letters outside ASCII keep their case
        {"čistá", "čistá", true},
        {"A\xC9", "a\xE9", false},      // Latin-1 bytes are not folded in any locale
    };
    for (const NoCaseCase& c : cases) {
        EXPECT_EQ(EqualNoCase(c.pszA, c.pszB), c.bEqual) << "'" << c.pszA << "' ~ '" << c.pszB << "'";
        EXPECT_EQ(EqualNoCase(c.pszB, c.pszA), c.bEqual) << "'" << c.pszB << "' ~ '" << c.pszA << "'";
    }
}

TEST(TextCaseTest, ShownCodeCutsLongCodesWithoutSplittingACharacter)
{
    EXPECT_EQ(ShownCode("010101"), "010101");
    EXPECT_EQ(ShownCode(std::string(64, 'x')), std::string(64, 'x'));
    EXPECT_EQ(ShownCode(std::string(100000, 'x')), std::string(64, 'x') + "...");
    // "č" takes two bytes: a cut inside it moves before it.
    EXPECT_EQ(ShownCode("abč" + std::string(10, 'x'), 3), "ab...");
    EXPECT_EQ(ShownCode("abč" + std::string(10, 'x'), 4), "abč...");
}

}  // namespace
