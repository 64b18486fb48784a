/*
 * Turns single text lines into playlist items for two schedule formats. Each call of a parser gets
 * one line, checks it, builds an item by ID or file name and appends it to the playlist passed in.
 * For CSV the start time doubles as the hour filter and shows where a new hour begins; fLastHour
 * carries that from line to line, so the order of the lines matters.
 */
#include "Playlist/Formats/CSVPlaylistImporter.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringList.h"
#include "Playlist/Items/ErrorPlaylistItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

QStringList SplitCSVFields(const QString& iLine)
{
    TStringList fields;
    fields.SetCommaText(iLine);
    QStringList result;
    for (int index = 0; index < fields.GetCount(); ++index)
        result.append(fields.Get(index));
    return result;
}

KV_DEFINE_CLASS(TCSVPlaylistImporter, [](TClassInfoBuilder<TCSVPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CSV")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("CSV file")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("csv")));
    b.Attribute(SupportsHourFilterAttribute());
})

TRef<IPlaylistItem> TCSVPlaylistImporter::ItemOfFields(const QStringList& iFields)
{
    // A field the line does not have is a failure, not an empty one.
    for (int field = 1; field <= 3; ++field) {
        // The first non-empty field wins: an internal ID beats an external one, and both beat the
        // file name. A line of two fields whose ID is empty therefore throws at field 2.
        if (field >= iFields.size())
            throw EMessage(Tr("Line has no field %1").arg(field));
        const QString value = iFields.at(field);
        if (value.isEmpty())
            continue;
        switch (field) {
        case 1: return LookupItem(value, TItemIDKind::InternalID);
        case 2: return LookupItem(value, TItemIDKind::ExternalID);
        default: return CreateFileItem(value);
        }
    }
    // All three fields are present but empty; ParseLine then drops the line without a warning.
    return {};
}

void TCSVPlaylistImporter::ParseLine(int, const QString& iLine, IPlaylist* iPlaylist, int iHour, int,
                                     IProgressIndicator*)
{
    const QStringList fields = SplitCSVFields(iLine);
    if (fields.size() < 2)
        throw EInvalidLine(QString());
    // Not anchored at the end, so "08:30:15" matches too and gives hour 8.
    static const QRegularExpression cTime(QStringLiteral(R"(^(\d\d):\d\d)"));
    const QRegularExpressionMatch time = cTime.match(fields.at(0));
    if (!time.hasMatch())
        throw EInvalidLine(QString());
    const int hour = time.captured(1).toInt();
    if (iHour != -1 && hour != iHour)
        return;
    TRef<IPlaylistItem> item;
    try {
        item = ItemOfFields(fields);
    } catch (const Exception& e) {
        // The error item takes the place of the entry, so one bad entry does not end the import.
        AddWarning(e.Message());
        item = TErrorPlaylistItem::CreateWithMessage(Instance(), e.Message());
        item->SetArtist(Tr("Error"));
    }
    if (!item)
        return;
    // Dropped lines return earlier and do not use up the hour change. In a whole-file load the
    // first item of hour 18 gets the hard fix time 18 / 24.0 = 0.75 of a day, which is 18:00.
    if (hour != fLastHour) {
        if (iHour == -1) {
            item->SetTiming(timHard);
            item->SetFixTime(TDateTime(hour / 24.0));
            item->SetCustomized(true);
        }
        fLastHour = hour;
    }
    iPlaylist->Add(item.Get());
}

KV_DEFINE_CLASS(TZaraPlaylistImporter, [](TClassInfoBuilder<TZaraPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Zara")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("ZaraStudio Playlist")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("lst")));
    b.Attribute(SupportsHourFilterAttribute());
})

void TZaraPlaylistImporter::ParseLine(int, const QString& iLine, IPlaylist* iPlaylist, int, int, IProgressIndicator*)
{
    const QStringList fields = iLine.split(u'\t');
    if (fields.size() < 2)
        return;
    // An absolute name stays as it is, apart from "." and ".." parts, which cleanPath folds.
    // Nothing is caught here, so an exception from CreateFileItem leaves ParseLine.
    iPlaylist->Add(CreateFileItem(QDir::cleanPath(QDir::current().absoluteFilePath(fields.at(1)))).Get());
}
