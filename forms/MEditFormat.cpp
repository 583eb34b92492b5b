/*
 * Fills an MEditFormat from field or column parameters: date types get a fixed length, nExtra is
 * read according to the type, and EffectiveMaxLength caps the stored length at kMaxFieldLength.
 */
#include "MEditFormat.h"

void MEditFormat::SetFormat(int nType, int nReadOnly, int nLength, int nExtra, int nNegative)
{
    m_nType = nType;
    m_nReadOnly = nReadOnly;
    m_nNegative = nNegative;
    m_nDecimals = 0;
    m_nUpperCase = 0;
    m_nAutoInsert = 0;
    switch (nType) {
    case kDate:
        m_nMaxLength = 10;
        break;
    case kDateTime:
        m_nMaxLength = 19;
        break;
    default:
        m_nMaxLength = nLength;
        break;
    }
    if (nType == kDecimal)
        m_nDecimals = nExtra;
    else if (nType == kText)
        m_nUpperCase = nExtra;
}

int MEditFormat::EffectiveMaxLength() const
{
    if (m_nMaxLength <= 0 || m_nMaxLength > kMaxFieldLength)
        return kMaxFieldLength;
    return m_nMaxLength;
}
