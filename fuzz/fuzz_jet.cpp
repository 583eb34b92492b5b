// Access files: the Access reader as the program uses it (the reading process and the copy
// into SQLite). The reading process contains a crash of the reading library, so its death
// by a signal, which the parent reports as "reading the Access file failed (<signal>)", is a
// finding here as well. With KESTROVA_FUZZ_JET_DIRECT=1 in the environment the file is read
// in this process instead, where a sanitizer report of the reader is printed.
#include <cstdlib>

#include <sqlite3.h>

#include "FuzzDriver.h"
#include "JetImport.h"
#include "JetReader.h"
#include "SqliteHandles.h"

namespace {

void ReadDirectly(const std::string& strPath)
{
    JetReader reader;
    std::string strError;
    if (!reader.Open(strPath, strError))
        return;
    for (const std::string& strTable : reader.UserTables()) {
        const auto pTable = reader.OpenTable(strTable, strError);
        if (pTable == nullptr)
            return;
        std::vector<JetValue> values;
        JetTable::Step step;
        while ((step = pTable->Next(values, strError)) == JetTable::Step::Row) {
        }
        if (step == JetTable::Step::Error)
            return;
    }
}

void Run(const std::string& strInput)
{
    const std::string strPath = FuzzScratchDir() + "/input.mdb";
    WriteWholeFileBytes(strPath, strInput);
    if (const char* pszDirect = std::getenv("KESTROVA_FUZZ_JET_DIRECT"); pszDirect != nullptr && *pszDirect == '1') {
        ReadDirectly(strPath);
        return;
    }
    SqliteDb db;
    if (SqliteOpen(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db) != SQLITE_OK)
        throw FuzzFault{"no in-memory database"};
    std::string strError;
    JetImportReport report;
    JetImportOptions options;
    options.m_nStallSeconds = 3;
    const bool bLoaded = LoadJetFile(strPath, db.get(), strError, report, options);
    db.reset();
    if (!bLoaded && strError.empty())
        throw FuzzFault{"a failure without a reason"};
    if (!bLoaded && strError.rfind("reading the Access file failed (", 0) == 0)
        throw FuzzFault{strError};
}

}  // namespace

int main(int argc, char** argv)
{
    FuzzTarget target;
    target.m_strName = "jet";
    target.m_defaultSeeds = {KESTROVA_FUZZ_SEEDS};
    target.m_fnRun = Run;
    target.m_nTimeoutSeconds = 30;
    return RunFuzzDriver(argc, argv, target);
}
