// vesk-cli table, crf-xml and nfr-xlsx on the demo inventory of the program home.

#include <gtest/gtest.h>

#include "CategoryTables.h"
#include "TestSupport.h"

namespace {

const std::string kCli = VESK_CLI_PATH;
const std::string kHome = KESTROVA_HOME_DIR;

CommandResult Cli(const std::string& strArguments)
{
    return RunCommand(ShellQuote(kCli) + " --home " + ShellQuote(kHome) + " --inventory " +
                      ShellQuote(kHome + "/demo/demo_inventory_v4.db") + " " + strArguments);
}

// Lines of a CSV text.
std::vector<std::string> Lines(const std::string& strText)
{
    std::vector<std::string> lines;
    for (size_t nStart = 0, nEnd; (nEnd = strText.find("\r\n", nStart)) != std::string::npos; nStart = nEnd + 2)
        lines.push_back(strText.substr(nStart, nEnd - nStart));
    return lines;
}

TEST(ExportCliTest, EveryTableOfTheDemoInventory)
{
    std::vector<std::string> ids = CrfTableIds();
    ids.insert(ids.end(), {"1Aa", "1C", "1A", "1B", "2B", "2D"});
    for (const auto& strId : ids) {
        const CommandResult result = Cli("table --table " + ShellQuote(strId));
        EXPECT_EQ(result.m_nStatus, 0) << strId << ": " << result.m_strErr;
        EXPECT_EQ(result.m_strErr, "") << strId;
        const auto lines = Lines(result.m_strOut);
        ASSERT_FALSE(lines.empty()) << strId;
        EXPECT_EQ(lines[0].rfind("Category,", 0), 0u) << strId;
    }
    const CommandResult fuel = Cli("table --table 2B");
    EXPECT_NE(fuel.m_strOut.find("\r\nE1A1a,,28300,,,1200,,,19800,"), std::string::npos) << fuel.m_strOut;
    EXPECT_EQ(Cli("table --table nope").m_nStatus, 2);
}

TEST(ExportCliTest, CrfXmlOfAllTablesIsWellFormed)
{
    TempDir dir;
    std::string strIds = "1Aa,1C";
    for (const auto& strId : CrfTableIds())
        strIds += "," + strId;
    const std::string strPath = dir.File("crf.xml");
    const CommandResult result = Cli("crf-xml --tables " + ShellQuote(strIds) + " --out " + ShellQuote(strPath));
    ASSERT_EQ(result.m_nStatus, 0) << result.m_strErr;
    EXPECT_EQ(result.m_strErr, "Kestrova: Export into XML file was successful.\n");
    const CommandResult lint = RunCommand("xmllint --noout " + ShellQuote(strPath));
    EXPECT_EQ(lint.m_nStatus, 0) << lint.m_strErr;
    const std::string strXml = ReadFile(strPath);
    EXPECT_GT(strXml.find("<Variable UID="), 0u);
    // Appending the same table again doubles its records.
    const size_t nBefore = strXml.size();
    ASSERT_EQ(Cli("crf-xml --existing --tables 1s --out " + ShellQuote(strPath)).m_nStatus, 0);
    EXPECT_GT(ReadFile(strPath).size(), nBefore);
    EXPECT_EQ(RunCommand("xmllint --noout " + ShellQuote(strPath)).m_nStatus, 0);
}

TEST(ExportCliTest, NfrWorkbookHoldsTheGridNumbers)
{
    TempDir dir;
    const std::string strBook = dir.File("nfr.xlsx");
    const CommandResult result = Cli("nfr-xlsx --out " + ShellQuote(strBook));
    ASSERT_EQ(result.m_nStatus, 0) << result.m_strErr;
    // The grid of 1A shows NOx of 1A1a in its third column; the template's C6 is that cell.
    const auto lines = Lines(Cli("table --table 1A").m_strOut);
    std::string strNox;
    for (const auto& strLine : lines)
        if (strLine.rfind("1A1a,", 0) == 0)
            strNox = strLine.substr(strLine.find(',', 5) + 1, strLine.find(',', strLine.find(',', 5) + 1) - strLine.find(',', 5) - 1);
    ASSERT_FALSE(strNox.empty());
    WriteFile(dir.File("check.py"), "import openpyxl\nws = openpyxl.load_workbook(" + ShellQuote(strBook) +
                                        ")['Table IV 1A']\nprint(ws['A6'].value, '%.2f' % ws['C6'].value)\n");
    const CommandResult check = RunCommand("/usr/bin/python3 " + ShellQuote(dir.File("check.py")));
    ASSERT_EQ(check.m_nStatus, 0) << check.m_strErr;
    EXPECT_EQ(check.m_strOut, "1 A 1 a " + strNox + "\n");
}

}  // namespace
