#pragma once

// The configuration's backup archive: a ZIP file holding, with paths
// relative to the root folder and "/" as separator, every file directly in
// the root's "config" folder, then the root's "standard*.kvt" and
// "standard*.kve" files.
//
// A backup is built whole and then replaces the target atomically, so a
// failed write leaves an earlier archive of that name as it was.
//
// A restore extracts the entries into the root folder, overwriting what is
// there and leaving other files alone. Entries may name their folders with
// "\" or "/". An entry that is absolute, climbs with "..", holds a control
// character, is a link or is a folder is not written; an archive of more than cMaxRestoreEntries
// entries or cMaxRestoreBytes unpacked bytes is refused before a file is
// written. Every file goes through the atomic-save helper.

#include "Foundation/Exceptions.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

KV_DECLARE_EXCEPTION(EConfigBackupError, Exception)

inline constexpr int cMaxRestoreEntries = 10000;
inline constexpr qint64 cMaxRestoreBytes = 512LL * 1024 * 1024;

// "config-YYYYMMDDhhnnss.zip" of the local time iNow.
QString DefaultBackupFileName(const QDateTime& iNow);
// The archive's entry names, in the order they are written.
QStringList ConfigBackupEntries(const QString& iRootFolder);
// Raises EConfigBackupError (or the file errors) when a file cannot be
// read or the archive cannot be written.
void WriteConfigBackup(const QString& iRootFolder, const QString& iArchive);

struct TConfigRestoreResult
{
    // The root-relative paths written.
    QStringList Written;
    // The entry names left out as unsafe (outside the root, links).
    QStringList Refused;
};
// Raises EConfigBackupError for an archive that cannot be read or is over
// the caps, and the file errors of a write that fails.
TConfigRestoreResult RestoreConfigBackup(const QString& iRootFolder, const QString& iArchive);

// The root-relative path an entry name stands for ("\" read as "/"); empty
// for a name that is absolute, climbs out with "..", names a folder or
// holds a control character (a NUL would cut it short).
QString SafeRestorePath(const QString& iEntryName);
