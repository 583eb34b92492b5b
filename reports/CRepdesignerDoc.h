#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CMRData.h"

class UserInteraction;

// The version string that opens every template file.
inline constexpr const char* theTemplateVersion = "Report VER-1";
// The largest template file that is read: real templates hold a few hundred kilobytes, so a
// larger file is refused before its bytes are read into memory.
inline constexpr std::uint64_t kMaxTemplateFileBytes = std::uint64_t{64} << 20;

// The document of a report: one template with its filling state.
class CRepdesignerDoc {
public:
    // Reads or writes a whole template file. Reading a file that does not start with the
    // version string shows "Nesprávna  verzia .MRP." (when pUi is given), reads nothing more
    // and leaves the template empty; other damage throws CMArchiveException.
    void Serialize(CMArchive& ar, UserInteraction* pUi);

    CMRData m_data;
    bool m_bWrongVersion = false;
};

// The bytes of a template file.
std::vector<std::uint8_t> StoreTemplate(CRepdesignerDoc& doc);
// Loads a template file's bytes into a fresh document (see CRepdesignerDoc::Serialize).
std::unique_ptr<CRepdesignerDoc> LoadTemplate(const std::vector<std::uint8_t>& bytes, UserInteraction* pUi);
