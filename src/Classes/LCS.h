#pragma once

// A longest common subsequence of two lists, the elements taken from the
// first. The common prefix and suffix are taken off first; the part in
// between is solved in linear memory, so two long lists that differ
// throughout never need a table of n * m counts.
//
// The result is the one the classic table walk gives: over the counts
// L[i][j] (the LCS length of the first i and j elements), walk back from the
// end; equal elements are taken, otherwise i moves when L[i][j-1] is below
// L[i-1][j] and j moves on a tie. The walk is reproduced by divide and
// conquer: a forward pass over a block of rows finds where the walk crosses
// the block's middle row, and both halves are solved the same way with the
// counts along their edges as boundaries.

#include <QList>

#include <algorithm>
#include <functional>
#include <vector>

template <class T>
class TLCS
{
public:
    // Equality of two elements; an empty comparer means operator==.
    using TComparer = std::function<bool(const T&, const T&)>;

    static QList<T> LongestCommonSubsequenceArray(const QList<T>& iList1, const QList<T>& iList2,
                                                  const TComparer& iComparer = {})
    {
        // operator== is called directly: the middle part compares n * m pairs
        // several times over.
        if (iComparer)
            return Compute(iList1, iList2, iComparer);
        return Compute(iList1, iList2, std::equal_to<T>());
    }

    // The same into oList, which is cleared first.
    static void LongestCommonSubsequence(const QList<T>& iList1, const QList<T>& iList2,
                                         const TComparer& iComparer, QList<T>& oList)
    {
        oList = LongestCommonSubsequenceArray(iList1, iList2, iComparer);
    }

private:
    template <class TEqual>
    static QList<T> Compute(const QList<T>& iList1, const QList<T>& iList2, const TEqual& equal)
    {
        QList<T> result;
        qsizetype first1 = 0;
        qsizetype first2 = 0;
        qsizetype end1 = iList1.size();
        qsizetype end2 = iList2.size();

        while (first1 < end1 && first2 < end2 && equal(iList1[first1], iList2[first2])) {
            result.append(iList1[first1]);
            ++first1;
            ++first2;
        }
        qsizetype suffixLength = 0;
        while (first1 < end1 && first2 < end2 && equal(iList1[end1 - 1], iList2[end2 - 1])) {
            --end1;
            --end2;
            ++suffixLength;
        }
        if (first1 < end1 && first2 < end2) {
            const TMiddle<TEqual> solver{iList1, first1, iList2, first2, equal, result};
            solver.Solve({0, end1 - first1, 0, end2 - first2}, TCounts(size_t(end2 - first2 + 1), 0),
                         TCounts(size_t(end1 - first1 + 1), 0));
        }
        result.append(iList1.mid(end1, suffixLength));
        return result;
    }

    using TCounts = std::vector<qsizetype>;

    // Rows Top..Bottom of the first list's elements and columns Left..Right
    // of the second's (1-based inside the middle part, 0 being the edge).
    struct TBlock
    {
        qsizetype Top, Bottom, Left, Right;
    };

    // Blocks small enough to walk with a table of their own.
    static constexpr qsizetype cTableCells = 4096;

    template <class TEqual>
    class TMiddle
    {
    public:
        const QList<T>& List1;
        qsizetype First1;
        const QList<T>& List2;
        qsizetype First2;
        const TEqual& Equal;
        QList<T>& Result;

        // Appends, in order, what the walk from (Bottom, Right) takes until it
        // reaches row Top or column Left. iTopRow holds L[Top][Left..Right],
        // iLeftColumn L[Top..Bottom][Left].
        void Solve(const TBlock& iBlock, TCounts iTopRow, TCounts iLeftColumn) const
        {
            const qsizetype rows = iBlock.Bottom - iBlock.Top;
            const qsizetype columns = iBlock.Right - iBlock.Left;
            if (rows == 0 || columns == 0)
                return;
            if (rows == 1 || (rows + 1) * (columns + 1) <= cTableCells) {
                WalkTable(iBlock, iTopRow, iLeftColumn);
                return;
            }
            const qsizetype middle = iBlock.Top + rows / 2;
            TCounts middleRow;
            const qsizetype crossing = FindCrossing(iBlock, middle, iTopRow, iLeftColumn, middleRow);
            TCounts crossingColumn = ColumnBelow(iBlock, middle, crossing, middleRow, iLeftColumn);

            // The parent's edges are freed before going down, so the memory in
            // use stays linear in the lengths.
            TCounts upperTop(iTopRow.begin(), iTopRow.begin() + (crossing - iBlock.Left + 1));
            TCounts upperLeft(iLeftColumn.begin(), iLeftColumn.begin() + (middle - iBlock.Top + 1));
            TCounts().swap(iTopRow);
            TCounts().swap(iLeftColumn);
            TCounts lowerTop(middleRow.begin() + (crossing - iBlock.Left), middleRow.end());
            TCounts().swap(middleRow);

            Solve({iBlock.Top, middle, iBlock.Left, crossing}, std::move(upperTop), std::move(upperLeft));
            Solve({middle, iBlock.Bottom, crossing, iBlock.Right}, std::move(lowerTop), std::move(crossingColumn));
        }

    private:
        bool Same(qsizetype iRow, qsizetype iColumn) const
        {
            return Equal(List1[First1 + iRow - 1], List2[First2 + iColumn - 1]);
        }

        // Row iRow of the counts over Left..Right from the row above.
        void NextRow(const TBlock& iBlock, qsizetype iRow, qsizetype iLeftCount, const qsizetype* iAbove,
                     qsizetype* oRow) const
        {
            oRow[0] = iLeftCount;
            for (qsizetype j = 1; j <= iBlock.Right - iBlock.Left; ++j)
                oRow[j] = Same(iRow, iBlock.Left + j) ? iAbove[j - 1] + 1 : std::max(oRow[j - 1], iAbove[j]);
        }

        // The column at which the walk from (Bottom, Right) first reaches row
        // iMiddle; that row's counts go to oMiddleRow. Each cell below the
        // middle row carries the crossing of the walk that starts there,
        // taken from the cell the walk goes to next.
        qsizetype FindCrossing(const TBlock& iBlock, qsizetype iMiddle, const TCounts& iTopRow,
                               const TCounts& iLeftColumn, TCounts& oMiddleRow) const
        {
            const size_t width = size_t(iBlock.Right - iBlock.Left + 1);
            TCounts above = iTopRow;
            TCounts row(width);
            TCounts crossingAbove(width);
            TCounts crossing(width);
            for (qsizetype i = iBlock.Top + 1; i <= iBlock.Bottom; ++i) {
                NextRow(iBlock, i, iLeftColumn[size_t(i - iBlock.Top)], above.data(), row.data());
                if (i == iMiddle) {
                    oMiddleRow = row;
                    for (size_t c = 0; c < width; ++c)
                        crossingAbove[c] = iBlock.Left + qsizetype(c);
                } else if (i > iMiddle) {
                    crossing[0] = iBlock.Left;
                    for (size_t c = 1; c < width; ++c) {
                        if (Same(i, iBlock.Left + qsizetype(c)))
                            crossing[c] = crossingAbove[c - 1];
                        else if (row[c - 1] < above[c])
                            crossing[c] = crossingAbove[c];
                        else
                            crossing[c] = crossing[c - 1];
                    }
                    std::swap(crossing, crossingAbove);
                }
                std::swap(row, above);
            }
            return crossingAbove[width - 1];
        }

        // L[iMiddle..Bottom][iColumn], computed again from the middle row over
        // the columns up to iColumn.
        TCounts ColumnBelow(const TBlock& iBlock, qsizetype iMiddle, qsizetype iColumn, const TCounts& iMiddleRow,
                            const TCounts& iLeftColumn) const
        {
            const TBlock left{iMiddle, iBlock.Bottom, iBlock.Left, iColumn};
            const size_t last = size_t(iColumn - iBlock.Left);
            TCounts above(iMiddleRow.begin(), iMiddleRow.begin() + qsizetype(last) + 1);
            TCounts row(last + 1);
            TCounts result{above[last]};
            for (qsizetype i = iMiddle + 1; i <= iBlock.Bottom; ++i) {
                NextRow(left, i, iLeftColumn[size_t(i - iBlock.Top)], above.data(), row.data());
                result.push_back(row[last]);
                std::swap(row, above);
            }
            return result;
        }

        // The walk over a table of the whole block.
        void WalkTable(const TBlock& iBlock, const TCounts& iTopRow, const TCounts& iLeftColumn) const
        {
            const size_t width = size_t(iBlock.Right - iBlock.Left + 1);
            const size_t height = size_t(iBlock.Bottom - iBlock.Top + 1);
            TCounts table(width * height);
            std::copy(iTopRow.begin(), iTopRow.end(), table.begin());
            for (size_t r = 1; r < height; ++r)
                NextRow(iBlock, iBlock.Top + qsizetype(r), iLeftColumn[r], &table[(r - 1) * width], &table[r * width]);
            const auto at = [&](size_t r, size_t c) { return table[r * width + c]; };

            const qsizetype start = Result.size();
            size_t r = height - 1;
            size_t c = width - 1;
            while (r > 0 && c > 0) {
                const qsizetype i = iBlock.Top + qsizetype(r);
                if (Same(i, iBlock.Left + qsizetype(c))) {
                    Result.append(List1[First1 + i - 1]);
                    --r;
                    --c;
                } else if (at(r, c - 1) < at(r - 1, c)) {
                    --r;
                } else {
                    --c;
                }
            }
            std::reverse(Result.begin() + start, Result.end());
        }
    };
};
