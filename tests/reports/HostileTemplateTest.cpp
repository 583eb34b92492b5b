// Damaged and absurd templates: numbers outside their sane range are refused naming the
// field, page arithmetic never overflows, overlong texts are cut to their box, and the
// template tool fails loudly.
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "CMPRINTOBJ.h"
#include "CMPdfOutput.h"
#include "CRepdesignerDoc.h"
#include "ReportTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

namespace {

// Directory fixed at build time. The shipped templates are read from its reportdir folder, and the
// template tool is run from it.
const std::string theHomeDir = KESTROVA_HOME_DIR;

// Checks existence only: a failed tool run must leave no output file behind.
bool FileExists(const std::string& strPath)
{
    return access(strPath.c_str(), F_OK) == 0;
}

// Holds one named object of each kind, so each range check below can be aimed at a single field: a
// label, a line and a rectangle in RH, and a number box with two decimals in MainDet, which is 100
// high.
constexpr const char* kBaseTemplate = R"({
  "margins": {"top": 50, "bottom": 50, "left": 100, "right": 50},
  "regions": [{"name": "RH", "top": 0, "bottom": 200}, {"name": "MainDet", "top": 200, "bottom": 300}],
  "objects": [
    {"class": "CMLABEL", "region": "RH", "name": "title", "rect": [0, 0, 1000, 100], "text": "Title"},
    {"class": "CMLINE", "region": "RH", "name": "rule", "rect": [0, 150, 1900, 150], "orientation": 1},
    {"class": "CMRECTANGLE", "region": "RH", "name": "frame", "rect": [0, 0, 1900, 200]},
    {"class": "CMTEXTBOX", "region": "MainDet", "name": "amount", "rect": [0, 0, 500, 80], "valueType": 1, "decimals": 2}
  ]})";

// Returns the first object with the given name. If the object is of another kind, the reference
// dynamic_cast throws std::bad_cast; an unknown name throws runtime_error. Either way a mistaken
// case fails instead of changing the wrong object.
template <class T>
T& ObjectNamed(CRepdesignerDoc& doc, const std::string& strName)
{
    for (const auto& pObject : doc.m_data.m_objects)
        if (pObject->m_strName == strName)
            return dynamic_cast<T&>(*pObject);
    throw std::runtime_error("no object " + strName);
}

// pszName labels the failures, and fnChange spoils one value of the built document.
struct AbsurdField {
    const char* pszName;
    std::function<void(CRepdesignerDoc&)> fnChange;
    const char* pszField;  // what the refusal must name
};

// Each case builds a fresh document, spoils one value, stores it and expects loading to throw
// kOutOfRange with the field's name in the text. The unchanged template loads, as checked below,
// so each refusal comes from the single spoiled value.
TEST(HostileTemplateTest, NumbersOutsideTheirRangeAreRefusedNamingTheField)
{
    const double dNaN = std::numeric_limits<double>::quiet_NaN();
    const double dInf = std::numeric_limits<double>::infinity();
    const std::vector<AbsurdField> cases = {
        {"decimals INT_MAX", [](auto& doc) { ObjectNamed<CMTEXTBOX>(doc, "amount").m_nDecimals = INT_MAX; }, "decimals"},
        {"decimals 1e8", [](auto& doc) { ObjectNamed<CMTEXTBOX>(doc, "amount").m_nDecimals = 100000000; }, "decimals"},
        {"decimals negative", [](auto& doc) { ObjectNamed<CMTEXTBOX>(doc, "amount").m_nDecimals = -1; }, "decimals"},
        {"left near INT_MAX", [](auto& doc) { ObjectNamed<CMLABEL>(doc, "title").m_nLeft = INT_MAX - 3; }, "left"},
        {"bottom near INT_MIN", [](auto& doc) { ObjectNamed<CMLINE>(doc, "rule").m_nBottom = INT_MIN + 1; }, "bottom"},
        {"region bottom INT_MAX", [](auto& doc) { doc.m_data.m_regions[1]->m_nBottom = INT_MAX; }, "bottom"},
        {"region above its top", [](auto& doc) { doc.m_data.m_regions[0]->m_nBottom = -5; }, "bottom"},
        {"page height NaN", [=](auto& doc) { doc.m_data.m_dPageHeight = dNaN; }, "page height"},
        {"page height infinite", [=](auto& doc) { doc.m_data.m_dPageHeight = dInf; }, "page height"},
        {"page width zero", [](auto& doc) { doc.m_data.m_dPageWidth = 0.0; }, "page width"},
        {"top margin NaN", [=](auto& doc) { doc.m_data.m_dTopMargin = dNaN; }, "top margin"},
        {"left margin -inf", [=](auto& doc) { doc.m_data.m_dLeftMargin = -dInf; }, "left margin"},
        {"bottom margin 1e300", [](auto& doc) { doc.m_data.m_dBottomMargin = 1e300; }, "bottom margin"},
        {"font size huge", [](auto& doc) { ObjectNamed<CMLABEL>(doc, "title").m_nFontSize = 2000000000; }, "font size"},
        {"font weight", [](auto& doc) { ObjectNamed<CMTEXTBOX>(doc, "amount").m_logFont.lfWeight = INT_MAX; }, "font weight"},
        {"default font height", [](auto& doc) { doc.m_data.m_defaultFont.lfHeight = INT_MIN; }, "font height"},
        {"pen width", [](auto& doc) { ObjectNamed<CMLINE>(doc, "rule").m_nPenWidth = INT_MAX; }, "pen width"},
        {"rectangle pen width", [](auto& doc) { ObjectNamed<CMRECTANGLE>(doc, "frame").m_nPenWidth = -7; }, "pen width"},
    };
    for (const AbsurdField& c : cases) {
        CRepdesignerDoc doc;
        BuildTemplate(kBaseTemplate, doc);
        c.fnChange(doc);
        // StoreTemplate writes the absurd value without complaint, so the test reaches the
        // loader's own checks.
        const std::vector<std::uint8_t> bytes = StoreTemplate(doc);
        try {
            LoadTemplate(bytes, nullptr);
            // Reaching this line means the loader let the absurd value through.
            ADD_FAILURE() << c.pszName << ": accepted";
        } catch (const CMArchiveException& e) {
            EXPECT_EQ(e.m_cause, CMArchiveException::kOutOfRange) << c.pszName;
            // what() is searched rather than compared, so the wording around the field name is
            // free to change.
            EXPECT_NE(std::string(e.what()).find(c.pszField), std::string::npos) << c.pszName << ": " << e.what();
        }
    }
    // The unchanged template and every shipped one are within range.
    CRepdesignerDoc doc;
    BuildTemplate(kBaseTemplate, doc);
    EXPECT_NO_THROW(LoadTemplate(StoreTemplate(doc), nullptr));
    // Every shipped template must pass, so no limit may be drawn tighter than real reports need.
    for (const char* pszName : {"Sample", "LCPA", "LCPB", "LCPC", "IPPC", "NACE"}) {
        std::string strBytes = ReadFile(theHomeDir + "/reportdir/" + pszName + ".mrp");
        EXPECT_NO_THROW(LoadTemplate(std::vector<std::uint8_t>(strBytes.begin(), strBytes.end()), nullptr)) << pszName;
    }
}

TEST(HostileTemplateTest, AnAbsurdPictureSizeIsRefusedBeforeDecoding)
{
    // A picture that claims 2 GB from a few bytes of data.
    CRepdesignerDoc doc;
    BuildTemplate(kBaseTemplate, doc);
    // A real 2 by 2 picture is stored first, so that only its size field has to be falsified
    // afterwards.
    ObjectNamed<CMRECTANGLE>(doc, "frame").SetPictureBytes(SolidDib(2, 2, 0));
    std::vector<std::uint8_t> bytes = StoreTemplate(doc);
    // The size field follows the rectangle's style, width, flag and file name.
    const std::vector<std::uint8_t> name{'C', 'M', 'R', 'E', 'C', 'T', 'A', 'N', 'G', 'L', 'E'};
    auto it = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(it, bytes.end());
    // The offset is counted from the end of the class name. The assertion below checks that the
    // byte there holds the picture's real length, so a change in the stored layout stops the test
    // instead of patching some other byte.
    const std::size_t nSizeAt = static_cast<std::size_t>(it - bytes.begin()) + name.size() + 12 + 1;
    ASSERT_EQ(bytes[nSizeAt], SolidDib(2, 2, 0).size());
    // Written lowest byte first, these four bytes make 0x7FFFFFFF, which is 2147483647, the number
    // the refusal must name.
    bytes[nSizeAt] = 0xFF;
    bytes[nSizeAt + 1] = 0xFF;
    bytes[nSizeAt + 2] = 0xFF;
    bytes[nSizeAt + 3] = 0x7F;
    try {
        LoadTemplate(bytes, nullptr);
        ADD_FAILURE() << "accepted";
    } catch (const CMArchiveException& e) {
        EXPECT_EQ(e.m_cause, CMArchiveException::kOutOfRange);
        EXPECT_NE(std::string(e.what()).find("picture size 2147483647"), std::string::npos) << e.what();
    }
}

// Open catches the loader's refusal and shows one message with the file path, the object's class
// and name, the bad value and the allowed range of 0 to 20 decimals.
TEST(HostileTemplateTest, OpenShowsTheRefusalWithThePathAndTheField)
{
    TempDir dir;
    CRepdesignerDoc doc;
    BuildTemplate(kBaseTemplate, doc);
    ObjectNamed<CMTEXTBOX>(doc, "amount").m_nDecimals = INT_MAX;
    WriteBytes(dir.File("bad.mrp"), StoreTemplate(doc));
    ScriptedInteraction ui;
    CMPRINTOBJ print(ui);
    EXPECT_FALSE(print.Open(dir.File("bad.mrp"), true));
    ASSERT_EQ(ui.m_messages.size(), 1u);
    const std::string& strText = ui.m_messages[0].m_strText;
    EXPECT_NE(strText.find(dir.File("bad.mrp")), std::string::npos) << strText;
    EXPECT_NE(strText.find("CMTEXTBOX \"amount\""), std::string::npos) << strText;
    EXPECT_NE(strText.find("decimals 2147483647, outside 0 to 20"), std::string::npos) << strText;
    // A refused template leaves no document open.
    EXPECT_EQ(print.Document(), nullptr);
}

TEST(HostileTemplateTest, NumbersWithAbsurdDecimalsSetInMemoryStayBounded)
{
    // A box changed after loading is held to the largest number of decimals a template may have.
    EXPECT_EQ(FormatReportNumber(1.5, INT_MAX, 0, "."), "1.50000000000000000000");
    EXPECT_EQ(FormatReportNumber(-2.25, INT_MIN, 1, "."), "-2");
}

// A template loaded unchecked (as a designer could build one in memory): the page
// arithmetic clamps every position instead of overflowing.
TEST(HostileTemplateTest, PagePositionsAreClampedWhateverTheGeometry)
{
    TempDir dir;
    WriteTemplateFile(dir.File("t.mrp"), kBaseTemplate);
    ScriptedInteraction ui;
    CMPRINTOBJ print(ui);
    ASSERT_TRUE(print.Open(dir.File("t.mrp"), true));
    CMRData& data = print.Document()->m_data;
    // These changes are made after Open, so none of the loader's range checks applies to them.
    data.m_dTopMargin = std::numeric_limits<double>::quiet_NaN();
    data.m_dPageHeight = std::numeric_limits<double>::infinity();
    data.m_dLeftMargin = -std::numeric_limits<double>::infinity();
    data.m_dBottomMargin = 1e300;
    // Every object, RH's included, gets integer extremes. MainDet, region 1, then spans the whole
    // int range.
    for (const auto& pObject : data.m_objects) {
        pObject->m_nLeft = INT_MIN;
        pObject->m_nRight = INT_MAX;
        pObject->m_nBottom = INT_MAX;
    }
    data.m_regions[1]->m_nTop = INT_MIN;
    data.m_regions[1]->m_nBottom = INT_MAX;
    // RH is placed before the details, so its position goes through the same clamping.
    ASSERT_NE(print.GetRegion("RH"), nullptr);
    for (int i = 0; i < 4; ++i) {
        CMREGOBJ* pDetail = print.AddDetail("MainDet");
        ASSERT_NE(pDetail, nullptr);
        // Although MainDet spans INT_MIN to INT_MAX, its height is held at kReportUnitLimit and
        // its ends stay within plus or minus that limit.
        EXPECT_EQ(pDetail->Height(), kReportUnitLimit);
        EXPECT_LE(pDetail->m_nBottom, kReportUnitLimit);
        EXPECT_GE(pDetail->m_nTop, -kReportUnitLimit);
        ASSERT_TRUE(pDetail->SetNumber("amount", 12.5));
        // Object 0 of the MainDet copy is amount, the only object of that region.
        const CMDRAWOBJ& box = *pDetail->m_objects[0];
        // INT_MIN added to a left margin of minus infinity is clamped to the lower limit.
        EXPECT_EQ(box.PageLeft(), -kReportUnitLimit);
        EXPECT_EQ(box.PageRight(), -kReportUnitLimit);  // INT_MAX - infinity
        EXPECT_LE(box.PageBottom(), kReportUnitLimit);
    }
    // Print is not used here, so the ready flag is set by hand before the pages are drawn
    // directly.
    data.m_bReady = 1;
    QImage image(210, 297, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Scaling by 0.1 maps 2100 by 2970 report units onto the 210 by 297 image. Drawing every page
    // of the clamped report must neither crash nor show a message.
    painter.scale(0.1, 0.1);
    for (int nPage = 0; nPage < data.PageTotal(); ++nPage)
        data.DrawPage(painter, nPage);
    painter.end();
    // RH was placed with the same broken geometry and also stays within the limit.
    EXPECT_LE(data.m_pRH->m_nBottom, kReportUnitLimit);
    EXPECT_TRUE(ui.m_messages.empty());
}

TEST(HostileTemplateTest, AnOverlongTextIsCutToWhatItsBoxCanShow)
{
    QFont font("Arial");
    font.setPixelSize(35);
    const QFontMetricsF metrics(font);
    // 200,000 characters against a box 1000 wide. The alignment decides which part is kept.
    const QString strLong = QString("abcdefghij").repeated(20000);  // 200,000 characters
    const double dWidth = 1000.0;
    const int nLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const QString strHead = VisibleText(strLong, font, metrics, dWidth, nLeft);
    // The shortest head that reaches the right edge: one character less stays inside it.
    EXPECT_LT(strHead.size(), 200);
    EXPECT_TRUE(strLong.startsWith(strHead));
    EXPECT_GE(metrics.horizontalAdvance(strHead), dWidth);
    EXPECT_LT(metrics.horizontalAdvance(strHead.chopped(1)), dWidth);

    // Right alignment keeps the shortest tail that reaches the left edge, the mirror of the head
    // above.
    const QString strTail = VisibleText(strLong, font, metrics, dWidth, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_TRUE(strLong.endsWith(strTail));
    EXPECT_GE(metrics.horizontalAdvance(strTail), dWidth);
    EXPECT_LT(metrics.horizontalAdvance(strTail.mid(1)), dWidth);

    // Centred alignment keeps a slice from inside the text, also under 200 characters.
    const QString strMiddle = VisibleText(strLong, font, metrics, dWidth, Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_LT(strMiddle.size(), 200);
    EXPECT_TRUE(strLong.contains(strMiddle));

    // A text that fits is drawn whole; a box without room draws nothing.
    EXPECT_EQ(VisibleText("Plant 1 ", font, metrics, dWidth, nLeft), "Plant 1 ");
    // A box of zero width keeps nothing, even of a text this long.
    EXPECT_EQ(VisibleText(strLong, font, metrics, 0.0, nLeft), "");
}

TEST(HostileTemplateTest, AReportWithAnOverlongTextHoldsOnlyWhatTheBoxShows)
{
    TempDir dir;
    WriteTemplateFile(dir.File("t.mrp"), R"({
      "regions": [{"name": "MainDet", "top": 0, "bottom": 100}],
      "objects": [{"class": "CMTEXTBOX", "region": "MainDet", "name": "abbr", "rect": [0, 0, 600, 80]}]})");
    ScriptedInteraction ui;
    CMPdfOutput output(dir.File("long.pdf"), ui);
    CMPRINTOBJ print(ui, &output);
    ASSERT_TRUE(print.Open(dir.File("t.mrp"), true));
    // The leading Q makes the kept head recognisable in the PDF text, since a text box left to its
    // default keeps the start.
    const std::string strLong = "Q" + std::string(199999, 'x');
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(print.AddDetail("MainDet")->SetText("abbr", strLong));
    // If Print fails, the number of messages is shown.
    ASSERT_TRUE(print.Print(false)) << ui.MessageTexts().size();
    // pdftotext with - as its output writes the extracted text to standard output, which
    // RunCommand gathers.
    CommandResult text = RunCommand("pdftotext " + ShellQuote(dir.File("long.pdf")) + " -");
    ASSERT_EQ(text.m_nStatus, 0);
    EXPECT_NE(text.m_strOut.find("Qxxx"), std::string::npos);
    // 30 boxes of 59 mm hold a few hundred characters in all, not 6 million.
    EXPECT_LT(text.m_strOut.size(), 30u * 200u) << text.m_strOut.size();
}

// What is not a regular template file is refused by name before anything is read: a FIFO
// would block the job for ever, a folder made the stream throw, a huge file was read whole.
TEST(HostileTemplateTest, OnlyARegularTemplateFileOfSaneSizeIsOpened)
{
    TempDir dir;
    // mkfifo and mkdir create the two kinds of entries that are not files.
    ASSERT_EQ(mkfifo(dir.File("fifo.mrp").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.File("folder.mrp").c_str(), 0700), 0);
    // A sparse file just over the limit: its size is refused before its bytes are read.
    WriteFile(dir.File("huge.mrp"), "");
    // truncate stretches the empty file to kMaxTemplateFileBytes + 1 bytes without writing any
    // data.
    ASSERT_EQ(truncate(dir.File("huge.mrp").c_str(), static_cast<off_t>(kMaxTemplateFileBytes + 1)), 0);
    WriteTemplateFile(dir.File("ok.mrp"), kBaseTemplate);
    // The link is followed, so it is refused as the folder it points to.
    ASSERT_EQ(symlink(dir.File("folder.mrp").c_str(), dir.File("link.mrp").c_str()), 0);
    struct Case {
        const char* pszFile;
        const char* pszReason;  // in the message; empty: opened
    };
    const std::vector<Case> cases = {
        {"fifo.mrp", "is a FIFO (a named pipe), not a file."},
        {"folder.mrp", "is a folder, not a file."},
        {"link.mrp", "is a folder, not a file."},
        {"huge.mrp", "is larger than the 64 MiB the program reads."},
        {"none.mrp", " neexistuje"},
        {"ok.mrp", ""},
    };
    for (const Case& c : cases) {
        // Each case gets its own interaction and print object, so the messages it checks are its
        // own.
        ScriptedInteraction ui;
        CMPRINTOBJ print(ui);
        const std::string strPath = dir.File(c.pszFile);
        const bool bOpened = print.Open(strPath, true);
        // An empty reason means the file must open.
        EXPECT_EQ(bOpened, *c.pszReason == '\0') << c.pszFile;
        if (*c.pszReason == '\0') {
            EXPECT_TRUE(ui.m_messages.empty()) << c.pszFile;
            continue;
        }
        ASSERT_EQ(ui.m_messages.size(), 1u) << c.pszFile;
        const std::string& strText = ui.m_messages[0].m_strText;
        // Both the path and the reason must appear in the single message.
        EXPECT_NE(strText.find(strPath), std::string::npos) << strText;
        EXPECT_NE(strText.find(c.pszReason), std::string::npos) << strText;
        EXPECT_EQ(print.Document(), nullptr) << c.pszFile;
    }
}

// A number that is not finite, or that its box cannot show whole, is printed as the overflow
// mark and recorded; it never shows as "inf" or with its leading digits cut off.
TEST(HostileTemplateTest, NumbersThatDoNotFitTheirBoxAreMarkedAndRecorded)
{
    TempDir dir;
    // "amount": 50 mm, two decimals; "narrow": 12 mm, right-aligned as the stack report's boxes.
    WriteTemplateFile(dir.File("t.mrp"), R"({
      "regions": [{"name": "MainDet", "top": 0, "bottom": 100}],
      "objects": [
        {"class": "CMTEXTBOX", "region": "MainDet", "name": "amount", "rect": [0, 0, 500, 80], "valueType": 1, "decimals": 2},
        {"class": "CMTEXTBOX", "region": "MainDet", "name": "narrow", "rect": [500, 0, 620, 80], "hAlign": 2},
        {"class": "CMTEXTBOX", "region": "MainDet", "name": "hidden", "rect": [700, 0, 710, 80], "valueType": 1, "visible": 0}
      ]})");
    const double dInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* pszName;
        std::function<bool(CMREGOBJ&)> fnSet;
        const char* pszField;
        const char* pszShown;     // the box's text
        const char* pszRecorded;  // the value recorded; null: nothing recorded
    };
    // 1234.5 with two decimals fits in 50 mm. 1e30 is recorded as the full decimal value of the
    // double, with two decimals, but not shown. Text that is not a number is shown as given, and
    // nothing is recorded. The hidden box takes the whole number and records nothing, because it
    // is never seen.
    const std::vector<Case> cases = {
        {"fitting number", [](CMREGOBJ& r) { return r.SetNumber("amount", 1234.5); }, "amount", "1234.50", nullptr},
        {"infinite number", [=](CMREGOBJ& r) { return r.SetNumber("amount", dInf); }, "amount", "####", "inf"},
        {"minus infinity", [=](CMREGOBJ& r) { return r.SetNumber("amount", -dInf); }, "amount", "####", "-inf"},
        {"NaN", [](CMREGOBJ& r) { return r.SetNumber("amount", std::nan("")); }, "amount", "####", "nan"},
        {"too wide a number", [](CMREGOBJ& r) { return r.SetNumber("amount", 1e30); }, "amount", "####",
         "1000000000000000019884624838656.00"},
        {"number text that fits", [](CMREGOBJ& r) { return r.SetNumberText("narrow", "12.5"); }, "narrow", "12.5", nullptr},
        {"number text inf", [](CMREGOBJ& r) { return r.SetNumberText("narrow", "inf"); }, "narrow", "####", "inf"},
        {"number text too wide", [](CMREGOBJ& r) { return r.SetNumberText("narrow", "1000000000000000.000"); }, "narrow",
         "####", "1000000000000000.000"},
        {"no number: shown as text", [](CMREGOBJ& r) { return r.SetNumberText("narrow", "unknown value"); }, "narrow",
         "unknown value", nullptr},
        {"hidden box: never seen", [](CMREGOBJ& r) { return r.SetNumber("hidden", 1e15); }, "hidden",
         "1000000000000000", nullptr},
    };
    // A fresh print object per case means the overflow list holds at most this case's record.
    for (const Case& c : cases) {
        ScriptedInteraction ui;
        CMPRINTOBJ print(ui);
        ASSERT_TRUE(print.Open(dir.File("t.mrp"), true));
        CMREGOBJ* pLine = print.AddDetail("MainDet");
        ASSERT_NE(pLine, nullptr);
        EXPECT_TRUE(c.fnSet(*pLine)) << c.pszName;
        for (const auto& pObject : pLine->m_objects) {
            if (pObject->m_strName == c.pszField) {
                EXPECT_EQ(pObject->m_strText, c.pszShown) << c.pszName;
            }
        }
        // Each record keeps the region, the field and the value as text.
        const auto& overflows = print.Document()->m_data.m_numberOverflows;
        if (c.pszRecorded == nullptr) {
            EXPECT_TRUE(overflows.empty()) << c.pszName;
        } else {
            ASSERT_EQ(overflows.size(), 1u) << c.pszName;
            EXPECT_EQ(overflows[0].m_strRegion, "MainDet");
            EXPECT_EQ(overflows[0].m_strField, c.pszField);
            EXPECT_EQ(overflows[0].m_strValue, c.pszRecorded) << c.pszName;
        }
        // Overflows are only recorded; no message is shown for them.
        EXPECT_TRUE(ui.m_messages.empty()) << c.pszName;
    }

    // On the page the mark is printed, not a cut number.
    ScriptedInteraction ui;
    CMPdfOutput output(dir.File("t.pdf"), ui);
    CMPRINTOBJ print(ui, &output);
    ASSERT_TRUE(print.Open(dir.File("t.mrp"), true));
    CMREGOBJ* pLine = print.AddDetail("MainDet");
    // One detail with both kinds of overflow is printed to a PDF to see what actually reaches the
    // page.
    pLine->SetNumber("amount", 1e30);
    pLine->SetNumberText("narrow", "inf");
    ASSERT_TRUE(print.Print(false));
    const CommandResult text = RunCommand("pdftotext " + ShellQuote(dir.File("t.pdf")) + " -");
    ASSERT_EQ(text.m_nStatus, 0);
    EXPECT_NE(text.m_strOut.find("####"), std::string::npos) << text.m_strOut;
    // Neither the digits of 1e30 nor the text inf may appear, only the mark.
    EXPECT_EQ(text.m_strOut.find("000.00"), std::string::npos) << text.m_strOut;
    EXPECT_EQ(text.m_strOut.find("inf"), std::string::npos) << text.m_strOut;
}

// A value the template has no box for keeps the engine's message and is recorded, so that
// the report filling it can stop instead of printing pages without their values.
TEST(HostileTemplateTest, ValuesWithoutTheirBoxAreRecorded)
{
    TempDir dir;
    WriteTemplateFile(dir.File("t.mrp"), kBaseTemplate);
    ScriptedInteraction ui;
    CMPRINTOBJ print(ui);
    ASSERT_TRUE(print.Open(dir.File("t.mrp"), true));
    CMREGOBJ* pLine = print.AddDetail("MainDet");
    // A successful setter adds no record.
    EXPECT_TRUE(pLine->SetNumber("amount", 1.0));
    // An unknown name gives the message and a record whose m_bNamed is false.
    EXPECT_FALSE(pLine->SetText("IPPC_code", "1.1"));
    // amount exists but takes no date, so its record has m_bNamed true.
    EXPECT_FALSE(pLine->SetDate("amount", 36526.0));
    EXPECT_FALSE(pLine->SetNumberText("threshold", "5"));
    EXPECT_EQ(ui.MessageTexts(), (std::vector<std::string>{"Objekt IPPC_code neexistuje", "Objekt amount nie je textbox ",
                                                           "Objekt threshold neexistuje"}));
    // Records follow the order of the failing calls, one per refusal.
    const auto& problems = print.Document()->m_data.m_fieldProblems;
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].m_strRegion, "MainDet");
    EXPECT_EQ(problems[0].m_strField, "IPPC_code");
    EXPECT_FALSE(problems[0].m_bNamed);
    EXPECT_EQ(problems[1].m_strField, "amount");
    EXPECT_TRUE(problems[1].m_bNamed);
    EXPECT_EQ(problems[2].m_strField, "threshold");
}

TEST(HostileTemplateTest, TheTemplateToolExitsWithOneWheneverItReportsAFailure)
{
    TempDir dir;
    // The offscreen platform lets the tool run without a display.
    const std::string strTool = "QT_QPA_PLATFORM=offscreen " + ShellQuote(theHomeDir + "/mrptool");
    // Another version string: the message, status 1 and no blank PDF.
    Bytes wrongVersion;
    wrongVersion.ShortString("Report VER-2");
    WriteBytes(dir.File("v2.mrp"), wrongVersion.Get());
    CommandResult result = RunCommand(strTool + " render " + ShellQuote(dir.File("v2.mrp")) + " " + ShellQuote(dir.File("v2.pdf")));
    // Unlike CMPRINTOBJ::Open, which accepts such a file as an empty template, the tool exits with
    // status 1 and writes no PDF.
    EXPECT_EQ(result.m_nStatus, 1) << result.m_strErr;
    EXPECT_NE(result.m_strErr.find("Nesprávna  verzia .MRP."), std::string::npos) << result.m_strErr;
    EXPECT_FALSE(FileExists(dir.File("v2.pdf")));
    result = RunCommand(strTool + " dump " + ShellQuote(dir.File("v2.mrp")));
    EXPECT_EQ(result.m_nStatus, 1) << result.m_strErr;

    // Absurd decimals: refused by render, dump and build alike, naming the field.
    CRepdesignerDoc doc;
    BuildTemplate(kBaseTemplate, doc);
    ObjectNamed<CMTEXTBOX>(doc, "amount").m_nDecimals = INT_MAX;
    WriteBytes(dir.File("bad.mrp"), StoreTemplate(doc));
    for (const std::string& strCommand : {" render " + ShellQuote(dir.File("bad.mrp")) + " " + ShellQuote(dir.File("bad.pdf")),
                                          " dump " + ShellQuote(dir.File("bad.mrp"))}) {
        // render and dump both read the stored template with absurd decimals and must refuse it
        // with the value named.
        result = RunCommand(strTool + strCommand);
        EXPECT_EQ(result.m_nStatus, 1) << strCommand << result.m_strErr;
        EXPECT_NE(result.m_strErr.find("decimals 2147483647"), std::string::npos) << result.m_strErr;
    }
    std::string strJson = kBaseTemplate;
    // "decimals": 2 is 13 characters long, so exactly that entry gets the new value. The build
    // from JSON must then refuse before it writes anything.
    strJson.replace(strJson.find("\"decimals\": 2"), 13, "\"decimals\": 2147483647");
    WriteFile(dir.File("bad.json"), strJson);
    result = RunCommand(strTool + " build " + ShellQuote(dir.File("bad.json")) + " " + ShellQuote(dir.File("built.mrp")));
    EXPECT_EQ(result.m_nStatus, 1) << result.m_strErr;
    EXPECT_NE(result.m_strErr.find("decimals"), std::string::npos) << result.m_strErr;
    EXPECT_FALSE(FileExists(dir.File("built.mrp")));

    // A sound template renders without a message and with status 0.
    WriteTemplateFile(dir.File("ok.mrp"), kBaseTemplate);
    result = RunCommand(strTool + " render " + ShellQuote(dir.File("ok.mrp")) + " " + ShellQuote(dir.File("ok.pdf")));
    EXPECT_EQ(result.m_nStatus, 0) << result.m_strErr;

    // A picture whose size does not match its bytes: refused naming the object, no file.
    std::string strPicture = kBaseTemplate;
    const std::string strFrame = "\"name\": \"frame\"";
    // The declared picture size of 100 does not match the length of the picture data, and the
    // refusal must name the object, its region and both sizes.
    strPicture.replace(strPicture.find(strFrame), strFrame.size(),
                       strFrame + ", \"picture\": 1, \"pictureSize\": 100, \"pictureData\": \"AAAA\"");
    WriteFile(dir.File("picture.json"), strPicture);
    result = RunCommand(strTool + " build " + ShellQuote(dir.File("picture.json")) + " " + ShellQuote(dir.File("p.mrp")));
    EXPECT_EQ(result.m_nStatus, 1) << result.m_strErr;
    EXPECT_NE(result.m_strErr.find("CMRECTANGLE \"frame\" of region \"RH\" has picture size 100, but its picture data "
                                   "hold 3 bytes"),
              std::string::npos)
        << result.m_strErr;
    EXPECT_FALSE(FileExists(dir.File("p.mrp")));

    // A FIFO or a folder as the template: refused at once, by name.
    ASSERT_EQ(mkfifo(dir.File("fifo.mrp").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.File("folder.mrp").c_str(), 0700), 0);
    for (const std::string strInput : {"fifo.mrp", "folder.mrp"}) {
        for (const std::string& strCommand : {" render " + ShellQuote(dir.File(strInput)) + " " + ShellQuote(dir.File("x.pdf")),
                                              " dump " + ShellQuote(dir.File(strInput)),
                                              " build " + ShellQuote(dir.File(strInput)) + " " + ShellQuote(dir.File("x.mrp"))}) {
            // timeout 20 ends a tool run that blocks on the FIFO. timeout then exits with 124, not
            // 1, so a hang fails the test instead of stalling it.
            result = RunCommand("QT_QPA_PLATFORM=offscreen timeout 20 " + ShellQuote(theHomeDir + "/mrptool") + strCommand);
            EXPECT_EQ(result.m_nStatus, 1) << strCommand << result.m_strErr;
            EXPECT_NE(result.m_strErr.find(dir.File(strInput) + "\" is a "), std::string::npos) << result.m_strErr;
        }
    }

    // Numeric options are whole numbers within their limits, or a usage error.
    for (const char* pszRows : {"99999999999", "100001", "-1", "12x", "", " 5", "0x10"}) {
        result = RunCommand(strTool + " render " + ShellQuote(dir.File("ok.mrp")) + " " + ShellQuote(dir.File("r.pdf")) +
                            " --rows " + ShellQuote(pszRows));
        EXPECT_EQ(result.m_nStatus, 2) << pszRows << result.m_strErr;
        EXPECT_NE(result.m_strErr.find("--rows takes a whole number from 0 to 100000"), std::string::npos) << result.m_strErr;
    }
    // 0, the lower bound, is accepted.
    result = RunCommand(strTool + " render " + ShellQuote(dir.File("ok.mrp")) + " " + ShellQuote(dir.File("r.pdf")) +
                        " --rows 0");
    EXPECT_EQ(result.m_nStatus, 0) << result.m_strErr;

    // A sample number its box cannot show: the mark on the page, the field on standard error, status 1.
    std::string strNarrow = kBaseTemplate;
    // "[0, 0, 500, 80]" is 15 characters. The amount box shrinks to 90 units, too narrow for the
    // tool's sample number, so the run must end with status 1 and a message naming the field and
    // the region.
    strNarrow.replace(strNarrow.find("[0, 0, 500, 80]"), 15, "[0, 0, 90, 80]");
    WriteTemplateFile(dir.File("narrow.mrp"), strNarrow);
    result = RunCommand(strTool + " render " + ShellQuote(dir.File("narrow.mrp")) + " " + ShellQuote(dir.File("n.pdf")));
    EXPECT_EQ(result.m_nStatus, 1) << result.m_strErr;
    EXPECT_NE(result.m_strErr.find("does not fit the field \"amount\" of region \"MainDet\""), std::string::npos)
        << result.m_strErr;
}

}  // namespace
