#include "JetReader.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <iconv.h>

// mdbtools.h includes glib.h inside an extern "C" block, which C++ headers of glib refuse.
#include <glib.h>
#include <mdbtools.h>

#include "InputFile.h"

namespace {

// Flags in the high bits of a row's offset: deleted (or the new place of a moved row, which
// is read through its old place), and moved (the row holds the page and row it moved to).
constexpr int kRowDeleted = 0x8000;
constexpr int kRowMoved = 0x4000;
constexpr int kRowOffsetMask = 0x1fff;
// Flags of the length word of a memo or OLE value.
constexpr std::uint32_t kLongValueInline = 0x80000000u;
constexpr std::uint32_t kLongValueOnePage = 0x40000000u;
constexpr std::uint32_t kLongValueLengthMask = 0x3fffffffu;
constexpr size_t kLongValueHeader = 12;

std::uint32_t Le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
           | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t Le64(const unsigned char* p)
{
    return static_cast<std::uint64_t>(Le32(p)) | static_cast<std::uint64_t>(Le32(p + 4)) << 32;
}

void AppendUtf8(std::string& strOut, char32_t c)
{
    char buffer[8];
    strOut.append(buffer, static_cast<size_t>(g_unichar_to_utf8(static_cast<gunichar>(c), buffer)));
}

// Collects UTF-16 code units as UTF-8, pairing surrogates; a lone surrogate becomes U+FFFD.
class Utf16ToUtf8 {
public:
    explicit Utf16ToUtf8(std::string& strOut) : m_strOut(strOut) {}
    ~Utf16ToUtf8()
    {
        if (m_nHigh != 0)
            AppendUtf8(m_strOut, 0xFFFD);
    }
    void Put(char16_t u)
    {
        if (u >= 0xD800 && u < 0xDC00) {
            if (m_nHigh != 0)
                AppendUtf8(m_strOut, 0xFFFD);
            m_nHigh = u;
            return;
        }
        if (u >= 0xDC00 && u < 0xE000) {
            AppendUtf8(m_strOut, m_nHigh != 0 ? 0x10000 + ((m_nHigh - 0xD800) << 10) + (u - 0xDC00) : 0xFFFD);
            m_nHigh = 0;
            return;
        }
        if (m_nHigh != 0) {
            AppendUtf8(m_strOut, 0xFFFD);
            m_nHigh = 0;
        }
        AppendUtf8(m_strOut, u);
    }

private:
    std::string& m_strOut;
    char32_t m_nHigh = 0;
};

// Jet 4 text: UTF-16LE, or "compressed" (marker FF FE, then single bytes for the characters
// below 256 and a zero byte switching between single bytes and UTF-16 units).
void DecodeJet4Text(const unsigned char* p, size_t n, std::string& strOut)
{
    Utf16ToUtf8 sink(strOut);
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        bool bCompressed = true;
        for (size_t i = 2; i < n;) {
            if (p[i] == 0) {
                bCompressed = !bCompressed;
                ++i;
            } else if (bCompressed) {
                sink.Put(p[i++]);
            } else if (i + 1 < n) {
                sink.Put(static_cast<char16_t>(p[i] | p[i + 1] << 8));
                i += 2;
            } else {
                break;
            }
        }
        return;
    }
    for (size_t i = 0; i + 1 < n; i += 2)
        sink.Put(static_cast<char16_t>(p[i] | p[i + 1] << 8));
}

// Bytes a fixed-size value of a Jet type takes (0 for the types of variable size).
size_t FixedSize(int nType)
{
    switch (nType) {
    case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT:
    case MDB_COMPLEX:
    case MDB_FLOAT: return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME: return 8;
    case MDB_REPID: return 16;
    case MDB_NUMERIC: return 17;
    default: return 0;
    }
}

std::string DeclaredType(const MdbColumn& column, bool bJet3)
{
    switch (column.col_type) {
    case MDB_BOOL: return "BOOLEAN";
    case MDB_BYTE: return "BYTE";
    case MDB_INT: return "SMALLINT";
    case MDB_LONGINT: return "INTEGER";
    case MDB_COMPLEX: return "INTEGER";
    case MDB_MONEY: return "CURRENCY";
    case MDB_FLOAT: return "SINGLE";
    case MDB_DOUBLE: return "DOUBLE";
    case MDB_DATETIME: return "DATETIME";
    case MDB_TEXT: {
        // Jet 4 keeps the size of a text column in bytes of UTF-16.
        const int nChars = bJet3 ? column.col_size : column.col_size / 2;
        return "VARCHAR(" + std::to_string(std::max(nChars, 1)) + ") COLLATE NOCASE";
    }
    case MDB_MEMO: return "TEXT COLLATE NOCASE";
    case MDB_REPID: return "TEXT";
    case MDB_NUMERIC:
        return "DECIMAL(" + std::to_string(column.col_prec) + "," + std::to_string(column.col_scale) + ")";
    default: return "BLOB";
    }
}

// A Jet 4 decimal: a sign byte, then a 128-bit magnitude as four little-endian 32-bit words,
// the most significant first; the column's scale places the decimal point.
std::string DecimalText(const unsigned char* p, int nScale)
{
    unsigned __int128 nMagnitude = 0;
    for (int i = 0; i < 4; ++i)
        nMagnitude = nMagnitude << 32 | Le32(p + 1 + 4 * i);
    std::string strDigits;
    do {
        strDigits += static_cast<char>('0' + static_cast<int>(nMagnitude % 10));
        nMagnitude /= 10;
    } while (nMagnitude != 0);
    nScale = std::clamp(nScale, 0, 38);
    while (static_cast<int>(strDigits.size()) <= nScale)
        strDigits += '0';
    std::reverse(strDigits.begin(), strDigits.end());
    if (nScale > 0)
        strDigits.insert(strDigits.size() - static_cast<size_t>(nScale), ".");
    return p[0] != 0 ? "-" + strDigits : strDigits;
}

std::string GuidText(const unsigned char* p)
{
    char sz[40];
    std::snprintf(sz, sizeof sz, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  p[3], p[2], p[1], p[0], p[5], p[4], p[7], p[6], p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]);
    return sz;
}

bool StartsWithNoCase(const std::string& s, const char* pszPrefix)
{
    const size_t n = std::strlen(pszPrefix);
    return s.size() >= n && g_ascii_strncasecmp(s.c_str(), pszPrefix, n) == 0;
}

// More columns than a table definition can describe (Access allows 255).
constexpr unsigned int kMaxColumns = 4096;
constexpr unsigned int kMaxIndexes = 4096;

unsigned int CatalogSize(const MdbHandle* pMdb)
{
    return pMdb->catalog == nullptr ? 0 : std::min(pMdb->num_catalog, static_cast<unsigned int>(pMdb->catalog->len));
}

// Whether libmdb can walk a usage map: type 0 is a start page and a bitmap of the pages that
// follow it, type 1 a list of page numbers of bitmap pages.
bool UsageMapIsSound(const unsigned char* pMap, size_t nSize, long nPages)
{
    if (pMap == nullptr || nSize < 1)
        return false;
    if (pMap[0] == 0)
        return nSize >= 5;
    if (pMap[0] != 1)
        return false;
    for (size_t i = 1; i + 4 <= nSize; i += 4) {
        const std::uint32_t nMapPage = Le32(pMap + i);
        if (nMapPage != 0 && static_cast<long>(nMapPage) >= nPages)
            return false;
    }
    return true;
}

}  // namespace

struct JetReader::Handle {
    MdbHandle* m_pMdb = nullptr;
    bool m_bJet3 = false;
    long m_nPages = 0;
    iconv_t m_codePage = reinterpret_cast<iconv_t>(-1);
    ~Handle()
    {
        if (m_codePage != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_codePage);
        if (m_pMdb != nullptr)
            mdb_close(m_pMdb);
    }
};

struct JetTable::State {
    MdbTableDef* m_pTable = nullptr;
    std::vector<MdbField> m_fields;
    std::vector<unsigned char> m_savedPage;
    bool m_bStarted = false;
    bool m_bAtEnd = false;
    unsigned int m_nRow = 0;
    // Rows returned so far, and whether their count is held against the declared one.
    unsigned long m_nRowsRead = 0;
    bool m_bCheckRowCount = false;
    ~State()
    {
        if (m_pTable != nullptr)
            mdb_free_tabledef(m_pTable);
    }
};

JetReader::JetReader() = default;
JetReader::~JetReader() = default;

bool JetReader::Open(const std::string& strPath, std::string& strError)
{
    m_pHandle = std::make_unique<Handle>();
    m_strPath = strPath;
    // libmdb opens the file blocking: a FIFO would stop the reading for good.
    if (strError = InputFileProblem(strPath); !strError.empty())
        return false;
    MdbHandle* pMdb = mdb_open(strPath.c_str(), MDB_NOFLAGS);
    if (pMdb != nullptr && (pMdb->f == nullptr || pMdb->fmt == nullptr || pMdb->fmt->pg_size <= 0
                            || pMdb->fmt->pg_size > static_cast<int>(sizeof pMdb->pg_buf))) {
        mdb_close(pMdb);
        pMdb = nullptr;
    }
    if (pMdb == nullptr) {
        strError = "the file is not an Access database libmdb can read.";
        return false;
    }
    m_pHandle->m_pMdb = pMdb;
    m_pHandle->m_bJet3 = pMdb->f->jet_version == MDB_VER_JET3;
    std::error_code ec;
    const auto nSize = std::filesystem::file_size(strPath, ec);
    m_pHandle->m_nPages = ec ? 0 : static_cast<long>(nSize / static_cast<std::uintmax_t>(pMdb->fmt->pg_size));
    if (m_pHandle->m_bJet3) {
        // Jet 3 texts are bytes of the database's code page (Western European when unknown).
        const std::string strCodePage = "CP" + std::to_string(pMdb->f->code_page);
        m_pHandle->m_codePage = iconv_open("UTF-8", strCodePage.c_str());
        if (m_pHandle->m_codePage == reinterpret_cast<iconv_t>(-1))
            m_pHandle->m_codePage = iconv_open("UTF-8", "CP1252");
    }

    if (mdb_read_catalog(pMdb, MDB_ANY) == nullptr || pMdb->catalog == nullptr) {
        strError = "the Access file is damaged: the list of its objects cannot be read.";
        return false;
    }
    for (unsigned int i = 0; i < CatalogSize(pMdb); ++i) {
        const auto* pEntry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(pMdb->catalog, i));
        if (pEntry == nullptr)
            continue;
        const std::string strName(pEntry->object_name, strnlen(pEntry->object_name, sizeof pEntry->object_name));
        if (pEntry->object_type == MDB_TABLE) {
            m_allTables.push_back(strName);
            if (!mdb_is_system_table(const_cast<MdbCatalogEntry*>(pEntry)) && !StartsWithNoCase(strName, "MSys"))
                m_userTables.push_back(strName);
        } else if (pEntry->object_type == MDB_QUERY) {
            m_queries.push_back({strName, static_cast<long>(pEntry->table_pg & 0x00FFFFFF), pEntry->flags});
        }
    }
    // The catalog lists itself; without that entry its rows were not readable.
    if (!HasTable("MSysObjects")) {
        strError = "the Access file is damaged: the list of its objects cannot be read.";
        return false;
    }
    return true;
}

bool JetReader::HasTable(const std::string& strName) const
{
    return std::any_of(m_allTables.begin(), m_allTables.end(),
                       [&](const std::string& s) { return g_ascii_strcasecmp(s.c_str(), strName.c_str()) == 0; });
}

std::unique_ptr<JetTable> JetReader::OpenTable(const std::string& strName, std::string& strError)
{
    MdbHandle* pMdb = m_pHandle->m_pMdb;
    MdbCatalogEntry* pEntry = nullptr;
    for (unsigned int i = 0; i < CatalogSize(pMdb) && pEntry == nullptr; ++i) {
        auto* p = static_cast<MdbCatalogEntry*>(g_ptr_array_index(pMdb->catalog, i));
        if (p != nullptr && p->object_type == MDB_TABLE && p->mdb == pMdb
            && strName == std::string(p->object_name, strnlen(p->object_name, sizeof p->object_name)))
            pEntry = p;
    }
    const std::string strCannotRead = "the Access file is damaged: the definition of table \"" + strName + "\" cannot be read.";
    if (pEntry == nullptr) {
        strError = strCannotRead;
        return nullptr;
    }
    auto pState = std::make_unique<JetTable::State>();
    pState->m_pTable = mdb_read_table(pEntry);
    // libmdb reads the columns a table claims one after the other, following page links;
    // a count beyond what a table definition can hold is damage.
    if (pState->m_pTable == nullptr || pState->m_pTable->num_cols > kMaxColumns || pState->m_pTable->num_real_idxs > kMaxIndexes
        || mdb_read_columns(pState->m_pTable) == nullptr || pState->m_pTable->columns == nullptr
        || pState->m_pTable->columns->len != pState->m_pTable->num_cols) {
        strError = strCannotRead;
        return nullptr;
    }
    MdbTableDef* pTable = pState->m_pTable;
    for (unsigned int i = 0; i < pTable->num_cols; ++i) {
        if (g_ptr_array_index(pTable->columns, i) == nullptr) {
            strError = strCannotRead;
            return nullptr;
        }
    }
    // libmdb walks the table's pages through its usage map without looking at it first: a
    // missing map (a value of length 0), a type it does not know, a map of type 0 shorter than
    // its 5-byte head or a map of type 1 naming map pages outside the file would make it read
    // beyond the map or stop the process.
    const std::string strNoPages = "the Access file is damaged: the list of pages of table \"" + strName + "\" cannot be read.";
    if (!UsageMapIsSound(pTable->usage_map, pTable->map_sz, m_pHandle->m_nPages)) {
        strError = strNoPages;
        return nullptr;
    }
    // The pages the table's usage map lists must lie in the file; a cut file lost some.
    guint32 nPage = 0;
    for (gint32 nNext; (nNext = mdb_map_find_next(pMdb, pTable->usage_map, static_cast<unsigned int>(pTable->map_sz), nPage)) > 0;) {
        if (static_cast<guint32>(nNext) <= nPage)
            break;
        if (nNext >= m_pHandle->m_nPages) {
            strError = "the Access file is damaged: pages of table \"" + strName + "\" are missing (the file may be cut short).";
            return nullptr;
        }
        // Every page the map lists is a data page of this table; libmdb would pass over any
        // other one (a page overwritten with zeros, say) and its rows would be lost unseen.
        if (mdb_read_alt_pg(pMdb, static_cast<unsigned long>(nNext)) != pMdb->fmt->pg_size || pMdb->alt_pg_buf[0] != MDB_PAGE_DATA
            || Le32(pMdb->alt_pg_buf + 4) != pEntry->table_pg) {
            strError = "the Access file is damaged: page " + std::to_string(nNext) + " of table \"" + strName + "\" is not one of its data pages.";
            return nullptr;
        }
        nPage = static_cast<guint32>(nNext);
    }
    pState->m_fields.resize(std::max(pTable->num_cols, 1u));
    // The definition of a table keeps its number of rows, which Jet updates with every insert
    // and delete: a user table that reads fewer rows lost pages (a usage map or its bitmap page
    // overwritten, say) without any other trace. The catalog tables of Access files are left
    // out: their declared counts are often behind (MSysQueries of an Access 2000 file declares
    // 82 rows and holds 90), and more rows than declared loses nothing.
    pState->m_bCheckRowCount = std::find(m_userTables.begin(), m_userTables.end(), strName) != m_userTables.end();
    std::unique_ptr<JetTable> pResult(new JetTable(*this, std::move(pState), strName));
    for (unsigned int i = 0; i < pTable->num_cols; ++i) {
        const auto* pColumn = static_cast<MdbColumn*>(g_ptr_array_index(pTable->columns, i));
        pResult->m_columns.push_back({pColumn->name, pColumn->col_type, pColumn->col_scale,
                                       DeclaredType(*pColumn, m_pHandle->m_bJet3)});
    }
    // libmdb fills the table's index list but does not return it.
    // An absurd index count is left alone: the key only adds a lookup index to the copy.
    if (pTable->num_idxs <= kMaxIndexes && pTable->num_real_idxs <= kMaxIndexes)
        mdb_read_indices(pTable);
    if (pTable->indices != nullptr) {
        for (unsigned int i = 0; i < pTable->num_idxs && i < pTable->indices->len; ++i) {
            const auto* pIndex = static_cast<MdbIndex*>(g_ptr_array_index(pTable->indices, i));
            if (pIndex == nullptr || pIndex->index_type != 1)
                continue;
            std::vector<int> key;
            for (unsigned int k = 0; k < pIndex->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
                const int nColumn = pIndex->key_col_num[k] - 1;
                if (nColumn >= 0 && nColumn < static_cast<int>(pTable->num_cols))
                    key.push_back(nColumn);
            }
            if (key.size() == pIndex->num_keys)
                pResult->m_primaryKey = key;
            break;
        }
    }
    return pResult;
}

void JetReader::DecodeText(const unsigned char* p, size_t nBytes, std::string& strOut)
{
    strOut.clear();
    if (!m_pHandle->m_bJet3) {
        DecodeJet4Text(p, nBytes, strOut);
        return;
    }
    if (std::all_of(p, p + nBytes, [](unsigned char c) { return c < 0x80; }) || m_pHandle->m_codePage == reinterpret_cast<iconv_t>(-1)) {
        strOut.assign(reinterpret_cast<const char*>(p), nBytes);
        return;
    }
    strOut.resize(nBytes * 4 + 4);
    char* pIn = reinterpret_cast<char*>(const_cast<unsigned char*>(p));
    size_t nIn = nBytes;
    char* pOut = strOut.data();
    size_t nOut = strOut.size();
    iconv(m_pHandle->m_codePage, nullptr, nullptr, nullptr, nullptr);
    while (nIn > 0 && iconv(m_pHandle->m_codePage, &pIn, &nIn, &pOut, &nOut) == static_cast<size_t>(-1)) {
        // A byte the code page does not define becomes a question mark, as Access shows it.
        ++pIn;
        --nIn;
        *pOut++ = '?';
        --nOut;
    }
    strOut.resize(strOut.size() - nOut);
}

bool JetReader::ReadLongValue(const unsigned char* p, size_t nBytes, std::string& strOut)
{
    strOut.clear();
    if (nBytes == 0)
        return true;
    if (nBytes < kLongValueHeader)
        return false;
    const std::uint32_t nWord = Le32(p);
    const size_t nLength = nWord & kLongValueLengthMask;
    if (nWord & kLongValueInline) {
        strOut.assign(reinterpret_cast<const char*>(p + kLongValueHeader), nBytes - kLongValueHeader);
        return true;
    }
    MdbHandle* pMdb = m_pHandle->m_pMdb;
    // Reads one row of a long-value page; the page number must lie inside the file.
    const auto ReadPart = [&](std::uint32_t nPageRow, const unsigned char*& pData, size_t& nData) {
        if (static_cast<long>(nPageRow >> 8) >= m_pHandle->m_nPages)
            return false;
        void* pBuffer = nullptr;
        int nOffset = 0;
        if (mdb_find_pg_row(pMdb, static_cast<int>(nPageRow), &pBuffer, &nOffset, &nData) != 0)
            return false;
        if (nOffset < 0 || nOffset + nData > static_cast<size_t>(pMdb->fmt->pg_size))
            return false;
        pData = static_cast<const unsigned char*>(pBuffer) + nOffset;
        return true;
    };
    const unsigned char* pData = nullptr;
    size_t nData = 0;
    std::uint32_t nPageRow = Le32(p + 4);
    if (nWord & kLongValueOnePage) {
        if (!ReadPart(nPageRow, pData, nData) || nData < nLength)
            return false;
        strOut.assign(reinterpret_cast<const char*>(pData), nLength);
        return true;
    }
    // Several pages: every part starts with the page and row of the next one. Every part adds
    // at least one byte and the total is bounded by the stored length, so a damaged chain
    // cannot loop.
    strOut.reserve(std::min<size_t>(nLength, 1 << 24));
    while (strOut.size() < nLength) {
        if (nPageRow == 0 || !ReadPart(nPageRow, pData, nData) || nData <= 4)
            return false;
        nPageRow = Le32(pData);
        strOut.append(reinterpret_cast<const char*>(pData + 4), std::min(nData - 4, nLength - strOut.size()));
    }
    return true;
}

JetTable::JetTable(JetReader& reader, std::unique_ptr<State> pState, std::string strName)
    : m_reader(reader), m_pState(std::move(pState)), m_strName(std::move(strName))
{
}

JetTable::~JetTable() = default;

unsigned long JetTable::DeclaredRows() const
{
    return m_pState->m_pTable->num_rows;
}

JetTable::Step JetTable::Finish(std::string& strError)
{
    State& state = *m_pState;
    state.m_bAtEnd = true;
    if (state.m_bCheckRowCount && state.m_nRowsRead < DeclaredRows()) {
        strError = "table " + m_strName + " of \"" + m_reader.m_strPath + "\": " + std::to_string(DeclaredRows())
                   + " rows declared, " + std::to_string(state.m_nRowsRead) + " read; the file is damaged.";
        return Step::Error;
    }
    return Step::End;
}

JetTable::Step JetTable::Next(std::vector<JetValue>& values, std::string& strError)
{
    State& state = *m_pState;
    MdbTableDef* pTable = state.m_pTable;
    MdbHandle* pMdb = pTable->entry->mdb;
    values.resize(m_columns.size());
    if (state.m_bAtEnd)
        return Step::End;
    if (!state.m_bStarted) {
        state.m_bStarted = true;
        mdb_rewind_table(pTable);
        state.m_nRow = 0;
        if (m_columns.empty() || !mdb_read_next_dpg(pTable))
            return Finish(strError);
    }
    // Every data page of the table in turn, every row slot on it in order.
    for (;;) {
        const unsigned int nRows = static_cast<unsigned int>(mdb_get_int16(pMdb->pg_buf, pMdb->fmt->row_count_offset));
        // The row offsets follow the count; more than the page holds is damage.
        if (pMdb->fmt->row_count_offset + 2 + 2 * static_cast<long>(nRows) > pMdb->fmt->pg_size) {
            strError = "the Access file is damaged: a page of table \"" + m_strName + "\" cannot be read.";
            state.m_bAtEnd = true;
            return Step::Error;
        }
        if (state.m_nRow >= nRows) {
            state.m_nRow = 0;
            if (!mdb_read_next_dpg(pTable))
                return Finish(strError);
            continue;
        }
        const unsigned int nSlot = state.m_nRow++;
        const int nOffset = mdb_get_int16(pMdb->pg_buf, pMdb->fmt->row_count_offset + 2 + 2 * static_cast<int>(nSlot));
        if (nOffset & kRowDeleted)
            continue;
        const Step step = nOffset & kRowMoved ? ReadMovedRow(nOffset & kRowOffsetMask, values, strError)
                                              : ReadRow(nSlot, values, strError);
        if (step == Step::Row)
            ++state.m_nRowsRead;
        return step;
    }
}

JetTable::Step JetTable::ReadRow(unsigned int nSlot, std::vector<JetValue>& values, std::string& strError)
{
    State& state = *m_pState;
    MdbHandle* pMdb = state.m_pTable->entry->mdb;
    int nStart = 0;
    size_t nSize = 0;
    const int nFields = mdb_find_row(pMdb, static_cast<int>(nSlot), &nStart, &nSize) == -1 || nSize == 0
                            ? -1
                            : mdb_crack_row(state.m_pTable, nStart & kRowOffsetMask, nSize, state.m_fields.data());
    if (nFields < 0) {
        strError = "the Access file is damaged: a row of table \"" + m_strName + "\" cannot be read.";
        return Step::Error;
    }
    for (auto& value : values)
        value.m_kind = JetValue::Kind::Null;
    for (int i = 0; i < nFields && i < static_cast<int>(state.m_fields.size()); ++i) {
        const MdbField& field = state.m_fields[static_cast<size_t>(i)];
        if (field.colnum < 0 || field.colnum >= static_cast<int>(m_columns.size()))
            continue;
        if (!DecodeField(field.colnum, field.is_null != 0, field.start, field.siz, values[static_cast<size_t>(field.colnum)])) {
            strError = "the Access file is damaged: a value of column \"" + m_columns[static_cast<size_t>(field.colnum)].m_strName
                       + "\" in table \"" + m_strName + "\" cannot be read.";
            return Step::Error;
        }
    }
    return Step::Row;
}

JetTable::Step JetTable::ReadMovedRow(int nPointer, std::vector<JetValue>& values, std::string& strError)
{
    State& state = *m_pState;
    MdbHandle* pMdb = state.m_pTable->entry->mdb;
    const size_t nPageSize = static_cast<size_t>(pMdb->fmt->pg_size);
    // The row is read on its own page; the page of the walk comes back afterwards.
    state.m_savedPage.assign(pMdb->pg_buf, pMdb->pg_buf + nPageSize);
    const guint32 nSavedPage = pMdb->cur_pg;
    Step step = Step::Error;
    bool bFound = false;
    // A moved row may have moved again; a damaged chain ends after a few steps.
    for (int nHops = 0; nHops < 8; ++nHops) {
        if (nPointer < 0 || static_cast<size_t>(nPointer) + 4 > nPageSize)
            break;
        const unsigned char* p = pMdb->pg_buf + nPointer;
        const unsigned int nRow = p[0];
        const long nPage = p[1] | p[2] << 8 | p[3] << 16;
        if (nPage >= m_reader.m_pHandle->m_nPages || !mdb_read_pg(pMdb, static_cast<unsigned long>(nPage))
            || pMdb->pg_buf[0] != MDB_PAGE_DATA
            || static_cast<unsigned long>(mdb_get_int32(pMdb->pg_buf, 4)) != state.m_pTable->entry->table_pg
            || nRow >= static_cast<unsigned int>(mdb_get_int16(pMdb->pg_buf, pMdb->fmt->row_count_offset)))
            break;
        const int nOffset = mdb_get_int16(pMdb->pg_buf, pMdb->fmt->row_count_offset + 2 + 2 * static_cast<int>(nRow));
        // The new place is marked as deleted so that a walk does not meet the row twice.
        if (nOffset & kRowMoved) {
            nPointer = nOffset & kRowOffsetMask;
            continue;
        }
        step = ReadRow(nRow, values, strError);
        bFound = true;
        break;
    }
    if (!bFound)
        strError = "the Access file is damaged: a moved row of table \"" + m_strName + "\" cannot be found.";
    std::memcpy(pMdb->pg_buf, state.m_savedPage.data(), nPageSize);
    pMdb->cur_pg = nSavedPage;
    return step;
}

bool JetTable::DecodeField(int nColumn, bool bNull, int nStart, int nSize, JetValue& value)
{
    const int nType = m_columns[static_cast<size_t>(nColumn)].m_nJetType;
    if (nType == MDB_BOOL) {
        // A Yes/No value lives in the row's null mask: a set bit (not null) is Yes.
        value.m_kind = JetValue::Kind::Integer;
        value.m_nInteger = bNull ? 0 : 1;
        return true;
    }
    value.m_kind = JetValue::Kind::Null;
    if (bNull)
        return true;
    MdbHandle* pMdb = m_pState->m_pTable->entry->mdb;
    if (nStart < 0 || nSize < 0 || nStart + nSize > pMdb->fmt->pg_size || static_cast<size_t>(nSize) < FixedSize(nType))
        return false;
    const unsigned char* p = pMdb->pg_buf + nStart;
    const size_t n = static_cast<size_t>(nSize);
    value.m_kind = JetValue::Kind::Integer;
    switch (nType) {
    case MDB_BYTE:
        value.m_nInteger = p[0];
        return true;
    case MDB_INT:
        value.m_nInteger = static_cast<std::int16_t>(p[0] | p[1] << 8);
        return true;
    case MDB_LONGINT:
    case MDB_COMPLEX:
        value.m_nInteger = static_cast<std::int32_t>(Le32(p));
        return true;
    }
    value.m_kind = JetValue::Kind::Real;
    switch (nType) {
    case MDB_MONEY:
        // Currency: a 64-bit integer of ten-thousandths.
        value.m_dReal = static_cast<double>(static_cast<std::int64_t>(Le64(p))) / 10000.0;
        return true;
    case MDB_FLOAT:
        value.m_dReal = static_cast<double>(std::bit_cast<float>(Le32(p)));
        return true;
    case MDB_DOUBLE:
    case MDB_DATETIME:
        // A date is a double too: days since 30 December 1899, the fraction the time of day.
        value.m_dReal = std::bit_cast<double>(Le64(p));
        return true;
    }
    value.m_kind = JetValue::Kind::Text;
    switch (nType) {
    case MDB_TEXT:
        m_reader.DecodeText(p, n, value.m_strBytes);
        return true;
    case MDB_MEMO: {
        std::string strBytes;
        if (!m_reader.ReadLongValue(p, n, strBytes))
            return false;
        m_reader.DecodeText(reinterpret_cast<const unsigned char*>(strBytes.data()), strBytes.size(), value.m_strBytes);
        return true;
    }
    case MDB_REPID:
        value.m_strBytes = GuidText(p);
        return true;
    case MDB_NUMERIC:
        value.m_strBytes = DecimalText(p, m_columns[static_cast<size_t>(nColumn)].m_nScale);
        return true;
    }
    value.m_kind = JetValue::Kind::Blob;
    if (nType == MDB_OLE)
        return m_reader.ReadLongValue(p, n, value.m_strBytes);
    value.m_strBytes.assign(reinterpret_cast<const char*>(p), n);
    return true;
}
