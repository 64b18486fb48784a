#pragma once

// THistoryEnumString: the strings the search field completes from (the
// predefined terms and the history), as an enumerator with a private copy
// of the strings and a current index. The field's QCompleter takes
// Strings(); Next, Skip, Reset and Clone are the enumerator's own
// operations, answering with the usual result codes.

#include "Foundation/Interface.h"

#include <QStringList>

namespace HistoryEnum {
inline constexpr long cOK = 0;              // every asked-for string delivered
inline constexpr long cFalse = 1;           // fewer than asked for
inline constexpr long cFail = long(0x80004005); // no element array
} // namespace HistoryEnum

class THistoryEnumString : public TRefCounted
{
public:
    THistoryEnumString() = default;

    // A copy of iStrings (none: empty); the index goes back to 0.
    void Assign(const QStringList* iStrings);
    // Up to iCount strings from the index into oElements; oFetched (may be
    // null) gets how many.
    long Next(unsigned long iCount, QString* oElements, unsigned long* oFetched);
    // Past the end the index stays at the end and the answer is cFalse.
    long Skip(unsigned long iCount);
    void Reset() { fIndex = 0; }
    TRef<THistoryEnumString> Clone() const;

    const QStringList& Strings() const { return fStrings; }
    int Index() const { return fIndex; }

private:
    ~THistoryEnumString() override = default;

    QStringList fStrings;
    int fIndex = 0;
};
