// The archive primitives: strings, counts, object references with class tags.
#include <gtest/gtest.h>

#include "CMArchive.h"
#include "CMRData.h"
#include "ReportTestSupport.h"

namespace {

// Writes str with CMArchive::String into a fresh storing archive and returns everything stored, so
// the result is the length prefix followed by the string's bytes.
std::vector<std::uint8_t> StoredString(std::string str)
{
    CMArchive ar;
    ar.String(str);
    return ar.Bytes();
}

// Reads one string from the front of bytes; when pRemaining is given it receives how many bytes
// the read left unconsumed, which lets a caller check that the prefix and the content used up
// exactly the buffer.
std::string LoadedString(const std::vector<std::uint8_t>& bytes, std::size_t* pRemaining = nullptr)
{
    CMArchive ar(bytes);
    std::string str;
    ar.String(str);
    if (pRemaining)
        *pRemaining = ar.Remaining();
    return str;
}

TEST(ArchiveTest, StringLengthFormsAroundTheirLimits)
{
    struct Case {
        std::size_t nLength;
        std::vector<std::uint8_t> prefix;
    };
    // A length below 255 is one byte; from 255 the byte 0xFF escapes to a little-endian WORD; from
    // 0xFFFE the WORD 0xFFFF escapes again to a DWORD. For example, 255 gives FF then FF 00, and
    // 70000 = 0x00011170 gives FF FF FF then 70 11 01 00.
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        std::string str(c.nLength, 'x');
        std::vector<std::uint8_t> bytes = StoredString(str);
        // The size being prefix plus length shows that each 'x' takes exactly one byte after the
        // prefix.
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.nLength) << c.nLength;
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin())) << c.nLength;
        // Starting from 99 rather than 0 makes the check below fail if LoadedString never wrote
        // the remaining count.
        std::size_t nRemaining = 99;
        EXPECT_EQ(LoadedString(bytes, &nRemaining), str) << c.nLength;
        EXPECT_EQ(nRemaining, 0u);
    }
}

TEST(ArchiveTest, StringsAreKeptInTheCentralEuropeanCodePage)
{
    // "Veľkosť" and "Nesprávna": ľ 0xBE, ť 0x9D, á 0xE1.
    EXPECT_EQ(StoredString("Veľkosť"), (Bytes().Byte(7).Raw("Ve\xBEkos\x9D").Get()));
    // The length byte 9 counts code-page bytes, not UTF-8 bytes, and reading turns them back into
    // the UTF-8 text.
    EXPECT_EQ(LoadedString(Bytes().Byte(9).Raw("Nespr\xE1vna").Get()), "Nesprávna");
    // A character the code page lacks becomes "?"; bytes the code page leaves undefined survive.
    EXPECT_EQ(StoredString("a€b✓😀"), (Bytes().Byte(5).Raw("a\x80" "b??").Get()));
    std::vector<std::uint8_t> undefined = Bytes().Byte(5).Raw("\x81\x83\x88\x90\x98").Get();
    // Loading turns the five bytes into text and storing that text must give the same bytes again,
    // length byte included.
    EXPECT_EQ(StoredString(LoadedString(undefined)), undefined);
}

TEST(ArchiveTest, SixteenBitStringsAreReadAndWrittenBackInEightBits)
{
    // 0xFF, WORD 0xFFFE announces UTF-16LE; the length follows in the usual form.
    std::vector<std::uint8_t> wide = Bytes().Byte(0xFF).Word(0xFFFE).Byte(3).Word(u'a').Word(u'ž').Word(0x4E2D).Get();
    // The character ž arrives as a 16-bit unit and is kept, while a unit the code page cannot hold
    // is read as "?".
    EXPECT_EQ(LoadedString(wide), "až?");
    std::string strLong(300, 'w');
    Bytes longWide;
    // With 300 characters the length after the wide marker uses the same 0xFF plus WORD escape as
    // an 8-bit string.
    longWide.Byte(0xFF).Word(0xFFFE).Byte(0xFF).Word(300);
    for (char c : strLong)
        longWide.Word(static_cast<std::uint16_t>(c));
    EXPECT_EQ(LoadedString(longWide.Get()), strLong);
    // Storing never writes the wide marker: the text goes out as a one-byte length 3, ž as its
    // code-page byte, and the "?" left from loading.
    EXPECT_EQ(StoredString(LoadedString(wide)), (Bytes().Byte(3).Raw("a\x9E?").Get()));
}

TEST(ArchiveTest, CountsUseTheEscapeFromFFFFOn)
{
    // Counts are a plain little-endian WORD up to 0xFFFE; 0xFFFF is the escape that introduces a
    // DWORD, so 0x12345 is written as FF FF 45 23 01 00.
    const std::pair<std::uint32_t, std::vector<std::uint8_t>> cases[] = {
        {0, {0x00, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345, {0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00}},
    };
    for (const auto& [nCount, bytes] : cases) {
        CMArchive store;
        std::uint32_t n = nCount;
        store.Count(n);
        EXPECT_EQ(store.Bytes(), bytes) << nCount;
        CMArchive load(bytes);
        std::uint32_t nRead = 0;
        load.Count(nRead);
        EXPECT_EQ(nRead, nCount);
    }
}

// A list of regions as the reader meets it: a new class, an object of a known class,
// a back-reference, and the 0x7FFF forms of both.
TEST(ArchiveTest, ReferencesWithClassTagsAndBackReferences)
{
    // A new class tag takes number 1 for the class and 2 for its first object; every later new
    // object takes the next free number. A WORD with 0x8000 set names a known class, a plain WORD
    // names an earlier object, and 0x7FFF introduces a DWORD with the same meaning, the class flag
    // then being 0x80000000.
    std::vector<std::uint8_t> bytes = Bytes()
                                          .Word(5)                    // count
                                          .NewClass("CMREGOBJ")       // class 1, object 2
                                          .RegionBody(0, 100, "RH")
                                          .Word(0x8001)               // object 3 of class 1
                                          .RegionBody(100, 150, "MainDet")
                                          .Word(2)                    // object 2 again
                                          .Word(0x7FFF).DWord(0x80000001)  // object 4 of class 1
                                          .RegionBody(150, 200, "PF")
                                          .Word(0x7FFF).DWord(3)      // object 3 again
                                          .Get();
    CMArchive ar(bytes);
    std::vector<std::shared_ptr<CMREGOBJ>> regions;
    ar.ObjectList(regions);
    ASSERT_EQ(regions.size(), 5u);
    EXPECT_EQ(regions[0]->m_strName, "RH");
    EXPECT_EQ(regions[1]->m_strName, "MainDet");
    // A back-reference gives the very same shared_ptr as the first read, so equality here is
    // pointer identity.
    EXPECT_EQ(regions[2], regions[0]);
    EXPECT_EQ(regions[3]->m_strName, "PF");
    EXPECT_EQ(regions[3]->m_nBottom, 200);
    EXPECT_EQ(regions[4], regions[1]);
    EXPECT_EQ(ar.Remaining(), 0u);

    // The writer numbers the same way: new class, class tags, back-references in the short form.
    CMArchive store;
    // All numbers stay below 0x7FFF, so the writer uses the short forms where the input had the
    // 0x7FFF forms.
    store.ObjectList(regions);
    std::vector<std::uint8_t> expected = Bytes()
                                             .Word(5)
                                             .NewClass("CMREGOBJ")
                                             .RegionBody(0, 100, "RH")
                                             .Word(0x8001)
                                             .RegionBody(100, 150, "MainDet")
                                             .Word(2)
                                             .Word(0x8001)
                                             .RegionBody(150, 200, "PF")
                                             .Word(3)
                                             .Get();
    EXPECT_EQ(store.Bytes(), expected);
}

// Beyond number 0x7FFE class and object references take the 0x7FFF form with a DWORD.
TEST(ArchiveTest, LargeNumbersUseTheLongReferenceForm)
{
    std::vector<std::shared_ptr<CMObject>> objects;
    // Thirty-three thousand regions use up numbers 2 to 33001, so every number handed out
    // afterwards is too large for the short WORD forms.
    for (int i = 0; i < 33000; ++i)
        objects.push_back(std::make_shared<CMREGOBJ>());  // class 1, objects 2 .. 33001
    objects.push_back(std::make_shared<CMLINE>());        // class 33002, object 33003
    objects.push_back(std::make_shared<CMLINE>());        // object 33004 of class 33002
    objects.push_back(objects[32999]);                    // object 33001 again
    CMArchive store;
    store.ObjectList(objects);
    const std::vector<std::uint8_t>& bytes = store.Bytes();

    // The stored body of a default CMLINE, needed twice because both lines are written in full.
    std::vector<std::uint8_t> lineBody = Bytes().Int32(0).Int32(1).Int32(0).Int32(0).Int32(0).Int32(0).Int32(0).Int32(1)
                                             .DWord(0).Byte(0).Byte(0).Byte(0).Get();
    std::vector<std::uint8_t> tail = Bytes()
                                         .NewClass("CMLINE").Append(lineBody)
                                         .Word(0x7FFF).DWord(0x80000000u | 33002).Append(lineBody)
                                         .Word(0x7FFF).DWord(33001)
                                         .Get();
    ASSERT_GT(bytes.size(), tail.size());
    // Only the end of the buffer is compared; the thousands of region bodies before it are checked
    // through the round trip below.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - static_cast<std::ptrdiff_t>(tail.size())));

    CMArchive load(bytes);
    std::vector<std::shared_ptr<CMObject>> read;
    load.ObjectList(read);
    ASSERT_EQ(read.size(), objects.size());
    EXPECT_EQ(read.back(), read[32999]);
    // The two lines were written as separate objects and must load as two objects.
    EXPECT_NE(read[33000], read[33001]);
    EXPECT_NE(dynamic_cast<CMLINE*>(read[33001].get()), nullptr);
    CMArchive again;
    again.ObjectList(read);
    // Writing the loaded list must reproduce the first buffer byte for byte, long forms included.
    EXPECT_EQ(again.Bytes(), bytes);
}

TEST(ArchiveTest, UnreadableReferencesThrowWithTheirCause)
{
    struct Case {
        const char* pszName;
        std::vector<std::uint8_t> bytes;
        CMArchiveException::Cause cause;
        bool bDrawingObjects = false;  // read as the list of drawing objects, else as a list of anything
    };
    // 0x8003 names class 3, which no tag defined; 7 names an object not yet read; in the third
    // case 1 is the number of the class, not of an object. After WORD 0xFFFF come the schema and
    // the name length 6, but only three name bytes follow.
    const Case cases[] = {
        {"unknown class", Bytes().Word(1).NewClass("CMCIRCLE").Get(), CMArchiveException::kBadClass},
        {"schema 2", Bytes().Word(1).NewClass("CMREGOBJ", 2).RegionBody(0, 1, "RH").Get(), CMArchiveException::kBadSchema},
        {"schema 0", Bytes().Word(1).NewClass("CMLINE", 0).Get(), CMArchiveException::kBadSchema},
        {"class never defined", Bytes().Word(1).Word(0x8003).Get(), CMArchiveException::kBadIndex},
        {"object never read", Bytes().Word(1).Word(7).Get(), CMArchiveException::kBadIndex},
        {"back-reference to a class", Bytes().Word(2).NewClass("CMREGOBJ").RegionBody(0, 1, "RH").Word(1).Get(),
         CMArchiveException::kBadIndex},
        {"region in a list of drawing objects", Bytes().Word(1).NewClass("CMREGOBJ").RegionBody(0, 1, "RH").Get(),
         CMArchiveException::kBadClass, true},
        {"empty reference in a list", Bytes().Word(1).Word(0).Get(), CMArchiveException::kBadFormat},
        {"class name cut short", Bytes().Word(1).Word(0xFFFF).Word(1).Word(6).Raw("CML").Get(), CMArchiveException::kEndOfFile},
        {"body cut short", Bytes().Word(1).NewClass("CMLINE").Int32(0).Get(), CMArchiveException::kEndOfFile},
    };
    for (const Case& c : cases) {
        CMArchive ar(c.bytes);
        // Both vectors exist so that one loop can read either kind; a region is not a drawing
        // object, so reading one into drawObjects must fail with kBadClass.
        std::vector<std::shared_ptr<CMDRAWOBJ>> drawObjects;
        std::vector<std::shared_ptr<CMObject>> objects;
        try {
            if (c.bDrawingObjects)
                ar.ObjectList(drawObjects);
            else
                ar.ObjectList(objects);
            // Reached only when reading the whole case threw nothing.
            ADD_FAILURE() << c.pszName << ": no exception";
        } catch (const CMArchiveException& e) {
            // An exception of any other type is not caught here and fails the test as it stands.
            EXPECT_EQ(e.m_cause, c.cause) << c.pszName << ": " << e.what();
        }
    }
}

}  // namespace
