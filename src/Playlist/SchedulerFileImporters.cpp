/*
 * Builds playlists from two kinds of text file made of name=value lines; lines without an equals
 * sign are skipped. The EDT importer gathers values on the current item until a Mark line closes
 * it, and a position also sets the start-next cue of the item before. The Carmen importer takes
 * each value as a list of item IDs to look up, and can restrict the lines by hour and block
 * through slots kept in the configuration.
 */
#include "Playlist/SchedulerFileImporters.h"

#include "Classes/ConfigurationIntf.h"
#include "Classes/FactoryIntf.h"
#include "Classes/InstanceDataIntf.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgressIndicator.h"
#include "Playlist/EnvelopeIntf.h"
#include "Playlist/LineBasedPlaylistImporter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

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
    // The limit is seven days in either direction, 604,800,000 ms. The sign is kept, so callers
    // that want no negative time clamp the result.
    constexpr qint64 cMaxMilliseconds = 7LL * 24 * 3600 * 1000;
    if (!ok || value < -cMaxMilliseconds || value > cMaxMilliseconds)
        return 0;
    return value / 1000.0;
}

// Splits at the first equals sign, so "a=b=c" gives the name "a" and the value "b=c". Only the
// name is trimmed. On false both outputs stay as they were.
bool SplitNameValue(const QString& iLine, QString& oName, QString& oValue)
{
    const qsizetype equals = iLine.indexOf(u'=');
    if (equals < 0)
        return false;
    oName = iLine.left(equals).trimmed();
    oValue = iLine.mid(equals + 1);
    return true;
}

constexpr double cSilentLevel = -200;

} // namespace

// Adds the points written as ~position!level, positions in milliseconds, then silent points at the
// ends where needed. With a duration of 3 s, "~500!-6~2000!-3~" gives -6 at 0.5 s and -3 at 2 s,
// then -200 at 3 s and at 0 s. A value without a readable point adds nothing.
void ReadEDTFadeEnvelope(const QString& iValue, double iDuration, IEnvelope* iEnvelope)
{
    if (!iEnvelope)
        return;
    static const QRegularExpression cPoint(QStringLiteral(R"(^~(\d+)!(-?\d+)(.+))"),
                                           QRegularExpression::DotMatchesEverythingOption);
    QString rest = iValue;
    bool havePoints = false;
    double firstPosition = 0, firstLevel = 0, lastPosition = 0, lastLevel = 0;
    for (QRegularExpressionMatch match = cPoint.match(rest); match.hasMatch(); match = cPoint.match(rest)) {
        const double position = qMax(0.0, MillisecondsToSeconds(match.captured(1)));
        bool ok = false;
        const double level = qBound(cSilentLevel, double(match.captured(2).toInt(&ok)), -cSilentLevel);
        // Taken before an unreadable level is skipped, or the loop would match the same point
        // without end.
        rest = match.captured(3);
        if (!ok)
            continue;
        iEnvelope->AddPoint(position, level, QString());
        if (!havePoints || position < firstPosition) {
            firstPosition = position;
            firstLevel = level;
        }
        // Points may come in any order; of several at the latest position, the last one read
        // counts.
        if (!havePoints || position >= lastPosition) {
            lastPosition = position;
            lastLevel = level;
        }
        havePoints = true;
    }
    if (!havePoints)
        return;
    if (lastLevel != 0)
        iEnvelope->AddPoint(iDuration, cSilentLevel, QString());
    // A first point at position 0 already sets the starting level, so none is added there.
    if (firstLevel != 0 && firstPosition != 0)
        iEnvelope->AddPoint(0, cSilentLevel, QString());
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
    // Hour and block are ignored: the whole file is loaded whatever part is asked for.
    return DoLoadPlaylist(iFilename, iProgress);
}

TRef<IPlaylist> TEDTPlaylistImporter::DoLoadPlaylist(const QString& iFilename, IProgressIndicator*)
{
    const TRef<IPlaylist> playlist = Factory().CreatePlaylist();
    const QStringList lines = DecodeTextLines(ReadFileBytes(iFilename), TTextEncoding::UTF8);
    const QFileInfo info(iFilename);
    // Items are files numbered from 0 in a folder beside the EDT file that bears its base name:
    // /a/show.edt starts with /a/show/0.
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
        if (name == QLatin1String("Mark")) {
            // Only closes the entry. The next is opened by the first other name=value line, so
            // repeated or trailing marks create no empty items and use up no number.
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
            const double position = MillisecondsToSeconds(value);
            // The cue is the distance between the two positions: 1000 followed by 181000 sets the
            // previous item's to 180 s.
            if (previous && havePreviousPosition)
                previous->SetCuePosition(ptStartNext, position - previousPosition);
            previousPosition = position;
            havePreviousPosition = true;
        } else if (name == QLatin1String("Fade")) {
            // An entry whose file has no envelope keeps its other values.
            try {
                // Uses the duration set so far, so a Length line affects the closing point only
                // when it comes before Fade.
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
    return DoLoadPlaylistPart(iFilename, -1, -1, iProgress);
}

TRef<IPlaylist> TCarmenCommercialPlaylistImporter::DoLoadPlaylistPart(const QString& iFilename, int iHour, int iBlock,
                                                                      IProgressIndicator* iProgress)
{
    // The IDs are resolved through the lookup, so without one the import stops before reading the
    // file.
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
        // The configuration maps the line's name to a slot "hour-block". With hour 14 and block
        // -1, a name mapped to 14-2 passes and one mapped to 15-1 is skipped, as is a name whose
        // slot is absent or malformed.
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
        // Semicolons, whitespace or runs of both separate the IDs, and 0 adds nothing: "12; 0;15"
        // looks up 12 and 15.
        for (const QString& id : value.split(cSeparators, Qt::SkipEmptyParts)) {
            if (id != QLatin1String("0"))
                playlist->Add(LookupItem(id, TItemIDKind::ID).Get());
        }
    }
    return playlist;
}
