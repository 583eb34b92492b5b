// CMPRINTOBJ: opening templates, region instances, page breaking and the value setters.
#include <gtest/gtest.h>

#include "CMPRINTOBJ.h"
#include "CMReportOutput.h"
#include "ReportTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

namespace {

// A4 with 5 mm margins: details go from 50 + RH + PH down to 2920 - PF.
std::string TemplateText(int nReportHeader, bool bPageFooter = true)
{
    // Region heights follow from top and bottom: PH, Small and PF are 100 high, MainDet 500, Rest
    // 470, RF 200, and Tall 3000, which is more than a whole page. Two objects share the name
    // value and two share amount, so the setters can be checked against repeated names. The two
    // amount boxes differ in decimals and number style, so one SetNumber call yields two different
    // texts.
    std::string strText = R"({
      "regions": [
        {"name": "RH", "top": 0, "bottom": @RH@},
        {"name": "PH", "top": 1000, "bottom": 1100},
        {"name": "MainDet", "top": 1100, "bottom": 1600},
        {"name": "Rest", "top": 1600, "bottom": 2070},
        {"name": "Small", "top": 2070, "bottom": 2170},
        {"name": "Tall", "top": 0, "bottom": 3000},
        @PF@
        {"name": "RF", "top": 2300, "bottom": 2500}
      ],
      "objects": [
        {"class": "CMLABEL", "region": "RH", "rect": [0, 0, 1000, 100], "text": "Title"},
        {"class": "CMTEXTBOX", "region": "MainDet", "name": "value", "rect": [0, 0, 500, 50]},
        {"class": "CMLABEL", "region": "MainDet", "name": "value", "rect": [500, 0, 900, 50]},
        {"class": "CMTEXTBOX", "region": "MainDet", "name": "amount", "rect": [900, 0, 1400, 50],
         "valueType": 1, "decimals": 2, "numberStyle": 2},
        {"class": "CMTEXTBOX", "region": "MainDet", "name": "amount", "rect": [1400, 0, 1900, 50],
         "valueType": 1, "decimals": 0, "numberStyle": 1},
        {"class": "CMTEXTBOX", "region": "MainDet", "name": "day", "rect": [0, 50, 500, 100],
         "valueType": 2, "dateStyle": 0, "dateSeparator": "/"},
        {"class": "CMTEXTBOX", "region": "MainDet", "name": "label", "rect": [0, 100, 500, 150]},
        {"class": "CMLINE", "region": "MainDet", "name": "rule", "rect": [0, 150, 1900, 150], "orientation": 1}
      ]})";
    // RH starts at 0, so the number becomes its height. With 200, details on page 1 start at 50 +
    // 200 + 100 = 350, and with PF present they must end by 2920 - 100 = 2820.
    strText.replace(strText.find("@RH@"), 4, std::to_string(nReportHeader));
    // Without a page footer the placeholder goes together with its trailing comma, so the region
    // list stays valid and details may run down to 2920.
    strText.replace(strText.find("@PF@"), 4, bPageFooter ? R"({"name": "PF", "top": 2200, "bottom": 2300},)" : "");
    return strText;
}

// Every test gets a fresh directory, a ScriptedInteraction that records messages instead of
// showing them, and a CMPRINTOBJ built from it. m_ui is declared before m_print, so it already
// exists when m_print is constructed from it.
class FillingTest : public ::testing::Test {
protected:
    // Opens a template built from the text; RH and PF instantiated when asked.
    void OpenReport(const std::string& strText, bool bHeaders = true)
    {
        // An ASSERT that fails here returns only from this helper, not from the test, so the
        // calling test goes on after a failed open.
        WriteTemplateFile(m_dir.File("report.mrp"), strText);
        ASSERT_TRUE(m_print.Open(m_dir.File("report.mrp"), true));
        if (bHeaders) {
            // Asking for RH, PH and PF is what places these fixed regions. A second request for RH
            // fails with a message, so tests that ask for them themselves pass bHeaders false.
            ASSERT_NE(m_print.GetRegion("RH"), nullptr);
            ASSERT_NE(m_print.GetRegion("PH"), nullptr);
            ASSERT_NE(m_print.GetRegion("PF"), nullptr);
        }
    }
    // Usable only while a report is open: Document() is null after a failed Open and after Print
    // has closed the report.
    CMRData& Data() { return m_print.Document()->m_data; }
    // Tops are in the order AddDetail placed the details and restart on each page, so a value that
    // drops back marks a page break.
    std::vector<int> Tops()
    {
        std::vector<int> tops;
        for (const auto& pDetail : Data().m_details)
            tops.push_back(pDetail->m_nTop);
        return tops;
    }

    TempDir m_dir;
    ScriptedInteraction m_ui;
    CMPRINTOBJ m_print{m_ui};
};

// Only PH repeats on later pages, so the detail that opens page 2 sits at 50 + 100 = 150.
TEST_F(FillingTest, FirstDetailThatDoesNotFitStartsPageTwoUnderThePageHeader)
{
    OpenReport(TemplateText(200));
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(m_print.AddDetail("MainDet"), nullptr);
    // Page 1 starts below RH and PH at 350; four details of 500 end at 2350, where 470 remain above PF.
    EXPECT_EQ(Tops(), (std::vector<int>{350, 850, 1350, 1850, 150}));
    // 150 + 500 = 650: a detail keeps its full height when it moves to the next page.
    EXPECT_EQ(Data().m_details[4]->m_nBottom, 650);
    // The page table holds a first and a last detail index for each page, so its size is twice the
    // page count. Details 0 to 3 are on page 1 and detail 4 alone is on page 2.
    EXPECT_EQ(Data().m_pageTable, (std::vector<int>{0, 3, 4, 4}));
    EXPECT_EQ(Data().PageTotal(), 2);
    // A page break is routine and shows no message.
    EXPECT_TRUE(m_ui.m_messages.empty());
}

// A detail whose bottom lands exactly on the limit still fits: 2350 + 470 = 2820, the top of PF.
TEST_F(FillingTest, DetailsThatExactlyFillTheRoomStayOnThePage)
{
    OpenReport(TemplateText(200));
    for (int i = 0; i < 4; ++i)
        m_print.AddDetail("MainDet");
    m_print.AddDetail("Rest");  // 470 high, 470 left
    // m_nPageCount counts breaks so far, not pages. It is 0 while everything is on page 1 and
    // becomes 1 once a detail has opened page 2.
    EXPECT_EQ(Data().m_nPageCount, 0);
    EXPECT_EQ(Data().m_details.back()->m_nBottom, 2820);
    m_print.AddDetail("Small");
    EXPECT_EQ(Data().m_nPageCount, 1);
    // Small, only 100 high, no longer fits once the room is used up, so it opens page 2 at 150.
    EXPECT_EQ(Data().m_details.back()->m_nTop, 150);
    EXPECT_EQ(Data().m_pageTable, (std::vector<int>{0, 4, 5, 5}));
}

// With RH 2500, details on page 1 would start at 50 + 2500 + 100 = 2650. Since 2650 + 500 passes
// 2820, even the first detail goes to page 2.
TEST_F(FillingTest, PagesWithoutDetailKeepTheirEntriesInThePageTable)
{
    // A report header so tall that not even the first detail fits below it.
    OpenReport(TemplateText(2500));
    m_print.AddDetail("MainDet");
    // Page 1 gets the entry 0, -1: a last index below the first marks a page without details,
    // while page 2 holds detail 0.
    EXPECT_EQ(Data().m_pageTable, (std::vector<int>{0, -1, 0, 0}));
    EXPECT_EQ(Tops(), (std::vector<int>{150}));
    // A detail taller than a page goes onto a fresh page as it is, leaving no empty page behind.
    m_print.AddDetail("Tall");
    m_print.AddDetail("Small");
    // Tall cannot fit on any page, so it is placed as it is at 150, alone on page 3. Small cannot
    // follow it and opens page 4, so each of these pages holds exactly one detail.
    EXPECT_EQ(Data().m_pageTable, (std::vector<int>{0, -1, 0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(Tops(), (std::vector<int>{150, 150, 150}));
    EXPECT_EQ(Data().PageTotal(), 4);
}

// NewPage forces a break only when the current page holds a detail. ResetPages discards every
// placed detail.
TEST_F(FillingTest, NewPageAndResetPages)
{
    OpenReport(TemplateText(200));
    EXPECT_FALSE(m_print.NewPage());  // nothing placed yet
    m_print.AddDetail("Small");
    EXPECT_TRUE(m_print.NewPage());
    // The page just opened is still empty, so a second call is refused instead of adding a blank
    // page.
    EXPECT_FALSE(m_print.NewPage());
    m_print.AddDetail("Small");
    // After the forced break the next detail starts page 2 under PH at 150, although page 1 had
    // plenty of room left.
    EXPECT_EQ(Tops(), (std::vector<int>{350, 150}));
    EXPECT_EQ(Data().m_pageTable, (std::vector<int>{0, 0, 1, 1}));
    m_print.ResetPages();
    EXPECT_TRUE(Data().m_details.empty());
    m_print.AddDetail("Small");
    // Placement starts again at 350 on page 1, so RH and PH still count after the reset.
    EXPECT_EQ(Tops(), (std::vector<int>{350}));
    EXPECT_EQ(Data().PageTotal(), 1);
}

// RH can be placed once. PF, which this template lacks, and MainDet, which is placed through
// AddDetail, are refused by GetRegion on every call with a message. AddDetail refuses an unknown
// name the same way.
TEST_F(FillingTest, FixedRegionMessages)
{
    OpenReport(TemplateText(200, false), false);
    EXPECT_NE(m_print.GetRegion("RH"), nullptr);
    EXPECT_EQ(m_print.GetRegion("RH"), nullptr);
    EXPECT_EQ(m_print.GetRegion("PF"), nullptr);
    EXPECT_EQ(m_print.GetRegion("PF"), nullptr);
    EXPECT_EQ(m_print.GetRegion("MainDet"), nullptr);
    EXPECT_EQ(m_print.AddDetail("Missing"), nullptr);
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{"RH uz existuje", "Region PF neexistuje ", "Region PF neexistuje ",
                                                             "Region MainDet neexistuje ", "Detail Missing neexistuje "}));
    // Every one of these messages carries the same caption.
    for (const auto& message : m_ui.m_messages)
        EXPECT_EQ(message.m_strCaption, "Pozor");
    // No page footer: details run down to the bottom margin.
    EXPECT_EQ(Data().m_pPF, nullptr);
    // PH was never asked for in this test, so details start at 50 + 200 = 250 instead of 350.
    for (int i = 0; i < 5; ++i)
        m_print.AddDetail("MainDet");
    EXPECT_EQ(Data().m_nPageCount, 0);  // 250 + 5 x 500 = 2750 <= 2920
}

// A missing file fails with one message naming its path and leaves no document. After that, a file
// whose object list holds a CMCIRCLE is refused as a whole.
TEST_F(FillingTest, OpenFailures)
{
    EXPECT_FALSE(m_print.Open(m_dir.File("none.mrp"), true));
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{"Report " + m_dir.File("none.mrp") + " neexistuje"}));
    EXPECT_EQ(m_print.Document(), nullptr);

    // Clear drops the first attempt's message, so the count below sees only the second attempt.
    m_ui.Clear();
    WriteBytes(m_dir.File("circle.mrp"), Bytes().ShortString("Report VER-1").Append(std::vector<std::uint8_t>(16, 0))
                                             .Append(std::vector<std::uint8_t>(60, 0)).ShortString("").Int32(0)
                                             .Word(1).NewClass("CMCIRCLE").Get());
    EXPECT_FALSE(m_print.Open(m_dir.File("circle.mrp"), true));
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_NE(m_ui.m_messages[0].m_strText.find("CMCIRCLE"), std::string::npos);
    // The class refusal is shown as one message with the exclamation icon.
    EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Exclamation);
    // After a failed Open no fixed region can be placed.
    EXPECT_EQ(m_print.GetRegion("RH"), nullptr);
}

// A file whose first string differs from the expected one still opens, with a message, but as a
// template without regions, so the first AddDetail fails as well.
TEST_F(FillingTest, WrongFirstStringOpensAnEmptyTemplate)
{
    WriteBytes(m_dir.File("old.mrp"), Bytes().ShortString("Report VER-0").Int32(0).Get());
    EXPECT_TRUE(m_print.Open(m_dir.File("old.mrp"), true));
    EXPECT_EQ(m_print.AddDetail("MainDet"), nullptr);
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{"Nesprávna  verzia .MRP.", "Detail MainDet neexistuje "}));
}

// Records what Print hands over.
class RecordingOutput : public CMReportOutput {
public:
    // Accepts any print settings and offers no printable page size.
    bool AskPrintSettings(CMRData&) override { return true; }
    std::optional<std::pair<double, double>> PrintablePageSize(const CMRData&) override { return std::nullopt; }
    // Copies what it needs at the moment of the call, because the report is closed once Print
    // returns and its data can no longer be read.
    bool Output(CMRData& data, bool bPreview) override
    {
        ++m_nCalls;
        m_bPreview = bPreview;
        m_bReady = data.m_bReady != 0;
        m_nPages = data.PageTotal();
        m_nFooterPage = data.m_nReportFooterPage;
        m_nFooterTop = data.m_pRF ? data.m_pRF->m_nTop : -1;
        m_pageTable = data.m_pageTable;
        return true;
    }
    int m_nCalls = 0;
    bool m_bPreview = false;
    bool m_bReady = false;
    int m_nPages = 0;
    // -2 means Output never ran. Output itself writes -1 for the footer top when the report has no
    // RF.
    int m_nFooterPage = -2;
    int m_nFooterTop = -2;
    std::vector<int> m_pageTable;
};

// With one detail, the footer follows it at 350 + 500 = 850. With eight, page 2 holds four details
// ending at 150 + 2000 = 2150, and the footer fits in 2150..2350. With nine, page 2 ends at 2650;
// 2650 + 200 passes 2820, so the footer gets page 3 at 150.
TEST_F(FillingTest, ReportFooterFollowsTheLastDetailOrTakesAPageOfItsOwn)
{
    struct Case {
        int nDetails;
        int nPages;
        int nFooterPage;
        int nFooterTop;
    };
    // Page 1 holds four details (350..2350), page 2 five (150..2650); the footer is 200 high
    // and must end above the page footer at 2820.
    const Case cases[] = {{1, 1, 0, 850}, {8, 2, 1, 2150}, {9, 3, 2, 150}};
    RecordingOutput output;
    // The output is set once and stays in place across the Open calls below.
    m_print.SetOutput(&output);
    int nPrints = 0;
    for (const Case& c : cases) {
        // The report is opened anew in each round because Print closes it.
        OpenReport(TemplateText(200));
        ASSERT_NE(m_print.GetRegion("RF"), nullptr);
        for (int i = 0; i < c.nDetails; ++i)
            m_print.AddDetail("MainDet");
        ASSERT_TRUE(m_print.Print(true));
        EXPECT_EQ(output.m_nCalls, ++nPrints);
        EXPECT_TRUE(output.m_bPreview);
        EXPECT_TRUE(output.m_bReady);
        EXPECT_EQ(output.m_nPages, c.nPages) << c.nDetails;
        EXPECT_EQ(output.m_nFooterPage, c.nFooterPage) << c.nDetails;
        EXPECT_EQ(output.m_nFooterTop, c.nFooterTop) << c.nDetails;
        // There are two page-table entries per page, the footer's own page included.
        EXPECT_EQ(output.m_pageTable.size(), 2u * c.nPages);
        // The report is closed after use.
        EXPECT_EQ(m_print.Document(), nullptr);
        // With the report closed, a further Print has nothing to print and fails.
        EXPECT_FALSE(m_print.Print(true));
    }
}

struct NumberCase {
    double dValue;
    int nDecimals;
    int nStyle;
    const char* pszSeparator;
    const char* pszText;
};

// Style 0 does no grouping and uses the separator as the decimal point. Style 1 groups thousands
// with spaces and keeps the given separator. With "." passed, style 2 gives dots and a comma, and
// style 3 gives commas and a dot. An exact half rounds away from zero (1234.5 to 1235, -2.5 to -3,
// 0.125 to 0.13), and negative decimals count as none.
TEST(ReportNumberTest, StylesSeparatorsAndGrouping)
{
    const NumberCase cases[] = {
        {1234.5, 2, 2, ".", "1.234,50"},
        {1234.5, 2, 3, ".", "1,234.50"},
        {1234.5, 2, 0, ",", "1234,50"},
        {1234.5, 2, 0, ".", "1234.50"},
        {-123456, 0, 1, ".", "-123 456"},
        {1234567.8, 2, 1, ".", "1 234 567.80"},
        {1234567.8, 2, 1, ",", "1 234 567,80"},
        {-1234567.25, 1, 2, ".", "-1.234.567,3"},
        {-999, 0, 1, ".", "-999"},
        {100, 0, 3, ".", "100"},
        {42, 0, 0, ".", "42"},
        {0.125, 3, 2, ".", "0,125"},
        {5, -1, 0, ".", "5"},
        {1234.5, 0, 0, ".", "1235"},
        {-2.5, 0, 0, ".", "-3"},
        {0.125, 2, 0, ".", "0.13"},
        {1.005, 2, 0, ".", "1.00"},  // 1.005 is held as 1.00499999...
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(FormatReportNumber(c.dValue, c.nDecimals, c.nStyle, c.pszSeparator), c.pszText)
            << c.dValue << " decimals " << c.nDecimals << " style " << c.nStyle;
    // Texts that are not plain numbers stay as they are; a missing fraction is padded.
    EXPECT_EQ(GroupDigits("inf", 2), "inf");
    // The integer part is grouped with spaces, and the fraction is padded, or started with a dot,
    // up to the requested number of digits: 12345 with 2 becomes 12 345.00.
    EXPECT_EQ(GroupDigits("12345", 2), "12 345.00");
    EXPECT_EQ(GroupDigits("1234.5", 3), "1 234.500");
    EXPECT_EQ(GroupDigits("", 2), "");
}

TEST(ReportDateTest, StylesAndSeparators)
{
    // 36526.5 is 1 January 2000 at noon; -1.25 is 29 December 1899 at 6 o'clock.
    EXPECT_EQ(FormatReportDate(36526.5, 0, "."), "01.01.2000");
    EXPECT_EQ(FormatReportDate(36526.5, 1, "."), "01.01.2000 12:00");
    EXPECT_EQ(FormatReportDate(36526.75 + 5.0 / 86400, 2, "."), "01.01.2000 18:00:05");
    EXPECT_EQ(FormatReportDate(36526.5, 1, "/"), "01/01/2000 12:00");
    EXPECT_EQ(FormatReportDate(-1.25, 1, "."), "29.12.1899 06:00");
    // 45000 is 15 March 2023. Its fraction of 0.9999999 day is about 86399.991 seconds, which
    // rounds up to the next midnight and so carries into the date.
    EXPECT_EQ(FormatReportDate(45000.9999999, 2, "."), "16.03.2023 00:00:00");
    // An unknown style gives an empty text, and so does a value far outside the date range.
    EXPECT_EQ(FormatReportDate(36526.5, 3, "."), "");
    EXPECT_EQ(FormatReportDate(1e9, 0, "."), "");
    // Day 0 is 30 December 1899.
    EXPECT_EQ(FormatReportDate(0, 0, "."), "30.12.1899");
    // tm_year counts from 1900, and a tm_isdst of -1 lets mktime decide daylight saving, so local
    // noon on 1 January 2000 must convert back to 36526.5.
    std::tm noon{};
    noon.tm_year = 100;
    noon.tm_mday = 1;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    EXPECT_EQ(OleDateOfTime(std::mktime(&noon)), 36526.5);
}

// The setters change the detail's copies of the template objects. Each call addresses every object
// of the given name, and each refusal shows one message.
TEST_F(FillingTest, ValueSettersAddressEveryObjectOfTheName)
{
    OpenReport(TemplateText(200));
    CMREGOBJ* pDetail = m_print.AddDetail("MainDet");
    ASSERT_NE(pDetail, nullptr);
    auto TextsOf = [&](const std::string& strName) {
        std::vector<std::string> texts;
        for (const auto& pObject : pDetail->m_objects)
            if (pObject->m_strName == strName)
                texts.push_back(pObject->m_strText);
        return texts;
    };

    EXPECT_TRUE(pDetail->SetText("value", "Plant 1"));
    EXPECT_EQ(TextsOf("value"), (std::vector<std::string>{"Plant 1", "Plant 1"}));
    EXPECT_TRUE(pDetail->SetNumber("amount", 1234.5));
    // 1234.5 becomes 1.234,50 in the style 2 box with two decimals, and 1 235 in the style 1 box
    // with none.
    EXPECT_EQ(TextsOf("amount"), (std::vector<std::string>{"1.234,50", "1 235"}));
    EXPECT_TRUE(pDetail->SetNumber("amount", -7));
    EXPECT_EQ(TextsOf("amount"), (std::vector<std::string>{"-7,00", "-7"}));
    EXPECT_TRUE(pDetail->SetDate("day", 36526.5));
    EXPECT_EQ(TextsOf("day"), (std::vector<std::string>{"01/01/2000"}));
    EXPECT_TRUE(pDetail->SetVisible("rule", false));
    EXPECT_TRUE(m_ui.m_messages.empty());

    // The template keeps its own texts.
    const auto& templateObjects = Data().m_objects;
    // Object 1 of the template is the value text box (object 0 is the RH title); its text is still
    // empty, so the detail holds copies.
    EXPECT_EQ(templateObjects[1]->m_strText, "");

    EXPECT_FALSE(pDetail->SetText("nothing", "x"));
    EXPECT_FALSE(pDetail->SetText("", "x"));
    // The text box label gets the same refusal as the line rule: SetNumber takes only boxes made
    // for numbers.
    EXPECT_FALSE(pDetail->SetNumber("label", 1.0));   // a text box for texts
    EXPECT_FALSE(pDetail->SetNumber("rule", 1.0));    // a line
    EXPECT_FALSE(pDetail->SetNumber("nothing", 1.0));
    EXPECT_FALSE(pDetail->SetDate("amount", 1.0));    // number boxes take no dates
    EXPECT_FALSE(pDetail->SetDate("nothing", 1.0));
    // SetPicture needs a rectangle, and the objects named value are a text box and a label.
    EXPECT_FALSE(pDetail->SetPicture("value", QImage()));
    EXPECT_EQ(m_ui.MessageTexts(),
              (std::vector<std::string>{"Objekt nothing neexistuje", "Objekt  neexistuje", "Objekt label nie je textbox ",
                                        "Objekt rule nie je textbox ", "Objekt nothing neexistuje",
                                        "Objekt amount nie je textbox ", "Objekt nothing neexistuje",
                                        "Objekt value nie je rectangle "}));
}

TEST_F(FillingTest, FontsAndFitLength)
{
    OpenReport(TemplateText(200));
    CMREGOBJ* pDetail = m_print.AddDetail("MainDet");
    int nSize = 0;
    LOGFONT logFont;
    // label sets no font, so GetFont gives size 100 and Arial for it.
    ASSERT_TRUE(pDetail->GetFont("label", nSize, logFont));
    EXPECT_EQ(nSize, 100);
    EXPECT_EQ(logFont.FaceName(), "Arial");
    ASSERT_TRUE(pDetail->SetFont("value", 12, nullptr));  // a text box takes the size, a label ten times it
    std::vector<int> sizes;
    for (const auto& pObject : pDetail->m_objects)
        if (auto* pText = dynamic_cast<CMTextObject*>(pObject.get()); pText && pObject->m_strName == "value")
            sizes.push_back(pText->m_nFontSize);
    EXPECT_EQ(sizes, (std::vector<int>{12, 120}));

    // "label" is 500 wide: 490 units hold about 25 characters of 10-point Arial.
    std::string strLong(80, 'W');
    // The exact count depends on the font the system provides, hence a range rather than a single
    // number.
    int nFit = pDetail->FitLength("label", strLong);
    EXPECT_GT(nFit, 5);
    EXPECT_LT(nFit, 40);
    EXPECT_EQ(pDetail->FitLength("label", "ab"), 2);
    // Unlike the setters, FitLength refuses a name used by two objects. It also refuses a line and
    // an unknown name, each with -1 and a message.
    EXPECT_EQ(pDetail->FitLength("value", "ab"), -1);
    EXPECT_EQ(pDetail->FitLength("rule", "ab"), -1);
    EXPECT_EQ(pDetail->FitLength("nothing", "ab"), -1);
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{"Objekt value je zavedeny viackrat",
                                                             "Objekt rule nie je textbox alebo label",
                                                             "Objekt nothing neexistuje"}));
}

}  // namespace
