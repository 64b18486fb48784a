#pragma once

// Scheduler files read as a whole rather than line by line into separate
// items: Zillenbiller music logs with their break files, WinMedia EDT
// playlists and Carmen commercial logs.

#include "Playlist/Formats/BasePlaylistImporter.h"

// Zillenbiller: a music log (".pl1") of hour markers, songs and jingles;
// the commercial breaks of the ".sa1" file beside it go in by their times.
class TZillenbillerPlaylistImporter : public TBasePlaylistImporter
{
    KV_CLASS(TZillenbillerPlaylistImporter, TBasePlaylistImporter)

public:
    using TBasePlaylistImporter::TBasePlaylistImporter;

protected:
    ~TZillenbillerPlaylistImporter() override = default;

    TRef<IPlaylist> DoLoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress) override;
    TRef<IPlaylist> DoLoadPlaylistPart(const QString& iFilename, int iHour, int iBlock,
                                       IProgressIndicator* iProgress) override;

private:
    TRef<IPlaylistItem> ItemOfLine(const QString& iLine, const QString& iMusicFolder, int iTopOfHourDuration);
    // The break containers of the file, in file order.
    QList<TRef<IContainerPlaylistItem>> ReadBreaks(const QString& iFilename);
};

// WinMedia EDT: name=value lines; "Mark" starts the next entry, entry n
// plays the file "n" in the folder named like the EDT file.
class TEDTPlaylistImporter : public TBasePlaylistImporter
{
    KV_CLASS(TEDTPlaylistImporter, TBasePlaylistImporter)

public:
    using TBasePlaylistImporter::TBasePlaylistImporter;

protected:
    ~TEDTPlaylistImporter() override = default;

    TRef<IPlaylist> DoLoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress) override;
    TRef<IPlaylist> DoLoadPlaylistPart(const QString& iFilename, int iHour, int iBlock,
                                       IProgressIndicator* iProgress) override;
};

// Carmen: one break per line, "name=ID;ID;..."; the names map to hour and
// block through the configuration.
class TCarmenCommercialPlaylistImporter : public TBasePlaylistImporter
{
    KV_CLASS(TCarmenCommercialPlaylistImporter, TBasePlaylistImporter)

public:
    using TBasePlaylistImporter::TBasePlaylistImporter;

protected:
    ~TCarmenCommercialPlaylistImporter() override = default;

    TRef<IPlaylist> DoLoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress) override;
    TRef<IPlaylist> DoLoadPlaylistPart(const QString& iFilename, int iHour, int iBlock,
                                       IProgressIndicator* iProgress) override;
};

// Reads the points of an EDT "Fade" value ("~ms!level~ms!level..." where
// only a point followed by more text counts) into iEnvelope, then closes
// it with -200 at 0 s and at iDuration where the outer points are not 0;
// a point already at 0 s is kept instead of adding a second one there.
void ReadEDTFadeEnvelope(const QString& iValue, double iDuration, IEnvelope* iEnvelope);
