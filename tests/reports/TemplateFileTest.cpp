// The file layout of a whole template, byte by byte, and reading damaged files.
#include <gtest/gtest.h>

#include "CMRData.h"
#include "CRepdesignerDoc.h"
#include "ReportTestSupport.h"
#include "ScriptedInteraction.h"

namespace {

Bytes& LogFontBytes(Bytes& bytes, std::int32_t nHeight, std::int32_t nWeight, const std::string& strFace)
{
    // Height, three zero fields and the weight, each as a 32-bit integer.
    bytes.Int32(nHeight).Int32(0).Int32(0).Int32(0).Int32(nWeight);
    for (int i = 0; i < 8; ++i)
        bytes.Byte(i == 0 ? 1 : 0);  // italic
    std::string strField = strFace;
    // The face name field is always exactly 32 bytes, padded with NULs, or cut if the name is
    // longer.
    strField.resize(32, '\0');
    return bytes.Raw(strField);
}

// The template part that follows the object lists.
Bytes& PageBytes(Bytes& bytes)
{
    // The margins are given four different values so that writing them in any other order changes
    // the bytes.
    return bytes.Double(22).Double(33).Double(44).Double(11)  // bottom, left, right, top margin
        .Int32(1)                                              // orientation
        .Double(2970).Double(2100)                             // width, height
        .Int32(6).Int32(5)                                     // layout values 2 and 1
        .Int32(1);                                             // show pictures
}

TEST(TemplateFileTest, EmptyTemplateIsThreeEmptyListsBetweenTheFieldsInTheirOrder)
{
    Bytes expected;
    // Only four designer words precede the font; the fifth is written after the font description
    // string.
    expected.ShortString("Report VER-1").Int32(1).Int32(2).Int32(3).Int32(4);
    LogFontBytes(expected, 120, 700, "Arial");
    // The three zero words are the empty object, region and reserved lists, followed by the page
    // settings.
    expected.ShortString("Font Arial Velkost 10").Int32(5).Word(0).Word(0).Word(0);
    PageBytes(expected);

    CRepdesignerDoc doc;
    CMRData& data = doc.m_data;
    // Distinct values 1 to 5 make any swap between the four words before the font and the one
    // after it visible.
    data.m_nDesignerWords = {1, 2, 3, 4, 5};
    data.m_defaultFont.lfHeight = 120;
    data.m_defaultFont.lfWeight = 700;
    data.m_defaultFont.lfItalic = 1;
    data.m_dTopMargin = 11;
    data.m_dBottomMargin = 22;
    data.m_dLeftMargin = 33;
    data.m_dRightMargin = 44;
    data.m_nOrientation = 1;
    data.m_dPageWidth = 2970;
    data.m_dPageHeight = 2100;
    data.m_nLayout1 = 5;
    data.m_nLayout2 = 6;
    data.m_bShowPictures = 1;
    EXPECT_EQ(StoreTemplate(doc), expected.Get());

    // With no interaction object the load cannot show messages; a file with the right version
    // loads without one.
    auto pLoaded = LoadTemplate(expected.Get(), nullptr);
    const CMRData& loaded = pLoaded->m_data;
    EXPECT_EQ(loaded.m_nDesignerWords, (std::array<std::int32_t, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(loaded.m_defaultFont, data.m_defaultFont);
    EXPECT_EQ(loaded.m_defaultFont.FaceName(), "Arial");
    EXPECT_EQ(loaded.m_dTopMargin, 11);
    EXPECT_EQ(loaded.m_dBottomMargin, 22);
    EXPECT_EQ(loaded.m_dLeftMargin, 33);
    EXPECT_EQ(loaded.m_dRightMargin, 44);
    EXPECT_EQ(loaded.m_dPageWidth, 2970);
    EXPECT_EQ(loaded.m_dPageHeight, 2100);
    EXPECT_EQ(loaded.m_nLayout1, 5);
    EXPECT_EQ(loaded.m_nLayout2, 6);
    EXPECT_TRUE(loaded.m_objects.empty() && loaded.m_regions.empty() && loaded.m_reserved.empty());
}

// One object of every drawing class and a region, written by hand after the file layout.
std::vector<std::uint8_t> AllClassesFile()
{
    Bytes b;
    b.ShortString("Report VER-1").Int32(0).Int32(0).Int32(0).Int32(0);
    LogFontBytes(b, 100, 400, "Arial");
    b.ShortString("Font Arial Velkost 10").Int32(0);
    // Four objects follow, each introduced by its class name and schema, then its own fields, then
    // the shared part.
    b.Word(4);
    // CMLINE: style, width, orientation, then the common part.
    b.NewClass("CMLINE").Int32(2).Int32(3).Int32(1);
    // The shared part is left, top, right, bottom, a visibility flag, the colour, then the name,
    // region and text strings; the rectangle's checks below bear out this order.
    b.Int32(10).Int32(20).Int32(1000).Int32(20).Int32(1).DWord(0x0000FF).ShortString("line").ShortString("RH").ShortString("");
    // CMRECTANGLE with picture flag 0 and a size: no picture bytes follow.
    b.NewClass("CMRECTANGLE").Int32(0).Int32(5).Int32(0).ShortString("C:\\logo.bmp").Int32(1234);
    b.Int32(0).Int32(0).Int32(500).Int32(90).Int32(0).DWord(0x00FF00).ShortString("frame").ShortString("RH").ShortString("");
    // CMTEXTBOX.
    b.NewClass("CMTEXTBOX").Int32(90).ShortString("/").Int32(1).Int32(2).ShortString(",").Int32(3).Int32(1).Int32(2);
    LogFontBytes(b, 100, 700, "Times New Roman");
    b.Int32(2).Int32(8).Double(12.5).ShortString("sample").Int32(0).Double(36526.5).ShortString("caption");
    b.Int32(100).Int32(5).Int32(600).Int32(45).Int32(1).DWord(0x102030).ShortString("emission").ShortString("MainDet")
        .ShortString("0");
    // CMLABEL.
    b.NewClass("CMLABEL").Int32(120);
    LogFontBytes(b, 100, 400, "Arial");
    b.Int32(1).Int32(0).ShortString("second");
    b.Int32(0).Int32(0).Int32(900).Int32(80).Int32(1).DWord(0).ShortString("").ShortString("RH").ShortString("Emisie");
    // Two regions: the first introduces its class by name, the second only writes a word tag in
    // place of the class name.
    b.Word(2).NewClass("CMREGOBJ").RegionBody(0, 100, "RH").Word(0x8009).RegionBody(100, 150, "MainDet");
    // The reserved list is empty.
    b.Word(0);
    PageBytes(b);
    return b.Get();
}

TEST(TemplateFileTest, EveryClassReadsItsFieldsInFileOrderAndWritesThemBackUnchanged)
{
    std::vector<std::uint8_t> file = AllClassesFile();
    auto pDoc = LoadTemplate(file, nullptr);
    const CMRData& data = pDoc->m_data;
    ASSERT_EQ(data.m_objects.size(), 4u);
    ASSERT_EQ(data.m_regions.size(), 2u);

    auto* pLine = dynamic_cast<CMLINE*>(data.m_objects[0].get());
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->m_nPenStyle, 2);
    EXPECT_EQ(pLine->m_nPenWidth, 3);
    EXPECT_EQ(pLine->m_nOrientation, 1);
    EXPECT_EQ(pLine->m_nRight, 1000);
    EXPECT_EQ(pLine->m_crColor, 0x0000FFu);
    EXPECT_EQ(pLine->m_strName, "line");

    auto* pRectangle = dynamic_cast<CMRECTANGLE*>(data.m_objects[1].get());
    ASSERT_NE(pRectangle, nullptr);
    EXPECT_EQ(pRectangle->m_bPicture, 0);
    EXPECT_EQ(pRectangle->m_nPictureSize, 1234);
    EXPECT_EQ(pRectangle->m_pPicture, nullptr);
    EXPECT_EQ(pRectangle->m_strPictureFile, "C:\\logo.bmp");
    EXPECT_EQ(pRectangle->m_bVisible, 0);
    EXPECT_EQ(pRectangle->m_strName, "frame");

    auto* pBox = dynamic_cast<CMTEXTBOX*>(data.m_objects[2].get());
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->m_nFontSize, 90);
    EXPECT_EQ(pBox->m_strDateSeparator, "/");
    EXPECT_EQ(pBox->m_nDateStyle, 1);
    EXPECT_EQ(pBox->m_nDecimals, 2);
    EXPECT_EQ(pBox->m_strDecimalSeparator, ",");
    EXPECT_EQ(pBox->m_nNumberStyle, 3);
    EXPECT_EQ(pBox->m_nValueType, 1);
    EXPECT_EQ(pBox->m_nSpecial, 2);
    EXPECT_EQ(pBox->m_logFont.FaceName(), "Times New Roman");
    EXPECT_EQ(pBox->m_logFont.lfWeight, 700);
    EXPECT_EQ(pBox->m_nHAlign, 2);
    EXPECT_EQ(pBox->m_nVAlign, 8);
    EXPECT_EQ(pBox->m_dSampleNumber, 12.5);
    EXPECT_EQ(pBox->m_strSampleText, "sample");
    EXPECT_EQ(pBox->m_dSampleDate, 36526.5);
    EXPECT_EQ(pBox->m_strCaption, "caption");
    EXPECT_EQ(pBox->m_nLeft, 100);
    EXPECT_EQ(pBox->m_crColor, 0x102030u);
    EXPECT_EQ(pBox->m_strRegion, "MainDet");
    EXPECT_EQ(pBox->m_strText, "0");

    auto* pLabel = dynamic_cast<CMLABEL*>(data.m_objects[3].get());
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->m_nFontSize, 120);
    EXPECT_EQ(pLabel->m_nHAlign, 1);
    EXPECT_EQ(pLabel->m_nVAlign, 0);
    EXPECT_EQ(pLabel->m_strCaption2, "second");
    EXPECT_EQ(pLabel->m_strText, "Emisie");

    EXPECT_EQ(data.m_regions[1]->m_strName, "MainDet");
    EXPECT_EQ(data.m_regions[1]->Height(), 50);
    // Loading links every object and region back to the data that owns it.
    EXPECT_EQ(data.m_objects[2]->m_pDoc, &data);
    EXPECT_EQ(data.m_regions[0]->m_pDoc, &data);

    // Storing the loaded document must reproduce the hand-written file exactly, so no field may be
    // dropped or reordered.
    EXPECT_EQ(StoreTemplate(*pDoc), file);
}

TEST(TemplateFileTest, PicturesRoundTripThroughTheFile)
{
    CRepdesignerDoc doc;
    auto pRectangle = std::make_shared<CMRECTANGLE>();
    // A picture set this way is written compressed, so the stored file is smaller than the raw
    // bitmap, as checked at the end.
    pRectangle->SetPictureBytes(SolidDib(40, 30, 0xC08040));
    pRectangle->m_strRegion = "RH";
    doc.m_data.m_objects.push_back(pRectangle);
    std::vector<std::uint8_t> file = StoreTemplate(doc);
    auto pLoaded = LoadTemplate(file, nullptr);
    auto* pRead = dynamic_cast<CMRECTANGLE*>(pLoaded->m_data.m_objects.at(0).get());
    ASSERT_NE(pRead, nullptr);
    ASSERT_NE(pRead->m_pPicture, nullptr);
    EXPECT_EQ(*pRead->m_pPicture, SolidDib(40, 30, 0xC08040));
    EXPECT_EQ(StoreTemplate(*pLoaded), file);
    EXPECT_LT(file.size(), SolidDib(40, 30, 0xC08040).size());
}

TEST(TemplateFileTest, EveryTruncationOfAFileIsAnArchiveError)
{
    std::vector<std::uint8_t> file = AllClassesFile();
    // Every prefix, from the empty file up to one byte short, must fail with kEndOfFile and not
    // with any other error or a partly loaded document.
    for (std::size_t nLength = 0; nLength < file.size(); ++nLength) {
        std::vector<std::uint8_t> cut(file.begin(), file.begin() + nLength);
        try {
            LoadTemplate(cut, nullptr);
            ADD_FAILURE() << "no exception at length " << nLength;
        } catch (const CMArchiveException& e) {
            EXPECT_EQ(e.m_cause, CMArchiveException::kEndOfFile) << nLength;
        }
    }
}

TEST(TemplateFileTest, AnotherVersionStringLeavesTheTemplateEmpty)
{
    std::vector<std::uint8_t> file = AllClassesFile();
    file[11] = '2';  // "Report VER-2"
    ScriptedInteraction ui;
    // With an interaction object, a version string that does not match is reported in a single
    // message, and the load returns a document flagged m_bWrongVersion with no objects or regions
    // instead of throwing.
    auto pDoc = LoadTemplate(file, &ui);
    EXPECT_TRUE(pDoc->m_bWrongVersion);
    EXPECT_TRUE(pDoc->m_data.m_objects.empty());
    EXPECT_TRUE(pDoc->m_data.m_regions.empty());
    ASSERT_EQ(ui.m_messages.size(), 1u);
    EXPECT_EQ(ui.m_messages[0].m_strText, "Nesprávna  verzia .MRP.");
    EXPECT_EQ(ui.m_messages[0].m_strCaption, "Pozor");
}

}  // namespace
