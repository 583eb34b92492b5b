// Drawing of every object class on a page, and reports written as PDF files.
#include <cctype>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "CMPRINTOBJ.h"
#include "CMPdfOutput.h"
#include "ReportTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

namespace {

// Base64 text of the bytes, made through QByteArray so the bitmap can be embedded as a JSON string
// in the template.
std::string Base64(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

// Objects at known places: left margin 100, top margin 50, the report header from the top margin.
std::string ShapesTemplate(int nShowPictures)
{
    // The logo rectangle is the fifth object, index 4, which a later test reads back from the
    // document; its picture is a 4x4 bitmap of colour 0xFF00FF. The second line has no
    // orientation, which gives a vertical line from (1200, 0) to (1200, 300).
    return R"({
      "showPictures": )" + std::to_string(nShowPictures) + R"(,
      "margins": {"top": 50, "bottom": 50, "left": 100, "right": 50},
      "regions": [{"name": "RH", "top": 0, "bottom": 400}],
      "objects": [
        {"class": "CMLINE", "region": "RH", "rect": [0, 100, 1000, 100], "orientation": 1, "penWidth": 10, "color": "#FF0000"},
        {"class": "CMLINE", "region": "RH", "rect": [1200, 0, 1200, 300], "penWidth": 10, "color": "#0000FF"},
        {"class": "CMLINE", "region": "RH", "rect": [0, 300, 1000, 300], "orientation": 1, "penWidth": 10, "visible": 0},
        {"class": "CMRECTANGLE", "region": "RH", "rect": [1400, 0, 1800, 300], "penWidth": 10, "color": "#00FF00"},
        {"class": "CMRECTANGLE", "region": "RH", "name": "logo", "rect": [0, 150, 400, 350], "picture": 1, "color": "#000000",
         "pictureData": ")" + Base64(SolidDib(4, 4, 0xFF00FF)) + R"("},
        {"class": "CMLABEL", "region": "RH", "rect": [1300, 320, 1900, 400], "text": "Label text", "hAlign": 2}
      ]})";
}

// Page 1 drawn at 0.5 pixel per 0.1 mm.
QImage RenderFirstPage(CMPRINTOBJ& print, bool bReady = true)
{
    // With m_bReady at 0, DrawPage must leave the page white, as the first check of the drawing
    // test shows.
    CMRData& data = print.Document()->m_data;
    data.m_bReady = bReady ? 1 : 0;
    // At half a pixel per unit, 1050 by 1485 pixels cover 2100 by 2970 units of 0.1 mm, an A4
    // portrait page.
    QImage image(1050, 1485, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(0.5, 0.5);
    // Pages are numbered from 0 here, so 0 is page 1.
    data.DrawPage(painter, 0);
    painter.end();
    return image;
}

QRgb At(const QImage& image, int x, int y)
{
    // Halving matches the painter's 0.5 scale, and the mask drops the alpha byte so results
    // compare with plain 0xRRGGBB values.
    return image.pixel(x / 2, y / 2) & 0xFFFFFF;  // page coordinates in 0.1 mm
}

TEST(DrawingTest, ObjectsDrawAtTheirPlacesWithTheirPensAndPictures)
{
    TempDir dir;
    ScriptedInteraction ui;
    WriteTemplateFile(dir.File("shapes.mrp"), ShapesTemplate(1));
    CMPRINTOBJ print(ui);
    ASSERT_TRUE(print.Open(dir.File("shapes.mrp"), true));
    ASSERT_NE(print.GetRegion("RH"), nullptr);

    QImage notReady = RenderFirstPage(print, false);
    // The point lies on the red line, so white proves that nothing was drawn while the data was
    // not ready.
    EXPECT_EQ(At(notReady, 600, 150), 0xFFFFFFu);

    QImage image = RenderFirstPage(print);
    // Horizontal red line at y = 50 + 100 from x = 100 to 1100.
    EXPECT_EQ(At(image, 600, 150), 0xFF0000u);
    // The line ends at x = 1100, so 1150 is past it; y = 130 is 20 units above a pen only 10 wide.
    EXPECT_EQ(At(image, 1150, 150), 0xFFFFFFu);
    EXPECT_EQ(At(image, 600, 130), 0xFFFFFFu);
    // Vertical blue line at x = 1300 from y = 50 to 350.
    EXPECT_EQ(At(image, 1300, 200), 0x0000FFu);
    // The line stops at y = 350, so 380 is below its end.
    EXPECT_EQ(At(image, 1300, 380), 0xFFFFFFu);
    // The invisible line at y = 350.
    EXPECT_EQ(At(image, 600, 350), 0xFFFFFFu);
    // Green rectangle outline from (1500, 50) to (1900, 350), empty inside.
    EXPECT_EQ(At(image, 1500, 200), 0x00FF00u);
    EXPECT_EQ(At(image, 1900, 200), 0x00FF00u);
    EXPECT_EQ(At(image, 1700, 50), 0x00FF00u);
    // The middle of the rectangle stays white because only its outline is drawn.
    EXPECT_EQ(At(image, 1700, 200), 0xFFFFFFu);
    // The picture stretched over (100, 200) to (500, 400).
    EXPECT_EQ(At(image, 300, 300), 0xFF00FFu);
    // A point near the picture's corner is already filled, so the bitmap is stretched over the
    // whole rectangle; 420 lies below it.
    EXPECT_EQ(At(image, 110, 210), 0xFF00FFu);
    EXPECT_EQ(At(image, 300, 420), 0xFFFFFFu);
    // The right-aligned label puts dark pixels near its right end, none at its left end.
    auto DarkIn = [&](int x0, int x1) {
        int nDark = 0;
        for (int x = x0; x < x1; x += 2)
            for (int y = 375; y < 445; y += 2)
                nDark += qGray(At(image, x, y)) < 128;
        return nDark;
    };
    // The label spans x = 1400 to 2000 on the page, so right-aligned text lands near 2000, and its
    // left edge stays blank.
    EXPECT_GT(DarkIn(1750, 1995), 20);
    EXPECT_EQ(DarkIn(1405, 1500), 0);
}

TEST(DrawingTest, APictureHandedToAnInstanceReplacesTheTemplatePictureThere)
{
    TempDir dir;
    ScriptedInteraction ui;
    WriteTemplateFile(dir.File("shapes.mrp"), ShapesTemplate(1));
    CMPRINTOBJ print(ui);
    ASSERT_TRUE(print.Open(dir.File("shapes.mrp"), true));
    CMREGOBJ* pHeader = print.GetRegion("RH");
    QImage yellow(8, 8, QImage::Format_RGB32);
    yellow.fill(QColor(255, 255, 0));
    // Yellow over the logo shows the instance picture is drawn instead of the magenta template
    // bitmap.
    ASSERT_TRUE(pHeader->SetPicture("logo", yellow));
    yellow.fill(Qt::black);  // the instance keeps the picture it was handed
    EXPECT_EQ(At(RenderFirstPage(print), 300, 300), 0xFFFF00u);
    // Drawn again (preview, then print) it is still there; the template keeps its own picture.
    EXPECT_EQ(At(RenderFirstPage(print), 300, 300), 0xFFFF00u);
    // Index 4 is the logo rectangle in the order of the template's objects list.
    auto* pTemplatePicture = dynamic_cast<CMRECTANGLE*>(print.Document()->m_data.m_objects[4].get());
    ASSERT_NE(pTemplatePicture, nullptr);
    EXPECT_NE(pTemplatePicture->m_pPicture, nullptr);
    // A null picture turns the rectangle into an outline.
    ASSERT_TRUE(pHeader->SetPicture("logo", QImage()));
    QImage image = RenderFirstPage(print);
    EXPECT_EQ(At(image, 300, 300), 0xFFFFFFu);
    EXPECT_LT(qGray(At(image, 100, 300)), 200);  // a pen of 0.1 mm covers half a pixel here
}

// Splits on '\n'; a trailing newline adds no empty last line, while empty lines in between are
// kept.
std::vector<std::string> Lines(const std::string& strText)
{
    std::vector<std::string> lines;
    std::size_t nStart = 0;
    while (nStart < strText.size()) {
        std::size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strText.size();
        lines.push_back(strText.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return lines;
}

bool Contains(const std::string& strText, const std::string& strPart)
{
    return strText.find(strPart) != std::string::npos;
}

// The text with every run of spaces made one space.
std::string Squeezed(const std::string& strText)
{
    // A space is appended only when the last kept character is not a space, so "a   b" becomes "a
    // b".
    std::string strResult;
    for (char c : strText)
        if (c != ' ' || strResult.empty() || strResult.back() != ' ')
            strResult += c;
    return strResult;
}

// The footer expects "Strana 1 z 3" in the PDF test, so the text boxes with special 1 and 2 give
// the page number and the page count. @ORIENTATION@ is replaced before the file is written.
const char* const kListTemplate = R"({
  "orientation": @ORIENTATION@,
  "regions": [
    {"name": "RH", "top": 0, "bottom": 150},
    {"name": "PH", "top": 150, "bottom": 220},
    {"name": "MainDet", "top": 220, "bottom": 320},
    {"name": "PF", "top": 320, "bottom": 400}
  ],
  "objects": [
    {"class": "CMLABEL", "region": "RH", "rect": [0, 20, 1500, 120], "text": "Emisie veľkých zdrojov", "fontSize": 160,
     "font": {"face": "Arial", "weight": 700}},
    {"class": "CMLABEL", "region": "PH", "rect": [0, 0, 600, 60], "text": "Plant"},
    {"class": "CMLABEL", "region": "PH", "rect": [600, 0, 1200, 60], "text": "Emission", "hAlign": 2},
    {"class": "CMTEXTBOX", "region": "MainDet", "name": "plant", "rect": [0, 0, 600, 60]},
    {"class": "CMTEXTBOX", "region": "MainDet", "name": "emission", "rect": [600, 0, 1200, 60], "hAlign": 2,
     "valueType": 1, "decimals": 3, "numberStyle": 1},
    {"class": "CMLINE", "region": "MainDet", "rect": [0, 80, 1900, 80], "orientation": 1},
    {"class": "CMTEXTBOX", "region": "PF", "name": "printDateTime", "rect": [0, 0, 600, 60], "valueType": 2, "dateStyle": 1},
    {"class": "CMLABEL", "region": "PF", "rect": [1300, 0, 1500, 60], "text": "Strana", "hAlign": 2},
    {"class": "CMTEXTBOX", "region": "PF", "rect": [1500, 0, 1600, 60], "special": 1, "hAlign": 1},
    {"class": "CMLABEL", "region": "PF", "rect": [1600, 0, 1700, 60], "text": "z", "hAlign": 1},
    {"class": "CMTEXTBOX", "region": "PF", "rect": [1700, 0, 1800, 60], "special": 2, "hAlign": 1}
  ]})";

class PdfTest : public ::testing::Test {
protected:
    // Fills nRows details into a report of the list template and prints it to report.pdf.
    bool PrintList(int nRows, int nOrientation = 0, const std::string& strPdf = "")
    {
        std::string strText = kListTemplate;
        // 13 is the length of "@ORIENTATION@".
        strText.replace(strText.find("@ORIENTATION@"), 13, std::to_string(nOrientation));
        WriteTemplateFile(m_dir.File("list.mrp"), strText);
        // An empty strPdf means report.pdf in the test's temporary directory.
        CMPdfOutput output(strPdf.empty() ? m_dir.File("report.pdf") : strPdf, m_ui);
        CMPRINTOBJ print(m_ui, &output);
        EXPECT_TRUE(print.Open(m_dir.File("list.mrp"), true));
        // RH and PH are fetched but given no values; only PF gets a field set.
        print.GetRegion("RH");
        print.GetRegion("PH");
        print.GetRegion("PF")->SetDate("printDateTime", 45000.5);
        for (int i = 1; i <= nRows; ++i) {
            CMREGOBJ* pDetail = print.AddDetail("MainDet");
            pDetail->SetText("plant", "Plant " + std::to_string(i));
            // Values are 1000 * i + 0.25, so with three decimals and grouping row 1 reads "1
            // 000.250".
            pDetail->SetNumber("emission", 1000.0 * i + 0.25);
        }
        return print.Print(false);
    }
    std::string Run(const std::string& strCommand)
    {
        // A non-zero exit fails the test and shows the command with its error output; the standard
        // output is returned regardless.
        CommandResult result = RunCommand(strCommand);
        EXPECT_EQ(result.m_nStatus, 0) << strCommand << "\n" << result.m_strErr;
        return result.m_strOut;
    }

    TempDir m_dir;
    ScriptedInteraction m_ui;
};

TEST_F(PdfTest, EveryPageWithHeadersValuesAndPageNumbers)
{
    // Details end above 2970 - 50 - 80 = 2840: page 1 holds 25 from 270 on, page 2 holds 27 from 120 on.
    ASSERT_TRUE(PrintList(60));
    // pdfinfo pads the "Pages:" field with spaces, so the expected text contains them literally.
    std::string strInfo = Run("pdfinfo " + ShellQuote(m_dir.File("report.pdf")));
    EXPECT_TRUE(Contains(strInfo, "Pages:           3")) << strInfo;
    EXPECT_TRUE(Contains(strInfo, "595 x 842 pts (A4)")) << strInfo;

    // -layout keeps each row's columns on one line, and Squeezed shrinks its padding so "Plant
    // Emission" can be matched.
    std::string strPage1 = Squeezed(Run("pdftotext -layout -f 1 -l 1 " + ShellQuote(m_dir.File("report.pdf")) + " -"));
    std::string strPage2 = Squeezed(Run("pdftotext -layout -f 2 -l 2 " + ShellQuote(m_dir.File("report.pdf")) + " -"));
    EXPECT_TRUE(Contains(strPage1, "Emisie veľkých zdrojov"));
    EXPECT_FALSE(Contains(strPage2, "Emisie veľkých zdrojov"));
    for (const std::string& strPage : {strPage1, strPage2}) {
        EXPECT_TRUE(Contains(strPage, "Plant")) << strPage;
        EXPECT_TRUE(Contains(strPage, "Plant Emission")) << strPage;
        EXPECT_TRUE(Contains(strPage, "15.03.2023 12:00"));
    }
    EXPECT_TRUE(Contains(strPage1, "Strana 1 z 3")) << strPage1;
    EXPECT_TRUE(Contains(strPage2, "Strana 2 z 3"));
    // Rows appear in order, each once, with the number grouped; page 1 ends with row 25.
    std::vector<std::string> rows;
    // Requiring a digit after "Plant " skips the column header and keeps only detail rows, in page
    // order.
    for (const std::string& strLine : Lines(strPage1 + strPage2))
        if (std::size_t nPos = strLine.find("Plant "); nPos != std::string::npos && std::isdigit(strLine[nPos + 6]))
            rows.push_back(strLine);
    ASSERT_GE(rows.size(), 30u);
    EXPECT_TRUE(Contains(rows[0], "Plant 1 ") && Contains(rows[0], " 1 000.250")) << rows[0];
    // Index 24 is row 25, the last row on page 1; index 25 is the first row on page 2.
    EXPECT_TRUE(Contains(rows[24], "Plant 25 ") && Contains(rows[24], "25 000.250")) << rows[24];
    EXPECT_TRUE(Contains(rows[25], "Plant 26 ") && Contains(rows[25], "26 000.250")) << rows[25];
    EXPECT_FALSE(Contains(strPage1, "Plant 26 "));
    // Page 2 holds rows 26 to 52, which is 27 rows.
    EXPECT_TRUE(Contains(strPage2, "Plant 52 "));
    EXPECT_FALSE(Contains(strPage2, "Plant 53 "));
}

TEST_F(PdfTest, LandscapeTemplatesGiveLandscapePages)
{
    // Orientation 1 swaps the A4 sides, and three rows fit on one page.
    ASSERT_TRUE(PrintList(3, 1));
    std::string strInfo = Run("pdfinfo " + ShellQuote(m_dir.File("report.pdf")));
    EXPECT_TRUE(Contains(strInfo, "842 x 595 pts")) << strInfo;
    EXPECT_TRUE(Contains(strInfo, "Pages:           1")) << strInfo;
}

TEST_F(PdfTest, AFileThatCannotBeWrittenIsReported)
{
    // The parent directory does not exist, so printing fails and exactly one message naming the
    // path is shown.
    EXPECT_FALSE(PrintList(3, 0, m_dir.File("missing/dir/report.pdf")));
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_TRUE(Contains(m_ui.m_messages[0].m_strText, "missing/dir/report.pdf")) << m_ui.m_messages[0].m_strText;
}

TEST_F(PdfTest, AFifoOrAReadOnlyTargetIsRefusedAndALinkIsFollowed)
{
    // A fifo and a read-only file with known content are set up as targets that must be refused.
    ASSERT_EQ(mkfifo(m_dir.File("fifo.pdf").c_str(), 0644), 0);
    WriteFile(m_dir.File("ro.pdf"), "old");
    ASSERT_EQ(chmod(m_dir.File("ro.pdf").c_str(), 0444), 0);
    EXPECT_FALSE(PrintList(3, 0, m_dir.File("fifo.pdf")));
    EXPECT_FALSE(PrintList(3, 0, m_dir.File("ro.pdf")));
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{"The PDF file " + m_dir.File("fifo.pdf") + " was not written: " +
                                                                   m_dir.File("fifo.pdf") + " is not a regular file.",
                                                               "The PDF file " + m_dir.File("ro.pdf") + " was not written: " +
                                                                   m_dir.File("ro.pdf") + " is read-only."}));
    // A refused target keeps its old content.
    EXPECT_EQ(ReadFile(m_dir.File("ro.pdf")), "old");
    // The link uses a relative target and ro.pdf is made writable again, so printing through the
    // link must write ro.pdf and leave the link itself a symbolic link.
    ASSERT_EQ(symlink("ro.pdf", m_dir.File("link.pdf").c_str()), 0);
    ASSERT_EQ(chmod(m_dir.File("ro.pdf").c_str(), 0644), 0);
    m_ui.Clear();
    ASSERT_TRUE(PrintList(3, 0, m_dir.File("link.pdf"))) << m_ui.MessageTexts().size();
    EXPECT_EQ(ReadFile(m_dir.File("ro.pdf")).substr(0, 5), "%PDF-");
    struct stat link {};
    ASSERT_EQ(lstat(m_dir.File("link.pdf").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
}

TEST_F(PdfTest, PicturesAreAPlaceholderUnlessShown)
{
    // With showPictures 0 the text extracted from the PDF contains "BMP" in place of the picture;
    // with 1 it does not, while the label text is there in both cases.
    for (int nShow : {0, 1}) {
        WriteTemplateFile(m_dir.File("shapes.mrp"), ShapesTemplate(nShow));
        CMPdfOutput output(m_dir.File("shapes.pdf"), m_ui);
        CMPRINTOBJ print(m_ui, &output);
        ASSERT_TRUE(print.Open(m_dir.File("shapes.mrp"), true));
        print.GetRegion("RH");
        ASSERT_TRUE(print.Print(true));
        std::string strText = Run("pdftotext " + ShellQuote(m_dir.File("shapes.pdf")) + " -");
        EXPECT_EQ(Contains(strText, "BMP"), nShow == 0) << strText;
        EXPECT_TRUE(Contains(strText, "Label text"));
    }
}

}  // namespace
