/*
 * Turns the names in an older database ini into relative paths that an import may copy.
 * LocalDatabaseEntries walks the numbered sections, strips the data folder prefix and hands the
 * rest to IsSafeRelativeEntry. That check judges the text alone and never looks at the disk, so an
 * accepted entry may still not exist.
 */
#include "GUI/Config/ConfigProgram/ConfigImportEntries.h"

#include "Foundation/AutoSaveMemIniFile.h"

#include <QDir>
#include <QFileInfo>

bool IsSafeRelativeEntry(const QString& iEntry)
{
    QString entry = iEntry;
    entry.replace(u'\\', u'/');
    // The colon test catches drive forms such as "C:file", which do not start with a slash.
    if (entry.isEmpty() || entry.startsWith(u'/') || QDir::isAbsolutePath(entry) ||
        (entry.size() >= 2 && entry.at(1) == u':'))
        return false;
    // Whole parts are compared: "a/../b" is refused although it stays inside, while "a..b" passes.
    for (const QString& part : entry.split(u'/'))
        if (part == QLatin1String(".."))
            return false;
    // "." or "sub/." names a folder, never a file below it.
    const QString cleaned = QDir::cleanPath(entry);
    // cleanPath turns "sub/" into "sub", so the trailing forms are tested on the uncleaned entry.
    return !cleaned.isEmpty() && cleaned != QLatin1String(".") && !entry.endsWith(u'/') &&
           !entry.endsWith(QLatin1String("/."));
}

QStringList LocalDatabaseEntries(const QString& iDatabaseIni, QStringList* oRefused)
{
    QStringList result;
    if (!QFileInfo(iDatabaseIni).isFile())
        return result;
    const TAutoSaveMemIniFile ini(iDatabaseIni);
    for (int n = 0;; ++n) {
        const QString section = QStringLiteral("Database%1").arg(n);
        const QString type = ini.ReadString(section, QStringLiteral("Type"), QString());
        if (type.isEmpty())
            break;
        if (type != QLatin1String("KestrovaDBLite"))
            continue;
        const QString filename = ini.ReadString(section, QStringLiteral("Filename"), QString());
        for (const QString prefix : {QStringLiteral("$DATAFOLDER\\"), QStringLiteral("$DATAFOLDER/")}) {
            if (!filename.startsWith(prefix))
                continue;
            QString entry = filename.mid(prefix.size());
            entry.replace(u'\\', u'/');
            if (IsSafeRelativeEntry(entry))
                result.append(entry);
            else if (oRefused)
                oRefused->append(filename);
            break;
        }
    }
    return result;
}
