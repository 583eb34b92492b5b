#pragma once

#include <string>

#include "TestSupport.h"

// A Python string literal of a text (for paths and names handed to a check script).
std::string PyText(const std::string& strText);
// Runs a Python script with the interpreter that has openpyxl, the independent reader of the
// workbooks. The script checks with assert; the result carries its output and traceback.
CommandResult RunPython(const std::string& strScript);
// Writes the workbook of fixtures/make_excel_like.py (shared strings, cached results, shared
// and array formulas, calculation chain, chart sheet, comment, merged cells, defined name).
void MakeExcelLikeWorkbook(const std::string& strPath);
// The template of the program home, as the build generated it.
std::string BuiltTemplatePath();

// Fails the test with the script's output when it did not succeed.
#define EXPECT_PYTHON_OK(result) \
    EXPECT_EQ((result).m_nStatus, 0) << (result).m_strOut << (result).m_strErr
