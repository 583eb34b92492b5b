// mrptool: builds report templates from their text form, shows a template as text, and
// renders a template filled with sample values into a PDF file.
//
//   mrptool build TEMPLATE.json OUT.mrp
//   mrptool dump TEMPLATE.mrp
//   mrptool render TEMPLATE.mrp OUT.pdf [--rows N]
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "CMPRINTOBJ.h"
#include "CMPdfOutput.h"
#include "CMReportGraphics.h"
#include "CRepdesignerDoc.h"
#include "OutputFile.h"
#include "ScriptedInteraction.h"
#include "TemplateText.h"

namespace {

bool ReadBytes(const std::string& strPath, std::vector<std::uint8_t>& bytes)
{
    std::ifstream file(strPath, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

int Usage()
{
    std::cerr << "usage: mrptool build TEMPLATE.json OUT.mrp\n"
                 "       mrptool dump TEMPLATE.mrp\n"
                 "       mrptool render TEMPLATE.mrp OUT.pdf [--rows N]\n"
                 "       mrptool --version\n";
    return 2;
}

int Build(const std::string& strSource, const std::string& strTarget)
{
    std::vector<std::uint8_t> text;
    if (!ReadBytes(strSource, text)) {
        std::cerr << "Cannot read " << strSource << "\n";
        return 1;
    }
    CRepdesignerDoc doc;
    std::string strError;
    if (!TemplateFromText(std::string(text.begin(), text.end()), doc, strError)) {
        std::cerr << strSource << ": " << strError << "\n";
        return 1;
    }
    try {
        CheckTemplateFields(doc.m_data);
    } catch (const CMArchiveException& e) {
        std::cerr << strSource << ": " << e.what() << "\n";
        return 1;
    }
    std::vector<std::uint8_t> bytes = StoreTemplate(doc);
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
    if (!ReadBytes(strPath, bytes)) {
        std::cerr << "Cannot read " << strPath << "\n";
        return 1;
    }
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
    if (!print.Print(false))
        return 1;
    std::cout << strPdf << ": " << output.PagesWritten() << " page(s)\n";
    return 0;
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
            nRows = std::atoi(args[4].c_str());
        }
        CMReportGraphics graphics;
        return Render(args[1], args[2], nRows, ui);
    }
    return Usage();
}

}  // namespace

// Every message the engine shows is a failure of the command (a wrong version, a missing
// region, an unwritable file), so the tool then exits 1 even when it wrote something.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    ScriptedInteraction ui;
    ui.m_pEcho = &std::cerr;
    const int nResult = RunCommand(args, ui);
    return nResult == 0 && !ui.m_messages.empty() ? 1 : nResult;
}
