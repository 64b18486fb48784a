#pragma once

// A longest common subsequence of two lists, the elements taken from the
// first. The common prefix and suffix are taken off first; the part in
// between is solved in linear memory, so two long lists that differ
// throughout never need a table of n * m counts.
//
// The result is the one the classic table walk gives: over the counts
// L[i][j] (the LCS length of the first i and j elements), walk back from the
// end; equal elements are taken, otherwise i moves when L[i][j-1] is below
// L[i-1][j] and j moves on a tie.
//
// The counts are computed a row at a time, 64 cells to a machine word
// (bit-vector LCS): a row is kept as one bit per column, set where the count
// does not grow (L[i][j] == L[i][j-1]), and one word-wide addition gives 64
// cells of the next row from the row above and the row's match bits. The same
// bits steer the walk: where the elements differ, L[i][j-1] < L[i-1][j] holds
// exactly when the count grows at column j. The walk is reproduced in linear
// memory by splitting the rows: the middle row is computed, the lower half is
// walked first (it leaves at some column of the middle row) and the upper half
// from there; blocks that are small enough keep all their rows.
//
// Without a comparer the elements are mapped to integer symbols through a
// hash, and a row's match bits are set from the columns of its symbol; with
// one (it gives no hash) they come from comparing the row's element with each
// column's.

#include <QHash>
#include <QList>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

namespace LCSDetail {

using TWord = quint64;
inline constexpr qsizetype cWordBits = 64;

// Rows of a block times its words up to which the block keeps all its rows
// (256 KB: the rows stay in the cache while they are walked).
inline constexpr qsizetype cTableWords = qsizetype(1) << 15;

inline qsizetype WordsFor(qsizetype iColumns)
{
    return (iColumns + cWordBits - 1) / cWordBits;
}

inline bool CountStays(const TWord* iRow, qsizetype iColumn)
{
    return (iRow[(iColumn - 1) / cWordBits] >> ((iColumn - 1) % cWordBits)) & 1;
}

// The row below iAbove over iWords words. The carry between words is the
// count's growth from the row above at the column in between; it starts at 0
// since column 0 counts nothing.
inline void NextRow(const TWord* iAbove, const TWord* iMatches, TWord* oRow, qsizetype iWords)
{
    TWord carry = 0;
    for (qsizetype w = 0; w < iWords; ++w) {
        const TWord above = iAbove[w];
        const TWord matches = iMatches[w];
        const TWord partial = above + (above & matches);
        const TWord sum = partial + carry;
        carry = TWord(partial < above) | TWord(sum < partial);
        oRow[w] = sum | (above & ~matches);
    }
}

// Match bits from integer symbols: each column holds its element's symbol,
// each row the symbol of its element (-1 when no column has it).
class TSymbolMatcher
{
public:
    template <class T>
    TSymbolMatcher(const T* iRows, qsizetype iRowCount, const T* iColumns, qsizetype iColumnCount)
    {
        QHash<T, int> symbols;
        symbols.reserve(iColumnCount);
        fColumnSymbols.reserve(size_t(iColumnCount));
        for (qsizetype j = 0; j < iColumnCount; ++j) {
            auto symbol = symbols.constFind(iColumns[j]);
            if (symbol == symbols.cend())
                symbol = symbols.insert(iColumns[j], int(symbols.size()));
            fColumnSymbols.push_back(*symbol);
        }
        fFirstColumn.assign(size_t(symbols.size()) + 1, 0);
        for (const int symbol : fColumnSymbols)
            ++fFirstColumn[size_t(symbol) + 1];
        for (size_t s = 1; s < fFirstColumn.size(); ++s)
            fFirstColumn[s] += fFirstColumn[s - 1];
        fColumnsOfSymbol.resize(size_t(iColumnCount));
        std::vector<qsizetype> next(fFirstColumn.begin(), fFirstColumn.end() - 1);
        for (qsizetype j = 0; j < iColumnCount; ++j)
            fColumnsOfSymbol[size_t(next[size_t(fColumnSymbols[size_t(j)])]++)] = j;
        fRowSymbols.reserve(size_t(iRowCount));
        for (qsizetype i = 0; i < iRowCount; ++i)
            fRowSymbols.push_back(symbols.value(iRows[i], -1));
    }

    // Sets row iRow's match bits in the first iWords words of ioMatches,
    // which are clear; Unmark clears them again.
    void Mark(qsizetype iRow, qsizetype iWords, TWord* ioMatches) const
    {
        ForEachColumn(iRow, iWords, [&](qsizetype iColumn) { ioMatches[iColumn / cWordBits] |= Bit(iColumn); });
    }
    void Unmark(qsizetype iRow, qsizetype iWords, TWord* ioMatches) const
    {
        ForEachColumn(iRow, iWords, [&](qsizetype iColumn) { ioMatches[iColumn / cWordBits] &= ~Bit(iColumn); });
    }

    bool Same(qsizetype iRow, qsizetype iColumn) const
    {
        const int symbol = fRowSymbols[size_t(iRow - 1)];
        return symbol >= 0 && symbol == fColumnSymbols[size_t(iColumn - 1)];
    }

private:
    static TWord Bit(qsizetype iColumn) { return TWord(1) << (iColumn % cWordBits); }

    // Calls iVisit with each 0-based column of the row's symbol inside iWords words.
    template <class TVisit>
    void ForEachColumn(qsizetype iRow, qsizetype iWords, const TVisit& iVisit) const
    {
        const int symbol = fRowSymbols[size_t(iRow - 1)];
        if (symbol < 0)
            return;
        const qsizetype limit = iWords * cWordBits;
        for (qsizetype k = fFirstColumn[size_t(symbol)]; k < fFirstColumn[size_t(symbol) + 1]; ++k) {
            const qsizetype column = fColumnsOfSymbol[size_t(k)];
            if (column >= limit)
                return;
            iVisit(column);
        }
    }

    std::vector<int> fRowSymbols;
    std::vector<int> fColumnSymbols;
    // The columns of symbol s, ascending, are fColumnsOfSymbol[fFirstColumn[s] .. fFirstColumn[s + 1]).
    std::vector<qsizetype> fFirstColumn;
    std::vector<qsizetype> fColumnsOfSymbol;
};

// Match bits from an equality comparer.
template <class T, class TEqual>
class TComparerMatcher
{
public:
    TComparerMatcher(const T* iRows, const T* iColumns, qsizetype iColumnCount, const TEqual& iEqual)
        : fRows(iRows)
        , fColumns(iColumns)
        , fColumnCount(iColumnCount)
        , fEqual(iEqual)
    {
    }

    void Mark(qsizetype iRow, qsizetype iWords, TWord* oMatches) const
    {
        const T& item = fRows[iRow - 1];
        const qsizetype columns = std::min(fColumnCount, iWords * cWordBits);
        std::fill(oMatches, oMatches + iWords, TWord(0));
        for (qsizetype j = 0; j < columns; ++j) {
            if (fEqual(item, fColumns[j]))
                oMatches[j / cWordBits] |= TWord(1) << (j % cWordBits);
        }
    }
    // Mark writes every word it is given.
    void Unmark(qsizetype, qsizetype, TWord*) const {}

    bool Same(qsizetype iRow, qsizetype iColumn) const { return fEqual(fRows[iRow - 1], fColumns[iColumn - 1]); }

private:
    const T* fRows;
    const T* fColumns;
    qsizetype fColumnCount;
    const TEqual& fEqual;
};

// The walk from (iRows, iColumns) over rows and columns counted from 1.
template <class TMatcher>
class TBitWalk
{
public:
    TBitWalk(const TMatcher& iMatcher, qsizetype iRows, qsizetype iColumns, qsizetype iTableWords)
        : fMatcher(iMatcher)
        , fRows(iRows)
        , fColumns(iColumns)
        , fTableWords(std::max<qsizetype>(iTableWords, 1))
    {
    }

    // The rows whose elements the walk takes, the last one first.
    std::vector<qsizetype> TakenRows()
    {
        // Row 0 counts nothing: the count stays the same at every column.
        const std::vector<TWord> top(size_t(WordsFor(fColumns)), ~TWord(0));
        fMatches.assign(top.size(), 0);
        Walk(0, fRows, fColumns, top.data());
        return std::move(fTaken);
    }

private:
    // Walks from (iBottom, iColumn) until row iTop or column 0, given row
    // iTop's bits; returns the column it reaches row iTop at (0 once it has
    // reached column 0).
    qsizetype Walk(qsizetype iTop, qsizetype iBottom, qsizetype iColumn, const TWord* iTopRow)
    {
        const qsizetype rows = iBottom - iTop;
        const qsizetype words = WordsFor(iColumn);
        if (rows <= 1 || rows * words <= fTableWords)
            return WalkTable(iTop, iBottom, iColumn, iTopRow);
        const qsizetype middle = iTop + rows / 2;
        std::vector<TWord> middleRow = RowBelow(iTop, middle, words, iTopRow);
        const qsizetype crossing = Walk(middle, iBottom, iColumn, middleRow.data());
        if (crossing == 0)
            return 0;
        // Freed before going up, so one row per level is held.
        std::vector<TWord>().swap(middleRow);
        return Walk(iTop, middle, crossing, iTopRow);
    }

    void ComputeRow(qsizetype iRow, const TWord* iAbove, TWord* oRow, qsizetype iWords)
    {
        fMatcher.Mark(iRow, iWords, fMatches.data());
        NextRow(iAbove, fMatches.data(), oRow, iWords);
        fMatcher.Unmark(iRow, iWords, fMatches.data());
    }

    // Row iRow's bits from row iTop's.
    std::vector<TWord> RowBelow(qsizetype iTop, qsizetype iRow, qsizetype iWords, const TWord* iTopRow)
    {
        std::vector<TWord> row(iTopRow, iTopRow + iWords);
        std::vector<TWord> next(static_cast<size_t>(iWords));
        for (qsizetype i = iTop + 1; i <= iRow; ++i) {
            ComputeRow(i, row.data(), next.data(), iWords);
            row.swap(next);
        }
        return row;
    }

    qsizetype WalkTable(qsizetype iTop, qsizetype iBottom, qsizetype iColumn, const TWord* iTopRow)
    {
        const qsizetype words = WordsFor(iColumn);
        fTable.resize(size_t((iBottom - iTop) * words));
        const auto rowBits = [&](qsizetype iRow) { return &fTable[size_t((iRow - iTop - 1) * words)]; };
        const TWord* above = iTopRow;
        for (qsizetype i = iTop + 1; i <= iBottom; ++i) {
            ComputeRow(i, above, rowBits(i), words);
            above = rowBits(i);
        }
        qsizetype i = iBottom;
        qsizetype j = iColumn;
        while (i > iTop && j > 0) {
            if (fMatcher.Same(i, j)) {
                fTaken.push_back(i);
                --i;
                --j;
            } else if (!CountStays(rowBits(i), j)) {
                --i;
            } else {
                --j;
            }
        }
        return j;
    }

    const TMatcher& fMatcher;
    const qsizetype fRows;
    const qsizetype fColumns;
    const qsizetype fTableWords;
    std::vector<TWord> fMatches;
    std::vector<TWord> fTable;
    std::vector<qsizetype> fTaken;
};

} // namespace LCSDetail

template <class T>
class TLCS
{
public:
    // Equality of two elements; an empty comparer means operator== (and a
    // qHash for T).
    using TComparer = std::function<bool(const T&, const T&)>;

    // iTableWords bounds the blocks that keep all their rows; tests make it
    // small to split small lists.
    static QList<T> LongestCommonSubsequenceArray(const QList<T>& iList1, const QList<T>& iList2,
                                                  const TComparer& iComparer = {},
                                                  qsizetype iTableWords = LCSDetail::cTableWords)
    {
        if (iComparer)
            return Compute(iList1, iList2, iComparer, iTableWords);
        return Compute(iList1, iList2, std::equal_to<T>(), iTableWords);
    }

    // The same into oList, which is cleared first.
    static void LongestCommonSubsequence(const QList<T>& iList1, const QList<T>& iList2,
                                         const TComparer& iComparer, QList<T>& oList)
    {
        oList = LongestCommonSubsequenceArray(iList1, iList2, iComparer);
    }

private:
    template <class TEqual>
    static QList<T> Compute(const QList<T>& iList1, const QList<T>& iList2, const TEqual& iEqual,
                            qsizetype iTableWords)
    {
        QList<T> result;
        qsizetype first1 = 0;
        qsizetype first2 = 0;
        qsizetype end1 = iList1.size();
        qsizetype end2 = iList2.size();

        while (first1 < end1 && first2 < end2 && iEqual(iList1[first1], iList2[first2])) {
            result.append(iList1[first1]);
            ++first1;
            ++first2;
        }
        qsizetype suffixLength = 0;
        while (first1 < end1 && first2 < end2 && iEqual(iList1[end1 - 1], iList2[end2 - 1])) {
            --end1;
            --end2;
            ++suffixLength;
        }
        if (first1 < end1 && first2 < end2) {
            const T* rows = iList1.constData() + first1;
            const T* columns = iList2.constData() + first2;
            const qsizetype rowCount = end1 - first1;
            const qsizetype columnCount = end2 - first2;
            std::vector<qsizetype> taken;
            if constexpr (std::is_same_v<TEqual, std::equal_to<T>>) {
                const LCSDetail::TSymbolMatcher matcher(rows, rowCount, columns, columnCount);
                taken = LCSDetail::TBitWalk(matcher, rowCount, columnCount, iTableWords).TakenRows();
            } else {
                const LCSDetail::TComparerMatcher<T, TEqual> matcher(rows, columns, columnCount, iEqual);
                taken = LCSDetail::TBitWalk(matcher, rowCount, columnCount, iTableWords).TakenRows();
            }
            for (auto row = taken.rbegin(); row != taken.rend(); ++row)
                result.append(rows[*row - 1]);
        }
        result.append(iList1.mid(end1, suffixLength));
        return result;
    }
};
