/*
 * Tests XlsxWorkbook on real packages. A Python fixture builds a workbook, which is opened, read
 * cell by cell, written with numbers and saved; openpyxl then checks the saved package
 * independently. Each fixture test makes a fresh book.xlsx and keeps an untouched copy,
 * original.xlsx, to compare bytes and values against. Further tests cover writes that are refused,
 * a save cut off by the file-size limit, a package from another producer, and files that are no
 * workbook. Open comes before CellValue, SetCellNumber and Save; writes set IsModified, and only a
 * successful Save clears it.
 */
#include <cmath>
#include <csignal>
#include <filesystem>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ExcelConnection.h"
#include "SpreadsheetTestSupport.h"
#include "XlsxWorkbook.h"

namespace {

// Fixture: a temporary folder holding the workbook under test and the copy used as the comparison
// base.
class XlsxWorkbookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strPath = m_dir.File("book.xlsx");
        MakeExcelLikeWorkbook(m_strPath);
        m_strOriginal = m_dir.File("original.xlsx");
        // The copy is taken before any test touches book.xlsx, so it keeps the bytes exactly as
        // the fixture script wrote them.
        std::filesystem::copy_file(m_strPath, m_strOriginal);
    }

    void Write(XlsxWorkbook& workbook, int nSheet, int nRow, int nColumn, double dValue)
    {
        std::string strError;
        // A failed write stops only this helper, not the calling test, and shows the workbook's
        // error text.
        ASSERT_TRUE(workbook.SetCellNumber(nSheet, nRow, nColumn, dValue, strError)) << strError;
    }

    std::vector<std::string> FilesInDir() const
    {
        // The names are sorted so that comparisons do not depend on the order the directory lists
        // them in. The tests use this to show that no leftover save file stays beside the
        // workbook.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir m_dir;
    std::string m_strPath;
    std::string m_strOriginal;
};

}  // namespace

TEST_F(XlsxWorkbookTest, ReadsEveryKindOfCellAndSkipsChartSheets)
{
    XlsxWorkbook workbook;
    std::string strError;
    ASSERT_TRUE(workbook.Open(m_strPath, strError)) << strError;
    // The package holds the sheets Data, Chart and Summary. Only worksheets are listed, so the
    // chart sheet is left out and Summary gets index 1. FindWorksheet matches "summary" regardless
    // of case and gives -1 for the chart sheet.
    EXPECT_EQ(workbook.WorksheetNames(), (std::vector<std::string>{"Data", "Summary"}));
    EXPECT_EQ(workbook.FindWorksheet("summary"), 1);
    EXPECT_EQ(workbook.FindWorksheet("Chart"), -1);

    using Kind = XlsxCellValue::Kind;
    const struct {
        int m_nSheet;
        const char* m_pszCell;
        int m_nRow;
        int m_nColumn;
        Kind m_kind;
        double m_dNumber;
        const char* m_pszText;
        const char* m_pszFormula;
    } cases[] = {
        {0, "A1", 1, 1, Kind::Text, 0, "Title", ""},
        {0, "B3", 3, 2, Kind::Number, 20, "", ""},
        {0, "B5", 5, 2, Kind::Number, 60, "", "SUM(B2:B4)"},
        {0, "C4", 4, 3, Kind::Number, 60, "", "B4*2"},  // member of a shared formula
        {0, "D3", 3, 4, Kind::Text, 0, "inline text", ""},
        {0, "D4", 4, 4, Kind::Boolean, 1, "", ""},
        {0, "D5", 5, 4, Kind::Error, 0, "#DIV/0!", "1/0"},
        {0, "F9", 9, 6, Kind::Empty, 0, "", ""},
        {1, "A1", 1, 1, Kind::Number, 120, "", "'Data'!B5*2"},
        {1, "A2", 2, 1, Kind::Text, 0, "shared text", ""},
    };
    // In each case the kind, number, text and formula must all match. A boolean stores 1 in
    // m_dNumber, and an error stores its text, such as #DIV/0!. A member of a shared formula reads
    // its own shifted formula (C4 gives B4*2). Formula cells also give their cached result, such
    // as 60 for B5. F9 is absent from the sheet, so it reads as Empty and the call still succeeds.
    for (const auto& c : cases) {
        XlsxCellValue value;
        ASSERT_TRUE(workbook.CellValue(c.m_nSheet, c.m_nRow, c.m_nColumn, value, strError)) << strError;
        EXPECT_EQ(value.m_kind, c.m_kind) << c.m_pszCell;
        EXPECT_EQ(value.m_dNumber, c.m_dNumber) << c.m_pszCell;
        EXPECT_EQ(value.m_strText, c.m_pszText) << c.m_pszCell;
        EXPECT_EQ(value.m_strFormula, c.m_pszFormula) << c.m_pszCell;
    }
    // Reading alone must leave the workbook unmodified.
    EXPECT_FALSE(workbook.IsModified());
}

TEST_F(XlsxWorkbookTest, WrittenNumbersReplaceValuesAndEverythingElseStays)
{
    {
        XlsxWorkbook workbook;
        std::string strError;
        ASSERT_TRUE(workbook.Open(m_strPath, strError)) << strError;
        Write(workbook, 0, 3, 2, 25);      // B3: a styled number
        Write(workbook, 0, 2, 4, 7);       // D2: a shared string
        Write(workbook, 0, 3, 4, 8.125);   // D3: an inline string
        // C2 is the master of a shared formula. After it is replaced, C3 and C4 must keep their
        // own formulas, and the check below finds C3 = B3*2, C4 = B4*2 and no t="shared" left.
        Write(workbook, 0, 2, 3, 99);      // C2: defines the shared formula of C2:C4
        Write(workbook, 0, 2, 7, 1.5);     // G2: new cell after the last of its row
        Write(workbook, 0, 1, 2, 4);       // B1: new cell after A1
        Write(workbook, 0, 7, 6, 2);       // F7: new cell in a row with a style
        Write(workbook, 0, 20, 6, 3);      // F20: new row, column F has a style
        Write(workbook, 0, 6, 1, 1e-7);    // A6: new row between existing rows
        Write(workbook, 1, 2, 2, -12.75);  // Summary!B2
        ASSERT_TRUE(workbook.IsModified());
        // After a successful save the workbook is no longer marked modified. The value read back
        // afterwards comes from the same object and shows D3 as the number that was written.
        ASSERT_TRUE(workbook.Save(strError)) << strError;
        EXPECT_FALSE(workbook.IsModified());

        XlsxCellValue value;
        ASSERT_TRUE(workbook.CellValue(0, 3, 4, value, strError)) << strError;
        EXPECT_EQ(value.m_kind, XlsxCellValue::Kind::Number);
        EXPECT_EQ(value.m_dNumber, 8.125);
    }
    // The save must leave only the workbook and the copy in the folder, with no temporary package
    // beside them.
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"book.xlsx", "original.xlsx"}));

    // Besides the script's own checks, it requires matching compressed sizes as well as matching
    // bytes, so parts that were not written keep the same compressed size in the archive.
    // fullCalcOnLoad tells the spreadsheet program to recompute on load, which stands in for the
    // cached results that were removed. E3 keeps its cached 200 while E2, the array formula's own
    // cell, loses its result.
    const CommandResult result = RunPython("before_path = " + PyText(m_strOriginal) + "\nafter_path = " +
                                           PyText(m_strPath) + "\n" + R"PY(
import zipfile, openpyxl

before_zip = zipfile.ZipFile(before_path)
after_zip = zipfile.ZipFile(after_path)
assert after_zip.testzip() is None

# Only the written worksheets, the workbook part and the parts naming the calculation chain change.
changed = {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/workbook.xml",
           "xl/_rels/workbook.xml.rels", "[Content_Types].xml"}
after_names = [i.filename for i in after_zip.infolist()]
before_names = [i.filename for i in before_zip.infolist()]
assert after_names == [n for n in before_names if n != "xl/calcChain.xml"], after_names
for name in after_names:
    if name not in changed:
        assert before_zip.read(name) == after_zip.read(name), name
        assert before_zip.getinfo(name).compress_size == after_zip.getinfo(name).compress_size, name

# The calculation chain named the replaced formula of C2: it is gone, with its references.
assert "calcChain" not in after_zip.read("xl/_rels/workbook.xml.rels").decode()
assert "calcChain" not in after_zip.read("[Content_Types].xml").decode()
workbook_xml = after_zip.read("xl/workbook.xml").decode()
assert 'fullCalcOnLoad="1"' in workbook_xml and 'calcId="191029"' in workbook_xml, workbook_xml
sheet_xml = after_zip.read("xl/worksheets/sheet1.xml").decode()
assert 't="shared"' not in sheet_xml, sheet_xml

before = openpyxl.load_workbook(before_path)
after = openpyxl.load_workbook(after_path)
assert after.sheetnames == ["Data", "Chart", "Summary"], after.sheetnames
data, summary = after["Data"], after["Summary"]
written = {("Data", "B3"): 25, ("Data", "D2"): 7, ("Data", "D3"): 8.125, ("Data", "C2"): 99,
           ("Data", "G2"): 1.5, ("Data", "B1"): 4, ("Data", "F7"): 2, ("Data", "F20"): 3,
           ("Data", "A6"): 1e-7, ("Summary", "B2"): -12.75}
for (sheet, ref), value in written.items():
    cell = after[sheet][ref]
    assert cell.data_type == "n" and cell.value == value, (sheet, ref, cell.value)

# Every other cell keeps its value or formula and its style.
for sheet in ("Data", "Summary"):
    refs = {c.coordinate for row in before[sheet].iter_rows() for c in row} | \
           {c.coordinate for row in after[sheet].iter_rows() for c in row}
    for ref in refs:
        if (sheet, ref) in written:
            continue
        old, new = before[sheet][ref], after[sheet][ref]
        assert old.value == new.value, (sheet, ref, old.value, new.value)
        assert old.style_id == new.style_id, (sheet, ref)
assert data["B3"].number_format == "0.00" and data["B3"].border.left.style == "thin"
assert data["D2"].font.i
assert data["F7"].fill.fgColor.rgb == "00FFFF00"
assert data["F20"].font.color.rgb == "00FF0000"
assert data["C3"].value == "=B3*2" and data["C4"].value == "=B4*2"
assert data["E2"].value == "=B2:B3*10"
assert data["A1"].comment.text == "Kept as it is"
assert data["A12"].hyperlink.target == "https://example.org/inventory"
assert [str(r) for r in data.merged_cells.ranges] == ["A10:B10"]
assert after.defined_names["Totals"].attr_text == "Data!$B$5"

# Formulas show no stale result: their cached values are gone.
cached = openpyxl.load_workbook(after_path, data_only=True)
for sheet, ref in (("Data", "B5"), ("Data", "C3"), ("Data", "D5"), ("Data", "E2"), ("Summary", "A1")):
    assert cached[sheet][ref].value is None, (sheet, ref, cached[sheet][ref].value)
assert cached["Data"]["E3"].value == 200
print("ok")
)PY");
    EXPECT_PYTHON_OK(result);
}

TEST_F(XlsxWorkbookTest, CellsOfAnArrayFormulaAndCellsOutOfTheSheetAreRefused)
{
    XlsxWorkbook workbook;
    std::string strError;
    ASSERT_TRUE(workbook.Open(m_strPath, strError)) << strError;
    const struct {
        int m_nRow;
        int m_nColumn;
        double m_dValue;
        const char* m_pszError;
    } cases[] = {
        {2, 5, 1.0, "Cell E2 of worksheet Data is part of the array formula in E2:E3."},
        {3, 5, 1.0, "Cell E3 of worksheet Data is part of the array formula in E2:E3."},
        {0, 1, 1.0, "Row 0, column 1 is outside the worksheet."},
        {1, 16385, 1.0, "Row 1, column 16385 is outside the worksheet."},
        {1048577, 1, 1.0, "Row 1048577, column 1 is outside the worksheet."},
        {1, 1, std::nan(""), "The value for cell A1 is not a number."},
        {1, 1, HUGE_VAL, "The value for cell A1 is not a number."},
    };
    // Every refused write returns false and names the cell. Both cells of the array formula are
    // refused, not only E2, where it is written. Rows must lie in 1 to 1048576 and columns in 1 to
    // 16384. NaN and infinity are both reported as "not a number".
    for (const auto& c : cases) {
        EXPECT_FALSE(workbook.SetCellNumber(0, c.m_nRow, c.m_nColumn, c.m_dValue, strError));
        EXPECT_EQ(strError, c.m_pszError);
    }
    // There are two worksheets, index 0 (Data) and index 1 (Summary). The message counts
    // worksheets from 1, so index 2 is reported as "worksheet 3".
    EXPECT_FALSE(workbook.SetCellNumber(2, 1, 1, 1.0, strError));
    EXPECT_EQ(strError, "The workbook " + m_strPath + " has no worksheet 3.");
    EXPECT_FALSE(workbook.IsModified());
    ASSERT_TRUE(workbook.Save(strError)) << strError;
    // Because no write was accepted, saving leaves the file identical to the original byte for
    // byte.
    EXPECT_EQ(ReadFile(m_strPath), ReadFile(m_strOriginal));
}

TEST_F(XlsxWorkbookTest, AFailedSaveLeavesTheFileAsItWas)
{
    // The mode is set to 0640 beforehand so that the final stat can show the saved file keeps the
    // permissions of the file it replaced.
    ASSERT_EQ(chmod(m_strPath.c_str(), 0640), 0);
    XlsxWorkbook workbook;
    std::string strError;
    ASSERT_TRUE(workbook.Open(m_strPath, strError)) << strError;
    // 2000 rows in column I, from 1.25 to 2500, make the package too large to write under the
    // 4096-byte limit set below.
    for (int nRow = 1; nRow <= 2000; ++nRow)
        Write(workbook, 0, nRow, 9, nRow * 1.25);

    // Files may not grow beyond 4 KiB while saving: the new package cannot be written.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error instead, and Save has to report it.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool bSaved = workbook.Save(strError);
    // The limit and the handler are restored right after Save and before any check, so a failing
    // expectation cannot leave the process limited to 4 KiB.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(bSaved);
    EXPECT_NE(strError.find("Cannot write"), std::string::npos) << strError;
    // A failed save must leave the old file untouched, leave no partial package in the folder, and
    // keep the changes pending.
    EXPECT_EQ(ReadFile(m_strPath), ReadFile(m_strOriginal));
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"book.xlsx", "original.xlsx"}));
    EXPECT_TRUE(workbook.IsModified());

    // The same changes save once the disk takes them, keeping the file's permissions.
    ASSERT_TRUE(workbook.Save(strError)) << strError;
    struct stat status {};
    ASSERT_EQ(stat(m_strPath.c_str(), &status), 0);
    // The mask 0777 drops the file-type bits and keeps only the permission bits.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"book.xlsx", "original.xlsx"}));
    // The script samples rows 1, 2 and 2000, whose values are 1 × 1.25, 2 × 1.25 and 2000 × 1.25 =
    // 2500.
    const CommandResult result = RunPython("path = " + PyText(m_strPath) + "\n" + R"PY(
import openpyxl
ws = openpyxl.load_workbook(path)["Data"]
assert [ws.cell(r, 9).value for r in (1, 2, 2000)] == [1.25, 2.5, 2500.0]
)PY");
    EXPECT_PYTHON_OK(result);
}

// A package written by another producer: prefixed element names, rows and cells without
// positions, row spans, and a workbook part outside "xl/".
TEST(XlsxWorkbookProducers, PrefixedNamesAndImplicitPositionsAreUnderstood)
{
    TempDir dir;
    const std::string strPath = dir.File("other.xlsx");
    // The workbook part is named by the absolute target /book/main.xml. The worksheet target
    // s/../s/one.xml must resolve against book/ to book/s/one.xml. With no r attributes, positions
    // follow document order, so the second row's cells are A2 and B2.
    const CommandResult made = RunPython("path = " + PyText(strPath) + "\n" + R"PY(
import zipfile
NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
parts = {
 "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
   '<Default Extension="xml" ContentType="application/xml"/>'
   '<Override PartName="/book/main.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
   '<Override PartName="/book/s/one.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
   '</Types>',
 "_rels/.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
   '<Relationship Id="a" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="/book/main.xml"/></Relationships>',
 "book/main.xml": '<?xml version="1.0"?><x:workbook xmlns:x="%s" xmlns:rel="%s"><x:sheets>'
   '<x:sheet name="Only" sheetId="1" rel:id="s1"/></x:sheets></x:workbook>' % (NS, R),
 "book/_rels/main.xml.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
   '<Relationship Id="s1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="s/../s/one.xml"/></Relationships>',
 "book/s/one.xml": '<?xml version="1.0"?><x:worksheet xmlns:x="%s"><x:dimension ref="A1:B2"/><x:sheetData>'
   '<x:row spans="1:2"><x:c><x:v>1</x:v></x:c><x:c><x:v>2</x:v></x:c></x:row>'
   '<x:row><x:c><x:v>3</x:v></x:c><x:c t="inlineStr"><x:is><x:t xml:space="preserve"> four </x:t></x:is></x:c></x:row>'
   '</x:sheetData></x:worksheet>' % NS,
}
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text)
)PY");
    ASSERT_EQ(made.m_nStatus, 0) << made.m_strErr;

    XlsxWorkbook workbook;
    std::string strError;
    ASSERT_TRUE(workbook.Open(strPath, strError)) << strError;
    EXPECT_EQ(workbook.WorksheetNames(), std::vector<std::string>{"Only"});
    XlsxCellValue value;
    // The cell at row 2, column 1 has no position of its own and is placed as the first cell of
    // the second row, which holds 3.
    ASSERT_TRUE(workbook.CellValue(0, 2, 1, value, strError)) << strError;
    EXPECT_EQ(value.m_dNumber, 3);
    ASSERT_TRUE(workbook.CellValue(0, 2, 2, value, strError)) << strError;
    // xml:space="preserve" keeps the spaces around "four".
    EXPECT_EQ(value.m_strText, " four ");
    // D1 is a new cell after B1, so the row span 1:2 must grow to 1:4 and the dimension A1:B2 to
    // A1:D2. B2 replaces the inline string with the number 22.
    ASSERT_TRUE(workbook.SetCellNumber(0, 1, 4, 40, strError)) << strError;
    ASSERT_TRUE(workbook.SetCellNumber(0, 2, 2, 22, strError)) << strError;
    ASSERT_TRUE(workbook.Save(strError)) << strError;

    // The new cell must use the sheet's own x: prefix and carry an explicit r="D1", while the
    // cells without positions stay as they were.
    const CommandResult result = RunPython("path = " + PyText(strPath) + "\n" + R"PY(
import zipfile, openpyxl
xml = zipfile.ZipFile(path).read("book/s/one.xml").decode()
assert '<x:c r="D1"><x:v>40</x:v></x:c>' in xml, xml
assert 'spans="1:4"' in xml and '<x:dimension ref="A1:D2"/>' in xml, xml
ws = openpyxl.load_workbook(path)["Only"]
assert [[c.value for c in row] for row in ws.iter_rows(min_row=1, max_row=2, max_col=4)] == \
    [[1, 2, None, 40], [3, 22, None, None]]
)PY");
    EXPECT_PYTHON_OK(result);
}

TEST(XlsxWorkbookProducers, FilesThatAreNoWorkbookAreRefused)
{
    TempDir dir;
    XlsxWorkbook workbook;
    std::string strError;
    // What is no regular file of a sane size is refused by name before anything is read.
    ASSERT_EQ(mkfifo(dir.File("fifo.xlsx").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.File("folder.xlsx").c_str(), 0700), 0);
    WriteFile(dir.File("huge.xlsx"), "");
    // truncate grows the empty file to one byte over kMaxWorkbookFileBytes without writing any
    // data to it.
    ASSERT_EQ(truncate(dir.File("huge.xlsx").c_str(), static_cast<off_t>(kMaxWorkbookFileBytes + 1)), 0);
    const struct {
        const char* m_pszFile;
        const char* m_pszReason;
    } refused[] = {
        {"missing.xlsx", "does not exist."},
        {"fifo.xlsx", "is a FIFO (a named pipe), not a file."},
        {"folder.xlsx", "is a folder, not a file."},
        {"huge.xlsx", "is larger than the 64 MiB the program reads."},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(workbook.Open(dir.File(c.m_pszFile), strError));
        // Every refusal has the same prefix, the quoted path, then the reason. After each one the
        // workbook is not open.
        EXPECT_EQ(strError, "Cannot open the workbook: \"" + dir.File(c.m_pszFile) + "\" " + c.m_pszReason);
        EXPECT_FALSE(workbook.IsOpen());
    }

    WriteFile(dir.File("text.xlsx"), "1A1a,12.5\n");
    // A text file reaches the zip reader and is refused there, with a message that contains "Not a
    // zip archive".
    EXPECT_FALSE(workbook.Open(dir.File("text.xlsx"), strError));
    EXPECT_NE(strError.find("Not a zip archive"), std::string::npos) << strError;

    // A valid zip without package relationships is refused for the missing part _rels/.rels, and
    // the workbook stays closed.
    const CommandResult made = RunPython("import zipfile\nzipfile.ZipFile(" + PyText(dir.File("plain.zip")) +
                                         ", 'w').writestr('readme.txt', 'no workbook')\n");
    ASSERT_EQ(made.m_nStatus, 0) << made.m_strErr;
    EXPECT_FALSE(workbook.Open(dir.File("plain.zip"), strError));
    EXPECT_EQ(strError, "The workbook " + dir.File("plain.zip") + " has no part _rels/.rels.");
    EXPECT_FALSE(workbook.IsOpen());
}
