/*
 * Makes text fit for XML and checks a written XML document; both decode UTF-8 the same way and use
 * the XML 1.0 character ranges, and the check adds a parse with pugixml.
 */
#include "XmlText.h"

#include <cstdint>

#include <pugixml.hpp>

namespace {

// U+FFFD, the Unicode replacement character, in UTF-8.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at nPos and its code point; 0 when the bytes there are
// not one (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t DecodeUtf8(std::string_view text, std::size_t nPos, std::uint32_t& nCode)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[nPos + i]); };
    const std::uint8_t b0 = byte(0);
    std::size_t nLength = 0;
    std::uint32_t nMin = 0;
    if (b0 < 0x80) {
        nCode = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        // The lead byte fixes the length and its payload bits; nMin is the smallest code that
        // needs this length.
        nLength = 2, nCode = b0 & 0x1F, nMin = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        nLength = 3, nCode = b0 & 0x0F, nMin = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        nLength = 4, nCode = b0 & 0x07, nMin = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is rejected before any continuation byte is
    // read.
    if (nPos + nLength > text.size())
        return 0;
    for (std::size_t i = 1; i < nLength; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        nCode = (nCode << 6) | (byte(i) & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below 0x80), surrogates and codes past U+10FFFF.
    if (nCode < nMin || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF))
        return 0;
    return nLength;
}

bool IsXmlChar(std::uint32_t nCode)
{
    return nCode == 0x9 || nCode == 0xA || nCode == 0xD || (nCode >= 0x20 && nCode <= 0xD7FF) ||
           (nCode >= 0xE000 && nCode <= 0xFFFD) || (nCode >= 0x10000 && nCode <= 0x10FFFF);
}

}  // namespace

std::string XmlCharacters(std::string_view text)
{
    std::string strOut;
    strOut.reserve(text.size());
    for (std::size_t nPos = 0; nPos < text.size();) {
        std::uint32_t nCode = 0;
        const std::size_t nLength = DecodeUtf8(text, nPos, nCode);
        if (nLength == 0 || !IsXmlChar(nCode)) {
            strOut += kReplacement;
            // An invalid byte is replaced alone and the next byte is examined again; a valid but
            // forbidden character is replaced once for its whole sequence.
            nPos += nLength == 0 ? 1 : nLength;
        } else {
            strOut.append(text.substr(nPos, nLength));
            nPos += nLength;
        }
    }
    return strOut;
}

bool CheckXmlDocument(std::string_view bytes, std::string& strError)
{
    std::size_t nLine = 1;
    // A first pass reports the first bad byte or character with its byte offset and a line counted
    // from line feeds.
    for (std::size_t nPos = 0; nPos < bytes.size();) {
        std::uint32_t nCode = 0;
        const std::size_t nLength = DecodeUtf8(bytes, nPos, nCode);
        if (nLength == 0) {
            strError = "invalid UTF-8 at byte " + std::to_string(nPos) + " (line " + std::to_string(nLine) + ")";
            return false;
        }
        if (!IsXmlChar(nCode)) {
            strError = "character U+" + std::to_string(nCode) + " is not allowed in XML (byte " + std::to_string(nPos) +
                       ", line " + std::to_string(nLine) + ")";
            return false;
        }
        nLine += nCode == '\n' ? 1 : 0;
        nPos += nLength;
    }
    // Declarations and processing instructions are parsed so they are checked too.
    pugi::xml_document doc;
    const pugi::xml_parse_result result =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_declaration | pugi::parse_pi,
                        pugi::encoding_utf8);
    if (!result) {
        strError = std::string(result.description()) + " at byte " + std::to_string(result.offset);
        return false;
    }
    // A parse can succeed without any element, so the root element is required separately.
    if (!doc.document_element()) {
        strError = "the document has no root element";
        return false;
    }
    return true;
}
