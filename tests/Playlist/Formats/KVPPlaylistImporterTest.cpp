/*
 * Writes playlists in the XML and JSON formats, reads them back and checks that nothing the player
 * depends on is lost on the way. Exporters and importers are looked up by class ID, and the
 * playlist's own load and save calls are tried beside them. Other tests write hand-made files:
 * lists with unknown items, cut-off documents, desktop files that contain playlists, and packages
 * divided into hours and blocks. The sample playlist and its check belong together, so a change to
 * one needs the same change in the other.
 */
#include "Playlist/Formats/KVPPlaylistImporter.h"

#include "Playlist/PlaylistStorageTestSupport.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

class KVPPlaylistImporterTest : public testing::Test
{
protected:
    // Two items of each kind the test factory can store.
    TRef<IPlaylist> SamplePlaylist()
    {
        const TRef<IPlaylist> playlist = fEnvironment.Factory().CreatePlaylist();
        // The brackets, ampersand and quotes would break the XML if they were written unescaped,
        // and the umlauts in the file name below test the encoding.
        playlist->SetTitle(QStringLiteral("Morning <show> & \"more\""));
        // A quarter of a day is 06:00. This value and the duration 183.5 are exact in binary,
        // which is why the check can compare them with EXPECT_EQ.
        playlist->SetBaseTime(TDateTime(45000.25));
        const TRef<IPlaylistItem> news = fEnvironment.Factory().CreateBreakPlaylistItem();
        news->SetTitle(QStringLiteral("News"));
        playlist->Add(news.Get());
        const TRef<TTestFileItem> file = MakeInstanceObject<TTestFileItem>(&fEnvironment.Instance());
        file->SetFilename(QStringLiteral("/audio/Ünïcode song.mp3"));
        file->SetTitle(QStringLiteral("Song"));
        file->SetDuration(183.5);
        playlist->Add(file.Get());
        return playlist;
    }

    static void ExpectSample(IPlaylist& iPlaylist)
    {
        EXPECT_EQ(iPlaylist.GetTitle(), QStringLiteral("Morning <show> & \"more\""));
        EXPECT_EQ(iPlaylist.GetBaseTime().Value(), 45000.25);
        // A failed ASSERT leaves this helper only, not the calling test. It guards the item
        // accesses below against a list that is too short.
        ASSERT_EQ(TitlesOf(iPlaylist), QStringList({"News", "Song"}));
        EXPECT_TRUE(Supports<IBreakPlaylistItem>(iPlaylist.GetItem(0)));
        EXPECT_EQ(QueryForced<IFilePlaylistItem>(iPlaylist.GetItem(1))->GetFilename(),
                  QStringLiteral("/audio/Ünïcode song.mp3"));
        EXPECT_EQ(iPlaylist.GetItem(1)->GetDuration(), 183.5);
    }

    TPlaylistStorageEnvironment fEnvironment;
};

TEST_F(KVPPlaylistImporterTest, XMLAndJSONFilesReadBackWhatWasSaved)
{
    const QString kvp = fEnvironment.Path(QStringLiteral("a.kvp"));
    // The sample is built anew for each save, and the temporary lives until the end of the
    // statement, so the raw pointer stays valid during the call.
    fEnvironment.ExporterOf(QStringLiteral("KVP"))->SavePlaylist(SamplePlaylist().Get(), kvp, nullptr);
    const QByteArray xml = ReadTestFile(kvp);
    EXPECT_TRUE(xml.startsWith("<?xml"));
    // The root element must follow the declaration on a line of its own, with either kind of line
    // end.
    EXPECT_TRUE(xml.contains("?>\n<Playlist") || xml.contains("?>\r\n<Playlist")) << xml.left(80).constData();
    ExpectSample(*fEnvironment.ImporterOf(QStringLiteral("KVP"))->LoadPlaylist(kvp, nullptr));

    const QString kvpj = fEnvironment.Path(QStringLiteral("a.kvpj"));
    fEnvironment.ExporterOf(QStringLiteral("KVPJ"))->SavePlaylist(SamplePlaylist().Get(), kvpj, nullptr);
    EXPECT_TRUE(ReadTestFile(kvpj).trimmed().startsWith('{'));
    const TRef<IPlaylistImporter> jsonImporter = fEnvironment.ImporterOf(QStringLiteral("KVPJ"));
    const TRef<IPlaylist> loaded = jsonImporter->LoadPlaylist(kvpj, nullptr);
    ExpectSample(*loaded);

    // Saved back through the importer's own exporter, a JSON file becomes XML.
    const QString back = fEnvironment.Path(QStringLiteral("back.kvp"));
    // The exporter comes from the importer that read the JSON file, yet the file it writes must be
    // XML and readable by the "KVP" importer.
    jsonImporter->CreateExporter()->SavePlaylist(loaded.Get(), back, nullptr);
    EXPECT_TRUE(ReadTestFile(back).startsWith("<?xml"));
    ExpectSample(*fEnvironment.ImporterOf(QStringLiteral("KVP"))->LoadPlaylist(back, nullptr));

    // The playlist's own file operations go through the same classes.
    const TRef<IPlaylist> viaPlaylist = fEnvironment.Factory().CreatePlaylist();
    // No class ID is given here; the playlist has to find the right reader for a .kvpj file by
    // itself.
    viaPlaylist->LoadFromFile(kvpj);
    ExpectSample(*viaPlaylist);
}

TEST_F(KVPPlaylistImporterTest, UnknownItemClassesAreLeftOutAndBrokenFilesRaise)
{
    const QString kvp = fEnvironment.Path(QStringLiteral("b.kvp"));
    // An item class the factory does not know is skipped without an error, and the items after it
    // are still read.
    WriteTestFile(kvp, "<?xml version=\"1.0\"?>\n<Playlist><Title>T</Title>"
                       "<PlaylistItem Class=\"FromTheFuture\"><Title>x</Title></PlaylistItem>"
                       "<PlaylistItem Class=\"Break\"><Title>kept</Title></PlaylistItem></Playlist>");
    EXPECT_EQ(TitlesOf(*fEnvironment.ImporterOf(QStringLiteral("KVP"))->LoadPlaylist(kvp, nullptr)),
              QStringList({"kept"}));
    // A document that ends in the middle is different from an unknown item: the load throws and
    // gives no partial playlist.
    WriteTestFile(kvp, "<Playlist><Title>");
    EXPECT_THROW(fEnvironment.ImporterOf(QStringLiteral("KVP"))->LoadPlaylist(kvp, nullptr), Exception);
    const QString kvpj = fEnvironment.Path(QStringLiteral("b.kvpj"));
    WriteTestFile(kvpj, "{\"Items\": [");
    EXPECT_THROW(fEnvironment.ImporterOf(QStringLiteral("KVPJ"))->LoadPlaylist(kvpj, nullptr), Exception);
}

TEST_F(KVPPlaylistImporterTest, DesktopFilesGiveTheFirstPlaybackControlsPlaylist)
{
    const TRef<IPlaylist> first = fEnvironment.BreaksTitled({"first a", "first b"});
    const TRef<IPlaylist> second = fEnvironment.BreaksTitled({"second"});
    const QString desktop = fEnvironment.Path(QStringLiteral("desk.kvd"));
    // An XML declaration may stand only at the start of a document, so the embedded playlists have
    // to come without one.
    WriteTestFile(desktop, ("<Kestrova><Layout/><PlaybackControl>" + first->GetXML(false) +
                            "</PlaybackControl><PlaybackControl>" + second->GetXML(false) +
                            "</PlaybackControl></Kestrova>")
                               .toUtf8());
    EXPECT_EQ(TitlesOf(*fEnvironment.ImporterOf(QStringLiteral("KVD"))->LoadPlaylist(desktop, nullptr)),
              QStringList({"first a", "first b"}));
    WriteTestFile(desktop, "<Kestrova><Layout/></Kestrova>");
    // EXPECT_THROW would not show the message, so the exception is caught and its text compared.
    try {
        fEnvironment.ImporterOf(QStringLiteral("KVD"))->LoadPlaylist(desktop, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot find playlist in desktop file."));
    }
}

TEST_F(KVPPlaylistImporterTest, PackagesHandOutHoursAndBlocks)
{
    // Builds one playlist element of a package. The block can be given as a child element or as an
    // attribute, and an empty string leaves that form out. The replacements rely on the root tag
    // having no attributes of its own and on the items containing no nested playlist.
    const auto element = [&](const QStringList& iTitles, const QString& iHour, const QString& iBlockChild,
                             const QString& iBlockAttribute) {
        QString xml = fEnvironment.BreaksTitled(iTitles)->GetXML(false);
        QString attributes = QStringLiteral(" Hour=\"%1\"").arg(iHour);
        if (!iBlockAttribute.isEmpty())
            attributes += QStringLiteral(" Block=\"%1\"").arg(iBlockAttribute);
        xml.replace(QStringLiteral("<Playlist>"), QStringLiteral("<Playlist%1>").arg(attributes));
        if (!iBlockChild.isEmpty())
            xml.replace(QStringLiteral("</Playlist>"), QStringLiteral("<Block>%1</Block></Playlist>").arg(iBlockChild));
        return xml;
    };
    const QString package = fEnvironment.Path(QStringLiteral("day.kvpx"));
    // Five playlists with 1 + 1 + 1 + 2 + 1 = 6 items. Hour 7 has block 2 twice as a child element
    // and once as an attribute.
    WriteTestFile(package, ("<Playlists>" + element({"6-1"}, "6", "1", "") + element({"7-1"}, "7", "1", "") +
                            element({"7-2a"}, "7", "2", "") + element({"7-2b", "7-2c"}, "7", "2", "") +
                            element({"7-attr"}, "7", "", "2") + "</Playlists>")
                               .toUtf8());
    const TRef<IPlaylistImporter> importer = fEnvironment.ImporterOf(QStringLiteral("KVPX"));
    // An hour joins its playlists in file order, whatever their blocks; the item of hour 6 is left
    // out.
    EXPECT_EQ(TitlesOf(*importer->LoadPlaylistHour(package, 7, nullptr)),
              QStringList({"7-1", "7-2a", "7-2b", "7-2c", "7-attr"}));
    // Only the child element decides the block, so "7-attr" is missing although its attribute says
    // 2.
    EXPECT_EQ(TitlesOf(*importer->LoadPlaylistBlock(package, 7, 2, nullptr)), QStringList({"7-2a", "7-2b", "7-2c"}));
    // An hour that the package lacks gives an empty playlist and no exception.
    EXPECT_EQ(importer->LoadPlaylistBlock(package, 8, 1, nullptr)->GetCount(), 0);
    // With hour -1 everything is loaded and the block is ignored: no playlist here has block 3,
    // yet all six items come back.
    EXPECT_EQ(importer->LoadPlaylistBlock(package, -1, 3, nullptr)->GetCount(), 6);
    EXPECT_EQ(importer->LoadPlaylist(package, nullptr)->GetCount(), 6);
}

// Merging and the database go by an item's unique ID, and the playout by its
// state: every way a playlist reaches a file of the own formats keeps both,
// and the flags.
TEST_F(KVPPlaylistImporterTest, SavedFilesKeepEachItemsIDStateAndFlags)
{
    // One way of saving and the importer that reads its file. A null Exporter stands for the
    // playlist's own SaveToFile.
    struct TRow
    {
        const char* Name;
        const char* Exporter;
        const char* Importer;
        const char* File;
    };
    const TRow rows[] = {
        {"XML", "KVP", "KVP", "ids.kvp"},
        {"JSON", "KVPJ", "KVPJ", "ids.kvpj"},
        {"export package", "KVPEExport", "KPVEImport", "ids.kvpe"},
        {"the playlist's own save", nullptr, "KVP", "own.kvp"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<IPlaylist> playlist = SamplePlaylist();
        // The first item gets a fixed ID and the second keeps the one it already has, so both
        // given and existing IDs are covered.
        playlist->GetMetadata(0)->SetUniqueID(QStringLiteral("{NEWS-ID}"));
        playlist->GetMetadata(0)->SetState(pisPlayed);
        playlist->GetMetadata(1)->SetState(pisSkipped);
        playlist->GetMetadata(1)->SetFlags(TPlaylistItemFlags{pifDummy});
        const QString song = playlist->GetMetadata(1)->GetUniqueID();
        const QString file = fEnvironment.Path(QString::fromLatin1(row.File));
        if (row.Exporter)
            fEnvironment.ExporterOf(QString::fromLatin1(row.Exporter))->SavePlaylist(playlist.Get(), file, nullptr);
        else
            playlist->SaveToFile(file);

        const TRef<IPlaylist> loaded =
            fEnvironment.ImporterOf(QString::fromLatin1(row.Importer))->LoadPlaylist(file, nullptr);
        ASSERT_EQ(loaded->GetCount(), 2);
        EXPECT_EQ(loaded->GetMetadata(0)->GetUniqueID(), QStringLiteral("{NEWS-ID}"));
        EXPECT_EQ(loaded->GetMetadata(1)->GetUniqueID(), song);
        EXPECT_EQ(loaded->GetMetadata(0)->GetState(), pisPlayed);
        EXPECT_EQ(loaded->GetMetadata(1)->GetState(), pisSkipped);
        // The first item has no flags, which shows that those of the second do not spill over to
        // it.
        EXPECT_EQ(loaded->GetMetadata(0)->GetFlags(), TPlaylistItemFlags());
        EXPECT_EQ(loaded->GetMetadata(1)->GetFlags(), TPlaylistItemFlags{pifDummy});
    }
}
