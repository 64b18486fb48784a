/*
 * Packs the configuration files into a ZIP archive and unpacks such an archive over a root folder.
 * Writing lists the entries, compresses them into a memory buffer and hands the finished bytes to
 * the target in a single call. Restoring walks the archive twice: the first pass adds up the
 * declared sizes and sorts names into accepted and refused, the second unpacks the accepted ones
 * and writes them. Names read from an archive go through SafeRestorePath before they become paths
 * on disk. ZIP failures surface as EConfigBackupError with the library's numeric code.
 */
#include "GUI/Config/Pages/Options/ConfigBackup.h"

#include "Foundation/FileTools.h"
#include "Foundation/StringsAdapter.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>


namespace {

QStringList FilesOf(const QString& iMask)
{
    const TRef<IStrings> files = FindFiles(iMask, false);
    QStringList result;
    for (int i = 0; i < files->GetCount(); ++i)
        result.append(files->GetItem(i));
    return result;
}

QString ZipErrorText(int iCode) { return QStringLiteral("ZIP error %1").arg(iCode); }

} // namespace

QString DefaultBackupFileName(const QDateTime& iNow)
{
    // Case matters in the pattern: "MM" is the month and "mm" the minutes. 5 March 2024, 14:07:09
    // gives "config-20240305140709.zip", and the fixed field widths make names sort by time.
    return QStringLiteral("config-%1.zip").arg(iNow.toString(QStringLiteral("yyyyMMddHHmmss")));
}

QStringList ConfigBackupEntries(const QString& iRootFolder)
{
    const QDir root(iRootFolder);
    QStringList entries;
    const QStringList masks{root.filePath(QStringLiteral("config/*.*")), root.filePath(QStringLiteral("standard*.kvt")),
                            root.filePath(QStringLiteral("standard*.kve"))};
    // With root "/srv/app", the file "/srv/app/config/a.ini" becomes the entry "config/a.ini".
    // Separators are turned into "/" so the names do not depend on the system that wrote the
    // archive.
    for (const QString& mask : masks)
        for (const QString& file : FilesOf(mask))
            entries.append(QDir::fromNativeSeparators(root.relativeFilePath(file)));
    return entries;
}

void WriteConfigBackup(const QString& iRootFolder, const QString& iArchive)
{
    const QDir root(iRootFolder);
    // Declared outside the inner block because the archive object writes through a pointer to it
    // and must be gone before the bytes are used.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        QuaZip zip(&buffer);
        // Set before the first entry is added, so that names outside ASCII are stored as UTF-8.
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate))
            throw EConfigBackupError(QStringLiteral("Cannot create the archive %1: %2")
                                         .arg(iArchive, ZipErrorText(zip.getZipError())));
        for (const QString& entry : ConfigBackupEntries(iRootFolder)) {
            const QString path = root.filePath(entry);
            const QByteArray bytes = ReadFileBytes(path);
            QuaZipFile file(&zip);
            // The entry name comes from the relative path, the time stamp from the file on disk. A
            // short write counts as a failure too.
            if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry, path)) || file.write(bytes) != bytes.size())
                throw EConfigBackupError(QStringLiteral("Cannot add %1 to the archive %2: %3")
                                             .arg(entry, iArchive, ZipErrorText(file.getZipError())));
            file.close();
            // Closing flushes the remaining compressed data, so some errors show up only here.
            if (file.getZipError() != 0)
                throw EConfigBackupError(QStringLiteral("Cannot add %1 to the archive %2: %3")
                                             .arg(entry, iArchive, ZipErrorText(file.getZipError())));
        }
        zip.close();
        // Closing writes the central directory, without which the archive could not be read back.
        if (zip.getZipError() != 0)
            throw EConfigBackupError(
                QStringLiteral("Cannot complete the archive %1: %2").arg(iArchive, ZipErrorText(zip.getZipError())));
    }
    // Only a complete archive takes the name, so an older one survives a failure.
    WriteFileBytes(iArchive, buffer.data());
}

QString SafeRestorePath(const QString& iEntryName)
{
    QString name = iEntryName;
    // Done first, so that "..\x" is split into parts and caught by the checks below on every
    // system.
    name.replace(u'\\', u'/');
    if (name.isEmpty() || name.startsWith(u'/') || name.endsWith(u'/'))
        return {};
    // "C:/x" is absolute on the system that wrote it.
    if (name.size() >= 2 && name[1] == u':')
        return {};
    // A NUL would cut the name short of what was checked; no control
    // character belongs in a file name of the configuration.
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return {};
    // "config\a.ini" comes out as "config/a.ini". "config/../../x" fails on its ".." part and
    // "a//b" on its empty one.
    const QStringList parts = name.split(u'/');
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return {};
    return parts.join(u'/');
}

TConfigRestoreResult RestoreConfigBackup(const QString& iRootFolder, const QString& iArchive)
{
    QuaZip zip(iArchive);
    if (!zip.open(QuaZip::mdUnzip))
        throw EConfigBackupError(
            QStringLiteral("Cannot open the archive %1: %2").arg(iArchive, ZipErrorText(zip.getZipError())));
    if (zip.getEntriesCount() > cMaxRestoreEntries)
        throw EConfigBackupError(QStringLiteral("The archive %1 holds more than %2 entries")
                                     .arg(iArchive)
                                     .arg(cMaxRestoreEntries));

    struct TEntry
    {
        QString Name;
        QString Path;
    };
    QList<TEntry> entries;
    TConfigRestoreResult result;
    qint64 declared = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            throw EConfigBackupError(QStringLiteral("Cannot read the archive %1").arg(iArchive));
        // Added before any entry is skipped, so folders and refused entries count towards the cap
        // as well. A total of exactly 536870912 bytes still passes.
        declared += qint64(info.uncompressedSize);
        if (declared > cMaxRestoreBytes)
            throw EConfigBackupError(QStringLiteral("The archive %1 unpacks to more than %2 bytes")
                                         .arg(iArchive)
                                         .arg(cMaxRestoreBytes));
        // Folder entries are passed over without being reported as refused; the second pass
        // creates the folders that files need.
        if (info.name.endsWith(u'/') || info.name.endsWith(u'\\'))
            continue;
        const QString path = SafeRestorePath(info.name);
        if (path.isEmpty() || info.isSymbolicLink()) {
            result.Refused.append(info.name);
            continue;
        }
        // Keeps both spellings: the archive's own name to find the entry again, the checked path
        // to write to.
        entries.append({info.name, path});
    }

    const QDir root(iRootFolder);
    qint64 unpacked = 0;
    for (const TEntry& entry : entries) {
        if (!zip.setCurrentFile(entry.Name, QuaZip::csSensitive))
            throw EConfigBackupError(QStringLiteral("Cannot find %1 in the archive %2").arg(entry.Name, iArchive));
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            throw EConfigBackupError(QStringLiteral("Cannot read %1 from the archive %2: %3")
                                         .arg(entry.Name, iArchive, ZipErrorText(file.getZipError())));
        // The sizes in the headers are the sender's word: count what comes out.
        const QByteArray bytes = file.read(cMaxRestoreBytes - unpacked + 1);
        // The read asks for one byte more than is left. With 100 bytes left it takes up to 101,
        // which is enough to notice an oversized entry without unpacking all of it.
        unpacked += bytes.size();
        if (unpacked > cMaxRestoreBytes)
            throw EConfigBackupError(QStringLiteral("The archive %1 unpacks to more than %2 bytes")
                                         .arg(iArchive)
                                         .arg(cMaxRestoreBytes));
        file.close();
        // Closing a fully read entry compares its checksum, so a damaged entry stops here, before
        // its target is replaced.
        if (file.getZipError() != 0)
            throw EConfigBackupError(QStringLiteral("Cannot read %1 from the archive %2: %3")
                                         .arg(entry.Name, iArchive, ZipErrorText(file.getZipError())));
        const QString target = root.filePath(entry.Path);
        QDir().mkpath(QFileInfo(target).absolutePath());
        WriteFileBytes(target, bytes);
        result.Written.append(entry.Path);
    }
    return result;
}
