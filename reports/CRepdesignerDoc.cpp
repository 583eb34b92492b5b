/*
 * Reads and writes whole template files through CMArchive, and wraps that in helpers that work on
 * byte vectors.
 */
#include "CRepdesignerDoc.h"

#include "CMArchive.h"
#include "UserInteraction.h"

void CRepdesignerDoc::Serialize(CMArchive& ar, UserInteraction* pUi)
{
    std::string strVersion = theTemplateVersion;
    // The version goes first in both directions: the constant is written when storing, and the
    // file's own string replaces it when loading.
    ar.String(strVersion);
    if (ar.IsLoading() && strVersion != theTemplateVersion) {
        m_bWrongVersion = true;
        if (pUi)
            pUi->ShowMessage("Nesprávna  verzia .MRP.", theReportCaption, UserInteraction::Icon::None);
        return;
    }
    m_data.Serialize(ar);
    if (ar.IsLoading())
        CheckTemplateFields(m_data);
}

std::vector<std::uint8_t> StoreTemplate(CRepdesignerDoc& doc)
{
    CMArchive ar;
    doc.Serialize(ar, nullptr);
    return ar.Bytes();
}

std::unique_ptr<CRepdesignerDoc> LoadTemplate(const std::vector<std::uint8_t>& bytes, UserInteraction* pUi)
{
    auto pDoc = std::make_unique<CRepdesignerDoc>();
    CMArchive ar(bytes);
    // The document is returned even when the version is wrong, so callers must look at
    // m_bWrongVersion; exceptions from reading or checking pass through to the caller.
    pDoc->Serialize(ar, pUi);
    return pDoc;
}
