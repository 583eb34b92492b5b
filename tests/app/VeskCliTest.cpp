/*
 * Runs the built command-line program, whose path comes from VESK_CLI_PATH, as a child process
 * through a shell, with --home pointing at the shipped home KESTROVA_HOME_DIR, and checks its exit
 * status, standard output and standard error. Exit status 0 means success, also for a version-3
 * inventory whose warning goes to standard error; 1 means the file or home was refused; 2 means a
 * usage error. One test first converts the version-3 demo with the program at RAVELIN_PATH and
 * then reads the result.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

const std::string kCli = VESK_CLI_PATH;
const std::string kHome = KESTROVA_HOME_DIR;

CommandResult Cli(const std::string& strArguments)
{
    // Paths are shell-quoted because RunCommand hands the whole line to a shell.
    return RunCommand(ShellQuote(kCli) + " --home " + ShellQuote(kHome) + " " + strArguments);
}

TEST(VeskCli, InfoOnTheDemoInventories)
{
    const std::string strV4 = kHome + "/demo/demo_inventory_v4.db";
    auto v4 = Cli("info --inventory " + ShellQuote(strV4));
    EXPECT_EQ(v4.m_nStatus, 0) << v4.m_strErr;
    EXPECT_EQ(v4.m_strOut, "Path: " + strV4 + "\nVersion: DATABASE-V-4\nCY: 2024\nVersion 4: yes\n");
    EXPECT_EQ(v4.m_strErr, "");

    const std::string strV3 = kHome + "/demo/demo_inventory_v3.db";
    auto v3 = Cli("info --inventory " + ShellQuote(strV3));
    EXPECT_EQ(v3.m_nStatus, 0) << v3.m_strErr;
    EXPECT_NE(v3.m_strOut.find("Version: DATABASE-V-3\n"), std::string::npos);
    EXPECT_NE(v3.m_strOut.find("Version 4: no\n"), std::string::npos);
    // The version-3 warning goes to standard error prefixed with "Kestrova: " while the exit
    // status stays 0.
    EXPECT_EQ(v3.m_strErr, "Kestrova: Older version of database. Not all reports are available.\n");
}

TEST(VeskCli, InfoRefusesWhatIsNotAnInventory)
{
    // The auxiliary database has no table Strings and gets the same refusal as in the application.
    auto aux = Cli("info --inventory " + ShellQuote(kHome + "/Kestrova_III.db"));
    EXPECT_EQ(aux.m_nStatus, 1);
    EXPECT_EQ(aux.m_strOut, "");
    EXPECT_EQ(aux.m_strErr, "Kestrova: Only Quarnel database V4 allowed.\n");

    auto missing = Cli("info --inventory /nonexistent/inventory.db");
    EXPECT_EQ(missing.m_nStatus, 1);
    EXPECT_NE(missing.m_strErr.find("does not exist"), std::string::npos) << missing.m_strErr;
}

TEST(VeskCli, DemoVersion3UpgradedByRavelinOpensAsVersion4)
{
    TempDir dir;
    const std::string strTarget = dir.File("upgraded.db");
    auto upgrade = RunCommand(ShellQuote(RAVELIN_PATH) + " --convert " + ShellQuote(kHome + "/demo/demo_inventory_v3.db")
                              + " " + ShellQuote(strTarget));
    ASSERT_EQ(upgrade.m_nStatus, 0) << upgrade.m_strErr;
    EXPECT_EQ(upgrade.m_strErr, "Ravelin: Conversion was successfull.\n");
    auto info = Cli("info --inventory " + ShellQuote(strTarget));
    EXPECT_EQ(info.m_nStatus, 0) << info.m_strErr;
    EXPECT_NE(info.m_strOut.find("Version 4: yes\n"), std::string::npos) << info.m_strOut;
    EXPECT_EQ(info.m_strErr, "");

    // Converting the already converted file is refused with status 1, since it is no longer
    // version 3.
    auto again = RunCommand(ShellQuote(RAVELIN_PATH) + " --convert " + ShellQuote(strTarget) + " "
                            + ShellQuote(dir.File("twice.db")));
    EXPECT_EQ(again.m_nStatus, 1);
    EXPECT_EQ(again.m_strErr, "Ravelin: Only database version 3 can be converted.\n");
}

TEST(VeskCli, UsageErrors)
{
    // "info" without --inventory and an unknown command both end with status 2.
    EXPECT_EQ(Cli("info").m_nStatus, 2);
    EXPECT_EQ(Cli("frobnicate").m_nStatus, 2);
    auto help = Cli("--help");
    EXPECT_EQ(help.m_nStatus, 0);
    EXPECT_NE(help.m_strOut.find("info"), std::string::npos);
    EXPECT_NE(help.m_strOut.find("\nProgram home in use: " + kHome + " (from --home)\n"), std::string::npos)
        << help.m_strOut;
    auto version = Cli("--version");
    EXPECT_EQ(version.m_nStatus, 0);
    EXPECT_EQ(version.m_strOut, "vesk-cli 1.0\n");
    EXPECT_EQ(version.m_strErr, "");

    TempDir empty;
    // An empty folder as home lacks the auxiliary database, so even a usage-valid command ends
    // with status 1 and names that file.
    auto noAux = RunCommand(ShellQuote(kCli) + " --home " + ShellQuote(empty.Path()) + " info --inventory x.db");
    EXPECT_EQ(noAux.m_nStatus, 1);
    EXPECT_NE(noAux.m_strErr.find("Kestrova_III.db"), std::string::npos) << noAux.m_strErr;
}

}  // namespace
