#pragma once

// The text of a CUE sheet over one recorded file: a FILE line, then per
// track its number, title, performer, item type and start. Recorders write
// such a sheet beside what they recorded, so players and editors can find
// the tracks inside it.
//
// Titles and performers are written between double quotes, and CUE readers
// end a value at the next double quote and a command at the line end: a
// double quote in a value becomes a single quote, and line breaks and other
// control characters become spaces, so no value can end early or add
// commands of its own.

#include "Foundation/PlaylistItemTypes.h"

#include <QMap>
#include <QString>
#include <QStringList>

struct TTrackInfo
{
    // Seconds on the sheet.
    double Position = 0.0;
    QString Artist;
    QString Title;
    TPlaylistItemType ItemType = pitUnknown;
};

class TCueSheetWriter
{
public:
    // The sheet names the file part of iFilename; its type is the upper-case
    // extension, "WAV" written as "WAVE".
    explicit TCueSheetWriter(const QString& iFilename);

    // A track at the same position as an earlier one replaces it.
    void AddTrack(const TTrackInfo& iTrack);

    // The sheet's lines, tracks ascending by position and numbered from 1.
    QStringList Lines() const;

private:
    QString fFilename;
    QMap<double, TTrackInfo> fTracks;
};

// "mm:ss:ff" with 75 frames a second (frames truncated); minutes may have
// more than two digits. A negative time is written as 00:00:00.
QString FormatCueSheetTime(double iSeconds);
