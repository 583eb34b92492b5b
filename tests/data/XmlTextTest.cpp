// Texts made fit for XML, and the check of a whole document, against an independent reader.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "XmlText.h"

namespace {

// U+FFFD, the Unicode replacement character, encoded as UTF-8.
const std::string kFffd = "\xEF\xBF\xBD";

// Tab, CR and LF are the only bytes below 0x20 that survive; each bad byte gets its own
// replacement, so the overlong C0 AF gives two, the encoded surrogate three and the code point
// past U+10FFFF four, while the noncharacter U+FFFE gives one.
TEST(XmlTextTest, InvalidUtf8AndForbiddenCharactersBecomeTheReplacementCharacter)
{
    struct Case {
        const char* pszName;
        std::string strIn;
        std::string strOut;
    };
    const std::vector<Case> cases = {
        {"plain", "SO2 t/year", "SO2 t/year"},
        {"tab and line ends kept", "a\tb\r\nc", "a\tb\r\nc"},
        {"accents and astral kept", "V\xC3\xBD\xC5\xA1ka \xF0\x9F\x8C\xB2", "V\xC3\xBD\xC5\xA1ka \xF0\x9F\x8C\xB2"},
        {"NUL", std::string("a\0b", 3), "a" + kFffd + "b"},
        {"control", "a\x01\x1F" "b", "a" + kFffd + kFffd + "b"},
        {"Latin-1 byte", "caf\xE9", "caf" + kFffd},
        {"cut sequence at the end", "x\xC3", "x" + kFffd},
        {"stray continuation", "\x80x", kFffd + "x"},
        {"overlong slash", "\xC0\xAF", kFffd + kFffd},
        {"encoded surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        {"U+FFFE", "\xEF\xBF\xBE", kFffd},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlCharacters(c.strIn), c.strOut) << c.pszName;
}

// CheckXmlDocument must reject a document exactly when xmllint does, and it must fill strError
// exactly when it rejects one.
TEST(XmlTextTest, DocumentCheckAgreesWithXmllint)
{
    struct Case {
        const char* pszName;
        std::string strXml;
        bool bWellFormed;
    };
    const std::vector<Case> cases = {
        {"good", "<?xml version=\"1.0\"?><?xml-stylesheet href=\"s.xsl\"?><inv a='1'>&amp;<b/></inv>\r\n", true},
        {"replaced text", "<inv>" + XmlCharacters(std::string("\0\x01\xFF", 3)) + "</inv>", true},
        {"NUL", std::string("<inv>\0</inv>", 12), false},
        {"control", "<inv>\x02</inv>", false},
        {"invalid UTF-8", "<inv>\xE9</inv>", false},
        {"cut in half", "<inv><pol id='1'>", false},
        {"crossed tags", "<a><b></a></b>", false},
        {"empty", "", false},
    };
    // Every case overwrites the same t.xml in this directory before xmllint reads it.
    TempDir dir;
    for (const Case& c : cases) {
        std::string strError;
        EXPECT_EQ(CheckXmlDocument(c.strXml, strError), c.bWellFormed) << c.pszName << ": " << strError;
        EXPECT_EQ(strError.empty(), c.bWellFormed) << c.pszName;
        WriteFile(dir.File("t.xml"), c.strXml);
        // An exit status of 0 from xmllint --noout means it found the file well-formed.
        const CommandResult lint = RunCommand("xmllint --noout " + ShellQuote(dir.File("t.xml")));
        EXPECT_EQ(lint.m_nStatus == 0, c.bWellFormed) << c.pszName << ": " << lint.m_strErr;
    }
}

}  // namespace
