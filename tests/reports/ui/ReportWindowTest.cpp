// The report windows: preview of one page at a time, printing from it, printing with no
// printer installed, and the page view.
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTimer>

#include "CMPRINTOBJ.h"
#include "CMPreviewView.h"
#include "CMPrinterOutput.h"
#include "CRepdesignerView.h"
#include "ReportTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

namespace {

// The printer output as on a machine without printers.
class NoPrinterOutput : public CMPrinterOutput {
public:
    using CMPrinterOutput::CMPrinterOutput;
    // Only HasPrinter is overridden, so every other output step is CMPrinterOutput's own, and
    // CMPRINTOBJ takes its no-printer branch.
    bool HasPrinter() const override { return false; }
};

const char* const kTemplate = R"({
  "regions": [
    {"name": "RH", "top": 0, "bottom": 200},
    {"name": "MainDet", "top": 200, "bottom": 1200}
  ],
  "objects": [
    {"class": "CMLABEL", "region": "RH", "rect": [0, 0, 1500, 150], "text": "Stacks"},
    {"class": "CMLINE", "region": "MainDet", "rect": [0, 100, 1900, 100], "orientation": 1, "penWidth": 20},
    {"class": "CMTEXTBOX", "region": "MainDet", "name": "lps_id", "rect": [0, 0, 600, 90]}
  ]})";

class ReportWindowTest : public ::testing::Test {
protected:
    // Each test writes the template into its own temporary folder, so no test sees another's file.
    void SetUp() override { WriteTemplateFile(m_dir.File("stacks.mrp"), kTemplate); }

    // A report of three pages (two details of 1000 on each page but the last).
    void Fill(CMPRINTOBJ& print)
    {
        // ASSERTs in a void helper end only the helper; the calling test goes on after a failure
        // here.
        ASSERT_TRUE(print.Open(m_dir.File("stacks.mrp"), true));
        ASSERT_NE(print.GetRegion("RH"), nullptr);
        for (int i = 1; i <= 5; ++i)
            print.AddDetail("MainDet")->SetText("lps_id", "PS" + std::to_string(i));
        ASSERT_EQ(print.Document()->m_data.PageTotal(), 3);
    }

    // Runs fnInPreview on the preview once it is shown, then the preview's button.
    void WhenPreviewShown(std::function<void(CMPreviewView&)> fnInPreview, const char* pszButton)
    {
        // A zero-delay timer fires once an event loop runs, and here that is the modal loop Print
        // opens for the preview, so the preview is the active modal widget by then. m_bPreviewSeen
        // records whether that held, because returning from the lambda cannot fail the test.
        QTimer::singleShot(0, [this, fnInPreview, pszButton] {
            auto* pPreview = qobject_cast<CMPreviewView*>(QApplication::activeModalWidget());
            m_bPreviewSeen = pPreview != nullptr;
            if (!pPreview)
                return;
            fnInPreview(*pPreview);
            // Clicking the named button ends the modal preview, and that is what lets Print return
            // to the test.
            pPreview->findChild<QPushButton*>(pszButton)->click();
        });
    }

    TempDir m_dir;
    ScriptedInteraction m_ui;
    bool m_bPreviewSeen = false;
};

// The preview starts in single-page view, and nextPage moves to page 2 because QPrintPreviewWidget
// counts pages from 1. Closing it gives true with no message, and the report document is released.
TEST_F(ReportWindowTest, PreviewShowsOnePageAtATimeAndClosesTheReport)
{
    NoPrinterOutput output(m_ui);
    CMPRINTOBJ print(m_ui, &output);
    Fill(print);
    int nPages = 0;
    int nPageAfterNext = 0;
    QPrintPreviewWidget::ViewMode mode = QPrintPreviewWidget::AllPagesView;
    WhenPreviewShown(
        [&](CMPreviewView& preview) {
            nPages = preview.PreviewWidget()->pageCount();
            mode = preview.PreviewWidget()->viewMode();
            preview.findChild<QPushButton*>("nextPage")->click();
            nPageAfterNext = preview.PreviewWidget()->currentPage();
        },
        "close");
    EXPECT_TRUE(print.Print(true));
    ASSERT_TRUE(m_bPreviewSeen);
    EXPECT_EQ(nPages, 3);
    EXPECT_EQ(mode, QPrintPreviewWidget::SinglePageView);
    EXPECT_EQ(nPageAfterNext, 2);
    EXPECT_TRUE(m_ui.m_messages.empty());
    EXPECT_EQ(print.Document(), nullptr);
}

// Print in the preview with no printer fails, shows exactly one warning with its caption, and
// still releases the document.
TEST_F(ReportWindowTest, PrintFromThePreviewWithoutPrinterSaysSo)
{
    NoPrinterOutput output(m_ui);
    CMPRINTOBJ print(m_ui, &output);
    Fill(print);
    WhenPreviewShown([](CMPreviewView&) {}, "print");
    EXPECT_FALSE(print.Print(true));
    ASSERT_TRUE(m_bPreviewSeen);
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText, theNoPrinterMessage);
    EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Pozor");
    EXPECT_EQ(print.Document(), nullptr);
}

// Both routes without a preview fail the same way. Print(false) releases the document, and Open
// with false shows the print dialog, which also fails, so the no-printer message appears twice, in
// order.
TEST_F(ReportWindowTest, PrintAndPrintDialogWithoutPrinterSaySo)
{
    NoPrinterOutput output(m_ui);
    CMPRINTOBJ print(m_ui, &output);
    Fill(print);
    EXPECT_FALSE(print.Print(false));
    EXPECT_EQ(print.Document(), nullptr);
    EXPECT_FALSE(print.Open(m_dir.File("stacks.mrp"), false));  // the print dialog of Open
    EXPECT_EQ(print.Document(), nullptr);
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{theNoPrinterMessage, theNoPrinterMessage}));
}

TEST_F(ReportWindowTest, PageViewDrawsThePageBeingShown)
{
    CMPRINTOBJ print(m_ui);
    Fill(print);
    CMRData& data = print.Document()->m_data;
    // The view draws the page only when m_bReady is set.
    data.m_bReady = 1;
    CRepdesignerView view;
    view.resize(600, 500);
    view.SetZoom(0.25);
    view.SetDocument(&data);
    EXPECT_EQ(view.ContentSize(), QSize(600, 818));  // (2100 + 300) and (2970 + 300) at 0.25
    // A page past the end gives the last one: three pages counted from 0 make 7 become 2.
    view.SetPage(7);
    EXPECT_EQ(view.Page(), 2);
    view.SetPage(0);
    view.show();
    QImage image = view.viewport()->grab().toImage();
    // Desk of 150 units, top margin 50, RH 200, the first detail's line 100 below its top:
    // y = (150 + 50 + 200 + 100) x 0.25 = 125; x from (150 + 50) x 0.25 = 50.
    EXPECT_LT(qGray(image.pixel(200, 125)), 100);
    // Fifteen pixels above the line is still page paper inside the detail, so it is plain white;
    // the mask drops the alpha byte.
    EXPECT_EQ(image.pixel(200, 110) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(image.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);  // the desk
}

}  // namespace
