/*
 * Checks the NFR reporting template that the build generates, in three ways. A Python script reads
 * the template with openpyxl and checks its sheets, headers, codes, total formulas, memo rows and
 * cover sheet. The generator run a second time must give the same bytes. The layout that the
 * generator prints with --layout must match the block between the markers in the spreadsheet
 * README. Each check runs an outside Python interpreter, and a failure shows the script's output.
 */
#include <gtest/gtest.h>

#include "SpreadsheetTestSupport.h"

TEST(NfrTemplate, SheetsAreLaidOutAsTheNfrReportingTables)
{
    // PyText makes the path a Python literal, so quotes and backslashes in it survive. In the
    // script the total row is last_row + 1, and the sheet ends at the last memo row if there is
    // one. Example: Table IV 1A has categories up to row 89, its total in row 90 and memo items in
    // rows 93 to 98, so max_row must be 98. Table IV 2B has no memo rows, so its max_row is 20.
    // Table IV 2D has its total in row 19, its memo title in row 21 and its memo items in rows 22
    // to 24.
    const CommandResult result = RunPython("path = " + PyText(BuiltTemplatePath()) + "\n" + R"PY(
import openpyxl
wb = openpyxl.load_workbook(path)
assert wb.sheetnames == ["Cover", "Table IV 1A", "Table IV 1B", "Table IV 2B", "Table IV 2D"], wb.sheetnames

# sheet: (last category row, first and last value column, some headers by column, first and last row codes,
#         memo rows (first, last) or None)
tables = {
    "Table IV 1A": (89, 3, 10, {"C": ("NOx (as NO2)", "Gg"), "J": ("CO", "Gg")}, "1 A 1 a", "7", (93, 98)),
    "Table IV 1B": (89, 3, 33, {"C": ("Pb", "Mg"), "L": ("PCDD/PCDF", "g I-TEQ"), "S": ("PCBs", "kg"),
                                "T": ("PAHs", "Mg"), "AG": ("PCP", "kg")}, "1 A 1 a", "7", (93, 98)),
    "Table IV 2B": (19, 3, 15, {"C": ("Hard coal", "TJ"), "O": ("Total", "TJ")}, "1 A 1 a", "1 A 5 a", None),
    "Table IV 2D": (18, 3, 12, {"C": ("Gasoline", "TJ"), "L": ("Total", "TJ")}, "1 A 3 a ii (i)", "1 A 5 b", (22, 24)),
}
for name, (last_row, first_col, last_col, headers, first_code, last_code, memo) in tables.items():
    ws = wb[name]
    assert ws["A1"].value.startswith(name + ": ") and ws["A1"].font.b, name
    assert (ws["A4"].value, ws["B4"].value) == ("NFR code", "Longname"), name
    for letter, (header, unit) in headers.items():
        assert (ws[letter + "4"].value, ws[letter + "5"].value) == (header, unit), (name, letter)
        assert ws[letter + "4"].font.b and ws[letter + "4"].border.bottom.style == "thin", (name, letter)
    assert (ws["A6"].value, ws.cell(last_row, 1).value) == (first_code, last_code), name
    assert ws.freeze_panes == "C6", name
    total = last_row + 1
    assert ws.max_row == (memo[1] if memo else total) and ws.max_column == last_col, (name, ws.max_row, ws.max_column)
    for col in range(first_col, last_col + 1):
        letter = openpyxl.utils.get_column_letter(col)
        assert ws.cell(total, col).value == "=SUM(%s6:%s%d)" % (letter, letter, last_row), (name, letter)
        assert ws.cell(total, col).font.b, (name, letter)
        data = ws.cell(7, col)
        assert data.border.left.style == "thin" and data.number_format in ("0.000", "#,##0.0"), (name, letter)
    if memo:
        # Memo items stand below the national total, outside its sum, with a title above them.
        assert ws.cell(memo[0] - 1, 1).value == "Memo items (not included in the national total)", name
        assert ws.cell(memo[0], 1).value == "1 A 3 a i (ii)", name
        assert ws.cell(memo[0], first_col).border.left.style == "thin", name
assert wb["Table IV 1B"]["Q6"].value == "=SUM(M6,N6,O6,P6)"
assert wb["Table IV 2B"]["O19"].value == "=SUM(C19:N19)"
assert wb["Table IV 2D"]["B19"].value == "Total transport and other mobile sources"
assert wb["Table IV 1A"]["A92"].font.b and wb["Table IV 1A"]["A98"].value == "11 C"
cover = wb["Cover"]
assert [cover.cell(r, 1).value for r in range(4, 9)] == \
    ["Country:", "Inventory year:", "Filled on:", "Program version:", "Contact:"]
assert all(cover.cell(r, 2).value is None for r in range(4, 9))
assert cover["A11"].hyperlink.location == "'Table IV 1A'!A1"
print("ok")
)PY");
    // The script prints "ok" only after every assert passes. A failing assert gives a nonzero
    // status, and its traceback becomes the failure message.
    EXPECT_PYTHON_OK(result);
}

TEST(NfrTemplate, GeneratingItAgainGivesTheSameBytes)
{
    // The second copy goes to a temporary folder so that the built template is not overwritten.
    TempDir dir;
    // The generator is given only the output path here. With the same script and interpreter, the
    // new file must equal the built template byte for byte.
    const CommandResult result = RunCommand(ShellQuote(KESTROVA_PYTHON3) + " " + ShellQuote(NFR_TEMPLATE_SCRIPT) + " " +
                                            ShellQuote(dir.File("again.xlsx")));
    // The test stops here if the generator failed, because comparing against a file that was never
    // written would be meaningless.
    ASSERT_EQ(result.m_nStatus, 0) << result.m_strErr;
    EXPECT_EQ(ReadFile(dir.File("again.xlsx")), ReadFile(BuiltTemplatePath()));
}

TEST(NfrTemplate, TheReadmeShowsTheLayoutOfTheTemplate)
{
    // With --layout the script is given no output path, and its standard output is the text the
    // README must hold.
    const CommandResult result =
        RunCommand(ShellQuote(KESTROVA_PYTHON3) + " " + ShellQuote(NFR_TEMPLATE_SCRIPT) + " --layout");
    ASSERT_EQ(result.m_nStatus, 0) << result.m_strErr;
    const std::string strReadme = ReadFile(SPREADSHEET_README);
    const std::string strBegin = "<!-- layout begin -->\n";
    // Both markers are found with find, so only the first begin marker and the first end marker
    // count.
    const size_t nBegin = strReadme.find(strBegin);
    const size_t nEnd = strReadme.find("<!-- layout end -->");
    // The test stops if either marker is missing, because substr with npos positions would compare
    // unrelated text.
    ASSERT_NE(nBegin, std::string::npos);
    ASSERT_NE(nEnd, std::string::npos);
    // The compared text starts just after the begin marker and its newline and ends just before
    // the end marker. So the README block must equal the output exactly, including its last
    // newline. For example, with the begin marker at offset 100 (22 characters), the text runs
    // from offset 122 for nEnd - 122 characters.
    EXPECT_EQ(strReadme.substr(nBegin + strBegin.size(), nEnd - nBegin - strBegin.size()), result.m_strOut)
        << "spreadsheet/README.md: paste the output of make_nfr_template.py --layout between the markers";
}
