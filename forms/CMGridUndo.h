#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

// The undo history of a grid: the previous texts of the cells that cut, paste and drop
// changed, in groups (one group per operation). Only the most recent clipboard operations
// can be undone: any other change of the grid's content discards the history.
class CMGridUndo {
public:
    struct Entry {
        int m_nKind = 0;  // 0: a cell's text was replaced
        int m_nGroup = 0;
        int m_nRecord = 0;
        int m_nColumn = 0;
        std::string m_strPrevious;
        std::optional<double> m_dPreviousValue;  // the number behind the previous text
    };
    enum class Stored { Ignored, Recorded, Discarded, Overflow };

    // A cut, paste or drop starts: undo is enabled, a new group opens and the guard is off.
    void BeginGroup();
    // The operation finished: from now on any other change discards the history.
    void EndGroup();
    // A cell is about to receive a new text. Overflow: the history was emptied because the
    // current group alone filled it ("Out of undo buffer.").
    Stored CellStored(int nRecord, int nColumn, const std::string& strPrevious,
                      std::optional<double> dPreviousValue = std::nullopt);
    // Rows were inserted or deleted, or a column added.
    void StructureChanged();
    // Removes and returns the entries of the newest group, newest first.
    std::vector<Entry> TakeNewestGroup();
    void Clear();

    bool CanUndo() const { return m_bEnabled && !m_entries.empty(); }
    int EntryCount() const { return static_cast<int>(m_entries.size()); }
    int CurrentGroup() const { return m_nGroup; }

    int m_nLimit = 1000;
    bool m_bSuppressed = false;  // set while undoing: stores are not recorded

private:
    std::deque<Entry> m_entries;
    int m_nGroup = 0;
    bool m_bEnabled = false;
    bool m_bGuard = false;
};
