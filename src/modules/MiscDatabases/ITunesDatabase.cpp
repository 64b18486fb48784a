/*
 * Answers browsing, searching and playlist requests from the tables in fLibrary, which DoConnect
 * fills and DoCloseConnection empties. Playlist items are made on request by TrackItem and carry
 * the database's unique ID and the track ID, from which DoCreatePlaylistItem can make the item
 * again. The browse tree is produced one level per call: a node's type and data string say which
 * tracks its children are drawn from, so no state is kept between calls. Data made of several
 * values goes through JoinNodeValues and comes back through SplitNodeValues.
 */
#include "modules/MiscDatabases/ITunesDatabase.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <map>

using iTunesDatabase::TPlaylist;
using iTunesDatabase::TTrack;

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Sorted ascending under the user locale's case-insensitive comparison;
// values equal under it are listed once, in the form met first.
class TDistinctValues
{
public:
    TDistinctValues()
        : fValues(TLess{std::make_shared<QCollator>(QLocale())})
    {
    }
    void Add(const QString& iValue)
    {
        // Tracks without a value make no folder; they are reached through the "All" folders.
        // emplace leaves an existing key alone, which keeps the first spelling: "ABBA" followed by
        // "Abba" lists "ABBA".
        if (!iValue.isEmpty())
            fValues.emplace(iValue, 0);
    }
    QStringList Values() const
    {
        QStringList result;
        result.reserve(qsizetype(fValues.size()));
        for (const auto& entry : fValues)
            result.append(entry.first);
        return result;
    }

private:
    struct TLess
    {
        // The map stores its own copy of the comparator; the shared pointer lets the copies use
        // one collator.
        std::shared_ptr<QCollator> Collator;
        explicit TLess(std::shared_ptr<QCollator> iCollator)
            : Collator(std::move(iCollator))
        {
            // Set before the first comparison, since changing the rule later would break the order
            // of keys already in the map.
            Collator->setCaseSensitivity(Qt::CaseInsensitive);
        }
        bool operator()(const QString& iLeft, const QString& iRight) const
        {
            return Collator->compare(iLeft, iRight) < 0;
        }
    };
    std::map<QString, int, TLess> fValues;
};

bool NeedsQuotes(const QString& iValue)
{
    // An empty value needs no quotes: it is joined as nothing between two commas and splits back
    // to an empty value.
    return std::any_of(iValue.cbegin(), iValue.cend(),
                       [](QChar c) { return c.unicode() <= 0x20 || c == u',' || c == u'"'; });
}

} // namespace

KV_DEFINE_CLASS(TiTunesDatabase, [](TClassInfoBuilder<TiTunesDatabase>& b) {
    using C = TiTunesDatabase;
    b.Implements<IiTunesDatabase>();
    b.Attribute(ClassIDAttribute(QStringLiteral("iTunes")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("iTunes")));
    b.Field("fFilename", &C::fFilename,
            PersistentStringAttribute(QStringLiteral("MusicLibrary"), TiTunesDatabase::DefaultLibraryFile()));
    b.Field("fSubstPathFrom", &C::fSubstPathFrom, PersistentStringAttribute(QStringLiteral("SubstPathFrom"), QString()));
    b.Field("fSubstPathTo", &C::fSubstPathTo, PersistentStringAttribute(QStringLiteral("SubstPathTo"), QString()));
    // The constructor sets the same default pattern; change both together.
    b.Field("fPlaylistPattern", &C::fPlaylistPattern,
            PersistentStringAttribute(QStringLiteral("PlaylistPattern"), QStringLiteral("Kestrova-%Y-%M-%D-%h")));
})

TiTunesDatabase::TiTunesDatabase(IInstanceData* iInstance)
    : TBaseAutoLockingDatabase(iInstance)
    , fFilename(DefaultLibraryFile())
    , fPlaylistPattern(QStringLiteral("Kestrova-%Y-%M-%D-%h"))
{
}

QString TiTunesDatabase::DefaultLibraryFile()
{
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // Without this test an empty folder name would make QDir look in the current directory.
    if (music.isEmpty())
        return {};
    const QString file = QDir(music).filePath(QStringLiteral("iTunes/iTunes Music Library.xml"));
    return QFileInfo(file).isFile() ? file : QString();
}

QString TiTunesDatabase::GetUniqueID() const
{
    // The ID follows the file name, so items made before a change of name carry the former ID.
    return QStringLiteral("iTunes:") + GetFilename();
}

qint64 TiTunesDatabase::MaxLibraryBytes() const
{
    // Stays in force when there is no instance or no configuration.
    int mebibytes = cDefaultMaxSizeMiB;
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
        mebibytes = config->ReadInteger(QStringLiteral("Kestrova"), QStringLiteral("Options"),
                                        QStringLiteral("ITunesLibraryMaxSize"), cDefaultMaxSizeMiB);
    // Zero and negative settings count as 1 MiB. The conversion to 64 bits comes before the
    // multiplication because 2048 MiB is already 2147483648 bytes, one more than a 32-bit int
    // holds.
    return qint64(std::max(1, mebibytes)) * 1024 * 1024;
}

void TiTunesDatabase::DoConnect()
{
    // The settings are copied out through their getters, so the reader works on one fixed set of
    // values.
    iTunesDatabase::TReadOptions options;
    options.SubstPathFrom = GetSubstPathFrom();
    options.SubstPathTo = GetSubstPathTo();
    options.MaxBytes = MaxLibraryBytes();
    ISystemLog* log = Instance()->GetSystemLog();
    // The log pointer is captured as it is and used only while ReadLibraryFile runs. Without a log
    // the warnings are dropped and the read goes on.
    options.Warning = [log](const QString& iMessage) {
        if (log)
            log->Log(lcWarning, iMessage);
    };
    // The old tables go only once the whole file was read.
    iTunesDatabase::TLibrary library = iTunesDatabase::ReadLibraryFile(GetFilename(), options);
    fLibrary = std::move(library);
}

void TiTunesDatabase::DoCloseConnection()
{
    // Pointers obtained from FindTrack or from the track table are invalid after this.
    fLibrary = {};
}

TRef<IPlaylistItem> TiTunesDatabase::TrackItem(const TTrack& iTrack)
{
    IFactory* factory = Instance()->GetFactory();
    TFileImportTasks tasks = factory->GetDefaultImportTasks();
    // Starts from the factory's default import tasks and takes out these two for library tracks.
    tasks.Exclude(fitKMD).Exclude(fitTilde);
    const TRef<IPlaylistItem> item = factory->CreateFilePlaylistItem(iTrack.Filename, tasks);
    // Set after the item was created, so the library's own title, artist and duration replace what
    // the creation put there.
    item->SetTitle(iTrack.Name);
    item->SetArtist(iTrack.Artist);
    // The library counts milliseconds and the item seconds: 215500 becomes 215.5.
    item->SetDuration(double(iTrack.TotalTime) / 1000.0);
    item->SetDatabase(GetUniqueID());
    item->SetDatabaseID(QString::number(iTrack.TrackID));
    return item;
}

TRef<IPlaylistItem> TiTunesDatabase::DoCreatePlaylistItem(const QString& iID)
{
    bool ok = false;
    // Blanks around the number are accepted. Empty text, "4x" or a value beyond 32 bits clears ok
    // and is refused, so it is not looked up as track 0.
    const qint32 id = iID.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(iID));
    const TTrack* track = fLibrary.FindTrack(id);
    if (!track)
        throw EListError(QStringLiteral("Item not found"));
    const TRef<IPlaylistItem> item = TrackItem(*track);
    // Puts back the ID as the caller wrote it: for " 42 " TrackItem has set "42".
    item->SetDatabaseID(iID);
    return item;
}

TRef<IPlaylist> TiTunesDatabase::DoSearchItems(const QString& iTerm)
{
    const TRef<IPlaylist> result = Instance()->GetFactory()->CreatePlaylist();
    // An empty term matches all tracks. Otherwise the term must occur in the title or the artist;
    // the album and genre are not searched. Results keep the order of the table.
    for (const TTrack& track : fLibrary.Tracks)
        if (iTerm.isEmpty() || track.Name.contains(iTerm, Qt::CaseInsensitive) ||
            track.Artist.contains(iTerm, Qt::CaseInsensitive))
            result->Add(TrackItem(track).Get());
    return result;
}

TRef<IPlaylist> TiTunesDatabase::DoGetPlaylist(TDateTime iSlot, int /*iSubPlaylist*/)
{
    IFactory* factory = Instance()->GetFactory();
    const TRef<IPlaylist> result = factory->CreatePlaylist();
    TExpandVariablesContext context;
    // The pattern is expanded for the slot's time, not the present one, so a playlist can be
    // fetched ahead of its hour.
    context.CurrentTime = iSlot;
    const QString name = ExpandVariablesInContext(Instance(), context, GetPlaylistPattern());
    // The name must match exactly, including case. Playlist IDs are unique in the table but names
    // need not be, and the first match wins.
    const auto found = std::find_if(fLibrary.Playlists.cbegin(), fLibrary.Playlists.cend(),
                                    [&](const TPlaylist& iPlaylist) { return iPlaylist.Name == name; });
    // A slot without a matching playlist gets an empty playlist, not an error.
    if (found == fLibrary.Playlists.cend())
        return result;
    const TRef<IPlaylist> content = factory->CreatePlaylist();
    // Keeps the order of the library playlist, and a track entered twice is added twice.
    for (const qint32 id : found->Tracks)
        if (const TTrack* track = fLibrary.FindTrack(id))
            content->Add(TrackItem(*track).Get());
    result->Assign(content.Get());
    return result;
}

QString TiTunesDatabase::JoinNodeValues(const QStringList& iValues)
{
    QStringList parts;
    parts.reserve(iValues.size());
    // Rock and "Earth, Wind" join as Rock,"Earth, Wind" because the second holds a comma. A quote
    // inside a value is doubled, so that SplitNodeValues can tell it from the closing one.
    for (const QString& value : iValues)
        parts.append(NeedsQuotes(value) ? u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"' : value);
    return parts.join(u',');
}

QStringList TiTunesDatabase::SplitNodeValues(const QString& iData)
{
    QStringList values;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < iData.size(); ++i) {
        const QChar c = iData[i];
        if (quoted) {
            // Must be tested before the closing quote: two quotes in a row inside quotes stand for
            // one, and the extra step of i keeps the second from ending the quoted part.
            if (c == u'"' && i + 1 < iData.size() && iData[i + 1] == u'"') {
                current.append(u'"');
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                current.append(c);
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            values.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The last value has no comma after it. Hence the result is never empty: "" gives one empty
    // value, and "a,b" gives two.
    values.append(current);
    return values;
}

void TiTunesDatabase::DoFillDatabaseTree(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iParentData)
{
    // Folders pass the data their children need; the duration is 0.
    const auto folder = [&](const QString& iCaption, TDatabaseTreeNodeType iType, const QString& iData) {
        iTree->AddNode(iParent, this, iType, iCaption, true, 0, iData, QString(), 0, nullptr);
    };
    // A track node's data is its track ID in decimal, the form DoCreatePlaylistItem reads.
    const auto item = [&](const TTrack& iTrack, const QString& iCaption) {
        iTree->AddNode(iParent, this, cDatabaseTreeItemNode, iCaption, false, double(iTrack.TotalTime) / 1000.0,
                       QString::number(iTrack.TrackID), QString(), 0, nullptr);
    };
    // Gathers pointers into the track table, which is not changed during the call, so sorting
    // moves pointers and not whole tracks.
    const auto select = [&](const auto& iFilter) {
        std::vector<const TTrack*> tracks;
        for (const TTrack& track : fLibrary.Tracks)
            if (iFilter(track))
                tracks.push_back(&track);
        return tracks;
    };
    const auto byName = [&](const auto& iFilter) {
        std::vector<const TTrack*> tracks = select(iFilter);
        // Plain string order, which is case-sensitive, unlike the locale order of the folders from
        // TDistinctValues.
        std::sort(tracks.begin(), tracks.end(), [](const TTrack* a, const TTrack* b) { return a->Name < b->Name; });
        for (const TTrack* track : tracks)
            item(*track, track->Name);
    };
    const auto byTrackNumber = [&](const auto& iFilter) {
        std::vector<const TTrack*> tracks = select(iFilter);
        // Disc first, so that track 1 of disc 2 follows the last track of disc 1. Tracks without a
        // number have 0 and lead their disc; the name settles ties.
        std::sort(tracks.begin(), tracks.end(), [](const TTrack* a, const TTrack* b) {
            if (a->DiscNumber != b->DiscNumber)
                return a->DiscNumber < b->DiscNumber;
            if (a->TrackNumber != b->TrackNumber)
                return a->TrackNumber < b->TrackNumber;
            return a->Name < b->Name;
        });
        // Number 7 gives "7 - Name"; a track without a positive number shows the name alone.
        for (const TTrack* track : tracks)
            item(*track, track->TrackNumber > 0 ? QStringLiteral("%1 - %2").arg(track->TrackNumber).arg(track->Name)
                                                : track->Name);
    };
    // iField is a pointer to member, so one helper serves artists, albums and genres.
    const auto distinct = [&](const auto& iFilter, QString TTrack::*iField) {
        TDistinctValues values;
        for (const TTrack& track : fLibrary.Tracks)
            if (iFilter(track))
                values.Add(track.*iField);
        return values.Values();
    };
    const auto all = [](const TTrack&) { return true; };
    const QString& data = iParentData.Data;
    // Only the node types whose data was made by JoinNodeValues may use values. The others hold
    // one raw name and must use data, since an artist with a comma in the name would be split in
    // two here.
    const QStringList values = SplitNodeValues(data);

    switch (iParentData.NodeType) {
    case cDatabaseTreeRootNode:
        folder(Tr("Playlists"), ntPlaylists, QString());
        folder(Tr("Artists"), ntArtists, QString());
        folder(Tr("Albums"), ntAlbums, QString());
        folder(Tr("Songs"), ntSongs, QString());
        folder(Tr("Genres"), ntGenres, QString());
        break;
    case ntPlaylists:
        for (const TPlaylist& playlist : fLibrary.Playlists)
            folder(playlist.Name, ntPlaylist, QString::number(playlist.PlaylistID));
        break;
    case ntPlaylist: {
        bool ok = false;
        const auto found = fLibrary.PlaylistIndex.constFind(data.toInt(&ok));
        // Failed parsing yields 0, and 0 can be a real key because a playlist without an ID is
        // stored under it; ok must therefore be tested as well.
        if (!ok || found == fLibrary.PlaylistIndex.cend())
            break;
        // The index holds a position in Playlists, not an ID. The caption passes both texts in one
        // arg call, so a "%2" in an artist's name is not taken for a placeholder.
        for (const qint32 id : fLibrary.Playlists[std::size_t(*found)].Tracks)
            if (const TTrack* track = fLibrary.FindTrack(id))
                item(*track, QStringLiteral("%1 - %2").arg(track->Artist, track->Name));
        break;
    }
    case ntArtists:
        folder(Tr("All"), ntSongs, QString());
        for (const QString& artist : distinct(all, &TTrack::Artist))
            folder(artist, ntArtist, artist);
        break;
    case ntArtist: {
        folder(Tr("All"), ntArtistAll, data);
        // An artist folder is created with the artist's name as both its caption and its data.
        const QString artist = iParentData.Caption;
        for (const QString& album : distinct([&](const TTrack& t) { return t.Artist == artist; }, &TTrack::Album))
            folder(album, ntArtistAlbum, JoinNodeValues({data, album}));
        break;
    }
    case ntAlbums:
        folder(Tr("All"), ntSongs, QString());
        for (const QString& album : distinct(all, &TTrack::Album))
            folder(album, ntAlbum, album);
        break;
    case ntAlbum:
        // Only the album's name is compared, so albums of the same name by different artists
        // appear as one list.
        byTrackNumber([&](const TTrack& t) { return t.Album == data; });
        break;
    case ntSongs:
        byName(all);
        break;
    case ntArtistAll:
        byName([&](const TTrack& t) { return t.Artist == data; });
        break;
    case ntArtistAlbum:
        // Data that does not split into exactly two values leaves the node empty, and values[1] is
        // not touched.
        if (values.size() == 2)
            byTrackNumber([&](const TTrack& t) { return t.Artist == values[0] && t.Album == values[1]; });
        break;
    case ntGenres:
        // Its "All" lists every artist of the library, like "Artists".
        folder(Tr("All"), ntArtists, QString());
        for (const QString& genre : distinct(all, &TTrack::Genre))
            folder(genre, ntGenre, genre);
        break;
    case ntGenre:
        folder(Tr("All"), ntGenreAll, data);
        for (const QString& artist : distinct([&](const TTrack& t) { return t.Genre == data; }, &TTrack::Artist))
            folder(artist, ntGenreArtist, JoinNodeValues({data, artist}));
        break;
    case ntGenreAll:
        // This "All" leads to the genre's songs, while the folders beside it lead to its albums.
        folder(Tr("All"), ntGenreAllAll, data);
        for (const QString& album : distinct([&](const TTrack& t) { return t.Genre == data; }, &TTrack::Album))
            folder(album, ntGenreAlbum, JoinNodeValues({data, album}));
        break;
    case ntGenreArtist:
        if (values.size() != 2)
            break;
        // The joined pair is handed on unchanged and split again when that node is filled.
        folder(Tr("All"), ntGenreArtistAll, data);
        // Joined from the three separate values: joining data with the album would quote the pair
        // as a single value, and the child would find two values where it needs three.
        for (const QString& album :
             distinct([&](const TTrack& t) { return t.Genre == values[0] && t.Artist == values[1]; }, &TTrack::Album))
            folder(album, ntGenreArtistAlbum, JoinNodeValues({values[0], values[1], album}));
        break;
    case ntGenreArtistAlbum:
        if (values.size() == 3)
            byTrackNumber([&](const TTrack& t) {
                return t.Genre == values[0] && t.Artist == values[1] && t.Album == values[2];
            });
        break;
    case ntGenreArtistAll:
        if (values.size() == 2)
            byTrackNumber([&](const TTrack& t) { return t.Genre == values[0] && t.Artist == values[1]; });
        break;
    case ntGenreAllAll:
        byName([&](const TTrack& t) { return t.Genre == data; });
        break;
    case ntGenreAlbum:
        if (values.size() == 2)
            byTrackNumber([&](const TTrack& t) { return t.Genre == values[0] && t.Album == values[1]; });
        break;
    // Track nodes and unknown types have no children.
    default:
        break;
    }
}
