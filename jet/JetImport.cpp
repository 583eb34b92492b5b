/*
 * Imports an Access (Jet) database into an SQLite connection by forking a reader process. The
 * parent checks the file's kind and size and works out a memory limit. The child reads every user
 * table and saved query into an in-memory SQLite database under that limit, then sends progress, a
 * failure reason, a text report and the serialized database back over a pipe in typed frames. The
 * parent reads the frames with a stall timeout and kills the child when it stops making progress
 * or reports a failure. On success it hands the image to the target connection read-only, with the
 * Jet SQL functions registered, so a crash, hang or runaway memory use on a damaged file ends only
 * the child.
 */
#include "JetImport.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

// Under AddressSanitizer the reader process limits its heap through the allocator.
#if defined(__SANITIZE_ADDRESS__)
#define KESTROVA_READER_HEAP_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTROVA_READER_HEAP_HOOK 1
#endif
#endif
#ifndef KESTROVA_READER_HEAP_HOOK
// Without a sanitizer the reader process limits its address space with setrlimit instead.
#define KESTROVA_READER_HEAP_HOOK 0
#endif
#if KESTROVA_READER_HEAP_HOOK
// The sanitizer runtime's allocator interface (its header does not come with every compiler).
extern "C" {
std::size_t __sanitizer_get_current_allocated_bytes();
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t), void (*)(const volatile void*));
}
#endif

#include "InputFile.h"
#include "JetFunctions.h"
#include "JetQuery.h"
#include "JetReader.h"
#include "JetSql.h"
#include "SqliteHandles.h"

namespace {

// --- the file header ---------------------------------------------------------------------

constexpr long kJet3PageSize = 2048;
constexpr long kJet4PageSize = 4096;
// Offset of the format version byte: 0 Jet 3, 1 Jet 4, 2 and above Access 2007 and later.
constexpr std::streamoff kVersionOffset = 0x14;

// Checks what can be seen without the reading library: the size fits the page size of the
// format. Most truncated copies fail here with a clear reason.
bool CheckFileSize(const std::string& strPath, std::string& strError)
{
    std::ifstream file(strPath, std::ios::binary);
    char nVersion = 0;
    std::error_code ec;
    const auto nSize = std::filesystem::file_size(strPath, ec);
    // A file whose size cannot be read, or which ends before the version byte, fails here.
    if (!file || ec || !file.seekg(kVersionOffset) || !file.read(&nVersion, 1)) {
        strError = "the file is too short to be an Access database.";
        return false;
    }
    // Only version 0 uses 2048-byte pages; every other version is taken as 4096, so a Jet 3 file
    // needs at least 6144 bytes and a later one 12288.
    const long nPageSize = nVersion == 0 ? kJet3PageSize : kJet4PageSize;
    if (nSize < static_cast<std::uintmax_t>(3 * nPageSize)) {
        strError = "the file is too short to be an Access database.";
        return false;
    }
    // Example: a Jet 4 file of 12289 bytes passes the minimum, but 12289 % 4096 = 1, so it is
    // reported as truncated.
    if (nSize % static_cast<std::uintmax_t>(nPageSize) != 0) {
        strError = "the Access file is truncated (its size is not a whole number of "
                   + std::to_string(nPageSize) + "-byte pages).";
        return false;
    }
    return true;
}

// --- copying into SQLite (in the reader process) -----------------------------------------

// Calls the progress function at most twice a second, however often it is asked to.
class Heartbeat {
public:
    explicit Heartbeat(std::function<void()> fnBeat) : m_fnBeat(std::move(fnBeat)) {}
    void Beat()
    {
        const auto now = std::chrono::steady_clock::now();
        // Calls closer than 500 ms to the last beat are dropped, so callers may call this from
        // tight loops at the cost of one clock read.
        if (now - m_last >= std::chrono::milliseconds(500)) {
            m_last = now;
            m_fnBeat();
        }
    }

private:
    std::function<void()> m_fnBeat;
    std::chrono::steady_clock::time_point m_last{};
};

// Runs one or more statements; on failure the message from sqlite3_exec is preferred over the
// connection's current error, and the message sqlite3_exec allocated is released with
// sqlite3_free.
bool Exec(sqlite3* pDb, const std::string& strSql, std::string& strError)
{
    char* pszError = nullptr;
    if (sqlite3_exec(pDb, strSql.c_str(), nullptr, nullptr, &pszError) == SQLITE_OK)
        return true;
    strError = pszError != nullptr ? pszError : sqlite3_errmsg(pDb);
    sqlite3_free(pszError);
    return false;
}

void Bind(sqlite3_stmt* pStatement, int nIndex, const JetValue& value)
{
    switch (value.m_kind) {
    case JetValue::Kind::Null:
        sqlite3_bind_null(pStatement, nIndex);
        break;
    case JetValue::Kind::Integer:
        sqlite3_bind_int64(pStatement, nIndex, value.m_nInteger);
        break;
    case JetValue::Kind::Real:
        sqlite3_bind_double(pStatement, nIndex, value.m_dReal);
        break;
    case JetValue::Kind::Text:
        // The values stay untouched until the row is stored, so SQLite need not copy them.
        sqlite3_bind_text(pStatement, nIndex, value.m_strBytes.data(), static_cast<int>(value.m_strBytes.size()), SQLITE_STATIC);
        break;
    case JetValue::Kind::Blob:
        sqlite3_bind_blob(pStatement, nIndex, value.m_strBytes.data(), static_cast<int>(value.m_strBytes.size()), SQLITE_STATIC);
        break;
    }
}

// Creates the table with the declared types the reader reports and inserts every row through one
// prepared statement that is rebound and reset per row. It then adds a plain index over the
// primary key columns and appends the row count and elapsed seconds to the report. Any failure
// returns false with strError set; the caller then gives up the whole copy, so a half-filled table
// is not kept.
bool CopyTable(JetReader& reader, const std::string& strName, sqlite3* pDb, Heartbeat& heartbeat,
               JetImportReport& report, std::string& strError)
{
    const auto start = std::chrono::steady_clock::now();
    const auto pTable = reader.OpenTable(strName, strError);
    if (pTable == nullptr)
        return false;
    const auto& columns = pTable->Columns();
    // A table without columns would give an empty column list, which SQLite rejects, so it is
    // reported as damage instead.
    if (columns.empty()) {
        strError = "the Access file is damaged: table \"" + strName + "\" has no columns.";
        return false;
    }
    std::string strCreate = "CREATE TABLE " + QuoteSqliteName(strName) + " (";
    std::string strInsert = "INSERT INTO " + QuoteSqliteName(strName) + " VALUES (";
    // Example: columns Id and Name give a CREATE TABLE with both names passed through
    // QuoteSqliteName, and an INSERT ending in VALUES (?, ?).
    for (size_t i = 0; i < columns.size(); ++i) {
        strCreate += (i > 0 ? ", " : "") + QuoteSqliteName(columns[i].m_strName) + " " + columns[i].m_strDeclaredType;
        strInsert += i > 0 ? ", ?" : "?";
    }
    std::string strSqlError;
    SqliteStmt insert;
    // strSqlError stays empty when only the prepare fails, so the message then comes from the
    // connection.
    if (!Exec(pDb, strCreate + ")", strSqlError) || SqlitePrepare(pDb, strInsert + ")", insert) != SQLITE_OK) {
        strError = "table \"" + strName + "\" cannot be copied: " + (strSqlError.empty() ? sqlite3_errmsg(pDb) : strSqlError) + ".";
        return false;
    }

    std::vector<JetValue> values;
    long long nRows = 0;
    for (;;) {
        const JetTable::Step step = pTable->Next(values, strError);
        if (step == JetTable::Step::Error)
            return false;
        if (step == JetTable::Step::End)
            break;
        // SQLite parameters are 1-based: value 0 binds to parameter 1.
        for (size_t i = 0; i < values.size(); ++i)
            Bind(insert.get(), static_cast<int>(i) + 1, values[i]);
        if (sqlite3_step(insert.get()) != SQLITE_DONE) {
            strError = "table \"" + strName + "\" cannot be copied: " + sqlite3_errmsg(pDb) + ".";
            return false;
        }
        // Reset lets the statement run again with the same bindings; the Text and Blob bindings
        // point into values, which Next refills only after this.
        sqlite3_reset(insert.get());
        // A beat is asked for every 4096 rows; Heartbeat thins these to at most two a second.
        if (++nRows % 4096 == 0)
            heartbeat.Beat();
    }
    // PrimaryKey holds column positions into columns.
    if (!pTable->PrimaryKey().empty()) {
        std::string strKey;
        for (int nColumn : pTable->PrimaryKey())
            strKey += (strKey.empty() ? "" : ", ") + QuoteSqliteName(columns[static_cast<size_t>(nColumn)].m_strName);
        // The index only speeds up lookups; a name clash leaves the table without it.
        Exec(pDb, "CREATE INDEX " + QuoteSqliteName(strName + " PrimaryKey") + " ON " + QuoteSqliteName(strName) + " (" + strKey + ")",
             strSqlError);
    }
    // The elapsed time includes building the index.
    report.m_tables.push_back({strName, nRows, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()});
    return true;
}

// Finds a column by name without regard to case, returning the first match or -1 when none
// matches.
int ColumnIndex(const std::vector<JetColumn>& columns, const char* pszName)
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (strcasecmp(columns[i].m_strName.c_str(), pszName) == 0)
            return static_cast<int>(i);
    return -1;
}

// The rows of MSysQueries by the object id of their query, in stored order.
bool ReadSavedQueries(JetReader& reader, std::map<long, std::vector<JetQueryRow>>& queries, std::string& strError)
{
    const auto pTable = reader.OpenTable("MSysQueries", strError);
    if (pTable == nullptr)
        return false;
    const auto& columns = pTable->Columns();
    const int nId = ColumnIndex(columns, "ObjectId");
    const int nAttribute = ColumnIndex(columns, "Attribute");
    const int nFlag = ColumnIndex(columns, "Flag");
    const int nName1 = ColumnIndex(columns, "Name1");
    const int nName2 = ColumnIndex(columns, "Name2");
    const int nExpression = ColumnIndex(columns, "Expression");
    // All six columns must exist; a missing one fails the whole read, and CreateViews then gives
    // that as the reason for every query.
    if (nId < 0 || nAttribute < 0 || nFlag < 0 || nName1 < 0 || nName2 < 0 || nExpression < 0) {
        strError = "the table of saved queries lacks columns";
        return false;
    }
    std::vector<JetValue> values;
    JetTable::Step step;
    while ((step = pTable->Next(values, strError)) == JetTable::Step::Row) {
        // Values of another kind, such as Null, read as empty text or 0.
        const auto Text = [&](int n) {
            const JetValue& v = values[static_cast<size_t>(n)];
            return v.m_kind == JetValue::Kind::Text ? v.m_strBytes : std::string();
        };
        const auto Integer = [&](int n) {
            const JetValue& v = values[static_cast<size_t>(n)];
            return v.m_kind == JetValue::Kind::Integer ? static_cast<int>(v.m_nInteger) : 0;
        };
        JetQueryRow row;
        row.m_nAttribute = Integer(nAttribute);
        row.m_nFlag = Integer(nFlag);
        row.m_strName1 = Text(nName1);
        row.m_strName2 = Text(nName2);
        row.m_strExpression = Text(nExpression);
        // Rows are grouped by the low 24 bits of ObjectId, and push_back keeps the table's row
        // order within each group.
        const long nObject = static_cast<long>(values[static_cast<size_t>(nId)].m_nInteger & 0x00FFFFFF);
        queries[nObject].push_back(std::move(row));
    }
    // The loop also stops on Error, which returns false with strError set by Next.
    return step == JetTable::Step::End;
}

// Creates a view for every saved select and union query that can be rebuilt, translated and
// read by SQLite; the others go to the report with the reason. A query over another query
// can be created only after it, so the queries are tried round by round until a round
// creates none.
void CreateViews(JetReader& reader, sqlite3* pDb, Heartbeat& heartbeat, JetImportReport& report)
{
    std::map<long, std::vector<JetQueryRow>> rowsById;
    std::string strReadError;
    // A file without MSysQueries counts as read with no rows, leaving each query's rows empty for
    // BuildJetQuerySql to judge.
    const bool bRead = !reader.HasTable("MSysQueries") || ReadSavedQueries(reader, rowsById, strReadError);
    struct Pending {
        std::string m_strName;
        std::string m_strSql;
        std::string m_strReason;
    };
    std::vector<Pending> pending;
    for (const JetQueryObject& query : reader.Queries()) {
        // Access keeps the record sources of forms and reports as hidden "~sq_" queries.
        if (query.m_strName.empty() || query.m_strName[0] == '~')
            continue;
        // strReason stays empty only when the query was both rebuilt and translated;
        // BuildJetQuerySql fills strReason itself when it fails.
        std::string strJet, strSqlite, strReason;
        if (!bRead)
            strReason = "its definition cannot be read: " + strReadError;
        else if (!BuildJetQuerySql(rowsById[query.m_nId], query.m_nFlags, strJet, strReason))
            ;
        else if (!TranslateJetSelect(strJet, strSqlite, strReason))
            strReason = "its SQL cannot be translated: " + strReason;
        if (strReason.empty())
            pending.push_back({query.m_strName, strSqlite, {}});
        else
            report.m_skippedQueries.emplace_back(query.m_strName, strReason);
    }
    // Example: if query B reads from query A but comes first, round one fails B and creates A, and
    // round two creates B. A round that creates nothing ends the loop, and the queries left keep
    // their last SQLite error.
    for (bool bProgress = true; bProgress && !pending.empty();) {
        bProgress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            heartbeat.Beat();
            const std::string strView = QuoteSqliteName(it->m_strName);
            std::string strError;
            SqliteStmt check;
            bool bCreated = Exec(pDb, "CREATE VIEW " + strView + " AS " + it->m_strSql, strError);
            // Preparing a SELECT on the new view catches errors that show only when the view is
            // read; the view is dropped so a later round can try again once what it reads exists.
            if (bCreated && SqlitePrepare(pDb, "SELECT * FROM " + strView, check) != SQLITE_OK) {
                strError = sqlite3_errmsg(pDb);
                Exec(pDb, "DROP VIEW " + strView, strReadError);
                bCreated = false;
            }
            if (bCreated) {
                report.m_views.push_back(it->m_strName);
                it = pending.erase(it);
                bProgress = true;
            } else {
                it->m_strReason = "SQLite does not accept it: " + strError;
                ++it;
            }
        }
    }
    for (const auto& query : pending)
        report.m_skippedQueries.emplace_back(query.m_strName, query.m_strReason);
}

// Opens the file with the reading library, copies every user table and then the views inside one
// transaction, and commits. A failing table returns at once without a commit; the in-memory
// database is then thrown away with the reader process.
bool CopyJetFile(const std::string& strPath, sqlite3* pDb, Heartbeat& heartbeat, JetImportReport& report, std::string& strError)
{
    JetReader reader;
    if (!reader.Open(strPath, strError))
        return false;
    heartbeat.Beat();
    std::string strSqlError;
    if (!Exec(pDb, "BEGIN", strSqlError)) {
        strError = strSqlError + ".";
        return false;
    }
    for (const std::string& strTable : reader.UserTables()) {
        heartbeat.Beat();
        if (!CopyTable(reader, strTable, pDb, heartbeat, report, strError))
            return false;
    }
    CreateViews(reader, pDb, heartbeat, report);
    if (!Exec(pDb, "COMMIT", strSqlError)) {
        strError = strSqlError + ".";
        return false;
    }
    return true;
}

// --- the reader process ------------------------------------------------------------------
// The parent reads frames from a pipe: a type byte, an 8-byte length and the payload.
// 'P' progress (empty), 'E' the reason of a failure, 'R' the report, 'D' the SQLite image.

constexpr size_t kFrameHeader = 9;

// Writes frames to the pipe's write end in the reader process.
class PipeWriter {
public:
    explicit PipeWriter(int fd) : m_fd(fd) {}
    // Writes one frame; the process ends when the parent is gone.
    void Frame(char cType, const void* pData, std::uint64_t nSize)
    {
        // The length goes little-endian after the type byte: 300 gives 0x2C, 0x01 and six zero
        // bytes.
        unsigned char header[kFrameHeader];
        header[0] = static_cast<unsigned char>(cType);
        for (int i = 0; i < 8; ++i)
            header[1 + i] = static_cast<unsigned char>(nSize >> (8 * i));
        WriteAll(header, sizeof header);
        WriteAll(pData, nSize);
    }
    void Frame(char cType, const std::string& strText) { Frame(cType, strText.data(), strText.size()); }

private:
    void WriteAll(const void* pData, std::uint64_t nSize)
    {
        const auto* p = static_cast<const char*>(pData);
        while (nSize > 0) {
            // Writes go out in pieces of at most 1 MiB and are retried when a signal interrupts
            // them; any other failure ends the process with status 3 without unwinding.
            const ssize_t n = write(m_fd, p, std::min<std::uint64_t>(nSize, 1 << 20));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                _exit(3);
            p += n;
            nSize -= static_cast<std::uint64_t>(n);
        }
    }
    int m_fd;
};

// Replaces tabs and line breaks with spaces, so a name or reason can neither split a report line
// nor add a field to it.
std::string Field(const std::string& s)
{
    std::string strResult = s;
    for (char& c : strResult)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return strResult;
}

// Writes one tab-separated line per table (T, name, rows, microseconds), created view (V, name)
// and skipped query (S, name, reason). Seconds go as whole microseconds: 1.25 s becomes 1250000.
std::string ReportText(const JetImportReport& report)
{
    std::string s;
    for (const auto& table : report.m_tables)
        s += "T\t" + Field(table.m_strName) + "\t" + std::to_string(table.m_nRows) + "\t"
             + std::to_string(std::llround(table.m_dSeconds * 1e6)) + "\n";
    for (const auto& strName : report.m_views)
        s += "V\t" + Field(strName) + "\n";
    for (const auto& [strName, strReason] : report.m_skippedQueries)
        s += "S\t" + Field(strName) + "\t" + Field(strReason) + "\n";
    return s;
}

// Reverses ReportText line by line; a line whose type letter and field count match none of the
// three forms is ignored, and a last line without a newline still counts.
JetImportReport ParseReport(const std::string& strText)
{
    JetImportReport report;
    size_t nStart = 0;
    while (nStart < strText.size()) {
        size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strText.size();
        // Parsing starts with one empty field, so n tabs give n + 1 fields and an empty line gives
        // one empty field.
        std::vector<std::string> fields(1);
        for (size_t i = nStart; i < nEnd; ++i) {
            if (strText[i] == '\t')
                fields.emplace_back();
            else
                fields.back() += strText[i];
        }
        if (fields[0] == "T" && fields.size() == 4)
            report.m_tables.push_back({fields[1], std::stoll(fields[2]), static_cast<double>(std::stoll(fields[3])) / 1e6});
        else if (fields[0] == "V" && fields.size() == 2)
            report.m_views.push_back(fields[1]);
        else if (fields[0] == "S" && fields.size() == 3)
            report.m_skippedQueries.emplace_back(fields[1], fields[2]);
        nStart = nEnd + 1;
    }
    return report;
}

#if !KESTROVA_READER_HEAP_HOOK
// Address space the process uses now, in bytes.
std::uint64_t AddressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t nPages = 0;
    // The first number in statm is the total program size in pages; a failed read leaves 0.
    statm >> nPages;
    return nPages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}
#endif

#if KESTROVA_READER_HEAP_HOOK
// The sanitizers' allocator reserves its whole heap when the process starts, so a limit of the
// address space does not hold it back; the reader process counts its heap instead and ends
// with the out-of-memory failure when it grows past the limit. The hook runs inside malloc:
// it neither allocates nor throws.
std::size_t theReaderHeapLimit = 0;
// Write end of the pipe, set in the reader process before the hook is installed.
int theReaderPipe = -1;

// Runs on every allocation once installed and returns at once while the allocator's count of live
// bytes stays within theReaderHeapLimit. Past it, it sends a prebuilt 'E' frame from a stack
// buffer and ends the process. Only the lowest length byte is set and the rest stay zero from the
// initializer, which is enough because the message is shorter than 256 bytes.
void StopAtHeapLimit(const volatile void*, std::size_t)
{
    if (__sanitizer_get_current_allocated_bytes() <= theReaderHeapLimit)
        return;
    static const char szReason[] = "reading the Access file ran out of memory; the file is probably damaged.";
    unsigned char frame[kFrameHeader + sizeof szReason - 1] = {'E'};
    frame[1] = static_cast<unsigned char>(sizeof szReason - 1);
    std::memcpy(frame + kFrameHeader, szReason, sizeof szReason - 1);
    [[maybe_unused]] const ssize_t n = write(theReaderPipe, frame, sizeof frame);
    _exit(1);
}

// The free hook does nothing: freed memory already lowers the allocator's live count that
// StopAtHeapLimit checks.
void IgnoreFree(const volatile void*) {}
#endif

// What the reader process may use on top of what it shares with the caller at the fork.
struct ReaderMemory {
    // Measured in the parent before the fork: live heap bytes under a sanitizer, otherwise the
    // total address space.
    std::uint64_t m_nInUse = 0;
    // Bytes the reader process may add on top of m_nInUse.
    std::uint64_t m_nBudget = 0;
};

// Worked out before the reader process starts, which then does as little as it can besides
// reading: another thread of the caller may have held a lock at the fork.
ReaderMemory ReaderMemoryLimit(const std::string& strPath, const JetImportOptions& options)
{
    std::error_code ec;
    const std::uint64_t nFileSize = std::filesystem::file_size(strPath, ec);
    ReaderMemory memory;
    // A positive option overrides the budget worked out from the file size; if the size cannot be
    // read, the budget comes from size 0, which gives the floor.
    memory.m_nBudget = options.m_nMemoryBudget > 0 ? options.m_nMemoryBudget : JetReaderMemoryBudget(ec ? 0 : nFileSize);
#if KESTROVA_READER_HEAP_HOOK
    memory.m_nInUse = __sanitizer_get_current_allocated_bytes();
#else
    memory.m_nInUse = AddressSpaceInUse();
#endif
    return memory;
}

// Sets the reader process's memory limit: its own use may grow by the budget, whatever the
// caller's limits are (the hard limit of the caller still holds, as no process may raise it).
void LimitReaderMemory(const ReaderMemory& memory, int fd)
{
#if KESTROVA_READER_HEAP_HOOK
    // The limit is the baseline plus the budget, compared against live heap bytes.
    theReaderHeapLimit = static_cast<std::size_t>(memory.m_nInUse + memory.m_nBudget);
    theReaderPipe = fd;
    __sanitizer_install_malloc_and_free_hooks(StopAtHeapLimit, IgnoreFree);
#else
    (void)fd;
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    const rlim_t nWanted = static_cast<rlim_t>(memory.m_nInUse + memory.m_nBudget);
    // Example: 300 MiB in use and a 256 MiB budget ask for 556 MiB; under a 400 MiB hard limit the
    // soft limit becomes 400 MiB. Once the limit is reached, new throws std::bad_alloc, which
    // RunReaderProcess catches.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? nWanted : std::min(nWanted, limit.rlim_max);
    setrlimit(RLIMIT_AS, &limit);
#endif
}

// Runs in the forked child and never returns. After quieting the standard streams, turning off
// core dumps and limiting memory, it copies the file into an in-memory SQLite database, sending
// 'P' frames while it works, then an 'R' report and a 'D' image, and ends with status 0. Failures
// it catches, std::bad_alloc and other exceptions included, send one 'E' frame and end with status
// 1. _exit is used throughout so no exit handlers or static destructors run in the child.
[[noreturn]] void RunReaderProcess(const std::string& strPath, int fd, const ReaderMemory& memory)
{
    // libmdb writes warnings to standard error; a damaged file must not flood the caller's.
    const int nNull = open("/dev/null", O_RDWR);
    if (nNull >= 0) {
        dup2(nNull, STDIN_FILENO);
        dup2(nNull, STDOUT_FILENO);
        dup2(nNull, STDERR_FILENO);
    }
    // A crash on a damaged file leaves no core file behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    LimitReaderMemory(memory, fd);
    // Reading options from the caller's environment do not reach the library; MDB_ICONV asks it
    // for UTF-8 text.
    unsetenv("MDB_OPTS");
    setenv("MDB_ICONV", "UTF-8", 1);

    PipeWriter writer(fd);
    try {
        SqliteDb db;
        // The whole copy lives in this process's heap, which the memory limit covers.
        if (SqliteOpen(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, db) != SQLITE_OK) {
            writer.Frame('E', "the in-memory copy cannot be created.");
            _exit(1);
        }
        sqlite3* pDb = db.get();
        std::string strError;
        // Nothing is rolled back: a failed copy is thrown away whole.
        Exec(pDb, "PRAGMA journal_mode = OFF", strError);
        RegisterJetSqlFunctions(pDb);
        // Each beat sends an empty 'P' frame, which only restarts the parent's stall timer.
        Heartbeat heartbeat([&writer] { writer.Frame('P', nullptr, 0); });
        // Long statements (an index over millions of rows) beat too.
        sqlite3_progress_handler(
            pDb, 100000,
            [](void* p) {
                // Returning 0 lets the running statement go on; a nonzero value would interrupt
                // it.
                static_cast<Heartbeat*>(p)->Beat();
                return 0;
            },
            &heartbeat);
        JetImportReport report;
        if (!CopyJetFile(strPath, pDb, heartbeat, report, strError)) {
            writer.Frame('E', strError);
            _exit(1);
        }
        sqlite3_progress_handler(pDb, 0, nullptr, nullptr);
        // The report goes before the image, so the parent has it by the time the image frame and
        // the pipe's close end the stream.
        writer.Frame('R', ReportText(report));
        sqlite3_int64 nImage = 0;
        // With flags 0 SQLite returns a fresh copy and its size; null with size 0 is taken as an
        // empty database, and null with a size as a failed allocation.
        unsigned char* pImage = sqlite3_serialize(pDb, "main", &nImage, 0);
        if (pImage == nullptr && nImage == 0) {
            // A file without tables and queries gives an empty database.
            writer.Frame('D', nullptr, 0);
            _exit(0);
        }
        if (pImage == nullptr) {
            writer.Frame('E', "the Access file is too large to be read into memory.");
            _exit(1);
        }
        writer.Frame('D', pImage, static_cast<std::uint64_t>(nImage));
        _exit(0);
    } catch (const std::bad_alloc&) {
        writer.Frame('E', "reading the Access file ran out of memory; the file is probably damaged.");
        _exit(1);
    } catch (const std::exception& e) {
        writer.Frame('E', std::string("reading the Access file failed (") + e.what() + "); the file is probably damaged.");
        _exit(1);
    }
}

// Reads the parent's end of the pipe. The result is Ok when all bytes arrived, End when the writer
// closed before any, Stalled when no data came within the timeout, and Broken on other errors or a
// close partway through.
class PipeReader {
public:
    enum class Result { Ok, End, Stalled, Broken };

    PipeReader(int fd, int nTimeoutMs) : m_fd(fd), m_nTimeoutMs(nTimeoutMs) {}

    // Reads exactly nSize bytes; End when the pipe closes before the first byte.
    Result Read(void* pData, std::uint64_t nSize)
    {
        auto* p = static_cast<char*>(pData);
        std::uint64_t nDone = 0;
        while (nDone < nSize) {
            pollfd pfd{m_fd, POLLIN, 0};
            // The timeout restarts with every poll, so it measures silence rather than total time,
            // and progress frames keep a slow import alive.
            const int nReady = poll(&pfd, 1, m_nTimeoutMs);
            if (nReady < 0 && errno == EINTR)
                continue;
            if (nReady == 0)
                return Result::Stalled;
            if (nReady < 0)
                return Result::Broken;
            // At most 1 MiB per read.
            const ssize_t n = read(m_fd, p + nDone, std::min<std::uint64_t>(nSize - nDone, 1 << 20));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return nDone == 0 ? Result::End : Result::Broken;
            nDone += static_cast<std::uint64_t>(n);
        }
        return Result::Ok;
    }

private:
    int m_fd;
    int m_nTimeoutMs;
};

// Owns the image received from the child, allocated with sqlite3_malloc64 and released with
// sqlite3_free unless m_p was handed over and cleared.
struct ImageBuffer {
    unsigned char* m_p = nullptr;
    std::uint64_t m_nSize = 0;
    ~ImageBuffer() { sqlite3_free(m_p); }
};

}  // namespace

// Allows 64 bytes of reading per byte of file, kept between 256 MiB and 8 GiB. Examples: a 1 MiB
// file gets the 256 MiB floor, a 100 MiB file gets 6400 MiB, a 200 MiB file gets the 8 GiB
// ceiling. Capping the size at 8 GiB before multiplying keeps the product far from overflowing.
std::uint64_t JetReaderMemoryBudget(std::uint64_t nFileSize)
{
    constexpr std::uint64_t kFloor = std::uint64_t{256} << 20;
    constexpr std::uint64_t kCeiling = std::uint64_t{8} << 30;
    return std::clamp(std::min(nFileSize, kCeiling) * 64, kFloor, kCeiling);
}

// Classifies a path by its first 20 bytes: the 16-byte SQLite header string including its
// terminating zero, or the Jet or ACE signature at offset 4. Files that are not regular, or that
// cannot be opened, checked or read, give Unreadable, and a zero-length file gives Empty.
// O_NONBLOCK keeps the open from waiting on a FIFO.
DatabaseFileKind DatabaseFileKindOf(const std::string& strPath)
{
    const int nFd = open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (nFd < 0)
        return DatabaseFileKind::Unreadable;
    struct stat status {};
    DatabaseFileKind kind = DatabaseFileKind::Unreadable;
    // Zero-filled, so the bytes a file shorter than 20 bytes lacks compare as zeros.
    char header[20] = {};
    if (fstat(nFd, &status) != 0 || !S_ISREG(status.st_mode))
        kind = DatabaseFileKind::Unreadable;
    else if (status.st_size == 0)
        kind = DatabaseFileKind::Empty;
    else if (pread(nFd, header, sizeof header, 0) < 0)
        kind = DatabaseFileKind::Unreadable;
    else if (std::memcmp(header, "SQLite format 3", 16) == 0)
        kind = DatabaseFileKind::Sqlite;
    else if (std::memcmp(header + 4, "Standard Jet DB", 15) == 0 || std::memcmp(header + 4, "Standard ACE DB", 15) == 0)
        kind = DatabaseFileKind::Jet;
    else
        kind = DatabaseFileKind::Other;
    close(nFd);
    return kind;
}

// True for both the Jet and the ACE signatures.
bool IsJetFile(const std::string& strPath)
{
    return DatabaseFileKindOf(strPath) == DatabaseFileKind::Jet;
}

// Same as the full overload with the default options, discarding the report.
bool LoadJetFile(const std::string& strPath, sqlite3* pTarget, std::string& strError)
{
    JetImportReport report;
    return LoadJetFile(strPath, pTarget, strError, report);
}

// Checks the path, forks the reader process, collects its frames and on success attaches the
// received image to pTarget's main database read-only. report is reset first and filled only on
// success. Returns false with strError set when the child reports a failure, stalls, dies by a
// signal, sends no image, breaks the stream or exits with a nonzero status.
bool LoadJetFile(const std::string& strPath, sqlite3* pTarget, std::string& strError, JetImportReport& report,
                 const JetImportOptions& options)
{
    report = {};
    // The reading library opens the file blocking: a FIFO would stop it for good.
    if (std::string strProblem = InputFileProblem(strPath); !strProblem.empty()) {
        strError = strProblem;
        return false;
    }
    if (!CheckFileSize(strPath, strError))
        return false;
    const ReaderMemory memory = ReaderMemoryLimit(strPath, options);
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of any program this process's other threads exec.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        strError = std::string("the Access file cannot be read: ") + std::strerror(errno) + ".";
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        strError = std::string("the Access file cannot be read: ") + std::strerror(errno) + ".";
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The child keeps only the write end.
        close(fds[0]);
        RunReaderProcess(strPath, fds[1], memory);
    }
    // The parent must close its copy of the write end, otherwise reads would never see End after
    // the child exits.
    close(fds[1]);

    // A stall setting below 1 second is raised to 1 second of silence.
    PipeReader reader(fds[0], std::max(options.m_nStallSeconds, 1) * 1000);
    std::string strFailure;
    std::string strReport;
    ImageBuffer image;
    bool bImage = false;
    PipeReader::Result result = PipeReader::Result::Ok;
    for (;;) {
        unsigned char header[kFrameHeader];
        result = reader.Read(header, sizeof header);
        if (result != PipeReader::Result::Ok)
            break;
        std::uint64_t nSize = 0;
        // Rebuilds the little-endian length that PipeWriter::Frame wrote.
        for (int i = 7; i >= 0; --i)
            nSize = nSize << 8 | header[1 + i];
        if (header[0] == 'D') {
            bImage = true;
            sqlite3_free(image.m_p);
            // A repeated 'D' frame replaces the earlier image.
            image.m_p = nSize > 0 ? static_cast<unsigned char*>(sqlite3_malloc64(nSize)) : nullptr;
            image.m_nSize = nSize;
            if (image.m_p == nullptr && nSize > 0) {
                strFailure = "the Access file is too large to be read into memory.";
                break;
            }
            result = reader.Read(image.m_p, nSize);
        } else if ((header[0] == 'P' || header[0] == 'E' || header[0] == 'R') && nSize < (1u << 26)) {
            std::string strText(static_cast<size_t>(nSize), '\0');
            result = reader.Read(strText.data(), nSize);
            if (header[0] == 'E')
                strFailure = strText.empty() ? "reading the Access file failed." : strText;
            else if (header[0] == 'R')
                strReport = strText;
        } else {
            result = PipeReader::Result::Broken;
        }
        if (result != PipeReader::Result::Ok)
            break;
    }
    // A stalled or failing child is killed so that waitpid cannot block on it.
    if (result == PipeReader::Result::Stalled || !strFailure.empty())
        kill(pid, SIGKILL);
    close(fds[0]);
    int nStatus = 0;
    pid_t nWaited;
    // Waits again when a signal interrupts it, so the child is reaped in every case.
    while ((nWaited = waitpid(pid, &nStatus, 0)) < 0 && errno == EINTR) {
    }

    // Errors are checked in order: a reported reason, a stall, death by a signal, then anything
    // short of an image followed by a clean close and status 0.
    if (!strFailure.empty()) {
        strError = strFailure;
        return false;
    }
    if (result == PipeReader::Result::Stalled) {
        strError = "reading the Access file made no progress for " + std::to_string(options.m_nStallSeconds)
                   + " seconds; the file is probably damaged.";
        return false;
    }
    if (nWaited == pid && WIFSIGNALED(nStatus)) {
        strError = std::string("reading the Access file failed (") + strsignal(WTERMSIG(nStatus)) + "); the file is probably damaged.";
        return false;
    }
    if (!bImage || result != PipeReader::Result::End || (nWaited == pid && WEXITSTATUS(nStatus) != 0)) {
        strError = "reading the Access file failed; the file is probably damaged.";
        return false;
    }
    report = ParseReport(strReport);
    // An empty image stands for an empty database, and pTarget is left as it was.
    if (image.m_nSize == 0)
        return true;
    // The target takes the image over and frees it when it closes.
    const int rc = sqlite3_deserialize(pTarget, "main", image.m_p, static_cast<sqlite3_int64>(image.m_nSize),
                                       static_cast<sqlite3_int64>(image.m_nSize),
                                       SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    // With FREEONCLOSE SQLite frees the buffer even when the call fails, so ownership passes in
    // both cases and ImageBuffer must not free it.
    image.m_p = nullptr;
    if (rc != SQLITE_OK) {
        strError = std::string("the copy of the Access file cannot be opened: ") + sqlite3_errstr(rc) + ".";
        return false;
    }
    // Views in the image call the jet_ functions, so the target needs them registered to read
    // those views.
    RegisterJetSqlFunctions(pTarget);
    return true;
}
