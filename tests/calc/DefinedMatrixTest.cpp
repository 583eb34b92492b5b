// The bounds of a matrix are checked by an assert, which release builds leave out: this test
// program keeps it whatever the build type. It includes no other code that uses the matrix,
// so every use of it in this program is checked alike.
#undef NDEBUG

#include "DefinedMatrix.h"

#include <gtest/gtest.h>

namespace {

TEST(DefinedMatrixTest, CellsAreNumberedRowByRowWithTheLayersOfACellSideBySide)
{
    // The table forms keep these numbers to name a cell, so the order is part of the contract.
    const ValueMatrix<int> m(3, 4, 2);
    size_t nExpected = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            for (int l = 0; l < 2; ++l)
                EXPECT_EQ(m.Index(r, c, l), nExpected++) << r << "," << c << "," << l;
    EXPECT_EQ(m.Size(), nExpected);
    EXPECT_EQ(m.Index(1, 2, 1), 13u);

    const ValueMatrix<int> flat(2, 5);
    EXPECT_EQ(flat.Layers(), 1);
    EXPECT_EQ(flat.Index(1, 3), 8u);
}

TEST(DefinedMatrixTest, EachCellHoldsItsOwnValue)
{
    ValueMatrix<double> m(2, 3, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            for (int l = 0; l < 2; ++l)
                m(r, c, l) = r * 100 + c * 10 + l;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            for (int l = 0; l < 2; ++l)
                EXPECT_EQ(m(r, c, l), r * 100 + c * 10 + l);
    EXPECT_EQ(m.Cells()[m.Index(1, 2, 0)], 120.0);
}

TEST(DefinedMatrixTest, ContainsOnlyTheCellsInsideEveryDimension)
{
    const ValueMatrix<double> m(3, 4, 2);
    struct Case {
        int nRow, nColumn, nLayer;
        bool bInside;
    };
    const Case cases[] = {
        {0, 0, 0, true},   {2, 3, 1, true},   {3, 0, 0, false},  {0, 4, 0, false}, {0, 0, 2, false},
        {-1, 0, 0, false}, {0, -1, 0, false}, {0, 0, -1, false}, {2, 4, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.Contains(c.nRow, c.nColumn, c.nLayer), c.bInside) << c.nRow << "," << c.nColumn << "," << c.nLayer;
    EXPECT_FALSE(ValueMatrix<double>().Contains(0, 0));
}

TEST(DefinedMatrixTest, AnIndexOutsideTheMatrixStopsADebugBuild)
{
    ValueMatrix<double> m(3, 4, 2);
    EXPECT_DEATH(m(3, 0, 0) = 1.0, "Contains");
    EXPECT_DEATH(m(0, 4, 0) = 1.0, "Contains");
    EXPECT_DEATH(m(0, 0, 2) = 1.0, "Contains");
    EXPECT_DEATH(m(-1, 0, 0) = 1.0, "Contains");
    DefinedMatrix d(2, 2);
    EXPECT_DEATH(d.Value(0, 2) = 1.0, "Contains");
    EXPECT_DEATH(d.Defined(2, 0) = 1, "Contains");
    DefinedMatrix empty;
    EXPECT_DEATH((void)empty.IsDefined(0, 0), "Contains");
}

TEST(DefinedMatrixTest, AssignSizesTheMatrixWithEveryCellZeroAndUndefined)
{
    DefinedMatrix m;
    EXPECT_TRUE(m.Empty());
    m.Assign(2, 3, 2);
    EXPECT_FALSE(m.Empty());
    EXPECT_EQ(m.Rows(), 2);
    EXPECT_EQ(m.Columns(), 3);
    EXPECT_EQ(m.Layers(), 2);
    EXPECT_EQ(m.Size(), 12u);
    m.Value(1, 2, 1) = 5.0;
    m.Defined(1, 2, 1) = 1;
    m.Defined(0, 0, 0) = 1;

    // A second calculation starts again from nothing, also with other sizes.
    m.Assign(3, 2);
    EXPECT_EQ(m.Size(), 6u);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(m.Value(r, c), 0.0);
            EXPECT_FALSE(m.IsDefined(r, c));
        }
    m.Assign(2, 3, 2);
    EXPECT_EQ(m.Value(1, 2, 1), 0.0);
    EXPECT_FALSE(m.IsDefined(1, 2, 1));
}

TEST(DefinedMatrixTest, ClearLeavesNoCellsAndEmptyDimensionsHoldNone)
{
    DefinedMatrix m(2, 3);
    m.Clear();
    EXPECT_TRUE(m.Empty());
    EXPECT_EQ(m.Size(), 0u);
    EXPECT_EQ(m.Rows(), 0);
    EXPECT_EQ(m.Columns(), 0);
    EXPECT_EQ(m, DefinedMatrix());

    // A table without columns or fuel groups, and a count below 0, have no cells.
    struct Case {
        int nRows, nColumns, nLayers;
    };
    for (const Case& c : {Case{3, 0, 1}, Case{0, 4, 1}, Case{3, 4, 0}, Case{-2, 4, 1}}) {
        m.Assign(c.nRows, c.nColumns, c.nLayers);
        EXPECT_TRUE(m.Empty()) << c.nRows << "," << c.nColumns << "," << c.nLayers;
        EXPECT_GE(m.Rows(), 0);
    }
}

TEST(DefinedMatrixTest, ADefinedZeroIsNotAnEmptyCell)
{
    DefinedMatrix m(1, 2);
    m.Value(0, 0) += 0.0;
    m.Defined(0, 0) |= 1;
    EXPECT_TRUE(m.IsDefined(0, 0));
    EXPECT_EQ(m.Value(0, 0), 0.0);
    EXPECT_FALSE(m.IsDefined(0, 1));

    // An undefined contribution leaves a defined cell defined.
    m.Defined(0, 0) |= 0;
    EXPECT_TRUE(m.IsDefined(0, 0));
    EXPECT_EQ(m.Defined(0, 0), 1);
}

TEST(DefinedMatrixTest, AddRowIntoAddsEveryCellOfTheChildIntoTheParent)
{
    DefinedMatrix m(3, 2, 2);
    m.Value(0, 0, 0) = 1.0;  // parent: defined on its own
    m.Defined(0, 0, 0) = 1;
    m.Value(0, 1, 1) = 0.5;  // parent: a value, not defined
    m.Value(1, 0, 0) = 2.0;
    m.Defined(1, 0, 0) = 1;
    m.Value(1, 0, 1) = 4.0;  // child: a value, not defined
    m.Defined(1, 1, 1) = 1;  // child: a defined 0
    m.Value(2, 1, 0) = 100.0;
    m.Defined(2, 1, 0) = 1;

    m.AddRowInto(1, 0);

    EXPECT_EQ(m.Value(0, 0, 0), 3.0);
    EXPECT_TRUE(m.IsDefined(0, 0, 0));
    EXPECT_EQ(m.Value(0, 0, 1), 4.0);
    EXPECT_FALSE(m.IsDefined(0, 0, 1));
    EXPECT_EQ(m.Value(0, 1, 0), 0.0);
    EXPECT_FALSE(m.IsDefined(0, 1, 0));
    EXPECT_EQ(m.Value(0, 1, 1), 0.5);
    EXPECT_TRUE(m.IsDefined(0, 1, 1));
    // The child and the other rows stay as they were.
    EXPECT_EQ(m.Value(1, 0, 0), 2.0);
    EXPECT_EQ(m.Value(1, 0, 1), 4.0);
    EXPECT_EQ(m.Value(2, 1, 0), 100.0);
    EXPECT_FALSE(m.IsDefined(2, 0, 0));
}

TEST(DefinedMatrixTest, EqualMatricesHaveTheSameSizesValuesAndFlags)
{
    DefinedMatrix a(2, 2);
    DefinedMatrix b(2, 2);
    EXPECT_EQ(a, b);
    b.Defined(1, 1) = 1;
    EXPECT_NE(a, b);
    a.Defined(1, 1) = 1;
    EXPECT_EQ(a, b);
    a.Value(0, 1) = 1e-300;
    EXPECT_NE(a, b);
    EXPECT_NE(DefinedMatrix(1, 4), DefinedMatrix(2, 2));
    EXPECT_NE(DefinedMatrix(1, 4), DefinedMatrix(1, 2, 2));
}

}  // namespace
