/*
 * Helpers shared by the spreadsheet tests. They run Python scripts and the fixture generator with
 * the configured interpreter through the shell, and they give the location of the template built
 * into the program home.
 */
#include "SpreadsheetTestSupport.h"

#include <gtest/gtest.h>

std::string PyText(const std::string& strText)
{
    // Only backslash and single quote are escaped inside single quotes, so a'b becomes 'a\'b' and
    // C:\x becomes 'C:\\x'.
    std::string strLiteral = "'";
    for (char ch : strText) {
        if (ch == '\\' || ch == '\'')
            strLiteral += '\\';
        strLiteral += ch;
    }
    return strLiteral + "'";
}

CommandResult RunPython(const std::string& strScript)
{
    TempDir dir;
    // The script is written to a file instead of being passed on the command line, so the shell
    // never parses its text.
    const std::string strFile = dir.File("check.py");
    WriteFile(strFile, strScript);
    return RunCommand(ShellQuote(KESTROVA_PYTHON3) + " " + ShellQuote(strFile));
}

void MakeExcelLikeWorkbook(const std::string& strPath)
{
    const CommandResult result = RunCommand(ShellQuote(KESTROVA_PYTHON3) + " " +
                                            ShellQuote(std::string(SPREADSHEET_FIXTURE_DIR) + "/make_excel_like.py") +
                                            " " + ShellQuote(strPath));
    // An ASSERT inside a void helper returns only from the helper. The calling test is marked
    // failed but keeps running.
    ASSERT_EQ(result.m_nStatus, 0) << result.m_strErr;
}

std::string BuiltTemplatePath()
{
    return std::string(KESTROVA_HOME_DIR) + "/ExcelDir/NFRsheets.xlsx";
}
