/*
 * Reads scheduler playlists line by line: each ParseLine takes one line, checks its hour and block
 * against the filters and adds at most one item to the playlist. Where a line depends on those
 * before it, the current hour and block, the options or a pending title are kept in member fields,
 * so lines must arrive in file order. BeginImport and PrepareFile set up such state before the
 * first line. Depending on the format, a line that does not fit is passed over or reported by an
 * exception.
 */
#include "Playlist/Importers/SchedulerLineImporters.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// A filter of -1 is open; otherwise the numbers must be equal. What a block is depends on the
// caller: the minute for the CSV files, minute * 100 + second for DynaMix.
bool PassesFilters(int iHour, int iBlock, int iHourFilter, int iBlockFilter)
{
    return (iHourFilter == -1 || iHourFilter == iHour) && (iBlockFilter == -1 || iBlockFilter == iBlock);
}

// Counts from 1, so number 4 is iFields.at(3), and gives an empty text beyond the end. Callers
// need no size check, but cannot tell a missing field from an empty one.
QString FieldOrEmpty(const QStringList& iFields, int iNumber)
{
    return iNumber >= 1 && iNumber <= iFields.size() ? iFields.at(iNumber - 1) : QString();
}

// pitUnknown is the fallback, which the callers take to mean that no type was given.
TPlaylistItemType ItemTypeOfKey(const QString& iKey)
{
    return TEnum<TPlaylistItemType>::FromKeyDef(iKey.trimmed(), pitUnknown);
}

// Both callers pass the factory's default tasks as iDefault, not the tasks in force, so a second
// option line does not build on the first.
TFileImportTasks ImportTasksOfText(const QString& iText, TFileImportTasks iDefault)
{
    return TFileImportTasks::FromMask(TEnum<TFileImportTask>::Table().SetFromString(iText.trimmed(), iDefault.Mask()));
}

// A number of a time read from the file; iLimit and more make the line fail.
int BoundedTimePart(const QString& iDigits, int iLimit, const QString& iWhat)
{
    // Some patterns take any number of digits, so ok also catches numbers too large for an int.
    bool ok = false;
    const int value = iDigits.toInt(&ok);
    if (!ok || value < 0 || value >= iLimit)
        throw Exception(Tr("Invalid %1: %2").arg(iWhat, iDigits));
    return value;
}

// Finds HH:MM or HH:MM:SS at the start of a text and ignores what follows. Group 4 holds the
// seconds without their colon and is empty when they are missing.
const QRegularExpression& StartTimeExpression()
{
    static const QRegularExpression cTime(QStringLiteral(R"(^(\d\d):(\d\d)(:(\d\d))?)"));
    return cTime;
}

// "M:SS" or "MM:SS" as seconds.
double MinutesAndSeconds(const QString& iText)
{
    // "3:45" gives 3 * 60 + 45 = 225 s; text without exactly one colon gives 0.
    const QStringList parts = iText.split(u':');
    if (parts.size() != 2)
        return 0;
    return parts.at(0).toInt() * 60.0 + parts.at(1).toInt();
}

QString FolderOf(const QString& iFilename)
{
    return QFileInfo(iFilename).absolutePath();
}

// Registers an importer with its ID, description, extensions and, where Hour or Block is true, the
// matching filter attribute. At least one extension must be given, since the loop cannot run over
// an empty braced list. The preprocessor knows no namespaces, so the macro also works after the
// closing brace.
#define KV_SCHEDULER_CLASS(Name, ID, Description, Hour, Block, ...)                                             \
    KV_DEFINE_CLASS(Name, [](TClassInfoBuilder<Name>& b) {                                                      \
        b.Attribute(ClassIDAttribute(QStringLiteral(ID)));                                                      \
        b.Attribute(ClassDescriptionAttribute(QStringLiteral(Description)));                                    \
        for (const char* extension : {__VA_ARGS__})                                                             \
            b.Attribute(SupportsExtensionAttribute(QString::fromLatin1(extension)));                            \
        if (Hour)                                                                                               \
            b.Attribute(SupportsHourFilterAttribute());                                                         \
        if (Block)                                                                                              \
            b.Attribute(SupportsBlockFilterAttribute());                                                        \
    })

} // namespace

// Walks the line once, with a flag for being inside quotes, where separators are plain text. The
// line a,"b,""c""",d gives the fields a and b,"c" and d. The list is never empty, as an empty line
// gives one empty field, so callers may use at(0). A quote left open takes in the rest of the
// line.
QStringList SplitFieldsAt(const QString& iLine, QChar iSeparator)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype index = 0; index < iLine.size(); ++index) {
        const QChar c = iLine.at(index);
        if (quoted) {
            if (c != u'"') {
                field += c;
            } else if (index + 1 < iLine.size() && iLine.at(index + 1) == u'"') {
                // A doubled quote inside quotes stands for one. The extra step skips its second
                // half, which would otherwise end the quoted part.
                field += c;
                ++index;
            } else {
                quoted = false;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == iSeparator) {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // No separator follows the last field, so it is added here; "a," therefore gives two fields,
    // the second one empty.
    fields.append(field);
    return fields;
}

QStringList SplitDelimitedFields(const QString& iLine)
{
    // One tab anywhere in the line, even inside quotes, makes the tab the separator and commas
    // plain text. The choice is made anew for each line.
    return SplitFieldsAt(iLine, iLine.contains(u'\t') ? QChar(u'\t') : QChar(u','));
}

// Keeps ASCII letters, digits and hyphens and turns other characters into underscores: "My Song -
// Mix 2" becomes "My_Song_-_Mix_2". Slashes, backslashes and dots are replaced as well, so the
// result is a single name without folder or extension.
QString FilenameSafeForm(const QString& iName)
{
    QString text = iName;
    // Has to come before the loop, which would turn the three characters into three underscores
    // instead of one letter.
    text.replace(QStringLiteral("\u00EF\u00BF\u00BD"), QStringLiteral("a"));
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        const bool keep = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-';
        if (!keep)
            c = u'_';
    }
    return text;
}

// ---- TPI ----

KV_SCHEDULER_CLASS(TTPIPlaylistImporter, "TPI", "TPI Text Playlist Import File", true, true, "txt", "tpi")

void TTPIPlaylistImporter::BeginImport(IPlaylist* iPlaylist, int iHour, int iBlock)
{
    // Options and the block count belong to one file; without the reset, those of an earlier
    // import would act on the next.
    TLineBasedPlaylistImporter::BeginImport(iPlaylist, iHour, iBlock);
    fOverrideItemType = pitUnknown;
    fFileTasks = FileImportTasks();
    fHaveBlockMarker = false;
}

// Field 4 names the option and field 5 holds its value; other names are ignored. A setting holds
// for the F lines after it until a further option replaces it.
void TTPIPlaylistImporter::ReadOption(const QStringList& iFields)
{
    const QString name = FieldOrEmpty(iFields, 4);
    if (name == QLatin1String("ItemType"))
        fOverrideItemType = ItemTypeOfKey(FieldOrEmpty(iFields, 5));
    else if (name == QLatin1String("ImportTasks"))
        fFileTasks = ImportTasksOfText(FieldOrEmpty(iFields, 5), Factory().GetDefaultImportTasks());
}

TRef<IPlaylistItem> TTPIPlaylistImporter::ItemOfLine(const QString& iType, const QStringList& iFields)
{
    const QString value = FieldOrEmpty(iFields, 4);
    if (iType == QLatin1String("D")) {
        const TRef<IPlaylistItem> item = Factory().CreateDummyPlaylistItem();
        item->SetTitle(value);
        return item;
    }
    if (iType == QLatin1String("E") || iType == QLatin1String("I")) {
        const QString id = value.trimmed();
        if (id.isEmpty())
            throw EInvalidLine(Tr("ID field missing"));
        return LookupItem(id, iType == QLatin1String("E") ? TItemIDKind::ExternalID : TItemIDKind::InternalID);
    }
    if (iType == QLatin1String("F")) {
        const TRef<IPlaylistItem> item = CreateFileItemWithTasks(value, fFileTasks);
        // The order sets the precedence: the type from the option comes first, and a known type in
        // field 7 of the line itself replaces it.
        if (fOverrideItemType != pitUnknown)
            item->SetItemType(fOverrideItemType);
        // Title and artist are set only when given, so an empty field leaves what the item already
        // has.
        if (const QString title = FieldOrEmpty(iFields, 5); !title.isEmpty())
            item->SetTitle(title);
        if (const QString artist = FieldOrEmpty(iFields, 6); !artist.isEmpty())
            item->SetArtist(artist);
        if (const TPlaylistItemType type = ItemTypeOfKey(FieldOrEmpty(iFields, 7)); type != pitUnknown)
            item->SetItemType(type);
        return item;
    }
    throw EInvalidLine(Tr("Unsupported line type: %1").arg(iType));
}

// The order of the steps matters: options count whatever the filters say, a time moves the current
// hour before the hour filter looks at it, and block markers are counted only in hours that pass.
void TTPIPlaylistImporter::ParseLine(int, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                                     IProgressIndicator*)
{
    if (iLine.trimmed().isEmpty())
        return;
    const QStringList fields = SplitDelimitedFields(iLine);
    const QString type = FieldOrEmpty(fields, 3);
    if (type == QLatin1String("O")) {
        ReadOption(fields);
        return;
    }
    const QRegularExpressionMatch time = StartTimeExpression().match(FieldOrEmpty(fields, 1));
    const bool hasStart = time.hasMatch();
    int startSeconds = 0;
    if (hasStart) {
        const int hour = BoundedTimePart(time.captured(1), 24, Tr("hour"));
        const int minute = BoundedTimePart(time.captured(2), 60, Tr("minute"));
        const int second = time.captured(4).isEmpty() ? 0 : BoundedTimePart(time.captured(4), 60, Tr("second"));
        startSeconds = hour * 3600 + minute * 60 + second;
        // Kept for the lines that follow: one without a time belongs to the hour set last.
        fCurrentHour = hour;
    }
    if (iHour != -1 && iHour != fCurrentHour)
        return;
    static const QHash<QString, TTiming> cTimings{{QStringLiteral("N"), timNormal},   {QStringLiteral("H"), timHard},
                                                  {QStringLiteral("S"), timSoft},     {QStringLiteral("B"), timBacktimed},
                                                  {QStringLiteral("F"), timFixed},    {QStringLiteral("E"), timExcluded}};
    const QString code = FieldOrEmpty(fields, 2);
    // An empty or unknown code is no error; the item then keeps the timing it was created with.
    const bool hasTiming = cTimings.contains(code);
    const TTiming timing = cTimings.value(code, timNormal);
    // Hard and soft timing get their fixed time from this line, so without one there is nothing to
    // set below. The check precedes the type, so it holds for block markers too.
    if (hasTiming && (timing == timHard || timing == timSoft) && !hasStart)
        throw EInvalidLine(Tr("Start time must be given if timing is H or S"));
    if (type == QLatin1String("B")) {
        bool isNumber = false;
        const int number = FieldOrEmpty(fields, 4).trimmed().toInt(&isNumber);
        // A marker with a number sets the block; one without counts on from the last and starts at
        // 1. Markers with no number, no number, 7 and no number give 1, 2, 7 and 8.
        fCurrentBlock = isNumber ? number : (fHaveBlockMarker ? fCurrentBlock + 1 : 1);
        fHaveBlockMarker = true;
        return;
    }
    if (iBlock != -1 && iBlock != fCurrentBlock)
        return;
    // Adds nothing, but a time in the line has already moved the current hour.
    if (type == QLatin1String("R"))
        return;
    const TRef<IPlaylistItem> item = ItemOfLine(type, fields);
    if (hasTiming) {
        item->SetTiming(timing);
        // The fixed time is a fraction of a day: 10:15:30 is 36930 s, and 36930 / 86400 is about
        // 0.4274.
        if (timing == timHard || timing == timSoft)
            item->SetFixTime(TDateTime(startSeconds / 86400.0));
        item->SetCustomized(true);
    }
    iPlaylist->Add(item.Get());
}

// ---- simple CSV ----

KV_DEFINE_CLASS(TBaseSimpleCSVPlaylistImporter, [](TClassInfoBuilder<TBaseSimpleCSVPlaylistImporter>&) {})

void TBaseSimpleCSVPlaylistImporter::BeginImport(IPlaylist* iPlaylist, int iHour, int iBlock)
{
    TLineBasedPlaylistImporter::BeginImport(iPlaylist, iHour, iBlock);
    fOverrideItemType = pitUnknown;
    fFileTasks = FileImportTasks();
}

// Field 1 is the time, field 2 the key and field 3 a further text. The minute serves as the block,
// so "10:15,..." passes for hour 10 and block 15. Seconds may be present but are not used.
void TBaseSimpleCSVPlaylistImporter::ParseLine(int, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                                               IProgressIndicator*)
{
    if (iLine.isEmpty())
        return;
    static const QRegularExpression cItemType(QStringLiteral(R"(^#\s+ItemType=(\S+))"));
    static const QRegularExpression cImportTasks(QStringLiteral(R"(^#\s+ImportTasks=(.*))"));
    // Lines with # are settings or remarks and add no item. The two known settings need white
    // space after the # and act on the lines after them.
    if (iLine.startsWith(u'#')) {
        if (const QRegularExpressionMatch type = cItemType.match(iLine); type.hasMatch())
            fOverrideItemType = ItemTypeOfKey(type.captured(1));
        else if (const QRegularExpressionMatch tasks = cImportTasks.match(iLine); tasks.hasMatch())
            fFileTasks = ImportTasksOfText(tasks.captured(1), Factory().GetDefaultImportTasks());
        return;
    }
    const QStringList fields = SplitDelimitedFields(iLine);
    const QRegularExpressionMatch time = StartTimeExpression().match(FieldOrEmpty(fields, 1));
    // Thrown before the filters, so a line without a time is invalid whichever hour is asked for.
    if (!time.hasMatch())
        throw EInvalidLine(QString());
    if (!PassesFilters(time.captured(1).toInt(), time.captured(2).toInt(), iHour, iBlock))
        return;
    // The derived class decides what the key means; a null item is simply not added.
    if (const TRef<IPlaylistItem> item = LookupKeyItem(FieldOrEmpty(fields, 2), FieldOrEmpty(fields, 3)))
        iPlaylist->Add(item.Get());
}

KV_SCHEDULER_CLASS(TSimpleCSVInternalIDPlaylistImporter, "SimpleCSVInternalID", "Simple CSV File (Internal ID)", true,
                   true, "csv", "txt")

TRef<IPlaylistItem> TSimpleCSVInternalIDPlaylistImporter::LookupKeyItem(const QString& iKey, const QString&)
{
    return LookupItem(iKey, TItemIDKind::InternalID);
}

KV_SCHEDULER_CLASS(TSimpleCSVExternalIDPlaylistImporter, "SimpleCSVExternalID", "Simple CSV File (External ID)", true,
                   true, "csv", "txt")

TRef<IPlaylistItem> TSimpleCSVExternalIDPlaylistImporter::LookupKeyItem(const QString& iKey, const QString&)
{
    return LookupItem(iKey, TItemIDKind::ExternalID);
}

KV_SCHEDULER_CLASS(TSimpleCSVFilenamePlaylistImporter, "SimpleCSVFilename", "Simple CSV File (Filename)", true, true,
                   "csv", "txt")

TRef<IPlaylistItem> TSimpleCSVFilenamePlaylistImporter::LookupKeyItem(const QString& iKey, const QString& iFurther)
{
    // Of the three CSV classes only this one creates items from files, so only here do the #
    // settings take effect.
    const TRef<IPlaylistItem> item = CreateFileItemWithTasks(iKey, FileTasks());
    if (OverrideItemType() != pitUnknown)
        item->SetItemType(OverrideItemType());
    if (!iFurther.isEmpty())
        item->SetTitle(iFurther);
    return item;
}

// ---- DynaMix ----

KV_SCHEDULER_CLASS(TDynaMixPlaylistImporter, "DynaMix", "DynaMix", true, true, "log")

void TDynaMixPlaylistImporter::ParseLine(int, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                                         IProgressIndicator*)
{
    // Start time, file name, length and title, separated by tabs. Lines of another form are
    // skipped without an error.
    static const QRegularExpression cLine(
        QStringLiteral(R"(^\s*(\d+):(\d\d):(\d\d)\t(.+)\t\s?(\d+):(\d\d)\t(.*))"));
    const QRegularExpressionMatch match = cLine.match(iLine);
    if (!match.hasMatch())
        return;
    // The numbers are checked before the filter, so an hour of 24 or a length of 60 minutes fails
    // the line even when its slot is not wanted.
    const int hour = BoundedTimePart(match.captured(1), 24, Tr("hour"));
    const int minute = BoundedTimePart(match.captured(2), 60, Tr("minute"));
    const int second = BoundedTimePart(match.captured(3), 60, Tr("second"));
    const int lengthMinutes = BoundedTimePart(match.captured(5), 60, Tr("length"));
    const int lengthSeconds = match.captured(6).toInt();
    // The block is minute and second in one number: 10:30:15 is hour 10, block 3015.
    if (!PassesFilters(hour, minute * 100 + second, iHour, iBlock))
        return;
    const TRef<IPlaylistItem> item = CreateFileItem(match.captured(4));
    item->SetTitle(match.captured(7));
    // The length in the log is only a fallback; a duration the item already has wins.
    if (item->GetDuration() == 0)
        item->SetDuration(lengthMinutes * 60.0 + lengthSeconds);
    iPlaylist->Add(item.Get());
}

// ---- DynaMix LST ----

KV_SCHEDULER_CLASS(TDynaMixLSTPlaylistImporter, "DynaMixLST", "DynaMix LST", true, true, "lst")

void TDynaMixLSTPlaylistImporter::BeginImport(IPlaylist* iPlaylist, int iHour, int iBlock)
{
    // Clearing the pending entry matters when a file ends on a time line: the first line of the
    // next import would otherwise be taken for a file name.
    TLineBasedPlaylistImporter::BeginImport(iPlaylist, iHour, iBlock);
    fStartHour = 0;
    fStartBlock = 0;
    fTitle.clear();
    fNextIsFilename = false;
}

void TDynaMixLSTPlaylistImporter::ParseLine(int, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                                            IProgressIndicator*)
{
    // An entry takes two lines: time and title, then the file name. The flag is cleared before the
    // filter check, so an entry that is filtered out still uses up its file name line.
    if (fNextIsFilename) {
        fNextIsFilename = false;
        if (fStartHour < 0 || !PassesFilters(fStartHour, fStartBlock, iHour, iBlock))
            return;
        const TRef<IPlaylistItem> item = CreateFileItem(iLine);
        item->SetTitle(fTitle);
        iPlaylist->Add(item.Get());
        return;
    }
    static const QRegularExpression cTime(QStringLiteral(R"(^\s*(\d+):(\d\d):(\d\d)\s(.*))"));
    const QRegularExpressionMatch match = cTime.match(iLine);
    if (!match.hasMatch())
        return;
    // The file name line belongs to this entry even when its time is bad
    // (then it adds nothing).
    fNextIsFilename = true;
    // These assignments have to precede the checks below, because a throw leaves the method at
    // once and -1 must already stand.
    fStartHour = -1;
    fTitle = match.captured(4);
    const int hour = BoundedTimePart(match.captured(1), 24, Tr("hour"));
    const int minute = BoundedTimePart(match.captured(2), 60, Tr("minute"));
    const int second = BoundedTimePart(match.captured(3), 60, Tr("second"));
    fStartHour = hour;
    fStartBlock = minute * 100 + second;
}

// ---- SR text ----

KV_SCHEDULER_CLASS(TSRTextPlaylistImporter, "SRText", "SR Text Playlist", true, false, "txt")

void TSRTextPlaylistImporter::ParseLine(int iIndex, const QString& iLine, IPlaylist* iPlaylist, int iHour, int,
                                        IProgressIndicator*)
{
    // The lines with index 0 and 1 are passed over whatever they hold.
    if (iIndex < 2)
        return;
    // "10:15 Foo-Bar 12,5 / 03:45 / x" gives the file "Foo-Bar.wav" in the playlist's folder, a
    // ramp at 12.5 s, a fade out at 225 s, artist "Foo" and title "Bar". Group 5 is the nested
    // decimal part, which is why the time is group 6.
    static const QRegularExpression cLine(
        QStringLiteral(R"(^(\d\d):(\d\d) (.*) (\d+(,\d+)?) / (\d\d:\d\d) / (.*))"));
    const QRegularExpressionMatch match = cLine.match(iLine);
    if (!match.hasMatch())
        return;
    // Only the hour is filtered; the class declares no block filter, so both block values are -1.
    if (!PassesFilters(match.captured(1).toInt(), -1, iHour, -1))
        return;
    const QString name = match.captured(3);
    const TRef<IPlaylistItem> item =
        CreateFileItem(FolderOf(CurrentFilename()) + u'/' + FilenameSafeForm(name) + QStringLiteral(".wav"));
    item->SetCuePosition(ptRamp1, QString(match.captured(4)).replace(u',', u'.').toDouble());
    item->SetCuePosition(ptFadeOut, MinutesAndSeconds(match.captured(6)));
    // Only the first hyphen separates artist and title; further ones stay in the title.
    if (const qsizetype dash = name.indexOf(u'-'); dash >= 0) {
        item->SetArtist(name.left(dash));
        item->SetTitle(name.mid(dash + 1));
    } else {
        item->SetTitle(name);
    }
    iPlaylist->Add(item.Get());
}

// ---- RAM-COMM ----

KV_SCHEDULER_CLASS(TRAMCOMMPlaylistImporter, "RAMCOMM", "RAM-COMM", true, true, "txt")

void TRAMCOMMPlaylistImporter::PrepareFile(const QString& iFilename)
{
    TLineBasedPlaylistImporter::PrepareFile(iFilename);
    fBaseFolder = FolderOf(iFilename);
    fFileExtension = QStringLiteral(".mp3");
    if (IConfiguration* config = Instance()->GetConfig()) {
        const QString section = QStringLiteral("RAM-COMM");
        // The playlist's own folder and ".mp3" are the defaults when nothing is configured. The
        // extension is appended as it stands, so a configured one needs its dot.
        fBaseFolder = config->ReadString(QStringLiteral("Kestrova"), section, QStringLiteral("BaseDir"), fBaseFolder);
        fFileExtension =
            config->ReadString(QStringLiteral("Kestrova"), section, QStringLiteral("FileExtension"), fFileExtension);
    }
    // ParseLine joins folder and name directly, so the separator has to be in place here. An empty
    // folder gets none.
    if (!fBaseFolder.isEmpty() && !fBaseFolder.endsWith(u'/') && !fBaseFolder.endsWith(u'\\'))
        fBaseFolder += u'/';
}

void TRAMCOMMPlaylistImporter::ParseLine(int, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                                         IProgressIndicator*)
{
    if (iLine.trimmed().isEmpty())
        return;
    const QStringList fields = SplitFieldsAt(iLine, u',');
    // Record 20 opens a slot with its time, record 21 ends it, and each record 11 between them is
    // one spot. Other records are ignored.
    const QString record = fields.at(0);
    if (record == QLatin1String("20")) {
        static const QRegularExpression cTime(QStringLiteral(R"(^(\d\d):(\d\d)$)"));
        if (const QRegularExpressionMatch time = cTime.match(FieldOrEmpty(fields, 2)); time.hasMatch()) {
            fCurrentHour = time.captured(1).toInt();
            fCurrentBlock = time.captured(2).toInt();
        }
    } else if (record == QLatin1String("21")) {
        // -1 equals no hour or block that is asked for, so spots after the end record pass only
        // when no filter is set.
        fCurrentHour = -1;
        fCurrentBlock = -1;
    } else if (record == QLatin1String("11") && fields.size() >= 2 &&
               PassesFilters(fCurrentHour, fCurrentBlock, iHour, iBlock)) {
        // "11,4711,x,y,Spring sale" plays "4711.mp3" in the base folder under the title "Spring
        // sale". The title is the fifth field and may be missing.
        const TRef<IPlaylistItem> item = CreateFileItem(fBaseFolder + fields.at(1) + fFileExtension);
        item->SetItemType(pitAdvertising);
        if (fields.size() >= 5)
            item->SetTitle(fields.at(4));
        iPlaylist->Add(item.Get());
    }
}

// ---- Meridian ----

KV_SCHEDULER_CLASS(TMeridianPlaylistImporter, "Meridian", "Meridian", true, true, "txt")

void TMeridianPlaylistImporter::ParseLine(int, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                                          IProgressIndicator*)
{
    // The columns have fixed widths, 21 characters for the file name and 30 for the title, so a
    // line with narrower columns is skipped.
    static const QRegularExpression cLine(QStringLiteral(R"(^(\d\d):(\d\d)\|(.{21})\|(.{30})\|(\d\d):(\d\d))"));
    const QRegularExpressionMatch match = cLine.match(iLine);
    if (!match.hasMatch())
        return;
    if (!PassesFilters(match.captured(1).toInt(), match.captured(2).toInt(), iHour, iBlock))
        return;
    const TRef<IPlaylistItem> item = CreateFileItem(match.captured(3).trimmed());
    QString title = match.captured(4);
    // Takes off the run of hyphens at the end: "News-----" becomes "News". Hyphens inside the
    // title stay, and a title of nothing but hyphens ends up empty.
    while (title.endsWith(u'-'))
        title.chop(1);
    item->SetTitle(title);
    // The length from the list is set only when the import tasks leave out fitDuration, so it does
    // not overwrite a duration taken from the file.
    if (!FileImportTasks().Contains(fitDuration))
        item->SetDuration(match.captured(5).toInt() * 60.0 + match.captured(6).toInt());
    iPlaylist->Add(item.Get());
}

// ---- Zillenbiller SA1 ----

KV_SCHEDULER_CLASS(TZillenbillerSA1PlaylistImporter, "ZillenbillerSA1", "Zillenbiller SA1", true, true, "sa1")

void TZillenbillerSA1PlaylistImporter::ParseLine(int, const QString& iLine, IPlaylist* iPlaylist, int iHour,
                                                 int iBlock, IProgressIndicator*)
{
    static const QRegularExpression cBreak(QStringLiteral(R"(^(\d\d):(\d\d))"));
    // A line that begins with a time starts a break: its hour and minute hold for the spot lines
    // up to the next such line.
    if (const QRegularExpressionMatch match = cBreak.match(iLine); match.hasMatch()) {
        fCurrentHour = match.captured(1).toInt();
        fCurrentBlock = match.captured(2).toInt();
        return;
    }
    // Spot lines are told by their two leading blanks; other lines are ignored.
    if (!iLine.startsWith(QLatin1String("  ")) || !PassesFilters(fCurrentHour, fCurrentBlock, iHour, iBlock))
        return;
    // Columns count from 0: the title is in 9 to 33 with underscores for blanks, and the file name
    // runs from 36 to the end. "Spring_sale" becomes "Spring sale".
    const TRef<IPlaylistItem> item = CreateFileItem(iLine.mid(36));
    item->SetTitle(iLine.mid(9, 25).replace(u'_', u' ').trimmed());
    item->SetItemType(pitAdvertising);
    iPlaylist->Add(item.Get());
}
