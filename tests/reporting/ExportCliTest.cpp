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
    EXPECT_NE(strXml.find("<Variable UID="), std::string::npos);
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

// The field of a CSV line (no quoted commas before it), counted from 0.
std::string Field(const std::string& strLine, int nIndex)
{
    size_t nStart = 0;
    for (int i = 0; i < nIndex; ++i)
        nStart = strLine.find(',', nStart) + 1;
    return strLine.substr(nStart, strLine.find(',', nStart) - nStart);
}

std::string LineStarting(const std::vector<std::string>& lines, const std::string& strStart)
{
    for (const auto& strLine : lines)
        if (strLine.rfind(strStart, 0) == 0)
            return strLine;
    return {};
}

TEST(ExportCliTest, SmallDemoEmissionsAreSubmittedAsComputed)
{
    // 1A1c (SNAP 010406): 3 600 000 GJ at 1 g/GJ CH4 and 0.1 g/GJ N2O is 3.6 t and 0.36 t,
    // which table 1s shows as 0.00 Gg.
    const std::string strLine = LineStarting(Lines(Cli("table --table 1s").m_strOut), "1A1c,");
    EXPECT_EQ(Field(strLine, 3), "0.00") << strLine;
    EXPECT_EQ(Field(strLine, 4), "0.00") << strLine;
    TempDir dir;
    const std::string strXmlPath = dir.File("crf.xml");
    ASSERT_EQ(Cli("crf-xml --tables 1s --out " + ShellQuote(strXmlPath)).m_nStatus, 0);
    const std::string strXml = ReadFile(strXmlPath);
    for (const auto& [strGas, dExpected] : {std::pair<std::string, double>{"CH4", 0.0036}, {"N2O", 0.00036}}) {
        const size_t nRecord = strXml.find("Category=\"1.A.1.c Manufacture of solid fuels and other energy industries\" "
                                           "Measure=\"Emissions\" Parameter=\"\" Gas=\"" + strGas + "\"");
        ASSERT_NE(nRecord, std::string::npos) << strGas;
        const size_t nValue = strXml.find("DValue=\"", nRecord) + 8;
        const std::string strValue = strXml.substr(nValue, strXml.find('"', nValue) - nValue);
        EXPECT_NEAR(std::stod(strValue), dExpected, dExpected * 1e-9) << strGas << ": " << strValue;
    }

    // Cd of 1A1a: 40.2 kg of the power plants and 3.6 kg of the area boilers, 0.0438 t; table 1B
    // shows 0.04, the workbook cell holds the computed value.
    const std::string strCd = LineStarting(Lines(Cli("table --table 1B").m_strOut), "1A1a,");
    EXPECT_EQ(Field(strCd, 3), "0.04") << strCd;
    const std::string strBook = dir.File("nfr.xlsx");
    ASSERT_EQ(Cli("nfr-xlsx --tables 1B --out " + ShellQuote(strBook)).m_nStatus, 0);
    WriteFile(dir.File("check.py"), "import openpyxl\nws = openpyxl.load_workbook(" + ShellQuote(strBook) +
                                        ")['Table IV 1B']\nprint(ws['A6'].value, repr(ws['D6'].value))\n");
    const CommandResult check = RunCommand("/usr/bin/python3 " + ShellQuote(dir.File("check.py")));
    ASSERT_EQ(check.m_nStatus, 0) << check.m_strErr;
    ASSERT_EQ(check.m_strOut.rfind("1 A 1 a ", 0), 0u) << check.m_strOut;
    EXPECT_NEAR(std::stod(check.m_strOut.substr(8)), 0.0438, 0.0438 * 1e-9) << check.m_strOut;
}

}  // namespace
