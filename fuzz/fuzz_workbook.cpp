// An existing workbook: the .xlsx reader opens it, reads the cells of every worksheet, writes
// a number and saves it, as the NFR export into an existing workbook does. Most mutations are
// made inside one part of the package (its XML) and the package is zipped again, since a
// changed byte of the compressed package is mostly refused by its checksum.
#include <zip.h>

#include "FuzzDriver.h"
#include "XlsxWorkbook.h"

namespace {

struct Part {
    std::string m_strName;
    std::string m_strBytes;
};

// The parts of a package, empty when it cannot be read.
std::vector<Part> Unzip(const std::string& strPath)
{
    std::vector<Part> parts;
    int nError = 0;
    zip_t* pZip = zip_open(strPath.c_str(), ZIP_RDONLY, &nError);
    if (pZip == nullptr)
        return parts;
    const zip_int64_t nEntries = zip_get_num_entries(pZip, 0);
    for (zip_int64_t i = 0; i < nEntries; ++i) {
        zip_stat_t stat;
        zip_file_t* pFile = nullptr;
        if (zip_stat_index(pZip, static_cast<zip_uint64_t>(i), 0, &stat) != 0
            || (pFile = zip_fopen_index(pZip, static_cast<zip_uint64_t>(i), 0)) == nullptr)
            break;
        Part part{stat.name, std::string(static_cast<size_t>(stat.size), '\0')};
        const zip_int64_t nRead = zip_fread(pFile, part.m_strBytes.data(), stat.size);
        zip_fclose(pFile);
        if (nRead != static_cast<zip_int64_t>(stat.size))
            break;
        parts.push_back(std::move(part));
    }
    zip_discard(pZip);
    return parts;
}

bool Zip(const std::vector<Part>& parts, const std::string& strPath)
{
    int nError = 0;
    zip_t* pZip = zip_open(strPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &nError);
    if (pZip == nullptr)
        return false;
    for (const Part& part : parts) {
        zip_source_t* pSource = zip_source_buffer(pZip, part.m_strBytes.data(), part.m_strBytes.size(), 0);
        if (pSource == nullptr || zip_file_add(pZip, part.m_strName.c_str(), pSource, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(pSource);
            zip_discard(pZip);
            return false;
        }
    }
    return zip_close(pZip) == 0;
}

const std::vector<std::string> kXmlTokens = {"<c r=\"A1\" t=\"s\"><v>99999</v></c>", "<v>1e309</v>", "t=\"s\"", "t=\"e\"",
                                             "r=\"XFE1048577\"", "<f>A1/0</f>", "</sheetData>", "<sheetData>", "<", "\"",
                                             "&", "r:id=\"rId99\"", "Target=\"../../x\"", "ref=\"A1:XFD1048576\""};

bool MutatePart(const std::string& strSeed, FuzzRandom& random, std::string& strOut)
{
    const std::string strPath = FuzzScratchDir() + "/mutating.xlsx";
    WriteWholeFileBytes(strPath, strSeed);
    std::vector<Part> parts = Unzip(strPath);
    if (parts.empty())
        return false;
    for (int n = 1 + static_cast<int>(random.Below(2)); n > 0; --n)
        MutateBytes(parts[random.Below(parts.size())].m_strBytes, random, {strSeed}, kXmlTokens);
    if (random.OneIn(8))
        parts.erase(parts.begin() + static_cast<long>(random.Below(parts.size())));
    if (!Zip(parts, strPath))
        return false;
    strOut = ReadWholeFileBytes(strPath);
    return true;
}

void Run(const std::string& strInput)
{
    const std::string strPath = FuzzScratchDir() + "/input.xlsx";
    WriteWholeFileBytes(strPath, strInput);
    XlsxWorkbook workbook;
    std::string strError;
    if (!workbook.Open(strPath, strError))
        return;
    for (int nSheet = 0; nSheet < static_cast<int>(workbook.WorksheetNames().size()); ++nSheet) {
        for (int nRow = 1; nRow <= 40; ++nRow) {
            for (int nColumn = 1; nColumn <= 12; ++nColumn) {
                XlsxCellValue value;
                workbook.CellValue(nSheet, nRow, nColumn, value, strError);
            }
        }
    }
    if (!workbook.WorksheetNames().empty() && workbook.SetCellNumber(0, 5, 3, 1234.5, strError) && workbook.Save(strError)) {
        // A workbook reported as saved opens again with the number written.
        XlsxWorkbook saved;
        XlsxCellValue value;
        if (!saved.Open(strPath, strError) || !saved.CellValue(0, 5, 3, value, strError))
            throw FuzzFault{"the saved workbook cannot be read again: " + strError};
        if (value.m_kind != XlsxCellValue::Kind::Number || value.m_dNumber != 1234.5)
            throw FuzzFault{"the saved workbook lacks the number written"};
    }
}

}  // namespace

int main(int argc, char** argv)
{
    FuzzTarget target;
    target.m_strName = "workbook";
    target.m_defaultSeeds = {KESTROVA_FUZZ_SEEDS};
    target.m_tokens = kXmlTokens;
    target.m_fnRun = Run;
    target.m_fnMutate = MutatePart;
    return RunFuzzDriver(argc, argv, target);
}
