#pragma once

// A playlist as text with one line per item, laid out by the user's
// variable pattern ("Format" of section "CustomTextExport").

#include "Playlist/Formats/BaseFileStorage.h"

class TCustomTextPlaylistExporter : public TBasePlaylistExporter
{
    KV_CLASS(TCustomTextPlaylistExporter, TBasePlaylistExporter)

public:
    using TBasePlaylistExporter::TBasePlaylistExporter;

    void SavePlaylist(IPlaylist* iPlaylist, const QString& iFilename, IProgressIndicator* iProgress) override;

protected:
    ~TCustomTextPlaylistExporter() override = default;
};
