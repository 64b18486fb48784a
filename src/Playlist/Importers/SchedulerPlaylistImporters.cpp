/*
 * Turns one line of a scheduler log into one playlist item: the line is matched, its time compared
 * with the hour and block filters, its ID looked up and the item added. The four music formats
 * have a ParseLine of their own and pass on the last hour and block seen, so lines must be parsed
 * in file order for the first item of each new hour or minute to get its fixed start. The other
 * formats share a single ParseLine, driven by a TKeyLineFormat from Format() and a lookup from
 * LookupKeyItem(); it sets no fixed times. A line that can't be read leaves ParseLine as an
 * exception, unless its format skips such lines.
 */
#include "Playlist/Importers/SchedulerPlaylistImporters.h"

#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Formats/CSVPlaylistImporter.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* iText)
{
    // The context "Kestrova" is part of the key by which Qt finds a translation, so a catalogue
    // must hold these texts under that same context.
    return QCoreApplication::translate("Kestrova", iText);
}

// Two digits of a time; a value the day does not have makes the line
// unreadable rather than a fixed time on another day.
int TimePart(const QString& iDigits, int iLimit)
{
    const int value = iDigits.toInt();
    // The limit itself is already out of range: with 24, "23" passes and "24" throws.
    if (value < 0 || value >= iLimit)
        throw EInvalidLine(QString());
    return value;
}

// A filter of -1 lets everything through, and both filters must agree. Hour filter 14 with block
// filter -1 takes 14:05 and 14:30 but not 15:05. Formats that filter by hour alone pass -1 for
// both block arguments, which makes the second half true.
bool PassesFilters(int iHour, int iBlock, int iHourFilter, int iBlockFilter)
{
    return (iHourFilter == -1 || iHourFilter == iHour) && (iBlockFilter == -1 || iBlockFilter == iBlock);
}

// Looks the ID up, applies the new-hour rule and appends the item.
void AppendWithHourStart(IPlaylist* iPlaylist, const TRef<IPlaylistItem>& iItem, int iHour, int iMinute,
                         int iHourFilter, int& ioLastHour, int& ioLastMinute)
{
    // The caller has already looked the item up. Its timing is set before Add, so the playlist is
    // handed an item that has its fixed start.
    FixStartOfNewHour(iItem.Get(), iHour, iMinute, iHourFilter, ioLastHour, ioLastMinute);
    iPlaylist->Add(iItem.Get());
}

} // namespace

// Works on changes only, comparing with the values the previous call left behind. With minutes
// given, the times 14:05, 14:05, 14:06 after a last time of 13:59 fix the first and third item and
// leave the second as it is. With iMinute -1 the same lines fix just the first, because only the
// hour counts.
void FixStartOfNewHour(IPlaylistItem* iItem, int iHour, int iMinute, int iHourFilter, int& ioLastHour,
                       int& ioLastMinute)
{
    // A negative minute means the format tracks hours only, so an equal hour is enough to leave
    // the item alone.
    if (iHour == ioLastHour && (iMinute < 0 || iMinute == ioLastMinute))
        return;
    // With one hour picked out of the file, items keep the timing they came with. The last hour
    // and minute below still move on.
    if (iHourFilter == -1) {
        iItem->SetTiming(timHard);
        // The time is a fraction of a day: 14:30 is 870 minutes, and 870 / 1440.0 gives about
        // 0.604. The divisor must stay a floating-point number, or the integer division would give
        // 0. qMax turns the -1 of hour-only formats into minute 0; without it hour 14 would become
        // 839 minutes, which is 13:59.
        iItem->SetFixTime(TDateTime((iHour * 60 + qMax(iMinute, 0)) / 1440.0));
        iItem->SetCustomized(true);
    }
    ioLastHour = iHour;
    // An hour-only call leaves the last minute untouched instead of storing -1 in it.
    if (iMinute >= 0)
        ioLastMinute = iMinute;
}

// ---- Powergold ----

KV_DEFINE_CLASS(TPowergoldPlaylistImporter, [](TClassInfoBuilder<TPowergoldPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Powergold")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Powergold Automation File")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("ptm")));
    b.Attribute(SupportsHourFilterAttribute());
})

void TPowergoldPlaylistImporter::ParseLine(int, const QString& iLine, IPlaylist* iPlaylist, int iHour, int,
                                           IProgressIndicator*)
{
    // The pattern isn't anchored, so text may stand before the time. "14:03:20  4711" gives hour
    // 14 and ID 4711; minutes and seconds must be digits but are neither captured nor
    // range-checked.
    static const QRegularExpression cLine(QStringLiteral(R"((\d\d):\d\d:\d\d\s+(\d+))"));
    const QRegularExpressionMatch match = cLine.match(iLine);
    if (!match.hasMatch())
        throw EInvalidLine(QString());
    const int hour = TimePart(match.captured(1), 24);
    // The filter comes before the lookup, so a line of another hour costs no lookup and doesn't
    // change the last hour seen.
    if (!PassesFilters(hour, -1, iHour, -1))
        return;
    // The minute is passed as -1, so only a change of hour fixes an item's start.
    AppendWithHourStart(iPlaylist, LookupItem(match.captured(2), TItemIDKind::ID), hour, -1, iHour, fLastHour,
                        fLastBlock);
}

// ---- MusicMaster ----

KV_DEFINE_CLASS(TMusicMasterPlaylistImporter, [](TClassInfoBuilder<TMusicMasterPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("MusicMaster")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("MusicMaster Playlist File (deprecated)")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("txt")));
    b.Attribute(SupportsHourFilterAttribute());
})

void TMusicMasterPlaylistImporter::ParseLine(int, const QString& iLine, IPlaylist* iPlaylist, int iHour, int,
                                             IProgressIndicator*)
{
    const QStringList fields = SplitCSVFields(iLine);
    // Checked before the fields are read, since at(0) and at(1) need both to exist.
    if (fields.size() < 2)
        throw EInvalidLine(QString());
    // Anchored at the start only: "14:03" and "14:03:20" are both accepted, and just the hour is
    // used.
    static const QRegularExpression cTime(QStringLiteral(R"(^(\d\d):\d\d)"));
    const QRegularExpressionMatch match = cTime.match(fields.at(0));
    if (!match.hasMatch())
        throw EInvalidLine(QString());
    const int hour = TimePart(match.captured(1), 24);
    if (!PassesFilters(hour, -1, iHour, -1))
        return;
    AppendWithHourStart(iPlaylist, LookupItem(fields.at(1), TItemIDKind::ID), hour, -1, iHour, fLastHour,
                        fLastBlock);
}

// ---- MusicGen ----

KV_DEFINE_CLASS(TMusicGenPlaylistImporter, [](TClassInfoBuilder<TMusicGenPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("MusicGen")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("MusicGen/NexGen Log")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("log")));
    b.Attribute(SupportsHourFilterAttribute());
})

void TMusicGenPlaylistImporter::ParseLine(int, const QString& iLine, IPlaylist* iPlaylist, int iHour, int,
                                          IProgressIndicator*)
{
    // The parts of the time may be separated by colons or by whitespace, so "4711 14:03:20" and
    // "4711 14 03 20" read alike. The ID is group 1 and the hour group 2; the separators take up
    // groups 3 and 4.
    static const QRegularExpression cLine(QStringLiteral(R"(^(\d+)\s+(\d\d)(:|\s)\d\d(:|\s)\d\d\s*)"));
    const QRegularExpressionMatch match = cLine.match(iLine);
    if (!match.hasMatch())
        throw EInvalidLine(QString());
    const int hour = TimePart(match.captured(2), 24);
    if (!PassesFilters(hour, -1, iHour, -1))
        return;
    AppendWithHourStart(iPlaylist, LookupItem(match.captured(1), TItemIDKind::ID), hour, -1, iHour, fLastHour,
                        fLastBlock);
}

// ---- Ukimedia ----

KV_DEFINE_CLASS(TUkimediaPlaylistImporter, [](TClassInfoBuilder<TUkimediaPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Ukimedia")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("uki.dispo Export File")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("txt")));
    b.Attribute(SupportsHourFilterAttribute());
})

void TUkimediaPlaylistImporter::ParseLine(int, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                                          IProgressIndicator*)
{
    const QStringList fields = SplitCSVFields(iLine);
    // Only the first and third fields are used, but a line with fewer than six is refused as not
    // being of this format.
    if (fields.size() < 6)
        throw EInvalidLine(QString());
    // Anchored at both ends, so the field must be exactly "HH:MM"; "14:05:00" or a trailing blank
    // makes the line unreadable.
    static const QRegularExpression cTime(QStringLiteral(R"(^(\d\d):(\d\d)$)"));
    const QRegularExpressionMatch match = cTime.match(fields.at(0));
    if (!match.hasMatch())
        throw EInvalidLine(QString());
    const int hour = TimePart(match.captured(1), 24);
    const int minute = TimePart(match.captured(2), 60);
    // The minute serves as the block here, so block filter 5 takes the lines at five past the
    // hour.
    if (!PassesFilters(hour, minute, iHour, iBlock))
        return;
    // Passing the real minute rather than -1 makes every change of minute, not just of hour, start
    // an item at a fixed time.
    AppendWithHourStart(iPlaylist, LookupItem(fields.at(2), TItemIDKind::ID), hour, minute, iHour, fLastHour,
                        fLastBlock);
}

// ---- formats of an hour, a block and a key ----

KV_DEFINE_CLASS(TBaseKeyLinePlaylistImporter, [](TClassInfoBuilder<TBaseKeyLinePlaylistImporter>&) {})

void TBaseKeyLinePlaylistImporter::ParseLine(int, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                                             IProgressIndicator*)
{
    const TKeyLineFormat& format = Format();
    // Tested before the pattern, so that a header is dropped quietly instead of failing as a
    // mismatch. The isEmpty check is needed because every string starts with the empty string:
    // without it, a format with no prefix would skip all its lines.
    if (!format.SkipPrefix.isEmpty() && iLine.startsWith(format.SkipPrefix))
        return;
    const QRegularExpressionMatch match = format.Expression.match(iLine);
    if (!match.hasMatch()) {
        // Formats with fixed-width keys rely on this choice too: a Natural Log line with fewer
        // than 20 characters after the time doesn't match and throws, whereas a short AAS line is
        // passed over.
        if (format.SkipMismatch)
            return;
        throw Exception(Tr("Unable to parse line"));
    }
    // Two digits each: never more than 99, so the filters compare plainly.
    const int hour = match.captured(format.HourGroup).toInt();
    // The group numbers come from the format because some logs put the key before the time. Each
    // pattern must capture two digits in its hour and block groups.
    const int block = match.captured(format.BlockGroup).toInt();
    if (!PassesFilters(hour, block, iHour, iBlock))
        return;
    QString key = match.captured(format.KeyGroup);
    // Keys cut from fixed columns carry padding blanks, which would otherwise become part of the
    // ID being looked up.
    if (format.TrimKey)
        key = key.trimmed();
    // Counted from the end of the key group, not of the whole match. Where the key comes first, as
    // in AAS, this text therefore includes the time columns. The lookups defined in this file
    // ignore it.
    const QString further = iLine.mid(match.capturedEnd(format.KeyGroup));
    // The prefix is joined after trimming, so a blank at its end survives. A null item from the
    // lookup adds nothing and raises no error.
    if (const TRef<IPlaylistItem> item = LookupKeyItem(format.KeyPrefix + key, further))
        iPlaylist->Add(item.Get());
}

// Defines a concrete format: its registration attributes and a lookup by the given kind of ID. The
// pattern is inherited from the base class, so the internal and external ID variants of a format
// read lines identically.
#define KV_DEFINE_KEY_FORMAT_CLASS(Name, ID, Description, Extension, Kind)                                      \
    KV_DEFINE_CLASS(Name, [](TClassInfoBuilder<Name>& b) {                                                      \
        b.Attribute(ClassIDAttribute(QStringLiteral(ID)));                                                      \
        b.Attribute(ClassDescriptionAttribute(QStringLiteral(Description)));                                    \
        b.Attribute(SupportsExtensionAttribute(QStringLiteral(Extension)));                                     \
        b.Attribute(SupportsHourFilterAttribute());                                                             \
        b.Attribute(SupportsBlockFilterAttribute());                                                            \
    })                                                                                                          \
    TRef<IPlaylistItem> Name::LookupKeyItem(const QString& iKey, const QString&)                                \
    {                                                                                                           \
        return LookupItem(iKey, Kind);                                                                          \
    }

// Defines the shared base of such variants, which gets no attributes of its own. The arguments are
// variadic because the designated initializers contain commas; they must follow the field order of
// TKeyLineFormat, and fields left out keep their defaults. The static format is built on the first
// call and then reused for every line.
#define KV_DEFINE_KEY_FORMAT(Name, ...)                                                                         \
    KV_DEFINE_CLASS(Name, [](TClassInfoBuilder<Name>&) {})                                                      \
    const TKeyLineFormat& Name::Format() const                                                                  \
    {                                                                                                           \
        static const TKeyLineFormat cFormat{__VA_ARGS__};                                                       \
        return cFormat;                                                                                         \
    }

// "1405 12 ABC" gives hour 14, block 5 and key "ABC". The blanks before the key are consumed by
// the pattern, so turning trimming off matters only for blanks at the end, which stay part of the
// key.
KV_DEFINE_KEY_FORMAT(TBaseRadiohostCSCPlaylistImporter,
                     .Expression = QRegularExpression(QStringLiteral(R"(^(\d\d)(\d\d)\s+\d+\s+(.*)$)")),
                     .TrimKey = false)
KV_DEFINE_KEY_FORMAT_CLASS(TRadiohostCSCInternalIDPlaylistImporter, "RadiohostCSCInternalID",
                           "Radiohost CSC (Internal ID)", "csc", TItemIDKind::InternalID)
KV_DEFINE_KEY_FORMAT_CLASS(TRadiohostCSCExternalIDPlaylistImporter, "RadiohostCSCExternalID",
                           "Radiohost CSC (External ID)", "csc", TItemIDKind::ExternalID)

KV_DEFINE_KEY_FORMAT(TBaseNaturalLogPlaylistImporter,
                     .Expression = QRegularExpression(QStringLiteral(R"(^(\d\d):(\d\d):\d\d\s(.{20}))")))
KV_DEFINE_KEY_FORMAT_CLASS(TNaturalLogInternalIDPlaylistImporter, "NaturalLogInternalID",
                           "Natural Log Generic Text [NL-Windows] (Internal ID)", "log", TItemIDKind::InternalID)
KV_DEFINE_KEY_FORMAT_CLASS(TNaturalLogExternalIDPlaylistImporter, "NaturalLogExternalID",
                           "Natural Log Generic Text [NL-Windows] (External ID)", "log", TItemIDKind::ExternalID)

KV_DEFINE_KEY_FORMAT(TBaseDutchDaletPlaylistImporter,
                     .Expression = QRegularExpression(QStringLiteral(R"(^(\d\d):(\d\d):\d\d\s\s(.{15}))")))
KV_DEFINE_KEY_FORMAT_CLASS(TDutchDaletInternalIDPlaylistImporter, "DutchDaletInternalID", "Dutch Dalet (Internal ID)",
                           "log", TItemIDKind::InternalID)
KV_DEFINE_KEY_FORMAT_CLASS(TDutchDaletExternalIDPlaylistImporter, "DutchDaletExternalID", "Dutch Dalet (External ID)",
                           "log", TItemIDKind::ExternalID)

KV_DEFINE_KEY_FORMAT(TBaseTLFPlaylistImporter,
                     .Expression =
                         QRegularExpression(QStringLiteral(R"(^(\d\d):(\d\d):\d\d\t\d\d:\d\d\t.*\t\S\t\S\t(\S+))")),
                     .SkipPrefix = QStringLiteral("Starttime"))
KV_DEFINE_KEY_FORMAT_CLASS(TTLFInternalIDPlaylistImporter, "TLFInternalID", "TLF (Internal ID)", "tlf",
                           TItemIDKind::InternalID)
KV_DEFINE_KEY_FORMAT_CLASS(TTLFExternalIDPlaylistImporter, "TLFExternalID", "TLF (External ID)", "tlf",
                           TItemIDKind::ExternalID)

KV_DEFINE_CLASS(TBaseExternalKeyLinePlaylistImporter, [](TClassInfoBuilder<TBaseExternalKeyLinePlaylistImporter>&) {})

TRef<IPlaylistItem> TBaseExternalKeyLinePlaylistImporter::LookupKeyItem(const QString& iKey, const QString&)
{
    // The logs built on this class carry external IDs only, so the kind is fixed here once instead
    // of being a macro argument.
    return LookupItem(iKey, TItemIDKind::ExternalID);
}

// Joins registration and pattern in one class, since these formats have no internal ID variant;
// the lookup is inherited. The extension "asc" is the same for all of them, so a user tells them
// apart by description.
#define KV_DEFINE_EXTERNAL_KEY_FORMAT(Name, ID, Description, ...)                                               \
    KV_DEFINE_CLASS(Name, [](TClassInfoBuilder<Name>& b) {                                                      \
        b.Attribute(ClassIDAttribute(QStringLiteral(ID)));                                                      \
        b.Attribute(ClassDescriptionAttribute(QStringLiteral(Description)));                                    \
        b.Attribute(SupportsExtensionAttribute(QStringLiteral("asc")));                                         \
        b.Attribute(SupportsHourFilterAttribute());                                                             \
        b.Attribute(SupportsBlockFilterAttribute());                                                            \
    })                                                                                                          \
    const TKeyLineFormat& Name::Format() const                                                                  \
    {                                                                                                           \
        static const TKeyLineFormat cFormat{__VA_ARGS__};                                                       \
        return cFormat;                                                                                         \
    }

// AAS has the key in the first 10 characters and the hour at offset 44 (10 + 1 + 30 + 2 + 1),
// hence the changed group numbers. E-power keeps the default groups because its leading date isn't
// captured. Talpa OMS has a key of 7 characters and the hour at offset 71, and its key "1234567"
// is looked up as "CB 1234567".
KV_DEFINE_EXTERNAL_KEY_FORMAT(TAASPlaylistImporter, "AAS", "AAS (NL)",
                              .Expression = QRegularExpression(
                                  QStringLiteral(R"(^(.{10})\s.{30}\d\d\s(\d\d):(\d\d):(\d\d))")),
                              .HourGroup = 2, .BlockGroup = 3, .KeyGroup = 1, .SkipMismatch = true)
KV_DEFINE_EXTERNAL_KEY_FORMAT(TEPowerPlaylistImporter, "EPower", "E-power Universeel (NL)",
                              .Expression =
                                  QRegularExpression(QStringLiteral(R"(^\d\d/\d\d/\d\d (\d\d):(\d\d):\d\d (.{8}))")),
                              .SkipMismatch = true)
KV_DEFINE_EXTERNAL_KEY_FORMAT(TTalpaOMSPlaylistImporter, "TalpaOMS", "Talpa OMS",
                              .Expression = QRegularExpression(
                                  QStringLiteral(R"(^(.{7})\s.{60}\d\d\s(\d\d):(\d\d):(\d\d)\s\d+)")),
                              .HourGroup = 2, .BlockGroup = 3, .KeyGroup = 1, .SkipMismatch = true,
                              .KeyPrefix = QStringLiteral("CB "))
