// Reads any bytes as a podcast feed. The only failure allowed is EMessage,
// and no URL found may be longer than the input: no entity is expanded.

#include "Foundation/Exceptions.h"
#include "Foundation/FeedEnclosure.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const QString text = QString::fromUtf8(QByteArrayView(iData, static_cast<qsizetype>(iSize)));
    QString url;
    try {
        url = FindFeedEnclosureURL(text);
    } catch (const EMessage&) {
        return 0;
    }
    // Without a DTD only the predefined entities and character references
    // can make the value longer than nothing in the text.
    if (url.size() > text.size())
        std::abort();
    return 0;
}
