#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CMRData.h"
#include "CRepdesignerDoc.h"

// Little-endian byte sequences built by hand, to feed the archive reader with exactly the
// bytes a test means.
class Bytes {
public:
    Bytes& Byte(std::uint8_t b) { m_bytes.push_back(b); return *this; }
    Bytes& Word(std::uint16_t w) { return Byte(w & 0xFF).Byte(w >> 8); }
    Bytes& DWord(std::uint32_t dw) { return Word(dw & 0xFFFF).Word(dw >> 16); }
    Bytes& Int32(std::int32_t n) { return DWord(static_cast<std::uint32_t>(n)); }
    Bytes& Double(double d);
    Bytes& Raw(const std::string& str);
    // A string of at most 254 bytes in the one-byte length form.
    Bytes& ShortString(const std::string& str) { return Byte(static_cast<std::uint8_t>(str.size())).Raw(str); }
    Bytes& NewClass(const std::string& strName, std::uint16_t wSchema = 1)
    {
        return Word(0xFFFF).Word(wSchema).Word(static_cast<std::uint16_t>(strName.size())).Raw(strName);
    }
    Bytes& Append(const std::vector<std::uint8_t>& bytes);
    // The body of a region: top, bottom, words and two strings.
    Bytes& RegionBody(std::int32_t nTop, std::int32_t nBottom, const std::string& strName);

    const std::vector<std::uint8_t>& Get() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Builds a template from its text form; fails the test when the text is not valid.
void BuildTemplate(const std::string& strText, CRepdesignerDoc& doc);
// Writes the template of the text form into a template file.
void WriteTemplateFile(const std::string& strPath, const std::string& strText);
void WriteBytes(const std::string& strPath, const std::vector<std::uint8_t>& bytes);

// A packed 24-bit bitmap of nWidth x nHeight pixels of one colour (0x00RRGGBB).
std::vector<std::uint8_t> SolidDib(int nWidth, int nHeight, std::uint32_t nRgb);
