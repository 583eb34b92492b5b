#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class CMArchive;
class CMObject;

// What the archive knows of a persistent class: the name written into templates, its
// schema number and how to create an empty object of it.
struct CMRuntimeClass {
    const char* m_lpszClassName;
    std::uint16_t m_wSchema;
    std::shared_ptr<CMObject> (*m_pfnCreateObject)();
};

// Root of every persistent report class.
class CMObject {
public:
    virtual const CMRuntimeClass* GetRuntimeClass() const = 0;
    virtual ~CMObject() = default;
    // Reads the body from a loading archive or writes it to a storing one.
    virtual void Serialize(CMArchive& ar) = 0;
};

// The persistent report class of that name, or null for any other name.
const CMRuntimeClass* FindReportClass(const std::string& strName);

// A template that cannot be read: it ends early, names a class that is not a report class,
// carries another schema, refers to an object or class it has not defined, holds a number
// outside its sane range, or is otherwise damaged.
class CMArchiveException : public std::runtime_error {
public:
    enum Cause { kEndOfFile, kBadClass, kBadSchema, kBadIndex, kBadFormat, kOutOfRange };
    CMArchiveException(Cause cause, const std::string& strText) : std::runtime_error(strText), m_cause(cause) {}
    Cause m_cause;
};

// The byte archive of report templates: little-endian values, length-prefixed ANSI strings,
// counts, and object references with class tags and back-references. One object either
// loads (over the bytes of a file) or stores (into a growing buffer). The same Serialize
// code runs in both directions through the exchange functions, which read into or write
// from their argument. Reading failures throw CMArchiveException.
class CMArchive {
public:
    // A storing archive.
    CMArchive();
    // A loading archive over the bytes of a file.
    explicit CMArchive(std::vector<std::uint8_t> bytes);

    bool IsStoring() const { return m_bStoring; }
    bool IsLoading() const { return !m_bStoring; }
    // The bytes written so far (storing) or the whole input (loading).
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    // Bytes not yet read.
    std::size_t Remaining() const { return m_bytes.size() - m_nPos; }

    void Byte(std::uint8_t& b);
    void Word(std::uint16_t& w);
    void Int32(std::int32_t& n);
    void DWord(std::uint32_t& dw);
    void Double(double& d);
    void Raw(void* pData, std::size_t nSize);
    // A string held in UTF-8, kept in the file in the ANSI code page.
    void String(std::string& strUtf8);
    // The length of an object list.
    void Count(std::uint32_t& nCount);

    std::uint8_t ReadByte();
    void WriteByte(std::uint8_t b);

    // Reads one object reference: null for "no object", a new object with its body read,
    // or an object read before.
    std::shared_ptr<CMObject> ReadObject();
    // Writes one object reference: the object's body on first sight, a back-reference later.
    void WriteObject(const std::shared_ptr<CMObject>& pObject);

    // An object list whose members must all be of class T (or derived from it).
    template <class T>
    void ObjectList(std::vector<std::shared_ptr<T>>& list)
    {
        std::uint32_t nCount = static_cast<std::uint32_t>(list.size());
        Count(nCount);
        if (IsStoring()) {
            for (const auto& pObject : list)
                WriteObject(pObject);
            return;
        }
        list.clear();
        for (std::uint32_t i = 0; i < nCount; ++i) {
            std::shared_ptr<CMObject> pObject = ReadObject();
            auto pMember = std::dynamic_pointer_cast<T>(pObject);
            if (!pMember)
                ThrowWrongMember(pObject.get());
            list.push_back(std::move(pMember));
        }
    }

private:
    [[noreturn]] static void ThrowWrongMember(const CMObject* pObject);
    void Need(std::size_t nSize) const;
    std::uint32_t ReadStringLength(bool& bWide);
    void WriteStringLength(std::uint32_t nLength);
    const CMRuntimeClass* ReadClassDescription();

    bool m_bStoring;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_nPos = 0;

    // One numbering shared by classes and objects, from 1 on.
    struct LoadEntry {
        const CMRuntimeClass* m_pClass = nullptr;
        std::shared_ptr<CMObject> m_pObject;
    };
    std::vector<LoadEntry> m_loaded{LoadEntry{}};  // entry 0: "none"
    std::map<const void*, std::uint32_t> m_stored;  // class or object -> number
    std::uint32_t m_nStoredCount = 0;
};
