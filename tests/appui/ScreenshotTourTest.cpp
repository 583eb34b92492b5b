#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include <QImage>

#include <gtest/gtest.h>

#include "ScreenshotTour.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

class ScreenshotTourTest : public ::testing::Test {
protected:
    // A program home with the built home's files (not its programs).
    static void CopyBuiltHome(const fs::path& target)
    {
        const fs::path built(KESTROVA_BUILD_HOME_DIR);
        for (const char* pszFile : {"Kestrova_III.db", "Kestrova_III_man.html"})
            fs::copy_file(built / pszFile, target / pszFile);
        for (const char* pszDir : {"demo", "ExcelDir", "reportdir", "images"})
            if (fs::exists(built / pszDir))
                fs::copy(built / pszDir, target / pszDir, fs::copy_options::recursive);
    }

    // How many different colours a picture has (a blank or failed grab has one or two).
    static int ColourCount(const QImage& image)
    {
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        return static_cast<int>(colours.size());
    }
};

TEST_F(ScreenshotTourTest, VisitsTheMenusAndWindowsWithAPicturePerStep)
{
    TempDir home;
    TempDir pictures;
    CopyBuiltHome(home.Path());
    const fs::path dir = fs::path(pictures.Path()) / "shots";
    std::ostringstream out;
    const ScreenshotTourResult result = RunScreenshotTour(home.Path(), dir.string(), out);
    const std::string strOut = out.str();
    ASSERT_TRUE(result.m_bCompleted) << strOut;

    // One PNG of the main window per step, and nothing else in the folder.
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(dir))
        written.insert(entry.path().filename().string());
    std::set<std::string> expected;
    for (const std::string& strStep : result.m_steps)
        expected.insert(strStep + ".png");
    EXPECT_EQ(written, expected);
    std::map<std::string, QImage> images;
    for (const std::string& strStep : result.m_steps) {
        const QImage image(QString::fromStdString((dir / (strStep + ".png")).string()));
        ASSERT_FALSE(image.isNull()) << strStep;
        EXPECT_EQ(image.size(), QSize(1600, 1000)) << strStep;
        EXPECT_GT(ColourCount(image), 8) << strStep;
        images[strStep] = image;
    }

    // The steps that matter for the manual: the calculation forms before and after Calculate,
    // their table windows, the arranged windows, the viewers and About.
    for (const char* pszStep :
         {"start", "file_open_database", "menu_reports", "menu_reports_unfccc_crf_1999",
          "reports_unfccc_crf_1999_emissions_all_sectors", "reports_unfccc_crf_1999_emissions_all_sectors_calculated",
          "crf_table_1s", "crf_table_2iis1", "crf_all_sectors", "reports_unfccc_crf_1999_fuels_background_data_sect_1",
          "reports_unfccc_crf_1999_fuels_background_data_sect_1_calculated", "crf_fuel_table_1aa",
          "reports_nfr_annual_format_reporting", "reports_nfr_annual_format_reporting_calculated", "nfr_table_1a",
          "nfr_table_2b", "reports_xml", "reports_xml_target", "reports_xml_calculated", "view_status_bar",
          "view_view_log_file", "help_about_kestrova_iii", "help_index", "form_maximised", "window_cascade",
          "window_tile", "window_arrange_icons", "menu_window", "file_close_database", "crf_table_1s_sources",
          "reports_checks_before_submission_run", "root_data_crf_category_snap_pollutant_find",
          "root_data_crf_category_snap_pollutant_insert", "root_data_energy_balance_fuels_edit",
          "root_data_managing_of_co2_nmvoc_contribution_to_co2", "save_chooser", "save_chooser_replace"})
        EXPECT_EQ(images.count(pszStep), 1u) << pszStep << "\n" << strOut;
    // Calculate, a table window and the maximised form change what the window shows.
    for (const auto& [strBefore, strAfter] :
         std::vector<std::pair<std::string, std::string>>{
             {"start", "file_open_database"},
             {"reports_unfccc_crf_1999_emissions_all_sectors", "reports_unfccc_crf_1999_emissions_all_sectors_calculated"},
             {"reports_unfccc_crf_1999_emissions_all_sectors_calculated", "crf_table_1s"},
             {"window_cascade", "window_tile"},
             {"view_status_bar", "view_view_log_file"}})
        if (images.count(strBefore) != 0 && images.count(strAfter) != 0) {
            EXPECT_NE(images[strBefore], images[strAfter]) << strBefore << " / " << strAfter;
        }

    // The exports the tour pressed wrote their files and said so.
    EXPECT_NE(strOut.find("Export into XML file was successful: "), std::string::npos) << strOut;
    // Every skipped command was told on the output, and nothing else was skipped silently.
    for (const std::string& strPath : result.m_skipped)
        EXPECT_NE(strOut.find("skipped: " + strPath + " ("), std::string::npos) << strPath;
    std::size_t nSkippedLines = 0;
    for (std::size_t at = strOut.find("skipped: "); at != std::string::npos; at = strOut.find("skipped: ", at + 1))
        ++nSkippedLines;
    EXPECT_EQ(nSkippedLines, result.m_skipped.size());
    EXPECT_NE(strOut.find("File > Exit: the program ends"), std::string::npos);

    // After every step only the main window and the window the step shows are on the screen:
    // a progress window left behind (after the sources of a value, after the checks) is a fault.
    std::string strStrays;
    for (const std::string& strStray : result.m_strays)
        strStrays += strStray + "\n";
    EXPECT_TRUE(result.m_strays.empty()) << "stray windows:\n" << strStrays;
}

TEST_F(ScreenshotTourTest, BuiltHomeHoldsTheManualAndEveryPictureItShows)
{
    const fs::path built(KESTROVA_BUILD_HOME_DIR);
    const std::string strManual = ReadFile((built / "Kestrova_III_man.html").string());
    // The home holds the current manual, not an older copy.
    EXPECT_EQ(strManual, ReadFile(KESTROVA_MANUAL_SOURCE_DIR "/Kestrova_III_man.html"));

    const std::regex img(R"(<img\b[^>]*\bsrc\s*=\s*"([^"]+)\")", std::regex::icase);
    std::set<std::string> sources;
    for (auto it = std::sregex_iterator(strManual.begin(), strManual.end(), img); it != std::sregex_iterator(); ++it)
        sources.insert((*it)[1].str());
    ASSERT_GE(sources.size(), 10u);
    for (const std::string& strSource : sources) {
        EXPECT_EQ(strSource.rfind("images/", 0), 0u) << strSource;
        const fs::path picture = built / strSource;
        ASSERT_TRUE(fs::is_regular_file(picture)) << strSource;
        EXPECT_FALSE(QImage(QString::fromStdString(picture.string())).isNull()) << strSource;
    }
}

}  // namespace
