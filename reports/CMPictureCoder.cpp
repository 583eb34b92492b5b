/*
 * Compresses picture bytes in two stages that share one adaptive model. A repeated byte becomes a
 * marker (the byte once more) followed by count symbols, and every symbol, byte or count, gets a
 * variable-length code built from the 256 entries' frequencies. Compress and Expand each start a
 * fresh coder, so both begin from equal frequencies. Both call Update after the same symbols, so
 * their codes stay in step.
 */
#include "CMPictureCoder.h"

#include <algorithm>

#include "CMArchive.h"

namespace {

std::uint64_t CodeKey(int nLength, std::uint64_t nCode)
{
    // The length sits in the top byte, so "1" and "01" get different keys.
    return (std::uint64_t(nLength) << 56) ^ nCode;
}

}  // namespace

CMPictureCoder::CMPictureCoder()
{
    for (int i = 0; i < 256; ++i) {
        m_order[i] = i;
        m_position[i] = i;
    }
    BuildCodes();
}

void CMPictureCoder::BuildCodes()
{
    for (Entry& entry : m_entries) {
        entry.m_nCode = 0;
        entry.m_nLength = 0;
    }
    // Each pass splits every run of adjacent entries in m_order that share a code: entries reached
    // before half the run's total frequency get bit 0 and the rest get bit 1. With all frequencies
    // at 1, each run halves exactly, giving every entry an 8-bit code equal to its number.
    bool bSplit = true;
    while (bSplit) {
        bSplit = false;
        int i = 0;
        while (i < 256) {
            std::uint64_t nCode = m_entries[m_order[i]].m_nCode;
            int j = i;
            std::uint64_t nSum = 0;
            while (j < 256 && m_entries[m_order[j]].m_nCode == nCode) {
                nSum += m_entries[m_order[j]].m_nFrequency;
                ++j;
            }
            if (j - i > 1) {
                bSplit = true;
                std::uint64_t nRunning = 0;
                for (int k = i; k < j; ++k) {
                    Entry& entry = m_entries[m_order[k]];
                    ++entry.m_nLength;
                    entry.m_nCode <<= 1;
                    if (2 * nRunning >= nSum)
                        entry.m_nCode += 1;
                    nRunning += entry.m_nFrequency;
                }
            }
            i = j;
        }
    }

    m_codeIndex.clear();
    m_nMaxLength = 0;
    for (int s = 0; s < 256; ++s) {
        const Entry& entry = m_entries[s];
        auto [it, bNew] = m_codeIndex.emplace(CodeKey(entry.m_nLength, entry.m_nCode), s);
        // A key shared by several entries is marked -1, so DecodeSymbol resolves it along the
        // order list.
        if (!bNew)
            it->second = -1;
        m_nMaxLength = std::max(m_nMaxLength, entry.m_nLength);
    }
}

void CMPictureCoder::Update(int s)
{
    ++m_nSymbols;
    ++m_entries[s].m_nFrequency;
    int nPos = m_position[s];
    // The comparison is strict, so ties keep their earlier order and m_order stays non-increasing.
    while (nPos > 0 && m_entries[s].m_nFrequency > m_entries[m_order[nPos - 1]].m_nFrequency) {
        int nOther = m_order[nPos - 1];
        m_order[nPos - 1] = s;
        m_order[nPos] = nOther;
        m_position[nOther] = nPos;
        --nPos;
    }
    m_position[s] = nPos;
    if (m_nSymbols % 64 == 0)
        BuildCodes();
}

void CMPictureCoder::EncodeSymbol(int s, CMArchive& ar)
{
    const Entry& entry = m_entries[s];
    // Bits go out most significant first; the symbol is counted only after its old code is
    // written, matching the decoder.
    for (int nBit = entry.m_nLength - 1; nBit >= 0; --nBit) {
        m_nBitBuffer = (m_nBitBuffer << 1) | ((entry.m_nCode >> nBit) & 1);
        if (++m_nBitCount == 8) {
            ar.WriteByte(static_cast<std::uint8_t>(m_nBitBuffer));
            m_nBitBuffer = 0;
            m_nBitCount = 0;
        }
    }
    Update(s);
}

void CMPictureCoder::FlushRun(CMArchive& ar)
{
    if (m_nRunCount == 0)
        return;
    EncodeSymbol(m_nLastByte, ar);
    // A count of 255 means another count follows: a run of 300 is written as 255 and 45, and a run
    // of exactly 255 as 255 and 0.
    while (m_nRunCount > 254) {
        EncodeSymbol(255, ar);
        m_nRunCount -= 255;
    }
    EncodeSymbol(static_cast<int>(m_nRunCount), ar);
    m_nRunCount = 0;
}

void CMPictureCoder::FlushBits(CMArchive& ar)
{
    if (m_nBitCount == 0)
        return;
    // The padding bits on the right are never read, because Expand stops at nSize bytes.
    ar.WriteByte(static_cast<std::uint8_t>(m_nBitBuffer << (8 - m_nBitCount)));
    m_nBitBuffer = 0;
    m_nBitCount = 0;
}

void CMPictureCoder::Compress(const std::vector<std::uint8_t>& bytes, CMArchive& ar)
{
    CMPictureCoder coder;
    for (std::uint8_t b : bytes) {
        // m_nLastByte starts at 0, so the bytes 0 0 5 are coded as 0, 2, 5: a run with no plain
        // byte before it.
        if (b == coder.m_nLastByte) {
            ++coder.m_nRunCount;
            continue;
        }
        coder.FlushRun(ar);
        coder.EncodeSymbol(b, ar);
        coder.m_nLastByte = b;
    }
    coder.FlushRun(ar);
    coder.FlushBits(ar);
}

int CMPictureCoder::DecodeSymbol(CMArchive& ar)
{
    std::uint64_t nAccumulator = 0;
    // Each bit is checked against the index at once, so the first code that matches wins.
    for (int nLength = 1; nLength <= m_nMaxLength; ++nLength) {
        if (m_nBitCount == 0) {
            m_nBitBuffer = ar.ReadByte();
            m_nBitCount = 8;
        }
        --m_nBitCount;
        nAccumulator = (nAccumulator << 1) | ((m_nBitBuffer >> m_nBitCount) & 1);
        auto it = m_codeIndex.find(CodeKey(nLength, nAccumulator));
        if (it == m_codeIndex.end())
            continue;
        int s = it->second;
        if (s < 0) {  // several entries share the code: the first along the order list wins
            for (int nEntry : m_order) {
                if (m_entries[nEntry].m_nLength == nLength && m_entries[nEntry].m_nCode == nAccumulator) {
                    s = nEntry;
                    break;
                }
            }
        }
        Update(s);
        return s;
    }
    throw CMArchiveException(CMArchiveException::kBadFormat, "damaged picture data");
}

std::vector<std::uint8_t> CMPictureCoder::Expand(CMArchive& ar, std::size_t nSize)
{
    CMPictureCoder coder;
    std::vector<std::uint8_t> bytes;
    // A run can stand for many bytes, but not for more than about 2040 per compressed byte.
    bytes.reserve(std::min(nSize, ar.Remaining() * 2048 + 256));
    while (bytes.size() < nSize) {
        if (coder.m_nRunCount > 0) {
            --coder.m_nRunCount;
            bytes.push_back(static_cast<std::uint8_t>(coder.m_nLastByte));
            continue;
        }
        int s = coder.DecodeSymbol(ar);
        // The same byte again is a run marker followed by counts.
        if (s != coder.m_nLastByte) {
            coder.m_nLastByte = s;
            bytes.push_back(static_cast<std::uint8_t>(s));
            continue;
        }
        // For A A A A the symbols are A, A, 3: the marker stands for three bytes, one pushed here
        // and two by the run branch above.
        int nCount;
        do {
            nCount = coder.DecodeSymbol(ar);
            coder.m_nRunCount += static_cast<std::uint64_t>(nCount);
        } while (nCount >= 255);
        if (coder.m_nRunCount > 0)  // the marker itself stands for one byte of the run
            --coder.m_nRunCount;
        bytes.push_back(static_cast<std::uint8_t>(coder.m_nLastByte));
    }
    return bytes;
}
