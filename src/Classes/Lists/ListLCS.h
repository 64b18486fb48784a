#pragma once

// The longest common subsequence of two lists of objects compared by
// identity, as list synchronisation needs it (which items stayed in order).

#include "Classes/Lists/LCS.h"

#include <QList>

// oResult is replaced; empty when either list is. On a tie the position in
// iListB moves first, so [a, b, c, d] and [a, c, b, d] give [a, c, d].
template <class T>
void ListLCS(const QList<T*>& iListA, const QList<T*>& iListB, QList<T*>& oResult)
{
    oResult = TLCS<T*>::LongestCommonSubsequenceArray(iListA, iListB);
}
