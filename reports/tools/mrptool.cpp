// mrptool: builds report templates from their text form, shows a template as text, and
// renders a template filled with sample values into a PDF file.
//
//   mrptool build TEMPLATE.json OUT.mrp
//   mrptool dump TEMPLATE.mrp
//   mrptool render TEMPLATE.mrp OUT.pdf [--rows N]
//
// Every failure exits 1 with the reason on standard error, a usage error 2.
#include <charconv>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "CMPRINTOBJ.h"
#include "CMPdfOutput.h"
#include "CMReportGraphics.h"
#include "CRepdesignerDoc.h"
#include "InputFile.h"
#include "OutputFile.h"
#include "ScriptedInteraction.h"
#include "TemplateText.h"

namespace {

// The most sample rows `render` fills: far more pages than any template test needs.
constexpr long long kMaxSampleRows = 100000;

// Reads a template or its text form; a file that is no regular file or is larger than a
// template can be is refused with the reason on standard error.
bool ReadBytes(const std::string& strPath, std::vector<std::uint8_t>& bytes)
{
    std::string strBytes;
    std::string strError;
    if (!ReadInputFile(strPath, strBytes, strError, kMaxTemplateFileBytes)) {
        std::cerr << strError << "\n";
        return false;
    }
    bytes.assign(strBytes.begin(), strBytes.end());
    return true;
}

// A whole decimal number from nLow to nHigh, nothing else (no sign of its own beyond a
// leading minus, no blanks, no trailing text).
bool ParseCount(const std::string& strText, long long nLow, long long nHigh, long long& nValue)
{
    const char* pszEnd = strText.data() + strText.size();
    const auto result = std::from_chars(strText.data(), pszEnd, nValue);
    return !strText.empty() && result.ec == std::errc() && result.ptr == pszEnd && nValue >= nLow && nValue <= nHigh;
}

int Usage()
{
    std::cerr << "usage: mrptool build TEMPLATE.json OUT.mrp\n"
                 "       mrptool dump TEMPLATE.mrp\n"
                 "       mrptool render TEMPLATE.mrp OUT.pdf [--rows N]   (N from 0 to 100000, default 3)\n"
                 "       mrptool --version\n";
    return 2;
}

int Build(const std::string& strSource, const std::string& strTarget)
{
    std::vector<std::uint8_t> text;
    if (!ReadBytes(strSource, text))
        return 1;
    CRepdesignerDoc doc;
    std::string strError;
    if (!TemplateFromText(std::string(text.begin(), text.end()), doc, strError)) {
        std::cerr << strSource << ": " << strError << "\n";
        return 1;
    }
    std::vector<std::uint8_t> bytes;
    try {
        CheckTemplateFields(doc.m_data);
        bytes = StoreTemplate(doc);
    } catch (const CMArchiveException& e) {
        std::cerr << strSource << ": " << e.what() << "\n";
        return 1;
    }
    std::string strWriteError;
    if (!WriteFileReplacing(strTarget, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                            strWriteError)) {
        std::cerr << strWriteError << "\n";
        return 1;
    }
    return 0;
}

int Dump(const std::string& strPath, ScriptedInteraction& ui)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadBytes(strPath, bytes))
        return 1;
    try {
        auto pDoc = LoadTemplate(bytes, &ui);
        if (pDoc->m_bWrongVersion)
            return 1;
        std::cout << TemplateToText(*pDoc);
    } catch (const CMArchiveException& e) {
        std::cerr << strPath << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// Sample values: number boxes show 1234.5 times the row, date boxes now, text boxes their
// name and row.
void FillSample(CMREGOBJ& region, int nRow)
{
    for (const auto& pObject : region.m_objects) {
        auto* pBox = dynamic_cast<CMTEXTBOX*>(pObject.get());
        if (!pBox || pBox->m_nSpecial != CMTEXTBOX::kNone || pBox->m_strName.empty())
            continue;
        if (pBox->m_nValueType == CMTEXTBOX::kNumber)
            region.SetNumber(pBox->m_strName, 1234.5 * nRow);
        else if (pBox->m_nValueType == CMTEXTBOX::kDate)
            region.SetDate(pBox->m_strName, CurrentOleDate());
        else
            region.SetText(pBox->m_strName, pBox->m_strName + " " + std::to_string(nRow));
    }
}

int Render(const std::string& strPath, const std::string& strPdf, int nRows, ScriptedInteraction& ui)
{
    CMPdfOutput output(strPdf, ui);
    CMPRINTOBJ print(ui, &output);
    if (!print.Open(strPath, true) || print.Document()->m_bWrongVersion)
        return 1;
    const CMRData& data = print.Document()->m_data;
    std::vector<std::string> details;
    for (const auto& pRegion : data.m_regions) {
        const std::string& strName = pRegion->m_strName;
        if (strName == "RH" || strName == "PH" || strName == "PF" || strName == "RF") {
            if (CMREGOBJ* pInstance = print.GetRegion(strName))
                FillSample(*pInstance, 1);
        } else {
            details.push_back(strName);
        }
    }
    for (int nRow = 1; nRow <= nRows; ++nRow)
        for (const std::string& strDetail : details)
            if (CMREGOBJ* pInstance = print.AddDetail(strDetail))
                FillSample(*pInstance, nRow);
    // A sample number its box cannot show is printed as the overflow mark: the template
    // needs a wider box, and the tool says which.
    const std::vector<ReportNumberOverflow> overflows = data.m_numberOverflows;
    if (!print.Print(false))
        return 1;
    std::cout << strPdf << ": " << output.PagesWritten() << " page(s)\n";
    for (const ReportNumberOverflow& overflow : overflows)
        std::cerr << strPath << ": the number " << overflow.m_strValue << " does not fit the field \""
                  << overflow.m_strField << "\" of region \"" << overflow.m_strRegion << "\"; it is printed as "
                  << CMTextObject::kOverflowMark << ".\n";
    return overflows.empty() ? 0 : 1;
}


int RunCommand(const std::vector<std::string>& args, ScriptedInteraction& ui)
{
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "mrptool " << KESTROVA_VERSION << '\n';
        return 0;
    }
    if (args.size() == 3 && args[0] == "build")
        return Build(args[1], args[2]);
    if (args.size() == 2 && args[0] == "dump")
        return Dump(args[1], ui);
    if ((args.size() == 3 || args.size() == 5) && args[0] == "render") {
        int nRows = 3;
        if (args.size() == 5) {
            if (args[3] != "--rows")
                return Usage();
            long long nValue = 0;
            if (!ParseCount(args[4], 0, kMaxSampleRows, nValue)) {
                std::cerr << "mrptool: --rows takes a whole number from 0 to " << kMaxSampleRows << ", not \""
                          << args[4] << "\".\n";
                return Usage();
            }
            nRows = static_cast<int>(nValue);
        }
        CMReportGraphics graphics;
        return Render(args[1], args[2], nRows, ui);
    }
    return Usage();
}

// RunCommand with every failure that escapes it ending the command with its reason (exit 1).
int RunCommandGuarded(const std::vector<std::string>& args, ScriptedInteraction& ui)
{
    try {
        return RunCommand(args, ui);
    } catch (const std::exception& e) {
        std::cerr << "mrptool: " << e.what() << "\n";
    }
    return 1;
}

}  // namespace

// Every message the engine shows is a failure of the command (a wrong version, a missing
// region, an unwritable file), so the tool then exits 1 even when it wrote something.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    ScriptedInteraction ui;
    ui.m_pEcho = &std::cerr;
    const int nResult = RunCommandGuarded(args, ui);
    return nResult == 0 && !ui.m_messages.empty() ? 1 : nResult;
}
