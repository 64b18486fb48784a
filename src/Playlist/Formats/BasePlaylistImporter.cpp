/*
 * Turns playlist files into playlists, whole or by hour and block, on top of the parsing a format
 * class supplies. A load resets the per-file state and runs DoLoadPlaylist; for an hour or block
 * the result is cut by SplitPlaylist and the numbered parts are kept, so further requests for the
 * same file need no new parsing. In automatic split mode the format reads the part itself,
 * provided its class carries the matching filter attribute. LookupItem and CreateFileItem supply
 * items for the entries, and the lookup database is chosen at the first lookup after each reset.
 */
#include "Playlist/Formats/BasePlaylistImporter.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DBAccessIntf.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/DurationTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgressIndicator.h"
#include "Playlist/Items/ErrorPlaylistItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The lookup database of the instance: the first enabled one that can look up.
TRef<IDatabase> FirstEnabledDatabase(IInstanceData* iInstance)
{
    IDatabaseList* databases = iInstance->GetDatabases();
    if (!databases)
        return {};
    for (int index = 0; index < databases->GetCount(); ++index) {
        TRef<IDatabase> database = databases->GetItem(index);
        if (database && database->GetEnabled())
            return database;
    }
    return {};
}

// The three patterns share their group numbers, on which SlotOfMatch relies: 1 the year with any
// century, 2 the century, 3 the two-digit year, 4 month, 5 day, 6 hour, 7 block. Hyphens are
// optional except the one before the block number, as in "2024031506-2".
const QRegularExpression& SlotPattern(TPlaylistImportStyle iStyle)
{
    static const QRegularExpression cDay(QStringLiteral(R"(^((20)?(\d\d))-?(\d\d)-?(\d\d)$)"));
    static const QRegularExpression cHour(QStringLiteral(R"(^((20)?(\d\d))-?(\d\d)-?(\d\d)-?(\d\d)$)"));
    static const QRegularExpression cBlock(QStringLiteral(R"(^((20)?(\d\d))-?(\d\d)-?(\d\d)-?(\d\d)-(\d+)$)"));
    switch (iStyle) {
    case isHour: return cHour;
    case isBlock: return cBlock;
    default: return cDay;
    }
}

// The same patterns with the century taken whenever the name starts with it.
QRegularExpression WithCentury(const QRegularExpression& iPattern)
{
    // The atomic group cannot give back a "20" it has taken, and it captures nothing, so the group
    // numbers stay as they are. The text searched for must equal the start of the SlotPattern
    // patterns exactly, or the pattern comes back unchanged.
    QString text = iPattern.pattern();
    text.replace(QStringLiteral("^((20)?(\\d\\d))"), QStringLiteral("^((?>(20)?)(\\d\\d))"));
    return QRegularExpression(text);
}

// Writes the outputs only on success. iRaise decides whether an impossible date raises or gives
// false.
bool SlotOfMatch(const QRegularExpressionMatch& iMatch, bool iRaise, TDateTime& oSlot, int& oBlock)
{
    TDateTimeParts parts;
    // "20240315" has a century, so group 1 is 2024; "240315" has none, so group 3 gives 2000 + 24.
    parts.Year = iMatch.capturedLength(2) > 0 ? iMatch.captured(1).toInt() : 2000 + iMatch.captured(3).toInt();
    parts.Month = iMatch.captured(4).toInt();
    parts.Day = iMatch.captured(5).toInt();
    TDateTime date;
    if (iRaise)
        date = TDateTime::Encode(parts);
    else if (!TDateTime::TryEncode(parts, date))
        return false;
    const int hour = iMatch.lastCapturedIndex() >= 6 ? iMatch.captured(6).toInt() : 0;
    bool blockOk = true;
    // A day match ends at group 5 and an hour match at group 6, so the part a style lacks counts
    // as 0. A block number too large for an int gives false even with iRaise.
    const int block = iMatch.lastCapturedIndex() >= 7 ? iMatch.captured(7).toInt(&blockOk) : 0;
    if (!blockOk)
        return false;
    // TDateTime counts in days: hour 6 adds 0.25.
    oSlot = date + hour / 24.0;
    oBlock = block;
    return true;
}

} // namespace

bool IsURLName(const QString& iName)
{
    static const QRegularExpression cScheme(QStringLiteral(R"(^[A-Za-z][A-Za-z0-9+.\-]+://)"));
    return cScheme.match(iName).hasMatch();
}

bool FilenameToSlotOf(const QString& iFilename, TPlaylistImportStyle iStyle, TDateTime& oSlot, int& oBlock)
{
    const QString name = QFileInfo(iFilename).completeBaseName();
    const QRegularExpression& pattern = SlotPattern(iStyle);
    // A name that starts with the century is read with it; only a name that
    // fits no other way is read without it, and then only as a real date
    // ("2024-03-15" is no hour of 2020, month 24).
    static const QRegularExpression cWithCentury[] = {WithCentury(SlotPattern(isDay)), WithCentury(SlotPattern(isHour)),
                                                      WithCentury(SlotPattern(isBlock))};
    // Indexed by the style, so the order of the array must follow the values of isDay, isHour and
    // isBlock.
    const QRegularExpressionMatch first = cWithCentury[iStyle].match(name);
    if (first.hasMatch())
        return SlotOfMatch(first, true, oSlot, oBlock);
    // As a day, "201203" fails above because too few digits follow the "20"; here it is read as
    // 2020-12-03. "202403" would be month 24 and gives false.
    const QRegularExpressionMatch second = pattern.match(name);
    return second.hasMatch() && SlotOfMatch(second, false, oSlot, oBlock);
}

// Distributes the items over parts numbered from iFirstPart. A part is created when its first item
// arrives, so a number without items has no entry in oParts, and readers must allow for gaps.
void SplitPlaylist(IInstanceData* iInstance, IPlaylist* iSource, TPlaylistSplitMode iMode, int iFirstPart,
                   TPlaylistParts& oParts, const QString& iParameter)
{
    oParts.clear();
    if (iMode == smAutomatic)
        throw EAssertionFailed(QStringLiteral("Automatic splitting is done by the format"));
    IFactory& factory = *iInstance->GetFactory();
    if (iMode == smNone) {
        oParts.insert(iFirstPart, QueryForced<IPlaylist>(iSource->CloneList()));
        return;
    }
    double splitDuration = 0.0;
    if (iMode == smDuration) {
        splitDuration = ParseTimeValue(iParameter, 0.0);
        // Written as a negation so that NaN is refused along with zero and negative values.
        if (!(splitDuration > 0.0))
            throw Exception(Tr("When splitting by duration, a valid duration must be specified."));
    }
    // Relies on the title modes standing at the end of the enum, from smTitle on.
    if (iMode >= smTitle && iParameter.isEmpty())
        throw Exception(Tr("Title was not specified."));

    int current = iFirstPart;
    const int count = iSource->GetCount();
    auto add = [&](IPlaylistItem* iItem) {
        TRef<IPlaylist>& part = oParts[current];
        if (!part)
            part = factory.CreatePlaylist();
        part->Add(iItem);
    };
    auto startNext = [&](int iIndex) {
        // A match on the very first item keeps the current number, as there is nothing before it
        // to close.
        if (iIndex != 0)
            ++current;
    };
    for (int index = 0; index < count; ++index) {
        const TRef<IPlaylistItem> item = iSource->GetItem(index);
        const QString title = item->GetTitle();
        switch (iMode) {
        case smFixedTime:
            if (item->GetTiming() == timHard || item->GetTiming() == timSoft)
                startNext(index);
            add(item.Get());
            break;
        case smDuration: {
            add(item.Get());
            const TRef<IPlaylist>& part = oParts[current];
            // Tested after adding, so the item that reaches the limit still belongs to the part.
            // If durations simply add up, items of 40, 30 and 20 with a limit of 60 give one part
            // with the first two and another with the third.
            if (part->GetEffectiveDuration() >= splitDuration || part->GetEndTime().Value() == -1.0)
                ++current;
            break;
        }
        case smTitle:
        case smExactTitle:
            if (iMode == smTitle ? title.contains(iParameter) : title == iParameter)
                startNext(index);
            add(item.Get());
            break;
        case smTitleRemove:
        case smExactTitleRemove:
            // The matching item only separates and is dropped. With X as the match and numbering
            // from 1, A X X B puts A in part 1 and B in part 3; part 2 has no entry.
            if (iMode == smTitleRemove ? title.contains(iParameter) : title == iParameter)
                startNext(index);
            else
                add(item.Get());
            break;
        default:
            break;
        }
    }
}

// ---- TBasePlaylistImporter ----

KV_DEFINE_CLASS(TBasePlaylistImporter, [](TClassInfoBuilder<TBasePlaylistImporter>& b) {
    b.Implements<IPlaylistImporter>();
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Playlist file import filter")));
})

TBasePlaylistImporter::TBasePlaylistImporter(IInstanceData* iInstance)
    : TBaseFileStorage(iInstance)
    , fFileImportTasks(iInstance->GetFactory()->GetDefaultImportTasks())
{
    fLastHourParts.reserve(24);
    IDatabaseList* databases = iInstance->GetDatabases();
    // Stays null when there is no database or the first one offers no lookup;
    // DetermineCurrentDatabase then searches the enabled ones.
    if (databases && databases->GetCount() > 0)
        fItemLookup = Query<IItemLookup>(databases->GetItem(0));
}

TBasePlaylistImporter::~TBasePlaylistImporter() = default;

void TBasePlaylistImporter::SetItemLookup(IItemLookup* iValue)
{
    fItemLookup = TRef<IItemLookup>(iValue);
}

void TBasePlaylistImporter::SetFileImportTasks(TFileImportTasks iValue)
{
    fFileImportTasks = iValue;
}

void TBasePlaylistImporter::SetDefaultItemType(TPlaylistItemType iValue)
{
    fDefaultItemType = iValue;
}

void TBasePlaylistImporter::SetHourSplitMode(TPlaylistSplitMode iValue)
{
    fHourSplitMode = iValue;
}

void TBasePlaylistImporter::SetHourSplitParameter(const QString& iValue)
{
    fHourSplitParameter = iValue;
}

void TBasePlaylistImporter::SetBlockSplitMode(TPlaylistSplitMode iValue)
{
    fBlockSplitMode = iValue;
}

void TBasePlaylistImporter::SetBlockSplitParameter(const QString& iValue)
{
    fBlockSplitParameter = iValue;
}

void TBasePlaylistImporter::SetAudioFileFolder(const QString& iValue)
{
    fAudioFileFolder = iValue;
}

void TBasePlaylistImporter::SetAudioFileExtension(const QString& iValue)
{
    // The dot is put in front here because CreateFileItemWithTasks appends the extension as it
    // stands: "mp3" is kept as ".mp3". An empty value switches the appending off.
    fAudioFileExtension = (iValue.isEmpty() || iValue.startsWith(u'.')) ? iValue : u'.' + iValue;
}

bool TBasePlaylistImporter::FilenameToSlot(const QString& iFilename, TPlaylistImportStyle iStyle, TDateTime& oSlot,
                                           int& oBlock)
{
    return FilenameToSlotOf(iFilename, iStyle, oSlot, oBlock);
}

bool TBasePlaylistImporter::SupportsHourFilter(TClass iClass)
{
    return ClassOrAncestorHas<SupportsHourFilterAttribute>(iClass);
}

bool TBasePlaylistImporter::SupportsBlockFilter(TClass iClass)
{
    return ClassOrAncestorHas<SupportsBlockFilterAttribute>(iClass);
}

void TBasePlaylistImporter::PrepareFile(const QString& iFilename)
{
    // Forgetting the database makes the next lookup choose again, with the current fItemLookup and
    // freshly read settings. The kept hour and block parts are not touched.
    fCurrentFilename = iFilename;
    fCurrentDatabaseTried = false;
    fCurrentDatabase = {};
    fCurrentDBAccess = {};
    fCurrentContext.clear();
}

TRef<IPlaylist> TBasePlaylistImporter::LoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress)
{
    const TRef<IProgressIndicator> progress = ProgressOrDummy(iProgress);
    PrepareFile(iFilename);
    return DoLoadPlaylist(iFilename, progress.Get());
}

TRef<IPlaylist> TBasePlaylistImporter::PartOrEmpty(const TPlaylistParts& iParts, int iNumber)
{
    // A number the split produced no part for yields a new empty playlist, not null.
    const TRef<IPlaylist> part = iParts.value(iNumber);
    return part ? part : Factory().CreatePlaylist();
}

TRef<IPlaylist> TBasePlaylistImporter::LoadPlaylistHour(const QString& iFilename, int iHour,
                                                        IProgressIndicator* iProgress)
{
    const TRef<IProgressIndicator> progress = ProgressOrDummy(iProgress);
    PrepareFile(iFilename);
    if (fHourSplitMode != smAutomatic) {
        // The hour is the number of a part, counted from 0, not a time of day: with smNone
        // everything is in hour 0 and the other hours are empty.
        if (!fHaveHourParts || iFilename != fHourPartsFilename) {
            // Cleared before loading, since the load or the split may raise after the old parts
            // are gone; the next call then starts afresh.
            fHaveHourParts = false;
            const TRef<IPlaylist> whole = LoadPlaylist(iFilename, progress.Get());
            SplitPlaylist(Instance(), whole.Get(), fHourSplitMode, 0, fLastHourParts, fHourSplitParameter);
            fHourPartsFilename = iFilename;
            fHaveHourParts = true;
        }
        return PartOrEmpty(fLastHourParts, iHour);
    }
    if (SupportsHourFilter(&ClassInfo()))
        return DoLoadPlaylistPart(iFilename, iHour, -1, progress.Get());
    throw Exception(Tr("Automatic splitting of hours is not supported for this file type."));
}

TRef<IPlaylist> TBasePlaylistImporter::LoadPlaylistBlock(const QString& iFilename, int iHour, int iBlock,
                                                         IProgressIndicator* iProgress)
{
    const TRef<IProgressIndicator> progress = ProgressOrDummy(iProgress);
    PrepareFile(iFilename);
    if (fBlockSplitMode != smAutomatic) {
        // Kept blocks belong to one file and one hour, so asking for another hour splits again.
        // Blocks count from 1, hours from 0.
        if (!fHaveBlockParts || iFilename != fBlockPartsFilename || iHour != fLastProcessedHour) {
            fHaveBlockParts = false;
            // Hour -1 means the whole file. Any other hour is first cut out under the hour split
            // mode, and the block split then works on that hour alone.
            const TRef<IPlaylist> source = iHour != -1 ? LoadPlaylistHour(iFilename, iHour, progress.Get())
                                                       : LoadPlaylist(iFilename, progress.Get());
            SplitPlaylist(Instance(), source.Get(), fBlockSplitMode, 1, fLastBlockParts, fBlockSplitParameter);
            fBlockPartsFilename = iFilename;
            fLastProcessedHour = iHour;
            fHaveBlockParts = true;
        }
        return PartOrEmpty(fLastBlockParts, iBlock);
    }
    if (SupportsBlockFilter(&ClassInfo()))
        return DoLoadPlaylistPart(iFilename, iHour, iBlock, progress.Get());
    throw Exception(Tr("Automatic splitting of blocks is not supported for this file type."));
}

TRef<IPlaylistExporter> TBasePlaylistImporter::CreateExporter()
{
    // The search runs from the object's own class upwards, so a format's attribute takes
    // precedence over an inherited one. Without any, the result is null.
    for (TClass level = &ClassInfo(); level; level = level->Parent()) {
        if (const auto* exporter = level->FindAttribute<HasExporterAttribute>())
            return QueryForced<IPlaylistExporter>(TInstanceObject::CreateInstance(exporter->Value(), Instance()));
    }
    return {};
}

TRef<IPlaylistItem> TBasePlaylistImporter::NewErrorItem(const QString& iMessage) const
{
    const TRef<IPlaylistItem> item = TErrorPlaylistItem::CreateWithMessage(Instance(), iMessage);
    // PrepareFile empties the context, so the comment is empty until one is set for the current
    // file.
    item->SetComment(fCurrentContext);
    return item;
}

void TBasePlaylistImporter::DetermineCurrentDatabase()
{
    // Set before the search, so that a file without a usable database does not repeat it for each
    // item.
    fCurrentDatabaseTried = true;
    if (fItemLookup) {
        fCurrentDatabase = fItemLookup;
    } else if (const TRef<IDatabase> database = FirstEnabledDatabase(Instance())) {
        fCurrentDatabase = Query<IItemLookup>(database);
    }
    // Reset first, because the chosen lookup may not be a database connection, and settings of an
    // earlier database must not carry over.
    fAutoCreateErrorItem = false;
    fAutoCreateErrorItemFolder.clear();
    if (const TRef<IDBConnection> connection = Query<IDBConnection>(fCurrentDatabase)) {
        fCurrentDBAccess = connection->CreateAccess(false);
        if (fCurrentDBAccess) {
            // Only the exact text "on" enables this; a missing entry counts as "off".
            fAutoCreateErrorItem =
                fCurrentDBAccess->GetConfigValue(QStringLiteral("AutoCreateErrorItem"), QStringLiteral("off")) ==
                QLatin1String("on");
            fAutoCreateErrorItemFolder =
                fCurrentDBAccess->GetConfigValue(QStringLiteral("AutoCreateErrorItemFolder"), QString());
        }
    }
}

// Raises when the lookup fails, except for an external ID with automatic creation enabled: then an
// error item carrying that ID is stored in the database and returned.
TRef<IPlaylistItem> TBasePlaylistImporter::LookupOrCreate(const QString& iID, TItemIDKind iKind)
{
    if (!fCurrentDatabaseTried)
        DetermineCurrentDatabase();
    if (!fCurrentDatabase)
        throw Exception(Tr("No active database connection found."));
    switch (iKind) {
    case TItemIDKind::InternalID:
        return fCurrentDatabase->LookupByInternalID(iID);
    case TItemIDKind::ID:
        return fCurrentDatabase->LookupByID(iID);
    case TItemIDKind::ExternalID:
        break;
    }
    try {
        return fCurrentDatabase->LookupByExternalID(iID);
    } catch (const Exception& e) {
        // Without the setting or the database access there is nowhere to store a substitute, so
        // the failure goes on to the caller.
        if (!fAutoCreateErrorItem || !fCurrentDBAccess)
            throw;
        const TRef<IPlaylistItem> item = TErrorPlaylistItem::CreateWithMessage(Instance(), e.Message());
        item->SetExternalID(iID);
        item->SetComment(fCurrentFilename + u'\r' +
                         FormatDateTimeEx(QStringLiteral("ddddd ttt"), false, TDateTime::Now()));
        // The database is set before the item is stored; its ID there is known only once
        // AddPlaylistItem returns.
        item->SetDatabase(fCurrentDBAccess->GetDatabaseUniqueID());
        item->SetDatabaseID(fCurrentDBAccess->AddPlaylistItem(item.Get(), fAutoCreateErrorItemFolder));
        return item;
    }
}

// A failed lookup costs one entry, not the import: the message becomes a warning, and an error
// item takes the entry's place.
TRef<IPlaylistItem> TBasePlaylistImporter::LookupItem(const QString& iID, TItemIDKind iKind)
{
    try {
        return LookupOrCreate(iID, iKind);
    } catch (const Exception& e) {
        AddWarning(e.Message());
        return NewErrorItem(e.Message());
    }
}

TRef<IPlaylistItem> TBasePlaylistImporter::CreateFileItem(const QString& iFilename)
{
    return CreateFileItemWithTasks(iFilename, fFileImportTasks);
}

TRef<IPlaylistItem> TBasePlaylistImporter::CreateFileItemWithTasks(const QString& iFilename, TFileImportTasks iTasks)
{
    QString filename = iFilename;
    if (IsURLName(filename)) {
        if (!fAllowURLs)
            throw EMessage(Tr("Addresses in imported playlists are not enabled: %1").arg(filename));
    } else {
        // With folder "/audio" and extension ".mp3", "jingles/a" becomes "/audio/jingles/a.mp3".
        // Absolute names skip the folder but can still gain the extension.
        if (!fAudioFileFolder.isEmpty() && QDir::isRelativePath(filename))
            filename = QDir::cleanPath(QDir(fAudioFileFolder).filePath(filename));
        if (!fAudioFileExtension.isEmpty() && QFileInfo(filename).suffix().isEmpty())
            filename += fAudioFileExtension;
        // A line of an imported file only writes a sidecar next to a file
        // below the configured audio folder, never wherever ".." leads.
        const QString canonical = QFileInfo(filename).canonicalFilePath();
        const QString folder = fAudioFileFolder.isEmpty() ? QString() : QFileInfo(fAudioFileFolder).canonicalFilePath();
        // A canonical path is empty for a file that does not exist, which also excludes the task.
        // The added slash keeps "/audio2/x.mp3" from counting as below "/audio".
        if (folder.isEmpty() || canonical.isEmpty() || !canonical.startsWith(folder + u'/'))
            iTasks.Exclude(fitAutoSaveKMD);
    }
    return Factory().CreatePlaylistItemFromFileWithDefaultType(filename, iTasks, fDefaultItemType, fItemLookup.Get());
}
