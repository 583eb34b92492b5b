// vesk-cli report: the five plant reports as PDF files, its usage errors and "No data".

#include <filesystem>
#include <functional>
#include <regex>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "CMRData.h"
#include "CRepdesignerDoc.h"

#include "PlantFixture.h"

namespace {

class ReportCliTest : public PlantFixture {
protected:
    // Runs vesk-cli report as a batch job outside a desktop session: no display, no runtime
    // folder, temporary files in strTmpDir when given.
    CommandResult Report(const std::string& strArguments, const std::string& strTmpDir = {})
    {
        OpenDatabases();
        // A job that blocks is ended after two minutes, and fails its test.
        std::string strEnv = "timeout 120 env -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
        if (!strTmpDir.empty())
            strEnv += "TMPDIR=" + ShellQuote(strTmpDir) + " ";
        return RunCommand(strEnv + std::string(VESK_CLI_PATH) + " --home " + ShellQuote(m_dir.Path()) + " report " +
                          strArguments + " --inventory " + ShellQuote(InventoryPath()));
    }

    // Makes the home's "reportdir" a folder of copies of the shipped templates.
    void CopyTemplates()
    {
        OpenDatabases();
        std::filesystem::remove_all(m_dir.File("reportdir"));
        std::filesystem::copy(std::string(KESTROVA_HOME_DIR) + "/reportdir", m_dir.File("reportdir"));
    }

    // Changes the home's copy of a template.
    void ChangeTemplate(const std::string& strFile, const std::function<void(CRepdesignerDoc&)>& fnChange)
    {
        const std::string strPath = m_dir.File("reportdir/" + strFile);
        const std::string strBytes = ReadFile(strPath);
        auto pDoc = LoadTemplate(std::vector<std::uint8_t>(strBytes.begin(), strBytes.end()), nullptr);
        fnChange(*pDoc);
        const std::vector<std::uint8_t> bytes = StoreTemplate(*pDoc);
        WriteFile(strPath, std::string(bytes.begin(), bytes.end()));
    }
};

TEST_F(ReportCliTest, EveryReportIsWrittenAsPdf)
{
    struct Case {
        const char* m_pszArguments;
        const char* m_pszExpected;
    };
    for (const Case& c : {Case{"lcpa --lcp old", "COA01"}, Case{"lcpb --lcp new+old", "Temperature"},
                          Case{"lcpc --lcp new", "15 000.00"}, Case{"ippc", "Combustion plants < 300 MW"},
                          Case{"nace", "Steam and hot water supply"}}) {
        SCOPED_TRACE(c.m_pszArguments);
        const std::string strPdf = m_dir.File("report.pdf");
        TempDir tmp;
        const CommandResult result = Report(std::string(c.m_pszArguments) + " --pdf " + ShellQuote(strPdf), tmp.Path());
        ASSERT_EQ(result.m_nStatus, 0) << result.m_strErr;
        EXPECT_NE(PdfText(strPdf).find(c.m_pszExpected), std::string::npos);
        // Standard error holds the program's own message and nothing of the graphics system,
        // whose private runtime folder is gone afterwards.
        EXPECT_TRUE(std::regex_match(result.m_strErr,
                                     std::regex("vesk-cli: [1-9][0-9]* page\\(s\\) written to " + strPdf + "\n")))
            << result.m_strErr;
        EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));
    }
}

TEST_F(ReportCliTest, UsageErrorsAndNoData)
{
    const std::string strPdf = " --pdf " + ShellQuote(m_dir.File("x.pdf"));
    EXPECT_EQ(Report("lcpd" + strPdf).m_nStatus, 2);
    EXPECT_EQ(Report("lcpa --lcp all" + strPdf).m_nStatus, 2);
    EXPECT_EQ(Report("nace --lcp new" + strPdf).m_nStatus, 2);
    EXPECT_EQ(Report("lcpa").m_nStatus, 2);

    ExecInventory("UPDATE Lps_parts SET lcp_flag = 0");
    const CommandResult noData = Report("lcpa --lcp new+old" + strPdf);
    EXPECT_EQ(noData.m_nStatus, 1);
    EXPECT_NE(noData.m_strErr.find("Kestrova: No data"), std::string::npos) << noData.m_strErr;

    ExecInventory("UPDATE Strings SET texts = 'DATABASE-V-3' WHERE name = 'VR'");
    const CommandResult version3 = Report("lcpa" + strPdf);
    EXPECT_EQ(version3.m_nStatus, 1);
    EXPECT_NE(version3.m_strErr.find("version 4"), std::string::npos) << version3.m_strErr;
}

TEST_F(ReportCliTest, ATemplateWithAbsurdDecimalsIsRefusedWithoutACrash)
{
    OpenDatabases();
    // The home's IPPC template, with every text box asking for 2147483647 decimals.
    std::filesystem::remove(m_dir.File("reportdir"));
    std::filesystem::create_directory(m_dir.File("reportdir"));
    const std::string strShipped = ReadFile(std::string(KESTROVA_HOME_DIR) + "/reportdir/IPPC.mrp");
    auto pDoc = LoadTemplate(std::vector<std::uint8_t>(strShipped.begin(), strShipped.end()), nullptr);
    for (const auto& pObject : pDoc->m_data.m_objects)
        if (auto* pBox = dynamic_cast<CMTEXTBOX*>(pObject.get()))
            pBox->m_nDecimals = 2147483647;
    const std::vector<std::uint8_t> bytes = StoreTemplate(*pDoc);
    WriteFile(m_dir.File("reportdir/IPPC.mrp"), std::string(bytes.begin(), bytes.end()));

    const std::string strPdf = m_dir.File("ippc.pdf");
    const CommandResult result = Report("ippc --pdf " + ShellQuote(strPdf));
    EXPECT_EQ(result.m_nStatus, 1) << result.m_strErr;
    EXPECT_NE(result.m_strErr.find("decimals 2147483647, outside 0 to 20"), std::string::npos) << result.m_strErr;
    EXPECT_FALSE(std::filesystem::exists(strPdf));
}

// A template that lacks a box the report fills stops the report naming the field: no PDF of
// empty pages, exit 1. The engine's own message about the object stays as it is.
TEST_F(ReportCliTest, ATemplateWithoutAFieldTheReportFillsStopsTheReport)
{
    const struct {
        const char* m_pszReport;
        const char* m_pszTemplate;
        const char* m_pszObject;  // renamed in the template
        const char* m_pszRegion;
    } cases[] = {
        {"ippc", "IPPC.mrp", "IPPC_code", "MainDet"},
        {"nace", "NACE.mrp", "emission", "EmisDet"},
        {"lcpb --lcp new+old", "LCPB.mrp", "lpsst_tmp", "MainDet"},
        {"lcpc --lcp new+old", "LCPC.mrp", "VEF2", "PartDet"},
        {"lcpa --lcp old", "LCPA.mrp", "printDateTime", "PF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszObject);
        CopyTemplates();
        ChangeTemplate(c.m_pszTemplate, [&](CRepdesignerDoc& doc) {
            for (const auto& pObject : doc.m_data.m_objects)
                if (pObject->m_strName == c.m_pszObject)
                    pObject->m_strName = "renamed";
        });
        const std::string strPdf = m_dir.File("report.pdf");
        const CommandResult result = Report(std::string(c.m_pszReport) + " --pdf " + ShellQuote(strPdf));
        EXPECT_EQ(result.m_nStatus, 1) << result.m_strErr;
        EXPECT_NE(result.m_strErr.find(std::string("Pozor: Objekt ") + c.m_pszObject + " neexistuje"), std::string::npos)
            << result.m_strErr;
        EXPECT_NE(result.m_strErr.find(m_dir.File("reportdir/") + c.m_pszTemplate + " has no field \"" + c.m_pszObject +
                                       "\" of region \"" + c.m_pszRegion + "\", which the report fills; nothing is printed."),
                  std::string::npos)
            << result.m_strErr;
        EXPECT_FALSE(std::filesystem::exists(strPdf));
        EXPECT_EQ(result.m_strErr.find("page(s) written"), std::string::npos) << result.m_strErr;
    }
}

// Numbers that are not finite or do not fit their box print as "####", never as "inf" or with
// leading digits cut; the PDF is written, each number is listed naming plant, field and
// value, and the job exits 1.
TEST_F(ReportCliTest, NumbersThatCannotBeShownAreMarkedListedAndExitWithOne)
{
    CopyTemplates();
    ExecInventory("UPDATE Lps_stack SET lpsst_tmp = 9e999, lpsst_he = 1e15 WHERE lps_id = 'P1' AND lpsst_id = 'S1'");
    ExecInventory("UPDATE Act_stack SET perc = -9e999 WHERE part_id = 'N1'");
    const std::string strPdf = m_dir.File("stacks.pdf");
    const CommandResult result = Report("lcpb --lcp new+old --pdf " + ShellQuote(strPdf));
    EXPECT_EQ(result.m_nStatus, 1) << result.m_strErr;
    for (const char* pszWarning : {"Plant P1, stack S1: field \"lpsst_he\" of region \"MainDet\" holds 1000000000000000.000.",
                                   "Plant P1, stack S1: field \"lpsst_tmp\" of region \"MainDet\" holds inf.",
                                   "Plant P1, stack S1: field \"perc\" of region \"MainDet\" holds -inf."})
        EXPECT_NE(result.m_strErr.find(pszWarning), std::string::npos) << pszWarning << "\n" << result.m_strErr;
    EXPECT_NE(result.m_strErr.find("page(s) written to " + strPdf), std::string::npos) << result.m_strErr;
    const std::string strText = PdfText(strPdf);
    EXPECT_NE(strText.find("####"), std::string::npos) << strText;
    EXPECT_EQ(strText.find("inf"), std::string::npos) << strText;
    EXPECT_EQ(strText.find("000000000000.000"), std::string::npos) << strText;
    // The rest of the lines is printed as ever.
    EXPECT_NE(strText.find("Alpha Power"), std::string::npos) << strText;

    // The emissions report checks its computed numbers the same way.
    ExecInventory("UPDATE Lps_rates SET lpsrat_val = 1e300 WHERE lps_id = 'P1' AND part_id = 'K1' AND fuel_id = 'COA01'");
    const CommandResult emissions = Report("lcpc --lcp new+old --pdf " + ShellQuote(m_dir.File("lcpc.pdf")));
    EXPECT_EQ(emissions.m_nStatus, 1) << emissions.m_strErr;
    EXPECT_NE(emissions.m_strErr.find("Plant P1, part K1: field \"Emis1\" of region \"PartDet\" holds "), std::string::npos)
        << emissions.m_strErr;
    EXPECT_NE(emissions.m_strErr.find("Plant P1, part K1, fuel group COA: field \"lpsrat_val\""), std::string::npos)
        << emissions.m_strErr;
}

// A FIFO or a folder in the place of a report template is refused by name at once.
TEST_F(ReportCliTest, ATemplateThatIsNoRegularFileIsRefusedAtOnce)
{
    CopyTemplates();
    std::filesystem::remove(m_dir.File("reportdir/LCPA.mrp"));
    ASSERT_EQ(mkfifo(m_dir.File("reportdir/LCPA.mrp").c_str(), 0600), 0);
    std::filesystem::remove(m_dir.File("reportdir/IPPC.mrp"));
    std::filesystem::create_directory(m_dir.File("reportdir/IPPC.mrp"));
    for (const auto& [strReport, strReason] : {std::pair<std::string, std::string>{"lcpa", "LCPA.mrp\" is a FIFO"},
                                               {"ippc", "IPPC.mrp\" is a folder"}}) {
        const std::string strPdf = m_dir.File("x.pdf");
        const CommandResult result = Report(strReport + " --pdf " + ShellQuote(strPdf));
        EXPECT_EQ(result.m_nStatus, 1) << result.m_strErr;
        EXPECT_NE(result.m_strErr.find("The report template cannot be opened: \"" + m_dir.File("reportdir/") + strReason),
                  std::string::npos)
            << result.m_strErr;
        EXPECT_FALSE(std::filesystem::exists(strPdf));
    }
}

}  // namespace
