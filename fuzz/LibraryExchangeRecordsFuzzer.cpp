// The text forms of exchanged library files: CSV records split with the
// delimiter their header names, the loose fields of blank-separated
// exports, clock-text durations and storage paths. A record quoted back
// splits into the same fields.

#include "Foundation/DelimitedText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(iData), static_cast<qsizetype>(iSize));
    const qsizetype lineEnd = text.indexOf(u'\n');
    const QString header = lineEnd < 0 ? text : text.left(lineEnd);
    const QChar delimiter = DetectCSVDelimiter(header);
    CSVRecordComplete(text);
    const QStringList fields = SplitCSVRecord(text, delimiter);
    QString joined;
    for (qsizetype index = 0; index < fields.size(); ++index) {
        if (index > 0)
            joined += delimiter;
        joined += QuoteCSVValue(fields[index], u'"', true);
    }
    if (!CSVRecordComplete(joined) || SplitCSVRecord(joined, delimiter) != fields)
        std::abort();
    SplitLooseFields(text, u';');
    const double seconds = ParseImportedDuration(header);
    if (seconds < 0)
        std::abort();
    JoinStoragePath(header, text.mid(header.size()));
    return 0;
}
