// Speed and memory of the emission calculation on a large synthetic inventory: the time the
// database needs to deliver the sorted cursors of both passes, then each calculation form's
// Calculate, each in a child process so that its peak memory is its own.
//
// usage: vesk-calcbench [--inventory FILE] [--nuts N] [--activities N] [--plants N] [--regenerate]
// Without --inventory the inventory is generated (once) with vesk-geninventory beside the
// benchmark, and local emission factors are added until Emfa_as holds 100 000 rows.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "CMDaoDatabase.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CalculationEngine.h"
#include "ScriptedInteraction.h"

namespace {

struct Options {
    std::string m_strInventory;
    std::string m_strNuts = "2000";
    std::string m_strActivities = "500";
    std::string m_strPlants = "4400";
    bool m_bRegenerate = false;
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
enum class Fetch { Nothing, Values, Texts };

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
        for (; !rs.IsEOF(); rs.MoveNext()) {
            ++nRows;
            if (fetch == Fetch::Values)
                for (int i = 0; i < nFields; ++i)
                    nKinds += rs.GetFieldValue(i).index();
            if (fetch == Fetch::Texts)
                for (int i = 0; i < nFields; ++i)
                    CMDaoRecordset::VariantToString(rs.GetFieldValue(i), strText);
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
    sqlite3_stmt* pStatement = nullptr;
    long n = -1;
    if (sqlite3_prepare_v2(pDb, ("SELECT COUNT(*) FROM " + strTable).c_str(), -1, &pStatement, nullptr) == SQLITE_OK
        && sqlite3_step(pStatement) == SQLITE_ROW)
        n = sqlite3_column_int64(pStatement, 0);
    sqlite3_finalize(pStatement);
    return n;
}

// Generates the inventory and adds local EFs: for every default EF, one at each of the first
// level-2 units, until Emfa_as holds at least 100 000 rows.
bool Generate(const Options& options, const std::string& strPath)
{
    std::filesystem::remove(strPath);
    if (Run(std::string(VESK_GENINVENTORY_PATH) + " --output '" + strPath + "' --nuts " + options.m_strNuts
            + " --activities " + options.m_strActivities + " --plants " + options.m_strPlants) != 0)
        return false;
    sqlite3* pDb = nullptr;
    if (sqlite3_open(strPath.c_str(), &pDb) != SQLITE_OK)
        return false;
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
    sqlite3_close(pDb);
    return bOk;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& target) {
            if (i + 1 < argc)
                target = argv[++i];
        };
        if (arg == "--inventory")
            value(options.m_strInventory);
        else if (arg == "--nuts")
            value(options.m_strNuts);
        else if (arg == "--activities")
            value(options.m_strActivities);
        else if (arg == "--plants")
            value(options.m_strPlants);
        else if (arg == "--regenerate")
            options.m_bRegenerate = true;
        else {
            std::cerr << "usage: vesk-calcbench [--inventory FILE] [--nuts N] [--activities N] [--plants N] [--regenerate]\n";
            return 2;
        }
    }
    const std::string strWorkDir = std::filesystem::path(argv[0]).parent_path().string();
    const std::string strAux = std::string(KESTROVA_HOME_DIR) + "/Kestrova_III.db";
    std::string strInventory = options.m_strInventory;
    if (strInventory.empty()) {
        strInventory = strWorkDir + "/calcbench_inventory.db";
        if ((options.m_bRegenerate || !std::filesystem::exists(strInventory)) && !Generate(options, strInventory)) {
            std::cerr << "vesk-calcbench: the inventory could not be generated\n";
            return 1;
        }
    }

    sqlite3* pDb = nullptr;
    sqlite3_open_v2(strInventory.c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr);
    std::cout << "inventory " << strInventory << '\n';
    for (const char* pszTable : {"As_rates", "Emfa_asz", "Emfa_as", "Act_area", "Lps_parts", "Lps_rates", "Emfa_lps",
                                 "Lps_act_emis", "Q_nuts_union", "Q_snap_union", "pollutants"})
        std::cout << "  " << pszTable << ": " << Count(pDb, pszTable) << '\n';
    sqlite3_close(pDb);

    // Warm the file cache once, so every figure below reads from memory alike.
    InChild([&] { return RawRead(strInventory, strAux, Fetch::Nothing); });
    const Figures idle = InChild([&] {
        CMDaoDatabase inventoryDb;
        CMDaoDatabase auxDb;
        return OpenBoth(strInventory, strAux, inventoryDb, auxDb) ? 0.0 : -1.0;
    });
    const Figures raw = InChild([&] { return RawRead(strInventory, strAux, Fetch::Nothing); });
    const Figures values = InChild([&] { return RawRead(strInventory, strAux, Fetch::Values); });
    const Figures texts = InChild([&] { return RawRead(strInventory, strAux, Fetch::Texts); });
    // The CPU time of a child includes opening the databases; the idle child tells how much.
    auto print = [&](const char* pszName, const Figures& figures) {
        std::printf("%-42s %8.3f %8.3f %7.2f %8.1f\n", pszName, figures.m_dSeconds, figures.m_dCpuSeconds,
                    figures.m_dCpuSeconds / raw.m_dCpuSeconds, figures.m_dPeakMb);
    };
    std::printf("\n%-42s %8s %8s %7s %8s\n", "", "wall s", "cpu s", "x raw", "peak MB");
    print("process with both databases open", idle);
    print("raw read of the 8 sorted cursors", raw);
    print("  the same, every column's value fetched", values);
    print("  the same, every value turned into text", texts);
    struct Variant {
        const char* m_pszName;
        CalcVariant m_variant;
    };
    int nStatus = 0;
    for (const Variant& v : {Variant{"CFMPCALCN (UNFCCC sector tables)", CalcVariant::Crf},
                             Variant{"CFMPCALCF (UNFCCC fuel tables)", CalcVariant::Fuel},
                             Variant{"CFMPCALC1 (NFR tables)", CalcVariant::Nfr},
                             Variant{"CFMPCALCX (NFR, inventory XML)", CalcVariant::Xml}}) {
        const Figures calc = InChild([&] { return Calculate(strInventory, strAux, strWorkDir, v.m_variant); });
        if (calc.m_dSeconds < 0)
            nStatus = 1;
        print(v.m_pszName, calc);
    }
    return nStatus;
}
