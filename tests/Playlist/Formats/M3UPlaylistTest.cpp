/*
 * Reads and writes M3U playlists, both the plain lines other players understand and the
 * "#Kestrova" directives that carry breaks, streams, containers and the like. The fixture fills
 * the test factory with the item kinds the directives create; its Read and Write helpers pass
 * bytes through a file in the environment's folder, so tests can compare exact text. Further tests
 * cover encodings, names that cannot be resolved, nested includes, and the limits and stop request
 * that govern a load. The last one lets mpv play an exported list.
 */
#include "Playlist/Formats/M3UPlaylistExporter.h"
#include "Playlist/Formats/M3UPlaylistImporter.h"
#include "Playlist/Formats/PlaylistLoadScope.h"

#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Containers/AdContainerPlaylistItem.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Playlists/Playlist.h"
#include "Playlist/PlaylistStorageTestSupport.h"
#include "Support/TestFiles.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

// The item kinds the M3U directives stand for that are not built yet, as far
// as the format needs them; containers are the real ones.
class TM3UTestStream final : public TTestTimingItem, public virtual IStreamPlaylistItem
{
    KV_CLASS(TM3UTestStream, TTestTimingItem)
public:
    using TTestTimingItem::TTestTimingItem;
    QString GetURL() const override { return fURL; }
    void SetURL(const QString& iValue) override { fURL = iValue; }
    // The M3U tests need just the URL, title and duration of a stream. These settings return fixed
    // values and their setters discard what they are given, so they cannot be used to check a
    // round trip.
    qint32 GetTimeout() const override { return 10; }
    void SetTimeout(qint32) override {}
    qint32 GetFadeIn() const override { return 0; }
    void SetFadeIn(qint32) override {}
    qint32 GetSilenceDetection() const override { return 0; }
    void SetSilenceDetection(qint32) override {}

private:
    // The private destructor prevents instances on the stack and a plain delete from outside;
    // objects are held through TRef.
    ~TM3UTestStream() override = default;
    QString fURL;
};

class TM3UTestSilence final : public TTestTimingItem, public virtual ISilencePlaylistItem
{
    KV_CLASS(TM3UTestSilence, TTestTimingItem)
public:
    using TTestTimingItem::TTestTimingItem;

private:
    ~TM3UTestSilence() override = default;
};

KV_DEFINE_CLASS(TM3UTestStream, [](TClassInfoBuilder<TM3UTestStream>&) {})
KV_DEFINE_CLASS(TM3UTestSilence, [](TClassInfoBuilder<TM3UTestSilence>&) {})

namespace {

// Returns a function that creates a T for the given instance and hands it out as a reference to I.
// T must therefore be convertible to I, and the lambda captures nothing, so it can be stored for
// as long as the factory needs it.
template <class T, class I>
TFactoryConstructors::TConstructor<I> Make()
{
    return [](IInstanceData* iInstance) -> TRef<I> { return MakeInstanceObject<T>(iInstance); };
}

// Sets the five constructors the M3U directives need and leaves the others as they are. Streams
// are registered as plain playlist items, so tests query for the stream interface before they set
// a URL.
void AddM3UItemKinds(TFactoryConstructors& ioConstructors)
{
    ioConstructors.StreamPlaylistItem = Make<TM3UTestStream, IPlaylistItem>();
    ioConstructors.SilencePlaylistItem = Make<TM3UTestSilence, ISilencePlaylistItem>();
    ioConstructors.ContainerPlaylistItem = Make<TContainerPlaylistItem, IContainerPlaylistItem>();
    ioConstructors.AdContainerPlaylistItem = Make<TAdContainerPlaylistItem, IAdContainerPlaylistItem>();
    ioConstructors.RegionContainerPlaylistItem = Make<TRegionContainerPlaylistItem, IRegionContainerPlaylistItem>();
}

// Ends the last line with CRLF as well, as the writers do: {"a", "b"} gives "a\r\nb\r\n". The
// result is UTF-8, so it matches a single-byte file only while the text is ASCII.
QByteArray CRLF(const QStringList& iLines)
{
    return (iLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

} // namespace

class M3UPlaylistTest : public testing::Test
{
protected:
    // The item kinds go in while the environment is being built, so the factory knows them before
    // a test creates or loads its first item.
    M3UPlaylistTest()
        : fEnvironment(AddM3UItemKinds)
    {
    }

    // A real (empty) audio file in the test folder.
    QString AudioFile(const QString& iName)
    {
        const QString path = fEnvironment.Path(iName);
        // What the file contains does not matter for these imports, but it has to exist: a name
        // without a file becomes an error dummy.
        WriteTestFile(path, "not really audio");
        return path;
    }

    // Writes the bytes unchanged and loads them with the named importer. Relative names and
    // includes in them resolve against the environment's folder, where the other test files lie.
    TRef<IPlaylist> Read(const QString& iClassID, const QString& iName, const QByteArray& iBytes)
    {
        const QString path = fEnvironment.Path(iName);
        WriteTestFile(path, iBytes);
        return fEnvironment.ImporterOf(iClassID)->LoadPlaylist(path, nullptr);
    }

    QByteArray Write(const QString& iClassID, IPlaylist* iPlaylist, const QString& iName)
    {
        const QString path = fEnvironment.Path(iName);
        fEnvironment.ExporterOf(iClassID)->SavePlaylist(iPlaylist, path, nullptr);
        return ReadTestFile(path);
    }

    TRef<IPlaylistItem> FileItem(const QString& iPath, const QString& iArtist, const QString& iTitle, double iDuration)
    {
        const TRef<TTestFileItem> item = MakeInstanceObject<TTestFileItem>(&fEnvironment.Instance());
        item->SetFilename(iPath);
        item->SetArtist(iArtist);
        item->SetTitle(iTitle);
        item->SetDuration(iDuration);
        return item;
    }

    static QString FilenameOf(IPlaylistItem* iItem) { return QueryForced<IFilePlaylistItem>(iItem)->GetFilename(); }

    TPlaylistStorageEnvironment fEnvironment;
};

TEST_F(M3UPlaylistTest, ExtendedWriterGoldenFileAndReadingItBack)
{
    const QString song = AudioFile(QStringLiteral("song.mp3"));
    const TRef<IPlaylist> playlist = fEnvironment.Factory().CreatePlaylist();
    const TRef<IPlaylistItem> file = FileItem(song, QStringLiteral("Artist"), QStringLiteral("Song"), 200.2);
    // The written length runs to the fade end and not to the end of the file: 190.5 gives 191 in
    // the EXTINF line, where the duration 200.2 would give at least 200.
    file->SetCuePosition(ptFadeEnd, 190.5);
    playlist->Add(file.Get());
    playlist->Add(FileItem(song, QString(), QStringLiteral("Plain"), 59.0).Get());
    const TRef<IPlaylistItem> news = fEnvironment.Factory().CreateBreakPlaylistItem();
    news->SetTitle(QStringLiteral("News"));
    playlist->Add(news.Get());
    const TRef<IPlaylistItem> live = fEnvironment.Factory().CreateStreamPlaylistItem();
    live->SetTitle(QStringLiteral("Live"));
    // Stream lengths are cut to whole seconds, not rounded: 3600.7 is written as 3600 and read
    // back as 3600.0.
    live->SetDuration(3600.7);
    QueryForced<IStreamPlaylistItem>(live)->SetURL(QStringLiteral("http://radio.test/live"));
    playlist->Add(live.Get());

    // Without an artist the EXTINF text is the title alone, with no " - " before it. Breaks and
    // streams get a directive and no EXTINF line.
    EXPECT_EQ(Write(QStringLiteral("ExtM3U"), playlist.Get(), QStringLiteral("ext.m3u")),
              CRLF({"#EXTM3U", "#EXTINF:191,Artist - Song", song, "#EXTINF:59,Plain", song, "#Kestrova BREAK News",
                    "#Kestrova STREAM 3600 [Live] http://radio.test/live"}));
    // The plain format drops the header and the EXTINF lines but keeps the directives.
    EXPECT_EQ(Write(QStringLiteral("M3U"), playlist.Get(), QStringLiteral("plain.m3u")),
              CRLF({song, song, "#Kestrova BREAK News", "#Kestrova STREAM 3600 [Live] http://radio.test/live"}));
    const QByteArray m3u8 = Write(QStringLiteral("M38U"), playlist.Get(), QStringLiteral("utf.m3u8"));
    // The same lines as in the plain format, after the three bytes of the UTF-8 byte-order mark.
    EXPECT_EQ(m3u8, "\xEF\xBB\xBF" + CRLF({song, song, "#Kestrova BREAK News",
                                           "#Kestrova STREAM 3600 [Live] http://radio.test/live"}));

    const TRef<IPlaylist> back = fEnvironment.ImporterOf(QStringLiteral("M3U"))
                                     ->LoadPlaylist(fEnvironment.Path(QStringLiteral("ext.m3u")), nullptr);
    ASSERT_EQ(back->GetCount(), 4);
    EXPECT_EQ(FilenameOf(back->GetItem(0).Get()), song);
    EXPECT_TRUE(Supports<IBreakPlaylistItem>(back->GetItem(2)));
    EXPECT_EQ(back->GetItem(2)->GetTitle(), QStringLiteral("News"));
    const TRef<IStreamPlaylistItem> stream = QueryForced<IStreamPlaylistItem>(back->GetItem(3));
    EXPECT_EQ(stream->GetTitle(), QStringLiteral("Live"));
    EXPECT_EQ(stream->GetDuration(), 3600.0);
    EXPECT_EQ(stream->GetURL(), QStringLiteral("http://radio.test/live"));
    // The M3U8 reader skips the byte-order mark.
    const TRef<IPlaylist> utf = fEnvironment.ImporterOf(QStringLiteral("M3U8"))
                                    ->LoadPlaylist(fEnvironment.Path(QStringLiteral("utf.m3u8")), nullptr);
    EXPECT_EQ(FilenameOf(utf->GetItem(0).Get()), song);
}

TEST_F(M3UPlaylistTest, EncodingsOfTheWritersAndReaders)
{
    const QString name = AudioFile(QStringLiteral("Café Ünï.mp3"));
    const TRef<IPlaylist> playlist = fEnvironment.Factory().CreatePlaylist();
    playlist->Add(FileItem(name, QString(), QStringLiteral("t"), 1.0).Get());
    const QByteArray ansi = Write(QStringLiteral("M3U"), playlist.Get(), QStringLiteral("a.m3u"));
    // One byte per accented letter in the plain format. The whole path is written, so only its end
    // is compared.
    EXPECT_TRUE(ansi.contains("Caf\xE9 \xDCn\xEF.mp3\r\n"));
    const QByteArray utf8 = Write(QStringLiteral("M38U"), playlist.Get(), QStringLiteral("a.m3u8"));
    EXPECT_TRUE(utf8.contains(QStringLiteral("Café Ünï.mp3\r\n").toUtf8()));
    // Each reader gets the bytes of its own writer. The files have new names, so nothing can come
    // from the files written above.
    EXPECT_EQ(FilenameOf(Read(QStringLiteral("M3U"), QStringLiteral("r.m3u"), ansi)->GetItem(0).Get()), name);
    EXPECT_EQ(FilenameOf(Read(QStringLiteral("M3U8"), QStringLiteral("r.m3u8"), utf8)->GetItem(0).Get()), name);
}

TEST_F(M3UPlaylistTest, DirectivesBecomeTheirItems)
{
    const QString song = AudioFile(QStringLiteral("song.mp3"));
    // Nineteen lines give nine items: the others are comments, unknown words, settings for a
    // following item, or stand after the line that ends the reading. The blanks before FIXTIME
    // must not hide the directive.
    const TRef<IPlaylist> playlist =
        Read(QStringLiteral("M3U"), QStringLiteral("d.m3u"),
             CRLF({"#EXTM3U", "#Kestrova DUMMY", "#Kestrova DUMMY 1:30 Ninety seconds", "#Kestrova SILENCE 5 Hush",
                   "#Kestrova COMMAND [Lights] LIGHTS ON", "#Kestrova COMMAND PLAYER STOP", "#Kestrova TYPE Jingle",
                   "#EXTINF:12,Someone - Something", song, song, "  #Kestrova FIXTIME 07:00:00 top of the hour",
                   "#Kestrova COLOR #FF8000", "#Kestrova BREAK Seven", "#Kestrova TYPE NoSuchType", song,
                   "#Kestrova UNKNOWN directive", "#just a comment", "", "#Kestrova ENDCONTAINER", song}));
    ASSERT_EQ(playlist->GetCount(), 9);
    // A bare DUMMY takes its title and length from the factory, so the expected values are read
    // from a fresh dummy and not written out here.
    const TRef<IPlaylistItem> defaultDummy = fEnvironment.Factory().CreateDummyPlaylistItem();
    EXPECT_EQ(playlist->GetItem(0)->GetTitle(), defaultDummy->GetTitle());
    EXPECT_EQ(playlist->GetItem(0)->GetDuration(), defaultDummy->GetDuration());
    EXPECT_EQ(playlist->GetItem(1)->GetTitle(), QStringLiteral("Ninety seconds"));
    // The length may be given as minutes and seconds: 1:30 is 90 seconds.
    EXPECT_EQ(playlist->GetItem(1)->GetDuration(), 90.0);
    EXPECT_TRUE(Supports<ISilencePlaylistItem>(playlist->GetItem(2)));
    EXPECT_EQ(playlist->GetItem(2)->GetDuration(), 5.0);
    EXPECT_EQ(playlist->GetItem(3)->GetTitle(), QStringLiteral("Lights"));
    EXPECT_EQ(QueryForced<ICommandPlaylistItem>(playlist->GetItem(3))->GetCommand(), QStringLiteral("LIGHTS ON"));
    EXPECT_EQ(QueryForced<ICommandPlaylistItem>(playlist->GetItem(4))->GetCommand(), QStringLiteral("PLAYER STOP"));
    // The type goes to the next item only; a plain EXTINF line is ignored.
    EXPECT_EQ(playlist->GetItem(5)->GetItemType(), pitJingle);
    // The title comes from the file name, because the text of the plain EXTINF line before it is
    // not used.
    EXPECT_EQ(playlist->GetItem(5)->GetTitle(), QStringLiteral("song"));
    EXPECT_NE(playlist->GetItem(6)->GetItemType(), pitJingle);
    const TRef<IPlaylistItem> seven = playlist->GetItem(7);
    EXPECT_EQ(seven->GetTitle(), QStringLiteral("Seven"));
    EXPECT_EQ(seven->GetTiming(), timHard);
    // Seven hours are 7/24 of a day, which has no exact binary form, hence the tolerance. The
    // words after the time in the directive are ignored.
    EXPECT_NEAR(seven->GetFixTime().Value(), 7.0 / 24.0, 1e-9);
    // The file gives red, green, blue, while TColor holds red in its lowest byte, so #FF8000
    // becomes 0x0080FF.
    EXPECT_EQ(seven->GetColor(), TColor(0x0080FF));
    // The fixed time was used up by the break before, so this item is back to normal timing. The
    // unknown type name before it raises no error.
    EXPECT_EQ(playlist->GetItem(8)->GetTiming(), timNormal);
    // "#Kestrova ENDCONTAINER" at the top ends the reading.
}

// The directives are told apart by the word after the marker and its
// blanks before any pattern is tried; what matches stays as the patterns say.
TEST_F(M3UPlaylistTest, DirectivesMatchByTheirPatternsWhateverBlanksAndWordsFollowTheMarker)
{
    // No item comes from the marker glued to its word, from the lower-case marker or from a
    // no-break space after it; tabs, several blanks and a vertical tab are accepted. The literal
    // is split after \xa0 because a D directly behind it would be read as another hex digit.
    const TRef<IPlaylist> playlist = Read(
        QStringLiteral("M3U"), QStringLiteral("b.m3u"),
        CRLF({"#Kestrova\tDUMMY 5 Tabbed", "#Kestrova   BREAK Spaced", "#KestrovaDUMMY 5 Glued", "#Kestrova DUMMYLIKE",
              "#kestrova DUMMY 5 Lower", "#Kestrova\xc2\xa0" "DUMMY 5 No-break space", "#Kestrova", "#Kestrova ",
              "#Kestrova \x0b SILENCE 2 Vertical tab", "#EXTINF:SPL", "#Kestrova DUMMY \t7",
              "#Kestrova DUMMY 3 \t Title  with\tblanks  ", "#Kestrova ENDCONTAINERS"}));
    ASSERT_EQ(playlist->GetCount(), 6);
    EXPECT_EQ(playlist->GetItem(0)->GetTitle(), QStringLiteral("Tabbed"));
    EXPECT_EQ(playlist->GetItem(0)->GetDuration(), 5.0);
    EXPECT_TRUE(Supports<IBreakPlaylistItem>(playlist->GetItem(1)));
    EXPECT_EQ(playlist->GetItem(1)->GetTitle(), QStringLiteral("Spaced"));
    // The pattern of DUMMY ends nowhere: a longer word is a dummy too.
    EXPECT_EQ(playlist->GetItem(2)->GetTitle(), fEnvironment.Factory().CreateDummyPlaylistItem()->GetTitle());
    EXPECT_TRUE(Supports<ISilencePlaylistItem>(playlist->GetItem(3)));
    EXPECT_EQ(playlist->GetItem(3)->GetDuration(), 2.0);
    // A duration alone; a title keeps its inner blanks.
    EXPECT_EQ(playlist->GetItem(4)->GetDuration(), 7.0);
    // Without a text after the length the title is the default one, the same as for the dummy at
    // index 2.
    EXPECT_EQ(playlist->GetItem(4)->GetTitle(), playlist->GetItem(2)->GetTitle());
    EXPECT_EQ(playlist->GetItem(5)->GetDuration(), 3.0);
    // Blanks around the title are trimmed, while the double blank and the tab inside it stay.
    EXPECT_EQ(playlist->GetItem(5)->GetTitle(), QStringLiteral("Title  with\tblanks"));
}

TEST_F(M3UPlaylistTest, ContainersAndRegionsRoundTrip)
{
    const QString song = AudioFile(QStringLiteral("song.mp3"));
    const TRef<IPlaylist> playlist = fEnvironment.Factory().CreatePlaylist();
    const TRef<IContainerPlaylistItem> container = fEnvironment.Factory().CreateContainerPlaylistItem();
    container->SetTitle(QStringLiteral("Hour block"));
    // The container's own playlist holds the inner items; the outer playlist counts the container
    // as one item.
    container->GetPlaylist()->Add(FileItem(song, QString(), QStringLiteral("in"), 3.0).Get());
    playlist->Add(container.Get());
    const TRef<IRegionContainerPlaylistItem> regions =
        QueryForced<IRegionContainerPlaylistItem>(fEnvironment.Factory().CreateRegionContainerPlaylistItem());
    regions->SetTitle(QStringLiteral("Regional"));
    // The region numbers need not be consecutive. Just 2 and 7 have content here, and both numbers
    // must survive the round trip.
    regions->GetContent(2)->Add(fEnvironment.BreaksTitled({"north"})->GetItem(0).Get());
    regions->GetContent(7)->Add(fEnvironment.BreaksTitled({"south"})->GetItem(0).Get());
    regions->GetContent(9);  // empty: not written
    playlist->Add(regions.Get());
    const TRef<IAdContainerPlaylistItem> noSlot =
        QueryForced<IAdContainerPlaylistItem>(fEnvironment.Factory().CreateAdContainerPlaylistItem());
    noSlot->SetTitle(QStringLiteral("Ads"));
    // No slot is set, so the writer puts "-" in its place and keeps the block number after it.
    noSlot->SetAdBlock(2);
    noSlot->GetPlaylist()->Add(fEnvironment.BreaksTitled({"spot"})->GetItem(0).Get());
    playlist->Add(noSlot.Get());
    const TRef<IAdContainerPlaylistItem> slotted =
        QueryForced<IAdContainerPlaylistItem>(fEnvironment.Factory().CreateAdContainerPlaylistItem());
    slotted->SetTitle(QStringLiteral("Slotted"));
    slotted->SetAdSlot(TDateTime::FromQDateTime(QDateTime(QDate(2024, 3, 15), QTime(7, 30, 0))));
    slotted->SetAdBlock(1);
    playlist->Add(slotted.Get());
    playlist->Add(fEnvironment.BreaksTitled({"after"})->GetItem(0).Get());

    const QByteArray bytes = Write(QStringLiteral("M3U"), playlist.Get(), QStringLiteral("c.m3u"));
    // Opening and closing lines differ per kind of container. The slot is written as an ISO date
    // and time, and a container without items still gets both of its lines.
    EXPECT_EQ(bytes, CRLF({"#Kestrova BEGINCONTAINER Hour block", song, "#Kestrova ENDCONTAINER",
                           "#Kestrova BEGINREGIONCONTAINER Regional", "#Kestrova BEGINREGION 2",
                           "#Kestrova BREAK north", "#Kestrova ENDREGION", "#Kestrova BEGINREGION 7",
                           "#Kestrova BREAK south", "#Kestrova ENDREGION", "#Kestrova ENDREGIONCONTAINER",
                           "#Kestrova BEGINADCONTAINER \"Ads\" - 2", "#Kestrova BREAK spot",
                           "#Kestrova ENDADCONTAINER", "#Kestrova BEGINADCONTAINER \"Slotted\" 2024-03-15T07:30:00 1",
                           "#Kestrova ENDADCONTAINER", "#Kestrova BREAK after"}));

    const TRef<IPlaylist> back = Read(QStringLiteral("M3U"), QStringLiteral("c2.m3u"), bytes);
    // These are the titles of the top level only. If a closing line were missed, "after" would end
    // up inside a container and be missing here.
    ASSERT_EQ(TitlesOf(*back), QStringList({"Hour block", "Regional", "Ads", "Slotted", "after"}));
    EXPECT_EQ(FilenameOf(QueryForced<IContainerPlaylistItem>(back->GetItem(0))->GetPlaylist()->GetItem(0).Get()), song);
    const TRef<IRegionContainerPlaylistItem> regionsBack = QueryForced<IRegionContainerPlaylistItem>(back->GetItem(1));
    EXPECT_EQ(TitlesOf(*regionsBack->GetContent(2)), QStringList({"north"}));
    EXPECT_EQ(TitlesOf(*regionsBack->GetContent(7)), QStringList({"south"}));
    const TRef<IAdContainerPlaylistItem> adsBack = QueryForced<IAdContainerPlaylistItem>(back->GetItem(2));
    // The "-" in the file reads back as 0.0, the value for no slot.
    EXPECT_EQ(adsBack->GetAdSlot().Value(), 0.0);
    EXPECT_EQ(adsBack->GetAdBlock(), 2);
    EXPECT_EQ(TitlesOf(*adsBack->GetPlaylist()), QStringList({"spot"}));
    EXPECT_EQ(QueryForced<IAdContainerPlaylistItem>(back->GetItem(3))->GetAdSlot().ToQDateTime(),
              QDateTime(QDate(2024, 3, 15), QTime(7, 30, 0)));
    // Older files with an empty slot field still open the container.
    const TRef<IPlaylist> old = Read(QStringLiteral("M3U"), QStringLiteral("old.m3u"),
                                     CRLF({"#Kestrova BEGINADCONTAINER \"Ads\"  2", "#Kestrova BREAK spot",
                                           "#Kestrova ENDADCONTAINER", "#Kestrova BREAK after"}));
    EXPECT_EQ(TitlesOf(*old), QStringList({"Ads", "after"}));
}

TEST_F(M3UPlaylistTest, FilesThatCannotBeItemsBecomeImportErrorDummies)
{
    const QString song = AudioFile(QStringLiteral("song.mp3"));
    const TRef<IPlaylist> playlist =
        Read(QStringLiteral("M3U"), QStringLiteral("m.m3u"),
             CRLF({"missing.mp3", "song.mp3", "../m3u-elsewhere/x.mp3", "http://host.test/stream.mp3"}));
    ASSERT_EQ(playlist->GetCount(), 4);
    EXPECT_TRUE(Supports<IDummyPlaylistItem>(playlist->GetItem(0)));
    EXPECT_EQ(playlist->GetItem(0)->GetTitle(), QStringLiteral("M3U IMPORT ERROR: missing.mp3"));
    // The reason is stored as an attribute of the dummy, while its title shows the line that
    // failed.
    EXPECT_FALSE(playlist->GetItem(0)->GetAttributes()->GetValue(QStringLiteral("Error Message")).isEmpty());
    // Relative names resolve against the playlist's folder.
    EXPECT_EQ(FilenameOf(playlist->GetItem(1).Get()), song);
    EXPECT_TRUE(playlist->GetItem(2)->GetTitle().startsWith(QStringLiteral("M3U IMPORT ERROR: ")));
    // Addresses in imported files are off unless enabled.
    EXPECT_EQ(playlist->GetItem(3)->GetTitle(), QStringLiteral("M3U IMPORT ERROR: http://host.test/stream.mp3"));

    const QString path = fEnvironment.Path(QStringLiteral("bad.m3u"));
    // Hour 25 does not exist. Unlike a missing file, a malformed time makes the whole load fail,
    // with a message that names the playlist.
    WriteTestFile(path, CRLF({"#Kestrova FIXTIME 25:00:00", "#Kestrova BREAK x"}));
    try {
        fEnvironment.ImporterOf(QStringLiteral("M3U"))->LoadPlaylist(path, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error loading ") + path);
    }
}

TEST_F(M3UPlaylistTest, OtherPlayersFileURIsAndPercentEscapes)
{
    // The name holds a blank, a number sign and umlauts. In a URI a raw number sign would start
    // the fragment and cut the name short, so it has to be encoded and decoded correctly.
    const QString song = AudioFile(QStringLiteral("My Song #1 ünï.mp3"));
    const QByteArray uri = QUrl::fromLocalFile(song).toEncoded();  // as VLC and Audacious write it
    ASSERT_TRUE(uri.contains("%20"));
    // VLC 3: extended M3U of percent-encoded file URIs (UTF-8).
    const QByteArray vlc = "#EXTM3U\n#EXTINF:123,Artist - My Song\n" + uri + "\n";
    // The file URI is understood by the URL-encoded reader as well as by the ordinary ones.
    EXPECT_EQ(FilenameOf(Read(QStringLiteral("M3UUrlEncoded"), QStringLiteral("vlc.m3u"), vlc)->GetItem(0).Get()), song);
    EXPECT_EQ(FilenameOf(Read(QStringLiteral("M3U8"), QStringLiteral("vlc.m3u8"), vlc)->GetItem(0).Get()), song);
    // Audacious and others: plain lines of file URIs, or plain paths with LF.
    EXPECT_EQ(FilenameOf(Read(QStringLiteral("M3U"), QStringLiteral("aud.m3u"), uri + "\n")->GetItem(0).Get()), song);
    // A single carriage return is enough to end a line.
    EXPECT_EQ(FilenameOf(Read(QStringLiteral("M3U8"), QStringLiteral("p.m3u8"), song.toUtf8() + "\r")->GetItem(0).Get()),
              song);

    const TRef<IPlaylist> encoded =
        Read(QStringLiteral("M3UUrlEncoded"), QStringLiteral("e.m3u"),
             CRLF({"My%20Song%20%231%20%C3%BCn%C3%AF.mp3", "My%00Song.mp3", "file:///etc/passwd%00.mp3"}));
    ASSERT_EQ(encoded->GetCount(), 3);
    EXPECT_EQ(FilenameOf(encoded->GetItem(0).Get()), song);
    EXPECT_TRUE(encoded->GetItem(1)->GetTitle().startsWith(QStringLiteral("M3U IMPORT ERROR: ")));
    EXPECT_TRUE(encoded->GetItem(2)->GetTitle().startsWith(QStringLiteral("M3U IMPORT ERROR: ")));
}

TEST_F(M3UPlaylistTest, IncludesAreFollowedButNeverInACircle)
{
    AudioFile(QStringLiteral("a.mp3"));
    // The name a.mp3 in here is relative and has to resolve while the list is being included from
    // another one.
    WriteTestFile(fEnvironment.Path(QStringLiteral("inner.m3u")), CRLF({"#Kestrova BREAK inner", "a.mp3"}));
    WriteTestFile(fEnvironment.Path(QStringLiteral("self.m3u")), CRLF({"#Kestrova BREAK self", "#Kestrova INCLUDE self.m3u"}));
    WriteTestFile(fEnvironment.Path(QStringLiteral("ping.m3u")), CRLF({"#Kestrova BREAK ping", "#Kestrova INCLUDE pong.m3u"}));
    WriteTestFile(fEnvironment.Path(QStringLiteral("pong.m3u")), CRLF({"#Kestrova BREAK pong", "#Kestrova INCLUDE ping.m3u"}));
    const TRef<IPlaylistImporter> importer = fEnvironment.ImporterOf(QStringLiteral("M3U"));

    const TRef<IPlaylist> outer =
        Read(QStringLiteral("M3U"), QStringLiteral("outer.m3u"), CRLF({"#Kestrova INCLUDE inner.m3u", "#Kestrova BREAK end"}));
    // The items of the included list take the place of the directive, so "end" comes after them.
    EXPECT_EQ(TitlesOf(*outer), QStringList({"inner", "a", "end"}));

    const TRef<IPlaylist> self = importer->LoadPlaylist(fEnvironment.Path(QStringLiteral("self.m3u")), nullptr);
    // The circle is refused with an item in place of the include, and what was read before it is
    // kept.
    ASSERT_EQ(self->GetCount(), 2);
    EXPECT_TRUE(self->GetItem(1)->GetTitle().startsWith(QStringLiteral("Playlist includes itself")));
    const TRef<IPlaylist> ping = importer->LoadPlaylist(fEnvironment.Path(QStringLiteral("ping.m3u")), nullptr);
    EXPECT_EQ(TitlesOf(*ping).mid(0, 2), QStringList({"ping", "pong"}));
    // Three items: ping, pong and the refusal. Here pong includes ping while ping is still being
    // read, so a check against the direct parent alone would not be enough.
    EXPECT_EQ(ping->GetCount(), 3);
}

// Seven levels of files, each including the next ten times, would mean a
// million reads: the load stops including at its budget and says so in
// the place of each include it left out.
TEST_F(M3UPlaylistTest, IncludesFanningOutStopAtTheBudgetOfTheLoad)
{
    constexpr int cLevels = 5;
    // Each of the files level0 to level4 includes the next one ten times. Without a budget this
    // would mean 10 + 100 + 1,000 + 10,000 + 100,000 includes, so cMaxLoadIncludedFiles must stay
    // below 111,110 for the refusal to appear.
    for (int level = 0; level < cLevels; ++level) {
        QStringList lines;
        for (int copy = 0; copy < 10; ++copy)
            lines.append(QStringLiteral("#Kestrova INCLUDE level%1.m3u").arg(level + 1));
        WriteTestFile(fEnvironment.Path(QStringLiteral("level%1.m3u").arg(level)), CRLF(lines));
    }
    WriteTestFile(fEnvironment.Path(QStringLiteral("level%1.m3u").arg(cLevels)), CRLF({"#Kestrova DUMMY 1 leaf"}));

    const TRef<IPlaylist> loaded = fEnvironment.ImporterOf(QStringLiteral("M3U"))
                                       ->LoadPlaylist(fEnvironment.Path(QStringLiteral("level0.m3u")), nullptr);
    const QStringList titles = TitlesOf(*loaded);
    EXPECT_GT(titles.count(QStringLiteral("leaf")), 0);
    // Each leaf costs at least one include of its own, so there cannot be more leaves than the
    // budget allows.
    EXPECT_LE(titles.count(QStringLiteral("leaf")), cMaxLoadIncludedFiles);
    const QString refusal = QStringLiteral("More than %1 included playlists: ").arg(cMaxLoadIncludedFiles);
    EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [&](const QString& iTitle) {
        return iTitle.startsWith(refusal);
    })) << titles.mid(0, 20).join(u'\n').toStdString();

    // The budget is the load's: the next load of the same file starts afresh.
    EXPECT_EQ(TitlesOf(*fEnvironment.ImporterOf(QStringLiteral("M3U"))
                            ->LoadPlaylist(fEnvironment.Path(QStringLiteral("level%1.m3u").arg(cLevels - 1)), nullptr)),
              QStringList(10, QStringLiteral("leaf")));
}

TEST_F(M3UPlaylistTest, ALoadTakesAtMostTheItemCapAndLogsTheCutOnce)
{
    QStringList lines;
    // Five lines more than the cap, so that the cut happens and a warning per dropped line would
    // be counted as five.
    for (int index = 0; index < cMaxLoadItems + 5; ++index)
        lines.append(QStringLiteral("#Kestrova DUMMY 1 item%1").arg(index));
    const TRef<IPlaylist> loaded = Read(QStringLiteral("M3U"), QStringLiteral("long.m3u"), CRLF(lines));
    ASSERT_EQ(loaded->GetCount(), cMaxLoadItems);
    // Numbering starts at 0, so the last item kept has the number cap - 1: the start of the file
    // is kept and its end is dropped.
    EXPECT_EQ(loaded->GetItem(cMaxLoadItems - 1)->GetTitle(), QStringLiteral("item%1").arg(cMaxLoadItems - 1));
    int warnings = 0;
    for (const TFakeLogEntry& entry : fEnvironment.Instance().SystemLog().Entries()) {
        if (entry.Message.endsWith(QStringLiteral("stopped at %1 items, the most one load takes").arg(cMaxLoadItems)))
            ++warnings;
    }
    EXPECT_EQ(warnings, 1);
}

TEST_F(M3UPlaylistTest, AStopRequestEndsEveryLoadUntilCleared)
{
    const QString path = fEnvironment.Path(QStringLiteral("short.m3u"));
    WriteTestFile(path, CRLF({"#Kestrova DUMMY 1 one"}));
    const TRef<IPlaylistImporter> importer = fEnvironment.ImporterOf(QStringLiteral("M3U"));
    // The request is a static call and not bound to an importer, so it also stops loads that begin
    // after it.
    TPlaylistLoadScope::RequestStop();
    // This must remain an EXPECT: a failed ASSERT would leave the test before ClearStop, and the
    // request would still be standing for later loads.
    EXPECT_THROW(importer->LoadPlaylist(path, nullptr), EPlaylistLoadStopped);
    TPlaylistLoadScope::ClearStop();
    EXPECT_EQ(TitlesOf(*importer->LoadPlaylist(path, nullptr)), QStringList({"one"}));
}

TEST_F(M3UPlaylistTest, TheFileCheckOfTheScopeDecidesWhichIncludesAreRead)
{
    WriteTestFile(fEnvironment.Path(QStringLiteral("open.m3u")), CRLF({"#Kestrova DUMMY 1 open"}));
    WriteTestFile(fEnvironment.Path(QStringLiteral("secret.m3u")), CRLF({"#Kestrova DUMMY 1 secret"}));
    const QString outer = fEnvironment.Path(QStringLiteral("outer.m3u"));
    WriteTestFile(outer, CRLF({"#Kestrova INCLUDE open.m3u", "#Kestrova INCLUDE secret.m3u"}));
    const TRef<IPlaylistImporter> importer = fEnvironment.ImporterOf(QStringLiteral("M3U"));
    {
        // The check returns the reason for refusing a file, or an empty string to let it be read.
        // The reason becomes the title of the item that stands in for the include. The scope needs
        // a name, since a temporary would be gone before the load.
        const TPlaylistLoadScope restricted([](const QString& iFile) {
            return iFile.endsWith(QStringLiteral("secret.m3u")) ? QStringLiteral("not for you") : QString();
        });
        EXPECT_EQ(TitlesOf(*importer->LoadPlaylist(outer, nullptr)), QStringList({"open", "not for you"}));
    }
    // The check ends with its scope, so the same importer now reads both files.
    EXPECT_EQ(TitlesOf(*importer->LoadPlaylist(outer, nullptr)), QStringList({"open", "secret"}));
}

TEST_F(M3UPlaylistTest, ExtInfFormsWithCuePoints)
{
    const QString song = AudioFile(QStringLiteral("song.mp3"));
    // The SPL form has the artist, title, length and positions between bars. The quotes protect a
    // bar inside the title, and the length may have a decimal comma. The third entry has too few
    // fields and is ignored.
    const TRef<IPlaylist> playlist = Read(
        QStringLiteral("M3U"), QStringLiteral("x.m3u"),
        CRLF({"#EXTINF:SPL:The Artist|\"A | Title\"|187,5|x|1500|2500|180000", song,
              "#EXTINF:201.5,|Pipe Artist|Pipe Title|Gold|3|4|5|1|8000|9|10|500|2000|180000|13|190000", song,
              "#EXTINF:SPL:too|few", song}));
    ASSERT_EQ(playlist->GetCount(), 3);
    const TRef<IPlaylistItem> spl = playlist->GetItem(0);
    EXPECT_EQ(spl->GetArtist(), QStringLiteral("The Artist"));
    EXPECT_EQ(spl->GetTitle(), QStringLiteral("A | Title"));
    EXPECT_EQ(spl->GetDuration(), 187.5);
    // Positions are given in milliseconds and stored in seconds: 1500 gives 1.5.
    EXPECT_EQ(spl->GetCuePosition(ptCueIn), 1.5);
    EXPECT_EQ(spl->GetCuePosition(ptRamp1), 2.5);
    EXPECT_EQ(spl->GetCuePosition(ptFadeOut), 180.0);
    const TRef<IPlaylistItem> pipe = playlist->GetItem(1);
    EXPECT_EQ(pipe->GetDuration(), 201.5);
    EXPECT_EQ(pipe->GetTitle(), QStringLiteral("Pipe Title"));
    EXPECT_EQ(pipe->GetAttributes()->GetValue(QStringLiteral("SPL Category")), QStringLiteral("Gold"));
    EXPECT_EQ(pipe->GetItemType(), pitJingle);
    EXPECT_EQ(pipe->GetCuePosition(ptRamp1), 8.0);
    EXPECT_EQ(pipe->GetCuePosition(ptCueIn), 0.5);
    EXPECT_EQ(pipe->GetCuePosition(ptStartNext), 180.0);
    // The fade-out is derived from two fields: the start of the next item at 180000 plus 2000
    // gives 182 seconds.
    EXPECT_EQ(pipe->GetCuePosition(ptFadeOut), 182.0);
    EXPECT_EQ(pipe->GetCuePosition(ptOutro), 190.0);
    // With the incomplete EXTINF line ignored, the title is again the bare file name.
    EXPECT_EQ(playlist->GetItem(2)->GetTitle(), QStringLiteral("song"));
}

TEST_F(M3UPlaylistTest, DatabaseIDLines)
{
    const TRef<TFakeItemLookup> lookup = MakeRef<TFakeItemLookup>();
    // The lookup knows the ID 42 alone, so 43 stands for an item that has been deleted or never
    // existed.
    lookup->Add(QStringLiteral("42"), fEnvironment.BreaksTitled({"from the database"})->GetItem(0));
    const QString path = fEnvironment.Path(QStringLiteral("id.m3u"));
    WriteTestFile(path, CRLF({"#Kestrova TYPE Jingle", "#Kestrova ID 43", "#Kestrova ID 42",
                              "#Kestrova ID 42 OTHER-DB"}));
    const TRef<IPlaylistImporter> importer = fEnvironment.ImporterOf(QStringLiteral("M3U"));
    // The lookup has to be set before the load, because the ID lines are resolved while the file
    // is being read.
    importer->SetItemLookup(lookup.Get());
    const TRef<IPlaylist> playlist = importer->LoadPlaylist(path, nullptr);
    // The last line names another database and is refused, although the ID 42 itself is known.
    ASSERT_EQ(TitlesOf(*playlist), QStringList({"Item 43 not found", "from the database", "Invalid database"}));
    EXPECT_EQ(playlist->GetItem(0)->GetArtist(), QStringLiteral("Error"));
    // The error dummy leaves the pending type for the next item.
    EXPECT_EQ(playlist->GetItem(1)->GetItemType(), pitJingle);
}

// Another player reads what the plain writer wrote.
TEST_F(M3UPlaylistTest, OurFilesPlayInAnotherPlayer)
{
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    // Without mpv the test is skipped. Where it is installed sox is needed as well, since a
    // program that cannot be started makes execute return a negative value and the assertion below
    // fail.
    if (mpv.isEmpty())
        GTEST_SKIP() << "mpv is not installed";
    const QString wav = fEnvironment.Path(QStringLiteral("tone one.wav"));
    // Makes 0.2 seconds of a 440 Hz tone, short enough for the player to finish well within the
    // time limit. The blank in the file name is intended.
    ASSERT_EQ(QProcess::execute(QStringLiteral("sox"), {"-n", "-r", "8000", "-c", "1", wav, "synth", "0.2", "sine", "440"}), 0);
    const TRef<IPlaylist> playlist = fEnvironment.Factory().CreatePlaylist();
    // The break comes first, so the player meets a directive before the audio file and has to pass
    // over it as a comment.
    playlist->Add(fEnvironment.BreaksTitled({"News"})->GetItem(0).Get());
    playlist->Add(FileItem(wav, QString(), QStringLiteral("Tone"), 0.2).Get());
    const QString list = fEnvironment.Path(QStringLiteral("for mpv.m3u"));
    fEnvironment.ExporterOf(QStringLiteral("ExtM3U"))->SavePlaylist(playlist.Get(), list, nullptr);
    QProcess process;
    // No user settings, sound device or window are involved. The verbose messages are needed
    // because the file name is searched for in the output. QProcess passes arguments without a
    // shell, so the blank in the list's name needs no quoting.
    process.start(mpv, {"--no-config", "--ao=null", "--vo=null", "--msg-level=all=v", "--playlist=" + list});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // The exit code alone does not show that the entry was played, so the file name must also
    // appear in the output.
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("tone one.wav"))) << output.toStdString();
}
