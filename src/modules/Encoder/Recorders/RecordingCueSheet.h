#pragma once

// The cue sheet a recorder writes beside its recording: "FILE" with the
// recording's name and type when it is opened, then one track per played
// item of the chosen types, indexed by the time since the recording
// started (less the time spent paused, which the recorder adds up).
//
// The whole sheet is written anew through the atomic save on every entry,
// so a failing write (a full disk) leaves the last complete sheet and the
// next entry tries again with everything. Lines end with CR LF, 8-bit text
// in the system's code page; control characters and double quotes in
// titles and artists (which the format cannot carry) become blanks and
// single quotes, so the sheet always reads back.

#include "Foundation/PlaylistItemTypes.h"

#include <QByteArray>
#include <QString>

class IInstanceData;
class IPlaylistItem;

class TRecordingCueSheet
{
public:
    explicit TRecordingCueSheet(IInstanceData* iInstance) : fInstance(iInstance) {}

    // Starts the sheet of iRecording (as opened) at iStartTick: its name is
    // iRecording + ".cue". A failure is logged and leaves no sheet.
    void Open(const QString& iRecording, qint64 iStartTick);
    // No entries afterwards.
    void Close() { fFilename.clear(); }
    // Without them an entry has no "REM KESTROVA_ITEMTYPE" line.
    void SetItemTypeLines(bool iValue) { fItemTypeLines = iValue; }
    // The time spent paused so far is left out of the index times.
    void SetAccumulated(qint64 iMilliseconds) { fAccumulated = iMilliseconds; }

    // An entry for iItem when its type is in iTypes, at iNow; a failure is
    // logged and the next entry tries again.
    void AddItem(const IPlaylistItem& iItem, TPlaylistItemTypes iTypes, qint64 iNow);
    // The same at a time already counted from the start (iElapsedMs).
    void AddItemAt(const IPlaylistItem& iItem, TPlaylistItemTypes iTypes, qint64 iElapsedMs);

    QString Filename() const { return fFilename; }
    int TrackCount() const { return fTrackCount; }

    // "mm:ss:ff" (minutes not wrapped, 75 frames a second).
    static QString IndexText(qint64 iElapsedMs);
    // The recording's extension in upper case, "WAVE" for WAV.
    static QString FileType(const QString& iRecording);

private:
    void Save();
    void LogError(const QString& iMessage) const;

    IInstanceData* fInstance;
    QString fFilename;
    QByteArray fText;
    qint64 fStartTick = 0;
    qint64 fAccumulated = 0;
    int fTrackCount = 0;
    bool fItemTypeLines = true;
};
