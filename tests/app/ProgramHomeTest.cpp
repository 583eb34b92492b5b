/*
 * Tests how ResolveProgramHome picks a program home and how PrepareProgramHome fills it, using a
 * fake installation in a temporary folder and an environment given as a lookup function instead of
 * the process environment. ResolveProgramHome only computes the home folder, the settings path,
 * the folder of shipped files and where the choice came from. PrepareProgramHome then creates the
 * folders and copies shipped files without overwriting the user's own. KestrovaApp::InitInstance
 * takes the resolved home, reports a preparation error as a stop message, and places the log, the
 * manual lookup and the settings file accordingly.
 */
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "KestrovaApp.h"
#include "ProgramHome.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// A fake installation inside a temporary folder: <root>/usr/bin (executables only) and
// <root>/usr/share/kestrova with the shipped files, plus a user's home folder.
class ProgramHomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(Bin());
        fs::create_directories(Shipped() + "/reportdir");
        fs::create_directories(Shipped() + "/ExcelDir");
        fs::create_directories(Shipped() + "/demo");
        fs::create_directories(User());
        CreateDatabase(Shipped() + "/Kestrova_III.db", SchemaSql("auxiliary.sql"));
        WriteFile(Shipped() + "/reportdir/LCPA.mrp", "shipped LCPA");
        WriteFile(Shipped() + "/reportdir/NACE.mrp", "shipped NACE");
        WriteFile(Shipped() + "/ExcelDir/NFRsheets.xlsx", "shipped workbook");
        WriteFile(Shipped() + "/Kestrova_III_man.html", "shipped manual");
        WriteFile(Shipped() + "/demo/demo_inventory_v4.db", "demo");
    }

    std::string Bin() const { return m_root.Path() + "/usr/bin"; }
    std::string Shipped() const { return m_root.Path() + "/usr/share/kestrova"; }
    std::string User() const { return m_root.Path() + "/home/user"; }

    // The environment of a user's session: HOME plus the given variables.
    EnvironmentLookup Environment(std::map<std::string, std::string> variables = {}) const
    {
        // emplace does not replace an existing key, so a caller-given HOME would be kept.
        variables.emplace("HOME", User());
        // The map is captured by value, so the returned lookup stays valid after this function
        // returns.
        return [variables](const std::string& strName) -> std::optional<std::string> {
            if (auto found = variables.find(strName); found != variables.end())
                return found->second;
            return std::nullopt;
        };
    }

    // Every file under a folder with its content.
    static std::map<std::string, std::string> Tree(const std::string& strDir)
    {
        std::map<std::string, std::string> files;
        // Only regular files are collected, under paths relative to the folder, so empty folders
        // do not show up in the map.
        for (const auto& entry : fs::recursive_directory_iterator(strDir))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), strDir).string()] = ReadFile(entry.path().string());
        return files;
    }

    TempDir m_root;
};

TEST_F(ProgramHomeTest, ChoiceOfTheHome)
{
    const std::string strLocal = m_root.Path() + "/local";
    fs::create_directories(strLocal);
    CreateDatabase(strLocal + "/Kestrova_III.db", SchemaSql("auxiliary.sql"));
    const std::string strBare = m_root.Path() + "/bare";
    fs::create_directories(strBare);

    struct Case {
        const char* pszName;
        std::optional<std::string> strOption;
        std::map<std::string, std::string> environment;
        std::string strExeDir;
        HomeSource source;
        std::string strDir;
        std::string strSettings;
        std::string strShipped;
    };
    const std::string strUserData = User() + "/.local/share/kestrova";
    const std::string strUserIni = User() + "/.config/kestrova/kestrova.ini";
    const Case cases[] = {
        {"--home wins over everything", strLocal + "/", {{"KESTROVA_HOME", strBare}}, Bin(), HomeSource::Option,
         strLocal, strLocal + "/kestrova.ini", strLocal},
        {"KESTROVA_HOME before the executable", std::nullopt, {{"KESTROVA_HOME", strLocal}}, Bin(),
         HomeSource::Environment, strLocal, strLocal + "/kestrova.ini", strLocal},
        {"empty --home and KESTROVA_HOME count as not given", std::string(), {{"KESTROVA_HOME", ""}}, strLocal,
         HomeSource::Executable, strLocal, strLocal + "/kestrova.ini", strLocal},
        {"a folder with the auxiliary database is its own home", std::nullopt, {}, strLocal, HomeSource::Executable,
         strLocal, strLocal + "/kestrova.ini", strLocal},
        {"installed: the user's data folder", std::nullopt, {}, Bin(), HomeSource::User, strUserData, strUserIni,
         Shipped()},
        {"installed with XDG folders", std::nullopt, {{"XDG_DATA_HOME", "/data/u"}, {"XDG_CONFIG_HOME", "/conf/u/"}},
         Bin(), HomeSource::User, "/data/u/kestrova", "/conf/u/kestrova/kestrova.ini", Shipped()},
        {"relative XDG folders are ignored", std::nullopt, {{"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "conf"}},
         Bin(), HomeSource::User, strUserData, strUserIni, Shipped()},
        {"nothing shipped anywhere: the executable's folder", std::nullopt, {}, strBare, HomeSource::Executable,
         strBare, strBare + "/kestrova.ini", strBare},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const ProgramHome home = ResolveProgramHome(c.strOption, c.strExeDir, Environment(c.environment));
        EXPECT_EQ(home.m_source, c.source);
        EXPECT_EQ(home.m_strDir, c.strDir);
        EXPECT_EQ(home.m_strSettingsPath, c.strSettings);
        EXPECT_EQ(home.m_strShippedDir, c.strShipped);
    }
    // Resolving creates nothing.
    EXPECT_FALSE(fs::exists(User() + "/.local"));
}

TEST_F(ProgramHomeTest, FirstStartCopiesTheShippedFilesAndKeepsTheUsersOwn)
{
    const ProgramHome home = ResolveProgramHome(std::nullopt, Bin(), Environment());
    ASSERT_EQ(home.m_source, HomeSource::User);
    const auto shippedBefore = Tree(Shipped());

    // A user who already adapted one template keeps it.
    fs::create_directories(home.m_strDir + "/reportdir");
    WriteFile(home.m_strDir + "/reportdir/LCPA.mrp", "my LCPA");

    std::string strError;
    ASSERT_TRUE(PrepareProgramHome(home, strError)) << strError;
    // The manual and the demo folder are not copied; the manual is read from the shipped folder,
    // as shown in the installed-program test below.
    const std::map<std::string, std::string> expected = {
        {"Kestrova_III.db", ReadFile(Shipped() + "/Kestrova_III.db")},
        {"reportdir/LCPA.mrp", "my LCPA"},
        {"reportdir/NACE.mrp", "shipped NACE"},
        {"ExcelDir/NFRsheets.xlsx", "shipped workbook"},
    };
    EXPECT_EQ(Tree(home.m_strDir), expected);
    // The settings folder is created as well, although no settings file is written yet.
    EXPECT_TRUE(fs::is_directory(User() + "/.config/kestrova"));

    // A later start replaces nothing the user changed and brings back what was deleted.
    WriteFile(home.m_strDir + "/reportdir/NACE.mrp", "my NACE");
    fs::remove(home.m_strDir + "/ExcelDir/NFRsheets.xlsx");
    ASSERT_TRUE(PrepareProgramHome(home, strError)) << strError;
    EXPECT_EQ(ReadFile(home.m_strDir + "/reportdir/NACE.mrp"), "my NACE");
    EXPECT_EQ(ReadFile(home.m_strDir + "/ExcelDir/NFRsheets.xlsx"), "shipped workbook");
    // Preparing never writes into the shipped folder.
    EXPECT_EQ(Tree(Shipped()), shippedBefore);
}

TEST_F(ProgramHomeTest, HomeThatCannotBeMadeIsReported)
{
    // The data folder's place is taken by a file.
    WriteFile(User() + "/blocked", "");
    const ProgramHome home = ResolveProgramHome(std::nullopt, Bin(), Environment({{"XDG_DATA_HOME", User() + "/blocked"}}));
    std::string strError;
    EXPECT_FALSE(PrepareProgramHome(home, strError));
    // rfind(prefix, 0) == 0 is a starts-with test; the text after the colon is the system's error
    // text and is not fixed here.
    EXPECT_EQ(strError.rfind("Cannot create the program folder " + User() + "/blocked/kestrova: ", 0), 0u) << strError;

    // A file where a template folder belongs stops the start as well.
    const ProgramHome other = ResolveProgramHome(std::nullopt, Bin(), Environment());
    fs::create_directories(other.m_strDir);
    WriteFile(other.m_strDir + "/reportdir", "");
    std::string strFolderError;
    EXPECT_FALSE(PrepareProgramHome(other, strFolderError));
    EXPECT_EQ(strFolderError.rfind("Cannot create " + other.m_strDir + "/reportdir: ", 0), 0u) << strFolderError;

    ScriptedInteraction ui;
    KestrovaApp app(ui);
    // This is the first, blocked home; InitInstance shows PrepareProgramHome's error text
    // unchanged with a stop icon and refuses to start.
    EXPECT_FALSE(app.InitInstance(home));
    ASSERT_EQ(ui.m_messages.size(), 1u);
    EXPECT_EQ(ui.m_messages[0].m_strText, strError);
    EXPECT_EQ(ui.m_messages[0].m_icon, UserInteraction::Icon::Stop);
}

TEST_F(ProgramHomeTest, InstalledProgramWorksInTheUsersHome)
{
    const ProgramHome home = ResolveProgramHome(std::nullopt, Bin(), Environment());
    const std::string strInventory = m_root.File("inventory.db");
    CreateDatabase(strInventory, InventorySchemaSql(4) + "INSERT INTO Strings VALUES ('VR', 'DATABASE-V-4');");

    ScriptedInteraction ui;
    {
        KestrovaApp app(ui);
        ASSERT_TRUE(app.InitInstance(home));
        EXPECT_EQ(app.theProgramDir, User() + "/.local/share/kestrova");
        EXPECT_EQ(app.LogPath(), User() + "/.local/share/kestrova/Kestrova.log");
        // The manual is read where it was installed.
        EXPECT_EQ(app.ManualPath(), Shipped() + "/Kestrova_III_man.html");
        ASSERT_TRUE(app.OpenDatabase(strInventory));
    }
    // The opened database is remembered in the user's settings file, and the next start reopens it.
    EXPECT_TRUE(fs::exists(User() + "/.config/kestrova/kestrova.ini"));
    // The settings file lives only in the user's config folder, never beside the shipped files or
    // in the data folder.
    EXPECT_FALSE(fs::exists(Shipped() + "/kestrova.ini"));
    EXPECT_FALSE(fs::exists(User() + "/.local/share/kestrova/kestrova.ini"));
    KestrovaApp again(ui);
    ASSERT_TRUE(again.InitInstance(home));
    EXPECT_EQ(again.m_strDbPath, strInventory);
    EXPECT_TRUE(ui.m_messages.empty());
}

}  // namespace
