/*
 * Exercises the main window's root-data table forms the way a user drives them: it opens each form
 * by its command, types into grid cells, presses the form's buttons, and then checks the auxiliary
 * database with SQL counts. The fixture helpers all reach through the frame, application and
 * recorded interaction from MainWindowTest, so each test calls Start before using any of them.
 * Buttons turns the six command buttons' enabled states into a string, so a whole button state is
 * checked in one comparison. Table1s links root data to results: it runs the emission calculation
 * and returns two category rows of the Table1s report, so a test can compare them before and after
 * an edit. ThreeWayInteraction lets the close tests script the Yes/No/Cancel answer to the save
 * question.
 */
#include <clocale>
#include <deque>
#include <filesystem>
#include <map>

#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "CFMPCALCN.h"
#include "CFMPFUEL.h"
#include "CFMPTABLES.h"
#include "CMDaoRecordset.h"
#include "CMEdit.h"
#include "CMGrid.h"
#include "CategoryTables.h"
#include "CommandIds.h"
#include "FormUi.h"
#include "KestrovaApp.h"
#include "MainFrame.h"
#include "QtInteraction.h"
#include "ResourceIds.h"
#include "ScriptedInteraction.h"
#include "TableFormWindow.h"
#include "MainWindowTest.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Records as ScriptedInteraction does and answers the Yes/No/Cancel question from a queue.
class ThreeWayInteraction : public ScriptedInteraction, public YesNoCancelQuestion {
public:
    // Records every question before answering, so a test can still check the text and icon when
    // its queue has run dry. Answers are used in the order they were queued. An empty queue is
    // reported as a non-fatal test failure and answered with Cancel, the answer that keeps the
    // caller from closing anything.
    YesNoCancel AskYesNoCancel(const std::string& strText, const std::string& strCaption, Icon icon) override
    {
        m_questions.push_back({strText, strCaption, icon});
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << strText;
            return YesNoCancel::Cancel;
        }
        const YesNoCancel answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    // Filled by the test before the action that asks; each question takes one answer from the
    // front.
    std::deque<YesNoCancel> m_answers;
};

// The main window over a program home with the built auxiliary database and the demo
// inventory; every message and question recorded.
class RootTablesWindowTest : public MainWindowTest {
protected:
    // Where the command has a QAction, that action must be enabled, and OnCommand must report the
    // command as handled. The form is then looked up under the key "CFMPTABLES " plus the table
    // name. The result is null when the command opened no form, as when the read-only test
    // declines the viewer, or when that key holds another form type.
    CFMPTABLES* OpenTable(int nCommandId, const std::string& strTable)
    {
        // Command 32790 has no menu entry, the others are enabled menu items.
        if (QAction* pAction = m_pFrame->Action(nCommandId)) {
            EXPECT_TRUE(pAction->isEnabled()) << nCommandId;
        }
        EXPECT_TRUE(m_pFrame->OnCommand(nCommandId)) << nCommandId;
        return dynamic_cast<CFMPTABLES*>(m_pFrame->OpenForm("CFMPTABLES " + strTable));
    }

    // Null when no control has that id or when the control is not a QPushButton.
    static QPushButton* Button(QWidget* pForm, int nId) { return qobject_cast<QPushButton*>(FindControl(pForm, nId)); }

    // A failed ASSERT here returns only from this helper, and the calling test goes on. A missing
    // or disabled button therefore shows up as a failure instead of a crash, and no click is made.
    static void Click(QWidget* pForm, int nId)
    {
        QPushButton* pButton = Button(pForm, nId);
        ASSERT_NE(pButton, nullptr) << nId;
        ASSERT_TRUE(pButton->isEnabled()) << nId;
        pButton->click();
    }

    // Which of Close, Edit, Insert, Delete, Save, Cancel are enabled, as "CE----".
    static std::string Buttons(QWidget* pForm)
    {
        // The characters follow a fixed order: Close, Edit, Insert, Delete, Save, Cancel. For
        // example, "--IDSX" is the edit mode, where Close and Edit are off, and "C-----" is a form
        // that can only be viewed.
        std::string strState;
        for (const auto& [nId, c] : {std::pair<int, char>{IDC_CLOSE, 'C'}, {CFMPTABLES::IDC_EDIT, 'E'}, {CFMPTABLES::IDC_INSERT, 'I'},
                                     {CFMPTABLES::IDC_DELETE, 'D'}, {CFMPTABLES::IDC_SAVE, 'S'},
                                     {CFMPTABLES::IDC_CANCEL, 'X'}})
            strState += Button(pForm, nId)->isEnabled() ? c : '-';
        return strState;
    }

    // Double-clicks a cell, types the text over its content and presses Enter, as a user does.
    static void TypeIntoCell(CMGrid& grid, int nRow, int nColumn, const QString& strText)
    {
        // selectAll makes the typed text replace the cell's content instead of being added to it.
        // For example, a cell holding "1A1a" that gets "1A1b" ends up as "1A1b", not "1A1a1A1b".
        // Typing an empty string therefore leaves the old content in place.
        ASSERT_TRUE(grid.StartEdit(nRow, nColumn, true));
        CMEdit& editor = grid.Editor();
        editor.selectAll();
        QTest::keyClicks(&editor, strText);
        QTest::keyClick(&editor, Qt::Key_Return);
        // Enter moves on to the next cell: leave it.
        if (grid.IsEditing())
            QTest::keyClick(&grid.Editor(), Qt::Key_Escape);
    }

    // Compares columns 1 and 2 only; in SNAP_LINK these hold the SNAP and pollutant ids, as the
    // SQL in the tests shows. The first match wins, and the result is -1 when no row matches.
    static int FindRow(const CMGridModel& grid, const std::string& strFirst, const std::string& strSecond)
    {
        for (int r = 0; r < grid.RowCount(); ++r)
            if (grid.GetCellText(r, 1) == strFirst && grid.GetCellText(r, 2) == strSecond)
                return r;
        return -1;
    }

    // Counts through the application's own auxiliary connection, so it sees what the forms have
    // saved. It needs Start to have created m_pApp.
    long Count(const std::string& strSql)
    {
        CMDaoRecordset rs(m_pApp->theAuxDb);
        rs.Open(strSql);
        return rs.GetRecordCount();
    }

    // The values behind a category's row of a CRF table form (full precision, every column).
    static std::vector<double> CategoryRow(const CategoryTableForm& table, const std::string& strCategory)
    {
        // Finds the category by a linear search of its id and returns the row's values in column
        // order through Value, unrounded. A missing category records a non-fatal failure and
        // yields an empty vector, which callers catch with their empty or size checks.
        for (size_t i = 0; i < table.Categories().size(); ++i) {
            if (table.Categories()[i].m_strId != strCategory)
                continue;
            std::vector<double> values;
            for (size_t j = 0; j < table.Columns().size(); ++j)
                values.push_back(table.Value(static_cast<int>(i), static_cast<int>(j)));
            return values;
        }
        ADD_FAILURE() << "no row " << strCategory;
        return {};
    }

    // Calculates the emissions and opens Table1s over them; its grid's rows of two categories.
    std::pair<std::vector<double>, std::vector<double>> Table1s(const std::string& strA, const std::string& strB)
    {
        // The first call opens the calculation form with ID_REPORT_EMISSIONS; later calls reuse
        // the form that is already open.
        if (m_pFrame->OpenForm("CFMPCALCN") == nullptr) {
            EXPECT_TRUE(m_pFrame->OnCommand(ID_REPORT_EMISSIONS));
        }
        auto* pCalc = dynamic_cast<CFMPCALCN*>(m_pFrame->OpenForm("CFMPCALCN"));
        EXPECT_NE(pCalc, nullptr);
        if (pCalc == nullptr)
            return {};
        // Makes the calculation form the active subwindow before its buttons are pressed, because
        // table forms opened since the last call may be in front of it.
        m_pFrame->MdiClient().setActiveSubWindow(qobject_cast<QMdiSubWindow*>(pCalc->parentWidget()));
        Click(pCalc, IDC_CALCULATE);
        // Picks "Table1s" in the combo box and presses the button next to it; the report form is
        // then looked up under the key "table 1s".
        qobject_cast<QComboBox*>(FindControl(pCalc, 1067))->setCurrentText(QStringLiteral("Table1s"));
        Click(pCalc, 1068);
        auto* pTable = dynamic_cast<CTableFormWindow*>(m_pFrame->OpenForm("table 1s"));
        EXPECT_NE(pTable, nullptr);
        if (pTable == nullptr)
            return {};
        const auto* pEngine = dynamic_cast<const CategoryTableForm*>(&pTable->Engine());
        EXPECT_NE(pEngine, nullptr);
        if (pEngine == nullptr)
            return {};
        EXPECT_GT(pTable->m_Grid.Model().RowCount(), 0);
        // Both rows are copied out of the report's engine before the report is closed, so the
        // values stay valid after its window is gone.
        auto rows = std::make_pair(CategoryRow(*pEngine, strA), CategoryRow(*pEngine, strB));
        Click(pTable, IDC_CLOSE);
        Settle();
        return rows;
    }

};

TEST_F(RootTablesWindowTest, EveryRootTableCommandOpensItsTable)
{
    Start();  // no inventory is needed
    // Each case pairs a command with the form it must open, the window title, the stored table
    // whose row count the grid must match, and the expected column count.
    struct Case {
        int m_nCommand;
        const char* m_pszTable;
        const char* m_pszTitle;
        const char* m_pszStored;  // the stored table, to count its rows
        int m_nColumns;
        bool m_bShipped = true;   // the program home's database ships rows of it
    };
    const std::vector<Case> cases = {
        {ID_ROOT_SNAP_LINK, "SNAP_LINK", "VESK Category - SNAP - Pollutant Link", "SNAP_link", 4},
        {ID_ROOT_SNAP_TO_NFR, "SNAP_TO_NFR", "NFR Category - SNAP - Pollutant Link", "SNAP_to_NFR", 5},
        {ID_ROOT_NOSNAP_CO2, "NOSNAP_CO2", "CO2 Contributions", "NoSNAP_CO2", 2},
        {ID_ROOT_NOFUEL_CO2, "NOFUEL_CO2", "Fuel Contributions", "NoFuel_CO2", 2},
        {ID_ROOT_CRF_FUEL_1A, "CRF_FUEL_1A", "CRF Fuel Management", "CRF_fuel_1a", 4},
        {ID_ROOT_UNECE_NEM, "UNECE_NEM", "Emission Exclusions", "UNECE_NEM", 2},
        {ID_ROOT_NOTATION_KEYS, "NOTATION_KEY", "Notation Keys", "Notation_key", 8, false},  // the user's own
    };
    // Counts the forms opened so far; each new command must add exactly one MDI subwindow.
    int nWindows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszTable);
        CFMPTABLES* pForm = OpenTable(c.m_nCommand, c.m_pszTable);
        ASSERT_NE(pForm, nullptr);
        ++nWindows;
        EXPECT_EQ(pForm->windowTitle().toStdString(), c.m_pszTitle);
        const CMGridModel& grid = pForm->m_Grid.Model();
        EXPECT_EQ(&grid, &pForm->Editor().Grid());
        EXPECT_EQ(grid.ColumnCount(), c.m_nColumns);
        // Each grid must hold exactly the stored table's rows. NOTATION_KEY ships with no rows, so
        // for it both sides are 0.
        EXPECT_EQ(grid.RowCount(), Count(std::string("SELECT * FROM ") + c.m_pszStored));
        EXPECT_EQ(grid.RowCount() > 0, c.m_bShipped);
        // Each form opens read-only, with only Close and Edit enabled, at the same position inside
        // the MDI area.
        EXPECT_FALSE(grid.m_bEditable);
        EXPECT_EQ(Buttons(pForm), "CE----");
        EXPECT_EQ(FrameWindowOf(pForm)->pos(), QPoint(40, 20));
        EXPECT_EQ(m_pFrame->MdiClient().subWindowList().size(), nWindows);
    }
    // The same command again only brings its window to the front.
    CFMPTABLES* pLinks = OpenTable(ID_ROOT_SNAP_LINK, "SNAP_LINK");
    // Running the command again adds no window, and the form it returns is the active one.
    EXPECT_EQ(m_pFrame->MdiClient().subWindowList().size(), nWindows);
    EXPECT_EQ(static_cast<CChildFrame*>(m_pFrame->MdiClient().activeSubWindow())->Form(), pLinks);
    EXPECT_TRUE(m_ui.m_messages.empty()) << m_ui.MessageTexts().front();
}

// A SNAP_LINK row edited through the grid and saved is in the database, and the next CRF
// calculation puts that activity's emissions into the new category.
TEST_F(RootTablesWindowTest, EditedLinkMovesTheCrfCell)
{
    // SNAP 010103 with an empty pollutant starts out linked to 1A1a. Relinking it to 1A1b must
    // shift its emissions from one CRF row to the other, column by column.
    Start(m_home.File("inventory_v4.db"));
    const auto [before1A1a, before1A1b] = Table1s("1A1a", "1A1b");
    ASSERT_FALSE(before1A1a.empty());

    CFMPTABLES* pForm = OpenTable(ID_ROOT_SNAP_LINK, "SNAP_LINK");
    ASSERT_NE(pForm, nullptr);
    CMGrid& grid = pForm->m_Grid;
    const int nRow = FindRow(grid.Model(), "010103", "");
    ASSERT_GE(nRow, 0);
    EXPECT_EQ(grid.Model().GetCellText(nRow, 3), "1A1a");
    Click(pForm, CFMPTABLES::IDC_EDIT);
    // Entering edit mode turns Close and Edit off and the four editing buttons on.
    EXPECT_EQ(Buttons(pForm), "--IDSX");
    TypeIntoCell(grid, nRow, 3, QStringLiteral("1A1b"));
    EXPECT_EQ(grid.Model().GetCellText(nRow, 3), "1A1b");
    // The typed change marks the row "U". After the save, the grid is reloaded and the same row
    // reads "N".
    EXPECT_EQ(pForm->Editor().RowState(nRow), "U");
    Click(pForm, CFMPTABLES::IDC_SAVE);
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{"Data were saved!"});
    EXPECT_EQ(Buttons(pForm), "CE----");
    EXPECT_EQ(Count("SELECT * FROM SNAP_link WHERE snap_id='010103' AND pol_id='' AND vesk_id='1A1b'"), 1);
    // Reloaded: the grid shows the table as stored.
    EXPECT_EQ(grid.Model().RowCount(), Count("SELECT * FROM SNAP_link"));
    EXPECT_EQ(pForm->Editor().RowState(FindRow(grid.Model(), "010103", "")), "N");

    const auto [after1A1a, after1A1b] = Table1s("1A1a", "1A1b");
    ASSERT_EQ(after1A1a.size(), before1A1a.size());
    bool bMoved = false;
    for (size_t i = 0; i < before1A1a.size(); ++i) {
        // Whatever 1A1a lost in a column, 1A1b must have gained. The tolerance scales with the
        // size of the value: a before value of 1000 allows 1e-9 * 1001, about 1.0e-6.
        const double dMoved = before1A1a[i] - after1A1a[i];
        EXPECT_NEAR(after1A1b[i] - before1A1b[i], dMoved, 1e-9 * (1 + std::abs(before1A1a[i]))) << i;
        bMoved = bMoved || dMoved > 0;
    }
    // At least one column must really move; otherwise a category with no emissions would pass the
    // loop trivially.
    EXPECT_TRUE(bMoved) << "SNAP 010103 has emissions in the demo inventory";
}

// Insert, a duplicate key refused with the row shown, Delete and Cancel through the buttons.
TEST_F(RootTablesWindowTest, ButtonsInsertDeleteAndCancel)
{
    // Insert appends a row at index nStored, selects it, and opens the editor on its column 1 with
    // the keyboard focus.
    Start();
    CFMPTABLES* pForm = OpenTable(ID_ROOT_NOSNAP_CO2, "NOSNAP_CO2");
    ASSERT_NE(pForm, nullptr);
    CMGrid& grid = pForm->m_Grid;
    const int nStored = grid.Model().RowCount();
    const std::string strFirst = grid.Model().GetCellText(0, 1);
    Click(pForm, CFMPTABLES::IDC_EDIT);

    Click(pForm, CFMPTABLES::IDC_INSERT);
    ASSERT_EQ(grid.Model().RowCount(), nStored + 1);
    EXPECT_EQ(grid.Model().GetCurSel(), nStored);
    // The new row's first cell takes the typing at once.
    int nEditRow = -1;
    int nEditColumn = 0;
    std::string strEditText;
    ASSERT_TRUE(grid.GetEditCell(nEditRow, nEditColumn, strEditText));
    EXPECT_EQ(nEditRow, nStored);
    EXPECT_EQ(nEditColumn, 1);
    EXPECT_EQ(m_pFrame->focusWidget(), &grid.Editor());
    // Typing the first row's SNAP into the new row makes a duplicate key.
    TypeIntoCell(grid, nStored, 1, QString::fromStdString(strFirst));
    TypeIntoCell(grid, nStored, 2, QStringLiteral("0.25"));
    Click(pForm, CFMPTABLES::IDC_SAVE);
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    // Row numbers in the message count from 1. With 10 stored rows, for example, the message reads
    // "Rows 1 and 11". The selection stays on the refused row, and the form stays in edit mode.
    EXPECT_EQ(m_ui.m_messages[0].m_strText, "Rows 1 and " + std::to_string(nStored + 1) + " have the same key (SNAP \"" +
                                                strFirst + "\"). Nothing was saved.");
    MGridRow record;
    ASSERT_TRUE(grid.Model().GetRowRecord(nStored, record));
    EXPECT_EQ(record.m_crText, 255u);
    EXPECT_EQ(grid.Model().GetCurSel(), nStored);
    EXPECT_EQ(Buttons(pForm), "--IDSX");  // still editing

    // The new row under another key, the first row deleted: both stored.
    TypeIntoCell(grid, nStored, 1, QStringLiteral("099999"));
    grid.Model().SetCurSel(0);
    Click(pForm, CFMPTABLES::IDC_DELETE);
    Click(pForm, CFMPTABLES::IDC_SAVE);
    EXPECT_EQ(m_ui.MessageTexts().back(), "Data were saved!");
    EXPECT_EQ(Count("SELECT * FROM NoSNAP_CO2 WHERE snap_id='099999' AND contrib=0.25"), 1);
    EXPECT_EQ(Count("SELECT * FROM NoSNAP_CO2 WHERE snap_id='" + strFirst + "'"), 0);
    EXPECT_EQ(grid.Model().RowCount(), nStored);

    // Cancel drops what was not saved.
    Click(pForm, CFMPTABLES::IDC_EDIT);
    Click(pForm, CFMPTABLES::IDC_INSERT);
    grid.Model().SetCurSel(0);
    Click(pForm, CFMPTABLES::IDC_DELETE);
    Click(pForm, CFMPTABLES::IDC_CANCEL);
    EXPECT_EQ(grid.Model().RowCount(), nStored);
    EXPECT_EQ(Buttons(pForm), "CE----");
    EXPECT_EQ(Count("SELECT * FROM NoSNAP_CO2"), nStored);
}

// A notation key typed into Root Data > Notation Keys: a key outside the allowed set is refused
// with the row shown, an allowed one is stored.
TEST_F(RootTablesWindowTest, NotationKeysAreCheckedAgainstTheAllowedSet)
{
    Start();
    CFMPTABLES* pForm = OpenTable(ID_ROOT_NOTATION_KEYS, "NOTATION_KEY");
    ASSERT_NE(pForm, nullptr);
    CMGrid& grid = pForm->m_Grid;
    const int nStored = grid.Model().RowCount();
    Click(pForm, CFMPTABLES::IDC_EDIT);
    Click(pForm, CFMPTABLES::IDC_INSERT);
    // Table, Category, Pollutant, From year, To year, Key, Explanation, Included in.
    TypeIntoCell(grid, nStored, 1, QStringLiteral("CRF"));
    TypeIntoCell(grid, nStored, 2, QStringLiteral("2F9"));
    TypeIntoCell(grid, nStored, 3, QStringLiteral("SF6"));
    TypeIntoCell(grid, nStored, 8, QStringLiteral("reported with 2F8"));
    const struct {
        const char* m_pszKey;
        std::string m_strMessage;
    } refused[] = {
        {"XX", "\"XX\" is no notation key"},
        {"NO,NO", "\"NO,NO\" is no notation key"},
        {"NO NE", "\"NO NE\" is no notation key"},
        {"", "\"\" is no notation key"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.m_pszKey);
        m_ui.Clear();
        // TypeIntoCell with no text would keep the previous key, as it replaces content only with
        // what is typed. The empty key is therefore committed into the model directly.
        if (*c.m_pszKey == '\0')
            grid.Model().CommitEdit(nStored, 6, "");
        else
            TypeIntoCell(grid, nStored, 6, QString::fromLatin1(c.m_pszKey));
        Click(pForm, CFMPTABLES::IDC_SAVE);
        ASSERT_EQ(m_ui.m_messages.size(), 1u);
        // rfind(..., 0) == 0 means the message starts with the row, column and reason. The row is
        // again counted from 1, here nStored + 1.
        EXPECT_EQ(m_ui.m_messages[0].m_strText.rfind("Row " + std::to_string(nStored + 1) + ", column \"Key\": " +
                                                         c.m_strMessage, 0),
                  0u)
            << m_ui.m_messages[0].m_strText;
        EXPECT_NE(m_ui.m_messages[0].m_strText.find("Nothing was saved."), std::string::npos);
        EXPECT_EQ(grid.Model().GetCurSel(), nStored);
        EXPECT_EQ(Buttons(pForm), "--IDSX");
        EXPECT_EQ(Count("SELECT * FROM Notation_key WHERE category_id='2F9'"), 0);
    }
    // A table kind other than CRF and NFR is refused too.
    m_ui.Clear();
    // The allowed key IE is set first, so the table kind XYZ is the only fault left to refuse.
    TypeIntoCell(grid, nStored, 6, QStringLiteral("IE"));
    TypeIntoCell(grid, nStored, 1, QStringLiteral("XYZ"));
    Click(pForm, CFMPTABLES::IDC_SAVE);
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_NE(m_ui.m_messages[0].m_strText.find("\"XYZ\" is no table kind"), std::string::npos);

    m_ui.Clear();
    // Putting CRF back leaves no fault; the save succeeds and the reloaded grid has one more row.
    TypeIntoCell(grid, nStored, 1, QStringLiteral("CRF"));
    Click(pForm, CFMPTABLES::IDC_SAVE);
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{"Data were saved!"});
    EXPECT_EQ(Count("SELECT * FROM Notation_key WHERE table_kind='CRF' AND category_id='2F9' AND pol_id='SF6' AND "
                    "year_from=0 AND year_to=0 AND notation_key='IE' AND included_in='reported with 2F8'"),
              1);
    EXPECT_EQ(grid.Model().RowCount(), nStored + 1);
}

// An auxiliary database that cannot be written: the editor says so and offers the table to
// view only.
// Closing the program while a root table is edited asks whether to save it: Cancel keeps the
// program and the edit, No lets the edit go, Yes saves it, and a save that fails keeps the program.
TEST_F(RootTablesWindowTest, ClosingWithAnEditedRootTableAsksToSaveIt)
{
    const struct {
        const char* m_pszCase;
        bool m_bByExit;         // File > Exit (asks to quit first), else the window's close box
        bool m_bDuplicateKey;   // the edit gives row 2 the key of row 1: the save fails
        bool m_bLeaveEditorOpen;
        YesNoCancel m_answer;
        bool m_bClosed;
        bool m_bStored;
        const char* m_pszContribution;  // typed into the row's contribution, a value no row has
    } cases[] = {
        {"Cancel keeps everything", false, false, false, YesNoCancel::Cancel, false, false, "0.125"},
        {"Cancel after Exit", true, false, false, YesNoCancel::Cancel, false, false, "0.25"},
        {"No drops the edit", false, false, false, YesNoCancel::No, true, false, "0.375"},
        {"failed save keeps the program", false, true, false, YesNoCancel::Yes, false, false, "0.5"},
        {"Yes saves, an open editor's text too", false, false, true, YesNoCancel::Yes, true, true, "0.625"},
        {"Yes after Exit", true, false, false, YesNoCancel::Yes, true, true, "0.75"},
    };
    // Each case starts a new application with its own ThreeWayInteraction as the frame's form UI.
    // At the end, the frame and the application are reset, so the next Start begins from a fresh
    // state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszCase);
        ThreeWayInteraction formUi;
        Start();
        m_pFrame->m_pFormUi = &formUi;
        CFMPTABLES* pForm = OpenTable(ID_ROOT_SNAP_LINK, "SNAP_LINK");
        ASSERT_NE(pForm, nullptr);
        CMGrid& grid = pForm->m_Grid;
        const std::string strSnap = grid.Model().GetCellText(1, 1);
        const std::string strPollutant = grid.Model().GetCellText(1, 2);
        // Row 1's SNAP and pollutant form the key. Its contribution is column 4. Each case uses a
        // contribution value that no row has, so finding one matching row can only come from this
        // case's save.
        const std::string strKeyOf = "SELECT * FROM SNAP_link WHERE snap_id='" + strSnap + "' AND pol_id='" + strPollutant + "'";
        const long nStored = Count("SELECT * FROM SNAP_link");
        const std::string strWithNew = strKeyOf + " AND contrib=" + c.m_pszContribution;
        ASSERT_EQ(Count(strWithNew), 0);
        Click(pForm, CFMPTABLES::IDC_EDIT);
        // The duplicate case gives row 1 the key of row 0, so answering Yes leads to a save that
        // fails. The open-editor case types without Enter, so only the save itself can take the
        // text into the row.
        if (c.m_bDuplicateKey) {
            TypeIntoCell(grid, 1, 1, QString::fromStdString(grid.Model().GetCellText(0, 1)));
            TypeIntoCell(grid, 1, 2, QString::fromStdString(grid.Model().GetCellText(0, 2)));
        } else if (c.m_bLeaveEditorOpen) {
            ASSERT_TRUE(grid.StartEdit(1, 4, true));
            QTest::keyClicks(&grid.Editor(), QString::fromLatin1(c.m_pszContribution));
        } else {
            TypeIntoCell(grid, 1, 4, QString::fromLatin1(c.m_pszContribution));
        }
        formUi.m_answers = {c.m_answer};
        if (c.m_bByExit) {
            // File > Exit first asks, through m_ui, whether to quit; True answers it, and the save
            // question then comes through formUi.
            m_ui.m_yesNoAnswers = {true};
            ASSERT_TRUE(m_pFrame->OnCommand(ID_APP_EXIT));
            ASSERT_EQ(m_ui.m_questions.size(), 1u);
            EXPECT_EQ(m_ui.m_questions[0].m_strText, "Do you want to quit this application?");
        } else {
            m_pFrame->close();
        }
        Settle();
        // Every case gets exactly one save question, Cancel included, naming the table.
        ASSERT_EQ(formUi.m_questions.size(), 1u);
        EXPECT_EQ(formUi.m_questions[0].m_strText, "Save changes to SNAP_LINK?");
        EXPECT_EQ(formUi.m_questions[0].m_icon, UserInteraction::Icon::Question);
        // A program that closed has hidden its frame and closed the auxiliary database. In the
        // cases that stay open, the form keeps its edit, with row 1 still marked "U".
        EXPECT_EQ(m_pFrame->isVisible(), !c.m_bClosed);
        EXPECT_EQ(m_pApp->theAuxDb.IsOpen(), !c.m_bClosed);
        if (!c.m_bClosed) {
            // The window and its edit are still there.
            ASSERT_EQ(m_pFrame->OpenForm("CFMPTABLES SNAP_LINK"), pForm);
            EXPECT_TRUE(pForm->IsEditMode());
            EXPECT_EQ(pForm->Editor().RowState(1), "U");
            if (c.m_bDuplicateKey) {
                ASSERT_FALSE(formUi.m_messages.empty());
                EXPECT_NE(formUi.m_messages.back().m_strText.find("have the same key"), std::string::npos);
            }
        }
        // The database as a later start finds it.
        CMDaoDatabase check;
        std::string strError;
        ASSERT_TRUE(check.Open(m_home.File("Kestrova_III.db"), strError, CMDaoDatabase::OpenMode::ReadOnly)) << strError;
        CMDaoRecordset rs(check);
        rs.Open(strWithNew);
        EXPECT_EQ(rs.GetRecordCount(), c.m_bStored ? 1 : 0);
        rs.Close();
        CMDaoRecordset all(check);
        all.Open("SELECT * FROM SNAP_link");
        EXPECT_EQ(all.GetRecordCount(), nStored);
        all.Close();
        m_pFrame.reset();
        m_pApp.reset();
        m_ui.Clear();
    }
}

// The energy balance's statistics count as unsaved root data too; a form without a change
// closes without a question.
TEST_F(RootTablesWindowTest, ClosingWithEditedStatisticsAsksToSaveThem)
{
    // Pressing Edit alone must not count as a change: without typing, the frame closes without a
    // question.
    for (const bool bChange : {false, true}) {
        SCOPED_TRACE(bChange);
        ThreeWayInteraction formUi;
        Start();
        m_pFrame->m_pFormUi = &formUi;
        ASSERT_TRUE(m_pFrame->OnCommand(ID_ROOT_ENERGY_BALANCE));
        auto* pFuel = dynamic_cast<CFMPFUEL*>(m_pFrame->OpenForm("CFMPFUEL"));
        ASSERT_NE(pFuel, nullptr);
        CMGrid& grid = pFuel->m_Grid;
        ASSERT_GT(grid.Model().RowCount(), 0);
        const std::string strFuel = grid.Model().GetCellText(0, 1);
        // The fuel of row 0 and the year the form shows identify the cell that gets 4242, so the
        // check below looks at that cell only. Answering No must leave it unsaved.
        const std::string strYear = pFuel->Engine().m_strShownYear;
        Click(pFuel, CFMPFUEL::kEditButton);
        if (bChange)
            TypeIntoCell(grid, 0, 4, QStringLiteral("4242"));
        formUi.m_answers = {YesNoCancel::No};
        m_pFrame->close();
        Settle();
        EXPECT_FALSE(m_pFrame->isVisible());
        if (bChange) {
            ASSERT_EQ(formUi.m_questions.size(), 1u);
            EXPECT_EQ(formUi.m_questions[0].m_strText, "Save changes to EB_f_statistic?");
        } else {
            EXPECT_TRUE(formUi.m_questions.empty());
        }
        CMDaoDatabase check;
        std::string strError;
        ASSERT_TRUE(check.Open(m_home.File("Kestrova_III.db"), strError, CMDaoDatabase::OpenMode::ReadOnly)) << strError;
        CMDaoRecordset rs(check);
        rs.Open("SELECT * FROM EB_f_statistic WHERE ebfuel_id=? AND year=? AND statistic='4242.00'", {strFuel, strYear});
        EXPECT_EQ(rs.GetRecordCount(), 0);
        rs.Close();
        m_pFrame.reset();
        m_pApp.reset();
    }
}

TEST_F(RootTablesWindowTest, ReadOnlyAuxiliaryDatabaseOffersTheViewer)
{
    Start();
    const std::string strAux = m_home.File("Kestrova_III.db");
    std::string strError;
    // The auxiliary database is reopened for reading only before any form is opened.
    m_pApp->theAuxDb.Close();
    ASSERT_TRUE(m_pApp->theAuxDb.Open(strAux, strError, CMDaoDatabase::OpenMode::ReadOnly)) << strError;

    // Declining the viewer still counts as a handled command, but no form and no subwindow are
    // created.
    m_ui.m_yesNoAnswers = {false};
    EXPECT_EQ(OpenTable(ID_ROOT_NOFUEL_CO2, "NOFUEL_CO2"), nullptr);
    ASSERT_EQ(m_ui.m_questions.size(), 1u);
    EXPECT_EQ(m_ui.m_questions[0].m_strText, "The auxiliary database " + strAux +
                                                 " is open for reading only. Changes cannot be saved.\n"
                                                 "Open the form for viewing only?");
    EXPECT_TRUE(m_pFrame->MdiClient().subWindowList().isEmpty());

    // Accepting the viewer opens a form where only Close is enabled. SetEditMode(true) then
    // changes neither the grid's editability nor the buttons.
    m_ui.m_yesNoAnswers = {true};
    CFMPTABLES* pForm = OpenTable(ID_ROOT_NOFUEL_CO2, "NOFUEL_CO2");
    ASSERT_NE(pForm, nullptr);
    EXPECT_FALSE(pForm->IsEditable());
    EXPECT_GT(pForm->m_Grid.Model().RowCount(), 0);
    EXPECT_EQ(Buttons(pForm), "C-----");
    pForm->SetEditMode(true);  // refused without a writable database
    EXPECT_FALSE(pForm->m_Grid.Model().m_bEditable);
    EXPECT_EQ(Buttons(pForm), "C-----");
}

}  // namespace
