// The country profile: the semicolon-separated file imported into the auxiliary database.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <sqlite3.h>

#include "CMDaoDatabase.h"
#include "CMDaoRecordset.h"
#include "CountryProfileImport.h"
#include "FuzzDriver.h"
#include "ScriptedInteraction.h"
#include "SqliteHandles.h"

namespace {

CMDaoDatabase theAuxDb;

// An auxiliary database with the program's schema, in the scratch folder.
void CreateAuxDatabase()
{
    const std::string strPath = FuzzScratchDir() + "/aux.db";
    const std::string strSchema = ReadWholeFileBytes(std::string(KESTROVA_SCHEMA_DIR) + "/auxiliary.sql");
    SqliteDb db;
    char* pszError = nullptr;
    if (strSchema.empty() || SqliteOpen(strPath.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db) != SQLITE_OK
        || sqlite3_exec(db.get(), strSchema.c_str(), nullptr, nullptr, &pszError) != SQLITE_OK) {
        std::fprintf(stderr, "cannot create the auxiliary database: %s\n", pszError != nullptr ? pszError : "");
        std::exit(2);
    }
    // Closed before the program opens the file.
    db.reset();
    ScriptedInteraction ui;
    if (!theAuxDb.Open(strPath, ui)) {
        std::fprintf(stderr, "cannot open the auxiliary database\n");
        std::exit(2);
    }
}

void Run(const std::string& strInput)
{
    const std::string strPath = FuzzScratchDir() + "/profile.txt";
    WriteWholeFileBytes(strPath, strInput);
    ScriptedInteraction ui;
    ImportCountryProfile(theAuxDb, strPath, ui);
    // Every outcome is told, and the wait cursor is given back.
    if (ui.m_messages.empty())
        throw FuzzFault{"the import ended without a message"};
    if (ui.m_nWaitDepth != 0)
        throw FuzzFault{"the wait cursor stays after the import"};
}

}  // namespace

int main(int argc, char** argv)
{
    CreateAuxDatabase();
    FuzzTarget target;
    target.m_strName = "country_profile";
    target.m_defaultSeeds = {KESTROVA_FUZZ_SEEDS};
    target.m_tokens = {";", "\"", "\n", "\r\n", "'", "''", "\xc3\xa9", std::string(1, '\0'), "\xff\xfe"};
    target.m_fnRun = Run;
    return RunFuzzDriver(argc, argv, target);
}
