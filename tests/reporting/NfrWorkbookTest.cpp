/*
 * Tests filling an NFR workbook from a table grid, with the mapping rows of NFR_Excel in an
 * auxiliary SQLite database. The fixture copies the built template into a home/ExcelDir folder and
 * makes that database. A scripted interaction answers the file dialogs and records them, and a
 * queue answers the question of which kind of workbook to use. One ExcelConnection stays alive
 * across the fills of a test and remembers the chosen workbook between them. Python scripts using
 * openpyxl then check the saved workbook against the template. The last two fixtures test how grid
 * texts become numbers and which values of a grid no mapping block reaches.
 */
#include <algorithm>
#include <climits>
#include <deque>
#include <filesystem>
#include <map>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "CMGridModel.h"
#include "NfrWorkbook.h"
#include "ScriptedInteraction.h"
#include "SpreadsheetTestSupport.h"

namespace {

// Records which file dialog was shown and with which filter.
class WorkbookInteraction : public ScriptedInteraction {
public:
    std::optional<std::string> ChooseOpenFile(const std::string& strTitle, const std::string& strFilter,
                                              const std::string& strDefaultExt) override
    {
        // The record joins the dialog kind, filter and default extension with single spaces, so a
        // whole dialog can be compared as one string against kOpenDialog or kSaveDialog.
        m_dialogs.push_back("open " + strFilter + " " + strDefaultExt);
        return ScriptedInteraction::ChooseOpenFile(strTitle, strFilter, strDefaultExt);
    }
    std::optional<std::string> ChooseSaveFile(const std::string& strTitle, const std::string& strFilter,
                                              const std::string& strDefaultExt) override
    {
        m_dialogs.push_back("save " + strFilter + " " + strDefaultExt);
        return ScriptedInteraction::ChooseOpenFile(strTitle, strFilter, strDefaultExt);
    }

    std::vector<std::string> m_dialogs;
};

// The filter ends in "||" and is followed by a space and the default extension "xlsx", matching
// the text built in the overrides above.
const std::string kSaveDialog = "save Data Files (*.xlsx)|*.xlsx|All Files (*.*)|*.*|| xlsx";
const std::string kOpenDialog = "open Data Files (*.xlsx)|*.xlsx|All Files (*.*)|*.*|| xlsx";

// A grid's cell texts: rows from 0, columns numbered from 1.
using GridTexts = std::vector<std::vector<std::string>>;

// The numbers of a grid whose cells hold texts only: each non-empty text read as a number.
GridCellNumber TextsOf(const GridTexts& grid)
{
    // The lambda holds the grid by reference, so the grid must outlive every call; the tests pass
    // namespace constants, which always do.
    return [&grid](int nRow, int nColumn) -> std::optional<double> {
        if (nRow < 0 || nRow >= static_cast<int>(grid.size()) || nColumn < 1 ||
            nColumn > static_cast<int>(grid[static_cast<size_t>(nRow)].size()))
            return std::nullopt;
        // Column numbers are shifted by one, so column 1 reads index 0, which holds the category
        // label such as "1A1a", and column 2 reads the first number text.
        const std::string& strText = grid[static_cast<size_t>(nRow)][static_cast<size_t>(nColumn - 1)];
        // Only an empty text yields no value, and the template cell keeps its content then; any
        // other text is parsed, so "abc" becomes 0 rather than no value.
        if (strText.empty())
            return std::nullopt;
        return ParseGridNumber(strText);
    };
}

// The size of such a grid: its rows and its widest row's columns.
GridExtent ExtentOf(const GridTexts& grid)
{
    // For kTable1A this gives 4 rows and 4 columns, because its last row holds only three texts
    // and the widest rows hold four.
    GridExtent extent{static_cast<int>(grid.size()), 0};
    for (const auto& row : grid)
        extent.m_nColumns = std::max(extent.m_nColumns, static_cast<int>(row.size()));
    return extent;
}

class NfrWorkbookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The template gets its own copy under the test folder, so tests can compare its bytes
        // before and after and show it was never written.
        m_strTemplate = m_dir.File("home/ExcelDir/NFRsheets.xlsx");
        std::filesystem::create_directories(m_dir.File("home/ExcelDir"));
        std::filesystem::copy_file(BuiltTemplatePath(), m_strTemplate);
        // With no column list, each VALUES tuple fills table_id, row, col, sheet, exrow, excol,
        // exnrow, exncol and koef in that order, as the explicit list in the bad-mapping test
        // shows.
        m_strWorkbook = m_dir.File("nfr.xlsx");
        // Mapping rows: two blocks of "1A" (one scaled), a block of height 0, one block of "1B".
        MakeAuxDb("INSERT INTO NFR_Excel VALUES ('1A', 1, 2, 'Table IV 1A', 6, 3, 2, 3, 1.0);"
                  "INSERT INTO NFR_Excel VALUES ('1A', 4, 2, 'table iv 1a', 9, 3, 1, 2, 1000.0);"
                  "INSERT INTO NFR_Excel VALUES ('1A', 2, 2, 'Table IV 1A', 20, 3, 0, 3, 1.0);"
                  "INSERT INTO NFR_Excel VALUES ('1B', 2, 3, 'Table IV 1B', 7, 4, 1, 2, 0.5);");
    }

    void MakeAuxDb(const std::string& strRows)
    {
        // Closing first lets a test call this again to replace the mapping. A failed ASSERT here
        // returns only from this helper, as gtest fatal assertions do in void functions.
        m_auxDb.Close();
        CreateDatabase(m_dir.File("aux.db"), SchemaSql("auxiliary.sql") + strRows);
        std::string strError;
        ASSERT_TRUE(m_auxDb.Open(m_dir.File("aux.db"), strError)) << strError;
    }

    // The "Select File" dialog answering from a queue; counts how often it is shown.
    WorkbookKindQuestion AskKind()
    {
        return [this]() -> std::optional<WorkbookKind> {
            // Every call is counted, cancelled ones too, so tests can prove when the kind question
            // was skipped because a workbook path was still remembered.
            ++m_nKindQuestions;
            // An empty queue answers like a cancel, so a test that queues too few answers ends
            // quietly instead of crashing.
            if (m_kinds.empty())
                return std::nullopt;
            const auto kind = m_kinds.front();
            m_kinds.pop_front();
            return kind;
        };
    }

    bool Fill(const std::string& strTableId, const GridTexts& grid)
    {
        // Each fill gets a fresh question lambda, but all of them share m_kinds and
        // m_nKindQuestions through this fixture.
        return FillWorkbook(m_excel, m_auxDb, strTableId, ExtentOf(grid), TextsOf(grid), m_strTemplate, m_ui, AskKind());
    }

    // Runs a check script with the paths of the workbook and the template as "book" and "template".
    CommandResult Check(const std::string& strScript) const
    {
        // PyText turns each path into a Python literal, so the scripts can refer to the two files
        // simply as book and template.
        return RunPython("book = " + PyText(m_strWorkbook) + "\ntemplate = " + PyText(m_strTemplate) +
                         "\nimport openpyxl\n" + strScript);
    }

    TempDir m_dir;
    std::string m_strTemplate;
    std::string m_strWorkbook;
    CMDaoDatabase m_auxDb;
    // This connection lives across all fills of one test, which is what carries the remembered
    // workbook path from one fill to the next.
    ExcelConnection m_excel;
    WorkbookInteraction m_ui;
    // Each element answers one question, and nullopt stands for cancelling the dialog.
    std::deque<std::optional<WorkbookKind>> m_kinds;
    int m_nKindQuestions = 0;
};

// With the mapping rows of SetUp, grid rows 1 to 2 and row 4 are mapped, and row 3 holding 9, 9, 9
// is never written.
const GridTexts kTable1A = {
    {"1A1a", "1.25", "", "3"},
    {"1A1b", "0.5", "2", ""},
    {"1A1c", "9", "9", "9"},
    {"1A2a", "0.004", "7"},
};
const GridTexts kTable1B = {
    {"1A1a", "", "", ""},
    {"1A1b", "", "8", "-3"},
};

}  // namespace

TEST_F(NfrWorkbookTest, TheFirstFillAsksForTheFileAndLaterFillsWriteIntoTheSameWorkbook)
{
    // The first fill asks the kind once, shows the save dialog, writes 1A and closes the file
    // while keeping its path for later fills.
    m_kinds = {WorkbookKind::NewFile};
    m_ui.m_fileChoices = {m_strWorkbook};
    EXPECT_TRUE(Fill("1A", kTable1A));
    EXPECT_EQ(m_nKindQuestions, 1);
    EXPECT_EQ(m_ui.m_dialogs, std::vector<std::string>{kSaveDialog});
    EXPECT_EQ(m_excel.WorkbookPath(), m_strWorkbook);
    EXPECT_FALSE(m_excel.IsOpen());

    // No answer is queued for this fill, so it succeeds only because the remembered path is reused
    // without another question or dialog.
    EXPECT_TRUE(Fill("1B", kTable1B));
    EXPECT_EQ(m_nKindQuestions, 1);
    EXPECT_EQ(m_ui.m_dialogs.size(), 1u);
    EXPECT_TRUE(m_ui.m_messages.empty()) << m_ui.m_messages.front().m_strText;

    // Traced values: the first block reads grid rows 1 to 2 from column 2 into C6:E7, giving 1.25,
    // 3, 0.5 and 2. The scaled block turns 0.004 and 7 into 4 and 7000 at C9:D9. The 1B block
    // halves 8 and -3 into D7 and E7. The 'table iv 1a' row lands on "Table IV 1A", so sheet names
    // match ignoring case. A data_only load returning None for C90 shows the file holds no cached
    // result for that formula.
    const CommandResult result = Check(R"PY(
written = {("Table IV 1A", "C6"): 1.25, ("Table IV 1A", "E6"): 3, ("Table IV 1A", "C7"): 0.5,
           ("Table IV 1A", "D7"): 2, ("Table IV 1A", "C9"): 4, ("Table IV 1A", "D9"): 7000,
           ("Table IV 1B", "D7"): 4, ("Table IV 1B", "E7"): -1.5}
before, after = openpyxl.load_workbook(template), openpyxl.load_workbook(book)
assert after.sheetnames == before.sheetnames
for (sheet, ref), value in written.items():
    assert abs(after[sheet][ref].value - value) < 1e-9, (sheet, ref, after[sheet][ref].value)
# Every other cell is the template's: the empty grid cells (D6, E7, D7 of 1B) and the block of
# height 0 left theirs, and the totals keep their formulas.
for name in before.sheetnames:
    for row in before[name].iter_rows(min_row=1, max_row=130, max_col=25):
        for old in row:
            new = after[name][old.coordinate]
            assert new.style_id == old.style_id, (name, old.coordinate)
            if (name, old.coordinate) not in written:
                assert new.value == old.value, (name, old.coordinate, old.value, new.value)
assert after["Table IV 1A"]["C90"].value == "=SUM(C6:C89)"
assert openpyxl.load_workbook(book, data_only=True)["Table IV 1A"]["C90"].value is None
print("ok")
)PY");
    EXPECT_PYTHON_OK(result);
}

TEST_F(NfrWorkbookTest, AnExistingWorkbookKeepsItsCellsWhereTheGridIsEmpty)
{
    // A workbook filled before, with numbers of its own in D6 and C8.
    std::filesystem::copy_file(m_strTemplate, m_strWorkbook);
    {
        // A separate connection writes and saves the earlier numbers, then goes out of scope,
        // before the fill opens the same file.
        ExcelConnection earlier;
        std::string strError;
        ASSERT_TRUE(earlier.Open(m_strWorkbook, strError)) << strError;
        ASSERT_TRUE(earlier.SelectWorksheet("Table IV 1A", strError)) << strError;
        // Row 6, column 4 is D6; row 8, column 3 below is C8.
        ASSERT_TRUE(earlier.SetCellValue(6, 4, 222, strError)) << strError;
        ASSERT_TRUE(earlier.SetCellValue(8, 3, 333, strError)) << strError;
        ASSERT_TRUE(earlier.Save(strError)) << strError;
    }
    m_kinds = {WorkbookKind::ExistingFile};
    m_ui.m_fileChoices = {m_strWorkbook};
    // D6 keeps 222 because its grid text is empty. C8 keeps 333 because row 8 lies outside every
    // mapped block: the blocks cover rows 6 to 7 and row 9, and the block at row 20 has height 0.
    EXPECT_TRUE(Fill("1A", kTable1A));
    EXPECT_EQ(m_ui.m_dialogs, std::vector<std::string>{kOpenDialog});
    EXPECT_NE(ReadFile(m_strWorkbook), ReadFile(m_strTemplate));

    const CommandResult result = Check(R"PY(
ws = openpyxl.load_workbook(book)["Table IV 1A"]
assert (ws["C6"].value, ws["D6"].value, ws["E6"].value, ws["C8"].value) == (1.25, 222, 3, 333)
)PY");
    EXPECT_PYTHON_OK(result);
}

TEST_F(NfrWorkbookTest, AMissingTemplateOrAnUnwritableFolderIsReportedAndTheChoiceForgotten)
{
    const std::string strMissing = m_dir.File("nowhere/NFRsheets.xlsx");
    m_kinds = {WorkbookKind::NewFile, WorkbookKind::NewFile};
    m_ui.m_fileChoices = {m_strWorkbook, m_dir.File("no-such-folder/nfr.xlsx")};
    // The number 1 is the worksheet to select after opening, as the later test with 2 and 6 shows.
    EXPECT_FALSE(OpenWorkbook(m_excel, 1, strMissing, m_ui, AskKind()));
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText, "No template " + strMissing);
    EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Kestrova");
    EXPECT_EQ(m_excel.WorkbookPath(), "");
    EXPECT_FALSE(std::filesystem::exists(m_strWorkbook));

    // The next command asks again; a folder that does not exist is not a missing template.
    EXPECT_FALSE(OpenWorkbook(m_excel, 1, m_strTemplate, m_ui, AskKind()));
    // Both kind answers are now used up, one per open, which proves the failed first choice was
    // not kept as the workbook.
    EXPECT_EQ(m_nKindQuestions, 2);
    ASSERT_EQ(m_ui.m_messages.size(), 2u);
    // rfind with position 0 checks only that the message starts with this text, so any reason
    // appended after it is allowed.
    EXPECT_EQ(m_ui.m_messages[1].m_strText.rfind("Cannot write " + m_dir.File("no-such-folder/nfr.xlsx") +
                                                      ": no temporary file can be made in " + m_dir.File("no-such-folder"),
                                                  0),
              0u)
        << m_ui.m_messages[1].m_strText;
    EXPECT_EQ(m_ui.m_messages[1].m_icon, UserInteraction::Icon::Exclamation);
    EXPECT_EQ(m_excel.WorkbookPath(), "");

    // Nor may the template itself become the workbook, as a new or as an existing file.
    const std::string strTemplateBytes = ReadFile(m_strTemplate);
    m_kinds = {WorkbookKind::NewFile, WorkbookKind::ExistingFile};
    // The second choice reaches the template through "..", so the refusal must compare resolved
    // paths, not the raw text.
    m_ui.m_fileChoices = {m_strTemplate, m_dir.File("home/ExcelDir/../ExcelDir/NFRsheets.xlsx")};
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(Fill("1A", kTable1A));
        EXPECT_EQ(m_ui.m_messages.back().m_strText,
                  "The template " + m_strTemplate + " cannot be filled. Choose another file.");
        EXPECT_EQ(m_excel.WorkbookPath(), "");
    }
    // Neither refused attempt may touch the template, whether it was chosen as a new or as an
    // existing file.
    EXPECT_EQ(ReadFile(m_strTemplate), strTemplateBytes);
}

TEST_F(NfrWorkbookTest, CancellingEitherDialogEndsSilently)
{
    // The first fill is cancelled at the kind question before any dialog, so the one queued file
    // choice is still unused. The second fill gets NewFile, then cancels the save dialog with that
    // nullopt.
    m_kinds = {std::nullopt, WorkbookKind::NewFile};
    m_ui.m_fileChoices = {std::nullopt};
    EXPECT_FALSE(Fill("1A", kTable1A));
    EXPECT_TRUE(m_ui.m_dialogs.empty());
    EXPECT_FALSE(Fill("1A", kTable1A));
    EXPECT_EQ(m_ui.m_dialogs, std::vector<std::string>{kSaveDialog});
    EXPECT_TRUE(m_ui.m_messages.empty());
    EXPECT_EQ(m_excel.WorkbookPath(), "");
    EXPECT_FALSE(std::filesystem::exists(m_strWorkbook));
}

TEST_F(NfrWorkbookTest, AWorkbookRemovedOrChangedSinceTheLastFillIsNotWrittenInto)
{
    const struct {
        const char* m_pszCase;
        const char* m_pszPython;  // what happens to the workbook between two fills
        const char* m_pszMessage;
    } cases[] = {
        {"removed", "import os\nos.remove(book)\n", "Excel file was closed. Try again."},
        {"changed", "wb = openpyxl.load_workbook(book)\nwb['Cover']['B4'] = 'Freedonia'\nwb.save(book)\n",
         "Excel file name was changed outside of the application. Try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszCase);
        // Each case starts from a clean state: no remembered path, no recorded messages, and a
        // zero question count.
        m_excel.ForgetWorkbookPath();
        m_ui.Clear();
        m_nKindQuestions = 0;
        m_kinds = {WorkbookKind::NewFile};
        m_ui.m_fileChoices = {m_strWorkbook};
        ASSERT_TRUE(Fill("1A", kTable1A));

        // The script runs with book set, so each case removes or edits the workbook between two
        // fills, outside the connection.
        ASSERT_EQ(Check(c.m_pszPython).m_nStatus, 0);
        const std::string strOnDisk = std::filesystem::exists(m_strWorkbook) ? ReadFile(m_strWorkbook) : "";
        // The second fill must refuse to write; strOnDisk lets the next check prove the file is
        // unchanged, or still absent.
        EXPECT_FALSE(Fill("1B", kTable1B));
        ASSERT_EQ(m_ui.m_messages.size(), 1u);
        EXPECT_EQ(m_ui.m_messages[0].m_strText, c.m_pszMessage);
        EXPECT_EQ(m_excel.WorkbookPath(), "");
        EXPECT_EQ(std::filesystem::exists(m_strWorkbook) ? ReadFile(m_strWorkbook) : "", strOnDisk);
        EXPECT_EQ(m_nKindQuestions, 1);

        // The next command starts again with the "Select File" dialog.
        m_kinds = {std::nullopt};
        // With the path forgotten, the next fill asks the kind again, and the queued nullopt
        // cancels it.
        EXPECT_FALSE(Fill("1B", kTable1B));
        EXPECT_EQ(m_nKindQuestions, 2);
    }
    // The workbook left from the "changed" case still holds the outside edit, which shows the
    // refused fill wrote nothing.
    const CommandResult result = Check("assert openpyxl.load_workbook(book)['Cover']['B4'].value == 'Freedonia'\n");
    EXPECT_PYTHON_OK(result);
}

TEST_F(NfrWorkbookTest, AChosenFileThatIsNoWorkbookIsReported)
{
    // The bytes are plain text, so opening them as a zip archive fails with the reason shown in
    // the message.
    WriteFile(m_strWorkbook, "not a workbook");
    m_kinds = {WorkbookKind::ExistingFile};
    m_ui.m_fileChoices = {m_strWorkbook};
    EXPECT_FALSE(Fill("1A", kTable1A));
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText, "Cannot open the workbook " + m_strWorkbook + ": Not a zip archive");
    EXPECT_EQ(m_excel.WorkbookPath(), "");
    EXPECT_EQ(ReadFile(m_strWorkbook), "not a workbook");
}

TEST_F(NfrWorkbookTest, WorksheetsAreSelectedByNumberAndByName)
{
    m_kinds = {WorkbookKind::NewFile};
    m_ui.m_fileChoices = {m_strWorkbook};
    // Number 2 selects the template's sheet "Table IV 1A", and the chosen path is remembered for
    // the later open.
    ASSERT_TRUE(OpenWorkbook(m_excel, 2, m_strTemplate, m_ui, AskKind()));
    EXPECT_EQ(m_excel.CurrentWorksheetName(), "Table IV 1A");
    EXPECT_TRUE(SelectSheet(m_excel, "TABLE IV 2D", m_ui));
    EXPECT_EQ(m_excel.CurrentWorksheetName(), "Table IV 2D");
    EXPECT_FALSE(SelectSheet(m_excel, "Table IV 3", m_ui));
    EXPECT_EQ(m_excel.CurrentWorksheetName(), "Table IV 2D");
    EXPECT_TRUE(ReleaseExcel(m_excel, m_ui));

    // No kind answer is queued, yet the message names m_strWorkbook, so the remembered path was
    // reopened and the open failed only at worksheet 6.
    EXPECT_FALSE(OpenWorkbook(m_excel, 6, m_strTemplate, m_ui, AskKind()));
    ASSERT_EQ(m_ui.m_messages.size(), 2u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText, "The workbook " + m_strWorkbook + " has no worksheet Table IV 3.");
    EXPECT_EQ(m_ui.m_messages[1].m_strText, "The workbook " + m_strWorkbook + " has no worksheet 6.");
    EXPECT_EQ(m_ui.m_messages[1].m_icon, UserInteraction::Icon::Exclamation);
    EXPECT_TRUE(ReleaseExcel(m_excel, m_ui));
    // Selecting sheets and releasing the connection without writing leaves the file byte for byte
    // equal to the template.
    EXPECT_EQ(ReadFile(m_strWorkbook), ReadFile(m_strTemplate));
}

TEST_F(NfrWorkbookTest, ADatabaseErrorOrAnUnknownWorksheetStopsTheFillKeepingWhatWasWritten)
{
    // The database opens, but its only table is Other, so reading NFR_Excel fails with the SQLite
    // error text in the message.
    CreateDatabase(m_dir.File("empty.db"), "CREATE TABLE Other (x INTEGER);");
    CMDaoDatabase emptyDb;
    std::string strError;
    ASSERT_TRUE(emptyDb.Open(m_dir.File("empty.db"), strError)) << strError;
    m_kinds = {WorkbookKind::NewFile};
    m_ui.m_fileChoices = {m_strWorkbook};
    EXPECT_FALSE(FillWorkbook(m_excel, emptyDb, "1A", ExtentOf(kTable1A), TextsOf(kTable1A), m_strTemplate, m_ui,
                              AskKind()));
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_NE(m_ui.m_messages[0].m_strText.find("no such table: NFR_Excel"), std::string::npos)
        << m_ui.m_messages[0].m_strText;
    EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Exclamation);
    EXPECT_FALSE(m_excel.IsOpen());
    // The mapping is read before the workbook is made: no file, and no question asked.
    EXPECT_FALSE(std::filesystem::exists(m_strWorkbook));
    EXPECT_EQ(m_nKindQuestions, 0);

    // "Table IV 1A" sorts before "ZZZ": its block is written and saved, then the fill stops.
    MakeAuxDb("INSERT INTO NFR_Excel VALUES ('1A', 1, 2, 'Table IV 1A', 6, 3, 1, 1, 1.0);"
              "INSERT INTO NFR_Excel VALUES ('1A', 2, 2, 'ZZZ', 1, 1, 1, 1, 1.0);"
              "INSERT INTO NFR_Excel VALUES ('1A', 3, 2, 'ZZZ', 2, 1, 1, 1, 1.0);");
    // Only the message list is cleared here: the failed first part left no workbook path and used
    // no kind answer, so the queued NewFile and file choice are still there.
    m_ui.Clear();
    EXPECT_FALSE(Fill("1A", kTable1A));
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText, "The workbook " + m_strWorkbook + " has no worksheet ZZZ.");
    const CommandResult result = Check("assert openpyxl.load_workbook(book)['Table IV 1A']['C6'].value == 1.25\n");
    EXPECT_PYTHON_OK(result);
}

// Mapping rows that would loop for ever, overflow or write outside the sheet stop the fill
// before anything is written, naming the NFR_Excel row.
TEST_F(NfrWorkbookTest, ABadMappingRowStopsTheFillBeforeAnyWriteNamingTheRow)
{
    const struct {
        const char* m_pszValues;  // row, col, exrow, excol, exnrow, exncol
        const char* m_pszMessage;
    } cases[] = {
        {"1, 2, 6, 3, 2000000000, 1", "with row 1 and col 2 has exnrow 2000000000, but the table has 4 rows"},
        {"1, 2, 6, 3, 1, 2000000000", "with row 1 and col 2 has exncol 2000000000, but the table has 4 columns"},
        {"1, 2, -2147483648, 3, 1, 1", "has exrow -2147483648, outside the worksheet's rows 1 to 1048576"},
        {"1, 2, 6, -2147483648, 1, 1", "has excol -2147483648, outside the worksheet's columns 1 to 16384"},
        {"1, 2, 0, 3, 1, 1", "has exrow 0, outside"},
        {"1, 2, 6, 16385, 1, 1", "has excol 16385, outside the worksheet's columns 1 to 16384"},
        {"1, 2, 1048576, 3, 2, 1", "reaches past the worksheet's last row 1048576"},
        {"1, 2, 6, 16384, 1, 2", "reaches past the worksheet's last column 16384"},
        {"1, 2, 6, 3, -2147483648, 1", "has exnrow -2147483648, but the table has 4 rows"},
        {"0, 2, 6, 3, 1, 1", "with row 0 and col 2 has row 0, but grid rows count from 1"},
        {"1, -5, 6, 3, 1, 1", "has col -5, but grid columns count from 1"},
        {"1, 2, 6, 3, 3000000000, 1", "has exnrow \"3000000000\", which is no whole number"},
        {"1, 2, 'x', 3, 1, 1", "has exrow \"x\", which is no whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszValues);
        // A sound row sorts first: it must not be written either.
        MakeAuxDb(std::string("INSERT INTO NFR_Excel VALUES ('1A', 3, 2, 'A sheet first', 6, 3, 1, 1, 1.0);"
                              "INSERT INTO NFR_Excel (table_id, row, col, exrow, excol, exnrow, exncol, sheet, koef) "
                              "VALUES ('1A', ") +
                  c.m_pszValues + ", 'Table IV 1A', 1.0);");
        // The same reset as above is needed because each case expects exactly one message and no
        // question at all.
        m_excel.ForgetWorkbookPath();
        m_ui.Clear();
        m_nKindQuestions = 0;
        m_kinds = {WorkbookKind::NewFile};
        m_ui.m_fileChoices = {m_strWorkbook};
        // Every message must start with the same prefix naming the table and the row, contain the
        // case's reason, and promise that nothing is written. Examples: exrow 1048576 with exnrow
        // 2 would reach row 1048577, and excol 16384 with exncol 2 would reach column 16385.
        // 3000000000 exceeds a 32-bit int, while -2147483648 fits and is rejected as out of range.
        EXPECT_FALSE(Fill("1A", kTable1A));
        ASSERT_EQ(m_ui.m_messages.size(), 1u);
        const std::string& strText = m_ui.m_messages[0].m_strText;
        EXPECT_EQ(strText.rfind("The NFR_Excel row of table 1A with row ", 0), 0u) << strText;
        EXPECT_NE(strText.find(c.m_pszMessage), std::string::npos) << strText;
        EXPECT_NE(strText.find("nothing is written into the workbook"), std::string::npos) << strText;
        EXPECT_FALSE(std::filesystem::exists(m_strWorkbook));
        EXPECT_EQ(m_nKindQuestions, 0);
    }
}

// A FIFO or a folder as the workbook template or as the existing workbook is refused by name
// at once; nothing blocks and the chosen file is forgotten.
TEST_F(NfrWorkbookTest, OnlyRegularFilesAreOpenedAsTemplateOrWorkbook)
{
    // mode 0600 makes a FIFO only the test user can use, so it exists as a non-regular file named
    // like a workbook.
    ASSERT_EQ(mkfifo(m_dir.File("fifo.xlsx").c_str(), 0600), 0);
    std::filesystem::create_directories(m_dir.File("folder.xlsx"));
    const struct {
        WorkbookKind m_kind;
        const char* m_pszTemplate;  // relative to the test folder; empty: the real template
        const char* m_pszChosen;
        const char* m_pszMessage;
    } cases[] = {
        {WorkbookKind::NewFile, "fifo.xlsx", "nfr.xlsx", "The workbook template cannot be used: \"%fifo.xlsx\" is a FIFO"},
        {WorkbookKind::NewFile, "folder.xlsx", "nfr.xlsx", "The workbook template cannot be used: \"%folder.xlsx\" is a folder"},
        {WorkbookKind::ExistingFile, "", "fifo.xlsx", "Cannot open the workbook: \"%fifo.xlsx\" is a FIFO"},
        {WorkbookKind::ExistingFile, "", "folder.xlsx", "Cannot open the workbook: \"%folder.xlsx\" is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszMessage);
        m_excel.ForgetWorkbookPath();
        m_ui.Clear();
        m_kinds = {c.m_kind};
        m_ui.m_fileChoices = {m_dir.File(c.m_pszChosen)};
        // An empty template text keeps the real template, so the ExistingFile cases test only the
        // chosen workbook.
        const std::string strTemplate = *c.m_pszTemplate ? m_dir.File(c.m_pszTemplate) : m_strTemplate;
        EXPECT_FALSE(FillWorkbook(m_excel, m_auxDb, "1A", ExtentOf(kTable1A), TextsOf(kTable1A), strTemplate, m_ui,
                                  AskKind()));
        ASSERT_EQ(m_ui.m_messages.size(), 1u);
        std::string strExpected = c.m_pszMessage;
        // The '%' in each expected message becomes the test folder's path with a trailing slash,
        // giving the absolute path the message quotes.
        strExpected.replace(strExpected.find('%'), 1, m_dir.Path() + "/");
        EXPECT_EQ(m_ui.m_messages[0].m_strText.rfind(strExpected, 0), 0u) << m_ui.m_messages[0].m_strText;
        EXPECT_EQ(m_excel.WorkbookPath(), "");
        EXPECT_FALSE(std::filesystem::exists(m_strWorkbook));
    }
}

// Examples: leading spaces are skipped and "  7x" stops at x to give 7. "1,5" stops at the comma
// to give 1. "abc", "-" and "--1" start no number and give 0.
TEST(NfrWorkbookFill, GridTextsAreReadAsAtofReadsThem)
{
    const struct {
        const char* m_pszText;
        double m_dExpected;
    } cases[] = {{"12.5", 12.5}, {"3", 3.0}, {"-0.25", -0.25}, {"  7x", 7.0}, {"+4", 4.0},
                 {"1e3", 1000.0}, {"abc", 0.0}, {"-", 0.0}, {"--1", 0.0}, {"1,5", 1.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseGridNumber(c.m_pszText), c.m_dExpected) << c.m_pszText;
}

// A grid as an NFR table shows it: Category, Rate, NOx [Gg], CO [Gg]. Rows: 1 (level 1) holds
// 1A (level 2) holds 1A1 and 1A2 (level 3); 2 (level 1) has no sub-categories; M (memo).
// NOx: 1A1 4, 1A2 6 (1A 10, 1 10), 2 0.5, M 3. CO: 1A1 1, 1A2 0 (a computed zero), 1 holds 1 +
// 0.25 of its own (a value linked to the parent itself), 2 empty, M empty.
class NfrCoverage : public ::testing::Test {
protected:
    // Grid rows are numbered from 0 in insertion order (1, 1A, 1A1, 1A2, 2, M), and columns from
    // 1: Category, Rate, NOx, CO.
    NfrCoverage()
    {
        for (const char* pszTitle : {"Category", "Rate", "NOx [Gg]", "CO [Gg]"}) {
            MGridColumn column;
            column.m_strTitle = pszTitle;
            m_grid.AddColumn(column);
        }
        const struct {
            const char* m_pszCode;
            double m_dRate, m_dNox, m_dCo;  // -1: empty
        } rows[] = {{"1", -1, 10.0, 1.25}, {"1A", -1, 10.0, 1.0}, {"1A1", 50, 4.0, 1.0}, {"1A2", 70, 6.0, 0.0},
                    {"2", 9, 0.5, -1}, {"M", 12, 3.0, -1}};
        for (const auto& row : rows) {
            // A value of -1 marks an empty cell and is skipped, while 0.0 is stored, so 1A2's CO
            // is a real zero, not an empty cell.
            const int nRow = m_grid.InsertRow(m_grid.RowCount());
            m_grid.SetCellText(nRow, 1, row.m_pszCode);
            for (const auto& [nColumn, dValue] : {std::pair{2, row.m_dRate}, {3, row.m_dNox}, {4, row.m_dCo}})
                if (dValue >= 0)
                    m_grid.SetCellDouble(nRow, nColumn, dValue);
        }
    }
    // Grid rows from 1, columns as the grid numbers them.
    static NfrExcelBlock Block(int nRow, int nCol, int nRows, int nCols)
    {
        // Every block maps to the same sheet and corner with factor 1, so coverage depends only on
        // the grid rows and columns the block spans.
        return NfrExcelBlock{nRow, nCol, "Table IV 1A", 6, 3, nRows, nCols, 1.0};
    }
    std::string Unmapped(const std::vector<NfrExcelBlock>& blocks)
    {
        std::string strText;
        // Each unmapped value becomes one line, so a case compares the whole ordered list as a
        // single string.
        for (const auto& value : UnmappedNfrValues("1A", m_grid, m_parents, blocks))
            strText += UnmappedNfrValueText(value) + "\n";
        return strText;
    }

    CMGridModel m_grid;
    // Each entry maps a category to its parent; 1, 2 and M have none, so they are top-level rows.
    std::map<std::string, std::string> m_parents{{"1A", "1"}, {"1A1", "1A"}, {"1A2", "1A"}};
};

// Traces: parent 1 holds CO 1.25 against 1A's 1.0, which leaves 0.25 of its own. 1A's NOx 10
// equals 4 + 6, so 1A has nothing of its own. Zeros, empty cells and the Rate column are never
// listed. Block(3, 3, 2, 2) spans grid rows 3 to 4 (1A1, 1A2) and columns NOx and CO, and Block(5,
// 3, 2, 1) spans the NOx of 2 and M.
TEST_F(NfrCoverage, EachOwnValueOfANumberColumnMustReachACell)
{
    const struct {
        const char* m_pszName;
        std::vector<NfrExcelBlock> m_blocks;
        const char* m_pszUnmapped;
    } cases[] = {
        {"nothing mapped: the leaves, the parent's own CO and the memo item, never the rate",
         {},
         "Table 1A, 1, CO [Gg]: 0.25\nTable 1A, 1A1, NOx [Gg]: 4\nTable 1A, 1A1, CO [Gg]: 1\n"
         "Table 1A, 1A2, NOx [Gg]: 6\nTable 1A, 2, NOx [Gg]: 0.5\nTable 1A, M, NOx [Gg]: 3\n"},
        {"leaves and memo mapped: the parents' sums of their rows reach the workbook with them",
         {Block(3, 3, 2, 2), Block(5, 3, 2, 1)},
         "Table 1A, 1, CO [Gg]: 0.25\n"},
        {"a mapped parent carries its sub-categories",
         {Block(1, 3, 1, 2), Block(5, 3, 2, 1)},
         ""},
        {"one leaf's column left out",
         {Block(3, 3, 2, 1), Block(4, 4, 1, 1), Block(5, 3, 2, 1)},
         "Table 1A, 1, CO [Gg]: 0.25\nTable 1A, 1A1, CO [Gg]: 1\n"},
    };
    // The case name is printed on failure, so a wrong list shows which mapping produced it.
    for (const auto& c : cases)
        EXPECT_EQ(Unmapped(c.m_blocks), c.m_pszUnmapped) << c.m_pszName;
}

// In the 2B check, the six-row block covers NOx and CO, but with no parents the four rates (50,
// 70, 9, 12) stay unmapped.
TEST_F(NfrCoverage, WhatIsLeftOfAParentAfterRoundingIsNoValue)
{
    // 0.1 + 0.2 is not 0.3 in binary: the parent holds the sum as the roll-up adds it.
    m_grid.SetCellDouble(2, 3, 0.1);
    // Grid row 2 is 1A1 and row 3 is 1A2, so 1A's children now add to 0.1 + 0.2 in NOx.
    m_grid.SetCellDouble(3, 3, 0.2);
    // 1A's NOx is set close to that binary sum, so any difference left is of rounding size.
    m_grid.SetCellDouble(1, 3, 0.30000000000000004 - 1e-17);
    // Parent 1 holds the decimal 0.3, which differs from 1A's sum only by rounding and must not
    // count as a value of its own.
    m_grid.SetCellDouble(0, 3, 0.3);
    // The third block maps parent 1's CO, so its 0.25 is covered and no line at all is expected.
    EXPECT_EQ(Unmapped({Block(3, 3, 2, 2), Block(5, 3, 2, 1), Block(1, 4, 1, 1)}), "");
    // A fuel table has no roll-up and no rate: its second column counts.
    EXPECT_EQ(UnmappedNfrValues("2B", m_grid, {}, {Block(1, 3, 6, 2)}).size(), 4u);
}
