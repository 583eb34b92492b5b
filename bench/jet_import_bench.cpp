// Reads Access files the way the program opens an inventory (LoadJetFile into an in-memory
// connection) and prints the rows copied per second: over the whole load (reader process,
// catalog, tables, views, handing the copy over), and table by table over the reading and
// storing of its rows.
//
// Usage: jet_import_bench [--runs N] [FILE.mdb ...]   (default: the nwind.mdb test fixture,
// the fixture with the most rows)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "JetImport.h"
#include "SqliteHandles.h"

namespace {

double RowsPerSecond(long long nRows, double dSeconds)
{
    return dSeconds > 0 ? static_cast<double>(nRows) / dSeconds : 0.0;
}

}  // namespace

int main(int argc, char** argv)
{
    int nRuns = 10;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        if (strArg == "--runs" && i + 1 < argc)
            nRuns = std::max(1, std::atoi(argv[++i]));
        else
            files.push_back(strArg);
    }
    if (files.empty())
        files.push_back(std::string(KESTROVA_JET_FIXTURE_DIR) + "/nwind.mdb");

    for (const std::string& strFile : files) {
        // The best of the runs, for the whole load and for every table.
        double dBestLoad = 1e30;
        std::map<std::string, double> bestTable;
        JetImportReport report;
        for (int nRun = 0; nRun < nRuns; ++nRun) {
            SqliteDb db;
            SqliteOpen(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db);
            std::string strError;
            const auto start = std::chrono::steady_clock::now();
            const bool bLoaded = LoadJetFile(strFile, db.get(), strError, report);
            const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            db.reset();
            if (!bLoaded) {
                std::fprintf(stderr, "%s: %s\n", strFile.c_str(), strError.c_str());
                return 1;
            }
            dBestLoad = std::min(dBestLoad, dSeconds);
            for (const auto& table : report.m_tables) {
                const auto it = bestTable.find(table.m_strName);
                bestTable[table.m_strName] = it == bestTable.end() ? table.m_dSeconds : std::min(it->second, table.m_dSeconds);
            }
        }
        long long nRows = 0;
        double dTables = 0;
        std::printf("%s (best of %d runs)\n", strFile.c_str(), nRuns);
        for (const auto& table : report.m_tables) {
            const double dSeconds = bestTable[table.m_strName];
            nRows += table.m_nRows;
            dTables += dSeconds;
            std::printf("  table %-24s %9lld rows %9.2f ms %12.0f rows/s\n", table.m_strName.c_str(), table.m_nRows, dSeconds * 1e3,
                        RowsPerSecond(table.m_nRows, dSeconds));
        }
        std::printf("  all tables %-20s %9lld rows %9.2f ms %12.0f rows/s\n", "", nRows, dTables * 1e3, RowsPerSecond(nRows, dTables));
        std::printf("  whole load (%zu views) %-9s %9lld rows %9.2f ms %12.0f rows/s\n", report.m_views.size(), "", nRows,
                    dBestLoad * 1e3, RowsPerSecond(nRows, dBestLoad));
    }
    return 0;
}
