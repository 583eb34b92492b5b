// The plant report windows Reports > LCP, IPPC and NACE on the demo inventory: their enabling
// by the inventory's version, previews with the pages of the PDF that vesk-cli writes for the
// same report, printing with no printer installed, and Export PDF.
#include <clocale>
#include <filesystem>
#include <functional>
#include <regex>

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPrintPreviewWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "CFMPIPPC.h"
#include "CFMPLCP.h"
#include "CFMPNACE.h"
#include "CMDaoDatabase.h"
#include "CMPreviewView.h"
#include "CMPrinterOutput.h"
#include "CMRData.h"
#include "CommandIds.h"
#include "FormUi.h"
#include "KestrovaApp.h"
#include "LcpReports.h"
#include "MainFrame.h"
#include "PlantPass.h"
#include "ResourceIds.h"
#include "ScriptedInteraction.h"
#include "MainWindowTest.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The printer output of a machine without printers.
class NoPrinterOutput : public CMPrinterOutput {
public:
    using CMPrinterOutput::CMPrinterOutput;
    bool HasPrinter() const override { return false; }
};

// Pages of a PDF file by poppler's pdfinfo; 0 when it cannot read the file.
int PdfPages(const std::string& strPath)
{
    const CommandResult result = RunCommand("pdfinfo " + ShellQuote(strPath));
    const size_t nAt = result.m_strOut.find("Pages:");
    if (result.m_nStatus != 0 || nAt == std::string::npos)
        return 0;
    return std::atoi(result.m_strOut.c_str() + nAt + 6);
}

// The text of a PDF file by poppler's pdftotext, with dates and times of printing replaced by
// "<time>" (two runs print at different moments).
std::string PdfText(const std::string& strPath)
{
    const CommandResult result = RunCommand("pdftotext -layout " + ShellQuote(strPath) + " -");
    static const std::regex time(R"(\d\d[./]\d\d[./]\d{4}( \d\d:\d\d(:\d\d)?)?)");
    return std::regex_replace(result.m_strOut, time, "<time>");
}

// A program home with the built auxiliary database, the report templates and copies of the demo
// inventories; the main window over it, every message and question recorded.
class PlantReportWindowTest : public MainWindowTest {
protected:
    bool Enabled(int nId) { return m_pFrame->Action(nId)->isEnabled(); }

    // Opens a plant report form by its menu command, printing as on a machine without printers.
    template <class Form>
    Form* Open(int nCommand, const char* pszTemplate)
    {
        EXPECT_TRUE(m_pFrame->OnCommand(nCommand));
        auto* pForm = dynamic_cast<Form*>(m_pFrame->OpenForm(pszTemplate));
        EXPECT_NE(pForm, nullptr) << pszTemplate;
        if (pForm != nullptr)
            pForm->m_makePrinterOutput = [](UserInteraction& ui, QWidget* pParent) {
                return std::make_unique<NoPrinterOutput>(ui, pParent);
            };
        return pForm;
    }

    static QWidget* Control(QWidget* pForm, int nId)
    {
        QWidget* pControl = FindControl(pForm, nId);
        EXPECT_NE(pControl, nullptr) << nId;
        return pControl;
    }

    static void Click(QWidget* pForm, int nId)
    {
        auto* pButton = qobject_cast<QAbstractButton*>(Control(pForm, nId));
        ASSERT_NE(pButton, nullptr) << nId;
        ASSERT_TRUE(pButton->isEnabled()) << nId;
        pButton->click();
    }

    // Runs fnStart; when it opens the preview, fnInPreview sees it and then the preview's button
    // pszButton is pressed. The number of pages the preview showed, or -1 when none opened.
    static int WithPreview(const std::function<void()>& fnStart, const char* pszButton = "close",
                           const std::function<void(CMPreviewView&)>& fnInPreview = {})
    {
        int nPages = -1;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* pPreview = qobject_cast<CMPreviewView*>(QApplication::activeModalWidget());
            if (pPreview == nullptr)
                return;
            nPages = pPreview->PreviewWidget()->pageCount();
            if (fnInPreview)
                fnInPreview(*pPreview);
            pPreview->findChild<QPushButton*>(pszButton)->click();
        });
        timer.start(0);
        fnStart();
        return nPages;
    }

    // The preview of a report button: its page count, or -1 when no preview opened.
    static int PreviewPages(QWidget* pForm, int nButton)
    {
        return WithPreview([&] { Click(pForm, nButton); });
    }

    // The pages of the PDF that vesk-cli writes for the report on the version 4 inventory, into
    // the home's "cli.pdf"; 0 when it wrote none.
    int CliPdfPages(const std::string& strReport, const std::string& strLcp = "")
    {
        const std::string strPdf = CliPdf();
        fs::remove(strPdf);
        const CommandResult result =
            RunCommand(ShellQuote(std::string(KESTROVA_BUILD_HOME_DIR) + "/vesk-cli") + " --home " +
                       ShellQuote(m_home.Path()) + " --inventory " + ShellQuote(m_home.File("inventory_v4.db")) +
                       " report " + strReport + (strLcp.empty() ? "" : " --lcp " + strLcp) + " --pdf " +
                       ShellQuote(strPdf));
        return result.m_nStatus == 0 ? PdfPages(strPdf) : 0;
    }

    std::string CliPdf() const { return m_home.File("cli.pdf"); }

};

TEST_F(PlantReportWindowTest, PlantReportsAreOfferedForVersion4InventoriesOnly)
{
    const int plantCommands[] = {ID_REPORT_LCP, ID_REPORT_IPPC, ID_REPORT_NACE};
    Start();
    for (int nId : plantCommands)
        EXPECT_FALSE(Enabled(nId)) << nId;

    m_ui.m_fileChoices.push_back(m_home.File("inventory_v4.db"));
    ASSERT_TRUE(m_pFrame->OnCommand(ID_FILE_OPEN_DATABASE));
    for (int nId : plantCommands)
        EXPECT_TRUE(Enabled(nId)) << nId;

    struct Case {
        int m_nCommand;
        const char* m_pszTemplate;
        const char* m_pszTitle;
        const char* m_pszCaption;
    };
    for (const Case& c : {Case{ID_REPORT_LCP, "CFMPLCP", "Reports - LCP", "Large Combustion Plants"},
                          Case{ID_REPORT_IPPC, "CFMPIPPC", "Reports - IPPC", "IPPC"},
                          Case{ID_REPORT_NACE, "CFMPNACE", "Reports - NACE", "NACE"}}) {
        SCOPED_TRACE(c.m_pszTemplate);
        auto* pForm = Open<CFMPPLANTFORM>(c.m_nCommand, c.m_pszTemplate);
        ASSERT_NE(pForm, nullptr);
        EXPECT_EQ(pForm->windowTitle(), c.m_pszTitle);
        EXPECT_EQ(qobject_cast<QLabel*>(Control(pForm, IDC_CAPTION))->text(), c.m_pszCaption);
        EXPECT_EQ(FrameWindowOf(pForm)->pos(), QPoint(100, 100));
        // Preview is the initial output; the reports that need a calculation wait for one.
        EXPECT_TRUE(qobject_cast<QRadioButton*>(Control(pForm, CFMPPLANTFORM::kPreview))->isChecked());
        EXPECT_FALSE(qobject_cast<QRadioButton*>(Control(pForm, CFMPPLANTFORM::kPrint))->isChecked());
        for (const PlantReportButton& button : pForm->ReportButtons())
            EXPECT_EQ(Control(pForm, button.m_nId)->isEnabled(), !button.m_bNeedsCalculation) << button.m_nId;
        EXPECT_EQ(Control(pForm, CFMPPLANTFORM::kExportPdf)->isEnabled(), c.m_nCommand == ID_REPORT_LCP);
        // The same command again brings the window to the front.
        EXPECT_TRUE(m_pFrame->OnCommand(c.m_nCommand));
        EXPECT_EQ(m_pFrame->MdiClient().subWindowList().size(), 1);
        Click(pForm, IDC_CLOSE);
        Settle();
        EXPECT_EQ(m_pFrame->OpenForm(c.m_pszTemplate), nullptr);
    }

    // A version 3 inventory: the plant reports are off and their commands do nothing; the
    // other reports stay available.
    m_ui.m_fileChoices.push_back(m_home.File("inventory_v3.db"));
    ASSERT_TRUE(m_pFrame->OnCommand(ID_FILE_OPEN_DATABASE));
    for (int nId : plantCommands) {
        EXPECT_FALSE(Enabled(nId)) << nId;
        EXPECT_FALSE(m_pFrame->OnCommand(nId)) << nId;
    }
    EXPECT_TRUE(Enabled(ID_REPORT_EMISSIONS));
    EXPECT_FALSE(m_pFrame->IsFormOpen());
}

TEST_F(PlantReportWindowTest, LcpPreviewsShowThePagesOfThePdfForEveryLcpChoice)
{
    Start(m_home.File("inventory_v4.db"));
    auto* pForm = Open<CFMPLCP>(ID_REPORT_LCP, "CFMPLCP");
    ASSERT_NE(pForm, nullptr);
    EXPECT_TRUE(qobject_cast<QRadioButton*>(Control(pForm, CFMPLCP::kLcpNo))->isChecked());
    Click(pForm, IDC_CALCULATE);
    EXPECT_TRUE(pForm->Engine().HasResults());
    EXPECT_TRUE(Control(pForm, CFMPLCP::kEmissions)->isEnabled());
    EXPECT_EQ(pForm->ProgressBar()->value(), 0);
    EXPECT_GT(m_ui.m_nProgressSteps, 0);  // the pass moved the progress
    EXPECT_EQ(m_ui.m_nWaitDepth, 0);

    // The stacks report is landscape: with no printer it is previewed on its template's page
    // turned across, not cut to an upright one.
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    WithPreview([&] { Click(pForm, CFMPLCP::kStacks); }, "close",
                [&](CMPreviewView& preview) { orientation = preview.PreviewWidget()->orientation(); });
    EXPECT_EQ(orientation, QPageLayout::Landscape);

    struct Choice {
        int m_nRadio;
        int m_nChoice;
        const char* m_pszCli;
    };
    struct Report {
        int m_nButton;
        const char* m_pszCli;
    };
    for (const Choice& choice : {Choice{CFMPLCP::kLcpNo, 0, "no"}, Choice{CFMPLCP::kLcpNew, 1, "new"},
                                 Choice{CFMPLCP::kLcpOld, 2, "old"}, Choice{CFMPLCP::kLcpNewOld, 3, "new+old"}}) {
        Click(pForm, choice.m_nRadio);
        for (const Report& report : {Report{CFMPLCP::kPlantsAndParts, "lcpa"}, Report{CFMPLCP::kStacks, "lcpb"},
                                     Report{CFMPLCP::kEmissions, "lcpc"}}) {
            SCOPED_TRACE(std::string(choice.m_pszCli) + " " + report.m_pszCli);
            const int nPages = PreviewPages(pForm, report.m_nButton);
            EXPECT_GT(nPages, 0);
            EXPECT_EQ(nPages, CliPdfPages(report.m_pszCli, choice.m_pszCli));
            EXPECT_EQ(pForm->LcpEngine().m_nLcpChoice, choice.m_nChoice);
            // The window's PDF of the same report has the lines of vesk-cli's.
            const std::string strPdf = m_home.File("window.pdf");
            m_ui.m_fileChoices.push_back(strPdf);
            ASSERT_TRUE(pForm->ExportPdf(report.m_nButton));
            EXPECT_EQ(PdfPages(strPdf), nPages);
            const std::string strText = PdfText(strPdf);
            EXPECT_NE(strText.find("Plant"), std::string::npos);
            EXPECT_EQ(strText, PdfText(CliPdf()));
            EXPECT_EQ(m_ui.m_messages.size(), 1u);  // where the PDF was written, and nothing else
            m_ui.Clear();
        }
    }
    EXPECT_EQ(m_ui.m_nWaitDepth, 0);
}

TEST_F(PlantReportWindowTest, IppcAndNacePreviewsShowThePagesOfThePdf)
{
    Start(m_home.File("inventory_v4.db"));
    struct Case {
        int m_nCommand;
        const char* m_pszTemplate;
        const char* m_pszCli;
    };
    for (const Case& c : {Case{ID_REPORT_IPPC, "CFMPIPPC", "ippc"}, Case{ID_REPORT_NACE, "CFMPNACE", "nace"}}) {
        SCOPED_TRACE(c.m_pszCli);
        auto* pForm = Open<CFMPCODEFORM>(c.m_nCommand, c.m_pszTemplate);
        ASSERT_NE(pForm, nullptr);
        // The pollutant list was loaded when the form opened: IPPC reports those of IPPC_Pol
        // that the inventory has, NACE all of them.
        const PollutantList& pollutants = pForm->Engine().Lists().m_pollutants;
        ASSERT_GT(pollutants.Count(), 0);
        if (c.m_nCommand == ID_REPORT_NACE)
            EXPECT_EQ(pollutants.SelectedCount(), pollutants.Count());
        else
            EXPECT_GT(pollutants.SelectedCount(), 0);
        Click(pForm, IDC_CALCULATE);
        ASSERT_TRUE(pForm->Engine().HasResults());
        EXPECT_TRUE(Control(pForm, CFMPCODEFORM::kExportPdf)->isEnabled());
        const int nPages = PreviewPages(pForm, CFMPCODEFORM::kEmissions);
        EXPECT_GT(nPages, 0);
        EXPECT_EQ(nPages, CliPdfPages(c.m_pszCli));
        Click(pForm, IDC_CLOSE);
        Settle();
    }
    EXPECT_TRUE(m_ui.m_messages.empty()) << m_ui.MessageTexts().front();
}

TEST_F(PlantReportWindowTest, PrintingWithoutPrinterSaysSo)
{
    Start(m_home.File("inventory_v4.db"));
    auto* pForm = Open<CFMPLCP>(ID_REPORT_LCP, "CFMPLCP");
    ASSERT_NE(pForm, nullptr);

    // Print as the output choice.
    Click(pForm, CFMPPLANTFORM::kPrint);
    Click(pForm, CFMPLCP::kStacks);
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText, theNoPrinterMessage);
    EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Pozor");

    // The Print button of the preview.
    m_ui.Clear();
    Click(pForm, CFMPPLANTFORM::kPreview);
    const int nPages = WithPreview([&] { Click(pForm, CFMPLCP::kPlantsAndParts); }, "print");
    EXPECT_GT(nPages, 0);
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{theNoPrinterMessage});
    EXPECT_EQ(m_ui.m_nWaitDepth, 0);
}

TEST_F(PlantReportWindowTest, ExportPdfWritesThePagesOfThePreview)
{
    Start(m_home.File("inventory_v4.db"));
    auto* pForm = Open<CFMPLCP>(ID_REPORT_LCP, "CFMPLCP");
    ASSERT_NE(pForm, nullptr);
    auto* pExport = qobject_cast<QPushButton*>(Control(pForm, CFMPPLANTFORM::kExportPdf));
    ASSERT_NE(pExport->menu(), nullptr);
    QAction* pStacks = pForm->findChild<QAction*>(QStringLiteral("export_pdf_%1").arg(CFMPLCP::kStacks));
    QAction* pEmissions = pForm->findChild<QAction*>(QStringLiteral("export_pdf_%1").arg(CFMPLCP::kEmissions));
    ASSERT_NE(pStacks, nullptr);
    ASSERT_NE(pEmissions, nullptr);
    EXPECT_FALSE(pEmissions->isEnabled());

    // The file chosen gets the pages of the preview, and the user is told where it is.
    Click(pForm, CFMPLCP::kLcpNewOld);
    const int nPreviewPages = PreviewPages(pForm, CFMPLCP::kStacks);
    const std::string strPdf = m_home.File("stacks.pdf");
    m_ui.m_fileChoices.push_back(strPdf);
    pStacks->trigger();
    ASSERT_EQ(PdfPages(strPdf), nPreviewPages);
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText,
              std::to_string(nPreviewPages) + " page(s) written to the PDF file " + strPdf + ".");
    EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Information);
    EXPECT_EQ(pForm->LastPdfPath(), strPdf);

    // A link is followed: the file it points at gets the report, the link stays.
    m_ui.Clear();
    const std::string strTarget = m_home.File("target.pdf");
    WriteFile(strTarget, "old");
    fs::create_symlink("target.pdf", m_home.File("link.pdf"));
    m_ui.m_fileChoices.push_back(m_home.File("link.pdf"));
    EXPECT_TRUE(pForm->ExportPdf(CFMPLCP::kPlantsAndParts));
    EXPECT_TRUE(fs::is_symlink(m_home.File("link.pdf")));
    EXPECT_GT(PdfPages(strTarget), 0);
    EXPECT_EQ(pForm->LastPdfPath(), strTarget);

    // Cancel writes nothing and says nothing; a folder or a read-only file is refused and
    // stays as it was.
    m_ui.Clear();
    m_ui.m_fileChoices.push_back(std::nullopt);
    EXPECT_FALSE(pForm->ExportPdf(CFMPLCP::kStacks));
    EXPECT_TRUE(m_ui.m_messages.empty());
    fs::create_directory(m_home.File("folder.pdf"));
    const std::string strReadOnly = m_home.File("readonly.pdf");
    WriteFile(strReadOnly, "kept");
    chmod(strReadOnly.c_str(), 0444);
    m_ui.m_fileChoices.push_back(m_home.File("folder.pdf"));
    m_ui.m_fileChoices.push_back(strReadOnly);
    EXPECT_FALSE(pForm->ExportPdf(CFMPLCP::kStacks));
    EXPECT_FALSE(pForm->ExportPdf(CFMPLCP::kStacks));
    EXPECT_EQ(m_ui.MessageTexts(),
              (std::vector<std::string>{"The PDF file " + m_home.File("folder.pdf") + " was not written: " +
                                            m_home.File("folder.pdf") + " is not a regular file.",
                                        "The PDF file " + strReadOnly + " was not written: " + strReadOnly +
                                            " is read-only."}));
    EXPECT_TRUE(ReadFile(strReadOnly) == "kept");
    EXPECT_TRUE(fs::is_directory(m_home.File("folder.pdf")));

    EXPECT_EQ(m_ui.m_nWaitDepth, 0);
}

TEST_F(PlantReportWindowTest, NoDataShowsNoPreviewAndWritesNoPdf)
{
    {
        CMDaoDatabase inventory;
        std::string strError;
        ASSERT_TRUE(inventory.Open(m_home.File("inventory_v4.db"), strError)) << strError;
        inventory.Execute("UPDATE Lps_parts SET lcp_flag = 0");
    }
    Start(m_home.File("inventory_v4.db"));
    auto* pForm = Open<CFMPLCP>(ID_REPORT_LCP, "CFMPLCP");
    ASSERT_NE(pForm, nullptr);
    Click(pForm, CFMPLCP::kLcpNewOld);
    EXPECT_EQ(PreviewPages(pForm, CFMPLCP::kStacks), -1);
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{"No data"});
    m_ui.Clear();
    m_ui.m_fileChoices.push_back(m_home.File("nodata.pdf"));
    EXPECT_FALSE(pForm->ExportPdf(CFMPLCP::kStacks));
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{"No data"});
    EXPECT_FALSE(fs::exists(m_home.File("nodata.pdf")));
    EXPECT_EQ(m_ui.m_nWaitDepth, 0);
}

TEST_F(PlantReportWindowTest, IppcExportPdfAfterCalculate)
{
    Start(m_home.File("inventory_v4.db"));
    auto* pForm = Open<CFMPIPPC>(ID_REPORT_IPPC, "CFMPIPPC");
    ASSERT_NE(pForm, nullptr);
    Click(pForm, IDC_CALCULATE);
    const std::string strPdf = m_home.File("ippc.pdf");
    m_ui.m_fileChoices.push_back(strPdf);
    Click(pForm, CFMPPLANTFORM::kExportPdf);
    EXPECT_EQ(PdfPages(strPdf), CliPdfPages("ippc"));
    EXPECT_EQ(m_ui.m_messages.size(), 1u);
}

// A template without a field the report fills: the windows say which, and show no preview of
// pages without their values. Numbers the boxes cannot show are listed before the preview,
// which shows "####" in their place.
TEST_F(PlantReportWindowTest, AMissingFieldShowsNoPreviewAndUnshowableNumbersAreListed)
{
    {
        CMDaoDatabase inventory;
        std::string strError;
        ASSERT_TRUE(inventory.Open(m_home.File("inventory_v4.db"), strError)) << strError;
        inventory.Execute("UPDATE Lps_stack SET lpsst_tmp = 9e999 WHERE rowid = (SELECT min(rowid) FROM Lps_stack)");
    }
    // The stack template's "lpsst_he" box renamed: the name keeps its length in the file.
    const std::string strTemplate = m_home.File("reportdir/LCPB.mrp");
    const std::string strShipped = ReadFile(strTemplate);
    std::string strChanged = strShipped;
    const size_t nAt = strChanged.find("\x08lpsst_he");
    ASSERT_NE(nAt, std::string::npos);
    strChanged.replace(nAt, 9, "\x08lpsst_XX");
    WriteFile(strTemplate, strChanged);

    Start(m_home.File("inventory_v4.db"));
    auto* pForm = Open<CFMPLCP>(ID_REPORT_LCP, "CFMPLCP");
    ASSERT_NE(pForm, nullptr);
    Click(pForm, CFMPLCP::kLcpNewOld);
    EXPECT_EQ(PreviewPages(pForm, CFMPLCP::kStacks), -1);
    const std::vector<std::string> texts = m_ui.MessageTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Objekt lpsst_he neexistuje");
    EXPECT_EQ(texts.back(), "The report template " + strTemplate +
                                " has no field \"lpsst_he\" of region \"MainDet\", which the report fills; nothing is printed.");

    WriteFile(strTemplate, strShipped);
    m_ui.Clear();
    std::string strShown;
    const int nPages = WithPreview([&] { Click(pForm, CFMPLCP::kStacks); }, "close",
                                   [&](CMPreviewView&) { strShown = m_ui.MessageTexts().empty() ? "" : m_ui.MessageTexts()[0]; });
    EXPECT_GT(nPages, 0);
    // The list came before the preview.
    EXPECT_EQ(strShown.rfind("These numbers are not finite or do not fit their boxes; the report prints them as ####:\nPlant ",
                             0),
              0u)
        << strShown;
    EXPECT_NE(strShown.find(": field \"lpsst_tmp\" of region \"MainDet\" holds inf."), std::string::npos) << strShown;
}

}  // namespace
