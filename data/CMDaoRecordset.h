#pragma once

#include <string>
#include <vector>

#include "CMVariant.h"
#include "SqliteHandles.h"

class CMDaoDatabase;

// The rows of one query, read-only, walked forward. Every failure raises CMDaoException:
// Open with the engine's text, the others with their fixed texts.
class CMDaoRecordset {
public:
    // Kind codes returned by VariantToString.
    enum Kind { kNotConverted = -1, kEmpty = 0, kText = 1, kInteger = 2, kReal = 3, kDate = 4 };

    explicit CMDaoRecordset(CMDaoDatabase& database) : m_pDatabase(&database) {}
    CMDaoRecordset(const CMDaoRecordset&) = delete;
    CMDaoRecordset& operator=(const CMDaoRecordset&) = delete;

    // Runs the query and positions on its first row (or at the end for an empty result).
    void Open(const std::string& strSql, const CMParams& params = {});
    bool IsEOF() const;
    void MoveNext();
    // Value of the column at 0-based position nIndex of the SELECT list in the current row.
    CMVariant GetFieldValue(int nIndex) const;
    // Shortcut: GetFieldValue turned into text by VariantToString.
    std::string GetFieldText(int nIndex) const;

    // Reads for loops over many rows that give what GetFieldValue gives without building a
    // variant, for the common kinds only; on false the caller takes GetFieldValue.
    enum class Stored { Null, Text, Other };
    // A NULL (strOut emptied) or a value that VariantToString writes as the text it is stored
    // as (into strOut, whose buffer is reused; an equal text is left in place, as the codes of a
    // sorted query repeat from row to row); Stored::Other, strOut untouched, for any other.
    Stored ReadFieldText(int nIndex, std::string& strOut) const;
    // An integer stored as such whose 16- or 32-bit kind holds it unchanged.
    bool GetFieldInt32(int nIndex, int& nValue) const;
    // A number of a double column, or a real stored in a column of no declared type.
    bool GetFieldDouble(int nIndex, double& dValue) const;
    // How many calls of GetFieldInt32 and GetFieldDouble so far found no finite number of
    // their kind (false, or a double that is not finite): a row whose reads leave the count
    // unchanged holds plain numbers in every column they read, without asking again.
    unsigned OddNumberReads() const { return m_nOddNumberReads; }
    // What a column that should hold a number holds in the current row, from its storage
    // alone (one call into the engine): a finite number, nothing (NULL), a number that is not
    // finite, or a text or binary value; pText, when given, gets a text's content or how a
    // non-finite number is written ("Infinity", "-Infinity", "NaN").
    enum class NumberCheck { Finite, Null, NonFinite, Text, Blob };
    NumberCheck CheckNumber(int nIndex, std::string* pText = nullptr) const;
    // Number of rows of the whole result, whatever the position.
    long GetRecordCount();
    void Close();
    bool IsOpen() const { return m_pStatement != nullptr; }

    int GetFieldCount() const;
    std::string GetFieldName(int nIndex) const;

    // Writes the value as text into strOut and returns its kind; values of kinds it does
    // not convert (boolean, currency, byte, decimal, binary) leave strOut unchanged.
    static int VariantToString(const CMVariant& value, std::string& strOut);

private:
    enum class ColumnKind { ByStorage, Int16, Int32, Int64, Single, Double, Date, Text, Boolean, Currency, Byte, Decimal, Blob };
    static ColumnKind KindOfDeclaredType(const char* pszDeclType);

    CMDaoDatabase* m_pDatabase;
    SqliteStmt m_pStatement;
    std::string m_strSql;
    CMParams m_params;
    std::vector<ColumnKind> m_columnKinds;
    bool m_bEOF = true;
    long m_nRecordCount = -1;
    mutable unsigned m_nOddNumberReads = 0;
};
