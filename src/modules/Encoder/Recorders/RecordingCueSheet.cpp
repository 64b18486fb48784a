/*
 * Builds a cue sheet in memory and writes the whole text out at each step. Open sets the file
 * name, resets the counters and writes the FILE line; each accepted item then appends its track to
 * fText and saves again. An empty fFilename means that no sheet is open, and items are then
 * ignored.
 */
#include "modules/Encoder/Recorders/RecordingCueSheet.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/TextTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// What a quoted cue sheet field can carry.
QString Field(const QString& iText)
{
    QString text = iText;
    // Each character is replaced by exactly one other, so the length stays the same: 12" Mix
    // becomes 12' Mix.
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
        else if (c == u'"')
            c = u'\'';
    }
    return text;
}

QByteArray Line(const QString& iText)
{
    return StringToAnsiBytes(iText) + "\r\n";
}

}  // namespace

QString TRecordingCueSheet::IndexText(qint64 iElapsedMs)
{
    // A negative time counts as 0. For 61500 ms the result is "01:01:37": 1 minute, 1 second and
    // 500 * 75 / 1000 = 37 frames. Multiplying before dividing matters, as 500 / 1000 would
    // already be 0; the highest frame is 74.
    const qint64 elapsed = qMax<qint64>(0, iElapsedMs);
    const qint64 minutes = elapsed / 60000;
    const qint64 seconds = elapsed / 1000 % 60;
    const qint64 frames = elapsed % 1000 * 75 / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(frames, 2, 10, QLatin1Char('0'));
}

QString TRecordingCueSheet::FileType(const QString& iRecording)
{
    const QString type = QFileInfo(iRecording).suffix().toUpper();
    return type == QLatin1String("WAV") ? QStringLiteral("WAVE") : type;
}

void TRecordingCueSheet::Open(const QString& iRecording, qint64 iStartTick)
{
    fFilename = iRecording + QStringLiteral(".cue");
    fStartTick = iStartTick;
    fTrackCount = 0;
    fAccumulated = 0;
    // Both values go into one arg call, so a "%2" inside the recording's name is not taken for a
    // placeholder.
    fText = Line(QStringLiteral("FILE \"%1\" %2").arg(Field(QFileInfo(iRecording).fileName()), FileType(iRecording)));
    try {
        WriteFileBytes(fFilename, fText);
    } catch (const Exception& e) {
        // Logged before the name is cleared, because the message contains it.
        LogError(e.Message());
        fFilename.clear();
    }
}

void TRecordingCueSheet::AddItem(const IPlaylistItem& iItem, TPlaylistItemTypes iTypes, qint64 iNow)
{
    AddItemAt(iItem, iTypes, iNow - fStartTick + fAccumulated);
}

void TRecordingCueSheet::AddItemAt(const IPlaylistItem& iItem, TPlaylistItemTypes iTypes, qint64 iElapsedMs)
{
    // Skipped items leave before the counter moves, so track numbers have no gaps.
    if (fFilename.isEmpty() || !iTypes.Contains(iItem.GetItemType()))
        return;
    ++fTrackCount;
    const qint64 elapsed = iElapsedMs;
    // Two digits are a minimum: track 7 is "07", track 100 stays "100".
    fText += Line(QStringLiteral("  TRACK %1 AUDIO").arg(fTrackCount, 2, 10, QLatin1Char('0')));
    fText += Line(QStringLiteral("    TITLE \"%1\"").arg(Field(iItem.GetTitle())));
    fText += Line(QStringLiteral("    PERFORMER \"%1\"").arg(Field(iItem.GetArtist())));
    if (fItemTypeLines && iItem.GetItemType() != pitUnknown)
        fText += Line(QStringLiteral("    REM KESTROVA_ITEMTYPE \"%1\"").arg(TEnum<TPlaylistItemType>::ToKey(iItem.GetItemType())));
    fText += Line(QStringLiteral("    INDEX 01 %1").arg(IndexText(elapsed)));
    try {
        WriteFileBytes(fFilename, fText);
    } catch (const Exception& e) {
        // Unlike in Open, the name and text are kept, so this track is part of the next write.
        LogError(e.Message());
    }
}

void TRecordingCueSheet::LogError(const QString& iMessage) const
{
    if (ISystemLog* log = fInstance ? fInstance->GetSystemLog() : nullptr)
        log->Log(lcError,
                 QCoreApplication::translate("Kestrova", "Error writing cue sheet %1: %2").arg(fFilename, iMessage));
}
