// Reference lists, report selection, unit conversion, SNAP 09 contributions and the
// capacities of the conversion tables.

#include <filesystem>
#include <map>
#include <optional>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "CMDaoException.h"
#include "CalcFixture.h"
#include "CalculationLog.h"
#include "ReferenceLists.h"
#include "UnitConverter.h"

namespace {

using Icon = UserInteraction::Icon;
using Answer = UserInteraction::Answer;

class ReferenceListsTest : public CalcFixture {};

// The CRF lists hold 4 pollutants, with 006 weighted 1.0, and 10 SNAP codes with each parent
// before its children. They also hold 6 NUTS units, and every unit starts in use.
TEST_F(ReferenceListsTest, ListsFollowTheQueriesOfEachForm)
{
    auto crf = MakeEngine(CalcVariant::Crf);
    const ReferenceLists& lists = crf->Lists();
    ASSERT_EQ(lists.m_pollutants.Count(), 4);
    EXPECT_EQ(lists.m_pollutants.m_items[3].m_strPolId, "006");
    EXPECT_EQ(lists.m_pollutants.m_items[3].m_dCeq, 1.0);
    ASSERT_EQ(lists.m_snaps.Count(), 10);
    EXPECT_EQ(lists.m_snaps.m_items[0].m_strSnapId, "01");
    EXPECT_EQ(lists.m_snaps.m_items[1].m_strSnapId, "0101");
    EXPECT_EQ(lists.m_snaps.m_items[2].m_nLevel, 2);
    EXPECT_EQ(lists.m_snaps.m_items[0].m_strName, "");  // the UNFCCC forms read no names
    ASSERT_EQ(lists.m_nuts.Count(), 6);
    EXPECT_EQ(lists.m_nuts.m_items[1].m_strNutsId, "XA1");
    EXPECT_EQ(lists.m_nuts.m_items[2].m_strNutsId, "XA11");
    for (const auto& unit : lists.m_nuts.m_items)
        EXPECT_EQ(unit.m_nUse, 1);

    // The NFR form reads SNAP names but not pol_ceq, so its CO2 weights stay 0.
    auto nfr = MakeEngine(CalcVariant::Nfr);
    EXPECT_EQ(nfr->Lists().m_snaps.m_items[0].m_strName, "Energy");
    EXPECT_EQ(nfr->Lists().m_pollutants.m_items[3].m_dCeq, 0.0);  // pol_ceq is not read
    EXPECT_TRUE(m_ui.m_messages.empty());
}

TEST_F(ReferenceListsTest, SelectionComesFromTheFormsOwnCollPolRows)
{
    // The fuel form selects through param-2 rows. After 001 and 003 are removed, 002 and 006
    // remain and take columns 0 and 1 in list order. The unknown code 777 adds nothing.
    m_strAuxRows += "DELETE FROM Coll_pol WHERE param = 2 AND pol_id IN ('001', '003');"
                    "INSERT INTO Coll_pol (pol_id, param) VALUES ('777', 2);";
    auto fuel = MakeEngine(CalcVariant::Fuel);
    const PollutantList& pollutants = fuel->Lists().m_pollutants;
    EXPECT_EQ(pollutants.SelectedCount(), 2);
    EXPECT_EQ(pollutants.m_items[0].m_nSelected, 0);
    EXPECT_EQ(pollutants.m_items[1].m_nColumn, 0);  // NOx
    EXPECT_EQ(pollutants.m_items[3].m_nColumn, 1);  // CO2
    // IndexOfColumn maps a column back to its position in the pollutant list: column 1 is item 3,
    // which is 006.
    EXPECT_EQ(pollutants.IndexOfColumn(1), 3);
    // A Coll_pol code that is no pollutant selects nothing and says nothing.
    EXPECT_TRUE(m_ui.m_messages.empty());
}

TEST_F(ReferenceListsTest, RepeatedCollPolRowDoesNotShiftTheColumns)
{
    // Coll_pol is rebuilt without a key so the same row can appear twice. The duplicate 002 must
    // still give only one column.
    m_strAuxRows += "DROP TABLE Coll_pol; CREATE TABLE Coll_pol (pol_id VARCHAR(3), param INTEGER);"
                    "INSERT INTO Coll_pol VALUES ('002', 1), ('002', 1), ('006', 1);";
    auto crf = MakeEngine(CalcVariant::Crf);
    const PollutantList& pollutants = crf->Lists().m_pollutants;
    EXPECT_EQ(pollutants.SelectedCount(), 2);
    EXPECT_EQ(pollutants.m_items[1].m_nColumn, 0);
    EXPECT_EQ(pollutants.m_items[3].m_nColumn, 1);
    EXPECT_EQ(crf->Results().SelectedCount(), 2);
}

TEST_F(ReferenceListsTest, DatabaseFailureIsShownAndKeepsWhatWasRead)
{
    // Dropping Q_nuts_union makes the NUTS read fail after the SNAP list has been read. The SNAP
    // list keeps its 10 entries, the NUTS list stays empty, and one exclamation message names the
    // view.
    m_strInventoryRows += "DROP VIEW Q_nuts_union;";
    OpenDatabases();
    CalculationEngine engine(CalcVariant::Crf, m_inventoryDb, m_auxDb, m_dir.Path(), m_ui);
    EXPECT_FALSE(engine.LoadReferenceLists());
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_icon, Icon::Exclamation);
    EXPECT_NE(m_ui.m_messages[0].m_strText.find("Q_nuts_union"), std::string::npos) << m_ui.m_messages[0].m_strText;
    EXPECT_EQ(engine.Lists().m_snaps.Count(), 10);
    EXPECT_EQ(engine.Lists().m_nuts.Count(), 0);
}

TEST(Co2ContributionFactorTest, OnlySector09CodesWithARowAreCut)
{
    Co2ContributionTable table;
    // Of the two 090201 rows, the first (0.3) wins. Codes without a row, codes outside sector 09
    // even when they have a row (020100), and short codes such as "09" and "0" all get 1.0.
    table.m_items = {{"090201", 0.3}, {"020100", 0.5}, {"090201", 0.9}};
    struct Case {
        const char* m_pszSnap;
        double m_dFactor;
    };
    for (const Case& c : {Case{"090201", 0.3}, Case{"090202", 1.0}, Case{"020100", 1.0}, Case{"09", 1.0}, Case{"0", 1.0}})
        EXPECT_EQ(Co2ContributionFactor(table, c.m_pszSnap), c.m_dFactor) << c.m_pszSnap;
}

TEST(FuelGroupOfTest, FirstThreeCharactersOfTheFuel)
{
    // The result is the index of the group equal to the fuel's first three characters. A fuel
    // shorter than three characters, or one whose prefix is no group, gives -1.
    const std::vector<std::string> groups{"GAS", "LIQ"};
    EXPECT_EQ(FuelGroupOf(groups, "LIQ07"), 1);
    EXPECT_EQ(FuelGroupOf(groups, "GAS"), 0);
    EXPECT_EQ(FuelGroupOf(groups, "GA"), -1);
    EXPECT_EQ(FuelGroupOf(groups, ""), -1);
    EXPECT_EQ(FuelGroupOf(groups, "SOL01"), -1);
}

class ConvertUnitTest : public CalcFixture {
protected:
    // The table holds 7->5 and, twice, 1->2 with different ratios, for the lookup tests. The log
    // opened here receives the missing-conversion lines.
    void SetUp() override
    {
        OpenDatabases();
        m_table.Append({7, 5, 0.001});
        m_table.Append({1, 2, 0.001});
        m_table.Append({1, 2, 99.0});
        ASSERT_TRUE(m_log.Open(m_dir.File("Kestrova.log"), m_ui));
    }
    UnitConversionTable m_table;
    CalculationLog m_log;
};

TEST_F(ConvertUnitTest, FirstRowOfThePairWinsAndThereIsNoReverseLookup)
{
    UnitConverter converter(CalcVariant::Crf, m_inventoryDb, m_ui, m_table, m_log);
    // The first 1->2 row wins, giving 0.001, and the later 99.0 is never used.
    ASSERT_TRUE(converter.ConvertUnit(1, 2, "x"));
    EXPECT_EQ(converter.m_dConvRatio, 0.001);

    m_ui.m_yesNoAnswers = {true};
    // 5->7 does not use the 7->5 row in reverse. The ratio becomes 0 and the user is asked; the
    // scripted yes lets the call return true. Nothing follows the colon because the text shows an
    // empty abbreviation for unit 7.
    ASSERT_TRUE(converter.ConvertUnit(5, 7, "For  EF 010101  "));
    EXPECT_EQ(converter.m_dConvRatio, 0.0);
    ASSERT_EQ(m_ui.m_questions.size(), 1u);
    EXPECT_EQ(m_ui.m_questions[0].m_strText, "For  EF 010101   No conversion kg :  .");
    m_log.Close();
    EXPECT_EQ(Log(), "For  EF 010101   No conversion kg :  .\n");
}

TEST_F(ConvertUnitTest, YesNoQuestionOfTheOtherForms)
{
    // For these forms, even equal units 4 and 4 have no table row. The ratio set beforehand (5.0)
    // is reset to 0, and a question is asked. Yes continues, and no makes the call return false.
    for (CalcVariant variant : {CalcVariant::Crf, CalcVariant::Nfr, CalcVariant::Xml}) {
        m_ui.Clear();
        UnitConverter converter(variant, m_inventoryDb, m_ui, m_table, m_log);
        // Equal units are never asked for by these forms' callers; they are not in UConvert either.
        m_ui.m_yesNoAnswers = {true, false};
        converter.m_dConvRatio = 5.0;
        EXPECT_TRUE(converter.ConvertUnit(4, 4, "ctx"));
        EXPECT_EQ(converter.m_dConvRatio, 0.0);
        EXPECT_FALSE(converter.ConvertUnit(9, 1, "ctx"));
        ASSERT_EQ(m_ui.m_questions.size(), 2u);
        EXPECT_EQ(m_ui.m_questions[1].m_strText, "ctx No conversion Mg : t .");
        EXPECT_EQ(m_ui.m_questions[1].m_strCaption, "Continue?");
        EXPECT_EQ(m_ui.m_questions[1].m_icon, Icon::Question);
    }
}

TEST_F(ConvertUnitTest, FuelFormAsksTheContinueDialogUntilYesToAll)
{
    UnitConverter converter(CalcVariant::Fuel, m_inventoryDb, m_ui, m_table, m_log);
    // The fuel form treats equal units as a ratio of 1.0 and asks nothing.
    ASSERT_TRUE(converter.ConvertUnit(4, 4, "same"));
    EXPECT_EQ(converter.m_dConvRatio, 1.0);
    EXPECT_TRUE(m_ui.m_questions.empty());

    // Yes continues once. YesToAll also sets m_bYesToAll, after which missing conversions only go
    // to the log. The third scripted answer, No, is therefore never used.
    m_ui.m_continueAnswers = {Answer::Yes, Answer::YesToAll, Answer::No};
    EXPECT_TRUE(converter.ConvertUnit(9, 1, "For area activity 010101  GAS01"));
    EXPECT_FALSE(converter.m_bYesToAll);
    EXPECT_TRUE(converter.ConvertUnit(9, 1, "second"));
    EXPECT_TRUE(converter.m_bYesToAll);
    // From now on only the log hears of missing conversions.
    converter.m_dConvRatio = 3.0;
    EXPECT_TRUE(converter.ConvertUnit(9, 4, "third"));
    EXPECT_EQ(converter.m_dConvRatio, 0.0);
    ASSERT_EQ(m_ui.m_questions.size(), 2u);
    // The dialog puts CRLF before "No conversion", while the log line uses a single space.
    EXPECT_EQ(m_ui.m_questions[0].m_strText, "For area activity 010101  GAS01\r\n No conversion Mg : t .");
    EXPECT_EQ(m_ui.m_questions[0].m_strCaption, "Continue?");
    m_log.Close();
    EXPECT_EQ(Log(),
              "For area activity 010101  GAS01 No conversion Mg : t .\n"
              "second No conversion Mg : t .\n"
              "third No conversion Mg : GJ .\n");

    // A fresh converter starts without YesToAll, so No stops it at once.
    UnitConverter stopped(CalcVariant::Fuel, m_inventoryDb, m_ui, m_table, m_log);
    m_ui.m_continueAnswers = {Answer::No};
    EXPECT_FALSE(stopped.ConvertUnit(9, 1, "x"));
}

TEST_F(ConvertUnitTest, UnreadableAbbreviationsStop)
{
    // Without Unidef the abbreviations cannot be read. The call gives one exclamation message and
    // returns false without asking, even though the default answer is yes.
    ExecInventory("DROP TABLE Unidef");
    UnitConverter converter(CalcVariant::Crf, m_inventoryDb, m_ui, m_table, m_log);
    m_ui.m_bDefaultYes = true;
    EXPECT_FALSE(converter.ConvertUnit(9, 1, "x"));
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_icon, Icon::Exclamation);
    EXPECT_TRUE(m_ui.m_questions.empty());
}

// The conversion tables stop the calculation when one of them fills its capacity.
class CapacityTest : public CalcFixture, public ::testing::WithParamInterface<std::tuple<const char*, int, bool>> {};

// A recursive CTE fills one table up to nRows. At capacity the calculation fails with one stop
// message, no pass runs, the log stays empty and no results exist.
TEST_P(CapacityTest, FullTableStopsTheCalculation)
{
    const auto [pszInsert, nRows, bOverflow] = GetParam();
    const std::string strRows = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                + std::to_string(nRows) + ") " + pszInsert + ";";
    if (std::string(pszInsert).find("UConvert") != std::string::npos)
        m_strInventoryRows += strRows;
    else
        m_strAuxRows += "DELETE FROM NoSNAP_CO2;" + strRows;
    auto engine = MakeEngine(CalcVariant::Crf);
    EXPECT_EQ(engine->Calculate(), !bOverflow);
    if (bOverflow) {
        ASSERT_EQ(m_ui.m_messages.size(), 1u);
        EXPECT_EQ(m_ui.m_messages[0].m_strText, "Internal buffer overflow!/nCall service.");
        EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Error");
        EXPECT_EQ(m_ui.m_messages[0].m_icon, Icon::Stop);
        EXPECT_EQ(Log(), "");  // no pass ran, and the log is closed
        EXPECT_FALSE(engine->HasResults());
    } else {
        EXPECT_TRUE(m_ui.m_messages.empty());
    }
}

// Each pair gives the last row count the test expects to fit and the first one it expects to
// overflow: 999/1000 for UConvert, 19/20 for NoFuel_CO2 and 99/100 for NoSNAP_CO2.
INSTANTIATE_TEST_SUITE_P(
    ConversionTables, CapacityTest,
    ::testing::Values(
        std::make_tuple("INSERT INTO UConvert (uni_id1, uni_id2, ratio) SELECT i, i + 1, 2.0 FROM n", 999, false),
        std::make_tuple("INSERT INTO UConvert (uni_id1, uni_id2, ratio) SELECT i, i + 1, 2.0 FROM n", 1000, true),
        std::make_tuple("INSERT INTO NoFuel_CO2 (fuel_id, contrib) SELECT printf('F%03d', i), 0.5 FROM n", 19, false),
        std::make_tuple("INSERT INTO NoFuel_CO2 (fuel_id, contrib) SELECT printf('F%03d', i), 0.5 FROM n", 20, true),
        std::make_tuple("INSERT INTO NoSNAP_CO2 (snap_id, contrib) SELECT printf('09%04d', i), 0.5 FROM n", 99, false),
        std::make_tuple("INSERT INTO NoSNAP_CO2 (snap_id, contrib) SELECT printf('09%04d', i), 0.5 FROM n", 100, true)));

TEST_F(ReferenceListsTest, TheNfrFormsReadOnlyUConvert)
{
    // 30 NoFuel_CO2 rows would overflow CRF's table. NFR never reads that table, so only CRF
    // fails.
    m_strAuxRows += "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
                    "INSERT INTO NoFuel_CO2 (fuel_id, contrib) SELECT printf('F%03d', i), 0.5 FROM n;";
    auto nfr = MakeEngine(CalcVariant::Nfr);
    EXPECT_TRUE(nfr->Calculate());
    auto crf = MakeEngine(CalcVariant::Crf);
    EXPECT_FALSE(crf->Calculate());
}

TEST_F(ReferenceListsTest, UnwritableLogStopsTheCalculation)
{
    OpenDatabases();
    // The log directory does not exist. The lists still load, but Calculate stops with a stop-icon
    // message that names the log path.
    CalculationEngine engine(CalcVariant::Crf, m_inventoryDb, m_auxDb, m_dir.File("no/such/dir"), m_ui);
    ASSERT_TRUE(engine.LoadReferenceLists());
    EXPECT_FALSE(engine.Calculate());
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText, "Can't open logfile " + m_dir.File("no/such/dir/Kestrova.log"));
    EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Error");
    EXPECT_EQ(m_ui.m_messages[0].m_icon, Icon::Stop);
}

// The log replaces the previous one only when it is complete, through the program's writer.
TEST(CalculationLogTest, ThePreviousLogStaysWholeUntilTheNewOneIsClosed)
{
    TempDir dir;
    ScriptedInteraction ui;
    // Writes go to the path only at Close. Until then the old text stays readable, and afterwards
    // the file holds just the new run. A log still open when it is destroyed is closed the same
    // way, and no other file is left in the directory.
    const std::string strPath = CalculationLog::PathIn(dir.Path());
    WriteFile(strPath, "previous run\n");
    {
        CalculationLog log;
        ASSERT_TRUE(log.Open(strPath, ui));
        log.Write("Unknown NUTS XZ9 for rate.\n");
        EXPECT_EQ(ReadFile(strPath), "previous run\n");
        EXPECT_TRUE(log.Close());
        EXPECT_EQ(ReadFile(strPath), "Unknown NUTS XZ9 for rate.\n");
        ASSERT_TRUE(log.Open(strPath, ui));
    }  // a log still open when it goes is closed and put in place
    EXPECT_EQ(ReadFile(strPath), "");
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"Kestrova.log"});

    // A link is followed and stays a link; a read-only log is refused and kept.
    std::filesystem::create_directory(dir.File("logs"));
    // The log path is replaced by a relative link into logs. Writing goes through the link to
    // last.log, and the path is still a link afterwards.
    std::filesystem::remove(strPath);
    std::filesystem::create_symlink("logs/last.log", strPath);
    CalculationLog log;
    ASSERT_TRUE(log.Open(strPath, ui));
    log.Write("through the link\n");
    log.Close();
    EXPECT_TRUE(std::filesystem::is_symlink(strPath));
    EXPECT_EQ(ReadFile(dir.File("logs/last.log")), "through the link\n");

    // When the link target is read-only, Open fails with one message. The target keeps its text,
    // and no extra file appears beside it.
    ASSERT_EQ(chmod(dir.File("logs/last.log").c_str(), 0444), 0);
    EXPECT_FALSE(log.Open(strPath, ui));
    ASSERT_EQ(ui.m_messages.size(), 1u);
    EXPECT_EQ(ui.m_messages[0].m_strText, "Can't open logfile " + strPath);
    EXPECT_EQ(ReadFile(dir.File("logs/last.log")), "through the link\n");
    EXPECT_EQ(DirectoryEntries(dir.File("logs")), std::vector<std::string>{"last.log"});
}

}  // namespace

namespace {

TEST_F(ReferenceListsTest, AGwpSetReplacesPolCeqBySpeciesAndNamesTheSpeciesItDoesNotList)
{
    // Abbreviations as inventories write them: case, hyphens and the PFC-14 name of CF4 vary.
    m_strInventoryRows += "INSERT INTO pollutants (pol_id, pol_abbr, pol_uni_re, pol_Ceq) VALUES "
                          "('004', 'ch4', 1, 21), ('033', 'HFC134a', 1, 1300), ('040', 'PFC-14', 1, 6500), "
                          "('050', 'HFC-365mfc', 1, 794), ('051', 'R-999', 1, 0);";
    OpenDatabases();
    struct Case {
        GwpSet m_gwp;
        std::map<std::string, double> m_ceq;  // pol_id -> GWP in use
        bool m_bNamesUnknown;
    };
    const std::string strUnknown =
        "do not list these species of table pollutants: HFC-365mfc (050). Their CO2 equivalents keep the "
        "inventory's own GWP (column pol_Ceq).";
    // Inventory keeps pol_Ceq. AR5 and AR4 replace it for each species their tables know, while
    // 006 stays 1 in every set. HFC-365mfc is unknown to both sets, so it keeps 794 and is the
    // species the message names. R-999, with pol_Ceq 0, is not named.
    for (const Case& c :
         {Case{GwpSet::Inventory, {{"004", 21}, {"033", 1300}, {"040", 6500}, {"050", 794}, {"051", 0}, {"006", 1}}, false},
          Case{GwpSet::Ar5, {{"004", 28}, {"033", 1300}, {"040", 6630}, {"050", 794}, {"051", 0}, {"006", 1}}, true},
          Case{GwpSet::Ar4, {{"004", 25}, {"033", 1430}, {"040", 7390}, {"050", 794}, {"051", 0}, {"006", 1}}, true}}) {
        m_ui.Clear();
        CalculationEngine engine(CalcVariant::Crf, m_inventoryDb, m_auxDb, m_dir.Path(), m_ui);
        engine.SetGwpSet(c.m_gwp);
        ASSERT_TRUE(engine.LoadReferenceLists());
        const ReferenceLists& lists = engine.Lists();
        EXPECT_EQ(lists.m_gwpSet, c.m_gwp);
        for (const auto& [strPolId, dCeq] : c.m_ceq) {
            const int nIndex = lists.m_pollutants.Find(strPolId);
            ASSERT_GE(nIndex, 0) << strPolId;
            EXPECT_EQ(lists.m_pollutants.m_items[static_cast<size_t>(nIndex)].m_dCeq, dCeq)
                << GwpSetWord(c.m_gwp) << " " << strPolId;
        }
        ASSERT_EQ(m_ui.m_messages.size(), c.m_bNamesUnknown ? 1u : 0u) << GwpSetWord(c.m_gwp);
        if (c.m_bNamesUnknown) {
            EXPECT_NE(m_ui.m_messages[0].m_strText.find(strUnknown), std::string::npos) << m_ui.m_messages[0].m_strText;
            EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "CO2 equivalents");
            EXPECT_EQ(m_ui.m_messages[0].m_icon, Icon::Exclamation);
        }
    }

    // The NFR forms weight nothing: a set changes nothing there and names nothing.
    m_ui.Clear();
    // The NFR form keeps every weight at 0 whichever set is chosen, and gives no message.
    CalculationEngine nfr(CalcVariant::Nfr, m_inventoryDb, m_auxDb, m_dir.Path(), m_ui);
    nfr.SetGwpSet(GwpSet::Ar5);
    ASSERT_TRUE(nfr.LoadReferenceLists());
    EXPECT_EQ(nfr.Lists().m_pollutants.m_items[static_cast<size_t>(nfr.Lists().m_pollutants.Find("004"))].m_dCeq, 0.0);
    EXPECT_TRUE(m_ui.m_messages.empty());
}

TEST(GwpSetsTest, WordsAndSpeciesLookUp)
{
    struct Case {
        GwpSet m_gwp;
        const char* m_pszAbbr;
        std::optional<double> m_expected;
    };
    // The lookup ignores case and treats PFC-318 as c-C4F8. HFC-143 and HFC-143a are different
    // species. An unknown or empty name, or any name under the Inventory set, gives nullopt.
    for (const Case& c : {Case{GwpSet::Ar5, "SF6", 23500}, Case{GwpSet::Ar4, "sf6", 22800},
                          Case{GwpSet::Ar5, "HFC-143", 328}, Case{GwpSet::Ar5, "HFC-143a", 4800},
                          Case{GwpSet::Ar5, "c-C4F8", 9540}, Case{GwpSet::Ar5, "PFC-318", 9540},
                          Case{GwpSet::Ar4, "HFC 43-10mee", 1640}, Case{GwpSet::Ar5, "NF3", 16100},
                          Case{GwpSet::Ar5, "HFC-365mfc", std::nullopt}, Case{GwpSet::Ar5, "", std::nullopt},
                          Case{GwpSet::Inventory, "CH4", std::nullopt}})
        EXPECT_EQ(SpeciesGwp(c.m_gwp, c.m_pszAbbr), c.m_expected) << GwpSetWord(c.m_gwp) << " " << c.m_pszAbbr;
    // Each set's word parses back to that set, and parsing ignores case. An unknown word or an
    // empty string gives nullopt.
    for (const GwpSet gwp : {GwpSet::Inventory, GwpSet::Ar5, GwpSet::Ar4})
        EXPECT_EQ(ParseGwpSet(GwpSetWord(gwp)), gwp);
    EXPECT_EQ(ParseGwpSet("AR5"), GwpSet::Ar5);
    EXPECT_EQ(ParseGwpSet("sar"), std::nullopt);
    EXPECT_EQ(ParseGwpSet(""), std::nullopt);
}

}  // namespace
