#pragma once

// File routines: copy, size, whole-file reads and writes, the recursive file search and
// the program's built-in resources. Safe on any thread.

#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <optional>

class IStrings;

// A built-in resource that the program does not have.
KV_DECLARE_EXCEPTION(EResNotFound, Exception)

// Copies iSource to iTarget. Without iOverwrite an existing target is an
// error (and is never replaced, even when it appears during the copy); with
// it the target is replaced atomically, so a failed copy leaves the old one.
// The target gets the source's permissions. Raises EInOutError naming both
// files with the system's text of the failure.
void CopyFileOrRaise(const QString& iSource, const QString& iTarget, bool iOverwrite);

// The size in bytes; false when nothing exists at iPath.
bool TryGetFileSize(const QString& iPath, qint64& oSize);

// Whole-file reads refuse larger files before reading a byte: what the
// program reads whole (configuration, lists, playlists, cue sheets) is far
// smaller.
inline constexpr qint64 cMaxWholeFileSize = 64 * 1024 * 1024;

// The whole file. Only regular files are read (a FIFO would block, a device
// such as /dev/zero never ends), of at most iMaxSize bytes. Raises
// EFOpenError or EInOutError naming the file and the reason.
QByteArray ReadFileBytes(const QString& iPath, qint64 iMaxSize = cMaxWholeFileSize);
// Replaces the file with iBytes atomically: a failed write, a full disk
// included, leaves the old file. iPermissions, when given, are set on the
// new file before anything is written to it. A device, pipe or socket is
// written in place, never replaced. Raises EFCreateError or EInOutError
// naming the file.
void WriteFileBytes(const QString& iPath, const QByteArray& iBytes,
                    std::optional<QFileDevice::Permissions> iPermissions = std::nullopt);
// Replaces the file with iLength bytes of iSource (everything up to its
// end for 0), copied in pieces of iChunkSize, atomically like
// WriteFileBytes: the bytes go to a temporary file beside the target that
// takes the target's name only once all of them are written and flushed,
// so a failed or cut copy never leaves a partial file under that name.
// Raises EFCreateError or EInOutError naming the file, EInOutError also
// when iSource ends before iLength bytes.
void WriteFileFromStream(const QString& iPath, QIODevice& iSource, qint64 iLength, qint64 iChunkSize = 1048576);
// Appends iBytes to the file (made when missing) in one write and checks
// the flush. Appending cannot be atomic without rewriting the whole file:
// for logs, whose earlier lines stay. Raises EFCreateError or EInOutError
// naming the file.
void AppendFileBytes(const QString& iPath, const QByteArray& iBytes);
// The lines of a text file, split at CR LF, CR or LF: UTF-8 and UTF-16 by
// their byte-order mark (never part of the first line), any other file as
// Windows-1252. Raises as ReadFileBytes.
QStringList ReadTextFileLines(const QString& iPath);

// The full paths (mask folder + name) of the files matching the mask's name
// part in the mask's folder ("" for the current one) and, when iRecursive,
// breadth-first in its subfolders: a folder's files come before any file of
// its subfolders. Within a folder, files and subfolders go in name order,
// letter case ignored. Names match without regard to case; "*" and "?" are
// the wildcards, and "*.*" matches every name. Hidden files are listed;
// FIFOs, sockets, devices and broken links are not. Hidden folders (".name")
// and those named ".appledouble" or "$recycle.bin" (any letter case) are not
// entered; a folder reached twice through symbolic links is searched once;
// folders that cannot be listed are skipped.
TRef<IStrings> FindFiles(const QString& iMask, bool iRecursive);

// Built-in resources are the Qt resources ":/<type>/<name>", as "TEXT"
// resources are ":/TEXT/<name>". Raise EResNotFound "Resource <name> not found".
QByteArray LoadResourceBytes(const QString& iName, const QString& iType);
QString LoadResourceString(const QString& iName, QStringConverter::Encoding iEncoding, const QString& iType);
QString LoadResourceStringUTF8(const QString& iName, const QString& iType);
