// vesk-cli report: the five plant reports as PDF files, its usage errors and "No data".

#include <filesystem>
#include <regex>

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
        std::string strEnv = "env -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
        if (!strTmpDir.empty())
            strEnv += "TMPDIR=" + ShellQuote(strTmpDir) + " ";
        return RunCommand(strEnv + std::string(VESK_CLI_PATH) + " --home " + ShellQuote(m_dir.Path()) + " report " +
                          strArguments + " --inventory " + ShellQuote(InventoryPath()));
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

}  // namespace
