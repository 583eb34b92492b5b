/*
 * Keeps the previous contents of cells changed by clipboard operations in numbered groups in a
 * deque. BeginGroup numbers a new group after the newest stored one, and CellStored appends
 * entries to it until EndGroup raises the guard. Once the guard is up, the next stored cell or
 * structure change empties the history. TakeNewestGroup pops one whole group for undo.
 */
#include "CMGridUndo.h"

void CMGridUndo::BeginGroup()
{
    m_bEnabled = true;
    m_nGroup = m_entries.empty() ? 1 : m_entries.back().m_nGroup + 1;
    m_bGuard = false;
}

void CMGridUndo::EndGroup()
{
    m_bGuard = true;
}

CMGridUndo::Stored CMGridUndo::CellStored(int nRecord, int nColumn, const std::string& strPrevious,
                                          std::optional<double> dPreviousValue)
{
    if (m_bSuppressed)
        return Stored::Ignored;
    if (m_bGuard) {
        Clear();
        return Stored::Discarded;
    }
    if (!m_bEnabled)
        return Stored::Ignored;
    m_entries.push_back({0, m_nGroup, nRecord, nColumn, strPrevious, dPreviousValue});
    // The history counts as full one entry short of m_nLimit (999 with the default 1000); then the
    // oldest whole group is dropped, or everything when that group is the current one.
    if (static_cast<int>(m_entries.size()) >= m_nLimit - 1) {
        const int nOldestGroup = m_entries.front().m_nGroup;
        if (nOldestGroup == m_nGroup) {
            m_entries.clear();
            m_bEnabled = false;
            return Stored::Overflow;
        }
        while (!m_entries.empty() && m_entries.front().m_nGroup == nOldestGroup)
            m_entries.pop_front();
    }
    return Stored::Recorded;
}

void CMGridUndo::StructureChanged()
{
    if (m_bGuard)
        Clear();
}

std::vector<CMGridUndo::Entry> CMGridUndo::TakeNewestGroup()
{
    std::vector<Entry> group;
    if (m_entries.empty())
        return group;
    const int nNewest = m_entries.back().m_nGroup;
    while (!m_entries.empty() && m_entries.back().m_nGroup == nNewest) {
        group.push_back(std::move(m_entries.back()));
        m_entries.pop_back();
    }
    if (m_entries.empty())
        m_bEnabled = false;
    return group;
}

void CMGridUndo::Clear()
{
    m_entries.clear();
    m_bEnabled = false;
    m_bGuard = false;
}
