// The text form of templates, the shipped templates and the template tool.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "CMRData.h"
#include "CRepdesignerDoc.h"
#include "ReportTestSupport.h"
#include "TemplateText.h"
#include "TestSupport.h"

namespace {

std::vector<std::uint8_t> FileBytes(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration; a path that cannot be opened yields an empty vector, which the size and
    // equality checks below then catch.
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Root of the program home, which holds the mrptool program and the reportdir folder of shipped
// templates used below.
const std::string theHomeDir = KESTROVA_HOME_DIR;

// The reference bytes are the sample plus the tweaks, as stored. The test loads them again, turns
// them into text, builds a new document from that text and stores it. Comparing the stored bytes,
// not the documents, limits the check to what the file format holds, so every tweak must pass
// through the text unchanged or the files differ.
TEST(TemplateTextTest, TextOfAFileBuildsTheSameFile)
{
    // The shipped sample holds every class, a picture and non-ASCII text; the hand-made
    // bytes below add designer words, an odd colour and bytes after a face name.
    std::vector<std::uint8_t> sample = FileBytes(theHomeDir + "/reportdir/Sample.mrp");
    // A missing or unreadable sample reads as empty and stops the test here, before LoadTemplate
    // is given no bytes.
    ASSERT_GT(sample.size(), 1000u);
    auto pDoc = LoadTemplate(sample, nullptr);
    pDoc->m_data.m_nDesignerWords = {7, -1, 0, 65536, 3};
    pDoc->m_data.m_objects[1]->m_crColor = 0x01000005;
    pDoc->m_data.m_defaultFont.lfFaceName[30] = 'x';
    auto pRegion = std::make_shared<CMREGOBJ>();
    pRegion->m_strName = "spare";
    pDoc->m_data.m_reserved.push_back(pRegion);
    std::vector<std::uint8_t> file = StoreTemplate(*pDoc);

    // The text comes from a fresh load of file, not from pDoc, so it holds only what survived
    // storing.
    std::string strText = TemplateToText(*LoadTemplate(file, nullptr));
    CRepdesignerDoc rebuilt;
    BuildTemplate(strText, rebuilt);
    EXPECT_EQ(StoreTemplate(rebuilt), file);
    // The title must appear in the text as literal UTF-8 characters; an escaped form would not be
    // found.
    EXPECT_NE(strText.find("Vzorová zostava"), std::string::npos);
}

// Each bad text must make TemplateFromText return false. The check looks for the expected phrase
// anywhere in strError, so the message may add context such as the "objects[0]:" path in front of
// the fault.
TEST(TemplateTextTest, MistakesInTheTextAreNamed)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"({"pageWidht": 2100})", "unknown field pageWidht"},
        {R"({"objects": [{"class": "CMCIRCLE"}]})", "objects[0]: unknown class \"CMCIRCLE\""},
        {R"({"objects": [{"class": "CMLABEL", "fontSize": "big"}]})", "fontSize must be a 32-bit integer"},
        {R"({"objects": [{"class": "CMLINE", "rect": [1, 2, 3]}]})", "rect must be [left, top, right, bottom]"},
        {R"({"objects": [{"class": "CMLINE", "color": "red"}]})", "color must be a colour"},
        {R"({"regions": [{"class": "CMLINE"}]})", "regions[0]: this class does not belong in regions"},
        {R"({"objects": [{"class": "CMLABEL", "font": {"face": "Arial", "bold": 1}}]})", "unknown field bold"},
        {R"([1, 2])", "not a JSON object"},
    };
    for (const auto& [pszText, pszError] : cases) {
        // A fresh document and error string for each case keep one case's leftovers from
        // satisfying the next.
        CRepdesignerDoc doc;
        std::string strError;
        EXPECT_FALSE(TemplateFromText(pszText, doc, strError)) << pszText;
        EXPECT_NE(strError.find(pszError), std::string::npos) << pszText << " gave: " << strError;
    }
}

// The box gives no font of its own and takes the document's defaultFont face and weight.
// m_strDefaultFont keeps its new-template text even though defaultFont was given, so the two are
// set separately.
TEST(TemplateTextTest, LeftOutFieldsTakeTheDefaultsOfANewTemplate)
{
    CRepdesignerDoc doc;
    BuildTemplate(R"({"defaultFont": {"face": "Verdana", "weight": 700},
                      "objects": [{"class": "CMTEXTBOX", "region": "MainDet", "name": "v"}]})",
                  doc);
    const CMRData& data = doc.m_data;
    EXPECT_EQ(data.m_dPageWidth, 2100.0);
    EXPECT_EQ(data.m_dTopMargin, 50.0);
    EXPECT_EQ(data.m_strDefaultFont, "Font Arial Velkost 10");
    auto* pBox = dynamic_cast<CMTEXTBOX*>(data.m_objects.at(0).get());
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->m_logFont.FaceName(), "Verdana");
    EXPECT_EQ(pBox->m_logFont.lfWeight, 700);
    EXPECT_EQ(pBox->m_nVAlign, 4);
    EXPECT_EQ(pBox->m_strDecimalSeparator, ".");
    EXPECT_EQ(pBox->m_strDateSeparator, ".");
    EXPECT_EQ(pBox->m_bVisible, 1);
    // Each built object is linked back to the data of the document it was built into.
    EXPECT_EQ(pBox->m_pDoc, &data);
}

TEST(TemplateToolTest, RendersTheSampleTemplateToPdf)
{
    TempDir dir;
    CommandResult result = RunCommand("QT_QPA_PLATFORM=offscreen " + ShellQuote(theHomeDir + "/mrptool") + " render " +
                                      ShellQuote(theHomeDir + "/reportdir/Sample.mrp") + " " + ShellQuote(dir.File("s.pdf")) +
                                      " --rows 20");
    ASSERT_EQ(result.m_nStatus, 0) << result.m_strErr;
    EXPECT_NE(result.m_strOut.find("2 page(s)"), std::string::npos) << result.m_strOut;
    CommandResult text = RunCommand("pdftotext -layout " + ShellQuote(dir.File("s.pdf")) + " -");
    ASSERT_EQ(text.m_nStatus, 0);
    for (const char* pszPart : {"Vzorová zostava", "Plant", "Emission", "plant 20", "24 690.000", "Total"})
        EXPECT_NE(text.m_strOut.find(pszPart), std::string::npos) << pszPart << "\n" << text.m_strOut;

    // Build and dump: the tool's text of the shipped file builds the same file.
    ASSERT_EQ(RunCommand(ShellQuote(theHomeDir + "/mrptool") + " dump " + ShellQuote(theHomeDir + "/reportdir/Sample.mrp") +
                         " > " + ShellQuote(dir.File("s.json")))
                  .m_nStatus,
              0);
    ASSERT_EQ(RunCommand(ShellQuote(theHomeDir + "/mrptool") + " build " + ShellQuote(dir.File("s.json")) + " " +
                         ShellQuote(dir.File("s.mrp")))
                  .m_nStatus,
              0);
    EXPECT_EQ(FileBytes(dir.File("s.mrp")), FileBytes(theHomeDir + "/reportdir/Sample.mrp"));
    CommandResult bad = RunCommand(ShellQuote(theHomeDir + "/mrptool") + " build " + ShellQuote(dir.File("none.json")) + " " +
                                   ShellQuote(dir.File("n.mrp")));
    EXPECT_NE(bad.m_nStatus, 0);
}

}  // namespace
