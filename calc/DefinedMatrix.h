#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

// Cells of one type addressed by (row, column) or (row, column, layer). The cells are stored
// row by row, the layers of a cell side by side: the flat index of a cell is
// (row x columns + column) x layers + layer, the number the table forms keep to name a cell.
// Indices are checked by an assert in debug builds and not at all in release builds.
template <typename T>
class ValueMatrix {
public:
    ValueMatrix() = default;
    ValueMatrix(int nRows, int nColumns, int nLayers = 1) { Assign(nRows, nColumns, nLayers); }

    // Sizes the matrix (a negative count is taken as 0) and sets every cell to T{}.
    void Assign(int nRows, int nColumns, int nLayers = 1)
    {
        m_nRows = nRows > 0 ? nRows : 0;
        m_nColumns = nColumns > 0 ? nColumns : 0;
        m_nLayers = nLayers > 0 ? nLayers : 0;
        m_cells.assign(static_cast<size_t>(m_nRows) * static_cast<size_t>(m_nColumns) * static_cast<size_t>(m_nLayers),
                       T{});
    }
    // No cells and no dimensions, as a matrix made with no sizes.
    void Clear()
    {
        m_nRows = m_nColumns = 0;
        m_nLayers = 1;
        m_cells.clear();
    }

    bool Empty() const { return m_cells.empty(); }
    int Rows() const { return m_nRows; }
    int Columns() const { return m_nColumns; }
    int Layers() const { return m_nLayers; }
    size_t Size() const { return m_cells.size(); }

    bool Contains(int nRow, int nColumn, int nLayer = 0) const
    {
        return nRow >= 0 && nRow < m_nRows && nColumn >= 0 && nColumn < m_nColumns && nLayer >= 0 && nLayer < m_nLayers;
    }
    // The flat index of a cell; the cell must be inside the matrix.
    size_t Index(int nRow, int nColumn, int nLayer = 0) const
    {
        assert(Contains(nRow, nColumn, nLayer));
        return (static_cast<size_t>(nRow) * static_cast<size_t>(m_nColumns) + static_cast<size_t>(nColumn)) *
                   static_cast<size_t>(m_nLayers) +
               static_cast<size_t>(nLayer);
    }

    T& operator()(int nRow, int nColumn, int nLayer = 0) { return m_cells[Index(nRow, nColumn, nLayer)]; }
    const T& operator()(int nRow, int nColumn, int nLayer = 0) const { return m_cells[Index(nRow, nColumn, nLayer)]; }

    // All cells in flat-index order.
    const std::vector<T>& Cells() const { return m_cells; }

    bool operator==(const ValueMatrix&) const = default;

private:
    int m_nRows = 0;
    int m_nColumns = 0;
    int m_nLayers = 1;
    std::vector<T> m_cells;
};

// Numbers with a defined flag per cell. A cell is defined once something was booked into it,
// even a 0; an undefined cell is shown empty, a defined 0 as 0. Flags are bytes (0 or 1) so
// that they combine with |= as the roll-ups need.
class DefinedMatrix {
public:
    DefinedMatrix() = default;
    DefinedMatrix(int nRows, int nColumns, int nLayers = 1) { Assign(nRows, nColumns, nLayers); }

    // Sizes the matrix; every cell becomes 0 and undefined.
    void Assign(int nRows, int nColumns, int nLayers = 1)
    {
        m_values.Assign(nRows, nColumns, nLayers);
        m_defined.Assign(nRows, nColumns, nLayers);
    }
    void Clear()
    {
        m_values.Clear();
        m_defined.Clear();
    }

    bool Empty() const { return m_values.Empty(); }
    int Rows() const { return m_values.Rows(); }
    int Columns() const { return m_values.Columns(); }
    int Layers() const { return m_values.Layers(); }
    size_t Size() const { return m_values.Size(); }
    bool Contains(int nRow, int nColumn, int nLayer = 0) const { return m_values.Contains(nRow, nColumn, nLayer); }
    size_t Index(int nRow, int nColumn, int nLayer = 0) const { return m_values.Index(nRow, nColumn, nLayer); }

    double& Value(int nRow, int nColumn, int nLayer = 0) { return m_values(nRow, nColumn, nLayer); }
    double Value(int nRow, int nColumn, int nLayer = 0) const { return m_values(nRow, nColumn, nLayer); }
    unsigned char& Defined(int nRow, int nColumn, int nLayer = 0) { return m_defined(nRow, nColumn, nLayer); }
    unsigned char Defined(int nRow, int nColumn, int nLayer = 0) const { return m_defined(nRow, nColumn, nLayer); }
    bool IsDefined(int nRow, int nColumn, int nLayer = 0) const { return m_defined(nRow, nColumn, nLayer) != 0; }

    // Adds every cell of row nChild into the same cell of row nParent, its flag included: one
    // step of a roll-up of a row tree.
    void AddRowInto(int nChild, int nParent)
    {
        for (int j = 0; j < Columns(); ++j)
            for (int f = 0; f < Layers(); ++f) {
                m_values(nParent, j, f) += m_values(nChild, j, f);
                m_defined(nParent, j, f) |= m_defined(nChild, j, f);
            }
    }

    const ValueMatrix<double>& Values() const { return m_values; }
    const ValueMatrix<unsigned char>& Flags() const { return m_defined; }

    bool operator==(const DefinedMatrix&) const = default;

private:
    ValueMatrix<double> m_values;
    ValueMatrix<unsigned char> m_defined;
};
