#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CMDaoDatabase.h"
#include "GwpSets.h"
#include "InventoryStrings.h"
#include "ProgramHome.h"

class UserInteraction;

// The application's state without windows: the program directory, the two database
// connections, the open inventory database with its version and inventory year, the
// settings file that remembers it, the caption and the command-enabling rules.
// All member functions are to be called from the one user-interface thread.
class KestrovaApp {
public:
    static constexpr const char* kVersion4 = theInventoryVersion4;
    static constexpr const char* kVersion3 = theInventoryVersion3;
    static constexpr const char* kSettingsSection = "LOKAL";
    static constexpr const char* kSettingsKey = "DBNAME";
    // The GWP set of the CO2 equivalents: "inventory", "ar5" or "ar4".
    static constexpr const char* kGwpKey = "GWP";
    static constexpr const char* kNoYear = theNoInventoryYear;
    // The settings section of the last folder a file of each kind was saved into (key: the
    // kind's extension).
    static constexpr const char* kSaveFoldersSection = "FOLDERS";

    static constexpr const char* kAuxDbFile = "Kestrova_III.db";
    // Root data in Access format, which the program can import into its auxiliary database.
    static constexpr const char* kAuxMdbFile = "Kestrova_III.mdb";
    static constexpr const char* kSettingsFile = "kestrova.ini";
    static constexpr const char* kLogFile = "Kestrova.log";
    static constexpr const char* kManualFile = "Kestrova_III_man.html";

    explicit KestrovaApp(UserInteraction& ui);
    ~KestrovaApp();
    KestrovaApp(const KestrovaApp&) = delete;
    KestrovaApp& operator=(const KestrovaApp&) = delete;

    // Start-up: takes the program directory, opens the auxiliary database (false: the
    // program must end) and reopens the remembered inventory database when there is one.
    bool InitInstance(const std::string& strProgramDir);
    // The same with a resolved home: a user's home is first made ready (false with the reason
    // shown when that fails).
    bool InitInstance(const ProgramHome& home);
    // Takes the home's folder and settings file without opening anything.
    void SetHome(const ProgramHome& home);
    // Opens the auxiliary database; when the program home has none but has root data in Access
    // format, says so and offers to import it first.
    bool OpenAuxDatabase();
    // File > Import root data from Access: asks for the file and imports it.
    void OnImportAuxDatabase();
    // Writes a new auxiliary database from root data in Access format and tells the user the
    // outcome; with bReopen the program uses the new file at once (no form may be open).
    bool ImportAuxDatabase(const std::string& strMdbPath, bool bReopen);
    // Opens the database named in the settings file; false (mostly silently) when none opens.
    bool OpenRememberedDatabase();
    // File > Open database: asks for the file and opens it; a cancel changes nothing.
    void OnOpenDatabase();
    // Where the Open database chooser starts: the folder of the open or last opened
    // inventory, else the demo folder of the program home, else the home itself.
    std::string OpenDialogFolder() const;
    // The open-database sequence for a chosen file. bRemember writes it to the settings
    // file on success. Returns true when the database is open afterwards; on false the
    // database open before (if any) is still open, with its year.
    bool OpenDatabase(const std::string& strPath, bool bRemember = true);
    // File > Close database; the settings file keeps the path.
    void OnCloseDatabase();
    // Exit: closes both connections.
    void ExitInstance();

    // "Kestrova  File: <path>" (nothing after "File: " with no database open).
    std::string Caption() const;
    // Whether a menu command is enabled; bFormOpen: whether any form window is open.
    bool IsCommandEnabled(int nCommandId, bool bFormOpen) const;

    std::string ProgramFile(const std::string& strTail) const;
    std::string SettingsPath() const { return m_home.m_strSettingsPath; }
    // The folder a file of that kind ("xml", "pdf", ...) was last saved into, empty when none.
    std::string LastSaveFolder(const std::string& strKind) const;
    // Remembers it in the settings file (a file that cannot be written is not reported).
    void RememberSaveFolder(const std::string& strKind, const std::string& strFolder) const;
    // The manual of the home, else the one installed with the program.
    std::string ManualPath() const;
    std::string LogPath() const { return ProgramFile(kLogFile); }

    UserInteraction& Ui() const { return m_ui; }

    // The GWPs every calculation of CO2 equivalents uses: the settings file's choice (read by
    // SetHome; a word it does not know is said and the inventory's own values are used), or
    // what SetGwpSet chose since.
    GwpSet GwpSetInUse() const { return m_gwpSet; }
    // Chooses the GWP set; with bRemember it is written to the settings file (false, with
    // the set still chosen, when the file cannot be written).
    bool SetGwpSet(GwpSet gwp, bool bRemember);

    std::string theProgramDir;
    ProgramHome m_home;  // theProgramDir with its settings file and shipped files
    CMDaoDatabase theAuxDb;
    CMDaoDatabase theInventoryDb;

    std::string m_strCY = kNoYear;
    std::string m_strDbPath;
    std::string m_strVersion;  // version text of the open database
    std::string m_strProductName = "Kestrova";
    bool m_bTitleFileAdded = false;
    bool m_bVersion4 = false;
    // Whether the auxiliary database is opened for reading only (the batch jobs never write it).
    bool m_bAuxReadOnly = false;

    // Called after every change of the open-database state (the main window repaints its
    // caption and inventory year).
    std::function<void()> m_onStateChanged;
    // Asked before the open database is closed or replaced (File > Open database, Close
    // database): false keeps everything as it is (the windows' unsaved root data, Cancel).
    std::function<bool()> m_canChangeDatabase;

private:
    // What identifies an inventory database: its version text and its year.
    struct InventoryHeader {
        std::string m_strVersion;
        std::string m_strCY;
    };
    // Reads and checks the version and the inventory year of db, with the messages of a
    // database the user chose (true) or of the remembered one (false); false after a message.
    bool ReadInventoryHeader(CMDaoDatabase& db, bool bChosenByUser, InventoryHeader& header);
    // Takes the header of the database just connected as the open-database state.
    void SetOpenDatabaseState(const InventoryHeader& header);
    void ResetOpenDatabaseState();
    void NotifyStateChanged();

    UserInteraction& m_ui;
    GwpSet m_gwpSet = GwpSet::Inventory;
    // The templates of the program home (report templates, the workbook template), which no
    // output of the program may replace.
    std::vector<InputFileGuard> m_templateGuards;
};
