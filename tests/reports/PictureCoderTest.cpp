// The picture compression: run-length stage and adaptive prefix code.
#include <gtest/gtest.h>

#include "CMArchive.h"
#include "CMPictureCoder.h"
#include "ReportTestSupport.h"

namespace {

// Compress writes into a fresh archive, so the returned bytes are the compressed stream alone,
// with nothing written before it.
std::vector<std::uint8_t> Compressed(const std::vector<std::uint8_t>& bytes)
{
    CMArchive ar;
    CMPictureCoder::Compress(bytes, ar);
    return ar.Bytes();
}

// Expand is told the expanded size up front, since the stream itself is not read for an end here;
// when pRemaining is given it receives the archive bytes left unread, which the tests require to
// be zero so that no stray symbols trail the data.
std::vector<std::uint8_t> Expanded(const std::vector<std::uint8_t>& compressed, std::size_t nSize, std::size_t* pRemaining = nullptr)
{
    CMArchive ar(compressed);
    std::vector<std::uint8_t> bytes = CMPictureCoder::Expand(ar, nSize);
    if (pRemaining)
        *pRemaining = ar.Remaining();
    return bytes;
}

// Until the first rebuild every symbol's code is its own 8-bit value, so short inputs
// show the coded symbols directly.
TEST(PictureCoderTest, CodedSymbolsOfRunsBeforeTheFirstRebuild)
{
    struct Case {
        const char* pszName;
        std::vector<std::uint8_t> input;
        std::vector<std::uint8_t> symbols;
    };
    // Traced counts: 300 copies of 0x41 are the first byte, then a second 0x41 as the marker, then
    // 255 and 44 extra copies (1 + 255 + 44 = 300). 256 sevens give 1 + 255 + 0, so a count of 255
    // always needs another count byte after it. Three fives give 1 + 2. A zero byte is followed by
    // a count even when it occurs only once.
    const Case cases[] = {
        {"300 equal bytes: the byte, the marker, 255, 44", std::vector<std::uint8_t>(300, 0x41), {0x41, 0x41, 0xFF, 44}},
        {"10 zero bytes start with a marker", std::vector<std::uint8_t>(10, 0), {0x00, 10}},
        {"one zero byte", {0}, {0x00, 1}},
        {"a run of 255 after the byte needs a count of 0", std::vector<std::uint8_t>(256, 7), {7, 7, 255, 0}},
        {"a run ends when another byte comes", {5, 5, 5, 9}, {5, 5, 2, 9}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compressed(c.input), c.symbols) << c.pszName;
        // Starting at 99 rather than 0 means the zero check only passes if Expanded really
        // overwrote it.
        std::size_t nRemaining = 99;
        EXPECT_EQ(Expanded(c.symbols, c.input.size(), &nRemaining), c.input) << c.pszName;
        EXPECT_EQ(nRemaining, 0u) << c.pszName;
    }
}

TEST(PictureCoderTest, CodesAreRebuiltAfterEverySixtyFourSymbols)
{
    std::vector<std::uint8_t> input;
    // Consecutive values differ by 7 modulo 256, so no run forms and each input byte becomes
    // exactly one symbol.
    for (int i = 0; i < 100; ++i)
        input.push_back(static_cast<std::uint8_t>(i * 7 + 1));  // no byte repeats its predecessor
    std::vector<std::uint8_t> compressed = Compressed(input);
    ASSERT_GT(compressed.size(), 64u);
    // The first 64 symbols are still coded as their own 8-bit values, so they match the input byte
    // for byte.
    EXPECT_TRUE(std::equal(input.begin(), input.begin() + 64, compressed.begin()));
    // After 64 symbols the codes are rebuilt from the symbol counts, so the remaining 36 bytes no
    // longer appear unchanged.
    EXPECT_FALSE(std::equal(input.begin() + 64, input.end(), compressed.begin() + 64, compressed.end()));
    EXPECT_EQ(Expanded(compressed, input.size()), input);
}

TEST(PictureCoderTest, RoundTripsOfLongAndVariedPictures)
{
    std::vector<std::vector<std::uint8_t>> inputs;
    std::uint32_t nSeed = 12345;
    std::vector<std::uint8_t> noise;
    for (int i = 0; i < 20000; ++i) {
        // Linear congruential step; the upper bits are used for each byte because they vary more
        // than the low ones.
        nSeed = nSeed * 1103515245 + 12345;
        noise.push_back(static_cast<std::uint8_t>(nSeed >> 16));
    }
    inputs.push_back(noise);
    // Skewed data: long runs and a few frequent values, as in real bitmaps.
    std::vector<std::uint8_t> skewed;
    for (int i = 0; i < 30000; ++i) {
        nSeed = nSeed * 1103515245 + 12345;
        int n = (nSeed >> 16) % 100;
        // n is 0..99, giving 0xFF for 60 of them, 0x00 for 25, 0x80 for 10, and for the last 5 the
        // value n itself (95..99).
        skewed.push_back(n < 60 ? 0xFF : n < 85 ? 0x00 : n < 95 ? 0x80 : static_cast<std::uint8_t>(n));
        // n == 3 also appends a run of 600 bytes, long enough to need several 255 counts.
        if (n == 3)
            skewed.insert(skewed.end(), 600, 0x11);
    }
    inputs.push_back(skewed);
    inputs.push_back(SolidDib(37, 23, 0x2040A0));
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i)
        all.insert(all.end(), (i % 5) + 1, static_cast<std::uint8_t>(i));
    inputs.push_back(all);
    // Run lengths on either side of 255 and 510, where the count bytes switch from one to two and
    // from two to three.
    for (std::size_t nRun : {254u, 255u, 256u, 509u, 510u, 511u})
        inputs.push_back(std::vector<std::uint8_t>(nRun, 0));

    for (const auto& input : inputs) {
        std::vector<std::uint8_t> compressed = Compressed(input);
        std::size_t nRemaining = 99;
        EXPECT_EQ(Expanded(compressed, input.size(), &nRemaining), input) << "length " << input.size();
        EXPECT_EQ(nRemaining, 0u) << "length " << input.size();
    }
    // Runs and the adaptive codes together must shrink the skewed data below half its size.
    EXPECT_LT(Compressed(skewed).size(), skewed.size() / 2);
}

// Dropping the last compressed byte leaves Expand short of symbols, which must surface as
// kEndOfFile rather than as wrong output.
TEST(PictureCoderTest, CompressedDataThatEndsEarlyIsAnArchiveError)
{
    std::vector<std::uint8_t> compressed = Compressed(SolidDib(16, 16, 0x123456));
    compressed.resize(compressed.size() - 1);
    try {
        Expanded(compressed, SolidDib(16, 16, 0x123456).size());
        ADD_FAILURE() << "no exception";
    } catch (const CMArchiveException& e) {
        EXPECT_EQ(e.m_cause, CMArchiveException::kEndOfFile);
    }
}

}  // namespace
