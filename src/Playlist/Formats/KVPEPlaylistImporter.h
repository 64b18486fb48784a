#pragma once

// Export packages: a playlist saved as XML beside copies of all its local
// audio files, whose items keep only the bare file names, so the folder can
// move to another machine and be read back there.

#include "Foundation/Exceptions.h"
#include "Playlist/Formats/BasePlaylistImporter.h"

class TKVPEPlaylistExporter : public TBasePlaylistExporter
{
    KV_CLASS(TKVPEPlaylistExporter, TBasePlaylistExporter)

public:
    using TBasePlaylistExporter::TBasePlaylistExporter;

    // Copies the files into the package file's folder, then writes it.
    void SavePlaylist(IPlaylist* iPlaylist, const QString& iFilename, IProgressIndicator* iProgress) override;

protected:
    ~TKVPEPlaylistExporter() override = default;
};

class TKVPEPlaylistImporter : public TBasePlaylistImporter
{
    KV_CLASS(TKVPEPlaylistImporter, TBasePlaylistImporter)

public:
    using TBasePlaylistImporter::TBasePlaylistImporter;

protected:
    ~TKVPEPlaylistImporter() override = default;

    TRef<IPlaylist> DoLoadPlaylistPart(const QString& iFilename, int iHour, int iBlock,
                                       IProgressIndicator* iProgress) override;
    TRef<IPlaylist> DoLoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress) override;
};
