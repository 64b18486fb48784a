/*
 * Turns library items into the text lines of three scheduler import formats: one comma-separated,
 * one tab-separated and one with fixed column widths. Each exporter's DoGenerateLine builds the
 * complete line for one item, and only the fixed-width format adds a header line. The exporters
 * keep no state between items. They share the helpers for durations, padding and file names, so a
 * change to a helper can alter several formats at once.
 */
#include "Playlist/Importers/SchedulerDBExporters.h"

#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringList.h"

#include <cmath>

namespace {

QString FilenameOf(IPlaylistItem* iItem)
{
    // Asks for the file interface only if the item says it is a file; other items give an empty
    // name, which leaves the column in place but blank.
    const TRef<IFilePlaylistItem> file = iItem->IsFile() ? iItem->AsFile() : TRef<IFilePlaylistItem>();
    return file ? file->GetFilename() : QString();
}

// Whole seconds (or milliseconds) of a duration; negative and absurd
// values are clamped so the formats keep their widths.
qint64 WholeUnits(double iSeconds, double iUnitsPerSecond)
{
    // NaN and infinity have to be caught here, since converting them to an integer is undefined.
    // Zero and negative durations give 0 as well.
    if (!std::isfinite(iSeconds) || iSeconds <= 0)
        return 0;
    // Rounds down, so 59.9 seconds count as 59. The cap keeps the product within the range of
    // qint64 before the cast.
    return static_cast<qint64>(std::min(std::floor(iSeconds * iUnitsPerSecond), 1e15));
}

// "nn:ss": the minute within the hour and the second.
QString MinutesSeconds(double iSeconds)
{
    // Full hours are dropped: 3725 seconds are 62 minutes and 5 seconds, which gives "02:05".
    const qint64 seconds = WholeUnits(iSeconds, 1);
    return QStringLiteral("%1:%2").arg((seconds / 60) % 60, 2, 10, QChar(u'0')).arg(seconds % 60, 2, 10, QChar(u'0'));
}

// "hh:nn:ss" as a time of day.
QString HoursMinutesSeconds(double iSeconds)
{
    // The hour wraps after a day: 3725 seconds give "01:02:05", and 90000 seconds (25 hours) give
    // "01:00:00".
    const qint64 seconds = WholeUnits(iSeconds, 1);
    return QStringLiteral("%1:%2").arg((seconds / 3600) % 24, 2, 10, QChar(u'0')).arg(MinutesSeconds(iSeconds));
}

// The width is a minimum: shorter numbers get leading zeros, longer ones keep all their digits.
QString ZeroPadded(qint64 iValue, int iWidth)
{
    return QStringLiteral("%1").arg(iValue, iWidth, 10, QChar(u'0'));
}

// Cuts before it pads, so the result has exactly iWidth characters: "RAMP" with width 5 and '_'
// becomes "RAMP_", while a title of 50 characters loses its last 10 at width 40.
QString FixedWidth(const QString& iText, int iWidth, QChar iFill)
{
    return iText.left(iWidth).leftJustified(iWidth, iFill);
}

} // namespace

KV_DEFINE_CLASS(TPowergoldDBExporter, [](TClassInfoBuilder<TPowergoldDBExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Powergold")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Powergold Import File")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("txt")));
})

void TPowergoldDBExporter::DoGenerateLine(IDBAccess* iDatabase, IPlaylistItem* iItem, QString& oLine)
{
    bool isExternal = false;
    QString id = ExportedItemID(iDatabase, iItem, isExternal);
    // Only database IDs are brought to eight digits, 4711 becoming "00004711"; one that does not
    // parse as a number becomes "00000000". External IDs pass through unchanged, as they may
    // contain letters.
    if (!isExternal) {
        bool ok = false;
        const qint64 number = id.toLongLong(&ok);
        id = ZeroPadded(ok ? number : 0, 8);
    }
    const qint64 milliseconds = WholeUnits(iItem->GetDuration(), 1000);
    TStringList fields;
    fields.Add(id);
    fields.Add(iItem->GetTitle());
    fields.Add(iItem->GetArtist());
    fields.Add(FilenameOf(iItem));
    // A duration of 0 leaves the field empty instead of writing "0", yet the field is still added
    // so that the line keeps five fields.
    fields.Add(milliseconds != 0 ? QString::number(milliseconds) : QString());
    oLine = fields.GetCommaText();
}

KV_DEFINE_CLASS(TMusicMasterDBExporter, [](TClassInfoBuilder<TMusicMasterDBExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("MusicMaster")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("MusicMaster Import File (deprecated)")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("txt")));
})

void TMusicMasterDBExporter::DoGenerateLine(IDBAccess* iDatabase, IPlaylistItem* iItem, QString& oLine)
{
    // ExportedItemID requires the flag as an output, but this format writes both kinds of ID the
    // same way.
    bool isExternal = false;
    QStringList fields{ExportedItemID(iDatabase, iItem, isExternal), iItem->GetArtist(), iItem->GetTitle(),
                       MinutesSeconds(iItem->GetDuration()), MinutesSeconds(iItem->GetEffectivePlaybackDuration())};
    // Each ramp always takes one column, empty when the item has no cue positions or the position
    // is not above 0, so the file name stays in the ninth column. A position of 0.4 seconds still
    // counts as set and is written as "00:00".
    for (const TCuePositionType ramp : {ptRamp1, ptRamp2, ptRamp3}) {
        const double position = iItem->IsCueable() ? iItem->GetCuePosition(ramp) : 0;
        fields.append(position > 0 ? MinutesSeconds(position) : QString());
    }
    fields.append(FilenameOf(iItem));
    oLine = fields.join(u'\t');
}

KV_DEFINE_CLASS(TMusicGenDBExporter, [](TClassInfoBuilder<TMusicGenDBExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("MusicGen")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("MusicGen Import File")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("txt")));
})

void TMusicGenDBExporter::GetHeaderLines(IDBAccess*, int, QStringList& ioLines)
{
    static const QList<std::pair<const char*, int>> cColumns{{"IDENT", 10}, {"TITEL", 40},   {"INTERPRET", 40},
                                                             {"KATEGORIE", 20}, {"RAMP", 5}, {"IC-EOM", 8},
                                                             {"FILENAME", 255}, {"TT", 8}};
    QStringList names;
    // Names are filled with underscores to the widths of the first eight columns in
    // DoGenerateLine, so both lists have to change together. The last name is appended unpadded.
    for (const auto& [name, width] : cColumns)
        names.append(FixedWidth(QString::fromLatin1(name), width, u'_'));
    names.append(QStringLiteral("EOM_MS"));
    ioLines.append(names.join(u' '));
}

void TMusicGenDBExporter::DoGenerateLine(IDBAccess* iDatabase, IPlaylistItem* iItem, QString& oLine)
{
    bool isExternal = false;
    const double playback = iItem->GetEffectivePlaybackDuration();
    // The ramp is cut to whole seconds first and then written in thousandths: 12.7 seconds become
    // "12000".
    const QString ramp =
        iItem->IsCueable() ? QString::number(WholeUnits(iItem->GetCuePosition(ptRamp1), 1) * 1000) : QString();
    // Position alone identifies a column, so the order and widths are the format itself. Entries
    // with an empty text reserve blank columns and cannot be left out without shifting those
    // behind them.
    const QList<std::pair<QString, int>> fields{{ExportedItemID(iDatabase, iItem, isExternal), 10},
                                                {iItem->GetTitle(), 40},
                                                {iItem->GetArtist(), 40},
                                                {QString(), 20},
                                                {ramp, 5},
                                                {HoursMinutesSeconds(playback), 8},
                                                {FilenameOf(iItem), 255},
                                                {HoursMinutesSeconds(iItem->GetDuration()), 8},
                                                {ZeroPadded(WholeUnits(playback, 1000), 8), 8},
                                                {QString(), 4},
                                                {QString(), 4},
                                                {QString(), 4},
                                                {QString(), 2},
                                                {QString(), 2},
                                                {QString(), 24}};
    oLine.clear();
    // Each field is cut or padded to its width and followed by one space, the last one included,
    // so every line has the same length whatever the item contains.
    for (const auto& [text, width] : fields) {
        oLine += FixedWidth(text, width, u' ');
        oLine += u' ';
    }
}
