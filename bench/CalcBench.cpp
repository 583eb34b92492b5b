// Speed and memory of the emission calculation on large synthetic inventories: the time the
// database needs to deliver the sorted cursors of both passes, then each calculation form's
// Calculate, each in a child process so that its peak memory is its own. Every inventory is
// measured twice: as generated (with primary keys) and as a copy without any index, as an
// inventory of unknown origin may come.
//
// usage: vesk-calcbench [--inventory FILE] [--sizes M,M...] [--activities N] [--plants N] [--regenerate]
//                       [--repeat N] [--profile read|shortreads|crf|fuel|nfr|xml]
// Without --inventory one inventory per size is generated (once) with vesk-geninventory beside
// the benchmark: M million area rates (M x 2000 NUTS units, 500 activities by default), and
// local emission factors added until Emfa_as holds 100 000 rows. --profile runs one job once
// in this process on the first inventory, for a profiler (valgrind --tool=callgrind, perf).
// --repeat N runs every measurement N times and keeps the best figures, for a shared machine.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "CMDaoDatabase.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CalculationEngine.h"
#include "ScriptedInteraction.h"
#include "SqliteHandles.h"

namespace {

struct Options {
    std::string m_strInventory;
    std::vector<int> m_sizes = {1, 4};  // millions of area rates
    std::string m_strActivities = "500";
    std::string m_strPlants = "4400";
    bool m_bRegenerate = false;
    std::string m_strProfile;
};

// The sorted cursors of the area-source and point-source passes, as the passes open them.
const char* const kCursors[] = {
    "SELECT snap_id,lev_snap,spl_id,fuel_id,uni_id FROM Act_area ORDER BY snap_id,lev_snap,spl_id,fuel_id",
    "SELECT snap_id,lev_snap,spl_id,fuel_id,nuts_id,lev_nuts,asrat_val FROM As_rates ORDER BY snap_id,lev_snap,spl_id,fuel_id,nuts_id,lev_nuts",
    "SELECT snap_id,lev_snap,spl_id,fuel_id,pol_id,emfa_val,uni_id FROM Emfa_asz ORDER BY snap_id,lev_snap,spl_id,fuel_id,pol_id",
    "SELECT snap_id,lev_snap,spl_id,fuel_id,nuts_id,lev_nuts,pol_id,emfa_val FROM Emfa_as ORDER BY snap_id,lev_snap,spl_id,fuel_id,nuts_id,lev_nuts,pol_id",
    "SELECT a.lps_id,a.part_id,c.snap_id,a.pol_id,a.em_val,a.uni_id,b.nuts3_id FROM Lps_act_emis a, Lps_def b,Lps_parts c  WHERE "
    "a.lps_id=b.lps_id  AND a.lps_id=c.lps_id AND a.part_id = c.part_id ORDER BY a.lps_id,a.part_id,a.pol_id",
    "SELECT a.snap_id,a.lev_snap,a.spl_id,a.fuel_id,a.lps_id,a.part_id,a.lpsrat_val,b.nuts3_id,a.uni_id FROM Lps_rates a,Lps_def b "
    "WHERE a.lps_id=b.lps_id ORDER BY a.lps_id,a.part_id,a.snap_id,a.spl_id,a.fuel_id",
    "SELECT snap_id,lev_snap,spl_id,fuel_id,lps_id,part_id,pol_id,emfa_val,uni_id FROM Emfa_lps ORDER BY lps_id,part_id,snap_id,spl_id,fuel_id,pol_id",
    "SELECT a.lps_id,a.part_id,a.snap_id,b.nuts3_id FROM Lps_parts a,Lps_def b WHERE a.lps_id=b.lps_id ORDER BY a.lps_id,a.part_id,a.snap_id",
};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs job in a child process: the seconds the job measured itself (wall clock), the CPU
// seconds and the peak resident memory in MB of the whole child. A failed job gives a
// negative time. On a machine shared with other work the CPU seconds are the steadier figure.
struct Figures {
    double m_dSeconds = -1.0;
    double m_dCpuSeconds = 0.0;
    double m_dPeakMb = 0.0;
};

Figures InChild(const std::function<double()>& job)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const double dSeconds = job();
        if (write(fds[1], &dSeconds, sizeof dSeconds) != static_cast<ssize_t>(sizeof dSeconds))
            _exit(2);
        _exit(0);
    }
    close(fds[1]);
    Figures figures;
    double dSeconds = -1.0;
    if (read(fds[0], &dSeconds, sizeof dSeconds) == static_cast<ssize_t>(sizeof dSeconds))
        figures.m_dSeconds = dSeconds;
    close(fds[0]);
    int nStatus = 0;
    rusage usage{};
    wait4(pid, &nStatus, 0, &usage);
    figures.m_dPeakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    figures.m_dCpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                            + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return figures;
}

// How many times vesk-calcbench runs each measurement (--repeat).
int g_nRepeat = 1;

bool OpenBoth(const std::string& strInventory, const std::string& strAux, CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb)
{
    std::string strError;
    if (!inventoryDb.Open(strInventory, strError, CMDaoDatabase::OpenMode::ReadOnly)
        || !auxDb.Open(strAux, strError, CMDaoDatabase::OpenMode::ReadOnly)) {
        std::cerr << "vesk-calcbench: " << strError << '\n';
        return false;
    }
    return true;
}

// How much of each row the raw read takes.
enum class Fetch { Nothing, Values, Texts, ShortReads };

// Reads every row of every cursor: the rows only, or also every column's value (as the data
// layer hands it out), or also every value turned into text.
double RawRead(const std::string& strInventory, const std::string& strAux, Fetch fetch)
{
    CMDaoDatabase inventoryDb;
    CMDaoDatabase auxDb;
    if (!OpenBoth(strInventory, strAux, inventoryDb, auxDb))
        return -1.0;
    const auto start = std::chrono::steady_clock::now();
    long nRows = 0;
    std::string strText;
    std::size_t nKinds = 0;  // keeps the fetched values in use
    for (const char* pszSql : kCursors) {
        CMDaoRecordset rs(inventoryDb);
        rs.Open(pszSql);
        const int nFields = rs.GetFieldCount();
        std::string readers;  // per column: T text, I integer, D double
        for (; !rs.IsEOF(); rs.MoveNext()) {
            ++nRows;
            if (fetch == Fetch::Values)
                for (int i = 0; i < nFields; ++i)
                    nKinds += rs.GetFieldValue(i).index();
            if (fetch == Fetch::Texts)
                for (int i = 0; i < nFields; ++i)
                    CMDaoRecordset::VariantToString(rs.GetFieldValue(i), strText);
            if (fetch == Fetch::ShortReads) {
                // Each column by the short read that fits the kind of its value in the first row.
                if (readers.empty())
                    for (int i = 0; i < nFields; ++i) {
                        int n = 0;
                        readers.push_back(rs.ReadFieldText(i, strText) != CMDaoRecordset::Stored::Other ? 'T'
                                          : rs.GetFieldInt32(i, n)                                   ? 'I'
                                                                                                      : 'D');
                    }
                int n = 0;
                double d = 0.0;
                for (int i = 0; i < nFields; ++i) {
                    const char c = readers[static_cast<size_t>(i)];
                    if ((c == 'T' && rs.ReadFieldText(i, strText) == CMDaoRecordset::Stored::Other)
                        || (c == 'I' && !rs.GetFieldInt32(i, n)) || (c == 'D' && !rs.GetFieldDouble(i, d)))
                        CMDaoRecordset::VariantToString(rs.GetFieldValue(i), strText);
                }
                nKinds += static_cast<std::size_t>(n) + strText.size() + (d > 0.0 ? 1 : 0);
            }
        }
        rs.Close();
    }
    const double dSeconds = Seconds(start);
    if (nRows == 0 || (fetch == Fetch::Values && nKinds == 0))
        return -1.0;
    return dSeconds;
}

double Calculate(const std::string& strInventory, const std::string& strAux, const std::string& strWorkDir,
                 CalcVariant variant)
{
    CMDaoDatabase inventoryDb;
    CMDaoDatabase auxDb;
    if (!OpenBoth(strInventory, strAux, inventoryDb, auxDb))
        return -1.0;
    ScriptedInteraction ui;
    ui.m_defaultContinue = UserInteraction::Answer::YesToAll;
    ui.m_bDefaultYes = true;
    ui.m_pEcho = &std::cerr;
    const auto start = std::chrono::steady_clock::now();
    CalculationEngine engine(variant, inventoryDb, auxDb, strWorkDir, ui);
    engine.m_strXmlPath = strWorkDir + "/calcbench.xml";
    if (!engine.LoadReferenceLists() || !engine.Calculate())
        return -1.0;
    return Seconds(start);
}

int Run(const std::string& strCommand)
{
    std::cout << "$ " << strCommand << '\n' << std::flush;
    return std::system(strCommand.c_str());
}

long Count(sqlite3* pDb, const std::string& strTable)
{
    SqliteStmt statement;
    long n = -1;
    if (SqlitePrepare(pDb, "SELECT COUNT(*) FROM " + strTable, statement) == SQLITE_OK
        && sqlite3_step(statement.get()) == SQLITE_ROW)
        n = sqlite3_column_int64(statement.get(), 0);
    return n;
}

// Generates the inventory and adds local EFs: for every default EF, one at each of the first
// level-2 units, until Emfa_as holds at least 100 000 rows.
bool Generate(const Options& options, int nMillions, const std::string& strPath)
{
    std::filesystem::remove(strPath);
    const long nNuts = 1000000L * nMillions / std::max(1L, std::atol(options.m_strActivities.c_str()));
    if (Run(std::string(VESK_GENINVENTORY_PATH) + " --output '" + strPath + "' --nuts " + std::to_string(nNuts)
            + " --activities " + options.m_strActivities + " --plants " + options.m_strPlants) != 0)
        return false;
    SqliteDb db;
    if (SqliteOpen(strPath.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db) != SQLITE_OK)
        return false;
    sqlite3* pDb = db.get();
    const long nEfs = Count(pDb, "Emfa_asz");
    const long nUnits = nEfs > 0 ? (100000 + nEfs - 1) / nEfs + 1 : 0;
    const std::string strSql =
        "INSERT OR IGNORE INTO Emfa_as (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, pol_id, emfa_val) "
        "SELECT e.snap_id, e.lev_snap, e.spl_id, e.fuel_id, u.nuts2_id, 2, e.pol_id, e.emfa_val * 1.25 "
        "FROM Emfa_asz e, (SELECT nuts2_id FROM Nuts2 ORDER BY nuts2_id LIMIT " + std::to_string(nUnits) + ") u";
    char* pszError = nullptr;
    const bool bOk = sqlite3_exec(pDb, strSql.c_str(), nullptr, nullptr, &pszError) == SQLITE_OK;
    if (!bOk)
        std::cerr << "vesk-calcbench: " << (pszError ? pszError : "error") << '\n';
    sqlite3_free(pszError);
    return bOk;
}

bool Exec(sqlite3* pDb, const std::string& strSql)
{
    char* pszError = nullptr;
    const bool bOk = sqlite3_exec(pDb, strSql.c_str(), nullptr, nullptr, &pszError) == SQLITE_OK;
    if (!bOk)
        std::cerr << "vesk-calcbench: " << (pszError ? pszError : "error") << '\n';
    sqlite3_free(pszError);
    return bOk;
}

// Writes a copy of the inventory without any index: every table made from its own CREATE
// statement with the primary keys left out (so column types and collations stay), the views
// as they are, the rows copied.
bool CopyWithoutIndexes(const std::string& strFrom, const std::string& strTo)
{
    std::filesystem::remove(strTo);
    SqliteDb db;
    if (SqliteOpen(strTo.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db) != SQLITE_OK)
        return false;
    sqlite3* pDb = db.get();
    std::vector<std::pair<std::string, std::string>> tables;  // name, CREATE without keys
    std::vector<std::string> views;
    {
        SqliteDb from;
        SqliteOpen(strFrom.c_str(), SQLITE_OPEN_READONLY, from);
        SqliteStmt statement;
        SqlitePrepare(from.get(), "SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'view') AND sql IS NOT NULL"
                                  " AND name NOT LIKE 'sqlite_%'", statement);
        sqlite3_stmt* pStatement = statement.get();
        const std::regex tableKey(R"(,\s*PRIMARY\s+KEY\s*\([^)]*\))", std::regex::icase);
        const std::regex columnKey(R"(\s+PRIMARY\s+KEY)", std::regex::icase);
        while (sqlite3_step(pStatement) == SQLITE_ROW) {
            const std::string strType = reinterpret_cast<const char*>(sqlite3_column_text(pStatement, 0));
            const std::string strName = reinterpret_cast<const char*>(sqlite3_column_text(pStatement, 1));
            const std::string strSql = reinterpret_cast<const char*>(sqlite3_column_text(pStatement, 2));
            if (strType == "table")
                tables.emplace_back(strName, std::regex_replace(std::regex_replace(strSql, tableKey, ""), columnKey, ""));
            else
                views.push_back(strSql);
        }
    }
    bool bOk = Exec(pDb, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; ATTACH '" + strFrom + "' AS source; BEGIN");
    for (const auto& [strName, strCreate] : tables)
        bOk = bOk && Exec(pDb, strCreate) && Exec(pDb, "INSERT INTO main.\"" + strName + "\" SELECT * FROM source.\"" + strName + "\"");
    for (const std::string& strView : views)
        bOk = bOk && Exec(pDb, strView);
    bOk = bOk && Exec(pDb, "COMMIT");
    return bOk;
}

struct Variant {
    const char* m_pszKey;
    const char* m_pszName;
    CalcVariant m_variant;
};
const Variant kVariants[] = {{"crf", "CFMPCALCN (UNFCCC sector tables)", CalcVariant::Crf},
                             {"fuel", "CFMPCALCF (UNFCCC fuel tables)", CalcVariant::Fuel},
                             {"nfr", "CFMPCALC1 (NFR tables)", CalcVariant::Nfr},
                             {"xml", "CFMPCALCX (NFR, inventory XML)", CalcVariant::Xml}};

// One line of the summary at the end: the inventory and each form's CPU time over the raw read's.
struct Summary {
    std::string m_strInventory;
    double m_dRawCpu = 0.0;
    double m_dShortReadsCpu = 0.0;
    double m_dPeakMb[4] = {};
    double m_dRatio[4] = {};
};

// Prints the figures of one inventory; false when a calculation failed.
bool Measure(const std::string& strInventory, const std::string& strLabel, const std::string& strAux,
             const std::string& strWorkDir, Summary& summary)
{
    SqliteDb db;
    SqliteOpen(strInventory.c_str(), SQLITE_OPEN_READONLY, db);
    sqlite3* pDb = db.get();
    std::cout << "\n== " << strLabel << ": " << strInventory << "\n  indexes: " << Count(pDb, "sqlite_master WHERE type = 'index'");
    for (const char* pszTable : {"As_rates", "Emfa_asz", "Emfa_as", "Act_area", "Lps_parts", "Lps_rates", "Emfa_lps",
                                 "Lps_act_emis", "Q_nuts_union", "Q_snap_union", "pollutants"})
        std::cout << ", " << pszTable << " " << Count(pDb, pszTable);
    std::cout << '\n';
    db.reset();

    // Warm the file cache once, so every figure below reads from memory alike.
    InChild([&] { return RawRead(strInventory, strAux, Fetch::Nothing); });
    // Every job once per round, the rounds one after the other, so that a passing load on the
    // machine weighs on all jobs alike; each job keeps its best figures.
    std::vector<std::pair<std::string, std::function<double()>>> jobs = {
        {"process with both databases open",
         [&] {
             CMDaoDatabase inventoryDb;
             CMDaoDatabase auxDb;
             return OpenBoth(strInventory, strAux, inventoryDb, auxDb) ? 0.0 : -1.0;
         }},
        {"raw read of the 8 sorted cursors", [&] { return RawRead(strInventory, strAux, Fetch::Nothing); }},
        {"  the same, every column's value fetched", [&] { return RawRead(strInventory, strAux, Fetch::Values); }},
        {"  the same, every value turned into text", [&] { return RawRead(strInventory, strAux, Fetch::Texts); }},
        {"  the same, each value by its short read", [&] { return RawRead(strInventory, strAux, Fetch::ShortReads); }}};
    const size_t nReads = jobs.size();
    for (const Variant& v : kVariants)
        jobs.emplace_back(v.m_pszName, [&] { return Calculate(strInventory, strAux, strWorkDir, v.m_variant); });
    std::vector<Figures> best(jobs.size());
    for (int nRound = 0; nRound < g_nRepeat; ++nRound)
        for (size_t i = 0; i < jobs.size(); ++i) {
            const Figures figures = InChild(jobs[i].second);
            if (nRound == 0 || figures.m_dSeconds < 0) {
                best[i] = figures;  // a failure stays visible
                continue;
            }
            if (best[i].m_dSeconds < 0)
                continue;
            best[i].m_dSeconds = std::min(best[i].m_dSeconds, figures.m_dSeconds);
            best[i].m_dCpuSeconds = std::min(best[i].m_dCpuSeconds, figures.m_dCpuSeconds);
            best[i].m_dPeakMb = std::max(best[i].m_dPeakMb, figures.m_dPeakMb);
        }
    // The CPU time of a child includes opening the databases; the first line tells how much.
    const Figures& raw = best[1];
    std::printf("%-42s %8s %8s %7s %8s\n", "", "wall s", "cpu s", "x raw", "peak MB");
    bool bOk = true;
    for (size_t i = 0; i < jobs.size(); ++i) {
        std::printf("%-42s %8.3f %8.3f %7.2f %8.1f\n", jobs[i].first.c_str(), best[i].m_dSeconds, best[i].m_dCpuSeconds,
                    best[i].m_dCpuSeconds / raw.m_dCpuSeconds, best[i].m_dPeakMb);
        if (best[i].m_dSeconds < 0)
            bOk = false;
    }
    summary.m_strInventory = strLabel;
    summary.m_dRawCpu = raw.m_dCpuSeconds;
    summary.m_dShortReadsCpu = best[nReads - 1].m_dCpuSeconds;
    for (size_t i = 0; i < std::size(kVariants); ++i) {
        summary.m_dRatio[i] = best[nReads + i].m_dCpuSeconds / raw.m_dCpuSeconds;
        summary.m_dPeakMb[i] = best[nReads + i].m_dPeakMb;
    }
    std::cout << std::flush;
    return bOk;
}

// Runs one job once in this process, for a profiler.
int Profile(const std::string& strJob, const std::string& strInventory, const std::string& strAux, const std::string& strWorkDir)
{
    double dSeconds = -1.0;
    if (strJob == "read")
        dSeconds = RawRead(strInventory, strAux, Fetch::Nothing);
    if (strJob == "shortreads")
        dSeconds = RawRead(strInventory, strAux, Fetch::ShortReads);
    for (const Variant& v : kVariants)
        if (strJob == v.m_pszKey)
            dSeconds = Calculate(strInventory, strAux, strWorkDir, v.m_variant);
    std::printf("%s on %s: %.3f s\n", strJob.c_str(), strInventory.c_str(), dSeconds);
    return dSeconds < 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    const char* const pszUsage = "usage: vesk-calcbench [--inventory FILE] [--sizes M,M...] [--activities N] [--plants N]"
                                 " [--regenerate] [--repeat N] [--profile read|shortreads|crf|fuel|nfr|xml]\n";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& target) {
            if (i + 1 < argc)
                target = argv[++i];
        };
        std::string strSizes;
        if (arg == "--inventory")
            value(options.m_strInventory);
        else if (arg == "--sizes") {
            value(strSizes);
            options.m_sizes.clear();
            std::stringstream list(strSizes);
            for (std::string strSize; std::getline(list, strSize, ',');)
                if (std::atoi(strSize.c_str()) > 0)
                    options.m_sizes.push_back(std::atoi(strSize.c_str()));
            if (options.m_sizes.empty()) {
                std::cerr << pszUsage;
                return 2;
            }
        } else if (arg == "--activities")
            value(options.m_strActivities);
        else if (arg == "--plants")
            value(options.m_strPlants);
        else if (arg == "--regenerate")
            options.m_bRegenerate = true;
        else if (arg == "--profile")
            value(options.m_strProfile);
        else if (arg == "--repeat") {
            std::string strRepeat;
            value(strRepeat);
            g_nRepeat = std::max(1, std::atoi(strRepeat.c_str()));
        }
        else {
            std::cerr << pszUsage;
            return 2;
        }
    }
    const std::string strWorkDir = std::filesystem::path(argv[0]).parent_path().string();
    const std::string strAux = std::string(KESTROVA_HOME_DIR) + "/Kestrova_III.db";

    // The inventories as generated (or given), each followed by its copy without indexes.
    std::vector<std::pair<std::string, std::string>> inventories;  // label, path
    auto addWithCopy = [&](const std::string& strLabel, const std::string& strPath, const std::string& strCopy) {
        inventories.emplace_back(strLabel + ", primary keys", strPath);
        if (!options.m_strProfile.empty())
            return true;
        if ((options.m_bRegenerate || !std::filesystem::exists(strCopy)
             || std::filesystem::last_write_time(strCopy) < std::filesystem::last_write_time(strPath))
            && !CopyWithoutIndexes(strPath, strCopy)) {
            std::cerr << "vesk-calcbench: the copy without indexes could not be written\n";
            return false;
        }
        inventories.emplace_back(strLabel + ", no index", strCopy);
        return true;
    };
    if (!options.m_strInventory.empty()) {
        if (!addWithCopy("given inventory", options.m_strInventory, strWorkDir + "/calcbench_given_noindex.db"))
            return 1;
    } else {
        for (int nMillions : options.m_sizes) {
            const std::string strStem = strWorkDir + "/calcbench_" + std::to_string(nMillions) + "m";
            const std::string strPath = strStem + ".db";
            if ((options.m_bRegenerate || !std::filesystem::exists(strPath)) && !Generate(options, nMillions, strPath)) {
                std::cerr << "vesk-calcbench: the inventory could not be generated\n";
                return 1;
            }
            if (!addWithCopy(std::to_string(nMillions) + " million rates", strPath, strStem + "_noindex.db"))
                return 1;
        }
    }
    if (!options.m_strProfile.empty())
        return Profile(options.m_strProfile, inventories.front().second, strAux, strWorkDir);

    int nStatus = 0;
    std::vector<Summary> summaries;
    for (const auto& [strLabel, strPath] : inventories) {
        summaries.emplace_back();
        if (!Measure(strPath, strLabel, strAux, strWorkDir, summaries.back()))
            nStatus = 1;
    }
    // Each form's CPU time over that of the raw read (the rows only) and over that of the read
    // of every value of the rows, and its peak memory.
    std::printf("\nCPU seconds of each form over the raw read of its sorted cursors (x raw) and over the same read"
                "\nwith each value read (x values), and its peak MB:\n%-32s %6s %6s", "", "raw s", "values");
    for (const Variant& v : kVariants)
        std::printf(" %20s", v.m_pszKey);
    std::printf("\n%-32s %6s %6s", "", "", "");
    for (size_t i = 0; i < std::size(kVariants); ++i)
        std::printf(" %20s", "x raw x values  MB");
    std::printf("\n");
    for (const Summary& summary : summaries) {
        std::printf("%-32s %6.3f %6.3f", summary.m_strInventory.c_str(), summary.m_dRawCpu, summary.m_dShortReadsCpu);
        for (size_t i = 0; i < std::size(kVariants); ++i)
            std::printf("   %5.2f %8.2f %4.1f", summary.m_dRatio[i],
                        summary.m_dRatio[i] * summary.m_dRawCpu / summary.m_dShortReadsCpu, summary.m_dPeakMb[i]);
        std::printf("\n");
    }
    return nStatus;
}
