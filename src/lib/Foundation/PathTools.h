#pragma once

// Folder and path routines: the system's folders, path classification and
// the path rewriting that lets stored configuration survive a moved data
// folder or music library. Pure string work except where a routine says it
// asks the file system; safe on any thread.
//
// Paths use "/". Paths stored by installations on other systems use "\";
// RebasePath and DecodeDataFolderPath accept both, so a station's stored
// configuration can be taken over.

#include "Foundation/EnumTypeInfo.h"

#include <QStandardPaths>
#include <QString>

// What ClassifyFileName finds; every kind but fnkLocal is a file that is not
// on a local or mounted file system.
KV_ENUM(TFileNameKind, quint8, fnkLocal, fnkRemoteURL, fnkDBServer, fnkRAM, fnkEmpty)

// Special folders

// The folder the system gives for iLocation (the user's documents, music,
// configuration...), without a trailing delimiter; empty when there is none.
QString GetSpecialFolder(QStandardPaths::StandardLocation iLocation);
// "/var/lib": the machine-wide folder for variable data that every user of
// the program shares (callers add the product's folder below it).
QString GetCommonAppDataFolder();
// The executable lies below "/usr/" or "/opt/" (compared with case), the
// folders of installed packages, where the program cannot write.
bool IsInstalledInProgramFiles();
// The system's temporary folder ($TMPDIR, else /tmp) with a trailing "/".
QString GetTempFolder();

// Paths

// A network path in UNC form: it begins with "//" or "\\". Mounted network
// shares look like local paths on Linux and are not recognised.
bool IsUNCPath(const QString& iPath);
// The path with a trailing "/" added, unless it is empty or has one.
QString IncludeTrailingPathDelimiterOrEmpty(const QString& iPath);
// The file name after the last "/", less its last extension ("a.b.mp3" gives
// "a.b", ".hidden" gives "").
QString ExtractFileNameWithoutExt(const QString& iPath);

// The path with the folder iOldBase (letter case ignored, one trailing "/"
// or "\" ignored) replaced by iNewBase. Only whole folder names match:
// C:\Music rebases C:\Music\a.mp3 and C:\Music itself, not C:\Musical\a.mp3.
// The separator after the base is dropped when iNewBase ends in one. When
// iNewBase is written with "/" and the path continues with "\" (a path
// stored on another system), the rest's "\" become "/". A path outside the
// base, and any path when iOldBase is empty, is returned unchanged.
QString RebasePath(const QString& iOldBase, const QString& iNewBase, const QString& iPath);

// A path that begins with iRootFolder and a delimiter (compared with case)
// gets that prefix replaced by "$DATAFOLDER\"; other paths are unchanged.
QString EncodeDataFolderPath(const QString& iRootFolder, const QString& iPath);
// A leading "$DATAFOLDER\" or "$DATAFOLDER/" (compared with case) becomes
// iRootFolder with a trailing "/", and every "\" of the rest becomes "/", so
// paths stored by installations on other systems resolve too. Other paths
// are unchanged; so is every path when iRootFolder is empty.
QString DecodeDataFolderPath(const QString& iRootFolder, const QString& iPath);

// The final target of a symbolic link (links to links followed); iPath
// itself when it is no link or its target does not exist.
QString ResolveShellLink(const QString& iPath);

// The kind from the name's prefix, letter case ignored: "http:", "https:"
// and "ftp:" are remote URLs, "dbserver:" the database server, "ram:" an
// in-memory file; the empty name is fnkEmpty, everything else local.
TFileNameKind ClassifyFileName(const QString& iName);
