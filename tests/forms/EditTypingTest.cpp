/*
 * Tests how formatted fields handle single keystrokes. TypeCharacter and DeleteCharacters change
 * an MEditState, which holds the text and the selection or caret, under an MEditFormat.
 * FocusInText, FocusOutText and ValidateFieldText convert the text when a field gains or loses
 * focus. The helpers build a format, prepare an empty state as focus-in would, and feed a string
 * key by key, so each test reads as typed input followed by the expected text. Validating a date
 * both reads and sets the global theLastYearEntered, so the fixture zeroes it around every test.
 */
#include <gtest/gtest.h>

#include "EditTyping.h"
#include "ValueChecks.h"

namespace {

// Always passes 0 as SetFormat's second argument. The FocusInAndOut test passes 1 there and gets a
// format that refuses typing, so every format built here is editable.
MEditFormat Format(int nType, int nLength = 0, int nExtra = 0, int nNegative = 0)
{
    MEditFormat format;
    format.SetFormat(nType, 0, nLength, nExtra, nNegative);
    return format;
}

// Types the characters of a UTF-8 string one by one at the caret.
MEditState Type(const MEditFormat& format, MEditState state, const std::u32string& strKeys)
{
    // Each char32_t element is one key. TypeCharacter's result is ignored, so a refused key shows
    // only in the final text; for example "-12" on a field without negatives gives "12".
    for (char32_t ch : strKeys)
        TypeCharacter(format, state, ch);
    // The state is taken by value and returned, so a test can keep typing from a saved state
    // without changing that saved copy.
    return state;
}

MEditState Empty(const MEditFormat& format)
{
    MEditState state;
    // With nothing stored, a date field starts as "..". The caret at 0 means the first digits fill
    // the day.
    state.m_strText = FocusInText(format, "", false);
    state.SetCaret(0);
    return state;
}

class EditTypingTest : public ::testing::Test {
protected:
    // theLastYearEntered is shared with ValidateFieldText. MissingYearTakesTheLastYearEntered
    // needs it to start at 0, and clearing it in TearDown too stops a year from one test filling a
    // missing year in the next.
    void SetUp() override { theLastYearEntered = 0; }
    void TearDown() override { theLastYearEntered = 0; }
};

}  // namespace

TEST_F(EditTypingTest, DecimalFieldTakesCommaAsPointAndLimitsDecimals)
{
    const MEditFormat format = Format(MEditFormat::kDecimal, 10, 2);
    // The comma key is stored as '.', so "1,5" reads "1.5". With 2 decimals, typing "27" then
    // keeps only the 2.
    MEditState state = Type(format, Empty(format), U"1,5");
    EXPECT_EQ(state.m_strText, "1.5");
    state = Type(format, state, U"27");
    EXPECT_EQ(state.m_strText, "1.52");  // the third fraction digit is ignored
    EXPECT_EQ(state.Caret(), 4);
    // A letter is refused. A second point is refused because the text already has one.
    EXPECT_FALSE(TypeCharacter(format, state, U'a'));
    EXPECT_FALSE(TypeCharacter(format, state, U'.'));
}

TEST_F(EditTypingTest, MinusSignOnlyWithNegatives)
{
    const MEditFormat plain = Format(MEditFormat::kInteger, 10);
    EXPECT_EQ(Type(plain, Empty(plain), U"-12").m_strText, "12");
    const MEditFormat negative = Format(MEditFormat::kInteger, 10, 0, 1);
    MEditState state = Type(negative, Empty(negative), U"-");
    EXPECT_EQ(state.m_strText, "-");
    // Accepted while typing, refused when leaving the field.
    std::string strText = state.m_strText;
    EXPECT_FALSE(ValidateFieldText(negative, strText));
    EXPECT_EQ(Type(negative, state, U"12").m_strText, "-12");
}

TEST_F(EditTypingTest, MaximumLengthAndUpperCase)
{
    const MEditFormat format = Format(MEditFormat::kText, 5, 1);
    // On a text field the extra argument 1 turns on upper case. The length 5 is reached after "ABC
    // D", the space counting as one character, so "é" is refused.
    MEditState state = Type(format, Empty(format), U"abc dé");
    EXPECT_EQ(state.m_strText, "ABC D");
    std::string strLower = "abc";
    // Leaving the field refuses lowercase text rather than converting it.
    EXPECT_FALSE(ValidateFieldText(format, strLower));
    std::string strUpper = "ABC";
    EXPECT_TRUE(ValidateFieldText(format, strUpper));
    // Control characters are not typed into text fields.
    EXPECT_FALSE(TypeCharacter(Format(MEditFormat::kText, 5), state, U'\t'));
}

TEST_F(EditTypingTest, DateFieldHelpsWithTheSeparators)
{
    const MEditFormat format = Format(MEditFormat::kDate);
    MEditState state = Empty(format);
    EXPECT_EQ(state.m_strText, "..");
    // After "12" the caret moves past the first '.'. After "03" it moves past the second, so the
    // six digits land as 12.03.04.
    state = Type(format, state, U"120304");
    EXPECT_EQ(state.m_strText, "12.03.04");
    std::string strText = state.m_strText;
    // Leaving expands the two-digit year 04 to 2004, writes it back into strText and remembers it
    // as the last year entered.
    EXPECT_TRUE(ValidateFieldText(format, strText));
    EXPECT_EQ(strText, "12.03.2004");
    EXPECT_EQ(theLastYearEntered, 2004);

    // One-digit parts: "." where a "." stands moves the caret over it.
    state = Type(format, Empty(format), U"5.6.03");
    EXPECT_EQ(state.m_strText, "5.6.03");
    // A third digit of the day and a fifth of the year are refused; so is a third ".".
    state = Type(format, Empty(format), U"123");
    EXPECT_EQ(state.m_strText, "12.3.");  // after two day digits the caret is in the month
    // Setting the text and caret directly puts the caret before the first '.'. Typing "12" would
    // have moved it past that dot.
    state.m_strText = "12..";
    state.SetCaret(2);
    EXPECT_FALSE(TypeCharacter(format, state, U'3'));
    // Year digits beyond the fourth are dropped, so "200456" leaves 2004.
    state = Type(format, Empty(format), U"1.2.200456");
    EXPECT_EQ(state.m_strText, "1.2.2004");
    EXPECT_FALSE(TypeCharacter(format, state, U'.'));
    // A space is refused in a plain date. In a date-time field the space starts the time.
    EXPECT_FALSE(TypeCharacter(format, state, U' '));
}

TEST_F(EditTypingTest, DeletingInADateKeepsTheSeparators)
{
    const MEditFormat format = Format(MEditFormat::kDate);
    MEditState state;
    state.m_strText = "12.03.2004";
    state.m_nSelStart = 0;
    state.m_nSelEnd = 10;
    // Deleting the whole selection removes only the digits. Both separators stay, which gives the
    // same text as an empty field.
    ASSERT_TRUE(DeleteCharacters(format, state, false));
    EXPECT_EQ(state.m_strText, "..");
    state.m_strText = "12.03.2004";
    state.SetCaret(3);
    ASSERT_TRUE(DeleteCharacters(format, state, false));  // Backspace over "."
    // Backspacing over a separator deletes nothing and moves the caret from 3 to 2. The next
    // backspace then removes the "2".
    EXPECT_EQ(state.m_strText, "12.03.2004");
    EXPECT_EQ(state.Caret(), 2);
    ASSERT_TRUE(DeleteCharacters(format, state, false));
    EXPECT_EQ(state.m_strText, "1.03.2004");
    // Typing over a selection keeps its separators too.
    state.m_strText = "12.03.2004";
    state.m_nSelStart = 0;
    state.m_nSelEnd = 5;
    // The selection 0..5 covers "12.03". Its digits give way to the typed 7 and both dots stay,
    // which gives 7..2004.
    ASSERT_TRUE(TypeCharacter(format, state, U'7'));
    EXPECT_EQ(state.m_strText, "7..2004");
}

TEST_F(EditTypingTest, MissingYearTakesTheLastYearEntered)
{
    const MEditFormat format = Format(MEditFormat::kDate);
    std::string strText = Type(format, Empty(format), U"5.6").m_strText;
    EXPECT_FALSE(ValidateFieldText(format, strText));  // no year entered before
    std::string strDate = "1.1.2009";
    // Validating a full date sets the remembered year to 2009. A later date without a year takes
    // 2009 and gets two-digit day and month.
    ASSERT_TRUE(ValidateFieldText(format, strDate));
    strText = Type(format, Empty(format), U"5.6").m_strText;
    EXPECT_TRUE(ValidateFieldText(format, strText));
    EXPECT_EQ(strText, "05.06.2009");
}

TEST_F(EditTypingTest, LeavingRefusesImpossibleDates)
{
    const MEditFormat format = Format(MEditFormat::kDate);
    // There is no 31 April and 1999 is not a leap year. "29.02.03" means 2003, and a three-digit
    // year never completes.
    for (const char* pszText : {"31.04.2004", "29.02.1999", "29.02.03", "5.6.203"}) {
        std::string strText = pszText;
        EXPECT_FALSE(ValidateFieldText(format, strText)) << pszText;
    }
    std::string strText = "29.02.2000";
    EXPECT_TRUE(ValidateFieldText(format, strText));
    // Text made only of separators counts as empty: it is accepted and cleared to "".
    strText = "..";
    EXPECT_TRUE(ValidateFieldText(format, strText));
    EXPECT_EQ(strText, "");
}

TEST_F(EditTypingTest, DateAndTime)
{
    const MEditFormat format = Format(MEditFormat::kDateTime);
    MEditState state = Type(format, Empty(format), U"1.2.2004 7:5");
    EXPECT_EQ(state.m_strText, "1.2.2004 7:5");
    std::string strText = state.m_strText;
    ASSERT_TRUE(ValidateFieldText(format, strText));
    // Leaving pads day, month, hour and minute to two digits and adds ":00" seconds.
    EXPECT_EQ(strText, "01.02.2004 07:05:00");
    // A two-digit hour is followed by the ":".
    state = Type(format, Empty(format), U"1.2.2004 0730");
    EXPECT_EQ(state.m_strText, "1.2.2004 07:30");
}

TEST_F(EditTypingTest, FocusInAndOut)
{
    const MEditFormat integer = Format(MEditFormat::kInteger, 10, 0, 1);
    // An empty integer field leaves as "0". The bool turns on grouping by spaces, and the sign
    // stays in front.
    EXPECT_EQ(FocusOutText(integer, "", false), "0");
    EXPECT_EQ(FocusOutText(integer, "1234567", true), "1 234 567");
    EXPECT_EQ(FocusOutText(integer, "-1234", true), "-1 234");
    EXPECT_EQ(FocusOutText(integer, "1234567", false), "1234567");
    // Focus-in removes the grouping spaces again.
    EXPECT_EQ(FocusInText(integer, "1 234 567", true), "1234567");
    const MEditFormat date = Format(MEditFormat::kDate);
    EXPECT_EQ(FocusInText(date, "", false), "..");
    EXPECT_EQ(FocusOutText(date, "..", false), "");
    const MEditFormat readOnly = [] {
        MEditFormat f;
        // The second argument 1 makes the format read-only.
        f.SetFormat(MEditFormat::kDate, 1, 0, 0, 0);
        return f;
    }();
    std::string strGarbage = "garbage";
    // A read-only field accepts any text on leaving and refuses keys.
    EXPECT_TRUE(ValidateFieldText(readOnly, strGarbage));
    MEditState state;
    EXPECT_FALSE(TypeCharacter(readOnly, state, U'1'));
}
