// Writes a synthetic inventory database of version 4 for benchmarks and load tests: the root codes
// (units, conversions, pollutants, fuels, SNAP codes, the country) are those of the demo inventory, the
// territorial units, area activities, rates, emission factors and plants are generated in the numbers
// asked for. The result passes the consistency checks of the calculation and needs no unit question.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <sqlite3.h>

namespace {

// Command-line settings. The optional counts stay empty when the option is not given, so the
// Generator can derive them from m_nScale. m_nSeed seeds the std::mt19937 of the Generator.
struct Options {
    std::string m_strOutput;
    std::string m_strDemo;
    int m_nScale = 1;
    std::optional<int> m_nNuts;
    std::optional<int> m_nActivities;
    std::optional<int> m_nPollutants;
    std::optional<int> m_nPlants;
    unsigned m_nSeed = 2024;
};

// Written to standard output for --help and to standard error after a failed parse.
void PrintUsage(std::ostream& out)
{
    out << "usage: vesk-geninventory --output FILE [--demo FILE] [--scale N] [--nuts N] [--activities N]\n"
           "                         [--pollutants N] [--plants N] [--seed N]\n"
           "\n"
           "Writes a synthetic version-4 inventory with the root codes of the demo inventory.\n"
           "  --demo FILE        demo inventory whose codes are used\n"
           "                     (default: ../home/demo/demo_inventory_v4.db beside this program)\n"
           "  --scale N          sets the counts not given: N x 50 NUTS level-3 units, N x 100 area\n"
           "                     activities, N x 10 plants (default 1); As_rates holds about\n"
           "                     activities x NUTS units rows\n"
           "  --nuts N           number of NUTS level-3 units (at most 42875)\n"
           "  --activities N     number of area activities, each a copy of a demo activity (at most 100 copies)\n"
           "  --pollutants N     only the first N pollutants get emission factors and measured emissions\n"
           "                     (default: all)\n"
           "  --plants N         number of large point sources, each a copy of a demo plant with its parts\n"
           "  --seed N           seed of the random values (default 2024)\n";
}

// Thrown with a message for the user; the program then exits with status 1.
struct GenerateError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Owns one SQLite connection for its whole lifetime. It cannot be copied, so the destructor is the
// only place that closes the handle.
class Database {
public:
    explicit Database(const std::string& strPath)
    {
        // sqlite3_open can return a handle even when it fails, so the message is read from that
        // handle before it is closed.
        if (sqlite3_open(strPath.c_str(), &m_pDb) != SQLITE_OK) {
            const std::string strError = sqlite3_errmsg(m_pDb);
            sqlite3_close(m_pDb);
            throw GenerateError(strPath + ": " + strError);
        }
    }
    ~Database() { sqlite3_close(m_pDb); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* Handle() const { return m_pDb; }

    void Exec(const std::string& strSql)
    {
        char* pszError = nullptr;
        if (sqlite3_exec(m_pDb, strSql.c_str(), nullptr, nullptr, &pszError) != SQLITE_OK) {
            const std::string strError = pszError != nullptr ? pszError : "error";
            sqlite3_free(pszError);
            throw GenerateError(strSql + ": " + strError);
        }
    }

    // Every row of a query, each value as text (NULL as the empty text).
    std::vector<std::vector<std::string>> Rows(const std::string& strSql)
    {
        sqlite3_stmt* pStmt = nullptr;
        if (sqlite3_prepare_v2(m_pDb, strSql.c_str(), -1, &pStmt, nullptr) != SQLITE_OK)
            throw GenerateError(strSql + ": " + sqlite3_errmsg(m_pDb));
        std::vector<std::vector<std::string>> rows;
        while (sqlite3_step(pStmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            // Every column is read back as text, so numbers arrive in SQLite's text form and
            // callers convert them with std::stoi or std::stod.
            for (int i = 0; i < sqlite3_column_count(pStmt); ++i) {
                const auto* p = sqlite3_column_text(pStmt, i);
                row.emplace_back(p != nullptr ? reinterpret_cast<const char*>(p) : "");
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(pStmt);
        return rows;
    }

private:
    sqlite3* m_pDb = nullptr;
};

// A prepared INSERT whose values are bound in order and which counts the rows it wrote.
class Inserter {
public:
    // The SQL must use ? placeholders. Text, Int and Double fill them from left to right, counted
    // by m_nColumn.
    Inserter(Database& db, const std::string& strSql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db.Handle(), strSql.c_str(), -1, &m_pStmt, nullptr) != SQLITE_OK)
            throw GenerateError(strSql + ": " + sqlite3_errmsg(db.Handle()));
    }
    ~Inserter() { sqlite3_finalize(m_pStmt); }
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;

    Inserter& Text(const std::string& str)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as "Region " + str1
        // can be bound and dropped at once.
        sqlite3_bind_text(m_pStmt, ++m_nColumn, str.c_str(), static_cast<int>(str.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Inserter& Int(long long n)
    {
        sqlite3_bind_int64(m_pStmt, ++m_nColumn, n);
        return *this;
    }
    Inserter& Double(double d)
    {
        sqlite3_bind_double(m_pStmt, ++m_nColumn, d);
        return *this;
    }
    // Steps the statement, then resets it and rewinds m_nColumn to 0, so the next chain of binds
    // starts again at the first placeholder. Each chain in this file binds every placeholder
    // again.
    void Row()
    {
        if (sqlite3_step(m_pStmt) != SQLITE_DONE)
            throw GenerateError(std::string("insert failed: ") + sqlite3_errmsg(m_db.Handle()));
        sqlite3_reset(m_pStmt);
        m_nColumn = 0;
        ++m_nRows;
    }
    long long Count() const { return m_nRows; }

private:
    Database& m_db;
    sqlite3_stmt* m_pStmt = nullptr;
    int m_nColumn = 0;
    // Rows written so far. Count returns it for the summary that main prints.
    long long m_nRows = 0;
};

// An area activity of the demo that generated activities copy: its key, unit, emission factors
// (pollutant, value, unit) and its national rate.
struct AreaTemplate {
    std::string m_strSnap;
    std::string m_strSpl;
    std::string m_strFuel;
    int m_nUnit = 0;
    // Sum of the demo's rates at their deepest NUTS level, or 1000 when the demo has no rates.
    // WriteAreaSources spreads it over the generated level-3 units.
    double m_dNationalRate = 0.0;
    std::vector<std::tuple<std::string, double, int>> m_efs;
};

// A plant of the demo that generated plants copy, with its parts, rates, factors, measured emissions
// and stacks as rows of the demo's tables (the plant id first).
struct PlantTemplate {
    // Columns of Lps_def in the order selected in LoadTemplates: id and name first, then location
    // and codes, all kept as text.
    std::vector<std::string> m_def;
    // Rows of the related tables without lps_id, in the SELECT order of LoadTemplates.
    // WritePointSources reads them by column index, so both places must change together.
    std::vector<std::vector<std::string>> m_parts, m_rates, m_efs, m_direct, m_stacks, m_shares;
};
// Three levels of one character each, drawn from the 35 characters of kNutsDigits, give 35 x 35 x
// 35 = 42875 distinct level-3 codes.
constexpr int kMaxNuts3 = 35 * 35 * 35;
const char* const kNutsDigits = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Inventory tables whose rows are generated; everything else is kept from the demo.
const char* const kGeneratedTables[] = {"Actdef", "Act_area", "As_rates", "As_ratold", "Emfa_asz", "Emfa_as",
                                        "Emfa_defa", "Surrform", "Snap_spl", "Lps_def", "Lps_parts", "Lps_rates",
                                        "Emfa_lps", "Lps_act_emis", "Lps_stack", "Act_stack", "Nuts1", "Nuts2",
                                        "Nuts3"};

// Accepts only a whole decimal number. strtol must consume at least one character and stop exactly
// at the terminator, so "12x" or "x" fails. The fixed ceiling of 1000000000 keeps the value within
// int before the cast; each option's own maximum is checked by the caller.
bool ParseCount(const char* psz, int nMin, int& nValue)
{
    char* pEnd = nullptr;
    const long n = std::strtol(psz, &pEnd, 10);
    if (pEnd == psz || *pEnd != '\0' || n < nMin || n > 1000000000)
        return false;
    nValue = static_cast<int>(n);
    return true;
}

// Reads the options; false after a usage message.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(std::cout);
            // Ends the process from inside parsing, so nothing after --help is read.
            std::exit(0);
        }
        // Every option other than --help takes a value, so a last argument without one fails here,
        // even when it is an unknown option.
        if (i + 1 >= argc) {
            std::cerr << "vesk-geninventory: " << arg << " needs a value\n";
            return false;
        }
        const char* pszValue = argv[++i];
        // A count option: its smallest and largest value and where it goes.
        auto count = [&](int nMin, int nMax, std::optional<int>& target) {
            int n = 0;
            if (!ParseCount(pszValue, nMin, n) || n > nMax)
                return false;
            target = n;
            return true;
        };
        // Scale and seed are parsed into locals because Options holds them as plain values with
        // defaults. The count lambda sets its target only when the value is valid, so a bad value
        // leaves the default in place.
        std::optional<int> nScale, nSeed;
        bool bOk = true;
        if (arg == "--output")
            options.m_strOutput = pszValue;
        else if (arg == "--demo")
            options.m_strDemo = pszValue;
        else if (arg == "--scale")
            bOk = count(1, 1000, nScale);
        else if (arg == "--nuts")
            bOk = count(1, kMaxNuts3, options.m_nNuts);
        else if (arg == "--activities")
            bOk = count(1, 100000000, options.m_nActivities);
        else if (arg == "--pollutants")
            bOk = count(1, 1000, options.m_nPollutants);
        else if (arg == "--plants")
            bOk = count(0, 10000000, options.m_nPlants);
        else if (arg == "--seed")
            bOk = count(0, 100000000, nSeed);
        else {
            std::cerr << "vesk-geninventory: unknown option " << arg << '\n';
            return false;
        }
        if (nScale)
            options.m_nScale = *nScale;
        if (nSeed)
            options.m_nSeed = static_cast<unsigned>(*nSeed);
        if (!bOk) {
            std::cerr << "vesk-geninventory: invalid value \"" << pszValue << "\" of " << arg << '\n';
            return false;
        }
    }
    if (options.m_strOutput.empty()) {
        std::cerr << "vesk-geninventory: --output FILE is needed\n";
        return false;
    }
    return true;
}

class Generator {
public:
    Generator(Database& db, const Options& options) : m_db(db), m_random(options.m_nSeed)
    {
        // Counts that are not given come from the scale. For example, --scale 3 gives 150 NUTS
        // units, 300 activities and 30 plants. The NUTS count is capped at kMaxNuts3, which
        // --scale 1000 (50000 units) would otherwise exceed.
        m_nNuts = options.m_nNuts.value_or(std::min(kMaxNuts3, 50 * options.m_nScale));
        m_nActivities = options.m_nActivities.value_or(100 * options.m_nScale);
        m_nPlants = options.m_nPlants.value_or(10 * options.m_nScale);
        // LoadTemplates reads the demo's rows from this same database, which CopyDemo has already
        // filled. The Generator must therefore be built after the copy and before Run deletes the
        // generated tables.
        LoadTemplates(options.m_nPollutants);
    }

    // Clears every generated table first. NUTS units are written before the sources because
    // WriteAreaSources and WritePointSources take their unit codes from m_level1, m_level2 and
    // m_level3, which WriteNuts fills.
    void Run()
    {
        for (const char* pszTable : kGeneratedTables)
            m_db.Exec(std::string("DELETE FROM ") + pszTable);
        WriteNuts();
        WriteAreaSources();
        WritePointSources();
    }

    void PrintCounts(std::ostream& out) const
    {
        for (const auto& [name, count] : m_counts)
            out << "  " << name << ": " << count << '\n';
    }

private:
    // Builds a new distribution on each call but draws from the shared m_random, so the values
    // depend on the order of all calls in Run.
    double Uniform(double dMin, double dMax) { return std::uniform_real_distribution<double>(dMin, dMax)(m_random); }
    // A value of the demo varied by up to half of it either way.
    double Vary(double dValue) { return dValue * Uniform(0.5, 1.5); }

    // Rows of the demo's table for one plant, all columns, in a fixed order.
    std::vector<std::vector<std::string>> PlantRows(const std::string& strTable, const std::string& strColumns,
                                                    const std::string& strPlant)
    {
        // The column list doubles as the ORDER BY key, so each plant's copied rows come out in a
        // fixed order.
        return m_db.Rows("SELECT " + strColumns + " FROM " + strTable + " WHERE lps_id = '" + strPlant + "'" + " ORDER BY "
                         + strColumns);
    }

    // The pollutants kept: the first nPollutants of the demo's list, or all of them.
    std::string KeptPollutants(std::optional<int> nPollutants)
    {
        // Builds a comma-separated list of quoted ids for an IN (...) clause. The list is empty
        // only when the demo has no pollutants, because --pollutants accepts no value below 1.
        std::string strList;
        int n = 0;
        for (const auto& row : m_db.Rows("SELECT pol_id FROM pollutants ORDER BY pol_id")) {
            if (nPollutants && n >= *nPollutants)
                break;
            strList += (strList.empty() ? "'" : ", '") + row[0] + "'";
            ++n;
        }
        return strList;
    }

    void LoadTemplates(std::optional<int> nPollutants)
    {
        // The country must be unique and two characters long: NutsCode prefixes it to every unit,
        // and 2 + 3 characters is the longest code.
        const auto country = m_db.Rows("SELECT nuts0_id FROM Nuts0 ORDER BY nuts0_id");
        if (country.size() != 1 || country[0][0].size() != 2)
            throw GenerateError("the demo inventory must have one country (Nuts0) with a code of 2 characters");
        m_strCountry = country[0][0];
        const std::string strKept = KeptPollutants(nPollutants);
        if (strKept.empty())
            throw GenerateError("the demo inventory has no pollutants");

        // The deepest level of each activity's rates holds its national total.
        for (const auto& row : m_db.Rows(
                 "SELECT a.snap_id, a.spl_id, a.fuel_id, a.uni_id, (SELECT sum(r.asrat_val) FROM As_rates r WHERE r.snap_id = a.snap_id"
                 " AND r.lev_snap = a.lev_snap AND r.spl_id = a.spl_id AND r.fuel_id = a.fuel_id AND r.lev_nuts = (SELECT max(x.lev_nuts)"
                 " FROM As_rates x WHERE x.snap_id = a.snap_id AND x.lev_snap = a.lev_snap AND x.spl_id = a.spl_id AND x.fuel_id = a.fuel_id))"
                 " FROM Act_area a WHERE a.lev_snap = 2 ORDER BY a.snap_id, a.spl_id, a.fuel_id")) {
            AreaTemplate area;
            area.m_strSnap = row[0];
            area.m_strSpl = row[1];
            area.m_strFuel = row[2];
            area.m_nUnit = std::stoi(row[3]);
            // With no rates, the sum is NULL, which Rows returns as empty text, so 1000 is used
            // instead.
            area.m_dNationalRate = row[4].empty() ? 1000.0 : std::stod(row[4]);
            // Factors are limited to the kept pollutants, so a template can end up with none. It
            // then gets no Emfa_asz rows and is never chosen for local factors.
            for (const auto& ef : m_db.Rows("SELECT pol_id, emfa_val, uni_id FROM Emfa_asz WHERE snap_id = '" + row[0]
                                            + "' AND lev_snap = 2 AND spl_id = '" + row[1] + "' AND fuel_id = '" + row[2]
                                            + "' AND pol_id IN (" + strKept + ") ORDER BY pol_id"))
                area.m_efs.emplace_back(ef[0], std::stod(ef[1]), std::stoi(ef[2]));
            m_areas.push_back(area);
        }
        for (const auto& def : m_db.Rows("SELECT lps_id, lps_name, lps_lg, lps_lg_c, lps_lt, lps_lt_c, ippc_code, nose_p,"
                                         " nace_code FROM Lps_def ORDER BY lps_id")) {
            PlantTemplate plant;
            plant.m_def = def;
            const std::string& strPlant = def[0];
            plant.m_parts = PlantRows("Lps_parts", "part_id, snap_id, part_name, lcp_flag", strPlant);
            plant.m_rates = PlantRows("Lps_rates", "part_id, snap_id, spl_id, fuel_id, lpsrat_val, uni_id", strPlant);
            plant.m_efs = m_db.Rows("SELECT part_id, snap_id, spl_id, fuel_id, pol_id, emfa_val, uni_id FROM Emfa_lps"
                                    " WHERE lps_id = '" + strPlant + "' AND pol_id IN (" + strKept + ") ORDER BY 1, 2, 3, 4, 5");
            plant.m_direct = m_db.Rows("SELECT part_id, pol_id, em_val, uni_id FROM Lps_act_emis WHERE lps_id = '" + strPlant
                                       + "' AND pol_id IN (" + strKept + ") ORDER BY 1, 2");
            plant.m_stacks = PlantRows("Lps_stack", "lpsst_id, lpsst_he, lpsst_out, lpsst_tmp, lpsst_flr", strPlant);
            plant.m_shares = PlantRows("Act_stack", "part_id, lpsst_id, perc", strPlant);
            m_plants.push_back(plant);
        }
        // Plants are required only when some are asked for, so --plants 0 also works with a demo
        // that has no plants.
        if (m_areas.empty() || (m_plants.empty() && m_nPlants > 0))
            throw GenerateError("the demo inventory has no area activities or no plants to copy");
        // Later rounds add a two-digit suffix from S01 to S99, so at most 100 rounds of the demo's
        // activities fit. For example, 30 demo activities allow up to 3000 generated ones.
        if (m_nActivities > static_cast<int>(m_areas.size()) * 100)
            throw GenerateError("at most " + std::to_string(m_areas.size() * 100) + " activities can be generated");
    }

    // Level-3 unit k and its parents: the country code followed by one character per level, so every
    // code has at most 5 characters and sorts after its parent.
    std::string NutsCode(int k, int nLevel) const
    {
        // Splits k into three base-m_nFan digits, most significant first. With m_nFan 4 and k 27:
        // 27/16 = 1, (27/4)%4 = 2, 27%4 = 3. Level 3 therefore appends kNutsDigits[1], [2] and
        // [3], which is "234" after the country code.
        const int digits[3] = {k / (m_nFan * m_nFan), (k / m_nFan) % m_nFan, k % m_nFan};
        std::string strCode = m_strCountry;
        for (int i = 0; i < nLevel; ++i)
            strCode += kNutsDigits[digits[i]];
        return strCode;
    }

    void WriteNuts()
    {
        // Finds the smallest fan-out of at least 2 whose cube reaches m_nNuts. For example, 50
        // units give 4 (64 ≥ 50), and k = 0..49 then use 4 level-1 units and 13 level-2 units.
        m_nFan = 2;
        while (m_nFan * m_nFan * m_nFan < m_nNuts)
            ++m_nFan;
        Inserter nuts1(m_db, "INSERT INTO Nuts1 (nuts1_id, nuts0_id, nuts1_name) VALUES (?, ?, ?)");
        Inserter nuts2(m_db, "INSERT INTO Nuts2 (nuts2_id, nuts1_id, nuts2_name) VALUES (?, ?, ?)");
        Inserter nuts3(m_db, "INSERT INTO Nuts3 (nuts3_id, nuts2_id, nuts3_name) VALUES (?, ?, ?)");
        std::string strLast1, strLast2;
        for (int k = 0; k < m_nNuts; ++k) {
            const std::string str1 = NutsCode(k, 1), str2 = NutsCode(k, 2), str3 = NutsCode(k, 3);
            // k only rises, so a parent code changes only when its digit rolls over. Comparing
            // with the previous parent therefore writes each level-1 and level-2 unit exactly
            // once.
            if (str1 != strLast1) {
                nuts1.Text(str1).Text(m_strCountry).Text("Region " + str1).Row();
                m_level1.push_back(str1);
                strLast1 = str1;
            }
            if (str2 != strLast2) {
                nuts2.Text(str2).Text(str1).Text("District " + str2).Row();
                m_level2.push_back(str2);
                strLast2 = str2;
            }
            nuts3.Text(str3).Text(str2).Text("Municipality " + str3).Row();
            m_level3.push_back(str3);
        }
        m_counts["Nuts1"] = nuts1.Count();
        m_counts["Nuts2"] = nuts2.Count();
        m_counts["Nuts3"] = nuts3.Count();
    }

    // Activity i copies demo activity i modulo their number; later rounds get sub-activities of their
    // own ("S01" ... "S99" after the demo's sub-activity), so no two keys meet.
    std::vector<std::pair<const AreaTemplate*, std::string>> MakeActivities() const
    {
        std::vector<std::pair<const AreaTemplate*, std::string>> activities;
        for (int i = 0; i < m_nActivities; ++i) {
            const AreaTemplate& area = m_areas[i % m_areas.size()];
            const int nRound = i / static_cast<int>(m_areas.size());  // below 100, see LoadTemplates
            std::string strSpl = area.m_strSpl;
            // For example, with 30 demo activities, i = 65 copies activity 5 in round 2, and "S02"
            // is appended to its sub-activity.
            if (nRound > 0)
                strSpl += std::string("S") + char('0' + nRound / 10) + char('0' + nRound % 10);
            activities.emplace_back(&area, strSpl);
        }
        // Sorted by SNAP code, sub-activity and fuel, so rows are written in key order. The
        // pointers into m_areas stay valid because only LoadTemplates adds to that vector.
        std::sort(activities.begin(), activities.end(), [](const auto& a, const auto& b) {
            return std::tie(a.first->m_strSnap, a.second, a.first->m_strFuel) < std::tie(b.first->m_strSnap, b.second, b.first->m_strFuel);
        });
        return activities;
    }

    void WriteAreaSources()
    {
        Inserter actdef(m_db, "INSERT INTO Actdef (snap_id, lev_snap, spl_id, fuel_id, act_name) VALUES (?, 2, ?, ?, ?)");
        Inserter area(m_db, "INSERT INTO Act_area (snap_id, lev_snap, spl_id, fuel_id, uni_id) VALUES (?, 2, ?, ?, ?)");
        Inserter rates(m_db, "INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val)"
                             " VALUES (?, 2, ?, ?, ?, ?, ?)");
        Inserter efs(m_db, "INSERT INTO Emfa_asz (snap_id, lev_snap, spl_id, fuel_id, pol_id, emfa_val, uni_id)"
                           " VALUES (?, 2, ?, ?, ?, ?, ?)");
        Inserter local(m_db, "INSERT INTO Emfa_as (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, pol_id, emfa_val)"
                             " VALUES (?, 2, ?, ?, ?, ?, ?, ?)");
        // OR IGNORE is needed because activities that differ only in fuel share one SNAP code and
        // sub-activity pair.
        Inserter spl(m_db, "INSERT OR IGNORE INTO Snap_spl (snap_id, spl_id, spl_name) VALUES (?, ?, ?)");
        // Counts the activities from 0. The first activity and every tenth after it get a national
        // row; every seventh one that has factors also gets local factors.
        int nIndex = 0;
        for (const auto& [pArea, strSpl] : MakeActivities()) {
            const AreaTemplate& a = *pArea;
            const bool bNational = nIndex % 10 == 0;  // also a national rate, which the deepest level overrides
            const bool bLocal = nIndex % 7 == 0 && !a.m_efs.empty();
            ++nIndex;
            actdef.Text(a.m_strSnap).Text(strSpl).Text(a.m_strFuel).Text("Synthetic activity " + std::to_string(nIndex)).Row();
            area.Text(a.m_strSnap).Text(strSpl).Text(a.m_strFuel).Int(a.m_nUnit).Row();
            // An empty sub-activity gets no Snap_spl row. This can only happen in the first round,
            // when the demo's own key is empty.
            if (!strSpl.empty())
                spl.Text(a.m_strSnap).Text(strSpl).Text("Sub-activity " + strSpl).Row();
            // Each level-3 unit gets an even share of the national rate, varied by up to half. For
            // example, 1000 over 50 units gives a mean of 20 and values from 10 to 30. The
            // national row holds the sum of the varied values, so both levels agree.
            const double dMean = a.m_dNationalRate / static_cast<double>(m_level3.size());
            std::vector<double> values;
            double dTotal = 0.0;
            for (size_t k = 0; k < m_level3.size(); ++k) {
                values.push_back(Vary(dMean));
                dTotal += values.back();
            }
            if (bNational)
                rates.Text(a.m_strSnap).Text(strSpl).Text(a.m_strFuel).Text(m_strCountry).Int(0).Double(dTotal).Row();
            for (size_t k = 0; k < m_level3.size(); ++k)
                rates.Text(a.m_strSnap).Text(strSpl).Text(a.m_strFuel).Text(m_level3[k]).Int(3).Double(values[k]).Row();
            for (const auto& [strPollutant, dValue, nUnit] : a.m_efs)
                efs.Text(a.m_strSnap).Text(strSpl).Text(a.m_strFuel).Text(strPollutant).Double(Vary(dValue)).Int(nUnit).Row();
            if (bLocal) {
                // The first pollutant with local factors at a level-1 unit and at one of its level-2 units.
                const auto& [strPollutant, dValue, nUnit] = a.m_efs.front();
                // The first level-1 and first level-2 unit both come from k = 0 in WriteNuts, so
                // the level-2 unit lies inside the level-1 unit.
                local.Text(a.m_strSnap).Text(strSpl).Text(a.m_strFuel).Text(m_level1.front()).Int(1)
                    .Text(strPollutant).Double(Vary(dValue)).Row();
                local.Text(a.m_strSnap).Text(strSpl).Text(a.m_strFuel).Text(m_level2.front()).Int(2)
                    .Text(strPollutant).Double(Vary(dValue)).Row();
            }
        }
        m_counts["Actdef"] = actdef.Count();
        m_counts["Act_area"] = area.Count();
        m_counts["As_rates"] = rates.Count();
        m_counts["Emfa_asz"] = efs.Count();
        m_counts["Emfa_as"] = local.Count();
    }

    // Plant i copies demo plant i modulo their number, with its parts, rates, factors, measured emissions
    // and stacks, in another level-3 unit and with varied values.
    void WritePointSources()
    {
        Inserter plants(m_db, "INSERT INTO Lps_def (lps_id, lps_name, nuts3_id, lps_lg, lps_lg_c, lps_lt, lps_lt_c,"
                              " ippc_code, nose_p, nace_code) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Inserter parts(m_db, "INSERT INTO Lps_parts (lps_id, part_id, snap_id, lev_snap, part_name, lcp_flag)"
                             " VALUES (?, ?, ?, 2, ?, ?)");
        Inserter rates(m_db, "INSERT INTO Lps_rates (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, lpsrat_val,"
                             " uni_id) VALUES (?, 2, ?, ?, ?, ?, ?, ?)");
        Inserter efs(m_db, "INSERT INTO Emfa_lps (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, pol_id, emfa_val,"
                           " uni_id) VALUES (?, 2, ?, ?, ?, ?, ?, ?, ?)");
        Inserter direct(m_db, "INSERT INTO Lps_act_emis (lps_id, part_id, pol_id, em_val, uni_id) VALUES (?, ?, ?, ?, ?)");
        Inserter stacks(m_db, "INSERT INTO Lps_stack (lps_id, lpsst_id, lpsst_he, lpsst_out, lpsst_tmp, lpsst_flr)"
                              " VALUES (?, ?, ?, ?, ?, ?)");
        Inserter shares(m_db, "INSERT INTO Act_stack (lps_id, part_id, lpsst_id, perc) VALUES (?, ?, ?, ?)");
        for (int i = 0; i < m_nPlants; ++i) {
            // LoadTemplates throws when plants are asked for but the demo has none, so the modulo
            // never divides by zero here.
            const PlantTemplate& plant = m_plants[i % m_plants.size()];
            char szId[16];
            // The id is PS followed by the 1-based index in six digits, e.g. PS000042 for i = 41.
            // Up to 10000000 plants give ids of at most 10 characters, which fits the 16-byte
            // buffer.
            std::snprintf(szId, sizeof szId, "PS%06d", i + 1);
            const std::string strPlant = szId;
            const auto& d = plant.m_def;
            // The name gets the round number, so the third copy of a demo plant ends in " 3".
            // Plants are spread over the level-3 units in turn, and the remaining definition
            // columns are copied unchanged.
            plants.Text(strPlant).Text(d[1] + " " + std::to_string(i / m_plants.size() + 1)).Text(m_level3[i % m_level3.size()])
                .Text(d[2]).Text(d[3]).Text(d[4]).Text(d[5]).Text(d[6]).Text(d[7]).Text(d[8]).Row();
            // Part ids are copied unchanged, so rates, factors, measured emissions and stack
            // shares still refer to the parts of the new plant.
            for (const auto& r : plant.m_parts)
                parts.Text(strPlant).Text(r[0]).Text(r[1]).Text(r[2]).Int(std::stoi(r[3])).Row();
            // Template rows lack lps_id and have their own column order, so each insert rearranges
            // them. A rate row is (part, snap, spl, fuel, value, unit), and its snap is bound
            // first.
            for (const auto& r : plant.m_rates)
                rates.Text(r[1]).Text(r[2]).Text(r[3]).Text(strPlant).Text(r[0]).Double(Vary(std::stod(r[4]))).Int(std::stoi(r[5])).Row();
            for (const auto& r : plant.m_efs)
                efs.Text(r[1]).Text(r[2]).Text(r[3]).Text(strPlant).Text(r[0]).Text(r[4]).Double(Vary(std::stod(r[5])))
                    .Int(std::stoi(r[6])).Row();
            for (const auto& r : plant.m_direct)
                direct.Text(strPlant).Text(r[0]).Text(r[1]).Double(Vary(std::stod(r[2]))).Int(std::stoi(r[3])).Row();
            // Stack geometry and stack shares are copied unchanged. Only rates, factors and
            // measured emissions are varied.
            for (const auto& r : plant.m_stacks)
                stacks.Text(strPlant).Text(r[0]).Double(std::stod(r[1])).Double(std::stod(r[2])).Double(std::stod(r[3]))
                    .Double(std::stod(r[4])).Row();
            for (const auto& r : plant.m_shares)
                shares.Text(strPlant).Text(r[0]).Text(r[1]).Double(std::stod(r[2])).Row();
        }
        m_counts["Lps_def"] = plants.Count();
        m_counts["Lps_parts"] = parts.Count();
        m_counts["Lps_rates"] = rates.Count();
        m_counts["Emfa_lps"] = efs.Count();
        m_counts["Lps_act_emis"] = direct.Count();
        m_counts["Lps_stack"] = stacks.Count();
        m_counts["Act_stack"] = shares.Count();
    }

    Database& m_db;
    std::mt19937 m_random;
    int m_nNuts = 0;
    int m_nActivities = 0;
    int m_nPlants = 0;
    // Digits per NUTS level. WriteNuts sets it before NutsCode reads it.
    int m_nFan = 2;
    std::string m_strCountry;
    std::vector<AreaTemplate> m_areas;
    std::vector<PlantTemplate> m_plants;
    // Codes of the written units in the order they were written. The area sources and plants take
    // their units from these lists.
    std::vector<std::string> m_level1, m_level2, m_level3;
    // A std::map, so PrintCounts lists the tables sorted by name.
    std::map<std::string, long long> m_counts;
};

// Copies the demo inventory (schema and root codes) into the file being built.
void CopyDemo(const std::string& strDemo, Database& target)
{
    Database demo(strDemo);
    // Only a version-4 inventory is accepted as the source of schema and codes.
    const auto version = demo.Rows("SELECT texts FROM Strings WHERE name = 'VR'");
    if (version.empty() || version[0][0] != "DATABASE-V-4")
        throw GenerateError(strDemo + " is not an inventory database of version 4");
    // The SQLite backup API copies the whole demo database into the target's main database and
    // replaces whatever it held. Stepping with -1 copies all pages in one call, and
    // sqlite3_backup_finish reports the outcome.
    sqlite3_backup* pBackup = sqlite3_backup_init(target.Handle(), "main", demo.Handle(), "main");
    if (pBackup == nullptr)
        throw GenerateError(std::string("cannot copy the demo inventory: ") + sqlite3_errmsg(target.Handle()));
    sqlite3_backup_step(pBackup, -1);
    if (sqlite3_backup_finish(pBackup) != SQLITE_OK)
        throw GenerateError(std::string("cannot copy the demo inventory: ") + sqlite3_errmsg(target.Handle()));
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    // Exit status 2 means a usage error; status 1 means a failed generation.
    if (!ParseOptions(argc, argv, options)) {
        PrintUsage(std::cerr);
        return 2;
    }
    // The default path is relative to the program: the parent of the program's directory, then
    // home/demo/demo_inventory_v4.db.
    if (options.m_strDemo.empty())
        options.m_strDemo = (std::filesystem::absolute(argv[0]).parent_path().parent_path() / "home" / "demo"
                             / "demo_inventory_v4.db").string();
    if (!std::filesystem::is_regular_file(options.m_strDemo)) {
        std::cerr << "vesk-geninventory: the demo inventory " << options.m_strDemo << " does not exist\n";
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    const std::filesystem::path output = options.m_strOutput;
    // The database is built under a ".building" name and renamed only after the commit, so a
    // failed run leaves nothing under the output name.
    const std::filesystem::path temporary = output.string() + ".building";
    std::error_code ec;
    // Removes a leftover file from an earlier run. The error code absorbs the case where no such
    // file exists.
    std::filesystem::remove(temporary, ec);
    try {
        {
            // This block closes the Database before the rename.
            Database db(temporary.string());
            CopyDemo(options.m_strDemo, db);
            // With the journal and syncing off, the temporary file is lost on a crash instead of
            // being recovered. One transaction wraps every delete and insert.
            db.Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
            Generator generator(db, options);
            generator.Run();
            db.Exec("COMMIT");
            // The time also covers the copy of the demo.
            const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::cout << output.string() << " written in " << dSeconds << " s:\n";
            generator.PrintCounts(std::cout);
        }
        std::filesystem::rename(temporary, output);
    } catch (const GenerateError& error) {
        std::filesystem::remove(temporary, ec);
        std::cerr << "vesk-geninventory: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
