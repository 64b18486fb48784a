/*
 * Exports a playlist as a package, a folder holding the list and copies of its audio files, and
 * reads it back from another place. The first test follows file names from their source folders
 * into the package, moves the folder and checks that the importer finds the files beside the list.
 * The second writes paths with folders in them through the "KVP" exporter and checks that the
 * package importer keeps just the bare names.
 */
#include "Playlist/Formats/KVPEPlaylistImporter.h"

#include "Playlist/PlaylistStorageTestSupport.h"
#include "Support/TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

class KVPEPlaylistImporterTest : public testing::Test
{
protected:
    TRef<IPlaylistItem> FileItem(const QString& iPath)
    {
        const TRef<TTestFileItem> item = MakeInstanceObject<TTestFileItem>(&fEnvironment.Instance());
        item->SetFilename(iPath);
        item->SetTitle(QFileInfo(iPath).fileName());
        // The database name and ID are set so that the round trip can show that a package drops
        // them.
        item->SetDatabase(QStringLiteral("DB"));
        item->SetDatabaseID(QStringLiteral("17"));
        return item;
    }

    static QString FilenameOf(IPlaylist& iPlaylist, int iIndex)
    {
        // The query is a forced one, so use this on file items only.
        return QueryForced<IFilePlaylistItem>(iPlaylist.GetItem(iIndex))->GetFilename();
    }

    TPlaylistStorageEnvironment fEnvironment;
};

TEST_F(KVPEPlaylistImporterTest, PackagesCarryTheirFilesAndReadBackFromAnotherFolder)
{
    const QString a = fEnvironment.Path(QStringLiteral("one/a.mp3"));
    const QString sameName = fEnvironment.Path(QStringLiteral("two/a.mp3"));
    const QString b = fEnvironment.Path(QStringLiteral("two/b.mp3"));
    const QString inside = fEnvironment.Path(QStringLiteral("package/here.mp3"));
    WriteTestFile(a, "first a");
    WriteTestFile(sameName, "second a");
    WriteTestFile(b, "b");
    WriteTestFile(inside, "inside");
    const QString otherHere = fEnvironment.Path(QStringLiteral("two/here.mp3"));
    WriteTestFile(otherHere, "other here");
    const TRef<IPlaylist> playlist = fEnvironment.Factory().CreatePlaylist();
    // The order matters for the numbering: a.mp3 is taken by the first entry, so the third becomes
    // "a (2).mp3", while the repeated path at index 3 must reuse the first copy.
    for (const QString& path : {a, b, sameName, a, inside, otherHere})
        playlist->Add(FileItem(path).Get());
    // A web address has no file to copy and must come back unchanged.
    const TRef<IPlaylistItem> url = FileItem(QStringLiteral("http://host.test/a.mp3"));
    playlist->Add(url.Get());

    const QString package = fEnvironment.Path(QStringLiteral("package/day.kvpe"));
    fEnvironment.ExporterOf(QStringLiteral("KVPEExport"))->SavePlaylist(playlist.Get(), package, nullptr);
    // The caller's playlist is unchanged.
    EXPECT_EQ(FilenameOf(*playlist, 0), a);
    EXPECT_EQ(ReadTestFile(fEnvironment.Path(QStringLiteral("package/a.mp3"))), "first a");
    EXPECT_EQ(ReadTestFile(fEnvironment.Path(QStringLiteral("package/b.mp3"))), "b");
    // A second file of the same bare name is numbered, not written over the first.
    EXPECT_EQ(ReadTestFile(fEnvironment.Path(QStringLiteral("package/a (2).mp3"))), "second a");
    // A file already in the folder is neither copied nor written over.
    EXPECT_EQ(ReadTestFile(fEnvironment.Path(QStringLiteral("package/here.mp3"))), "inside");
    EXPECT_EQ(ReadTestFile(fEnvironment.Path(QStringLiteral("package/here (2).mp3"))), "other here");
    // Six files: the list, a.mp3, a (2).mp3, b.mp3, here.mp3 and here (2).mp3. A second copy of
    // the repeated path would make it seven.
    EXPECT_EQ(QDir(fEnvironment.Path(QStringLiteral("package"))).entryList(QDir::Files).size(), 6);

    // Moved elsewhere, the package resolves its names against its new folder.
    const QString moved = fEnvironment.Path(QStringLiteral("moved"));
    // The source files stay where they were, so a stored absolute path would still point to
    // something but fail the name comparisons below.
    ASSERT_TRUE(QDir().rename(fEnvironment.Path(QStringLiteral("package")), moved));
    const TRef<IPlaylist> back =
        fEnvironment.ImporterOf(QStringLiteral("KPVEImport"))->LoadPlaylist(moved + QStringLiteral("/day.kvpe"), nullptr);
    ASSERT_EQ(back->GetCount(), 7);
    EXPECT_EQ(FilenameOf(*back, 0), moved + QStringLiteral("/a.mp3"));
    EXPECT_EQ(FilenameOf(*back, 1), moved + QStringLiteral("/b.mp3"));
    EXPECT_EQ(FilenameOf(*back, 2), moved + QStringLiteral("/a (2).mp3"));
    EXPECT_EQ(FilenameOf(*back, 3), moved + QStringLiteral("/a.mp3"));
    EXPECT_EQ(FilenameOf(*back, 4), moved + QStringLiteral("/here.mp3"));
    EXPECT_EQ(FilenameOf(*back, 5), moved + QStringLiteral("/here (2).mp3"));
    EXPECT_EQ(FilenameOf(*back, 6), QStringLiteral("http://host.test/a.mp3"));
    for (int index = 0; index < back->GetCount(); ++index) {
        EXPECT_EQ(back->GetItem(index)->GetDatabase(), QString());
        EXPECT_EQ(back->GetItem(index)->GetDatabaseID(), QString());
    }
}

TEST_F(KVPEPlaylistImporterTest, StoredNamesNeverLeaveThePackageFolder)
{
    const TRef<IPlaylist> playlist = fEnvironment.Factory().CreatePlaylist();
    // Both kinds of slash count as separators, on any platform: what follows the last one is
    // joined to the package's folder, so "sub\dir\y.mp3" becomes y.mp3 there.
    for (const char* name : {"../../etc/passwd", "/var/lib/x.mp3", "sub\\dir\\y.mp3"})
        playlist->Add(FileItem(QString::fromLatin1(name)).Get());
    const QString package = fEnvironment.Path(QStringLiteral("hostile/list.kvpe"));
    // Nothing else is written into this folder beforehand, so it is made here.
    QDir().mkpath(fEnvironment.Path(QStringLiteral("hostile")));
    fEnvironment.ExporterOf(QStringLiteral("KVP"))->SavePlaylist(playlist.Get(), package, nullptr);
    const TRef<IPlaylist> back = fEnvironment.ImporterOf(QStringLiteral("KPVEImport"))->LoadPlaylist(package, nullptr);
    const QString folder = fEnvironment.Path(QStringLiteral("hostile/"));
    EXPECT_EQ(FilenameOf(*back, 0), folder + QStringLiteral("passwd"));
    EXPECT_EQ(FilenameOf(*back, 1), folder + QStringLiteral("x.mp3"));
    EXPECT_EQ(FilenameOf(*back, 2), folder + QStringLiteral("y.mp3"));
}
