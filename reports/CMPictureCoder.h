#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CMArchive;

// The compression of the picture bytes of a template: a run-length stage feeding an adaptive
// prefix code whose codes are rebuilt from the symbol frequencies every 64 symbols. Writer and
// reader keep the same state and update it identically.
class CMPictureCoder {
public:
    CMPictureCoder();

    // Writes the compressed form of the bytes to the archive.
    static void Compress(const std::vector<std::uint8_t>& bytes, CMArchive& ar);
    // Reads compressed data from the archive until nSize bytes are decoded; throws
    // CMArchiveException when the archive ends early or holds no valid code.
    static std::vector<std::uint8_t> Expand(CMArchive& ar, std::size_t nSize);

private:
    struct Entry {
        std::uint32_t m_nFrequency = 1;
        std::uint64_t m_nCode = 0;
        int m_nLength = 0;
    };

    void BuildCodes();
    // Frequency, order and (every 64 symbols) the codes after symbol s was coded.
    void Update(int s);

    void EncodeSymbol(int s, CMArchive& ar);
    void FlushRun(CMArchive& ar);
    void FlushBits(CMArchive& ar);
    int DecodeSymbol(CMArchive& ar);

    std::array<Entry, 256> m_entries;
    std::array<int, 256> m_order;     // entry numbers by non-increasing frequency
    std::array<int, 256> m_position;  // where each entry stands in m_order
    std::uint64_t m_nSymbols = 0;
    int m_nLastByte = 0;
    std::uint64_t m_nRunCount = 0;
    std::uint32_t m_nBitBuffer = 0;
    int m_nBitCount = 0;
    // Decoding aid rebuilt with the codes: (length, code) -> entry, -1 when several entries share it.
    std::unordered_map<std::uint64_t, int> m_codeIndex;
    int m_nMaxLength = 0;
};
