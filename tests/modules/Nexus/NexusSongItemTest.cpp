/*
 * Tests the conversion between the song data of Nexus and playlist items, in both directions. Each
 * test takes a backend from Backend(), fills song data or an item by hand, converts it with
 * SongDataToPlaylistItem or PlaylistItemToSongData, and compares single fields. No mock server is
 * started, as the conversion works on the settings and the data alone. The texts show the rules
 * for file names, times and metadata, and what happens to values that cannot be read.
 */
#include "modules/Nexus/NexusBackend.h"

#include "Playlist/Items/PlaylistItemIntf.h"
#include "Foundation/DurationTools.h"
#include "modules/Nexus/NexusTestSupport.h"

#include <gtest/gtest.h>

namespace {

class NexusSongItemTest : public testing::Test
{
protected:
    // Builds a backend that differs from test to test in its folders and its way of naming files.
    // All settings are made before the backend is created from them.
    TNexusBackend Backend(const QString& iAudioPath, bool iAbsolute, const QString& iCachePath = QString())
    {
        const TRef<TNexusBackendSettings> settings = fEnvironment.Connection(QStringLiteral("http://127.0.0.1:1/"));
        settings->SetAudioPath(iAudioPath);
        settings->SetAbsoluteFilenames(iAbsolute);
        settings->SetCacheAudioPath(iCachePath);
        TCuePositionFormats formats;
        // Only the outro gets a format; the other cue positions are written in the form used when
        // none is set.
        formats[ptOutro] = QStringLiteral("nn:ss.zzz");
        settings->SetCuePositionFormats(formats);
        return TNexusBackend(&fEnvironment.Instance(), settings.Get());
    }

    TNexusTestEnvironment fEnvironment;
};

// Each row is read into an item and written back. "pop/a.mp3" with the folder "/music" becomes
// "/music/pop/a.mp3" and returns as "pop/a.mp3". A folder that already ends in a delimiter must
// not get a second one, and absolute names pass unchanged even when they lie outside the folder.
TEST_F(NexusSongItemTest, FileNamesFollowTheAudioFolder)
{
    const struct
    {
        const char* Name;
        const char* AudioPath;
        bool Absolute;
        // The name in the Nexus field, which is also what has to come out when the item is written
        // back.
        const char* Stored;
        const char* ItemFile;
    } rows[] = {
        {"no audio folder", "", false, "/srv/a.mp3", "/srv/a.mp3"},
        {"relative below the folder", "/music", false, "pop/a.mp3", "/music/pop/a.mp3"},
        {"folder with delimiter", "/music/", false, "a.mp3", "/music/a.mp3"},
        {"absolute names", "/music", true, "/other/a.mp3", "/other/a.mp3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TNexusBackend backend = Backend(QString::fromLatin1(row.AudioPath), row.Absolute);
        TSongData data;
        data.FixedFieldValues[nffFilename] = QString::fromLatin1(row.Stored);
        data.FixedFieldValues[nffDuration] = QStringLiteral("3:05");
        // Starts as true, so that the check below proves the call has set it.
        bool hasMetadata = true;
        const TRef<IPlaylistItem> item = backend.SongDataToPlaylistItem(data, hasMetadata);
        EXPECT_FALSE(hasMetadata);
        const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(item);
        // Fatal on failure, because the file interface is used right after it.
        ASSERT_TRUE(file);
        EXPECT_EQ(file->GetFilename(), QString::fromLatin1(row.ItemFile));
        // "3:05" is 3 * 60 + 5 = 185 seconds.
        EXPECT_DOUBLE_EQ(item->GetDuration(), 185.0);
        // And back: the folder's prefix is taken off again.
        EXPECT_EQ(backend.PlaylistItemToSongData(item.Get()).Fixed(nffFilename), QString::fromLatin1(row.Stored));
    }
}

// A name that does not start with the folder has no prefix to take off, so it is kept whole. An
// item without a file leaves the field empty.
TEST_F(NexusSongItemTest, ANameOutsideTheFolderIsWrittenWhole)
{
    TNexusBackend backend = Backend(QStringLiteral("/music"), false);
    const TRef<IPlaylistItem> item = fEnvironment.Factory().CreateFilePlaylistItem(QStringLiteral("/elsewhere/b.mp3"), {});
    EXPECT_EQ(backend.PlaylistItemToSongData(item.Get()).Fixed(nffFilename), QStringLiteral("/elsewhere/b.mp3"));
    const TRef<IPlaylistItem> dummy = fEnvironment.Factory().CreateDummyPlaylistItem();
    EXPECT_TRUE(backend.PlaylistItemToSongData(dummy.Get()).Fixed(nffFilename).isEmpty());
}

TEST_F(NexusSongItemTest, CacheNameAndTextsComeFromTheSong)
{
    TNexusBackend backend = Backend(QStringLiteral("/music"), false, QStringLiteral("/cache"));
    TSongData data;
    data.FixedFieldValues[nffFilename] = QStringLiteral("pop/a.mp3");
    data.FixedFieldValues[nffArtist] = QStringLiteral("Ann");
    data.FixedFieldValues[nffTitle] = QStringLiteral("Tune");
    data.FixedFieldValues[nffComment] = QStringLiteral("Note");
    data.FixedFieldValues[nffItemType] = QStringLiteral("Jingle");
    data.FixedFieldValues[nffIconFilename] = QStringLiteral("icon.png");
    // An attribute comes as one text, with its name before the equals sign and its value after it.
    data.AttributeValues = {QStringLiteral("Mood=calm")};
    bool hasMetadata = false;
    const TRef<IPlaylistItem> item = backend.SongDataToPlaylistItem(data, hasMetadata);
    // The cache name is the cache folder plus the stored relative name, not the full name below
    // the audio folder.
    EXPECT_EQ(Query<IFilePlaylistItem>(item)->GetCacheFilename(), QStringLiteral("/cache/pop/a.mp3"));
    EXPECT_EQ(item->GetArtist(), QStringLiteral("Ann"));
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Tune"));
    EXPECT_EQ(item->GetComment(), QStringLiteral("Note"));
    EXPECT_EQ(item->GetItemType(), pitJingle);
    EXPECT_EQ(item->GetIconFilename(), QStringLiteral("icon.png"));
    EXPECT_EQ(item->GetAttributes()->GetValue(QStringLiteral("Mood")), QStringLiteral("calm"));

    // An unknown type key keeps the item's type; no file name gives a dummy item.
    data.FixedFieldValues[nffItemType] = QStringLiteral("NoSuchType");
    data.FixedFieldValues[nffFilename].clear();
    const TRef<IPlaylistItem> dummy = backend.SongDataToPlaylistItem(data, hasMetadata);
    EXPECT_TRUE(Supports<IDummyPlaylistItem>(dummy));
    // Compared with a newly made dummy item, so the test does not depend on which type that is.
    EXPECT_EQ(dummy->GetItemType(), fEnvironment.Factory().CreateDummyPlaylistItem()->GetItemType());
}

TEST_F(NexusSongItemTest, MetadataRestoresTheItemAndBrokenMetadataIsLogged)
{
    TNexusBackend backend = Backend(QString(), false);
    const TRef<IPlaylistItem> original = fEnvironment.Factory().CreateFilePlaylistItem(QStringLiteral("/srv/a.mp3"), {});
    original->SetEndType(QStringLiteral("Fade"));
    original->SetCuePosition(ptOutro, 61.25);
    original->SetDuration(200.0);
    TSongData data = backend.PlaylistItemToSongData(original.Get());
    ASSERT_FALSE(data.Fixed(nffMetadata).isEmpty());
    // The end type and all cue positions are emptied, so the outro at 61.25 can only come back
    // from the metadata.
    data.FixedFieldValues[nffEndType].clear();
    data.CuePositionFieldValues.fill(QString());

    bool hasMetadata = false;
    const TRef<IPlaylistItem> restored = backend.SongDataToPlaylistItem(data, hasMetadata);
    EXPECT_TRUE(hasMetadata);
    EXPECT_DOUBLE_EQ(restored->GetCuePosition(ptOutro), 61.25);
    EXPECT_EQ(Query<IFilePlaylistItem>(restored)->GetFilename(), QStringLiteral("/srv/a.mp3"));

    // Text that is not well-formed XML. The conversion must still give an item, built from the
    // plain fields, and report the problem as a warning.
    data.FixedFieldValues[nffMetadata] = QStringLiteral("<broken");
    const TRef<IPlaylistItem> fallback = backend.SongDataToPlaylistItem(data, hasMetadata);
    // The flag is still true from the call before, so this shows that it is reset.
    EXPECT_FALSE(hasMetadata);
    ASSERT_TRUE(fallback);
    const QList<TFakeLogEntry> entries = fEnvironment.Instance().SystemLog().Entries();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.last().Category, lcWarning);
    EXPECT_TRUE(entries.last().Message.startsWith(QStringLiteral("Error restoring metadata: ")));
}

// Reads times in several notations: "0:12" is 12 seconds, and "7,5" with a decimal comma is 7.5.
// Texts that are not times, such as "soon" and "garbage", leave the position at 0 instead of
// failing.
TEST_F(NexusSongItemTest, RampsAndCuePositionsReadAndWrite)
{
    TNexusBackend backend = Backend(QString(), false);
    TSongData data;
    data.FixedFieldValues[nffFilename] = QStringLiteral("/srv/a.mp3");
    data.FixedFieldValues[nffRamp1MMSS] = QStringLiteral("0:12");
    data.FixedFieldValues[nffRamp2Seconds] = QStringLiteral("7,5");
    data.FixedFieldValues[nffRamp3MMSS] = QStringLiteral("soon");
    data.CuePositionFieldValues[ptCueIn] = QStringLiteral("1.5");
    data.CuePositionFieldValues[ptOutro] = QStringLiteral("garbage");
    bool hasMetadata = false;
    const TRef<IPlaylistItem> item = backend.SongDataToPlaylistItem(data, hasMetadata);
    EXPECT_DOUBLE_EQ(item->GetCuePosition(ptRamp1), 12.0);
    EXPECT_DOUBLE_EQ(item->GetCuePosition(ptRamp2), 7.5);
    EXPECT_DOUBLE_EQ(item->GetCuePosition(ptRamp3), 0.0);
    EXPECT_DOUBLE_EQ(item->GetCuePosition(ptCueIn), 1.5);
    EXPECT_DOUBLE_EQ(item->GetCuePosition(ptOutro), 0.0);

    // 3905.4 seconds are written as whole seconds, "3905", and as minutes and seconds: 3905 = 65 *
    // 60 + 5 gives "65:05", with no hours split off.
    item->SetCuePosition(ptRamp1, 3905.4);
    item->SetCuePosition(ptOutro, 61.25);
    const TSongData written = backend.PlaylistItemToSongData(item.Get());
    EXPECT_EQ(written.Fixed(nffRamp1Seconds), QStringLiteral("3905"));
    EXPECT_EQ(written.Fixed(nffRamp1MMSS), QStringLiteral("65:05"));
    // Ramp 3 stands at 0, and such a position is written as an empty field, not as "0".
    EXPECT_TRUE(written.Fixed(nffRamp3Seconds).isEmpty());
    // 61.25 seconds in the format set by Backend(): one minute, one second, 250 milliseconds.
    EXPECT_EQ(written.CuePositionFieldValues[ptOutro], QStringLiteral("01:01.250"));
    // No format is set for this position, so its value is compared and not its text. The fallback
    // of -1 makes unreadable text fail.
    EXPECT_DOUBLE_EQ(ParseTimeValue(written.CuePositionFieldValues[ptCueIn], -1), 1.5);
    EXPECT_EQ(written.Fixed(nffArtistKeywords), written.Fixed(nffArtist));
}

TEST_F(NexusSongItemTest, DurationOfAnHourAndMoreKeepsItsMinutes)
{
    TNexusBackend backend = Backend(QString(), false);
    const TRef<IPlaylistItem> item = fEnvironment.Factory().CreateFilePlaylistItem(QStringLiteral("/srv/long.mp3"), {});
    // 65 * 60 = 3900 seconds. The minutes have to run past 59; dropping the hour would give
    // "05:00".
    item->SetDuration(65 * 60);
    EXPECT_EQ(backend.PlaylistItemToSongData(item.Get()).Fixed(nffDuration), QStringLiteral("65:00"));
}

} // namespace
