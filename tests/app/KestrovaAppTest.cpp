/*
 * Tests the application object KestrovaApp against a temporary program home that holds an
 * auxiliary database and several small inventory databases, with a scripted user interaction that
 * records every message box and answers file dialogs from a queue. Each test builds a KestrovaApp,
 * calls InitInstance on the home and then drives OpenDatabase, OnOpenDatabase, OnCloseDatabase,
 * SetGwpSet or IsCommandEnabled. It then checks the open state, path, year, version flag, caption,
 * enabling, the settings file and the exact messages shown. InitInstance has to succeed before any
 * other call, and restarts are simulated by building a second KestrovaApp on the same home and
 * settings file.
 */
#include <filesystem>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "IniFile.h"
#include "KestrovaApp.h"
#include "CommandIds.h"
#include "ReturnsInTime.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

namespace {

using Icon = UserInteraction::Icon;

// A program home with an auxiliary database and a choice of inventory databases.
class KestrovaAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // InitInstance fails with a message naming Kestrova_III.db when this file is missing, so
        // every test that starts the app relies on it being created first.
        CreateDatabase(m_home.File("Kestrova_III.db"), SchemaSql("auxiliary.sql"));
        // Each file covers one case of the "VR"/"CY" check: v4 is accepted, v3 is accepted with a
        // warning, and v5, a lower-case version text and a missing version are all refused.
        Inventory("v4.db", "DATABASE-V-4", "2024");
        Inventory("v3.db", "DATABASE-V-3", "2003");
        Inventory("v5.db", "DATABASE-V-5", "2024");
        Inventory("lower.db", "database-v-4", "2024");
        Inventory("noyear.db", "DATABASE-V-4", nullptr);
        Inventory("noversion.db", nullptr, "2024");
        // A valid SQLite database without table Strings, used for the "not an inventory" paths.
        CreateDatabase(m_home.File("other.db"), "CREATE TABLE Something (x INTEGER);");
    }

    // An inventory database with the given "VR" and "CY" rows (none when null).
    void Inventory(const std::string& strName, const char* pszVersion, const char* pszYear)
    {
        // The same version-4 schema is used for every file, so only the rows of table Strings tell
        // the cases apart.
        std::string sql = InventorySchemaSql(4);
        if (pszVersion != nullptr)
            sql += std::string("INSERT INTO Strings VALUES ('VR', '") + pszVersion + "');";
        if (pszYear != nullptr)
            sql += std::string("INSERT INTO Strings VALUES ('CY', '") + pszYear + "');";
        // An unrelated row, so a lookup that took any row of Strings instead of the keyed "VR" or
        // "CY" row would read "other" and fail.
        sql += "INSERT INTO Strings VALUES ('XX', 'other');";
        CreateDatabase(m_home.File(strName), sql);
    }

    std::vector<std::string> Texts() const { return m_ui.MessageTexts(); }

    TempDir m_home;
    ScriptedInteraction m_ui;
};

TEST_F(KestrovaAppTest, StartsWithoutDatabaseWhenNothingIsRemembered)
{
    KestrovaApp app(m_ui);
    ASSERT_TRUE(app.InitInstance(m_home.Path()));
    EXPECT_TRUE(app.theAuxDb.IsOpen());
    EXPECT_FALSE(app.theInventoryDb.IsOpen());
    // "----" is the year shown whenever no inventory supplies a "CY" row.
    EXPECT_EQ(app.m_strCY, "----");
    // The caption keeps its two spaces and the "File: " label even when no database is open.
    EXPECT_EQ(app.Caption(), "Kestrova  File: ");
    EXPECT_TRUE(m_ui.m_messages.empty());
}

TEST_F(KestrovaAppTest, StartupEndsWhenTheAuxiliaryDatabaseIsMissing)
{
    std::filesystem::remove(m_home.File("Kestrova_III.db"));
    KestrovaApp app(m_ui);
    // Without the auxiliary database start-up is refused and exactly one message is shown.
    EXPECT_FALSE(app.InitInstance(m_home.Path()));
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_NE(m_ui.m_messages[0].m_strText.find("Kestrova_III.db"), std::string::npos);
}

struct VersionCase {
    const char* m_pszFile;
    bool m_bOpen;
    // Expected value of app.m_bVersion4 after the open.
    bool m_bVersion4;
    const char* m_pszMessage;  // null: no message
    Icon m_icon;

    // Makes gtest print only the file name for a failing parameter instead of the raw bytes of the
    // struct.
    friend void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.m_pszFile; }
};

class OpenDatabaseVersionTest : public KestrovaAppTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(OpenDatabaseVersionTest, AcceptsOnlyTheTwoVersionTexts)
{
    const VersionCase& c = GetParam();
    KestrovaApp app(m_ui);
    ASSERT_TRUE(app.InitInstance(m_home.Path()));
    const std::string strPath = m_home.File(c.m_pszFile);
    EXPECT_EQ(app.OpenDatabase(strPath), c.m_bOpen);
    EXPECT_EQ(app.theInventoryDb.IsOpen(), c.m_bOpen);
    EXPECT_EQ(app.m_bVersion4, c.m_bVersion4);
    // A refused database leaves no path behind; the home starts with nothing open, so the expected
    // value is empty.
    EXPECT_EQ(app.m_strDbPath, c.m_bOpen ? strPath : "");
    EXPECT_EQ(app.Caption(), "Kestrova  File: " + std::string(c.m_bOpen ? strPath : ""));
    if (c.m_pszMessage == nullptr) {
        // The streamed text is only evaluated when the check fails, i.e. when there is at least
        // one message, so index 0 exists then.
        EXPECT_TRUE(m_ui.m_messages.empty()) << m_ui.m_messages[0].m_strText;
    } else {
        ASSERT_EQ(m_ui.m_messages.size(), 1u);
        EXPECT_EQ(m_ui.m_messages[0].m_strText, c.m_pszMessage);
        EXPECT_EQ(m_ui.m_messages[0].m_strCaption, "Kestrova");
        EXPECT_EQ(m_ui.m_messages[0].m_icon, c.m_icon);
    }
    // Only a database that stays open is remembered.
    EXPECT_EQ(IniFile::ReadString(app.SettingsPath(), "LOKAL", "DBNAME"), c.m_bOpen ? strPath : "");
}

// The last argument names each instance after the file without its extension, e.g. "noversion.db"
// becomes "noversion".
INSTANTIATE_TEST_SUITE_P(
    Versions, OpenDatabaseVersionTest,
    ::testing::Values(
        VersionCase{"v4.db", true, true, nullptr, Icon::None},
        VersionCase{"v3.db", true, false, "Older version of database. Not all reports are available.", Icon::Stop},
        VersionCase{"v5.db", false, false, "Error - VERSION!", Icon::Stop},
        VersionCase{"lower.db", false, false, "Error - VERSION!", Icon::Stop},
        VersionCase{"noversion.db", false, false, "Error - VERSION!", Icon::Stop},
        VersionCase{"other.db", false, false, "Only Quarnel database V4 allowed.", Icon::None}),
    [](const auto& info) { return std::string(info.param.m_pszFile).substr(0, std::string(info.param.m_pszFile).find('.')); });

// A missing file gives one message containing "does not exist", and the inventory that was open,
// its year and the remembered DBNAME all stay as they were.
TEST_F(KestrovaAppTest, MissingFileIsReportedOnceAndKeepsTheOpenInventory)
{
    KestrovaApp app(m_ui);
    ASSERT_TRUE(app.InitInstance(m_home.Path()));
    ASSERT_TRUE(app.OpenDatabase(m_home.File("v4.db")));
    EXPECT_FALSE(app.OpenDatabase(m_home.File("gone.db")));
    EXPECT_TRUE(app.theInventoryDb.IsOpen());
    EXPECT_EQ(app.m_strCY, "2024");
    EXPECT_EQ(app.Caption(), "Kestrova  File: " + m_home.File("v4.db"));
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_NE(m_ui.m_messages[0].m_strText.find("does not exist"), std::string::npos);
    EXPECT_EQ(IniFile::ReadString(app.SettingsPath(), "LOKAL", "DBNAME"), m_home.File("v4.db"));
}

TEST_F(KestrovaAppTest, AFileThatIsNoInventoryIsNamedAsSuchAndTheOpenInventoryStays)
{
    // An empty file, a text file, a folder and a named pipe, each placed where a database is
    // expected.
    WriteFile(m_home.File("empty.db"), "");
    WriteFile(m_home.File("notes.txt"), "a list of things to do, not a database\n");
    std::filesystem::create_directory(m_home.File("folder.db"));
    // mkfifo returns 0 on success; the FIFO is permission 0600 in the temporary home.
    ASSERT_EQ(mkfifo(m_home.File("pipe.db").c_str(), 0600), 0);
    const auto NotAnInventory = [&](const char* pszName, const char* pszReason) {
        return "\"" + m_home.File(pszName) + "\" is not a Kestrova inventory database (" + pszReason + ").";
    };
    const auto CannotOpen = [&](const char* pszName, const char* pszReason) {
        // The path appears twice: once as the database asked for, once in the explanation of what
        // kind of entry it is.
        return "Cannot open the database \"" + m_home.File(pszName) + "\": \"" + m_home.File(pszName) + "\" is " + pszReason
               + ", not a file.";
    };
    struct Case {
        const char* m_pszName;
        std::string m_strMessage;
    };
    const Case cases[] = {
        {"empty.db", NotAnInventory("empty.db", "the file is empty")},
        {"notes.txt", NotAnInventory("notes.txt", "it is neither a SQLite nor an Access database")},
        {"folder.db", CannotOpen("folder.db", "a folder")},
        // Opened as a database, a FIFO would block until some program writes into it.
        {"pipe.db", CannotOpen("pipe.db", "a FIFO (a named pipe)")},
        // A database without table Strings keeps the program's own words.
        {"other.db", "Only Quarnel database V4 allowed."},
        {"v5.db", "Error - VERSION!"},
    };
    KestrovaApp app(m_ui);
    ASSERT_TRUE(app.InitInstance(m_home.Path()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        // Messages are cleared and v4.db is reopened for each case, so each case is checked on its
        // own against a freshly opened inventory.
        m_ui.m_messages.clear();
        ASSERT_TRUE(app.OpenDatabase(m_home.File("v4.db")));
        // Per the FIFO case above, an open could block, so the call is made through ReturnsInTime
        // and must still end with a refusal.
        EXPECT_FALSE(ReturnsInTime([&] { return app.OpenDatabase(m_home.File(c.m_pszName)); }));
        EXPECT_EQ(Texts(), std::vector<std::string>{c.m_strMessage});
        // The inventory open before is still open and read, with its title and year.
        EXPECT_TRUE(app.theInventoryDb.IsOpen());
        EXPECT_EQ(app.m_strDbPath, m_home.File("v4.db"));
        EXPECT_EQ(app.m_strCY, "2024");
        EXPECT_TRUE(app.m_bVersion4);
        // Reads "CY" straight from the open database, so this checks the connection itself and not
        // only the cached m_strCY.
        EXPECT_EQ(ReadInventoryString(app.theInventoryDb, "CY"), "2024");
    }
}

TEST_F(KestrovaAppTest, InventoryYearComesFromEachDatabase)
{
    KestrovaApp app(m_ui);
    ASSERT_TRUE(app.InitInstance(m_home.Path()));
    ASSERT_TRUE(app.OpenDatabase(m_home.File("v4.db")));
    EXPECT_EQ(app.m_strCY, "2024");
    ASSERT_TRUE(app.OpenDatabase(m_home.File("v3.db")));
    EXPECT_EQ(app.m_strCY, "2003");
    // No "CY" row: no year, never the year of the database open before.
    ASSERT_TRUE(app.OpenDatabase(m_home.File("noyear.db")));
    EXPECT_EQ(app.m_strCY, "----");
    app.OnCloseDatabase();
    EXPECT_EQ(app.m_strCY, "----");
}

TEST_F(KestrovaAppTest, RestartAfterCloseReopensTheRememberedDatabase)
{
    {
        KestrovaApp app(m_ui);
        ASSERT_TRUE(app.InitInstance(m_home.Path()));
        ASSERT_TRUE(app.OpenDatabase(m_home.File("v3.db")));
        // Closing does not clear the remembered DBNAME; the second app below reopens v3.db from
        // the settings file.
        app.OnCloseDatabase();
        EXPECT_FALSE(app.theInventoryDb.IsOpen());
        EXPECT_EQ(app.Caption(), "Kestrova  File: ");
    }
    m_ui.Clear();
    KestrovaApp app(m_ui);
    ASSERT_TRUE(app.InitInstance(m_home.Path()));
    EXPECT_TRUE(app.theInventoryDb.IsOpen());
    EXPECT_EQ(app.m_strDbPath, m_home.File("v3.db"));
    EXPECT_EQ(app.m_strCY, "2003");
    EXPECT_FALSE(app.m_bVersion4);
    // The older-version warning is only shown for an open the user asks for, not for the reopen at
    // start-up.
    EXPECT_TRUE(m_ui.m_messages.empty()) << "no older-version message at start-up";
    EXPECT_EQ(app.Caption(), "Kestrova  File: " + m_home.File("v3.db"));
}

TEST_F(KestrovaAppTest, RememberedDatabaseThatIsGoneStartsSilentlyWithNone)
{
    // Names a file that does not exist; start-up then shows nothing and opens nothing.
    IniFile::WriteString(m_home.File("kestrova.ini"), "LOKAL", "DBNAME", m_home.File("gone.db"));
    KestrovaApp app(m_ui);
    ASSERT_TRUE(app.InitInstance(m_home.Path()));
    EXPECT_FALSE(app.theInventoryDb.IsOpen());
    EXPECT_EQ(app.Caption(), "Kestrova  File: ");
    EXPECT_TRUE(m_ui.m_messages.empty());
}

TEST_F(KestrovaAppTest, RememberedDatabaseOfWrongKindAtStartup)
{
    struct Case {
        const char* m_pszFile;
        const char* m_pszMessage;
        Icon m_icon;
    };
    // At start-up a database without table Strings shows the raw SQLite error with an exclamation
    // icon, unlike the interactive open, which shows the program's own refusal text.
    for (const Case& c : {Case{"v5.db", "Error - VERSION!", Icon::Stop},
                          Case{"other.db", "no such table: Strings", Icon::Exclamation}}) {
        m_ui.Clear();
        IniFile::WriteString(m_home.File("kestrova.ini"), "LOKAL", "DBNAME", m_home.File(c.m_pszFile));
        KestrovaApp app(m_ui);
        ASSERT_TRUE(app.InitInstance(m_home.Path()));
        EXPECT_FALSE(app.theInventoryDb.IsOpen());
        // A refused remembered database leaves m_strDbPath empty even though DBNAME still names
        // it.
        EXPECT_EQ(app.m_strDbPath, "");
        ASSERT_EQ(m_ui.m_messages.size(), 1u) << c.m_pszFile;
        EXPECT_EQ(m_ui.m_messages[0].m_strText, c.m_pszMessage);
        EXPECT_EQ(m_ui.m_messages[0].m_icon, c.m_icon);
    }
}

TEST_F(KestrovaAppTest, CancelInTheFileDialogChangesNothing)
{
    KestrovaApp app(m_ui);
    ASSERT_TRUE(app.InitInstance(m_home.Path()));
    ASSERT_TRUE(app.OpenDatabase(m_home.File("v4.db")));
    // std::nullopt in the queue answers the next file dialog as cancelled; each OnOpenDatabase
    // takes one entry.
    m_ui.m_fileChoices.push_back(std::nullopt);
    app.OnOpenDatabase();
    EXPECT_TRUE(app.theInventoryDb.IsOpen());
    EXPECT_EQ(app.m_strDbPath, m_home.File("v4.db"));

    m_ui.m_fileChoices.push_back(m_home.File("v3.db"));
    app.OnOpenDatabase();
    EXPECT_EQ(app.m_strDbPath, m_home.File("v3.db"));
}

TEST_F(KestrovaAppTest, StateChangesAreAnnounced)
{
    KestrovaApp app(m_ui);
    int nChanges = 0;
    // Only growth of the count is checked, not an exact number of notifications per action.
    app.m_onStateChanged = [&] { ++nChanges; };
    ASSERT_TRUE(app.InitInstance(m_home.Path()));
    const int nAtStart = nChanges;
    app.OpenDatabase(m_home.File("v4.db"));
    EXPECT_GT(nChanges, nAtStart);
    const int nOpened = nChanges;
    app.OnCloseDatabase();
    EXPECT_GT(nChanges, nOpened);
}

TEST_F(KestrovaAppTest, EnablingRules)
{
    KestrovaApp app(m_ui);
    ASSERT_TRUE(app.InitInstance(m_home.Path()));
    struct Expect {
        int m_nId;
        // The second argument of IsCommandEnabled tells whether a form is open; the V4Form column
        // is only checked with the V4 database.
        bool m_bNone, m_bV4, m_bV3, m_bV4Form;  // no database, V4, V3, V4 with a form open
    };
    const Expect table[] = {
        {ID_FILE_OPEN_DATABASE, true, true, true, false},
        {ID_FILE_IMPORT_AUX, true, true, true, false},
        {ID_FILE_CLOSE_DATABASE, false, true, true, false},
        {ID_FILE_COMPACT_DATABASE, false, true, true, false},
        {ID_REPORT_EMISSIONS, false, true, true, true},
        {ID_REPORT_FUELS, false, true, true, true},
        {ID_REPORT_XML, false, true, true, true},
        {ID_REPORT_NFR, false, true, true, true},
        {ID_REPORT_IPPC, false, true, false, true},
        {ID_REPORT_LCP, false, true, false, true},
        {ID_REPORT_NACE, false, true, false, true},
        {ID_ROOT_SNAP_LINK, true, true, true, true},
        {ID_VIEW_LOG_FILE, true, true, true, true},
    };
    for (const auto& e : table)
        EXPECT_EQ(app.IsCommandEnabled(e.m_nId, false), e.m_bNone) << e.m_nId;
    ASSERT_TRUE(app.OpenDatabase(m_home.File("v4.db")));
    for (const auto& e : table) {
        EXPECT_EQ(app.IsCommandEnabled(e.m_nId, false), e.m_bV4) << e.m_nId;
        EXPECT_EQ(app.IsCommandEnabled(e.m_nId, true), e.m_bV4Form) << e.m_nId;
    }
    ASSERT_TRUE(app.OpenDatabase(m_home.File("v3.db")));
    for (const auto& e : table)
        EXPECT_EQ(app.IsCommandEnabled(e.m_nId, false), e.m_bV3) << e.m_nId;
}

}  // namespace

namespace {

// The folder a file dialog starts in is chosen in this order: the last inventory's folder,
// remembered across restarts, then a "demo" folder in the home, then the home itself.
TEST_F(KestrovaAppTest, OpenDatabaseStartsInTheFolderOfTheLastInventory)
{
    namespace fs = std::filesystem;
    KestrovaApp app(m_ui);
    ASSERT_TRUE(app.InitInstance(m_home.Path()));
    // Nothing opened yet and no demo folder: the program home.
    m_ui.m_fileChoices.push_back(std::nullopt);
    app.OnOpenDatabase();
    EXPECT_EQ(m_ui.FileDialogFolder(), m_home.Path());
    // With a demo folder in the home: there.
    fs::create_directory(m_home.File("demo"));
    m_ui.m_fileChoices.push_back(std::nullopt);
    app.OnOpenDatabase();
    EXPECT_EQ(m_ui.FileDialogFolder(), m_home.File("demo"));
    // After an inventory of another folder was opened, that folder, also after a restart.
    fs::create_directory(m_home.File("country"));
    fs::copy_file(m_home.File("v4.db"), m_home.File("country/v4.db"));
    ASSERT_TRUE(app.OpenDatabase(m_home.File("country/v4.db")));
    app.OnCloseDatabase();
    m_ui.m_fileChoices.push_back(std::nullopt);
    app.OnOpenDatabase();
    EXPECT_EQ(m_ui.FileDialogFolder(), m_home.File("country"));
    KestrovaApp restarted(m_ui);
    ASSERT_TRUE(restarted.InitInstance(m_home.Path()));
    // The restarted app reopens country/v4.db from the settings file, so it is closed first so
    // that the dialog's folder can only come from what was remembered.
    restarted.OnCloseDatabase();
    m_ui.m_fileChoices.push_back(std::nullopt);
    restarted.OnOpenDatabase();
    EXPECT_EQ(m_ui.FileDialogFolder(), m_home.File("country"));
}

}  // namespace

namespace {

TEST_F(KestrovaAppTest, GwpSetComesFromTheSettingsFileAndAChoiceIsKept)
{
    struct Case {
        const char* m_pszIni;  // the GWP key's value; null: no key
        GwpSet m_expected;
        bool m_bMessage;       // a word the program does not know is said
    };
    // Keys are matched without regard to case ("AR4" gives Ar4); an unknown word falls back to the
    // inventory's own set and is reported once.
    for (const Case& c : {Case{nullptr, GwpSet::Inventory, false}, Case{"ar5", GwpSet::Ar5, false},
                          Case{"AR4", GwpSet::Ar4, false}, Case{"inventory", GwpSet::Inventory, false},
                          Case{"sar", GwpSet::Inventory, true}}) {
        m_ui.Clear();
        // Each case starts without a settings file, so an earlier case's GWP key cannot leak into
        // the next one.
        std::filesystem::remove(m_home.File("kestrova.ini"));
        if (c.m_pszIni != nullptr)
            IniFile::WriteString(m_home.File("kestrova.ini"), "LOKAL", "GWP", c.m_pszIni);
        KestrovaApp app(m_ui);
        ASSERT_TRUE(app.InitInstance(m_home.Path()));
        EXPECT_EQ(app.GwpSetInUse(), c.m_expected) << (c.m_pszIni ? c.m_pszIni : "(none)");
        ASSERT_EQ(m_ui.m_messages.size(), c.m_bMessage ? 1u : 0u);
        if (c.m_bMessage) {
            EXPECT_EQ(m_ui.m_messages[0].m_strText,
                      "The settings file " + m_home.File("kestrova.ini") +
                          " names the GWP set \"sar\" (key GWP), which is not inventory, ar5 or ar4. CO2 equivalents "
                          "use the inventory's own GWPs (pollutants.pol_Ceq).");
            EXPECT_EQ(m_ui.m_messages[0].m_icon, Icon::Exclamation);
        }
    }

    // A choice to remember is written beside the remembered database; one that is not stays in memory.
    KestrovaApp app(m_ui);
    ASSERT_TRUE(app.InitInstance(m_home.Path()));
    // The last loop case left "sar" in the settings file, so finding "sar" still there proves that
    // a choice with false is not written.
    ASSERT_TRUE(app.SetGwpSet(GwpSet::Ar4, false));
    EXPECT_EQ(app.GwpSetInUse(), GwpSet::Ar4);
    EXPECT_EQ(IniFile::ReadString(app.SettingsPath(), "LOKAL", "GWP"), "sar");
    // With true the choice is written to the same settings file, and the next InitInstance reads
    // it back as Ar5.
    ASSERT_TRUE(app.SetGwpSet(GwpSet::Ar5, true));
    EXPECT_EQ(IniFile::ReadString(app.SettingsPath(), "LOKAL", "GWP"), "ar5");
    KestrovaApp again(m_ui);
    ASSERT_TRUE(again.InitInstance(m_home.Path()));
    EXPECT_EQ(again.GwpSetInUse(), GwpSet::Ar5);
    // The command is refused while a form is open: an open form keeps the GWPs it calculates with.
    EXPECT_TRUE(again.IsCommandEnabled(ID_ROOT_GWP_SET, false));
    EXPECT_FALSE(again.IsCommandEnabled(ID_ROOT_GWP_SET, true));
}

}  // namespace
