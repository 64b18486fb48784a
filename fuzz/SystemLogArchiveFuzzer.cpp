// Feeds arbitrary bytes, as the lines of a daily system log file, to what
// the archived log viewer makes of each line: the JSON text of one entry
// read into an entry. Whatever reads is shown as one text line and written
// as the log file's line again; that line reads back to the same entry.

#include "Classes/Config/EnumerationTables.h"
#include "Foundation/Exceptions.h"
#include "Foundation/JsonText.h"
#include "Foundation/LogEntryFormats.h"
#include "Foundation/PersistentStorage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

struct TFuzzEnvironment
{
    TFuzzEnvironment() { BuildEnumerationTables(); }
};

// The entry of one line as the archive reader takes it; empty when skipped.
std::optional<TSystemLogEntry> ReadLine(const QByteArray& iLine)
{
    try {
        const TRef<IPersistentObject> object = Query<IPersistentObject>(ParseJSONUtf8(iLine).Get());
        if (!object)
            return std::nullopt;
        return LogEntryFromPersistentStorage(*object);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    static TFuzzEnvironment environment;
    const QByteArray bytes(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    for (QByteArray line : bytes.split('\n')) {
        while (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const std::optional<TSystemLogEntry> entry = ReadLine(line);
        if (!entry)
            continue;
        (void)LogEntryToText(*entry);
        const QString text = LogEntryToJSONText(*entry);
        if (text.contains(u'\n') || text.contains(u'\r'))
            std::abort();
        for (const QChar c : text)
            if (c.unicode() < 0x20 || c.unicode() > 0x7F)
                std::abort();
        const std::optional<TSystemLogEntry> again = ReadLine(text.toUtf8());
        if (!again || again->LogLevel != entry->LogLevel || again->LogMessage != entry->LogMessage ||
            LogEntryToJSONText(*again) != text)
            std::abort();
    }
    return 0;
}
