// Reads any bytes as an older root's database settings, the way an import
// of an older configuration does, and any text as a copy entry. Every entry
// that is let through stays below the root it is copied into.

#include "GUI/Config/ConfigProgram/ConfigImportEntries.h"

#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstdint>
#include <cstdlib>

#include <unistd.h>

namespace {

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

void CheckStaysBelowRoot(const QString& iEntry)
{
    QString entry = iEntry;
    entry.replace(u'\\', u'/');
    const QString target = QDir::cleanPath(QStringLiteral("/root/import/") + entry);
    Check(target.startsWith(QStringLiteral("/root/import/")));
}

const QString& ScratchFile()
{
    static const QString path = QStringLiteral("/tmp/kestrova-import-fuzz-%1.ini").arg(::getpid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize)
{
    const QByteArray bytes(reinterpret_cast<const char*>(iData), static_cast<qsizetype>(iSize));
    const QString text = QString::fromUtf8(bytes);
    if (IsSafeRelativeEntry(text))
        CheckStaysBelowRoot(text);
    try {
        WriteFileBytes(ScratchFile(), bytes);
        QStringList refused;
        for (const QString& entry : LocalDatabaseEntries(ScratchFile(), &refused)) {
            Check(IsSafeRelativeEntry(entry));
            CheckStaysBelowRoot(entry);
        }
    } catch (const Exception&) {
        // An unreadable file is an error the import reports, not a fault.
    }
    return 0;
}
