#pragma once

// The longest common subsequence of two sequences, for lining up versions
// of a list. Only equality is used; the elements of the result come from
// the first list. The common prefix and suffix are taken off first, so the
// usual case of a few changes in a long list fills only a small table.

#include <QList>

#include <algorithm>
#include <vector>

template <class T, class Equal>
QList<T> LongestCommonSubsequence(const QList<T>& iList1, const QList<T>& iList2, Equal iEqual)
{
    QList<T> result;
    if (iList1.isEmpty() || iList2.isEmpty())
        return result;

    qsizetype begin1 = 0;
    qsizetype begin2 = 0;
    qsizetype end1 = iList1.size();
    qsizetype end2 = iList2.size();
    while (begin1 < end1 && begin2 < end2 && iEqual(iList1[begin1], iList2[begin2])) {
        ++begin1;
        ++begin2;
    }
    qsizetype suffixStart = end1;
    while (begin1 < end1 && begin2 < end2 && iEqual(iList1[end1 - 1], iList2[end2 - 1])) {
        --end1;
        --end2;
    }
    suffixStart = end1;

    const qsizetype n = end1 - begin1;
    const qsizetype m = end2 - begin2;
    QList<T> middle;
    if (n > 0 && m > 0) {
        const size_t width = static_cast<size_t>(m) + 1;
        std::vector<int> table((static_cast<size_t>(n) + 1) * width, 0);
        const auto at = [&](qsizetype i, qsizetype j) -> int& {
            return table[static_cast<size_t>(i) * width + static_cast<size_t>(j)];
        };
        for (qsizetype i = 1; i <= n; ++i) {
            for (qsizetype j = 1; j <= m; ++j) {
                if (iEqual(iList1[begin1 + i - 1], iList2[begin2 + j - 1]))
                    at(i, j) = at(i - 1, j - 1) + 1;
                else
                    at(i, j) = std::max(at(i, j - 1), at(i - 1, j));
            }
        }
        qsizetype i = n;
        qsizetype j = m;
        while (i > 0 && j > 0) {
            if (iEqual(iList1[begin1 + i - 1], iList2[begin2 + j - 1])) {
                middle.prepend(iList1[begin1 + i - 1]);
                --i;
                --j;
            } else if (at(i, j - 1) < at(i - 1, j)) {
                --i;
            } else {
                --j;
            }
        }
    }

    result.reserve(begin1 + middle.size() + (iList1.size() - suffixStart));
    for (qsizetype index = 0; index < begin1; ++index)
        result.append(iList1[index]);
    result.append(middle);
    for (qsizetype index = suffixStart; index < iList1.size(); ++index)
        result.append(iList1[index]);
    return result;
}
