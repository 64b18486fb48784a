#pragma once

// A longest common subsequence of two lists, the elements taken from the
// first. The common prefix and suffix are taken off first, so the quadratic
// table only covers the part in between, which for list synchronisation is
// usually small.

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
        const TComparer equal = iComparer ? iComparer : TComparer(std::equal_to<T>());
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
        if (first1 < end1 && first2 < end2)
            AppendMiddle(iList1, first1, end1, iList2, first2, end2, equal, result);
        result.append(iList1.mid(end1, suffixLength));
        return result;
    }

    // The same into oList, which is cleared first.
    static void LongestCommonSubsequence(const QList<T>& iList1, const QList<T>& iList2,
                                         const TComparer& iComparer, QList<T>& oList)
    {
        oList = LongestCommonSubsequenceArray(iList1, iList2, iComparer);
    }

private:
    // The classic table over [first1, end1) x [first2, end2), walked back from
    // the end; on a tie the second list's position moves.
    static void AppendMiddle(const QList<T>& iList1, qsizetype iFirst1, qsizetype iEnd1,
                             const QList<T>& iList2, qsizetype iFirst2, qsizetype iEnd2,
                             const TComparer& iEqual, QList<T>& ioResult)
    {
        const size_t n = static_cast<size_t>(iEnd1 - iFirst1);
        const size_t m = static_cast<size_t>(iEnd2 - iFirst2);
        const size_t stride = m + 1;
        std::vector<qsizetype> lengths((n + 1) * stride, 0);
        const auto at = [&](size_t i, size_t j) -> qsizetype& { return lengths[i * stride + j]; };
        const auto elementsEqual = [&](size_t i, size_t j) {
            return iEqual(iList1[iFirst1 + qsizetype(i) - 1], iList2[iFirst2 + qsizetype(j) - 1]);
        };

        for (size_t i = 1; i <= n; ++i) {
            for (size_t j = 1; j <= m; ++j)
                at(i, j) = elementsEqual(i, j) ? at(i - 1, j - 1) + 1 : std::max(at(i, j - 1), at(i - 1, j));
        }

        const qsizetype middleStart = ioResult.size();
        size_t i = n;
        size_t j = m;
        while (i > 0 && j > 0) {
            if (elementsEqual(i, j)) {
                ioResult.append(iList1[iFirst1 + qsizetype(i) - 1]);
                --i;
                --j;
            } else if (at(i, j - 1) < at(i - 1, j)) {
                --i;
            } else {
                --j;
            }
        }
        std::reverse(ioResult.begin() + middleStart, ioResult.end());
    }
};
