#pragma once

// Two small line formats: the CSV schedule (start time, internal ID,
// external ID, file name) and the ZaraStudio list (tab-separated, the file
// name second).

#include "Playlist/Formats/LineBasedPlaylistImporter.h"

class TCSVPlaylistImporter : public TLineBasedPlaylistImporter
{
    KV_CLASS(TCSVPlaylistImporter, TLineBasedPlaylistImporter)

public:
    using TLineBasedPlaylistImporter::TLineBasedPlaylistImporter;

protected:
    ~TCSVPlaylistImporter() override = default;

    void ParseLine(int iIndex, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                   IProgressIndicator* iProgress) override;

private:
    TRef<IPlaylistItem> ItemOfFields(const QStringList& iFields);
};

class TZaraPlaylistImporter : public TLineBasedPlaylistImporter
{
    KV_CLASS(TZaraPlaylistImporter, TLineBasedPlaylistImporter)

public:
    using TLineBasedPlaylistImporter::TLineBasedPlaylistImporter;

protected:
    ~TZaraPlaylistImporter() override = default;

    void ParseLine(int iIndex, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                   IProgressIndicator* iProgress) override;
};

// The fields of a CSV line: commas separate them, and outside double
// quotes so do blanks and control characters.
QStringList SplitCSVFields(const QString& iLine);
