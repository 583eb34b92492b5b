/*
 * Helpers that build the exact byte sequences and files the report tests compare against or load.
 * Bytes appends little-endian values and strings in call order, with each method returning the
 * builder so a file layout reads as one chain. BuildTemplate and WriteTemplateFile take a
 * template's text form through a document to a stored file. SolidDib makes an uncompressed bitmap
 * for the picture tests.
 */
#include "ReportTestSupport.h"

#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "TemplateText.h"


Bytes& Bytes::Double(double d)
{
    std::uint64_t bits;
    // The double's bit pattern is copied unchanged and written low dword first, which gives its
    // eight bytes in little-endian order.
    std::memcpy(&bits, &d, sizeof bits);
    return DWord(static_cast<std::uint32_t>(bits)).DWord(static_cast<std::uint32_t>(bits >> 32));
}

Bytes& Bytes::Raw(const std::string& str)
{
    m_bytes.insert(m_bytes.end(), str.begin(), str.end());
    return *this;
}

Bytes& Bytes::Append(const std::vector<std::uint8_t>& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

Bytes& Bytes::RegionBody(std::int32_t nTop, std::int32_t nBottom, const std::string& strName)
{
    // After top and bottom come three fixed words, 0, 1 and 0, then the name and an empty second
    // string.
    return Int32(nTop).Int32(nBottom).Int32(0).Int32(1).Int32(0).ShortString(strName).ShortString("");
}

void BuildTemplate(const std::string& strText, CRepdesignerDoc& doc)
{
    std::string strError;
    // A failing ASSERT only returns from this helper, so callers go on with a document that may be
    // partly built.
    ASSERT_TRUE(TemplateFromText(strText, doc, strError)) << strError;
}

void WriteTemplateFile(const std::string& strPath, const std::string& strText)
{
    CRepdesignerDoc doc;
    BuildTemplate(strText, doc);
    WriteBytes(strPath, StoreTemplate(doc));
}

void WriteBytes(const std::string& strPath, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << strPath;
}

std::vector<std::uint8_t> SolidDib(int nWidth, int nHeight, std::uint32_t nRgb)
{
    // Each row is padded to a multiple of 4 bytes: a width of 37 gives 111 pixel bytes and a
    // stride of 112.
    int nStride = (nWidth * 3 + 3) / 4 * 4;
    Bytes dib;
    // A 40-byte header giving width, height, 1 plane, 24 bits, no compression and the pixel data
    // size, followed by the remaining header fields.
    dib.DWord(40).Int32(nWidth).Int32(nHeight).Word(1).Word(24).DWord(0).DWord(nStride * nHeight).Int32(2835).Int32(2835)
        .DWord(0).DWord(0);
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x)
            dib.Byte(nRgb & 0xFF).Byte((nRgb >> 8) & 0xFF).Byte((nRgb >> 16) & 0xFF);
        for (int i = nWidth * 3; i < nStride; ++i)
            dib.Byte(0);
    }
    return dib.Get();
}
