#pragma once

// M3U writers: plain (Windows-1252), extended (with "#EXTM3U" and EXTINF
// lines) and M3U8 (UTF-8 with byte-order mark). What plain players cannot
// play (breaks, dummies, commands, streams, containers) goes into
// "#Kestrova" comment lines, which the system's own reader restores.

#include "Playlist/Formats/BaseFileStorage.h"
#include "Playlist/Formats/LineBasedPlaylistImporter.h"

#include <QStringList>

class TBaseM3UPlaylistExporter : public TBasePlaylistExporter
{
    KV_CLASS(TBaseM3UPlaylistExporter, TBasePlaylistExporter)

public:
    TBaseM3UPlaylistExporter(IInstanceData* iInstance, TTextEncoding iEncoding, bool iExtM3U);

    void SavePlaylist(IPlaylist* iPlaylist, const QString& iFilename, IProgressIndicator* iProgress) override;
    // Appends the lines of iPlaylist (nested playlists included) to ioLines.
    void SaveAsM3UData(IPlaylist* iPlaylist, QStringList& ioLines) const;

protected:
    ~TBaseM3UPlaylistExporter() override = default;

private:
    void SaveItem(IPlaylistItem* iItem, QStringList& ioLines) const;

    TTextEncoding fEncoding;
    bool fExtM3U;
};

class TM3UPlaylistExporter : public TBaseM3UPlaylistExporter
{
    KV_CLASS(TM3UPlaylistExporter, TBaseM3UPlaylistExporter)

public:
    explicit TM3UPlaylistExporter(IInstanceData* iInstance)
        : TBaseM3UPlaylistExporter(iInstance, TTextEncoding::Ansi, false)
    {
    }

protected:
    ~TM3UPlaylistExporter() override = default;
};

class TExtM3UPlaylistExporter : public TBaseM3UPlaylistExporter
{
    KV_CLASS(TExtM3UPlaylistExporter, TBaseM3UPlaylistExporter)

public:
    explicit TExtM3UPlaylistExporter(IInstanceData* iInstance)
        : TBaseM3UPlaylistExporter(iInstance, TTextEncoding::Ansi, true)
    {
    }

protected:
    ~TExtM3UPlaylistExporter() override = default;
};

class TM3U8PlaylistExporter : public TBaseM3UPlaylistExporter
{
    KV_CLASS(TM3U8PlaylistExporter, TBaseM3UPlaylistExporter)

public:
    explicit TM3U8PlaylistExporter(IInstanceData* iInstance)
        : TBaseM3UPlaylistExporter(iInstance, TTextEncoding::UTF8, false)
    {
    }

protected:
    ~TM3U8PlaylistExporter() override = default;
};

// "artist - title", or the title alone without an artist.
QString ArtistTitleText(const QString& iArtist, const QString& iTitle);
