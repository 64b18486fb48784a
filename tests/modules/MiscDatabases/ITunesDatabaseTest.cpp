// The iTunes library database on files written by Python's plistlib: paths
// in normalisation form C and substituted, tracks that are no local file
// skipped, duplicate IDs logged, numbers rounded and range-checked, the
// browse tree node by node, the hourly playlist, and a failed read that
// leaves nothing behind. The reader itself on hand-written inputs: what it
// refuses (entities, too many bytes, numbers out of range) and how it
// decodes locations.

#include "modules/MiscDatabases/ITunesDatabase.h"

#include "DB/Support/TestDatabaseTree.h"
#include "Foundation/DateTimeTools.h"
#include "modules/MiscDatabases/MiscDatabasesTestSupport.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace iTunesDatabase;

namespace {

// Six tracks (two no local file, one a duplicate ID), three playlists (one
// a duplicate ID); numbers given as 0.5 steps where integers are expected.
const char* const cLibrary = R"PY({
 'Major Version': 1,
 'Tracks': {
  '1': {'Track ID': 1, 'Name': 'Song A', 'Artist': 'abba', 'Album': 'Gold', 'Genre': 'Pop', 'Disc Number': 1,
        'Track Number': 2, 'Total Time': 185500, 'Location': 'file://localhost/D:/Music/%C3%A9t%C3%A9.mp3'},
  '2': {'Track ID': 2, 'Name': 'Song B', 'Artist': 'ABBA', 'Album': 'Gold', 'Genre': 'Pop', 'Track Number': 1,
        'Total Time': 61000, 'Location': 'file:///Volumes/Music/' + unicodedata.normalize('NFD', 'été') + '.mp3'},
  '3': {'Track ID': 3, 'Name': 'Stream', 'Location': 'http://radio.example/live'},
  '4': {'Track ID': 4, 'Name': 'Nowhere'},
  '5': {'Track ID': 1, 'Name': 'Again', 'Location': 'file:///again.mp3'},
  '6': {'Track ID': 6.5, 'Name': 'Zero', 'Artist': 'Pink Floyd', 'Album': 'Wall', 'Genre': 'Rock',
        'Disc Number': 0.5, 'Track Number': 0, 'Total Time': 1999.9, 'Location': 'file:///volumes/music/z.mp3'},
  '7': {'Track ID': 7, 'Name': '日本', 'Artist': 'Pink Floyd', 'Album': 'Wall', 'Genre': 'Rock', 'Track Number': 2.5,
        'Location': 'file:///Music/日本.mp3'}},
 'Playlists': [
  {'Playlist ID': 10, 'Name': 'Kestrova-2017-01-02-14',
   'Playlist Items': [{'Track ID': 2}, {'Track ID': 3}, {'Track ID': 2}, {'Track ID': 99}, {'Track ID': 1}]},
  {'Playlist ID': 10, 'Name': 'Shadowed'},
  {'Playlist ID': 11, 'Name': 'Empty'}]
})PY";

// Gives each test its own environment, log, temporary folder and library file, so neither tracks
// nor warnings carry over. Tests that need a loaded library go through Connected(); those about
// failed reads or settings make the database themselves.
class ITunesDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps gtest from running the test body, so no test works
        // without a folder.
        ASSERT_TRUE(fFolder.isValid());
        fFile = fFolder.filePath(QStringLiteral("iTunes Music Library.xml"));
    }

    // iLibrary is a Python expression, which WritePlist() turns into a property list at fFile. The
    // settings come before SetActiveSync(), because that call reads the file and throws if the
    // read fails.
    TRef<TiTunesDatabase> Connected(const QString& iLibrary)
    {
        WritePlist(fFile, iLibrary);
        const TRef<TiTunesDatabase> database = MakeInstanceObject<TiTunesDatabase>(&fEnvironment.Instance());
        database->SetFilename(fFile);
        database->SetSubstPathFrom(QStringLiteral("/Volumes/Music"));
        database->SetSubstPathTo(QStringLiteral("M:/Audio"));
        database->SetActiveSync();
        return database;
    }

    // The messages of the warnings alone, in the order they were logged.
    QStringList Warnings()
    {
        QStringList result;
        for (const TFakeLogEntry& entry : fEnvironment.Instance().SystemLog().Entries())
            if (entry.Category == lcWarning)
                result.append(entry.Message);
        return result;
    }

    TMiscDatabasesEnvironment fEnvironment;
    // QTemporaryDir removes the folder and the library in it when the fixture is destroyed.
    QTemporaryDir fFolder;
    QString fFile;
};

// Sorted, so that callers need not know the order in which a search returns its items. The sort
// goes by character code: "/" comes before "D", and "D" before "M".
QStringList Filenames(IPlaylist* iPlaylist)
{
    QStringList result;
    for (int i = 0; i < iPlaylist->GetCount(); ++i)
        result.append(FileOf(iPlaylist->GetItem(i).Get()));
    result.sort();
    return result;
}

} // namespace

TEST_F(ITunesDatabaseTest, TracksArePathsInFormCSubstitutedAndOnlyLocalFiles)
{
    const TRef<TiTunesDatabase> database = Connected(QString::fromUtf8(cLibrary));
    ASSERT_EQ(database->GetState(), dsConnected);
    // The ID contains the path of the library file, so two databases on different files differ.
    EXPECT_EQ(database->GetUniqueID(), QStringLiteral("iTunes:") + fFile);
    EXPECT_EQ(database->GetCaption(), QStringLiteral("iTunes"));
    EXPECT_TRUE(database->GetCapabilities().IsEmpty());

    // The stream, the track without a location and the duplicate are not there;
    // an unencoded non-Latin-1 name keeps its characters.
    const TRef<IPlaylist> all = database->SearchItems(QString());
    // Tracks 7, 6, 1 and 2 in this order. Track 2 was written in decomposed form and comes out
    // composed, with its /Volumes/Music replaced by M:/Audio. Track 6 keeps its path, because
    // /volumes/music differs from the prefix in case.
    EXPECT_EQ(Filenames(all.Get()), (QStringList{QStringLiteral("/Music/日本.mp3"), QStringLiteral("/volumes/music/z.mp3"),
                                                 QString::fromUtf8("D:/Music/\xc3\xa9t\xc3\xa9.mp3"),
                                                 QString::fromUtf8("M:/Audio/\xc3\xa9t\xc3\xa9.mp3")}));
    EXPECT_EQ(Warnings(), (QStringList{QStringLiteral("iTunes: duplicate track ID: 1"),
                                       QStringLiteral("iTunes: duplicate playlist ID: 10")}));
    // Case is ignored: one track has the artist "abba", the other "ABBA". The next search finds a
    // track by its title.
    EXPECT_EQ(database->SearchItems(QStringLiteral("ABBA"))->GetCount(), 2);
    EXPECT_EQ(database->SearchItems(QStringLiteral("song b"))->GetCount(), 1);

    // 6.5 is the track 6 (halves to even), its time truncated to whole milliseconds.
    const TRef<IPlaylistItem> zero = database->CreatePlaylistItem(QStringLiteral("6"));
    EXPECT_EQ(zero->GetTitle(), QStringLiteral("Zero"));
    EXPECT_EQ(zero->GetArtist(), QStringLiteral("Pink Floyd"));
    // The library counts milliseconds, the item seconds: 1999.9 becomes 1999 and then 1.999.
    // Rounding would have given 2.
    EXPECT_DOUBLE_EQ(zero->GetDuration(), 1.999);
    EXPECT_EQ(zero->GetDatabase(), database->GetUniqueID());
    EXPECT_EQ(zero->GetDatabaseID(), QStringLiteral("6"));
    // Text that is no number is a conversion error. The number 3 converts, but that track is a
    // stream and was not kept, so it throws as well.
    EXPECT_THROW(database->CreatePlaylistItem(QStringLiteral("six")), EConvertError);
    EXPECT_THROW(database->CreatePlaylistItem(QStringLiteral("3")), Exception);
    // Null although the file belongs to track 6: this database answers no reverse lookups. Saving
    // items and running SQL are refused with an exception, in line with the empty capabilities.
    EXPECT_EQ(database->ReverseLookup(QStringLiteral("/volumes/music/z.mp3")).Get(), nullptr);
    EXPECT_THROW(database->SavePlaylistItem(zero.Get()), Exception);
    EXPECT_THROW(database->ExecuteSQL(QStringLiteral("DELETE")), Exception);
}

TEST_F(ITunesDatabaseTest, TheHourlyPlaylistIsTheLibraryPlaylistOfThePattern)
{
    const TRef<TiTunesDatabase> database = Connected(QString::fromUtf8(cLibrary));
    // Entries read title|artist|seconds. The playlist holds the IDs 2, 3, 2, 99 and 1; 3 is the
    // stream and 99 is no track, which leaves 2, 2 and 1.
    const struct
    {
        int Hour;
        int Minute;
        QStringList Entries;
    } cases[] = {
        // The missing and skipped tracks are dropped, the repeated one kept.
        {14, 0, {"Song B|ABBA|61", "Song B|ABBA|61", "Song A|abba|185.5"}},
        {14, 30, {"Song B|ABBA|61", "Song B|ABBA|61", "Song A|abba|185.5"}},
        {15, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Hour * 100 + c.Minute);
        // The pattern goes down to the hour, so 14:00 and 14:30 both give Kestrova-2017-01-02-14.
        // For 15:00 there is no such playlist, and the result is an empty list, not an error.
        const TDateTime slot = TDateTime::Encode({2017, 1, 2, c.Hour, c.Minute, 0, 0});
        EXPECT_EQ(Entries(database->GetPlaylist(slot, 3).Get()), c.Entries);
    }
    fEnvironment.Instance().SetNow(TDateTime::Encode({2017, 1, 2, 14, 30, 0, 0}));
    // At 14:30 the current slot is hour 14 with its three entries, and the next one is hour 15
    // with none.
    EXPECT_EQ(database->GetCurrentPlaylist(0)->GetCount(), 3);
    EXPECT_EQ(database->GetNextPlaylist(0)->GetCount(), 0);
}

TEST_F(ITunesDatabaseTest, TheBrowseTreeNodeByNode)
{
    const TRef<TiTunesDatabase> database = Connected(QString::fromUtf8(cLibrary));
    TFakeTree tree;
    // Opens a node and returns what that added, as "type:caption|data|seconds", with "+" where
    // children are expected. New nodes go to the end of tree.Nodes, so those from the old size on
    // are the new ones.
    const auto open = [&](quint32 iNode) {
        const quint32 before = quint32(tree.Nodes.size());
        TDatabaseNodeData data;
        // Node 0 is the root and has no data of its own; it is opened with default data.
        if (iNode)
            data = tree.GetDataOfNode(iNode);
        database->FillDatabaseTree(&tree, iNode, data);
        QStringList added;
        for (quint32 i = before; i < tree.Nodes.size(); ++i) {
            const TDatabaseNodeData& node = tree.Nodes[i].Data;
            added.append(QStringLiteral("%1:%2|%3|%4%5")
                             .arg(node.NodeType)
                             .arg(node.Caption, node.Data)
                             .arg(node.Duration)
                             .arg(node.ExpectChildren ? QStringLiteral("+") : QString()));
        }
        return added;
    };
    // Looks up a child by caption, so the parent must have been opened before. Find() gives 0 for
    // no match. EXPECT is used because gtest's ASSERT macros cannot leave a function that returns
    // a value.
    const auto child = [&](quint32 iParent, const char* iCaption) {
        const quint32 node = tree.Find(iParent, QString::fromUtf8(iCaption));
        EXPECT_NE(node, 0u) << iCaption;
        return node;
    };
    EXPECT_EQ(open(0), (QStringList{"2:Playlists||0+", "129:Artists||0+", "131:Albums||0+", "133:Songs||0+",
                                    "136:Genres||0+"}));
    // Playlists carry their ID as data. "Shadowed" is not listed, because its ID 10 was already
    // taken by the first playlist.
    EXPECT_EQ(open(child(0, "Playlists")), (QStringList{"3:Kestrova-2017-01-02-14|10|0+", "3:Empty|11|0+"}));
    // Inside a playlist the caption is "artist - title", in playlist order, and the repeated track
    // gets two nodes.
    EXPECT_EQ(open(child(child(0, "Playlists"), "Kestrova-2017-01-02-14")),
              (QStringList{"1:ABBA - Song B|2|61", "1:ABBA - Song B|2|61", "1:abba - Song A|1|185.5"}));

    // abba and ABBA are one artist, shown as met first; it lists only its own form.
    const quint32 artists = child(0, "Artists");
    // The type decides what opening a node lists, not its place in the tree: this "All" has type
    // 133, the same as "Songs" under the root.
    EXPECT_EQ(open(artists), (QStringList{"133:All||0+", "130:abba|abba|0+", "130:Pink Floyd|Pink Floyd|0+"}));
    EXPECT_EQ(open(child(artists, "abba")), (QStringList{"134:All|abba|0+", "135:Gold|abba,Gold|0+"}));
    EXPECT_EQ(open(child(child(artists, "abba"), "All")), (QStringList{"1:Song A|1|185.5"}));
    // Within an album the track number leads the caption; under the artist's "All" above it is the
    // title alone.
    EXPECT_EQ(open(child(child(artists, "abba"), "Gold")), (QStringList{"1:2 - Song A|1|185.5"}));

    // By track number: disc, then number; number 0 is the name alone.
    const quint32 albums = child(0, "Albums");
    EXPECT_EQ(open(albums), (QStringList{"133:All||0+", "132:Gold|Gold|0+", "132:Wall|Wall|0+"}));
    // Song B comes first with track number 1, although its ID is the higher one.
    EXPECT_EQ(open(child(albums, "Gold")), (QStringList{"1:1 - Song B|2|61", "1:2 - Song A|1|185.5"}));
    // Halves round to even here too: disc 0.5 becomes 0 and track number 2.5 becomes 2, not 3.
    // Track 7 has no total time, which shows as 0.
    EXPECT_EQ(open(child(albums, "Wall")), (QStringList{"1:Zero|6|1.999", "1:2 - 日本|7|0"}));
    EXPECT_EQ(open(child(0, "Songs")),
              (QStringList{"1:Song A|1|185.5", "1:Song B|2|61", "1:Zero|6|1.999", "1:日本|7|0"}));

    // Genres: "All" lists every artist; values with blanks are quoted in the node data.
    const quint32 genres = child(0, "Genres");
    EXPECT_EQ(open(genres), (QStringList{"129:All||0+", "137:Pop|Pop|0+", "137:Rock|Rock|0+"}));
    EXPECT_EQ(open(child(genres, "All")),
              (QStringList{"133:All||0+", "130:abba|abba|0+", "130:Pink Floyd|Pink Floyd|0+"}));
    const quint32 rock = child(genres, "Rock");
    // The data of a node carries the values chosen on the way down, genre first and then artist,
    // so a node can be opened from its own data.
    EXPECT_EQ(open(rock), (QStringList{"138:All|Rock|0+", "139:Pink Floyd|Rock,\"Pink Floyd\"|0+"}));
    EXPECT_EQ(open(child(rock, "All")), (QStringList{"142:All|Rock|0+", "143:Wall|Rock,Wall|0+"}));
    // Across all artists and albums of the genre the captions are titles only; the album node next
    // to it puts the number in front.
    EXPECT_EQ(open(child(child(rock, "All"), "All")), (QStringList{"1:Zero|6|1.999", "1:日本|7|0"}));
    EXPECT_EQ(open(child(child(rock, "All"), "Wall")), (QStringList{"1:Zero|6|1.999", "1:2 - 日本|7|0"}));
    const quint32 floyd = child(rock, "Pink Floyd");
    EXPECT_EQ(open(floyd), (QStringList{"141:All|Rock,\"Pink Floyd\"|0+", "140:Wall|Rock,\"Pink Floyd\",Wall|0+"}));
    // Unlike the "All" of a genre or of an artist outside a genre, this one captions its tracks
    // with their numbers.
    EXPECT_EQ(open(child(floyd, "All")), (QStringList{"1:Zero|6|1.999", "1:2 - 日本|7|0"}));
    EXPECT_EQ(open(child(floyd, "Wall")), (QStringList{"1:Zero|6|1.999", "1:2 - 日本|7|0"}));
    // Tracks are leaves: opening one adds nothing.
    EXPECT_TRUE(open(child(child(floyd, "All"), "Zero")).isEmpty());

    // Data that does not split into the right number of values gives nothing.
    TDatabaseNodeData broken;
    // This type needs three values, genre, artist and album, but "Rock,Wall" splits into two. The
    // node count must then stay the same.
    broken.NodeType = TiTunesDatabase::ntGenreArtistAlbum;
    broken.Data = QStringLiteral("Rock,Wall");
    const size_t before = tree.Nodes.size();
    database->FillDatabaseTree(&tree, 1, broken);
    EXPECT_EQ(tree.Nodes.size(), before);
}

TEST(ITunesNodeValuesTest, ValuesSurviveJoiningAndSplitting)
{
    // Chosen to break a plain join with commas: a comma and quotes inside values, a tab, and an
    // empty last value, which must come back as a third entry and not vanish.
    const QStringList cases[] = {{"Rock", "Pink Floyd"}, {"a,b", "say \"hi\"", ""}, {"tab\there", "x"}};
    for (const QStringList& values : cases)
        EXPECT_EQ(TiTunesDatabase::SplitNodeValues(TiTunesDatabase::JoinNodeValues(values)), values);
    // Only the value with a blank is put in quotes.
    EXPECT_EQ(TiTunesDatabase::JoinNodeValues({"Rock", "Pink Floyd"}), QStringLiteral("Rock,\"Pink Floyd\""));
}

// A read that fails keeps nothing: the next read sees only the new file,
// with no stale tracks reported as duplicates.
TEST_F(ITunesDatabaseTest, AFailedReadLeavesNoStaleTracks)
{
    // 2**40 is 1099511627776, far too large for a track ID. It stands behind two good tracks, so
    // the reader already holds something when it fails.
    const QString first = QStringLiteral("{'Tracks': {'1': {'Track ID': 1, 'Name': 'One', 'Location': 'file:///1.mp3'},"
                                         " '2': {'Track ID': 2, 'Name': 'Two', 'Location': 'file:///2.mp3'},"
                                         " '3': {'Track ID': 2**40, 'Name': 'Far', 'Location': 'file:///3.mp3'}}}");
    WritePlist(fFile, first);
    const TRef<TiTunesDatabase> database = MakeInstanceObject<TiTunesDatabase>(&fEnvironment.Instance());
    database->SetFilename(fFile);
    // The error is thrown to the caller and also kept in the database, with the key that caused it
    // in the text.
    EXPECT_THROW(database->SetActiveSync(), EITunesLibraryError);
    EXPECT_TRUE(database->GetErrorMessage().contains(QStringLiteral("Track ID"))) << database->GetErrorMessage().toStdString();

    // Track 1 is in both files, so anything left over from the failed read would be reported as a
    // duplicate.
    WritePlist(fFile, QStringLiteral("{'Tracks': {'1': {'Track ID': 1, 'Name': 'One', 'Location': 'file:///1.mp3'}}}"));
    // The same object can be activated again right after a failure.
    database->SetActiveSync();
    EXPECT_EQ(Entries(database->SearchItems(QString()).Get()), QStringList{QStringLiteral("One||0")});
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join(u'\n').toStdString();

    // Turned off, the tables are empty and every operation says so.
    database->SetActive(false);
    try {
        database->SearchItems(QString());
        // Reached only if the search does not throw. The try block is there because the message is
        // checked too, which EXPECT_THROW cannot do.
        ADD_FAILURE() << "searched while disconnected";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Not connected."));
    }
}

TEST_F(ITunesDatabaseTest, SettingsAreStoredUnderTheirKeys)
{
    const TRef<TiTunesDatabase> database = MakeInstanceObject<TiTunesDatabase>(&fEnvironment.Instance());
    // The default, read before the setter below replaces it.
    EXPECT_EQ(database->GetPlaylistPattern(), QStringLiteral("Kestrova-%Y-%M-%D-%h"));
    database->SetFilename(QStringLiteral("/srv/lib.xml"));
    database->SetSubstPathFrom(QStringLiteral("/Volumes/Music"));
    database->SetSubstPathTo(QStringLiteral("M:/Audio"));
    database->SetPlaylistPattern(QStringLiteral("Hour %h"));
    const TRef<IConfigValues> config = database->GetConfig();
    // A fresh object, so the values checked below can only have come through the configuration.
    // Neither database is connected for this.
    const TRef<TiTunesDatabase> copy = MakeInstanceObject<TiTunesDatabase>(&fEnvironment.Instance());
    copy->SetConfig(config.Get());
    EXPECT_EQ(copy->GetFilename(), QStringLiteral("/srv/lib.xml"));
    EXPECT_EQ(copy->GetSubstPathFrom(), QStringLiteral("/Volumes/Music"));
    EXPECT_EQ(copy->GetSubstPathTo(), QStringLiteral("M:/Audio"));
    EXPECT_EQ(copy->GetPlaylistPattern(), QStringLiteral("Hour %h"));
}

TEST(ITunesLocationTest, LocationsDecodeToLocalPaths)
{
    // An empty Path means that the location is no local file. The scheme is compared with case, so
    // "FILE:" does not count. %C3%A9 are the UTF-8 bytes of one letter, and an e with a combining
    // accent is composed to the same letter. %uD83D%uDE00 is a surrogate pair and gives one
    // character. "+" stays a plus, and "%zz" is left alone because it is no hex number.
    const struct
    {
        const char* Location;
        const char* Path;
    } cases[] = {
        {"file://localhost/D:/Music/%C3%A9t%C3%A9.mp3", "D:/Music/\xc3\xa9t\xc3\xa9.mp3"},
        {"file:///Users/x/e\xcc\x81.mp3", "/Users/x/\xc3\xa9.mp3"},
        // Characters that are not encoded keep all their bytes.
        {"file:///Music/\xe6\x97\xa5\xe6\x9c\xac.mp3", "/Music/\xe6\x97\xa5\xe6\x9c\xac.mp3"},
        {"file:///a%u00e9%uD83D%uDE00+b.mp3", "/a\xc3\xa9\xf0\x9f\x98\x80+b.mp3"},
        // Bytes that are no UTF-8, and a lone surrogate, become U+FFFD.
        {"file:///bad%FF%uD83D.mp3", "/bad\xef\xbf\xbd\xef\xbf\xbd.mp3"},
        {"file:///50%zz.mp3", "/50%zz.mp3"},
        {"http://radio.example/live", ""},
        {"FILE:///upper.mp3", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Location);
        EXPECT_EQ(LocationToPath(QString::fromUtf8(c.Location), QString(), QString()), QString::fromUtf8(c.Path));
    }
    // Only the prefix is exchanged and the rest of the path stays. The same path in lower case,
    // below, does not match and is returned as it is.
    EXPECT_EQ(LocationToPath(u"file:///Volumes/Music/a.mp3", QStringLiteral("/Volumes/Music"), QStringLiteral("M:/Audio")),
              QStringLiteral("M:/Audio/a.mp3"));
    EXPECT_EQ(LocationToPath(u"file:///volumes/music/a.mp3", QStringLiteral("/Volumes/Music"), QStringLiteral("M:/Audio")),
              QStringLiteral("/volumes/music/a.mp3"));
}

TEST(ITunesLibraryReaderTest, WhatTheReaderRefuses)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Wraps one track value in an otherwise valid library, so a refusal can only come from that
    // value.
    const auto tracks = [&](const QByteArray& iTrack) {
        return head + "<plist version=\"1.0\"><dict><key>Tracks</key><dict><key>1</key>" + iTrack + "</dict></dict></plist>";
    };
    // %1 is the place of the track ID; the rows fill it in with arg() or replace the whole integer
    // element.
    const QByteArray track = "<dict><key>Track ID</key><integer>%1</integer><key>Location</key>"
                             "<string>file:///a.mp3</string></dict>";
    // Message is a part of the expected error text. Both entity rows are refused for the
    // declaration alone, as their content uses no entity. 2147483648 is one more than a signed
    // 32-bit integer can hold, "inf" is a real without a finite value, and 100 nested arrays go
    // beyond the depth the reader accepts.
    const struct
    {
        const char* Name;
        QByteArray Input;
        const char* Message;
    } cases[] = {
        {"no plist", head + "<dict/>", "Not a property list file"},
        {"empty plist", head + "<plist version=\"1.0\"></plist>", "Property list is empty"},
        {"entity", head + "<!DOCTYPE plist [<!ENTITY big \"aaaa\">]><plist><dict/></plist>", "declares entities"},
        {"external entity", head + "<!DOCTYPE plist [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><plist><dict/></plist>",
         "declares entities"},
        {"not well-formed", head + "<plist><dict><key>Tracks</key>", "cannot be read"},
        {"track no dict", tracks("<string>x</string>"), "no dictionary"},
        {"id too large", tracks(QString::fromLatin1(track).arg(QStringLiteral("2147483648")).toUtf8()), "Track ID"},
        {"id not finite", tracks(QByteArray(track).replace("<integer>%1</integer>", "<real>inf</real>")), "Track ID"},
        {"not a number", tracks(QString::fromLatin1(track).arg(QStringLiteral("12abc")).toUtf8()), "Not a number"},
        {"deep", head + "<plist>" + QByteArray("<array>").repeated(100) + QByteArray("</array>").repeated(100) + "</plist>",
         "nested too deeply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // QBuffer takes a pointer to a QByteArray it may change, and the row is const, so it works
        // on a copy.
        QByteArray input = c.Input;
        QBuffer buffer(&input);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        try {
            ReadLibrary(buffer, {});
            // Reached only when the reader accepts the input. An exception of another type is not
            // caught below and fails the test as well.
            ADD_FAILURE() << "read";
        } catch (const EITunesLibraryError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.Message))) << e.Message().toStdString();
        }
    }

    // The byte limit holds for a stream that is longer than it says, and for files.
    QByteArray input = tracks(QString::fromLatin1(track).arg(1).toUtf8());
    QBuffer buffer(&input);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TReadOptions options;
    // The limit is inclusive: one byte less than the input is refused, exactly its size is read.
    options.MaxBytes = input.size() - 1;
    EXPECT_THROW(ReadLibrary(buffer, options), EITunesLibraryError);
    // The refused read may have moved the position, so the second one starts again from the
    // beginning.
    buffer.seek(0);
    options.MaxBytes = input.size();
    EXPECT_EQ(ReadLibrary(buffer, options).Tracks.size(), 1u);
}
