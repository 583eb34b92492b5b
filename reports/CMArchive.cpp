/*
 * Reads and writes a binary archive of report objects. One set of methods serves both directions:
 * storing appends to the byte buffer, loading reads from the current position, and every
 * multi-byte value is little-endian. Strings are written in the ANSI code page with a length
 * prefix that grows from a byte to a word or a double word, and loading also accepts UTF-16
 * strings. Objects carry tags that introduce a new class, refer to a class already written or
 * refer to an object already written, so a shared object is stored once and loads back as one
 * instance.
 */
#include "CMArchive.h"

#include <cstring>

#include "AnsiCodePage.h"

namespace {

constexpr std::uint16_t kNullTag = 0x0000;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
// 0x7FFF announces a double word that follows: an object index, or a class index when its top bit
// is set.
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000;
// A word of this value after a 0xFF length byte marks a UTF-16 string.
constexpr std::uint16_t kWideStringMark = 0xFFFE;

}  // namespace

CMArchive::CMArchive() : m_bStoring(true) {}

CMArchive::CMArchive(std::vector<std::uint8_t> bytes) : m_bStoring(false), m_bytes(std::move(bytes)) {}

void CMArchive::Need(std::size_t nSize) const
{
    // Checked before every read, so a truncated buffer raises kEndOfFile instead of reading past
    // the end.
    if (nSize > Remaining())
        throw CMArchiveException(CMArchiveException::kEndOfFile, "the file ends too early");
}

void CMArchive::Raw(void* pData, std::size_t nSize)
{
    if (m_bStoring) {
        const auto* p = static_cast<const std::uint8_t*>(pData);
        m_bytes.insert(m_bytes.end(), p, p + nSize);
        return;
    }
    Need(nSize);
    // A zero-size read copies nothing, so the data pointer of an empty buffer is never handed to
    // memcpy.
    if (nSize > 0)
        std::memcpy(pData, m_bytes.data() + m_nPos, nSize);
    m_nPos += nSize;
}

std::uint8_t CMArchive::ReadByte()
{
    Need(1);
    return m_bytes[m_nPos++];
}

void CMArchive::WriteByte(std::uint8_t b)
{
    m_bytes.push_back(b);
}

void CMArchive::Byte(std::uint8_t& b)
{
    if (m_bStoring)
        WriteByte(b);
    else
        b = ReadByte();
}

void CMArchive::Word(std::uint16_t& w)
{
    // One path serves both directions. Storing appends the bytes taken from w and rebuilds the
    // same w from them; loading fills b and builds w from what was read. The low byte goes first,
    // so 0x1234 is stored as 34 12.
    std::uint8_t b[2] = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)};
    Raw(b, 2);
    w = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

void CMArchive::DWord(std::uint32_t& dw)
{
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<std::uint8_t>(dw >> (8 * i));
    Raw(b, 4);
    dw = 0;
    for (int i = 0; i < 4; ++i)
        dw |= std::uint32_t(b[i]) << (8 * i);
}

void CMArchive::Int32(std::int32_t& n)
{
    auto dw = static_cast<std::uint32_t>(n);
    DWord(dw);
    n = static_cast<std::int32_t>(dw);
}

void CMArchive::Double(double& d)
{
    std::uint64_t bits;
    // The double's bit pattern goes out low byte first, whatever the byte order of the machine.
    std::memcpy(&bits, &d, sizeof bits);
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    Raw(b, 8);
    bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= std::uint64_t(b[i]) << (8 * i);
    std::memcpy(&d, &bits, sizeof d);
}

std::uint32_t CMArchive::ReadStringLength(bool& bWide)
{
    bWide = false;
    std::uint8_t bLength = ReadByte();
    // Lengths below 255 take one byte; 0xFF means a word follows.
    if (bLength < 0xFF)
        return bLength;
    std::uint16_t wLength = 0;
    Word(wLength);
    // 0xFFFE marks a UTF-16 string, after which the length starts over with its own byte and word.
    // That length counts code units, not bytes.
    if (wLength == kWideStringMark) {
        bWide = true;
        bLength = ReadByte();
        if (bLength < 0xFF)
            return bLength;
        Word(wLength);
    }
    // A word of 0xFFFF means the length is in the double word that follows.
    if (wLength < 0xFFFF)
        return wLength;
    std::uint32_t dwLength = 0;
    DWord(dwLength);
    return dwLength;
}

void CMArchive::WriteStringLength(std::uint32_t nLength)
{
    // For example, 10 is one byte, 300 is FF 2C 01, and 70000 is FF FF FF followed by 70000 as a
    // double word. Word lengths stop at 0xFFFD because 0xFFFE would read back as the UTF-16 mark.
    if (nLength <= 254) {
        WriteByte(static_cast<std::uint8_t>(nLength));
        return;
    }
    WriteByte(0xFF);
    std::uint16_t wLength = nLength <= 0xFFFD ? static_cast<std::uint16_t>(nLength) : 0xFFFF;
    Word(wLength);
    if (wLength == 0xFFFF)
        DWord(nLength);
}

void CMArchive::String(std::string& strUtf8)
{
    if (m_bStoring) {
        // Text is converted to ANSI first, so the length written is the ANSI byte count and a
        // character the code page lacks is stored as "?".
        std::string strAnsi = Utf8ToAnsi(strUtf8);
        WriteStringLength(static_cast<std::uint32_t>(strAnsi.size()));
        Raw(strAnsi.data(), strAnsi.size());
        return;
    }
    bool bWide = false;
    std::size_t nLength = ReadStringLength(bWide);
    // A UTF-16 string of n units takes 2n bytes; both forms reach UTF-8 through ANSI.
    std::size_t nBytes = bWide ? 2 * nLength : nLength;
    Need(nBytes);
    std::string strRaw(reinterpret_cast<const char*>(m_bytes.data() + m_nPos), nBytes);
    m_nPos += nBytes;
    strUtf8 = AnsiToUtf8(bWide ? Utf16LeToAnsi(strRaw) : strRaw);
}

void CMArchive::Count(std::uint32_t& nCount)
{
    // Counts below 0xFFFF take one word. Larger ones write 0xFFFF and then the full count as a
    // double word, so 70000 becomes FF FF and then 70000. Loading reads the double word only after
    // a word of 0xFFFF.
    std::uint16_t wCount = nCount < 0xFFFF ? static_cast<std::uint16_t>(nCount) : 0xFFFF;
    Word(wCount);
    if (wCount == 0xFFFF)
        DWord(nCount);
    else
        nCount = wCount;
}

const CMRuntimeClass* CMArchive::ReadClassDescription()
{
    std::uint16_t wSchema = 0;
    std::uint16_t wLength = 0;
    Word(wSchema);
    Word(wLength);
    // The class name is taken as raw bytes, without code-page conversion, and must name a
    // registered report class with the same schema.
    Need(wLength);
    std::string strName(reinterpret_cast<const char*>(m_bytes.data() + m_nPos), wLength);
    m_nPos += wLength;
    const CMRuntimeClass* pClass = FindReportClass(strName);
    if (!pClass)
        throw CMArchiveException(CMArchiveException::kBadClass, "unknown class " + strName);
    if (wSchema != pClass->m_wSchema)
        throw CMArchiveException(CMArchiveException::kBadSchema,
                                 "class " + strName + " has schema " + std::to_string(wSchema));
    return pClass;
}

std::shared_ptr<CMObject> CMArchive::ReadObject()
{
    std::uint16_t wTag = 0;
    Word(wTag);
    if (wTag == kNullTag)
        return nullptr;

    const CMRuntimeClass* pClass = nullptr;
    std::uint32_t nObjectIndex = 0;
    // 0xFFFF also has the class bit set, so it is tested before the class-reference branch.
    if (wTag == kNewClassTag) {
        pClass = ReadClassDescription();
        // A new class takes a table slot of its own, followed by the object's slot, in the same
        // order as the writer numbers the class and then the object.
        m_loaded.push_back(LoadEntry{pClass, nullptr});
    } else if (wTag == kBigObjectTag) {
        std::uint32_t dwTag = 0;
        DWord(dwTag);
        if (dwTag & kBigClassTag) {
            std::uint32_t nClass = dwTag & ~kBigClassTag;
            if (nClass >= m_loaded.size() || !m_loaded[nClass].m_pClass)
                throw CMArchiveException(CMArchiveException::kBadIndex, "reference to an undefined class");
            pClass = m_loaded[nClass].m_pClass;
        } else {
            nObjectIndex = dwTag;
        }
    } else if (wTag & kClassTag) {
        std::uint32_t nClass = wTag & ~kClassTag;
        if (nClass >= m_loaded.size() || !m_loaded[nClass].m_pClass)
            throw CMArchiveException(CMArchiveException::kBadIndex, "reference to an undefined class");
        pClass = m_loaded[nClass].m_pClass;
    } else {
        nObjectIndex = wTag;
    }

    // Without a class the tag is a back reference. Index 0 is the null tag and names no object,
    // and a slot holding only a class is rejected as well.
    if (!pClass) {
        if (nObjectIndex == 0 || nObjectIndex >= m_loaded.size() || !m_loaded[nObjectIndex].m_pObject)
            throw CMArchiveException(CMArchiveException::kBadIndex, "reference to an undefined object");
        return m_loaded[nObjectIndex].m_pObject;
    }
    std::shared_ptr<CMObject> pObject = pClass->m_pfnCreateObject();
    // The object is entered before its Serialize runs, so members that refer back to it while it
    // loads resolve to this same instance.
    m_loaded.push_back(LoadEntry{nullptr, pObject});
    pObject->Serialize(*this);
    return pObject;
}

void CMArchive::WriteObject(const std::shared_ptr<CMObject>& pObject)
{
    std::uint16_t wTag = kNullTag;
    if (!pObject) {
        Word(wTag);
        return;
    }
    // An object written before is stored only as its index: one word when below 0x7FFF, otherwise
    // 0x7FFF followed by the index as a double word.
    if (auto it = m_stored.find(pObject.get()); it != m_stored.end()) {
        std::uint32_t nIndex = it->second;
        if (nIndex < kBigObjectTag) {
            wTag = static_cast<std::uint16_t>(nIndex);
            Word(wTag);
        } else {
            wTag = kBigObjectTag;
            Word(wTag);
            DWord(nIndex);
        }
        return;
    }

    const CMRuntimeClass* pClass = pObject->GetRuntimeClass();
    if (auto it = m_stored.find(pClass); it != m_stored.end()) {
        std::uint32_t nClass = it->second;
        if (nClass < kBigObjectTag) {
            // For example, a class numbered 1 is referred to by the word 0x8001.
            wTag = static_cast<std::uint16_t>(kClassTag | nClass);
            Word(wTag);
        } else {
            wTag = kBigObjectTag;
            std::uint32_t dwTag = kBigClassTag | nClass;
            Word(wTag);
            DWord(dwTag);
        }
    } else {
        // A new class is written as 0xFFFF, its schema, the name's length and the name bytes, and
        // then takes the next number. For example, a class numbered 5 is followed by its object
        // numbered 6, and a later object of that class is tagged 0x8005 and numbered 7.
        wTag = kNewClassTag;
        Word(wTag);
        std::uint16_t wSchema = pClass->m_wSchema;
        auto wLength = static_cast<std::uint16_t>(std::strlen(pClass->m_lpszClassName));
        Word(wSchema);
        Word(wLength);
        Raw(const_cast<char*>(pClass->m_lpszClassName), wLength);
        m_stored[pClass] = ++m_nStoredCount;
    }
    // The object is numbered before Serialize, matching the reader's order, so members that point
    // back at it are written as back references.
    m_stored[pObject.get()] = ++m_nStoredCount;
    pObject->Serialize(*this);
}

void CMArchive::ThrowWrongMember(const CMObject* pObject)
{
    // A null member in a list is a format error; a member of the wrong class is reported with its
    // class name.
    if (!pObject)
        throw CMArchiveException(CMArchiveException::kBadFormat, "empty object reference in a list");
    throw CMArchiveException(CMArchiveException::kBadClass, std::string("object of class ") +
                                                                pObject->GetRuntimeClass()->m_lpszClassName +
                                                                " in a list that does not hold it");
}
