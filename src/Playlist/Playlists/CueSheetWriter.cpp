/*
 * Collects tracks in a map keyed by start time and renders them as the lines of a CUE sheet.
 * AddTrack may be called in any order, because the map sorts; Lines numbers the tracks afresh on
 * each call and changes nothing. Text values pass through QuotedValue and starts through
 * FormatCueSheetTime.
 */
#include "Playlist/Playlists/CueSheetWriter.h"

#include "Foundation/EnumHelpers.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr qint64 cFramesPerSecond = 75;

QString QuotedValue(const QString& iValue)
{
    QString value = iValue;
    for (QChar& c : value) {
        if (c == u'"')
            c = u'\'';
        else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return u'"' + value + u'"';
}

QString FileType(const QString& iFilename)
{
    const QString type = QFileInfo(iFilename).suffix().toUpper();
    return type == QStringLiteral("WAV") ? QStringLiteral("WAVE") : type;
}

// The file part of a Windows or a Linux path.
QString FilePart(const QString& iFilename)
{
    // Without a separator lastIndexOf gives -1, so the part starts at 0 and the whole name is
    // kept.
    return iFilename.mid(iFilename.lastIndexOf(QRegularExpression(QStringLiteral("[/\\\\]"))) + 1);
}

} // namespace

TCueSheetWriter::TCueSheetWriter(const QString& iFilename)
    : fFilename(iFilename)
{
}

void TCueSheetWriter::AddTrack(const TTrackInfo& iTrack)
{
    fTracks.insert(iTrack.Position, iTrack);
}

QStringList TCueSheetWriter::Lines() const
{
    QStringList result;
    // Both values go into one arg call, so a "%2" inside the file name is not taken for a
    // placeholder.
    result.append(QStringLiteral("FILE %1 %2").arg(QuotedValue(FilePart(fFilename)), FileType(FilePart(fFilename))));
    int number = 0;
    for (const TTrackInfo& track : fTracks) {
        result.append(QStringLiteral("  TRACK %1 AUDIO").arg(++number, 2, 10, QLatin1Char('0')));
        result.append(QStringLiteral("    TITLE ") + QuotedValue(track.Title));
        result.append(QStringLiteral("    PERFORMER ") + QuotedValue(track.Artist));
        if (track.ItemType != pitUnknown)
            result.append(QStringLiteral("    REM KESTROVA_ITEMTYPE ") +
                          QuotedValue(TEnum<TPlaylistItemType>::ToKey(track.ItemType)));
        result.append(QStringLiteral("    INDEX 01 ") + FormatCueSheetTime(track.Position));
    }
    return result;
}

QString FormatCueSheetTime(double iSeconds)
{
    // Rounding to whole milliseconds first keeps floating-point noise from costing a frame in the
    // truncation below. 12.345 s is 12345 ms; the remaining 345 ms * 75 / 1000 gives frame 25,
    // written as 00:12:25.
    const qint64 msecs = iSeconds > 0.0 ? std::llround(iSeconds * 1000.0) : 0;
    const qint64 minutes = msecs / 60000;
    const qint64 seconds = msecs / 1000 % 60;
    const qint64 frames = msecs % 1000 * cFramesPerSecond / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(frames, 2, 10, QLatin1Char('0'));
}
