/*
 * Turns three kinds of scheduler files into playlists, each decoded into lines and walked in
 * order. The Zillenbiller importer makes an item of every log line and only then places the breaks
 * of a companion file, because it needs the calculated start times. The EDT importer collects
 * name=value lines into the open entry and links neighbouring entries through their positions. The
 * Carmen importer looks IDs up in the database and is the only one of the three to apply the hour
 * and block filters; the others answer a part request with the whole file.
 */
#include "Playlist/Importers/SchedulerFileImporters.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgressIndicator.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/Formats/LineBasedPlaylistImporter.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

// Looks the text up in the one translation context "Kestrova"; a text with no translation there
// comes back unchanged.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Milliseconds from the file; anything longer than a day of audio (or not
// a number) counts as 0.
double MillisecondsToSeconds(const QString& iText)
{
    bool ok = false;
    const qint64 value = iText.trimmed().toLongLong(&ok);
    // The limit is seven days either way, 604,800,000 ms, and the limit itself still passes.
    // Negative values pass too, so callers that need a length or position from 0 up clamp the
    // result themselves.
    constexpr qint64 cMaxMilliseconds = 7LL * 24 * 3600 * 1000;
    if (!ok || value < -cMaxMilliseconds || value > cMaxMilliseconds)
        return 0;
    return value / 1000.0;
}

// Splits at the first equals sign and returns false without one, leaving both outputs untouched.
// Only the name is trimmed: "Name = A=B" gives "Name" and " A=B", so blanks and further equals
// signs stay in the value.
bool SplitNameValue(const QString& iLine, QString& oName, QString& oValue)
{
    const qsizetype equals = iLine.indexOf(u'=');
    if (equals < 0)
        return false;
    oName = iLine.left(equals).trimmed();
    oValue = iLine.mid(equals + 1);
    return true;
}

// Level of the closing envelope points and lower bound for levels read from a file; its negation,
// 200, is the upper bound.
constexpr double cSilentLevel = -200;

// These colours hold red in the lowest byte, then green, then blue, so 0x00FFFF is yellow, not
// cyan.
constexpr TColor cRed = 0x0000FF;
constexpr TColor cGreen = 0x00FF00;
constexpr TColor cYellow = 0x00FFFF;

// "HH:MM[:SS]" (two digits each) as a time of day; 0 for other text.
TDateTime TimeOfDay(const QString& iText)
{
    const QStringList parts = iText.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return TDateTime(0);
    // toInt gives 0 for a part that is no number. "06:30" becomes 6 * 3600 + 30 * 60 = 23400 s,
    // and 23400 / 86400 is about 0.2708 of a day.
    const int seconds = parts.at(0).toInt() * 3600 + parts.at(1).toInt() * 60 + (parts.size() == 3 ? parts.at(2).toInt() : 0);
    // The clamp keeps the result below one full day: "24:00" ends up as 23:59:59 instead of
    // midnight of the next day.
    return TDateTime(qBound(0, seconds, 86399) / 86400.0);
}

// "MM:SS" plus hundredths as seconds.
double MinutesSecondsHundredths(const QString& iMinutesSeconds, const QString& iHundredths)
{
    // "03:25" with "50" gives 205 + 0.5 = 205.5 s. Text without exactly one colon counts as 0
    // minutes and seconds, and an empty hundredths text, which callers pass for plain lengths,
    // adds nothing.
    const QStringList parts = iMinutesSeconds.split(u':');
    const double seconds = parts.size() == 2 ? parts.at(0).toInt() * 60.0 + parts.at(1).toInt() : 0.0;
    return seconds + iHundredths.toInt() / 100.0;
}

// Drops the date and keeps the fraction of the day, so times of different dates can be compared.
// floor, unlike a cast, also brings negative values into range: 45000.75 and -0.25 both give 0.75.
double TimeOfDayOf(TDateTime iTime)
{
    const double value = iTime.Value();
    return value - std::floor(value);
}

} // namespace

// Cuts one point at a time off the front of the text, remembering the earliest and latest for the
// closing step. "~1000!-10~5000!0~" gives 1 s at -10 and 5 s at 0. The first point is neither at
// level 0 nor at 0 s, so -200 goes in at 0 s, while the last level of 0 needs no closing point.
void ReadEDTFadeEnvelope(const QString& iValue, double iDuration, IEnvelope* iEnvelope)
{
    if (!iEnvelope)
        return;
    // The dot has to match line breaks too, since the last group carries the whole remaining text
    // into the next round.
    static const QRegularExpression cPoint(QStringLiteral(R"(^~(\d+)!(-?\d+)(.+))"),
                                           QRegularExpression::DotMatchesEverythingOption);
    QString rest = iValue;
    bool havePoints = false;
    double firstPosition = 0, firstLevel = 0, lastPosition = 0, lastLevel = 0;
    for (QRegularExpressionMatch match = cPoint.match(rest); match.hasMatch(); match = cPoint.match(rest)) {
        const double position = qMax(0.0, MillisecondsToSeconds(match.captured(1)));
        bool ok = false;
        const double level = qBound(cSilentLevel, double(match.captured(2).toInt(&ok)), -cSilentLevel);
        // The text is shortened before the check below: a level too large for an int skips its
        // point, and without the shorter text the loop would match that same point forever.
        rest = match.captured(3);
        if (!ok)
            continue;
        iEnvelope->AddPoint(position, level, QString());
        // Points may come in any order, so both ends are found by position. At equal positions the
        // first end keeps the earlier point and the last end takes the later one.
        if (!havePoints || position < firstPosition) {
            firstPosition = position;
            firstLevel = level;
        }
        if (!havePoints || position >= lastPosition) {
            lastPosition = position;
            lastLevel = level;
        }
        havePoints = true;
    }
    // Without a single valid point the envelope stays as it was and gets no closing points either.
    if (!havePoints)
        return;
    if (lastLevel != 0)
        iEnvelope->AddPoint(iDuration, cSilentLevel, QString());
    if (firstLevel != 0 && firstPosition != 0)
        iEnvelope->AddPoint(0, cSilentLevel, QString());
}

// ---- Zillenbiller ----

KV_DEFINE_CLASS(TZillenbillerPlaylistImporter, [](TClassInfoBuilder<TZillenbillerPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Zillenbiller")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Zillenbiller")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("pl1")));
})

TRef<IPlaylist> TZillenbillerPlaylistImporter::DoLoadPlaylistPart(const QString& iFilename, int, int,
                                                                  IProgressIndicator* iProgress)
{
    // Hour and block are ignored, in line with the class attributes, which declare no filter
    // support.
    return DoLoadPlaylist(iFilename, iProgress);
}

// Tries hour marker, song and jingle in turn. A line that fits none is kept as a placeholder with
// its text as title and "?" as artist, so no log line gets lost.
TRef<IPlaylistItem> TZillenbillerPlaylistImporter::ItemOfLine(const QString& iLine, const QString& iMusicFolder,
                                                              int iTopOfHourDuration)
{
    static const QRegularExpression cTopOfHour(QStringLiteral(R"(^(\d\d:\d\d:\d\d)M---)"));
    static const QRegularExpression cTabbedSong(QStringLiteral(
        R"(^\d\d:\d\d:\d\dD-M-(\d\d\d\d)-(\d\d)\t<(\d\d:\d\d)>\t+(\d\d)\t\((\d\d:\d\d):(\d\d)\s-\s(\d\d:\d\d):(\d\d)\)\t(.*)\t(.*))"));
    static const QRegularExpression cBlankSong(QStringLiteral(
        R"(^\d\d:\d\d:\d\dD-M-(\d\d\d\d)-(\d\d)\s<(\d\d:\d\d)>\s+(\d\d)\t\((\d\d:\d\d):(\d\d)\s-\s(\d\d:\d\d):(\d\d)\)\s+(.*))"));
    static const QRegularExpression cJingle(QStringLiteral(
        R"(^\d\d:\d\d:\d\d.-B\s+<(\d\d:\d\d)>\s+(\d\d)\s+\((\d\d:\d\d):(\d\d)\s-\s(\d\d:\d\d):(\d\d)\)\s+(.*))"));
    if (const QRegularExpressionMatch match = cTopOfHour.match(iLine); match.hasMatch()) {
        // The marker becomes a dummy item with hard timing at its own time. Only the time is read
        // from the line; the duration is the one DoLoadPlaylist passes in.
        const TRef<IPlaylistItem> item = Factory().CreateDummyPlaylistItem();
        item->SetTitle(Tr("Top of the hour"));
        item->SetArtist(match.captured(1));
        item->SetDuration(iTopOfHourDuration);
        item->SetTiming(timHard);
        item->SetFixTime(TimeOfDay(match.captured(1)));
        item->SetColor(cGreen);
        return item;
    }
    // The order matters: \s also matches a tab, so the second pattern would accept a tabbed line
    // too and cut artist and title by columns instead of at the tab.
    QRegularExpressionMatch song = cTabbedSong.match(iLine);
    const bool tabbed = song.hasMatch();
    if (!tabbed)
        song = cBlankSong.match(iLine);
    // A line with "M-1234-56" plays "1234/56.mp3" below the music folder.
    if (song.hasMatch()) {
        // The number pair names the file below the music folder.
        const TRef<IPlaylistItem> item =
            CreateFileItem(iMusicFolder + song.captured(1) + u'/' + song.captured(2) + QStringLiteral(".mp3"));
        item->SetDuration(MinutesSecondsHundredths(song.captured(3), QString()));
        // The bare two digits are whole seconds, while the two cue points below come with
        // hundredths: "(00:01:50 - 03:20:00)" gives cue in at 1.5 s and fade out at 200 s.
        item->SetCuePosition(ptRamp1, song.captured(4).toInt());
        item->SetCuePosition(ptCueIn, MinutesSecondsHundredths(song.captured(5), song.captured(6)));
        item->SetCuePosition(ptFadeOut, MinutesSecondsHundredths(song.captured(7), song.captured(8)));
        if (tabbed) {
            item->SetArtist(song.captured(9));
            item->SetTitle(song.captured(10));
        } else {
            // Without a tab between them the names sit in fixed columns counted from 0: artist in
            // 0 to 19, title in 21 to 40, column 20 left out. mid returns an empty text when the
            // line is too short.
            const QString names = song.captured(9);
            item->SetArtist(names.mid(0, 20).trimmed());
            item->SetTitle(names.mid(21, 20).trimmed());
        }
        return item;
    }
    if (const QRegularExpressionMatch jingle = cJingle.match(iLine); jingle.hasMatch()) {
        // The rest of the line is the file name, used as it stands and without the music folder.
        const TRef<IPlaylistItem> item = CreateFileItem(jingle.captured(7));
        item->SetDuration(MinutesSecondsHundredths(jingle.captured(1), QString()));
        item->SetCuePosition(ptRamp1, jingle.captured(2).toInt());
        item->SetCuePosition(ptCueIn, MinutesSecondsHundredths(jingle.captured(3), jingle.captured(4)));
        item->SetCuePosition(ptFadeOut, MinutesSecondsHundredths(jingle.captured(5), jingle.captured(6)));
        item->SetColor(cYellow);
        return item;
    }
    const TRef<IPlaylistItem> item = Factory().CreateDummyPlaylistItem();
    item->SetTitle(iLine);
    item->SetArtist(QStringLiteral("?"));
    return item;
}

// Reads the file of the same base name with the ending .sa1. That file is optional: without it the
// list is empty. A header line opens a break, the lines after it are its spots, and an empty line
// closes it.
QList<TRef<IContainerPlaylistItem>> TZillenbillerPlaylistImporter::ReadBreaks(const QString& iFilename)
{
    QList<TRef<IContainerPlaylistItem>> breaks;
    const QFileInfo info(iFilename);
    const QString breakFile = info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".sa1");
    if (!QFileInfo(breakFile).isFile())
        return breaks;
    static const QRegularExpression cBreak(QStringLiteral(R"(^(\d\d:\d\d)\s(.*)\s+\d\d:\d\d)"));
    TFileImportTasks tasks = FileImportTasks();
    tasks.Exclude(fitAutoCue);
    TRef<IContainerPlaylistItem> current;
    for (const QString& line : DecodeTextLines(ReadFileBytes(breakFile), TTextEncoding::FromBOM)) {
        if (line.isEmpty()) {
            current = {};
        } else if (const QRegularExpressionMatch match = cBreak.match(line); match.hasMatch()) {
            current = Factory().CreateContainerPlaylistItem();
            current->SetColor(cRed);
            current->SetTitle(match.captured(2).trimmed());
            current->SetTiming(timSoft);
            current->SetFixTime(TimeOfDay(match.captured(1)));
            // The list and current refer to the same container, so spots added further down still
            // reach a break that is already in the list.
            breaks.append(current);
        } else if (current) {
            // File name from column 36 on, title in columns 10 to 24, counted from 0. Lines before
            // the first header or after an empty line have no break to go into and are skipped.
            const TRef<IPlaylistItem> spot = CreateFileItemWithTasks(line.mid(36), tasks);
            spot->SetTitle(line.mid(10, 15).trimmed());
            current->GetPlaylist()->Add(spot.Get());
        }
    }
    return breaks;
}

TRef<IPlaylist> TZillenbillerPlaylistImporter::DoLoadPlaylist(const QString& iFilename, IProgressIndicator*)
{
    QString musicFolder;
    int topOfHourDuration = 210;
    if (IConfiguration* config = Instance()->GetConfig()) {
        musicFolder = config->ReadString(QStringLiteral("Kestrova"), QStringLiteral("Zillenbiller"),
                                         QStringLiteral("MusicFolder"), QString());
        // In seconds, clamped to between 0 and one day; 210 also holds when there is no
        // configuration at all.
        topOfHourDuration = qBound(0, config->ReadInteger(QStringLiteral("Kestrova"), QStringLiteral("Zillenbiller"),
                                                          QStringLiteral("TOHDuration"), 210),
                                   86400);
    }
    // ItemOfLine joins folder and file without a separator, so a configured folder has to end in
    // one. An empty folder stays empty, as a slash would turn the names into paths from the root.
    if (!musicFolder.isEmpty() && !musicFolder.endsWith(u'/') && !musicFolder.endsWith(u'\\'))
        musicFolder += u'/';
    const TRef<IPlaylist> playlist = Factory().CreatePlaylist();
    for (const QString& line : DecodeTextLines(ReadFileBytes(iFilename), TTextEncoding::FromBOM))
        playlist->Add(ItemOfLine(line, musicFolder, topOfHourDuration).Get());
    // Every Add ran the time calculation: the start times are known here.
    for (const TRef<IContainerPlaylistItem>& breakItem : ReadBreaks(iFilename)) {
        const double fixTime = TimeOfDayOf(breakItem->GetFixTime());
        // Starts out as the end of the playlist, where a break goes if no item starts after it.
        int position = playlist->GetCount();
        for (int index = 0; index < playlist->GetCount(); ++index) {
            const TRef<IPlaylistItemMetadata> metadata = playlist->GetMetadata(index);
            if (metadata && metadata->GetStatusFlags().Contains(pisfOverflow))
                continue;
            const TDateTime start = playlist->GetStartTime(index, sttCalculated);
            // The break goes before the first item that starts later in the day; an item starting
            // at the very same time stays ahead of it. With starts at 09:58:00 and 10:01:30, a
            // 10:00 break lands between the two. Negative start times are passed over.
            if (start.Value() >= 0 && TimeOfDayOf(start) > fixTime) {
                position = index;
                break;
            }
        }
        // Inserted one by one, so each further break is placed in a playlist that already holds
        // the ones before it.
        playlist->Insert(position, breakItem.Get());
    }
    return playlist;
}

// ---- WinMedia EDT ----

KV_DEFINE_CLASS(TEDTPlaylistImporter, [](TClassInfoBuilder<TEDTPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("EDT")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("WinMedia EDT")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("edt")));
})

TRef<IPlaylist> TEDTPlaylistImporter::DoLoadPlaylistPart(const QString& iFilename, int, int,
                                                         IProgressIndicator* iProgress)
{
    // Hour and block play no part here; the class declares no filter support.
    return DoLoadPlaylist(iFilename, iProgress);
}

// Mark only closes the current entry; the next name=value line creates the new item. A Mark at the
// end, or two in a row, therefore add no empty item and use up no file number.
TRef<IPlaylist> TEDTPlaylistImporter::DoLoadPlaylist(const QString& iFilename, IProgressIndicator*)
{
    const TRef<IPlaylist> playlist = Factory().CreatePlaylist();
    const QStringList lines = DecodeTextLines(ReadFileBytes(iFilename), TTextEncoding::UTF8);
    const QFileInfo info(iFilename);
    // For "/x/show.edt" the entries play "/x/show/0", "/x/show/1" and so on.
    const QString folder = info.absolutePath() + u'/' + info.completeBaseName() + u'/';
    int entryCount = 0;
    bool entryOpen = false;
    TRef<IPlaylistItem> item;
    TRef<IPlaylistItem> previous;
    double previousPosition = 0;
    bool havePreviousPosition = false;
    for (const QString& line : lines) {
        QString name;
        QString value;
        if (!SplitNameValue(line, name, value))
            continue;
        // Lines without an equals sign have been passed over by now, so a mark counts only in the
        // form "Mark=...".
        if (name == QLatin1String("Mark")) {
            entryOpen = false;
            continue;
        }
        if (!entryOpen) {
            previous = item;
            item = CreateFileItem(folder + QString::number(entryCount++));
            playlist->Add(item.Get());
            entryOpen = true;
        }
        if (name == QLatin1String("Name")) {
            // The separator includes the blanks around the dash: a hyphen inside a name does not
            // split it, and the whole text becomes the title.
            const QStringList parts = value.split(QStringLiteral(" - "));
            if (parts.size() >= 2) {
                item->SetArtist(parts.at(0));
                item->SetTitle(parts.at(1));
            } else {
                item->SetTitle(value);
            }
        } else if (name == QLatin1String("Length")) {
            item->SetDuration(qMax(0.0, MillisecondsToSeconds(value)));
        } else if (name == QLatin1String("Position")) {
            // Positions count from a common start, so the difference to the one before is the
            // point at which the previous item starts the next: 0 and then 180000 ms give 180 s.
            // The first position only sets the base.
            const double position = MillisecondsToSeconds(value);
            if (previous && havePreviousPosition)
                previous->SetCuePosition(ptStartNext, position - previousPosition);
            previousPosition = position;
            havePreviousPosition = true;
        } else if (name == QLatin1String("Fade")) {
            // An entry whose file has no envelope keeps its other values.
            try {
                // The closing point uses the duration the item has at this moment, so a Length
                // line counts here only if it comes before Fade.
                ReadEDTFadeEnvelope(value, item->GetDuration(), item->GetVolumeEnvelope().Get());
            } catch (const Exception& e) {
                AddWarning(e.Message());
            }
        }
    }
    return playlist;
}

// ---- Carmen commercial log ----

KV_DEFINE_CLASS(TCarmenCommercialPlaylistImporter, [](TClassInfoBuilder<TCarmenCommercialPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CarmenCommercial")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Carmen Commercial log")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("rec")));
    b.Attribute(SupportsHourFilterAttribute());
    b.Attribute(SupportsBlockFilterAttribute());
})

TRef<IPlaylist> TCarmenCommercialPlaylistImporter::DoLoadPlaylist(const QString& iFilename,
                                                                  IProgressIndicator* iProgress)
{
    // -1 stands for no filter, so a full load is a part load with both filters open.
    return DoLoadPlaylistPart(iFilename, -1, -1, iProgress);
}

TRef<IPlaylist> TCarmenCommercialPlaylistImporter::DoLoadPlaylistPart(const QString& iFilename, int iHour, int iBlock,
                                                                      IProgressIndicator* iProgress)
{
    // Checked before the file is read, since each ID has to go through the lookup.
    if (!ItemLookup())
        throw EMessage(Tr("This import filter needs a working database connection."));
    const bool whole = iHour == -1 && iBlock == -1;
    const TRef<IPlaylist> playlist = Factory().CreatePlaylist();
    const QStringList lines = DecodeTextLines(ReadFileBytes(iFilename), TTextEncoding::FromBOM);
    const TRef<IProgressIndicator> progress = ProgressOrDummy(iProgress);
    const TRef<ISimpleProgressIndicatorAccess> access = progress->StartSimpleProgress(lines.size(), rmNumber);
    IConfiguration* config = Instance()->GetConfig();
    static const QRegularExpression cSlot(QStringLiteral(R"(^(\d+)-(\d+)$)"));
    static const QRegularExpression cSeparators(QStringLiteral(R"([;\s]+)"));
    for (const QString& line : lines) {
        QString name;
        QString value;
        if (!SplitNameValue(line, name, value))
            continue;
        if (access) {
            access->SetCurrentItem(name);
            access->StepIt();
        }
        // Without filters the configuration is not asked, so names that have no entry there are
        // imported too. With a filter such a name is left out, because its empty slot text does
        // not fit the pattern. A slot "10-30" means hour 10, block 30.
        if (!whole) {
            const QString slot = config ? config->ReadString(QStringLiteral("Kestrova"),
                                                             QStringLiteral("CarmenCommercialImport"), name, QString())
                                        : QString();
            const QRegularExpressionMatch match = cSlot.match(slot);
            if (!match.hasMatch())
                continue;
            // Too many digits for a number never match a filter.
            bool hourOK = false;
            bool blockOK = false;
            const int hour = match.captured(1).toInt(&hourOK);
            const int block = match.captured(2).toInt(&blockOK);
            if ((iHour != -1 && (!hourOK || hour != iHour)) || (iBlock != -1 && (!blockOK || block != iBlock)))
                continue;
        }
        // "12;0 15" yields the IDs 12 and 15: semicolons and white space both separate, empty
        // parts vanish, and 0 adds nothing.
        for (const QString& id : value.split(cSeparators, Qt::SkipEmptyParts)) {
            if (id != QLatin1String("0"))
                playlist->Add(LookupItem(id, TItemIDKind::ID).Get());
        }
    }
    return playlist;
}
