#pragma once

// TiTunesDatabase ("iTunes"): an iTunes library file as a read-only music
// source. Connecting reads the file once into two tables (tracks and
// playlists); the browse tree (playlists, artists, albums, songs, genres),
// the search, the items and the hourly playlist (a library playlist named
// by a pattern of the slot's time) come from them. Nothing is written back.
//
// A read goes into new tables, which replace the old ones only when the
// whole file was read: a failed read leaves nothing behind for the next
// try. The file is bounded by the option "Kestrova" / "Options" /
// "ITunesLibraryMaxSize" (MiB, 1024). Paths keep "/" and are in
// normalisation form C.
//
// The tables are used only under the update lock (every public operation
// of the base takes it).

#include "DB/BaseDatabase.h"
#include "modules/MiscDatabases/ITunesLibraryReader.h"

#include <QStringList>

class IiTunesDatabase : public virtual IDatabase
{
    KV_INTERFACE_ID("{8E3A51C2-7D94-4B0F-A16E-3C5B92D7F048}")
public:
    virtual QString GetFilename() const = 0;
    virtual void SetFilename(const QString& iValue) = 0;
    virtual QString GetSubstPathFrom() const = 0;
    virtual void SetSubstPathFrom(const QString& iValue) = 0;
    virtual QString GetSubstPathTo() const = 0;
    virtual void SetSubstPathTo(const QString& iValue) = 0;
    virtual QString GetPlaylistPattern() const = 0;
    virtual void SetPlaylistPattern(const QString& iValue) = 0;

protected:
    ~IiTunesDatabase() override = default;
};

class TiTunesDatabase : public TBaseAutoLockingDatabase, public virtual IiTunesDatabase
{
    KV_CLASS(TiTunesDatabase, TBaseAutoLockingDatabase)

public:
    // Node types of the browse tree.
    enum : TDatabaseTreeNodeType {
        ntPlaylists = 2,
        ntPlaylist = 3,
        ntArtists = 129,
        ntArtist = 130,
        ntAlbums = 131,
        ntAlbum = 132,
        ntSongs = 133,
        ntArtistAll = 134,
        ntArtistAlbum = 135,
        ntGenres = 136,
        ntGenre = 137,
        ntGenreAll = 138,
        ntGenreArtist = 139,
        ntGenreArtistAlbum = 140,
        ntGenreArtistAll = 141,
        ntGenreAllAll = 142,
        ntGenreAlbum = 143,
    };
    static constexpr int cDefaultMaxSizeMiB = 1024;

    explicit TiTunesDatabase(IInstanceData* iInstance);

    QString GetFilename() const override { return LockedRead(fFilename); }
    void SetFilename(const QString& iValue) override { LockedWrite(fFilename, iValue); }
    QString GetSubstPathFrom() const override { return LockedRead(fSubstPathFrom); }
    void SetSubstPathFrom(const QString& iValue) override
    {
        LockedWrite(fSubstPathFrom, iValue);
    }
    QString GetSubstPathTo() const override { return LockedRead(fSubstPathTo); }
    void SetSubstPathTo(const QString& iValue) override { LockedWrite(fSubstPathTo, iValue); }
    QString GetPlaylistPattern() const override { return LockedRead(fPlaylistPattern); }
    void SetPlaylistPattern(const QString& iValue) override
    {
        LockedWrite(fPlaylistPattern, iValue);
    }

    // "iTunes:" and the file name.
    QString GetUniqueID() const override;

    // The library file in the user's music folder when it exists, else empty.
    static QString DefaultLibraryFile();
    // Node data of two or three values: joined by ",", a value holding a
    // blank or control character, a comma or a quote quoted with its
    // quotes doubled; split back at commas outside quotes.
    static QString JoinNodeValues(const QStringList& iValues);
    static QStringList SplitNodeValues(const QString& iData);

protected:
    ~TiTunesDatabase() override = default;

    void DoConnect() override;
    void DoCloseConnection() override;
    TRef<IPlaylistItem> DoCreatePlaylistItem(const QString& iID) override;
    TRef<IPlaylist> DoGetPlaylist(TDateTime iSlot, int iSubPlaylist) override;
    TRef<IPlaylist> DoSearchItems(const QString& iTerm) override;
    void DoFillDatabaseTree(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iParentData) override;

private:
    TRef<IPlaylistItem> TrackItem(const iTunesDatabase::TTrack& iTrack);
    qint64 MaxLibraryBytes() const;

    QString fFilename;
    iTunesDatabase::TLibrary fLibrary;
    QString fSubstPathFrom;
    QString fSubstPathTo;
    QString fPlaylistPattern;
};
