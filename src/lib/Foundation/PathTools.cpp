/*
 * Finds system folders and rewrites, trims and classifies paths as strings. EncodeDataFolderPath
 * and DecodeDataFolderPath form a pair: one swaps the root folder for a marker, the other puts a
 * root, possibly a different one, back in its place. RebasePath moves a path from one folder to
 * another. These three return a path that does not fit unchanged, so they can be given any path.
 */
#include "Foundation/PathTools.h"

#include "Foundation/ProgramIdentity.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The stored text is "$DATAFOLDER\" whatever system wrote it; decoding also
// takes "/" after the name, as a hand-edited file on Linux may have it.
constexpr QLatin1String cDataFolderName("$DATAFOLDER");
constexpr QLatin1String cDataFolderPrefix("$DATAFOLDER\\");

bool IsSeparator(QChar iChar)
{
    return iChar == u'/' || iChar == u'\\';
}

// An empty folder would become "/", the file system's root, hence the tests for empty before the
// calls that take a caller's folder.
QString WithTrailingDelimiter(const QString& iFolder)
{
    return iFolder.endsWith(u'/') ? iFolder : iFolder + u'/';
}

} // namespace

QString GetSpecialFolder(QStandardPaths::StandardLocation iLocation)
{
    return QStandardPaths::writableLocation(iLocation);
}

QString GetCommonAppDataFolder()
{
    return QStringLiteral("/var/lib");
}

bool IsInstalledInProgramFiles()
{
    const QString folder = GetProgramFolder();
    // The closing slash keeps a folder such as "/optional/" from matching.
    return folder.startsWith(QLatin1String("/usr/")) || folder.startsWith(QLatin1String("/opt/"));
}

QString GetTempFolder()
{
    return WithTrailingDelimiter(QDir::tempPath());
}

bool IsUNCPath(const QString& iPath)
{
    return iPath.startsWith(QLatin1String("//")) || iPath.startsWith(QLatin1String("\\\\"));
}

QString IncludeTrailingPathDelimiterOrEmpty(const QString& iPath)
{
    return iPath.isEmpty() ? iPath : WithTrailingDelimiter(iPath);
}

QString ExtractFileNameWithoutExt(const QString& iPath)
{
    // Without a "/" lastIndexOf() gives -1, and mid(0) keeps the whole text.
    const QString name = iPath.mid(iPath.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString RebasePath(const QString& iOldBase, const QString& iNewBase, const QString& iPath)
{
    if (iOldBase.isEmpty())
        return iPath;
    QString oldBase = iOldBase;
    if (IsSeparator(oldBase.back()))
        oldBase.chop(1);
    if (!iPath.startsWith(oldBase, Qt::CaseInsensitive))
        return iPath;
    if (iPath.size() == oldBase.size())
        return iNewBase;
    // In range, because the path starts with oldBase and differs from it in length, so it must be
    // longer.
    const QChar separator = iPath[oldBase.size()];
    if (!IsSeparator(separator))
        return iPath;

    // rest still begins with its separator: "/old/a.mp3" moved from "/old" to "/new" is "/new" +
    // "/a.mp3".
    QString rest = iPath.mid(oldBase.size());
    if (!iNewBase.isEmpty() && IsSeparator(iNewBase.back()))
        rest.remove(0, 1);
    // The separator after the base shows how the path was written. In a "/" path a later "\" is a
    // legal character of a Linux file name and stays.
    if (separator == u'\\' && iNewBase.contains(u'/'))
        rest.replace(u'\\', u'/');
    return iNewBase + rest;
}

QString EncodeDataFolderPath(const QString& iRootFolder, const QString& iPath)
{
    if (iRootFolder.isEmpty())
        return iPath;
    // With the delimiter in the comparison, root "/srv/data" does not claim "/srv/database/x".
    const QString root = WithTrailingDelimiter(iRootFolder);
    if (!iPath.startsWith(root))
        return iPath;
    // The rest keeps its slashes: "/srv/data/a/b" is stored as "$DATAFOLDER\a/b".
    return QString(cDataFolderPrefix) + iPath.mid(root.size());
}

QString DecodeDataFolderPath(const QString& iRootFolder, const QString& iPath)
{
    // The length includes the separator, so index prefixLength - 1 is the character after the
    // name; the size test must come before that access.
    const qsizetype prefixLength = cDataFolderPrefix.size();
    if (iRootFolder.isEmpty() || iPath.size() < prefixLength || !iPath.startsWith(cDataFolderName)
        || !IsSeparator(iPath[prefixLength - 1]))
        return iPath;
    QString rest = iPath.mid(prefixLength);
    rest.replace(u'\\', u'/');
    return WithTrailingDelimiter(iRootFolder) + rest;
}

QString ResolveShellLink(const QString& iPath)
{
    const QFileInfo link(iPath);
    if (!link.isSymLink())
        return iPath;
    const QString target = link.canonicalFilePath();
    return target.isEmpty() ? iPath : target;
}

TFileNameKind ClassifyFileName(const QString& iName)
{
    if (iName.isEmpty())
        return fnkEmpty;
    const auto startsWith = [&iName](QLatin1String iPrefix) { return iName.startsWith(iPrefix, Qt::CaseInsensitive); };
    if (startsWith(QLatin1String("http:")) || startsWith(QLatin1String("https:")) || startsWith(QLatin1String("ftp:")))
        return fnkRemoteURL;
    if (startsWith(QLatin1String("dbserver:")))
        return fnkDBServer;
    if (startsWith(QLatin1String("ram:")))
        return fnkRAM;
    return fnkLocal;
}
