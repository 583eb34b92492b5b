// vesk-cli never destroys what it reads: an output file named like the inventory, the previous
// inventory, the auxiliary database or a template is refused with both named, and the file
// stays as it was; a job's options and echoes stay within bounds.
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Both paths come from build definitions, and the tests run the built vesk-cli as a separate
// process.
const std::string kCli = VESK_CLI_PATH;
const std::string kHome = KESTROVA_HOME_DIR;

// A program home of its own with the build's root data and templates, and a copy of the demo
// inventory beside it.
class InputProtectionCliTest : public ::testing::Test {
protected:
    // Each test works on copies, so a chmod or a stray write touches only its own files.
    void SetUp() override
    {
        fs::copy_file(kHome + "/Kestrova_III.db", m_home.File("Kestrova_III.db"));
        fs::copy(kHome + "/reportdir", m_home.File("reportdir"), fs::copy_options::recursive);
        fs::copy(kHome + "/ExcelDir", m_home.File("ExcelDir"), fs::copy_options::recursive);
        fs::copy_file(kHome + "/demo/demo_inventory_v4.db", m_files.File("inv.db"));
        fs::copy_file(kHome + "/demo/demo_inventory_v4.db", m_files.File("prev.db"));
    }

    // The arguments are appended as they stand, so the shell splits them into words after the
    // quoted home and inventory options.
    CommandResult Cli(const std::string& strArguments) const
    {
        return RunCommand(ShellQuote(kCli) + " --home " + ShellQuote(m_home.Path()) + " --inventory " +
                          ShellQuote(m_files.File("inv.db")) + " " + strArguments);
    }

    TempDir m_home;
    TempDir m_files;
};

TEST_F(InputProtectionCliTest, AnOutputThatNamesAnInputIsRefusedAndTheInputStays)
{
    const std::string strInventory = m_files.File("inv.db");
    const std::string strAux = m_home.File("Kestrova_III.db");
    const std::string strReportTemplate = m_home.File("reportdir/LCPA.mrp");
    const std::string strBookTemplate = m_home.File("ExcelDir/NFRsheets.xlsx");
    // The link checks that an output is compared with the inputs after the link is resolved, not
    // merely by how its path is spelled.
    fs::create_symlink(strInventory, m_files.File("link.db"));
    struct Case {
        std::string m_strArguments;
        std::string m_strTarget;  // the input the output would replace
        const char* m_pszSays;
        int m_nStatus;
    };
    // The check command refuses with status 2 and the others with 1. The journal case names a file
    // that may not exist at all.
    const Case cases[] = {
        {"calc --form crf --csv " + strInventory, strInventory, "the inventory database", 1},
        {"calc --form crf --csv " + m_files.File("link.db"), strInventory, "the inventory database", 1},
        {"table --table 1s --csv " + strInventory, strInventory, "the inventory database", 1},
        {"inventory-xml --out " + strInventory, strInventory, "the inventory database", 1},
        {"crf-xml --tables 1s --out " + strInventory, strInventory, "the inventory database", 1},
        {"nfr-xlsx --out " + strInventory, strInventory, "the inventory database", 1},
        {"report lcpa --pdf " + strInventory, strInventory, "the inventory database", 1},
        {"check --html " + strInventory, strInventory, "the inventory database", 2},
        {"check --previous " + m_files.File("prev.db") + " --html " + m_files.File("prev.db"), m_files.File("prev.db"),
         "the inventory database", 2},
        {"calc --form crf --csv " + strInventory + "-journal", strInventory + "-journal",
         "the journal of the inventory database", 1},
        {"calc --form nfr --csv " + strAux, strAux, "the auxiliary database", 1},
        {"explain --table 1s --category 1A1a --column SO2 --csv " + strAux, strAux, "the auxiliary database", 1},
        {"report lcpa --pdf " + strReportTemplate, strReportTemplate, "the report template", 1},
        // The workbook export says this in its own words.
        {"nfr-xlsx --out " + strBookTemplate, strBookTemplate, "cannot be filled. Choose another file.", 1},
    };
    for (const Case& c : cases) {
        // A target that was absent, such as the journal, must still be absent afterwards.
        const bool bExisted = fs::exists(c.m_strTarget);
        const std::string strBefore = bExisted ? ReadFile(c.m_strTarget) : std::string();
        const CommandResult result = Cli(c.m_strArguments);
        EXPECT_EQ(result.m_nStatus, c.m_nStatus) << c.m_strArguments << "\n" << result.m_strErr;
        const std::string strSays = c.m_pszSays;
        // A text beginning with "the " names the input's role. It is searched for as "is <role>"
        // and must come with the note that the file is not overwritten. Any other text is matched
        // as it stands.
        const bool bRole = strSays.rfind("the ", 0) == 0;
        EXPECT_NE(result.m_strErr.find(bRole ? "is " + strSays : strSays), std::string::npos)
            << c.m_strArguments << "\n" << result.m_strErr;
        if (bRole) {
            EXPECT_NE(result.m_strErr.find("it is not overwritten"), std::string::npos) << result.m_strErr;
        }
        EXPECT_EQ(fs::exists(c.m_strTarget), bExisted) << c.m_strArguments;
        if (bExisted) {
            EXPECT_TRUE(ReadFile(c.m_strTarget) == strBefore) << c.m_strArguments << ": the input was changed";
        }
    }
    // The inventory still opens as one.
    const CommandResult info = Cli("info");
    EXPECT_EQ(info.m_nStatus, 0) << info.m_strErr;
    // The refused runs must have left the link as a link, not replaced it with a file.
    EXPECT_TRUE(fs::is_symlink(m_files.File("link.db")));
}

TEST_F(InputProtectionCliTest, RepeatedTableIdsAreWrittenOnce)
{
    const std::string strOnce = m_files.File("once.xml");
    const std::string strThrice = m_files.File("thrice.xml");
    ASSERT_EQ(Cli("crf-xml --tables 1s --out " + strOnce).m_nStatus, 0);
    // The list repeats the id and holds an empty entry, and both are expected to be ignored.
    const CommandResult thrice = Cli("crf-xml --tables 1s,1s,,1s --out " + strThrice);
    ASSERT_EQ(thrice.m_nStatus, 0) << thrice.m_strErr;
    // The files differ only in their export time.
    auto countRecords = [](const std::string& strXml) {
        size_t n = 0;
        // Each hit restarts the search one character further on, so every "<Variable " is counted
        // once; three records give 3.
        for (size_t nAt = 0; (nAt = strXml.find("<Variable ", nAt)) != std::string::npos; ++nAt)
            ++n;
        return n;
    };
    const size_t nOnce = countRecords(ReadFile(strOnce));
    EXPECT_GT(nOnce, 0u);
    EXPECT_EQ(countRecords(ReadFile(strThrice)), nOnce);
}

TEST_F(InputProtectionCliTest, AReadOnlyAuxiliaryDatabaseServesEveryBatchJob)
{
    ASSERT_EQ(chmod(m_home.File("Kestrova_III.db").c_str(), 0444), 0);
    // Permission bits do not stop the superuser, so the read-only case cannot be produced under
    // that account.
    if (access(m_home.File("Kestrova_III.db").c_str(), W_OK) == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    const CommandResult info = Cli("info");
    EXPECT_EQ(info.m_nStatus, 0) << info.m_strErr;
    const CommandResult table = Cli("table --table 1s");
    EXPECT_EQ(table.m_nStatus, 0) << table.m_strErr;
    // "1A1a" in the output shows that the table really was computed from the read-only database.
    EXPECT_NE(table.m_strOut.find("1A1a"), std::string::npos);
}

TEST_F(InputProtectionCliTest, EchoedValuesAndNumbersStayWithinBounds)
{
    // A value of 100000 characters: each refusal may echo only part of it, keeping the error text
    // under 1000 bytes.
    const std::string strLong(100000, 'Q');
    struct Case {
        std::string m_strArguments;
        int m_nStatus;
        const char* m_pszSays;
    };
    const Case cases[] = {
        {"crf-xml --tables " + strLong + " --out " + m_files.File("x.xml"), 2, "is not a CRF table"},
        {"explain --table 1s --column SO2 --category " + strLong, 2, "has no category"},
        {strLong, 2, "unknown command"},
        {"check --threshold 1e400", 2, "--threshold takes a percentage"},
        {"check --threshold 99999999999", 2, "--threshold takes a percentage"},
        {"check --threshold 20x", 2, "--threshold takes a percentage"},
    };
    for (const Case& c : cases) {
        const CommandResult result = Cli(c.m_strArguments);
        EXPECT_EQ(result.m_nStatus, c.m_nStatus) << c.m_strArguments.substr(0, 80) << "\n" << result.m_strErr;
        EXPECT_NE(result.m_strErr.find(c.m_pszSays), std::string::npos) << result.m_strErr.substr(0, 300);
        EXPECT_LT(result.m_strErr.size(), 1000u) << "the value is echoed whole";
    }
    // The refused crf-xml run must not have created its output file.
    EXPECT_FALSE(fs::exists(m_files.File("x.xml")));
}

}  // namespace
