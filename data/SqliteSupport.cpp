/*
 * Bridges the program's variant values and Jet habits to SQLite: it binds parameters from
 * variants, registers a Jet-style len function, and detects SQL text left after the first
 * statement.
 */
#include "SqliteSupport.h"

#include <string>
#include <string_view>

#include <sqlite3.h>

#include "SqliteHandles.h"

namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Length in characters of a UTF-8 text.
int Utf8Length(const unsigned char* p, int nBytes)
{
    // Counts every byte that is not a continuation byte (10xxxxxx), so the two bytes of "é" count
    // as one.
    int n = 0;
    for (int i = 0; i < nBytes; ++i)
        if ((p[i] & 0xC0) != 0x80)
            ++n;
    return n;
}

void JetLen(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // The text is fetched before its byte count so the count is of the UTF-8 form; NULL stays
    // NULL.
    const auto* p = sqlite3_value_text(argv[0]);
    sqlite3_result_int(ctx, Utf8Length(p, sqlite3_value_bytes(argv[0])));
}

}  // namespace

bool BindParams(sqlite3_stmt* pStatement, const CMParams& params, std::string& strError)
{
    int nIndex = 0;
    for (const auto& value : params) {
        // Placeholders are numbered from 1, so the index is advanced before binding; after the
        // loop it equals the number of values.
        ++nIndex;
        const int rc = std::visit(
            Overloaded{
                [&](const CMNull&) { return sqlite3_bind_null(pStatement, nIndex); },
                [&](std::int16_t n) { return sqlite3_bind_int(pStatement, nIndex, n); },
                [&](std::int32_t n) { return sqlite3_bind_int(pStatement, nIndex, n); },
                [&](std::int64_t n) { return sqlite3_bind_int64(pStatement, nIndex, n); },
                [&](float d) { return sqlite3_bind_double(pStatement, nIndex, d); },
                [&](double d) { return sqlite3_bind_double(pStatement, nIndex, d); },
                [&](const CMDate& d) { return sqlite3_bind_double(pStatement, nIndex, d.m_dDays); },
                [&](const std::string& s) {
                    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the bound value need not
                    // outlive this call.
                    return sqlite3_bind_text(pStatement, nIndex, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                },
                [&](const CMBoolean& b) { return sqlite3_bind_int(pStatement, nIndex, b.m_bValue ? 1 : 0); },
                [&](const CMCurrency& c) { return sqlite3_bind_double(pStatement, nIndex, c.m_dValue); },
                [&](const CMByte& b) { return sqlite3_bind_int(pStatement, nIndex, b.m_nValue); },
                [&](const CMDecimal& d) {
                    return sqlite3_bind_text(pStatement, nIndex, d.m_strText.data(),
                                             static_cast<int>(d.m_strText.size()), SQLITE_TRANSIENT);
                },
                [&](const CMBlob& b) {
                    return sqlite3_bind_blob(pStatement, nIndex, b.m_strBytes.data(),
                                             static_cast<int>(b.m_strBytes.size()), SQLITE_TRANSIENT);
                },
            },
            value);
        if (rc != SQLITE_OK) {
            // SQLITE_RANGE means the index went past the statement's last placeholder, that is,
            // more values than placeholders.
            strError = rc == SQLITE_RANGE ? "The statement has fewer parameters than values given."
                                          : sqlite3_errstr(rc);
            return false;
        }
    }
    // Catches the opposite case: two values for three placeholders pass every bind but fail here.
    if (nIndex != sqlite3_bind_parameter_count(pStatement)) {
        strError = "The statement has more parameters than values given.";
        return false;
    }
    return true;
}

void RegisterJetFunctions(sqlite3* pConnection)
{
    // Deterministic tells SQLite that len always gives the same result for the same argument.
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(pConnection, "len", 1, kFlags, nullptr, JetLen, nullptr, nullptr);
}

bool HasMoreStatements(sqlite3* pConnection, const char* pszTail, const char* pszEnd)
{
    if (pszTail == nullptr || pszTail >= pszEnd)
        return false;
    // SQLite yields no statement for text of only blanks, semicolons and comments; a failed
    // prepare also counts as more text.
    SqliteStmt next;
    const int rc = SqlitePrepare(pConnection, std::string_view(pszTail, static_cast<size_t>(pszEnd - pszTail)), next);
    return rc != SQLITE_OK || next != nullptr;
}
