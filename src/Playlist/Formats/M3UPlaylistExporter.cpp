/*
 * Writes a playlist as M3U text. SavePlaylist collects all lines in a list and only then encodes
 * and writes them in one go. SaveAsM3UData and SaveItem call each other for containers, so nested
 * playlists come out as flat lines between a BEGIN and an END directive. The derived classes
 * differ only in the encoding and the EXTINF switch they pass to the constructor, and in their
 * registered attributes. The directive texts must stay in step with the patterns in
 * M3UPlaylistImporter.cpp, which read them back.
 */
#include "Playlist/Formats/M3UPlaylistExporter.h"

#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <cmath>

namespace {

// Whole seconds with the fraction cut off.
int WholeSeconds(double iSeconds)
{
    // Converting NaN or an infinite value to int is undefined in C++, so such a duration is
    // written as 0.
    if (!std::isfinite(iSeconds))
        return 0;
    // The clamp comes before the cast for the same reason: a value beyond the int range must not
    // reach it. 90.7 gives 90.
    return static_cast<int>(std::clamp(std::trunc(iSeconds), -2147483647.0, 2147483647.0));
}

// Rounds up where WholeSeconds cuts off, so 180.2 seconds are announced as 181 and a fraction of a
// second never becomes 0.
int SecondsRoundedUp(double iSeconds)
{
    if (!std::isfinite(iSeconds))
        return 0;
    return static_cast<int>(std::clamp(std::ceil(iSeconds), -2147483647.0, 2147483647.0));
}

// What the EXTINF line announces: the duration up to the fade end or the
// cue-out, whichever ends it first.
double ExtInfDuration(IPlaylistItem& iItem)
{
    // A position of 0 or less counts as not set. With a duration of 200, a fade end at 190 and a
    // cue-out at 185 the result is 185; with a cue-out of 0 it is 190.
    double duration = iItem.GetDuration();
    const double fadeEnd = iItem.GetCuePosition(ptFadeEnd);
    if (fadeEnd > 0.0 && fadeEnd < duration)
        duration = fadeEnd;
    const double cueOut = iItem.GetCuePosition(ptCueOut);
    if (cueOut > 0.0 && cueOut < duration)
        duration = cueOut;
    return duration;
}

QString AdSlotText(TDateTime iSlot)
{
    // A date value of 0.0 means "no slot"; ParseAdSlot in the importer returns the same value for
    // a field it cannot read, so an absent slot survives a round trip.
    if (iSlot.Value() == 0.0 || !iSlot.IsValid())
        return QString();
    const TDateTimeParts parts = iSlot.Decode();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", parts.Year, parts.Month, parts.Day, parts.Hour,
                             parts.Minute, parts.Second);
}

} // namespace

QString ArtistTitleText(const QString& iArtist, const QString& iTitle)
{
    return iArtist.isEmpty() ? iTitle : iArtist + QStringLiteral(" - ") + iTitle;
}

KV_DEFINE_CLASS(TBaseM3UPlaylistExporter, [](TClassInfoBuilder<TBaseM3UPlaylistExporter>&) {})

TBaseM3UPlaylistExporter::TBaseM3UPlaylistExporter(IInstanceData* iInstance, TTextEncoding iEncoding, bool iExtM3U)
    : TBasePlaylistExporter(iInstance)
    , fEncoding(iEncoding)
    , fExtM3U(iExtM3U)
{
}

void TBaseM3UPlaylistExporter::SavePlaylist(IPlaylist* iPlaylist, const QString& iFilename, IProgressIndicator*)
{
    QStringList lines;
    if (fExtM3U)
        lines.append(QStringLiteral("#EXTM3U"));
    SaveAsM3UData(iPlaylist, lines);
    // The mark is asked for with UTF-8 only.
    WriteFileBytes(iFilename, EncodeTextLines(lines, fEncoding, fEncoding == TTextEncoding::UTF8));
}

void TBaseM3UPlaylistExporter::SaveAsM3UData(IPlaylist* iPlaylist, QStringList& ioLines) const
{
    const int count = iPlaylist->GetCount();
    for (int index = 0; index < count; ++index)
        SaveItem(iPlaylist->GetItem(index).Get(), ioLines);
}

// The order of the tests matters: region and ad containers are tried before the general container,
// as an item that supports both interfaces would otherwise lose its regions or its slot. An item
// that supports none of the interfaces is left out without a line.
void TBaseM3UPlaylistExporter::SaveItem(IPlaylistItem* iItem, QStringList& ioLines) const
{
    const QString title = iItem->GetTitle();
    TRef<IFilePlaylistItem> file;
    TRef<ICommandPlaylistItem> command;
    TRef<IStreamPlaylistItem> stream;
    TRef<IRegionContainerPlaylistItem> regions;
    TRef<IAdContainerPlaylistItem> ad;
    TRef<IContainerPlaylistItem> container;
    if (Supports<IFilePlaylistItem>(iItem, file)) {
        if (fExtM3U)
            ioLines.append(QStringLiteral("#EXTINF:%1,%2")
                               .arg(SecondsRoundedUp(ExtInfDuration(*iItem)))
                               .arg(ArtistTitleText(iItem->GetArtist(), title)));
        ioLines.append(file->GetFilename());
    } else if (Supports<IBreakPlaylistItem>(iItem)) {
        ioLines.append(QStringLiteral("#Kestrova BREAK %1").arg(title));
    } else if (Supports<IDummyPlaylistItem>(iItem)) {
        // The number is filled in first and the title last, so a title that itself contains "%1"
        // is written unchanged.
        ioLines.append(QStringLiteral("#Kestrova DUMMY %1 %2").arg(WholeSeconds(iItem->GetDuration())).arg(title));
    } else if (Supports<ICommandPlaylistItem>(iItem, command)) {
        // Title and command go into one arg call, which replaces both in a single pass; with two
        // calls a "%2" in the title would be taken for the place of the command.
        ioLines.append(QStringLiteral("#Kestrova COMMAND [%1] %2").arg(title, command->GetCommand()));
    } else if (Supports<ISilencePlaylistItem>(iItem)) {
        ioLines.append(QStringLiteral("#Kestrova SILENCE %1 %2").arg(WholeSeconds(iItem->GetDuration())).arg(title));
    } else if (Supports<IStreamPlaylistItem>(iItem, stream)) {
        ioLines.append(QStringLiteral("#Kestrova STREAM %1 [%2] %3")
                           .arg(WholeSeconds(iItem->GetDuration()))
                           .arg(title, stream->GetURL()));
    } else if (Supports<IRegionContainerPlaylistItem>(iItem, regions)) {
        ioLines.append(QStringLiteral("#Kestrova BEGINREGIONCONTAINER %1").arg(title));
        // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would not
        // end. Empty regions are skipped, and the numbers written keep the others in their places.
        for (int region = 1; region <= 255; ++region) {
            if (!regions->HasContent(static_cast<quint8>(region)))
                continue;
            ioLines.append(QStringLiteral("#Kestrova BEGINREGION %1").arg(region));
            SaveAsM3UData(regions->GetContent(static_cast<quint8>(region)).Get(), ioLines);
            ioLines.append(QStringLiteral("#Kestrova ENDREGION"));
        }
        ioLines.append(QStringLiteral("#Kestrova ENDREGIONCONTAINER"));
    } else if (Supports<IAdContainerPlaylistItem>(iItem, ad)) {
        // Without a slot the field is "-", so the line still has its three
        // fields and the reader opens the container.
        QString slot = AdSlotText(ad->GetAdSlot());
        if (slot.isEmpty())
            slot = QStringLiteral("-");
        ioLines.append(QStringLiteral("#Kestrova BEGINADCONTAINER \"%1\" %2 %3").arg(title, slot).arg(ad->GetAdBlock()));
        SaveAsM3UData(ad->GetPlaylist().Get(), ioLines);
        ioLines.append(QStringLiteral("#Kestrova ENDADCONTAINER"));
    } else if (Supports<IContainerPlaylistItem>(iItem, container)) {
        ioLines.append(QStringLiteral("#Kestrova BEGINCONTAINER %1").arg(title));
        SaveAsM3UData(container->GetPlaylist().Get(), ioLines);
        ioLines.append(QStringLiteral("#Kestrova ENDCONTAINER"));
    }
}

KV_DEFINE_CLASS(TM3UPlaylistExporter, [](TClassInfoBuilder<TM3UPlaylistExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("M3U")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("M3U Playlist")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("m3u")));
})

KV_DEFINE_CLASS(TExtM3UPlaylistExporter, [](TClassInfoBuilder<TExtM3UPlaylistExporter>& b) {
    // Shares the extension "m3u" with the plain writer; only the class ID tells the two apart.
    b.Attribute(ClassIDAttribute(QStringLiteral("ExtM3U")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Extended M3U Playlist")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("m3u")));
})

// "M38U" is the ID that settings store for this writer.
KV_DEFINE_CLASS(TM3U8PlaylistExporter, [](TClassInfoBuilder<TM3U8PlaylistExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("M38U")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("M3U8 Playlist")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("m3u8")));
})
