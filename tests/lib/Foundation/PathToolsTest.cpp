/*
 * Pins down how paths are rebased, stored relative to a data folder, classified, split and
 * resolved through links. Most tests run a table of named rows, and SCOPED_TRACE puts the row's
 * name into a failure message. Windows and Linux spellings are mixed on purpose, since a path
 * stored under one system has to be usable under the other. Apart from the link test, which builds
 * real files in a temporary folder, the paths are handled as plain text.
 */
#include "Foundation/PathTools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Shared by two tests: A is the old base or the data folder root, and B is the new base, left
// empty where there is none.
struct TPathRow
{
    const char* Name;
    QString A;
    QString B;
    QString Path;
    QString Expected;
};

TEST(PathToolsTest, RebasePathReplacesWholeLeadingFolders)
{
    // The base matches without regard to case and only up to a separator, so C:\Musical stays
    // outside C:\Music. The new base decides the separators of the rest: /srv/audio turns
    // \pop\a.mp3 into /pop/a.mp3. With a Linux old base a backslash is part of a name and stays.
    const TPathRow rows[] = {
        {"other letter case", "C:\\Music\\", "D:\\Audio", "c:\\music\\pop\\a.mp3", "D:\\Audio\\pop\\a.mp3"},
        {"match inside a folder name", "C:\\Music\\", "D:\\Audio", "C:\\Musical\\a.mp3", "C:\\Musical\\a.mp3"},
        {"the base itself", "C:\\Music\\", "D:\\Audio", "C:\\Music", "D:\\Audio"},
        {"new base with a separator", "C:\\Music", "D:\\Audio\\", "C:\\Music\\pop\\a.mp3", "D:\\Audio\\pop\\a.mp3"},
        {"outside the base", "C:\\Music", "D:\\Audio", "E:\\Music\\a.mp3", "E:\\Music\\a.mp3"},
        {"empty old base", "", "D:\\Audio", "C:\\Music\\a.mp3", "C:\\Music\\a.mp3"},
        {"stored path onto a Linux folder", "C:\\Music\\", "/srv/audio", "C:\\Music\\pop\\a.mp3",
         "/srv/audio/pop/a.mp3"},
        {"stored path onto a Linux folder with separator", "C:\\Music", "/srv/audio/", "c:\\MUSIC\\a.mp3",
         "/srv/audio/a.mp3"},
        {"Linux names keep their backslashes", "/mnt/old/", "/srv/new", "/mnt/old/AC\\DC.mp3",
         "/srv/new/AC\\DC.mp3"},
    };
    for (const TPathRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(RebasePath(row.A, row.B, row.Path), row.Expected);
    }
}

TEST(PathToolsTest, DataFolderPrefixEncodesAndDecodes)
{
    const QString root = QStringLiteral("/var/lib/kestrova/");
    // The root is compared case-sensitively and must be followed by a delimiter, so kestrova2 is
    // not inside kestrova. Just the separator after the prefix becomes a backslash; the rest of
    // the path is kept as it was.
    const TPathRow encoded[] = {
        {"inside the root", root, {}, "/var/lib/kestrova/config/x.ini", "$DATAFOLDER\\config/x.ini"},
        {"root given without delimiter", "/var/lib/kestrova", {}, "/var/lib/kestrova/a", "$DATAFOLDER\\a"},
        {"other letter case", root, {}, "/var/lib/Kestrova/config/x.ini", "/var/lib/Kestrova/config/x.ini"},
        {"the root without delimiter", root, {}, "/var/lib/kestrova", "/var/lib/kestrova"},
        {"a sibling folder", root, {}, "/var/lib/kestrova2/x.ini", "/var/lib/kestrova2/x.ini"},
        {"no root", "", {}, "/x/y", "/x/y"},
    };
    for (const TPathRow& row : encoded) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(EncodeDataFolderPath(row.A, row.Path), row.Expected);
    }
    // Decoding accepts either separator after the name and turns later backslashes into slashes.
    // The prefix must stand at the start in exact case; otherwise, or without a root, the text
    // comes back unchanged.
    const TPathRow decoded[] = {
        {"stored with backslashes", root, {}, "$DATAFOLDER\\config\\x.ini", "/var/lib/kestrova/config/x.ini"},
        {"written on Linux", root, {}, "$DATAFOLDER\\config/x.ini", "/var/lib/kestrova/config/x.ini"},
        {"slash after the name", root, {}, "$DATAFOLDER/VoiceTracks", "/var/lib/kestrova/VoiceTracks"},
        {"root given without delimiter", "/var/lib/kestrova", {}, "$DATAFOLDER\\a", "/var/lib/kestrova/a"},
        {"prefix in lower case", root, {}, "$datafolder\\config\\x.ini", "$datafolder\\config\\x.ini"},
        {"no separator after the name", root, {}, "$DATAFOLDERconfig", "$DATAFOLDERconfig"},
        {"not at the start", root, {}, "/x/$DATAFOLDER\\a", "/x/$DATAFOLDER\\a"},
        {"no root", "", {}, "$DATAFOLDER\\a", "$DATAFOLDER\\a"},
    };
    for (const TPathRow& row : decoded) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(DecodeDataFolderPath(row.A, row.Path), row.Expected);
    }
    const QString path = QStringLiteral("/var/lib/kestrova/logs/2024/a b.log");
    // Encoding followed by decoding has to give back the same path, here one with a space and
    // nested folders.
    EXPECT_EQ(DecodeDataFolderPath(root, EncodeDataFolderPath(root, path)), path);
}

TEST(PathToolsTest, ClassifyFileNameByPrefix)
{
    // Prefixes match in any letter case but only at the very start and with their colon, so
    // "https" alone and a name containing "http:" are local.
    const struct
    {
        const char* Name;
        TFileNameKind Kind;
    } rows[] = {
        {"HTTPS://example.test/a.mp3", fnkRemoteURL}, {"http://example.test", fnkRemoteURL},
        {"Ftp://example.test/a.mp3", fnkRemoteURL},   {"dbserver:4711", fnkDBServer},
        {"RAM:jingle", fnkRAM},                       {"", fnkEmpty},
        {"\\\\server\\share\\a.mp3", fnkLocal},       {"//server/share/a.mp3", fnkLocal},
        {"/srv/audio/http:a.mp3", fnkLocal},          {"https", fnkLocal},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(ClassifyFileName(QString::fromUtf8(row.Name)), row.Kind);
    }
}

TEST(PathToolsTest, PathPieces)
{
    EXPECT_TRUE(IsUNCPath(QStringLiteral("\\\\server\\share")));
    EXPECT_TRUE(IsUNCPath(QStringLiteral("//server/share")));
    EXPECT_FALSE(IsUNCPath(QStringLiteral("/srv/share")));
    EXPECT_FALSE(IsUNCPath(QString()));

    // Empty must stay empty: adding a delimiter would turn "no folder" into the root folder.
    EXPECT_EQ(IncludeTrailingPathDelimiterOrEmpty(QString()), QString());
    EXPECT_EQ(IncludeTrailingPathDelimiterOrEmpty(QStringLiteral("/srv")), QStringLiteral("/srv/"));
    EXPECT_EQ(IncludeTrailingPathDelimiterOrEmpty(QStringLiteral("/srv/")), QStringLiteral("/srv/"));

    // Only the last dot of the last path part starts the extension, so the dot in the folder a.b
    // is ignored.
    EXPECT_EQ(ExtractFileNameWithoutExt(QStringLiteral("/srv/a.b/c.d.mp3")), QStringLiteral("c.d"));
    EXPECT_EQ(ExtractFileNameWithoutExt(QStringLiteral("/srv/a.b/noext")), QStringLiteral("noext"));
    // The leading dot is also the last one, which leaves nothing before the extension.
    EXPECT_EQ(ExtractFileNameWithoutExt(QStringLiteral("/srv/.hidden")), QString());

    EXPECT_EQ(GetTempFolder(), QDir::tempPath() + u'/');
}

TEST(PathToolsTest, ResolveShellLinkFollowsSymbolicLinks)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.mp3"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString link = dir.filePath(QStringLiteral("link.mp3"));
    const QString linkToLink = dir.filePath(QStringLiteral("link2.mp3"));
    const QString dangling = dir.filePath(QStringLiteral("dangling.mp3"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(QFile::link(link, linkToLink));
    // The file named here is never created, so this link leads nowhere.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone.mp3")), dangling));

    // The temporary folder may itself be reached through a link, so the expected path has to be
    // canonical too.
    const QString canonicalTarget = QFileInfo(target).canonicalFilePath();
    EXPECT_EQ(ResolveShellLink(link), canonicalTarget);
    EXPECT_EQ(ResolveShellLink(linkToLink), canonicalTarget);
    // What cannot be resolved or is not a link comes back exactly as given, not in canonical form.
    EXPECT_EQ(ResolveShellLink(dangling), dangling);
    EXPECT_EQ(ResolveShellLink(target), target);
    EXPECT_EQ(ResolveShellLink(dir.filePath(QStringLiteral("missing"))), dir.filePath(QStringLiteral("missing")));
}

} // namespace
