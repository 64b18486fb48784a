/*
 * Loads small hand-written XML shows by class ID and checks the playlists that come out: order and
 * titles of the items, file names, item types, and times converted to seconds. Each test first
 * writes its text with Write, then passes the file name to Load with -1 for both number arguments.
 * Items are checked by index, so the expected order in the title lists also fixes which element
 * the later lines look at. Files with a foreign root tag go through Error, which turns the
 * exception into a string to compare.
 */
#include "Playlist/Importers/SchedulerXMLImporters.h"

#include "Foundation/StringsAdapter.h"
#include "Playlist/SchedulerImportTestSupport.h"

#include <QFileInfo>

// Adds Error to the base fixture, which supplies Load, Write, Titles and FilenameOf.
class SchedulerXMLImportersTest : public TSchedulerImportTest
{
protected:
    SchedulerXMLImportersTest() : TSchedulerImportTest(AddTestContainers) {}

    // Returns the message of the Exception that the load throws. A load that succeeds gives an
    // empty string, so comparing the result with a message also fails when no error came.
    QString Error(const QString& iClassID, const QString& iFile)
    {
        try {
            Load(iClassID, iFile, -1, -1);
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
};

TEST_F(SchedulerXMLImportersTest, DigASShowsInBothFormsAndTheirTimings)
{
    // The upper-case form has flat ITEM elements. The first has a file and STARTTYPE 0 and must
    // come out linked; the second has no AUDIO part and must become a container item.
    const QString upper = Write(QStringLiteral("upper.xml"),
                                "<SHOW><ITEM><TITLE>One</TITLE><AUTHOR>A</AUTHOR><AUDIO><FILENAME>/a/one.mp3</FILENAME>"
                                "</AUDIO><FLAGS><STARTTYPE>0</STARTTYPE></FLAGS></ITEM>"
                                "<ITEM><TITLE>Empty</TITLE></ITEM></SHOW>");
    const TRef<IPlaylist> show = Load(QStringLiteral("DigASImport"), upper, -1, -1);
    EXPECT_EQ(Titles(show.Get()), QStringList({"One", "Empty"}));
    EXPECT_EQ(FilenameOf(show->GetItem(0).Get()), QStringLiteral("/a/one.mp3"));
    EXPECT_TRUE(show->GetItem(0)->GetOptions().Contains(pioLinked));
    EXPECT_TRUE(Supports<IContainerPlaylistItem>(show->GetItem(1)));

    const QByteArray element =
        "<Element><Title>Song</Title><Class>Music</Class><Info>note</Info><File_Filename0>C:\\x\\Song.WAV"
        "</File_Filename0><Music_Performer>Band</Music_Performer><Music_Label>Lbl</Music_Label><Music_Empty/>"
        "<Time_Duration>180000</Time_Duration><Fade_MarkOut>0</Fade_MarkOut><Fade_MarkIn>1000</Fade_MarkIn>"
        "<Fade_FadeIn>500</Fade_FadeIn><Fade_FadeOut>3000</Fade_FadeOut><Fade_LinkOut>5000</Fade_LinkOut>"
        "<Fade_Intro>12000</Fade_Intro></Element>";
    // The Pool part stands before the Track part here, yet the items of Track are expected first.
    // Groups are not nested: each gives an item of its own, followed by its elements, so Hour,
    // Song, Pool and Talk have the indexes 0 to 3.
    const QString groups =
        Write(QStringLiteral("show.xml"), "<Show><Pool><Group><Title>Pool</Title><Element><Title>Talk</Title>"
                                          "<Class>Other</Class><Time_Duration>60000</Time_Duration></Element>"
                                          "</Group></Pool><Track><Group><Title>Hour</Title>" +
                                              element + "</Group></Track></Show>");
    const TRef<IPlaylist> day = Load(QStringLiteral("DigASImport"), groups, -1, -1);
    EXPECT_EQ(Titles(day.Get()), QStringList({"Hour", "Song", "Pool", "Talk"}));
    const TRef<IPlaylistItem> song = day->GetItem(1);
    EXPECT_EQ(FilenameOf(song.Get()), QStringLiteral("C:\\x\\Song.WAV"));
    EXPECT_EQ(song->GetArtist(), QStringLiteral("Band"));
    EXPECT_EQ(song->GetComment(), QStringLiteral("note"));
    EXPECT_EQ(song->GetItemType(), pitMusic);
    // Times in the file are milliseconds: 180000 becomes 180.0 seconds.
    EXPECT_DOUBLE_EQ(song->GetDuration(), 180.0);
    EXPECT_DOUBLE_EQ(song->GetCuePosition(ptCueIn), 1.0);
    // The fade-in counts from the cue-in: 1000 + 500 gives 1.5 seconds.
    EXPECT_DOUBLE_EQ(song->GetCuePosition(ptFadeIn), 1.5);
    // Without a cue-out the fades count back from the duration.
    EXPECT_DOUBLE_EQ(song->GetCuePosition(ptFadeOut), 177.0);
    // Fade_MarkOut is 0, which counts as no cue-out, so the link point is 180 - 5 = 175 seconds.
    EXPECT_DOUBLE_EQ(song->GetCuePosition(ptStartNext), 175.0);
    // The intro is taken as it stands; it is not shifted by the cue-in, which would give 13.
    EXPECT_DOUBLE_EQ(song->GetCuePosition(ptRamp1), 12.0);
    const TRef<IStrings> attributes = song->GetAttributes();
    // Music_ fields without a property of their own become attributes with the prefix cut off.
    // Music_Empty has no text and so leaves no entry.
    EXPECT_EQ(attributes->GetValue(QStringLiteral("Label")), QStringLiteral("Lbl"));
    EXPECT_EQ(attributes->IndexOfName(QStringLiteral("Empty")), -1);
    // Talk has no File_Filename0, so it is no file item but keeps its duration. Its class Other
    // maps to the unknown type.
    EXPECT_FALSE(Supports<IFilePlaylistItem>(day->GetItem(3)));
    EXPECT_DOUBLE_EQ(day->GetItem(3)->GetDuration(), 60.0);
    EXPECT_EQ(day->GetItem(3)->GetItemType(), pitUnknown);

    // The SR variant names the file after performer and title, next to the show.
    const TRef<IPlaylist> portable = Load(QStringLiteral("DigASImportPortale"), groups, -1, -1);
    // The file name in the element, C:\x\Song.WAV, is not used here; the folder is that of the
    // show file.
    EXPECT_EQ(FilenameOf(portable->GetItem(1).Get()),
              QFileInfo(groups).absolutePath() + QStringLiteral("/Band-Song.wav"));

    EXPECT_EQ(Error(QStringLiteral("DigASImport"), Write(QStringLiteral("p.xml"), "<Playlist/>")),
              QStringLiteral("Not a valid DigAS Show file. Invalid start tag \"Playlist\""));
}

TEST_F(SchedulerXMLImportersTest, DaccordNASParentsBecomeContainersOfLaterElements)
{
    // Element 9 names parent 1 before element 1 has been read, so it stays at the top level.
    // Element 2 comes after its parent and moves into it.
    const QString file = Write(
        QStringLiteral("day.nas"),
        "<OnAirTransmission>"
        "<OAElement Id=\"9\"><Title>Early child</Title><ParentElementId>1</ParentElementId></OAElement>"
        "<OAElement Id=\"1\"><Title>Block</Title><Duration>5:00</Duration><ElementType>Story</ElementType></OAElement>"
        "<OAElement Id=\"2\"><ParentElementId>1</ParentElementId><ElementType>Jingle</ElementType><MediaItem>"
        "<FileLocation>/m/two.mp3</FileLocation><Title>Two</Title><Author>Writer</Author><Duration>3:20.500</Duration>"
        "<MarkerSet><MarkIn>0:01</MarkIn><CrossOut>3:10</CrossOut></MarkerSet></MediaItem></OAElement>"
        "<OAElement Id=\"3\"><Title>Loose</Title></OAElement>"
        "</OnAirTransmission>");
    const TRef<IPlaylist> day = Load(QStringLiteral("DaccordNAS"), file, -1, -1);
    EXPECT_EQ(Titles(day.Get()), QStringList({"Early child", "Block", "Loose"}));
    const TRef<IContainerPlaylistItem> block = QueryForced<IContainerPlaylistItem>(day->GetItem(1));
    // Story maps to news, and the duration 5:00 is read as minutes and seconds, 300 in all.
    EXPECT_EQ(block->GetItemType(), pitNews);
    EXPECT_DOUBLE_EQ(block->GetDuration(), 300.0);
    ASSERT_EQ(block->GetPlaylist()->GetCount(), 1);
    // Element 2 has only its parent and type outside MediaItem; file, author, duration and markers
    // come from inside it. 3:20.500 is 200.5 seconds, and CrossOut 3:10 becomes the start of the
    // next item at 190.
    const TRef<IPlaylistItem> two = block->GetPlaylist()->GetItem(0);
    EXPECT_EQ(FilenameOf(two.Get()), QStringLiteral("/m/two.mp3"));
    EXPECT_EQ(two->GetArtist(), QStringLiteral("Writer"));
    EXPECT_EQ(two->GetItemType(), pitJingle);
    EXPECT_DOUBLE_EQ(two->GetDuration(), 200.5);
    EXPECT_DOUBLE_EQ(two->GetCuePosition(ptCueIn), 1.0);
    EXPECT_DOUBLE_EQ(two->GetCuePosition(ptStartNext), 190.0);
    // Loose is nobody's parent and so stays an ordinary item; Block became a container because a
    // later element named it.
    EXPECT_FALSE(Supports<IContainerPlaylistItem>(day->GetItem(2)));

    EXPECT_EQ(Error(QStringLiteral("DaccordNAS"), Write(QStringLiteral("x.nas"), "<Show/>")),
              QStringLiteral("Not a valid d'accord NAS file. Invalid start tag \"Show\""));
}
