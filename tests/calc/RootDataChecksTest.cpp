// Root data is checked before a job computes with it: a table the job reads that is missing or
// holds no rows, a missing column, and a value that is no finite number in a column of numbers
// stop the job with a message that names the table, the row's key and the column.

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "CMDaoDatabase.h"
#include "CalcFixture.h"
#include "RootDataChecks.h"
#include "TestSupport.h"

namespace {

// A copy of the auxiliary database the program ships, spoiled by each case.
class RootDataChecksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(std::string(KESTROVA_HOME_DIR) + "/Kestrova_III.db", m_dir.File("aux.db"));
        std::string strError;
        ASSERT_TRUE(m_db.Open(m_dir.File("aux.db"), strError)) << strError;
    }

    std::vector<std::string> Check(RootDataUse use)
    {
        return CheckRootTables(m_db.Handle(), "the auxiliary database X", RootTablesOf(use));
    }

    TempDir m_dir;
    CMDaoDatabase m_db;
};

TEST_F(RootDataChecksTest, TheShippedRootDataIsFitForEveryJob)
{
    EXPECT_EQ(Check(RootDataUse::AuxImport), std::vector<std::string>{});
}

struct RootCase {
    const char* m_pszName;
    const char* m_pszSql;  // spoils the shipped root data
    RootDataUse m_use;
    const char* m_pszProblem;  // the one problem found; empty: none
};

const RootCase kRootCases[] = {
    {"missing table", "DROP TABLE SNAP_link", RootDataUse::CrfTable,
     "Table SNAP_link is missing from the auxiliary database X."},
    {"table without rows", "DELETE FROM VESK", RootDataUse::CrfTable,
     "Table VESK of the auxiliary database X holds no rows; the root data is incomplete."},
    {"missing column", "ALTER TABLE Koefs DROP COLUMN kvalue", RootDataUse::CrfCalculation,
     "Column kvalue of table Koefs is missing from the auxiliary database X."},
    {"word in a share", "UPDATE SNAP_link SET contrib = 'half' WHERE snap_id = '010101' AND pol_id = ''",
     RootDataUse::CrfTable,
     "Value 'half' of contrib in table SNAP_link (snap_id '010101', pol_id '') of the auxiliary database X is not a "
     "number."},
    {"word in a coefficient", "UPDATE Koefs SET kvalue = 'six' WHERE name = 'NMVOC'", RootDataUse::CrfCalculation,
     "Value 'six' of kvalue in table Koefs (name 'NMVOC') of the auxiliary database X is not a number."},
    {"word in a link kind", "UPDATE Pol_link SET koef = 'x' WHERE pol_id = '001' AND vesk_pol_id = 'SO2'",
     RootDataUse::CrfTable,
     "Value 'x' of koef in table Pol_link (pol_id '001', vesk_pol_id 'SO2') of the auxiliary database X is not a "
     "number."},
    {"infinite share", "UPDATE SNAP_link SET contrib = -1e999 WHERE snap_id = '010102' AND pol_id = ''",
     RootDataUse::CrfTable,
     "Value -Infinity of contrib in table SNAP_link (snap_id '010102', pol_id '') of the auxiliary database X is not a "
     "finite number."},
    {"fuel rows of the fuel tables only", "DELETE FROM CRF_fuel_1a", RootDataUse::CrfFuelTable,
     "Table CRF_fuel_1a of the auxiliary database X holds no rows; the root data is incomplete."},
    {"the fuel rows do not concern a sector table", "DELETE FROM CRF_fuel_1a", RootDataUse::CrfTable, ""},
    {"records of the CRF XML", "DELETE FROM XML_variable_and_unit", RootDataUse::CrfXml,
     "Table XML_variable_and_unit of the auxiliary database X holds no rows; the root data is incomplete."},
    {"NFR links", "DELETE FROM SNAP_to_NFR", RootDataUse::NfrFuelTable,
     "Table SNAP_to_NFR of the auxiliary database X holds no rows; the root data is incomplete."},
    // What passes: a text that is one number, an empty cell (read as 0), an empty list of exceptions.
    {"a number written as text", "UPDATE SNAP_link SET contrib = ' 0.5 ' WHERE snap_id = '010101'",
     RootDataUse::CrfTable, ""},
    {"an empty cell", "UPDATE VESK SET uni_id = NULL", RootDataUse::CrfTable, ""},
    {"no exceptions", "DELETE FROM NoSNAP_CO2; DELETE FROM NoFuel_CO2", RootDataUse::FuelCalculation, ""},
};

TEST_F(RootDataChecksTest, AJobsTableMissingEmptyOrHoldingNoNumberIsNamed)
{
    for (const RootCase& rootCase : kRootCases) {
        SCOPED_TRACE(rootCase.m_pszName);
        m_db.Close();
        std::filesystem::copy_file(std::string(KESTROVA_HOME_DIR) + "/Kestrova_III.db", m_dir.File("aux.db"),
                                   std::filesystem::copy_options::overwrite_existing);
        std::string strError;
        ASSERT_TRUE(m_db.Open(m_dir.File("aux.db"), strError)) << strError;
        for (const char* pszSql = rootCase.m_pszSql; *pszSql != '\0';) {
            const char* pszEnd = std::strchr(pszSql, ';');
            m_db.Execute(pszEnd != nullptr ? std::string(pszSql, pszEnd) : std::string(pszSql));
            pszSql = pszEnd != nullptr ? pszEnd + 1 : pszSql + std::strlen(pszSql);
        }
        const std::vector<std::string> expected =
            *rootCase.m_pszProblem != '\0' ? std::vector<std::string>{rootCase.m_pszProblem} : std::vector<std::string>{};
        EXPECT_EQ(Check(rootCase.m_use), expected);
    }
}

// The calculations check their own root tables once, before they read the inventory.
class RootDataCalculationTest : public CalcFixture {};

struct CalculationCase {
    const char* m_pszName;
    const char* m_pszSql;  // run on the fixture's auxiliary database
    CalcVariant m_variant;
    const char* m_pszProblem;  // the message, AUX standing for the database; empty: it computes
};

const CalculationCase kCalculationCases[] = {
    {"no pollutants selected", "DELETE FROM Coll_pol", CalcVariant::Nfr,
     "Table Coll_pol of the auxiliary database AUX holds no rows; the root data is incomplete."},
    {"coefficient is a word", "UPDATE Koefs SET kvalue = 'six'", CalcVariant::Crf,
     "Value 'six' of kvalue in table Koefs (name 'NMVOC') of the auxiliary database AUX is not a number."},
    {"the NFR calculation reads no coefficient", "UPDATE Koefs SET kvalue = 'six'", CalcVariant::Nfr, ""},
    {"coefficients missing", "DROP TABLE Koefs", CalcVariant::Crf, "Table Koefs is missing from the auxiliary database AUX."},
    {"the fuel calculation reads no coefficient", "DROP TABLE Koefs", CalcVariant::Fuel, ""},
};

TEST_F(RootDataCalculationTest, UnfitRootDataStopsTheCalculationBeforeItComputes)
{
    for (const CalculationCase& calculationCase : kCalculationCases) {
        SCOPED_TRACE(calculationCase.m_pszName);
        Reset();
        OpenDatabases();
        ExecAux(calculationCase.m_pszSql);
        auto engine = MakeEngine(calculationCase.m_variant);
        std::string strProblem = calculationCase.m_pszProblem;
        if (const size_t nAux = strProblem.find("AUX"); nAux != std::string::npos)
            strProblem.replace(nAux, 3, m_dir.File("Kestrova_III.db"));
        EXPECT_EQ(engine->Calculate(), strProblem.empty());
        EXPECT_EQ(engine->HasResults(), strProblem.empty());
        if (strProblem.empty()) {
            EXPECT_EQ(m_ui.m_messages.size(), 0u);
            continue;
        }
        ASSERT_EQ(m_ui.m_messages.size(), 1u);
        EXPECT_EQ(m_ui.m_messages[0].m_strText, strProblem);
        EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Error");
        EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Stop);
        EXPECT_NE(Log().find(strProblem + "\n"), std::string::npos) << Log();
        EXPECT_EQ(Log().find("AS calculation"), std::string::npos) << "the passes must not run";
    }
}

}  // namespace
