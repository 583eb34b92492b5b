#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Reading of Access/Jet files through mdbtools' libmdb: the catalog, the columns of a table
// and its rows as decoded values. A damaged file can make libmdb loop or crash, so the
// program reads a user's file with it only inside the separate reader process of JetImport.

// One field value of a Jet row.
struct JetValue {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind m_kind = Kind::Null;
    std::int64_t m_nInteger = 0;
    double m_dReal = 0;
    // UTF-8 text, the digits of a decimal, or the bytes of a binary value.
    std::string m_strBytes;
};

// A column of a Jet table with the SQLite declaration that gives its values their kind.
struct JetColumn {
    std::string m_strName;
    int m_nJetType = 0;
    // Digits after the decimal point of a Decimal column.
    int m_nScale = 0;
    std::string m_strDeclaredType;
};

// A saved query of the catalog.
struct JetQueryObject {
    std::string m_strName;
    // Low 24 bits of the object id, as MSysQueries.ObjectId refers to it.
    long m_nId = 0;
    int m_nFlags = 0;
};

class JetTable;

class JetReader {
public:
    JetReader();
    ~JetReader();
    JetReader(const JetReader&) = delete;
    JetReader& operator=(const JetReader&) = delete;

    // Opens the file (a regular file only) and reads its catalog; false with the reason in strError.
    bool Open(const std::string& strPath, std::string& strError);

    // Names of the user tables (no system tables, no linked tables), in catalog order.
    const std::vector<std::string>& UserTables() const { return m_userTables; }
    const std::vector<JetQueryObject>& Queries() const { return m_queries; }
    // True when the catalog holds a table of that name (system tables included).
    bool HasTable(const std::string& strName) const;

    // Opens a table for reading its rows; null with the reason in strError.
    std::unique_ptr<JetTable> OpenTable(const std::string& strName, std::string& strError);

private:
    friend class JetTable;
    // Text of a Jet text or memo value in UTF-8.
    void DecodeText(const unsigned char* p, size_t nBytes, std::string& strOut);
    // Bytes of a memo or OLE value whose 12-byte header starts at p; false when the value
    // cannot be followed through its pages.
    bool ReadLongValue(const unsigned char* p, size_t nBytes, std::string& strOut);

    struct Handle;
    std::unique_ptr<Handle> m_pHandle;
    std::vector<std::string> m_userTables;
    std::vector<std::string> m_allTables;
    std::vector<JetQueryObject> m_queries;
    std::string m_strPath;
};

// The rows of one Jet table, read forward in storage order.
class JetTable {
public:
    enum class Step { Row, End, Error };

    ~JetTable();
    JetTable(const JetTable&) = delete;
    JetTable& operator=(const JetTable&) = delete;

    const std::string& Name() const { return m_strName; }
    const std::vector<JetColumn>& Columns() const { return m_columns; }
    // Positions of the primary-key columns, empty when the table has none.
    const std::vector<int>& PrimaryKey() const { return m_primaryKey; }

    // Reads the next row into values (one per column). Error sets the reason in strError.
    // Reaching the end of a user table with fewer rows than its definition declares is an
    // Error too: pages of the table were lost, and its rows with them.
    Step Next(std::vector<JetValue>& values, std::string& strError);

private:
    friend class JetReader;
    struct State;
    JetTable(JetReader& reader, std::unique_ptr<State> pState, std::string strName);
    Step ReadRow(unsigned int nSlot, std::vector<JetValue>& values, std::string& strError);
    // The end of the rows: End, or Error when fewer rows were read than declared.
    Step Finish(std::string& strError);
    // The number of rows the table definition declares.
    unsigned long DeclaredRows() const;
    // Reads a row that moved to another page, from the pointer at nPointer of the current page.
    Step ReadMovedRow(int nPointer, std::vector<JetValue>& values, std::string& strError);
    bool DecodeField(int nColumn, bool bNull, int nStart, int nSize, JetValue& value);

    JetReader& m_reader;
    std::unique_ptr<State> m_pState;
    std::string m_strName;
    std::vector<JetColumn> m_columns;
    std::vector<int> m_primaryKey;
};
