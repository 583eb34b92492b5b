// The energy-balance form's engine: opening in either mode, the year list, Apply, Prepare,
// the year and statistic checks, saving and its failures, and which controls each state
// enables.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "CMDaoRecordset.h"
#include "EnergyBalance.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

namespace {

using Icon = UserInteraction::Icon;
using Mode = EnergyBalance::Mode;

// Three fuels (one id holding a quote) with statistics for 2003 and 2004.
constexpr const char* kFuels =
    "INSERT INTO EB_fuel (ebfuel_id, ebfuel_name, ebfuel_abbr) VALUES"
    " ('001', 'Hard coal', 'Hard coal'), ('018', 'Natural gas', 'NG'), ('O''1', 'Other''s fuel', 'Oth');";
// Six rows in all; the year-check test relies on this count being unchanged at its end.
constexpr const char* kStatistics =
    "INSERT INTO EB_f_statistic (ebfuel_id, year, statistic) VALUES"
    " ('001', '2003', '81250000.00'), ('018', '2003', '230400000.50'), ('O''1', '2003', '12.00'),"
    " ('001', '2004', '79000000.00'), ('018', '2004', '228000000.00'), ('O''1', '2004', '0.00');";

// Helpers read stored statistics back through m_db and collect one grid column, so tests compare
// whole columns as vectors.
class EnergyBalanceTest : public ::testing::Test {
protected:
    // ReadOnly opens let the failing-write tests make every write fail while reads still work.
    void OpenAux(const std::string& strRows, CMDaoDatabase::OpenMode mode = CMDaoDatabase::OpenMode::ReadWrite)
    {
        CreateDatabase(m_dir.File("aux.db"), SchemaSql("auxiliary.sql") + strRows);
        std::string strError;
        ASSERT_TRUE(m_db.Open(m_dir.File("aux.db"), strError, mode)) << strError;
    }

    // "id=statistic" of every row of a year, by fuel id.
    std::vector<std::string> StoredYear(const std::string& strYear)
    {
        std::vector<std::string> rows;
        CMDaoRecordset rs(m_db);
        // The year is bound as a parameter; ordering by id gives 001, 018, O'1, since digits sort
        // before letters.
        rs.Open("SELECT ebfuel_id, statistic FROM EB_f_statistic WHERE year = ? ORDER BY ebfuel_id", {strYear});
        for (; !rs.IsEOF(); rs.MoveNext())
            rows.push_back(rs.GetFieldText(0) + "=" + rs.GetFieldText(1));
        return rows;
    }

    // Column nColumn of every grid row.
    std::vector<std::string> GridColumn(const EnergyBalance& balance, int nColumn)
    {
        std::vector<std::string> cells;
        for (int nRow = 0; nRow < balance.Grid().RowCount(); ++nRow)
            cells.push_back(balance.Grid().GetCellText(nRow, nColumn));
        return cells;
    }

    TempDir m_dir;
    CMDaoDatabase m_db;
    ScriptedInteraction m_ui;
};

TEST_F(EnergyBalanceTest, OpensOnTheInventoryYearOrTheFirstListedOne)
{
    OpenAux(std::string(kFuels) + kStatistics);
    const struct {
        const char* m_pszInventoryYear;
        const char* m_pszShown;
    } cases[] = {{"2004", "2004"}, {"", "2003"}, {"2024", "2003"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszInventoryYear);
        // A fresh form per case over the same database; SetupColumns runs before Init in every
        // test.
        EnergyBalance balance(m_db, m_ui);
        balance.SetupColumns();
        balance.Init(c.m_pszInventoryYear);
        EXPECT_EQ(balance.Years(), (std::vector<std::string>{"2003", "2004"}));
        EXPECT_EQ(balance.m_strShownYear, c.m_pszShown);
        // SelectedYear is an index into Years(), so the shown year and the list selection must
        // agree.
        EXPECT_EQ(balance.Years()[static_cast<size_t>(balance.SelectedYear())], c.m_pszShown);
        EXPECT_EQ(balance.CurrentMode(), Mode::ExistingYear);
        EXPECT_EQ(balance.m_strNewYear, "");
        EXPECT_FALSE(balance.IsEditMode());
        ASSERT_EQ(balance.Grid().RowCount(), 3);
        // Init loads the three fuels and makes the first row current.
        EXPECT_EQ(balance.Grid().GetCurSel(), 0);
    }
    EnergyBalance balance(m_db, m_ui);
    balance.SetupColumns();
    balance.Init("2003");
    // Column 0 repeats the fuel id, and O'1, written with a doubled quote in SQL, shows with a
    // single one.
    EXPECT_EQ(GridColumn(balance, 0), (std::vector<std::string>{"001", "018", "O'1"}));
    EXPECT_EQ(GridColumn(balance, EnergyBalance::kIdColumn), GridColumn(balance, 0));
    EXPECT_EQ(GridColumn(balance, EnergyBalance::kNameColumn),
              (std::vector<std::string>{"Hard coal", "Natural gas", "Other's fuel"}));
    EXPECT_EQ(GridColumn(balance, EnergyBalance::kAbbreviationColumn),
              (std::vector<std::string>{"Hard coal", "NG", "Oth"}));
    // Statistics show exactly as stored, two decimals, with no rounding of the large values.
    EXPECT_EQ(GridColumn(balance, EnergyBalance::kStatisticColumn),
              (std::vector<std::string>{"81250000.00", "230400000.50", "12.00"}));
    EXPECT_TRUE(m_ui.m_messages.empty());
}

TEST_F(EnergyBalanceTest, EmptyStatisticsOpenInNewYearModeWithTheInventoryYear)
{
    OpenAux(kFuels);
    EnergyBalance balance(m_db, m_ui);
    balance.SetupColumns();
    balance.Init("2024");
    // With fuels but no statistics the form opens in new-year mode: no years to list, selection
    // -1, and the new-year field prefilled with the inventory year.
    EXPECT_EQ(balance.CurrentMode(), Mode::NewYear);
    EXPECT_TRUE(balance.Years().empty());
    EXPECT_EQ(balance.SelectedYear(), -1);
    EXPECT_EQ(balance.m_strShownYear, "");
    EXPECT_EQ(balance.m_strNewYear, "2024");
    EXPECT_EQ(balance.Grid().RowCount(), 0);
    EXPECT_TRUE(m_ui.m_messages.empty());
}

TEST_F(EnergyBalanceTest, ChoosingAYearChangesNothingUntilApply)
{
    OpenAux(std::string(kFuels) + kStatistics);
    EnergyBalance balance(m_db, m_ui);
    balance.SetupColumns();
    balance.Init("2003");
    // Index 1 selects 2004 in the list, yet the shown year and the grid keep 2003 until Apply.
    balance.SelectYear(1);
    EXPECT_EQ(balance.m_strShownYear, "2003");
    EXPECT_EQ(balance.Grid().GetCellText(0, EnergyBalance::kStatisticColumn), "81250000.00");
    // Apply loads the selected year: fuel 001 now shows its 2004 value, 79000000.00.
    ASSERT_TRUE(balance.Apply());
    EXPECT_EQ(balance.m_strShownYear, "2004");
    EXPECT_EQ(balance.Grid().GetCellText(0, EnergyBalance::kStatisticColumn), "79000000.00");
}

TEST_F(EnergyBalanceTest, PrepareCreatesAZeroRowPerFuelAndShowsTheNewYear)
{
    OpenAux(std::string(kFuels) + kStatistics);
    EnergyBalance balance(m_db, m_ui);
    balance.SetupColumns();
    balance.Init("");
    balance.SetMode(Mode::NewYear);
    balance.m_strNewYear = "2005";
    ASSERT_TRUE(balance.Prepare());
    // One row per fuel with statistic 0.00, read back in id order.
    EXPECT_EQ(StoredYear("2005"), (std::vector<std::string>{"001=0.00", "018=0.00", "O'1=0.00"}));
    EXPECT_EQ(balance.CurrentMode(), Mode::ExistingYear);
    EXPECT_EQ(balance.m_strShownYear, "2005");
    // The list grows from two years to three and selects the new one, and the form returns to
    // existing-year mode showing 2005.
    EXPECT_EQ(balance.Years().size(), 3u);
    EXPECT_EQ(balance.Years()[static_cast<size_t>(balance.SelectedYear())], "2005");
    EXPECT_EQ(GridColumn(balance, EnergyBalance::kStatisticColumn), (std::vector<std::string>{"0.00", "0.00", "0.00"}));
    // Other years keep their three rows.
    EXPECT_EQ(StoredYear("2003").size(), 3u);
    EXPECT_TRUE(m_ui.m_messages.empty());
}

TEST_F(EnergyBalanceTest, NewYearMustLieIn1980To2100AndNotExist)
{
    constexpr const char* kOutOfRange = "Year is out of range! Enter a year from 1980 to 2100.";
    OpenAux(std::string(kFuels) + kStatistics);
    // Both bounds are inclusive: 1979 and 2101 fail, 1980 and 2100 pass; an empty text and 0 get
    // the range message too, and a year already in the list gets its own message.
    const struct {
        const char* m_pszYear;
        const char* m_pszMessage;  // null: accepted
    } cases[] = {
        {"1979", kOutOfRange}, {"2101", kOutOfRange}, {"", kOutOfRange},
        {"0", kOutOfRange},    {"1980", nullptr},  {"2100", nullptr},
        {"2003", "This year is already exist!"}, {"2004", "This year is already exist!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszYear);
        // Messages are cleared per case so each case checks only its own.
        m_ui.Clear();
        EnergyBalance balance(m_db, m_ui);
        balance.SetupColumns();
        balance.Init("");
        balance.SetMode(Mode::NewYear);
        balance.m_strNewYear = c.m_pszYear;
        // CheckNewYear only validates; accepted years are not written here.
        EXPECT_EQ(balance.CheckNewYear(), c.m_pszMessage == nullptr);
        if (c.m_pszMessage == nullptr) {
            EXPECT_TRUE(m_ui.m_messages.empty());
            continue;
        }
        // Validation errors use the Stop icon and an "Error!" caption, unlike the database
        // failures below, which use the exclamation icon.
        ASSERT_EQ(m_ui.m_messages.size(), 1u);
        EXPECT_EQ(m_ui.m_messages[0].m_strText, c.m_pszMessage);
        EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Error!");
        EXPECT_EQ(m_ui.m_messages[0].m_icon, Icon::Stop);

        // Prepare refuses the same year with the same message and writes nothing.
        m_ui.Clear();
        // Prepare runs the same check first, so a refused year leaves the mode and the two-year
        // list unchanged.
        EXPECT_FALSE(balance.Prepare());
        EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{c.m_pszMessage});
        EXPECT_EQ(balance.CurrentMode(), Mode::NewYear);
        EXPECT_EQ(balance.Years().size(), 2u);
    }
    CMDaoRecordset rs(m_db);
    rs.Open("SELECT COUNT(*) FROM EB_f_statistic");
    // Six rows, as kStatistics inserted: neither the refused Prepare calls nor the accepted checks
    // wrote anything.
    EXPECT_EQ(rs.GetFieldText(0), "6");
}

TEST_F(EnergyBalanceTest, StatisticIsRewrittenWithTwoDecimalsUnlessTooLong)
{
    OpenAux(kFuels);
    // Up to ten integer digits with two decimals are accepted and rewritten with exactly two
    // decimals, and an empty text becomes 0.00; eleven-digit numbers are refused, and so is
    // 9999999999.995, though its integer part has only ten digits.
    const struct {
        const char* m_pszText;
        const char* m_pszFormatted;  // null: refused
    } cases[] = {
        {"1234.5", "1234.50"},
        {"0", "0.00"},
        {"", "0.00"},
        {"9999999999.99", "9999999999.99"},
        {"12345678901", nullptr},
        {"10000000000", nullptr},
        {"9999999999.995", nullptr},
    };
    // No SetupColumns or Init: CheckStatistic needs neither the grid nor loaded data.
    EnergyBalance balance(m_db, m_ui);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszText);
        m_ui.Clear();
        // A sentinel, so an accepted case shows the output was written; on refusal its content is
        // not checked.
        std::string strFormatted = "unchanged";
        EXPECT_EQ(balance.CheckStatistic(c.m_pszText, strFormatted), c.m_pszFormatted != nullptr);
        if (c.m_pszFormatted != nullptr) {
            EXPECT_EQ(strFormatted, c.m_pszFormatted);
            EXPECT_TRUE(m_ui.m_messages.empty());
        } else {
            ASSERT_EQ(m_ui.m_messages.size(), 1u);
            EXPECT_EQ(m_ui.m_messages[0].m_strText, "Number is too long.");
            EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Error!");
            EXPECT_EQ(m_ui.m_messages[0].m_icon, Icon::Stop);
        }
    }
}

TEST_F(EnergyBalanceTest, SaveWritesEveryRowOfTheShownYearOnly)
{
    OpenAux(std::string(kFuels) + kStatistics);
    EnergyBalance balance(m_db, m_ui);
    balance.SetupColumns();
    balance.Init("2003");
    // Edit mode makes the grid editable; Save must turn both off.
    balance.SetEditMode(true);
    EXPECT_TRUE(balance.Grid().m_bEditable);
    CMGridModel& grid = balance.Grid();
    grid.SetCellText(0, EnergyBalance::kStatisticColumn, "1234.5");
    // An emptied cell is stored as 0.00.
    grid.SetCellText(1, EnergyBalance::kStatisticColumn, "");
    ASSERT_TRUE(balance.Save());
    EXPECT_FALSE(balance.IsEditMode());
    EXPECT_FALSE(grid.m_bEditable);
    // Row 0 is stored reformatted as 1234.50, row 2 is written back as 12.00, and 2004 is not
    // touched at all.
    EXPECT_EQ(StoredYear("2003"), (std::vector<std::string>{"001=1234.50", "018=0.00", "O'1=12.00"}));
    EXPECT_EQ(StoredYear("2004"), (std::vector<std::string>{"001=79000000.00", "018=228000000.00", "O'1=0.00"}));

    // A second save in the same window writes the grid again.
    balance.SetEditMode(true);
    grid.SetCellText(2, EnergyBalance::kStatisticColumn, "7");
    ASSERT_TRUE(balance.Save());
    EXPECT_EQ(StoredYear("2003"), (std::vector<std::string>{"001=1234.50", "018=0.00", "O'1=7.00"}));
    EXPECT_TRUE(m_ui.m_messages.empty());

    // Cancel shows the stored values again.
    balance.SetEditMode(true);
    grid.SetCellText(0, EnergyBalance::kStatisticColumn, "99");
    // Cancel reloads from the table, so row 0 shows the stored 1234.50, not the typed 99.
    balance.Cancel();
    EXPECT_FALSE(balance.IsEditMode());
    EXPECT_EQ(grid.GetCellText(0, EnergyBalance::kStatisticColumn), "1234.50");
}

TEST_F(EnergyBalanceTest, SaveOfARowRemovedElsewhereStoresNothingAndKeepsEditing)
{
    OpenAux(std::string(kFuels) + kStatistics);
    EnergyBalance balance(m_db, m_ui);
    balance.SetupColumns();
    balance.Init("2003");
    balance.SetEditMode(true);
    balance.Grid().SetCellText(0, EnergyBalance::kStatisticColumn, "5");
    // Fuel 018's 2003 row is deleted on the same connection after the grid was loaded, so the save
    // finds one of its rows missing.
    m_db.Execute("DELETE FROM EB_f_statistic WHERE ebfuel_id = '018' AND year = '2003'");
    EXPECT_FALSE(balance.Save());
    EXPECT_TRUE(balance.IsEditMode());
    // The row of the missing fuel, display row 1, becomes current.
    EXPECT_EQ(balance.Grid().GetCurSel(), 1);
    EXPECT_EQ(m_ui.MessageTexts(),
              std::vector<std::string>{"Fuel 018 of year 2003 is no longer in table EB_f_statistic. Nothing was saved."});
    // Row 0's 5 is not stored either, although it precedes the missing row, and no transaction is
    // left open.
    EXPECT_EQ(StoredYear("2003"), (std::vector<std::string>{"001=81250000.00", "O'1=12.00"}));
    EXPECT_FALSE(m_db.InTransaction());
}

TEST_F(EnergyBalanceTest, FailedWritesKeepEditModeAndTheList)
{
    // A read-only open lets Init read everything while every write fails.
    OpenAux(std::string(kFuels) + kStatistics, CMDaoDatabase::OpenMode::ReadOnly);
    EnergyBalance balance(m_db, m_ui);
    balance.SetupColumns();
    balance.Init("2003");
    balance.SetEditMode(true);
    EXPECT_FALSE(balance.Save());
    EXPECT_TRUE(balance.IsEditMode());
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_icon, Icon::Exclamation);
    EXPECT_FALSE(m_db.InTransaction());

    m_ui.Clear();
    balance.SetEditMode(false);
    balance.SetMode(Mode::NewYear);
    balance.m_strNewYear = "2005";
    // A 2005 Prepare fails the same way: the mode, the two-year list and the shown year 2003 all
    // stay.
    EXPECT_FALSE(balance.Prepare());
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_icon, Icon::Exclamation);
    EXPECT_EQ(balance.CurrentMode(), Mode::NewYear);
    EXPECT_EQ(balance.Years().size(), 2u);
    EXPECT_EQ(balance.m_strShownYear, "2003");
}

TEST_F(EnergyBalanceTest, ControlsFollowModeEditingAndWriteAccess)
{
    OpenAux(std::string(kFuels) + kStatistics);
    EnergyBalance balance(m_db, m_ui);
    balance.SetupColumns();
    balance.Init("2003");
    using States = EnergyBalance::ControlStates;
    // Flattens the states in the order of the table's column headings below.
    const auto flags = [](const States& s) {
        return std::vector<bool>{s.m_bClose,     s.m_bEdit,     s.m_bSave,      s.m_bCancel,   s.m_bExistingRadio,
                                 s.m_bNewRadio,  s.m_bExistingGroup, s.m_bYearList, s.m_bApply, s.m_bNewGroup,
                                 s.m_bYearField, s.m_bPrepare,  s.m_bGridEditable};
    };
    //                                    Close  Edit   Save   Cancel ExRad  NewRad ExGrp  List   Apply  NewGrp Field  Prep   Grid
    const std::vector<bool> existing   = {true,  true,  false, false, true,  true,  true,  true,  true,  false, false, false, false};
    // New-year mode swaps the existing-year group, list and Apply for the new-year group, field
    // and Prepare.
    const std::vector<bool> newYear    = {true,  true,  false, false, true,  true,  false, false, false, true,  true,  true,  false};
    // While editing only Save, Cancel and the editable grid are on.
    const std::vector<bool> editing    = {false, false, true,  true,  false, false, false, false, false, false, false, false, true};
    // View-only drops Edit and the new-year radio button, so the form can only browse existing
    // years.
    const std::vector<bool> viewOnly   = {true,  false, false, false, true,  false, true,  true,  true,  false, false, false, false};
    // In view-only new-year mode the new-year group is on but its field and Prepare stay off.
    const std::vector<bool> viewOnlyNew = {true, false, false, false, true,  false, false, false, false, true,  false, false, false};
    EXPECT_EQ(flags(balance.Controls()), existing);
    balance.SetMode(Mode::NewYear);
    EXPECT_EQ(flags(balance.Controls()), newYear);
    balance.SetEditMode(true);
    EXPECT_EQ(flags(balance.Controls()), editing);
    // Ending an edit in new-year mode gives both radio buttons back.
    balance.SetEditMode(false);
    EXPECT_EQ(flags(balance.Controls()), newYear);
    balance.SetMode(Mode::ExistingYear);

    balance.SetViewOnly(true);
    EXPECT_EQ(flags(balance.Controls()), viewOnly);
    // SetEditMode(true) is ignored while view-only: neither the form nor the grid enters edit
    // mode.
    balance.SetEditMode(true);
    EXPECT_FALSE(balance.IsEditMode());
    EXPECT_FALSE(balance.Grid().m_bEditable);
    balance.SetMode(Mode::NewYear);
    EXPECT_EQ(flags(balance.Controls()), viewOnlyNew);
}

}  // namespace
