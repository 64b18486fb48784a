// Feeds arbitrary bytes to the library back end's readers of request
// parameters that need no database: an item's file location as a request
// names it, the words of a search term, and the match of those words with
// an item's fields. The input is NUL-separated: location, term, artist,
// external ID, title, item ID. An accepted location written back reads back
// the same; the word match agrees with a plain search over all cuts.

#include "DB/DBItemLocation.h"
#include "DB/Backend/DBItemSearchSQL.h"
#include "DB/Backend/SQLDBBackend.h"
#include "Foundation/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

void FuzzLocation(const QString& iName)
{
    TDBItemLocation location;
    try {
        location = ParseDBItemLocation(iName);
    } catch (const Exception&) {
        return;
    }
    Check(location.HasStorage || location.Storage == 0);
    Check(!location.HasStorage || location.Storage >= 0);
    const QString written = DBItemLocationFilename(location.HasStorage, location.Storage, location.Filename);
    TDBItemLocation again;
    try {
        again = ParseDBItemLocation(written);
    } catch (const Exception&) {
        std::abort();
    }
    Check(again.HasStorage == location.HasStorage && again.Storage == location.Storage);
    Check(again.Filename == (location.HasStorage ? QString(location.Filename).replace(u'\\', u'/') : location.Filename));
}

// Whether iWords[iFrom...] cut into runs that each match, trying every cut.
bool Reference(const QStringList& iWords, int iFrom, qint64 iID, const QStringList& iFields)
{
    if (iFrom == iWords.size())
        return true;
    QString phrase;
    for (int j = iFrom; j < iWords.size(); ++j) {
        if (j > iFrom)
            phrase += u' ';
        phrase += iWords[j].toLower();
        bool matches = false;
        for (const QString& field : iFields)
            matches = matches || field.toLower().startsWith(phrase);
        // The ID is the run's own text, without blanks around it.
        bool isNumber = false;
        const qint64 number = phrase.toLongLong(&isNumber);
        matches = matches || (isNumber && number == iID && !phrase.front().isSpace() && !phrase.back().isSpace());
        if (matches && Reference(iWords, j + 1, iID, iFields))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const QByteArray bytes(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    const QList<QByteArray> parts = bytes.split('\0');
    const auto part = [&](int iIndex) {
        return iIndex < parts.size() ? QString::fromUtf8(parts[iIndex]) : QString();
    };
    FuzzLocation(part(0));
    const QString term = part(1);
    const QStringList words = TSQLDBBackend::SplitSearchWords(term);
    for (const QString& word : words)
        Check(!word.isEmpty() && !word.contains(u'"'));
    if (words.size() > 10)
        return 0;
    bool isNumber = false;
    qint64 id = part(5).toLongLong(&isNumber);
    if (!isNumber)
        id = 1;
    const QStringList fields = {part(2), part(3), part(4)};
    const bool match = TItemSearchSQLBuilder::MatchSearchTerms(words, id, fields[0], fields[1], fields[2]);
    Check(match == (!words.isEmpty() && Reference(words, 0, id, fields)));
    return 0;
}
