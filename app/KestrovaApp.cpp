#include "KestrovaApp.h"

#include <filesystem>
#include <optional>

#include <unistd.h>

#include "AuxDatabaseImport.h"
#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "IniFile.h"
#include "JetImport.h"
#include "InventoryStrings.h"
#include "ProgramHome.h"
#include "RootDataChecks.h"
#include "CommandIds.h"
#include "UserInteraction.h"

namespace {

constexpr const char* kOnlyV4 = "Only Quarnel database V4 allowed.";
constexpr const char* kVersionError = "Error - VERSION!";
constexpr const char* kOlderVersion = "Older version of database. Not all reports are available.";

// Why a file chosen as the inventory is no database at all, as the sentence to show; none when
// it may be one (a file that cannot be read is left to the connection, which names the reason).
std::optional<std::string> NotAnInventory(const std::string& strPath)
{
    std::string strReason;
    switch (DatabaseFileKindOf(strPath)) {
    case DatabaseFileKind::Empty: strReason = "the file is empty"; break;
    case DatabaseFileKind::Other: strReason = "it is neither a SQLite nor an Access database"; break;
    default: return std::nullopt;
    }
    return "\"" + strPath + "\" is not a Kestrova inventory database (" + strReason + ").";
}

}  // namespace

KestrovaApp::KestrovaApp(UserInteraction& ui) : m_ui(ui) {}

KestrovaApp::~KestrovaApp()
{
    ExitInstance();
}

bool KestrovaApp::InitInstance(const std::string& strProgramDir)
{
    ProgramHome home;
    home.m_source = HomeSource::Option;
    home.m_strDir = strProgramDir;
    home.m_strSettingsPath = ::ProgramFile(strProgramDir, kSettingsFile);
    home.m_strShippedDir = strProgramDir;
    return InitInstance(home);
}

void KestrovaApp::SetHome(const ProgramHome& home)
{
    m_home = home;
    theProgramDir = home.m_strDir;
    const std::string strGwp = IniFile::ReadString(SettingsPath(), kSettingsSection, kGwpKey);
    const std::optional<GwpSet> gwp = strGwp.empty() ? GwpSet::Inventory : ParseGwpSet(strGwp);
    m_gwpSet = gwp.value_or(GwpSet::Inventory);
    if (!gwp)
        m_ui.ShowMessage("The settings file " + SettingsPath() + " names the GWP set \"" + strGwp +
                             "\" (key GWP), which is not inventory, ar5 or ar4. CO2 equivalents use " +
                             GwpSetDescription(GwpSet::Inventory) + ".",
                         UserInteraction::Icon::Exclamation);
    m_templateGuards.clear();
    const std::pair<const char*, const char*> folders[] = {{"reportdir", "the report template"},
                                                           {"ExcelDir", "the workbook template"}};
    for (const auto& [pszFolder, pszRole] : folders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(ProgramFile(pszFolder), error))
            if (entry.is_regular_file(error))
                m_templateGuards.emplace_back(entry.path().string(), pszRole);
    }
}

std::string KestrovaApp::ManualPath() const
{
    const std::string strOwn = ProgramFile(kManualFile);
    if (std::filesystem::exists(strOwn) || m_home.m_strShippedDir.empty())
        return strOwn;
    return ::ProgramFile(m_home.m_strShippedDir, kManualFile);
}

bool KestrovaApp::InitInstance(const ProgramHome& home)
{
    SetHome(home);
    if (std::string strError; !PrepareProgramHome(home, strError)) {
        m_ui.ShowMessage(strError, UserInteraction::Icon::Stop);
        return false;
    }
    m_strProductName = "Kestrova";
    m_strCY = kNoYear;
    if (!OpenAuxDatabase())
        return false;
    OpenRememberedDatabase();
    NotifyStateChanged();
    return true;
}

bool KestrovaApp::OpenAuxDatabase()
{
    const std::string strAux = ProgramFile(kAuxDbFile);
    const std::string strMdb = ProgramFile(kAuxMdbFile);
    std::error_code ec;
    if (!std::filesystem::exists(strAux, ec) && std::filesystem::is_regular_file(strMdb, ec)) {
        const std::string strQuestion = "The program folder has no auxiliary database " + std::string(kAuxDbFile)
                                        + ", but it has " + kAuxMdbFile + ", root data in Access format.\n"
                                        + "Import it into " + kAuxDbFile + " now?";
        if (m_ui.AskYesNo(strQuestion, theApplicationTitle, UserInteraction::Icon::Question))
            ImportAuxDatabase(strMdb, false);
    }
    // Reading needs no write access: a file the user may not write is opened for reading, and
    // the root-data editors then say so.
    const bool bReadOnly = m_bAuxReadOnly || access(strAux.c_str(), W_OK) != 0;
    if (!theAuxDb.Open(strAux, m_ui, bReadOnly ? CMDaoDatabase::OpenMode::ReadOnly : CMDaoDatabase::OpenMode::ReadWrite))
        return false;
    theAuxDb.SetRole("the auxiliary database");
    return true;
}

void KestrovaApp::OnImportAuxDatabase()
{
    const auto path = m_ui.ChooseOpenFile("Import root data", "Access Files (*.mdb)|*.mdb|All Files (*.*)|*.*||", "mdb");
    if (path)
        ImportAuxDatabase(*path, true);
}

bool KestrovaApp::ImportAuxDatabase(const std::string& strMdbPath, bool bReopen)
{
    // The program's own connection lets go of the file while it is replaced: a connection kept
    // open would go on reading the old file, and its lock would count as another user's. It is
    // opened again afterwards, on the new file or, after a failure, on the old one.
    const bool bWasOpen = theAuxDb.IsOpen();
    theAuxDb.Close();
    AuxImportResult result;
    {
        CMWaitCursor wait(m_ui);
        // The root data read are checked as every job checks them before they replace the file.
        result = ::ImportAuxDatabase(strMdbPath, ProgramFile(kAuxDbFile), [&strMdbPath](sqlite3* pRootData) {
            std::string strProblems;
            for (const std::string& strProblem : CheckRootTables(pRootData, "the root data of \"" + strMdbPath + "\"",
                                                                 RootTablesOf(RootDataUse::AuxImport)))
                strProblems += "\n  " + strProblem;
            return strProblems.empty() ? strProblems : "the checks of root data found:" + strProblems;
        });
    }
    if (!result.m_bOk) {
        m_ui.ShowMessage(result.m_strMessage, UserInteraction::Icon::Exclamation);
        if (bWasOpen)
            OpenAuxDatabase();
        return false;
    }
    if ((bReopen || bWasOpen) && !OpenAuxDatabase())
        return false;
    if (bReopen)
        m_ui.ShowMessage(result.m_strMessage + " The program uses it from now on.", UserInteraction::Icon::Information);
    else
        m_ui.ShowMessage(result.m_strMessage, UserInteraction::Icon::Information);
    return true;
}

std::string KestrovaApp::LastSaveFolder(const std::string& strKind) const
{
    return IniFile::ReadString(SettingsPath(), kSaveFoldersSection, strKind);
}

void KestrovaApp::RememberSaveFolder(const std::string& strKind, const std::string& strFolder) const
{
    if (LastSaveFolder(strKind) != strFolder)
        IniFile::WriteString(SettingsPath(), kSaveFoldersSection, strKind, strFolder);
}

std::string KestrovaApp::ProgramFile(const std::string& strTail) const
{
    return ::ProgramFile(theProgramDir, strTail);
}

bool KestrovaApp::SetGwpSet(GwpSet gwp, bool bRemember)
{
    m_gwpSet = gwp;
    return !bRemember || IniFile::WriteString(SettingsPath(), kSettingsSection, kGwpKey, GwpSetWord(gwp));
}

bool KestrovaApp::OpenRememberedDatabase()
{
    const std::string strPath = IniFile::ReadString(SettingsPath(), kSettingsSection, kSettingsKey);
    if (strPath.empty())
        return false;
    std::string strError;
    // A remembered database that is gone or unreadable leaves the program without one, silently.
    if (!theInventoryDb.Open(strPath, strError, CMDaoDatabase::OpenMode::ReadOnly))
        return false;
    theInventoryDb.SetRole("the inventory database");
    m_strDbPath = strPath;

    InventoryHeader header;
    if (!ReadInventoryHeader(theInventoryDb, false, header)) {
        ResetOpenDatabaseState();
        return false;
    }
    SetOpenDatabaseState(header);
    return true;
}

void KestrovaApp::OnOpenDatabase()
{
    if (m_canChangeDatabase && !m_canChangeDatabase())
        return;
    m_ui.SetFileDialogFolder(OpenDialogFolder());
    const auto path = m_ui.ChooseOpenFile("Open database", "Data Files (*.db *.mdb)|*.db;*.mdb|All Files (*.*)|*.*||", "db");
    if (path)
        OpenDatabase(*path);
}

std::string KestrovaApp::OpenDialogFolder() const
{
    namespace fs = std::filesystem;
    std::string strLast = m_strDbPath;
    if (strLast.empty())
        strLast = IniFile::ReadString(SettingsPath(), kSettingsSection, kSettingsKey, "");
    std::error_code error;
    if (!strLast.empty()) {
        const fs::path folder = fs::path(strLast).parent_path();
        if (!folder.empty() && fs::is_directory(folder, error))
            return folder.string();
    }
    const fs::path demo = fs::path(ProgramFile("demo"));
    if (fs::is_directory(demo, error))
        return demo.string();
    return theProgramDir;
}

bool KestrovaApp::OpenDatabase(const std::string& strPath, bool bRemember)
{
    // The chosen file is looked at in a connection of its own: the database open so far stays
    // open, with its title and year, until the chosen one has proved to be an inventory.
    if (const auto strNotAnInventory = NotAnInventory(strPath)) {
        m_ui.ShowMessage(*strNotAnInventory, theApplicationTitle, UserInteraction::Icon::None);
        return false;
    }
    InventoryHeader header;
    {
        CMDaoDatabase candidate;
        if (!candidate.Open(strPath, m_ui, CMDaoDatabase::OpenMode::ReadOnly) ||
            !ReadInventoryHeader(candidate, true, header))
            return false;
    }
    if (!m_strDbPath.empty())
        theInventoryDb.Close();
    m_strDbPath = strPath;
    if (!theInventoryDb.Open(m_strDbPath, m_ui, CMDaoDatabase::OpenMode::ReadOnly)) {
        ResetOpenDatabaseState();  // the file went away between the two openings
        return false;
    }
    theInventoryDb.SetRole("the inventory database");
    SetOpenDatabaseState(header);
    // A settings file that cannot be written is not reported; only the next start-up notices.
    if (bRemember)
        IniFile::WriteString(SettingsPath(), kSettingsSection, kSettingsKey, m_strDbPath);
    return true;
}

bool KestrovaApp::ReadInventoryHeader(CMDaoDatabase& db, bool bChosenByUser, InventoryHeader& header)
{
    try {
        header.m_strVersion = ReadInventoryString(db, "VR").value_or("");
    } catch (const CMDaoException& e) {
        // A file the user chose without a readable Strings table is not an inventory at all.
        if (bChosenByUser)
            m_ui.ShowMessage(kOnlyV4, UserInteraction::Icon::None);
        else
            HandleDaoException(e, m_ui);
        return false;
    }
    if (header.m_strVersion != kVersion4 && header.m_strVersion != kVersion3) {
        m_ui.ShowMessage(kVersionError, UserInteraction::Icon::Stop);
        return false;
    }
    try {
        // A database without a "CY" row shows no year, never the year of the one open before.
        header.m_strCY = ReadInventoryString(db, "CY").value_or(kNoYear);
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
        return false;
    }
    // The older version is accepted silently at start-up; a user who chooses it is told.
    if (header.m_strVersion == kVersion3 && bChosenByUser)
        m_ui.ShowMessage(kOlderVersion, UserInteraction::Icon::Stop);
    return true;
}

void KestrovaApp::SetOpenDatabaseState(const InventoryHeader& header)
{
    m_strVersion = header.m_strVersion;
    m_bVersion4 = m_strVersion == kVersion4;
    m_strCY = header.m_strCY;
    NotifyStateChanged();
}

void KestrovaApp::OnCloseDatabase()
{
    if (m_canChangeDatabase && !m_canChangeDatabase())
        return;
    ResetOpenDatabaseState();
}

void KestrovaApp::ExitInstance()
{
    theAuxDb.Close();
    if (!m_strDbPath.empty())
        theInventoryDb.Close();
}

void KestrovaApp::ResetOpenDatabaseState()
{
    theInventoryDb.Close();
    m_strDbPath.clear();
    m_strVersion.clear();
    m_strCY = kNoYear;
    m_bVersion4 = false;
    NotifyStateChanged();
}

void KestrovaApp::NotifyStateChanged()
{
    if (m_onStateChanged)
        m_onStateChanged();
}

std::string KestrovaApp::Caption() const
{
    return m_strProductName + "  File: " + m_strDbPath;
}

bool KestrovaApp::IsCommandEnabled(int nCommandId, bool bFormOpen) const
{
    const bool bInventory = theInventoryDb.IsOpen();
    switch (nCommandId) {
    case ID_FILE_OPEN_DATABASE:
    case ID_FILE_IMPORT_AUX:
    case ID_ROOT_GWP_SET:  // an open form keeps the GWPs it was opened with
        return !bFormOpen;
    case ID_FILE_CLOSE_DATABASE:
    case ID_FILE_COMPACT_DATABASE:
        return bInventory && !bFormOpen;
    case ID_REPORT_EMISSIONS:
    case ID_REPORT_FUELS:
    case ID_REPORT_XML:
    case ID_REPORT_NFR:
    case ID_REPORT_CHECKS:
        return bInventory;
    case ID_REPORT_IPPC:
    case ID_REPORT_LCP:
    case ID_REPORT_NACE:
        return bInventory && m_bVersion4;
    default:
        return true;
    }
}
