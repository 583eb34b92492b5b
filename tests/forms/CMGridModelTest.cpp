#include <gtest/gtest.h>

#include "CMGridModel.h"
#include "GridCsv.h"
#include "ScriptedInteraction.h"

namespace {

MGridColumn Column(const char* pszTitle, int nType, const char* pszName, int nExtra = 0, int nNegative = 0)
{
    MGridColumn column;
    column.m_strTitle = pszTitle;
    column.m_nWidth = 60;
    column.m_strName = pszName;
    column.m_Format.SetFormat(nType, 0, 20, nExtra, nNegative);
    return column;
}

// Records the notifications the grid sends its owner; vetoes the cells listed.
class RecordingOwner : public CMGridOwner {
public:
    void OnGridRowChanged(CMGridModel&, int nRow) override { m_rowChanges.push_back(nRow); }
    void OnGridHeaderDblClk(CMGridModel&, int nColumn) override { m_headerDblClks.push_back(nColumn); }
    void OnGridChanged(CMGridModel&) override { ++m_nChanged; }
    bool OnGridVetoCell(CMGridModel&, int nRow, int nColumn, const std::string& strText) override
    {
        m_asked.push_back(strText);
        return nRow == m_nVetoRow && nColumn == m_nVetoColumn;
    }
    int OnGridEditor(CMGridModel&, GridEditorCode code, int, int, const std::string& strText) override
    {
        m_editorCalls.push_back(std::to_string(static_cast<int>(code)) + ":" + strText);
        return 0;
    }
    bool OnGridMarkToggled(CMGridModel&, int nRow) override
    {
        m_markToggles.push_back(nRow);
        return false;
    }

    std::vector<int> m_rowChanges;
    std::vector<int> m_headerDblClks;
    std::vector<std::string> m_asked;
    std::vector<std::string> m_editorCalls;
    std::vector<int> m_markToggles;
    int m_nChanged = 0;
    int m_nVetoRow = -1;
    int m_nVetoColumn = -1;
};

// Columns: 1 text "name", 2 integer "count", 3 decimal "amount" (2 decimals), 4 date "day",
// 5 read-only text "code"; ten rows whose name is "r<row>".
class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_grid.SetOwner(&m_owner);
        m_grid.SetInteraction(&m_ui);
        m_grid.AddColumn(Column("Name", MEditFormat::kText, "Name"));
        m_grid.AddColumn(Column("Count", MEditFormat::kInteger, "count"));
        MGridColumn amount = Column("Amount", MEditFormat::kDecimal, "amount", 2);
        amount.m_nNumberDisplay = 1;
        m_grid.AddColumn(amount);
        m_grid.AddColumn(Column("Day", MEditFormat::kDate, "day"));
        MGridColumn code = Column("Code", MEditFormat::kText, "code");
        code.m_Format.m_nReadOnly = 1;
        m_grid.AddColumn(code);
        for (int i = 0; i < 10; ++i) {
            const int nRow = m_grid.AppendRow();
            m_grid.SetCellText(nRow, 1, "r" + std::to_string(nRow));
        }
        m_grid.m_bEditable = true;
    }

    std::vector<std::string> ColumnTexts(int nColumn) const
    {
        std::vector<std::string> texts;
        for (int r = 0; r < m_grid.RowCount(); ++r)
            texts.push_back(m_grid.GetCellText(r, nColumn));
        return texts;
    }

    CMGridModel m_grid;
    RecordingOwner m_owner;
    ScriptedInteraction m_ui;
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(GridTest, ColumnLimitAndNames)
{
    CMGridModel grid;
    for (int i = 1; i <= CMGridModel::kMaxColumns; ++i)
        ASSERT_EQ(grid.AddColumn(Column("c", MEditFormat::kText, "")), i);
    ASSERT_EQ(grid.AppendRow(), 0);
    EXPECT_EQ(grid.AddColumn(Column("one too many", MEditFormat::kText, "extra")), -1);
    EXPECT_EQ(grid.ColumnCount(), 149);
    EXPECT_EQ(grid.FindColumn("extra"), 0);

    EXPECT_EQ(m_grid.FindColumn("NAME"), 1);
    EXPECT_EQ(m_grid.FindColumn("Amount"), 3);
    EXPECT_EQ(m_grid.GetColumn(1)->m_strName, "name");  // names are kept in lower case
    EXPECT_EQ(m_grid.FindColumn(""), 0);
    EXPECT_EQ(m_grid.FindColumn("nothing"), 0);
    m_grid.SetCellInt(2, "COUNT", 42);
    EXPECT_EQ(m_grid.GetCellText(2, 2), "42");
    // An unknown name stands for column 0: a hidden value of the row.
    m_grid.SetCellText(2, "nothing", "hidden");
    EXPECT_EQ(m_grid.GetCellText(2, 0), "hidden");
    EXPECT_EQ(m_grid.GetCellText(2, "other unknown"), "hidden");

    EXPECT_TRUE(m_grid.DeleteAllColumns());
    EXPECT_EQ(m_grid.RowCount(), 0);
    EXPECT_FALSE(m_grid.DeleteAllColumns());
}

TEST_F(GridTest, NumbersWrittenBySetCellDouble)
{
    m_grid.SetCellDouble(0, 2, 3.0);
    EXPECT_EQ(m_grid.GetCellText(0, 2), "3");
    m_grid.SetCellDouble(0, 1, 3.25);  // column without number display: default 2 decimals
    EXPECT_EQ(m_grid.GetCellText(0, 1), "3.25");
    m_grid.SetCellDouble(0, 1, 1.0 / 3);
    EXPECT_EQ(m_grid.GetCellText(0, 1), "0.33");
    m_grid.m_nDefaultDecimals = 4;
    m_grid.SetCellFloat(0, 1, 0.5f);
    EXPECT_EQ(m_grid.GetCellText(0, 1), "0.5000");
    MGridColumn precise = Column("Precise", MEditFormat::kDecimal, "precise", 3);
    precise.m_nNumberDisplay = 1;
    const int nPrecise = m_grid.AddColumn(precise);
    m_grid.SetCellDouble(0, nPrecise, 2.5);
    EXPECT_EQ(m_grid.GetCellText(0, nPrecise), "2.500");
    // Number display groups digits for display only; negatives are shown as stored.
    m_grid.SetCellDouble(1, nPrecise, 1234567.25);
    EXPECT_EQ(m_grid.GetCellText(1, nPrecise), "1234567.250");
    EXPECT_EQ(m_grid.GetDisplayText(1, nPrecise), "1 234 567.250");
    m_grid.SetCellText(2, nPrecise, "-1234.5");
    EXPECT_EQ(m_grid.GetDisplayText(2, nPrecise), "-1234.5");
    m_grid.SetCellText(3, 3, "12");
    EXPECT_EQ(m_grid.GetDisplayText(3, 3), "12.00");
}

TEST_F(GridTest, TheNumberBehindACellKeepsItsPrecision)
{
    // The display rounds; the value stays as it was set, for the exports.
    m_grid.SetCellDouble(0, 1, 0.0036);
    EXPECT_EQ(m_grid.GetCellText(0, 1), "0.00");
    EXPECT_EQ(m_grid.GetCellValue(0, 1), 0.0036);
    m_grid.SetCellDouble(1, "amount", 1234567.125);
    EXPECT_EQ(m_grid.GetDisplayText(1, 3), "1 234 567.12");  // printf rounds the exact .125 to even
    EXPECT_EQ(m_grid.GetCellValue(1, 3), 1234567.125);
    m_grid.SetCellFloat(2, 1, 0.1f);
    EXPECT_EQ(m_grid.GetCellValue(2, 1), static_cast<double>(0.1f));
    m_grid.SetCellInt(3, 2, -7);
    EXPECT_EQ(m_grid.GetCellValue(3, 2), -7.0);
    // A text holds no number, nor does a cell that was never written or a missing row.
    EXPECT_EQ(m_grid.GetCellValue(0, 5), std::nullopt);
    EXPECT_EQ(m_grid.GetCellValue(4, 1), std::nullopt);  // "r4"
    EXPECT_EQ(m_grid.GetCellValue(99, 1), std::nullopt);
    m_grid.SetCellText(0, 1, "0.0036");
    EXPECT_EQ(m_grid.GetCellValue(0, 1), std::nullopt);

    // A pasted text replaces the number; undo brings both back.
    m_grid.SetCellDouble(6, 3, 2.0 / 3);
    m_grid.SetCurrentCell(6, 3);
    ASSERT_TRUE(m_grid.Paste("1.5"));
    EXPECT_EQ(m_grid.GetCellValue(6, 3), std::nullopt);
    ASSERT_TRUE(m_grid.Undo());
    EXPECT_EQ(m_grid.GetCellText(6, 3), "0.67");
    EXPECT_EQ(m_grid.GetCellValue(6, 3), 2.0 / 3);
}

TEST_F(GridTest, HiddenCellsStayWithTheirRow)
{
    m_grid.SetCellInt(4, -1, 77);
    EXPECT_EQ(m_grid.GetCellText(4, -1), "77");
    EXPECT_EQ(m_grid.GetCellText(5, -1), "");
    m_grid.SetCellText(4, 2, "5");
    m_grid.SetBlock(3, 1, 5, 5);
    const std::string strCopy = m_grid.CopyText();
    EXPECT_EQ(strCopy.find("77"), std::string::npos);  // never copied
    // Sorting carries the hidden value with its row.
    m_grid.SortByColumn(2);
    const int nRow = m_grid.RowCount() - 1;  // "5" sorts after the empty counts
    EXPECT_EQ(m_grid.GetCellText(nRow, 1), "r4");
    EXPECT_EQ(m_grid.GetCellText(nRow, -1), "77");
    // Deleting the row deletes its hidden value: the next row moves up without one.
    m_grid.DeleteRow(nRow);
    for (int r = 0; r < m_grid.RowCount(); ++r)
        EXPECT_EQ(m_grid.GetCellText(r, -1), "");
}

TEST_F(GridTest, RowsRecordsAndDisplayOrder)
{
    EXPECT_EQ(m_grid.GetCellText(10, 1), "");  // beyond the row count
    EXPECT_EQ(m_grid.GetCellText(-1, 1), "");
    EXPECT_FALSE(m_grid.SetCellText(10, 1, "x"));

    // Deleting the current last row moves the current row to the new last row.
    m_grid.SetCurSel(9);
    ASSERT_TRUE(m_grid.DeleteRow(9));
    EXPECT_EQ(m_grid.GetCurSel(), 8);
    EXPECT_EQ(m_grid.GetRowRecordCount(), 9);

    // Inserting: before a position, the new row is current; result per redraw flag.
    EXPECT_EQ(m_grid.InsertRow(2, true), 9);
    EXPECT_EQ(m_grid.GetCurSel(), 2);
    EXPECT_EQ(m_grid.GetCellText(2, 1), "");
    EXPECT_EQ(m_grid.GetCellText(3, 1), "r2");
    EXPECT_EQ(m_grid.InsertRow(100, false), 1);
    EXPECT_EQ(m_grid.GetCurSel(), 10);

    // Removing keeps the record readable by record number; deleting renumbers later records.
    const int nRecord = m_grid.RemoveRow(0);
    EXPECT_EQ(nRecord, 0);
    EXPECT_EQ(m_grid.GetCellTextByRecord(nRecord, 1), "r0");
    MGridRow removed;
    ASSERT_TRUE(m_grid.GetRowRecordByRecord(nRecord, removed));
    EXPECT_FALSE(removed.m_bInUse);
    EXPECT_EQ(m_grid.RowCount(), 10);
    EXPECT_EQ(m_grid.GetRowRecordCount(), 11);
    EXPECT_EQ(m_grid.RowOfRecord(nRecord), -1);
    ASSERT_TRUE(m_grid.DeleteRow(0));  // "r1", record 1
    EXPECT_EQ(m_grid.GetRowRecordCount(), 10);
    EXPECT_EQ(m_grid.GetCellTextByRecord(1, 1), "r2");  // later records moved down by one
    EXPECT_EQ(m_grid.GetCellTextByRecord(0, 1), "r0");  // the removed one stays

    // Row records: colour and read-only words are written back, cells kept.
    MGridRow record;
    ASSERT_TRUE(m_grid.GetRowRecord(1, record));
    EXPECT_TRUE(record.m_bInUse);
    record.m_crText = 255;
    record.m_nReadOnly = 1;
    ASSERT_TRUE(m_grid.SetRowRecord(1, record));
    MGridRow reread;
    m_grid.GetRowRecord(1, reread);
    EXPECT_EQ(reread.m_crText, 255u);
    EXPECT_TRUE(m_grid.IsCellReadOnly(1, 1));
    EXPECT_EQ(m_grid.GetCellText(1, 1), "r2");

    // Capacity: AppendRow fails when it is used up; all rows deleted frees it.
    ASSERT_TRUE(m_grid.SetRowCapacity(2));
    EXPECT_EQ(m_grid.AppendRow(), 0);
    EXPECT_EQ(m_grid.AppendRow(), 1);
    EXPECT_EQ(m_grid.AppendRow(), -1);
    EXPECT_EQ(m_grid.InsertRow(0), -1);
    m_grid.DeleteRow(-1);
    EXPECT_EQ(m_grid.GetCurSel(), -1);
    EXPECT_EQ(m_grid.GetRowRecordCount(), 0);
    EXPECT_EQ(m_grid.AppendRow(), 0);
}

TEST_F(GridTest, FrozenColumnsAndCellColours)
{
    m_grid.SetFrozenColumns(2);
    EXPECT_EQ(m_grid.GetColumn(1)->m_crBack, CMGridModel::kFrozenColour);
    EXPECT_EQ(m_grid.GetColumn(2)->m_crBack, CMGridModel::kFrozenColour);
    m_grid.SetFrozenColumns(1, 0x00FF00);
    EXPECT_EQ(m_grid.GetColumn(1)->m_crBack, 0x00FF00u);
    EXPECT_EQ(m_grid.GetColumn(2)->m_crBack, 0u);
    EXPECT_EQ(m_grid.FrozenColumns(), 1);

    EXPECT_FALSE(m_grid.SetCellTextColour(0, 2, 255));  // the cell does not exist
    EXPECT_TRUE(m_grid.SetCellTextColour(0, 1, 255));
    EXPECT_TRUE(m_grid.SetCellBackColour(0, 1, 0xFFFF));
    CMColor crText = 0;
    CMColor crBack = 0;
    ASSERT_TRUE(m_grid.GetCellColours(0, 1, crText, crBack));
    EXPECT_EQ(crText, 255u);
    EXPECT_EQ(crBack, 0xFFFFu);
}

TEST_F(GridTest, SortingByValueType)
{
    const Texts names = {"b", "A", "c", "B", "a", "h", "d", "e", "f", "g"};
    const Texts counts = {"10", "9", "-3", "100", "0", "2", "11", "1", "5", "7"};
    const Texts amounts = {"2.5", "10.25", "-0.5", "2.05", "0", "10", "3", "3.5", "100", "0.1"};
    const Texts days = {"15.01.2004", "01.02.2003", "31.12.1999", "01.01.2004", "02.02.2003",
                        "5.6.03", "", "10.10.2010", "01.01.1951", "29.02.2000"};
    for (int r = 0; r < 10; ++r) {
        m_grid.SetCellText(r, 1, names[r]);
        m_grid.SetCellText(r, 2, counts[r]);
        m_grid.SetCellText(r, 3, amounts[r]);
        m_grid.SetCellText(r, 4, days[r]);
    }
    m_grid.m_bSorting = true;
    m_grid.HeaderDblClk(1);
    EXPECT_EQ(m_owner.m_headerDblClks, std::vector<int>{1});
    EXPECT_EQ(ColumnTexts(1), (Texts{"A", "a", "b", "B", "c", "d", "e", "f", "g", "h"}));
    EXPECT_EQ(m_grid.GetCurSel(), 0);
    EXPECT_FALSE(m_owner.m_rowChanges.empty());
    // A second double-click on the same column reverses the order without sorting again.
    m_grid.HeaderDblClk(1);
    EXPECT_EQ(ColumnTexts(1), (Texts{"h", "g", "f", "e", "d", "c", "B", "b", "a", "A"}));

    m_grid.HeaderDblClk(2);
    EXPECT_EQ(ColumnTexts(2), (Texts{"-3", "0", "1", "2", "5", "7", "9", "10", "11", "100"}));
    m_grid.HeaderDblClk(3);
    EXPECT_EQ(ColumnTexts(3), (Texts{"-0.5", "0", "0.1", "2.05", "2.5", "3", "3.5", "10", "10.25", "100"}));
    m_grid.HeaderDblClk(4);
    EXPECT_EQ(ColumnTexts(4), (Texts{"", "01.01.1951", "31.12.1999", "29.02.2000", "01.02.2003", "02.02.2003",
                                     "5.6.03", "01.01.2004", "15.01.2004", "10.10.2010"}));

    // Without sorting a double-click only notifies.
    m_grid.m_bSorting = false;
    m_grid.HeaderDblClk(1);
    EXPECT_EQ(m_grid.GetCellText(0, 4), "");
}

TEST_F(GridTest, ClipboardTextOfABlockAndOfOneCell)
{
    m_grid.SetCellText(1, 2, " 7 ");
    m_grid.SetCellText(1, 3, "1.5");
    m_grid.SetCellText(2, 3, "2");
    m_grid.SetBlock(1, 1, 2, 3);  // two rows, three columns
    EXPECT_EQ(m_grid.CopyText(), "r1\t7\t1.5\r\nr2\t\t2\r\n");
    m_grid.SetBlock(2, 3, 1, 1);  // the same block from the other corner
    EXPECT_EQ(m_grid.CopyText(), "r1\t7\t1.5\r\nr2\t\t2\r\n");
    m_grid.SetCurSel(1);
    m_grid.SetCurrentCell(1, 2);
    EXPECT_FALSE(m_grid.HasBlock());
    EXPECT_EQ(m_grid.CopyText(), "7");
}

TEST_F(GridTest, PasteWritesFieldsFromTheCurrentCell)
{
    m_grid.SetCurSel(5);
    m_grid.SetCurrentCell(5, 2);
    ASSERT_TRUE(m_grid.Paste("1\t2\r\n3\t4\r\n"));
    EXPECT_EQ(m_grid.GetCellText(5, 2), "1");
    EXPECT_EQ(m_grid.GetCellText(5, 3), "2");
    EXPECT_EQ(m_grid.GetCellText(6, 2), "3");
    EXPECT_EQ(m_grid.GetCellText(6, 3), "4");
    EXPECT_EQ(m_grid.GetCellText(5, 1), "r5");
    EXPECT_EQ(m_grid.GetCellText(7, 2), "");
    EXPECT_TRUE(m_ui.m_messages.empty());
    EXPECT_EQ(m_owner.m_asked, (Texts{"1", "2", "3", "4"}));
    EXPECT_EQ(m_owner.m_nChanged, 4);

    // Lines beyond the last row are dropped silently; "\n" alone also ends a line.
    m_grid.SetCurSel(8);
    m_grid.SetCurrentCell(8, 2);
    ASSERT_TRUE(m_grid.Paste("8\n9\n10\n11\n"));
    EXPECT_EQ(m_grid.GetCellText(8, 2), "8");
    EXPECT_EQ(m_grid.GetCellText(9, 2), "9");
    EXPECT_EQ(m_grid.RowCount(), 10);
    EXPECT_TRUE(m_ui.m_messages.empty());
}

TEST_F(GridTest, PasteRefusesBadFieldsAndGoesOn)
{
    m_grid.SetCurrentCell(0, 2);
    m_grid.SetCurSel(0);
    // 12.5 into the integer column, -3 without negatives, a read-only column, a date.
    EXPECT_FALSE(m_grid.Paste("12.5\t1.23456\t29.02.2003\tX\r\n-3\t7.5\t5.6.03\tY\r\n"));
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText, "Problems with data format or some fields are read only");
    EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Kestrova");
    EXPECT_EQ(m_grid.GetCellText(0, 2), "");
    EXPECT_EQ(m_grid.GetCellText(0, 3), "1.23");
    EXPECT_EQ(m_grid.GetCellText(0, 4), "");
    EXPECT_EQ(m_grid.GetCellText(0, 5), "");
    EXPECT_EQ(m_grid.GetCellText(1, 2), "");
    EXPECT_EQ(m_grid.GetCellText(1, 3), "7.5");
    EXPECT_EQ(m_grid.GetCellText(1, 4), "5.6.03");  // stored as typed

    // The owner's veto keeps the cell unchanged without counting as a refusal.
    m_ui.Clear();
    m_owner.m_nVetoRow = 3;
    m_owner.m_nVetoColumn = 1;
    m_grid.SetCurSel(3);
    m_grid.SetCurrentCell(3, 1);
    EXPECT_TRUE(m_grid.Paste("vetoed\t4"));
    EXPECT_EQ(m_grid.GetCellText(3, 1), "r3");
    EXPECT_EQ(m_grid.GetCellText(3, 2), "4");
    EXPECT_TRUE(m_ui.m_messages.empty());

    // A read-only row refuses everything; a grid that is not editable refuses the paste.
    MGridRow record;
    m_grid.GetRowRecord(4, record);
    record.m_nReadOnly = 1;
    m_grid.SetRowRecord(4, record);
    m_grid.SetCurSel(4);
    EXPECT_FALSE(m_grid.Paste("x"));
    EXPECT_EQ(m_grid.GetCellText(4, 1), "r4");
    m_grid.m_bEditable = false;
    m_ui.Clear();
    EXPECT_FALSE(m_grid.Paste("x"));
    EXPECT_EQ(m_ui.MessageTexts(), Texts{"Grid is not editable."});
}

TEST_F(GridTest, OwnerSuppliedEditorColumnsGetTheValue)
{
    MGridColumn combo = Column("Combo", MEditFormat::kText, "combo");
    combo.m_nEditorKind = 1;
    const int nCombo = m_grid.AddColumn(combo);
    m_grid.SetCurSel(0);
    m_grid.SetCurrentCell(0, nCombo);
    EXPECT_TRUE(m_grid.Paste("choice"));
    EXPECT_EQ(m_owner.m_editorCalls, Texts{"3:choice"});
    EXPECT_EQ(m_grid.GetCellText(0, nCombo), "");  // the owner stores it
}

TEST_F(GridTest, UndoRestoresThePasteUntilAnotherChange)
{
    m_grid.SetCellText(5, 2, "50");
    m_grid.SetCurSel(5);
    m_grid.SetCurrentCell(5, 1);
    EXPECT_FALSE(m_grid.CanUndo());
    ASSERT_TRUE(m_grid.Paste("a\t1\t2.5"));
    EXPECT_EQ(m_grid.GetCellText(5, 2), "1");
    ASSERT_TRUE(m_grid.CanUndo());
    m_grid.SetCurSel(0);
    ASSERT_TRUE(m_grid.Undo());
    EXPECT_EQ(m_grid.GetCellText(5, 1), "r5");
    EXPECT_EQ(m_grid.GetCellText(5, 2), "50");
    EXPECT_EQ(m_grid.GetCellText(5, 3), "");
    EXPECT_EQ(m_grid.GetCurSel(), 5);  // the last restored cell becomes current
    EXPECT_EQ(m_grid.CurrentColumn(), 1);
    EXPECT_FALSE(m_grid.CanUndo());

    // Two pastes undo one after the other; a SetCellText by the form ends undo.
    m_grid.SetCurrentCell(5, 1);
    m_grid.Paste("x");
    m_grid.SetCurrentCell(6, 1);
    m_grid.Paste("y");
    ASSERT_TRUE(m_grid.Undo());
    EXPECT_EQ(m_grid.GetCellText(6, 1), "r6");
    EXPECT_EQ(m_grid.GetCellText(5, 1), "x");
    EXPECT_TRUE(m_grid.CanUndo());
    m_grid.SetCellText(0, 1, "changed by the form");
    EXPECT_FALSE(m_grid.CanUndo());
    EXPECT_FALSE(m_grid.Undo());
    EXPECT_EQ(m_grid.GetCellText(5, 1), "x");

    // Inserting a row also ends it.
    m_grid.Paste("z");
    EXPECT_TRUE(m_grid.CanUndo());
    m_grid.AppendRow();
    EXPECT_FALSE(m_grid.CanUndo());
}

TEST_F(GridTest, CutEmptiesTheBlockInOneUndoGroup)
{
    m_grid.SetCellText(2, 2, "20");
    m_grid.SetCellText(2, 5, "K");
    m_grid.SetBlock(1, 1, 2, 2);
    std::string strText;
    ASSERT_TRUE(m_grid.Cut(strText));
    EXPECT_EQ(strText, "r1\t\r\nr2\t20\r\n");
    EXPECT_EQ(m_grid.GetCellText(1, 1), "");
    EXPECT_EQ(m_grid.GetCellText(2, 2), "");
    ASSERT_TRUE(m_grid.Undo());
    EXPECT_EQ(m_grid.GetCellText(1, 1), "r1");
    EXPECT_EQ(m_grid.GetCellText(2, 2), "20");
    EXPECT_FALSE(m_grid.CanUndo());
    // Read-only cells are left alone by a cut.
    m_grid.SetBlock(2, 5, 2, 5);
    ASSERT_TRUE(m_grid.Cut(strText));
    EXPECT_EQ(m_grid.GetCellText(2, 5), "K");
}

TEST_F(GridTest, UndoBufferLimit)
{
    CMGridModel grid;
    ScriptedInteraction ui;
    grid.SetInteraction(&ui);
    grid.AddColumn(Column("Value", MEditFormat::kText, "value"));
    grid.SetRowCapacity(2000);
    for (int i = 0; i < 2000; ++i)
        grid.AppendRow();
    grid.m_bEditable = true;

    // Groups of 600: the third paste drops the oldest group.
    std::string strLines;
    for (int i = 0; i < 600; ++i)
        strLines += "a\r\n";
    grid.SetCurSel(0);
    grid.Paste(strLines);
    grid.SetCurSel(600);
    grid.Paste(strLines);
    EXPECT_TRUE(ui.m_messages.empty());
    EXPECT_EQ(grid.UndoHistory().EntryCount(), 600);  // at 999 entries group 1 was dropped
    ASSERT_TRUE(grid.Undo());
    EXPECT_EQ(grid.GetCellText(600, 1), "");
    EXPECT_EQ(grid.GetCellText(599, 1), "a");
    EXPECT_FALSE(grid.CanUndo());  // the first group was dropped

    // One paste of more than 998 cells overflows: the message, and no undo at all.
    std::string strMany;
    for (int i = 0; i < 1200; ++i)
        strMany += "b\r\n";
    grid.SetCurSel(0);
    grid.Paste(strMany);
    EXPECT_EQ(ui.MessageTexts(), Texts{"Out of undo buffer."});
    EXPECT_EQ(grid.GetCellText(1199, 1), "b");
    EXPECT_FALSE(grid.CanUndo());
}

TEST_F(GridTest, DropPastesAtTheDropPointAndSelectsTheArea)
{
    ASSERT_TRUE(m_grid.Drop(7, 2, "1\t2.5\r\n3\t4\r\n"));
    EXPECT_EQ(m_grid.GetCurSel(), 7);
    EXPECT_EQ(m_grid.CurrentColumn(), 2);
    EXPECT_TRUE(m_grid.HasBlock());
    EXPECT_EQ(m_grid.BlockTop(), 7);
    EXPECT_EQ(m_grid.BlockBottom(), 8);
    EXPECT_EQ(m_grid.BlockLeft(), 2);
    EXPECT_EQ(m_grid.BlockRight(), 3);
    EXPECT_EQ(m_grid.GetCellText(8, 3), "4");
    EXPECT_FALSE(m_grid.Drop(0, 2, "x"));
    EXPECT_EQ(m_ui.MessageTexts(), Texts{"Problems with data format."});
    ASSERT_TRUE(m_grid.Undo());  // the refused drop stored nothing: this undoes the first
    EXPECT_EQ(m_grid.GetCellText(8, 3), "");
    EXPECT_EQ(m_grid.GetCellText(7, 2), "");
    EXPECT_FALSE(m_grid.CanUndo());
}

TEST_F(GridTest, FindAndMark)
{
    m_grid.SetCellText(3, 1, "  Bratislava");
    m_grid.SetCellText(6, 1, "brno");
    m_grid.SetCellText(8, 1, "Brno-venkov");
    EXPECT_EQ(m_grid.FindRow(1, "br", 0), 3);
    EXPECT_EQ(m_grid.FindRow(1, "BR", 4), 6);
    EXPECT_EQ(m_grid.FindRow(1, "br", 9), 3);  // wraps to the top
    EXPECT_EQ(m_grid.FindRow(1, "brno", 7), 8);
    EXPECT_EQ(m_grid.FindRow(1, "praha", 0), -1);

    m_grid.m_bMarking = true;
    EXPECT_EQ(m_grid.MarkRows(1, "brno", true, false, true), 1);
    EXPECT_EQ(m_owner.m_markToggles, std::vector<int>{6});
    EXPECT_EQ(m_grid.MarkRows(1, "br", false, false, true), 2);
    // Only from selected: keep marks on marked rows that match.
    EXPECT_EQ(m_grid.MarkRows(1, "brn", false, true, true), 1);  // unmarks row 3
    MGridRow record;
    m_grid.GetRowRecord(3, record);
    EXPECT_EQ(record.m_nMarked, 0);
    m_grid.GetRowRecord(8, record);
    EXPECT_EQ(record.m_nMarked, 1);
    EXPECT_EQ(m_grid.MarkRows(1, "brno-", false, false, false), 1);
    m_grid.GetRowRecord(8, record);
    EXPECT_EQ(record.m_nMarked, 0);
    m_grid.ToggleMark(0);
    m_grid.GetRowRecord(0, record);
    EXPECT_EQ(record.m_nMarked, 1);
}

// Numbers stand right in their cells: number columns, and cells that hold a number in a
// left-aligned column; a column's own right or centre alignment stays.
TEST_F(GridTest, NumbersAreAlignedRight)
{
    m_grid.SetCellDouble(0, 1, 12.5);
    MGridColumn centred = Column("Centred", MEditFormat::kInteger, "centred");
    centred.m_nAlign = MGridColumn::kCentre;
    const int nCentred = m_grid.AddColumn(centred);
    const struct {
        int nRow, nColumn;
        std::int32_t nAlign;
    } cases[] = {
        {1, 1, MGridColumn::kLeft},      // text
        {0, 1, MGridColumn::kRight},     // a number in a text column
        {1, 2, MGridColumn::kRight},     // integer column, even empty
        {1, 3, MGridColumn::kRight},     // decimal column
        {1, 4, MGridColumn::kLeft},      // date
        {1, nCentred, MGridColumn::kCentre},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_grid.CellAlignment(c.nRow, c.nColumn), c.nAlign) << c.nRow << "," << c.nColumn;
}

TEST_F(GridTest, WhereEditingContinues)
{
    // Columns: 1 text, 2 integer, 3 decimal, 4 date, 5 read-only.
    struct Case {
        CMGridModel::EditMove move;
        int nRow, nColumn, nNextRow, nNextColumn;
    };
    using Move = CMGridModel::EditMove;
    const Case cases[] = {
        {Move::Tab, 2, 1, 2, 2},
        {Move::Tab, 2, 4, 2, 1},     // the read-only last column is passed over, same row
        {Move::Enter, 2, 4, 3, 1},   // Enter in the last column: column 1 of the next row
        {Move::Enter, 2, 2, 2, 3},
        {Move::BackTab, 2, 1, 2, 4},
        {Move::Up, 0, 2, 9, 2},
        {Move::Down, 9, 2, 0, 2},
    };
    for (const Case& c : cases) {
        int nRow = c.nRow;
        int nColumn = c.nColumn;
        ASSERT_TRUE(m_grid.NextEditCell(c.move, nRow, nColumn));
        EXPECT_EQ(nRow, c.nNextRow) << static_cast<int>(c.move) << " from " << c.nRow << "," << c.nColumn;
        EXPECT_EQ(nColumn, c.nNextColumn) << static_cast<int>(c.move) << " from " << c.nRow << "," << c.nColumn;
    }
    // Enter at the end of the last row has nowhere to go: editing stays in the last row.
    {
        int nRow = 9;
        int nColumn = 4;
        EXPECT_FALSE(m_grid.NextEditCell(Move::Enter, nRow, nColumn));
        EXPECT_EQ(nRow, 9);
        EXPECT_EQ(nColumn, 4);
    }
    // Read-only rows are passed over by Up and Down.
    MGridRow record;
    m_grid.GetRowRecord(3, record);
    record.m_nReadOnly = 1;
    m_grid.SetRowRecord(3, record);
    int nRow = 2;
    int nColumn = 1;
    ASSERT_TRUE(m_grid.NextEditCell(Move::Down, nRow, nColumn));
    EXPECT_EQ(nRow, 4);
}

TEST_F(GridTest, StatusTextAndCsv)
{
    m_grid.SetCurSel(2);
    m_grid.SetCurrentCell(2, 1);
    EXPECT_EQ(m_grid.StatusText(), "Max: 10, Akt: 3 ---  r2");
    m_grid.SetCellText(0, 3, "1234.5");
    m_grid.SetCellText(0, 1, "a, \"b\"");
    const std::string strCsv = GridToCsv(m_grid);
    EXPECT_EQ(strCsv.substr(0, strCsv.find("r1")),
              "Name,Count,Amount,Day,Code\r\n\"a, \"\"b\"\"\",,1 234.50,,\r\n");
    m_grid.DeleteRow(-1);
    EXPECT_EQ(m_grid.StatusText(), "Ready");
    EXPECT_EQ(GridToCsv(m_grid), "Name,Count,Amount,Day,Code\r\n");
}

TEST_F(GridTest, CsvOfTheNumbersBehindTheCells)
{
    // Amount shows 2 decimals with grouped digits; the CSV of numbers writes what was set.
    const struct {
        double m_dValue;
        const char* m_pszShown;
        const char* m_pszNumber;
    } cases[] = {
        {0.00335, "0.00", "0.00335"},
        {1234.5, "1 234.50", "1234.5"},
        {0.1 + 0.2, "0.30", "0.30000000000000004"},
        {-0.0, "0.00", "0"},
        {12345678.0, "12 345 678.00", "12345678"},
        {2.5e-20, "0.00", "2.5e-20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszNumber);
        m_grid.SetCellDouble(0, 3, c.m_dValue);
        m_grid.SetCellText(0, 1, "1A1a");  // a text stays a text, even one that starts with a digit
        auto firstRow = [this](CsvCells cells) {
            const std::string strCsv = GridToCsv(m_grid, false, cells);
            const size_t nStart = strCsv.find("\r\n") + 2;
            return strCsv.substr(nStart, strCsv.find("\r\n", nStart) - nStart);
        };
        EXPECT_EQ(firstRow(CsvCells::Display), std::string("1A1a,,") + c.m_pszShown + ",,");
        EXPECT_EQ(firstRow(CsvCells::Numbers), std::string("1A1a,,") + c.m_pszNumber + ",,");
    }
}
