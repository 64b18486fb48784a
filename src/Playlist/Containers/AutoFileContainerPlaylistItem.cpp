/*
 * Lists a folder afresh whenever its content is asked for and turns the qualifying files into
 * playlist items. GetFileList expands the settings, then filters, sorts and cuts the directory
 * entries. DoGetPlaylist matches that list against fFileCache, has the factory make items for new
 * or changed files and returns clones. DoGetMultiPlaylist wraps the result for the base class,
 * which does the layout caching and the source build. The file cache is changed under the item's
 * lock, so callers from outside go through GetPlaylist.
 */
#include "Playlist/Containers/AutoFileContainerPlaylistItem.h"

#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TextTools.h"
#include "Playlist/Containers/ContainerNesting.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

IFactory& FactoryOf(IInstanceData* iInstance)
{
    return *iInstance->GetFactory();
}

// 24 * 60 * 60 * 1000. Date values are counted in days, so a difference times this is in
// milliseconds.
constexpr double cMSecsPerDay = 86400000.0;

} // namespace

// The defaults for the sort key and order, Date and Descending, match the member initialisers in
// the class, and the two have to be kept in step.
KV_DEFINE_CLASS(TAutoFileContainerPlaylistItem, [](TClassInfoBuilder<TAutoFileContainerPlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, ISinglePlaylistAggregatedPlaylistItem,
                 IAutoFileContainerPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("AutoFileContainer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Automatic File Container")));
    b.Field("fFolder", &TAutoFileContainerPlaylistItem::fFolder,
            PersistentStringAttribute(QStringLiteral("Folder"), QString()));
    b.Field("fPattern", &TAutoFileContainerPlaylistItem::fPattern,
            PersistentStringAttribute(QStringLiteral("Pattern"), QString()));
    b.Field("fItemCount", &TAutoFileContainerPlaylistItem::fItemCount,
            PersistentIntegerAttribute(QStringLiteral("ItemCount"), 0));
    b.Field("fSortKey", &TAutoFileContainerPlaylistItem::fSortKey,
            PersistentEnumAttribute(QStringLiteral("SortKey"), QStringLiteral("Date")));
    b.Field("fSortOrder", &TAutoFileContainerPlaylistItem::fSortOrder,
            PersistentEnumAttribute(QStringLiteral("SortOrder"), QStringLiteral("Descending")));
    b.Field("fImportTasks", &TAutoFileContainerPlaylistItem::fImportTasks,
            PersistentEnumSetAttribute(QStringLiteral("ImportTasks"), QString(), QString()));
    b.Field("fMaxAge", &TAutoFileContainerPlaylistItem::fMaxAge,
            PersistentIntegerAttribute(QStringLiteral("MaxAge"), 0));
})

TAutoFileContainerPlaylistItem::TAutoFileContainerPlaylistItem(IInstanceData* iInstance)
    : TAggregatedPlaylistItem(iInstance)
{
    // A Start Next left at 0 is then reported as the layout's effective duration, which follows
    // the files found.
    SetAutoStartNext(true);
}

TAutoFileContainerPlaylistItem::~TAutoFileContainerPlaylistItem() = default;

void TAutoFileContainerPlaylistItem::SetDefaults()
{
    // The base runs first, so the title and import tasks set below are the ones that remain.
    TAggregatedPlaylistItem::SetDefaults();
    fTitle = Tr("Automatic File Container");
    // Here, not in the constructor: the declared defaults (the stored empty
    // set) are applied after it and would overwrite the factory's.
    fImportTasks = FactoryOf(Instance()).GetDefaultImportTasks();
}

// ---- settings ----

QString TAutoFileContainerPlaylistItem::GetFolder() const { return LockedRead(fFolder); }
// This and the other setters pass cAllChanges because each setting influences which files are
// taken, their order or how they are imported.
void TAutoFileContainerPlaylistItem::SetFolder(const QString& iValue) { LockedWrite(fFolder, iValue, cAllChanges); }
QString TAutoFileContainerPlaylistItem::GetPattern() const { return LockedRead(fPattern); }
void TAutoFileContainerPlaylistItem::SetPattern(const QString& iValue) { LockedWrite(fPattern, iValue, cAllChanges); }
qint32 TAutoFileContainerPlaylistItem::GetItemCount() const { return LockedRead(fItemCount); }
void TAutoFileContainerPlaylistItem::SetItemCount(qint32 iValue) { LockedWrite(fItemCount, iValue, cAllChanges); }
TFileSortKey TAutoFileContainerPlaylistItem::GetSortKey() const { return LockedRead(fSortKey); }
void TAutoFileContainerPlaylistItem::SetSortKey(TFileSortKey iValue) { LockedWrite(fSortKey, iValue, cAllChanges); }
TFileSortOrder TAutoFileContainerPlaylistItem::GetSortOrder() const { return LockedRead(fSortOrder); }
void TAutoFileContainerPlaylistItem::SetSortOrder(TFileSortOrder iValue)
{
    LockedWrite(fSortOrder, iValue, cAllChanges);
}
TFileImportTasks TAutoFileContainerPlaylistItem::GetImportTasks() const { return LockedRead(fImportTasks); }
void TAutoFileContainerPlaylistItem::SetImportTasks(TFileImportTasks iValue)
{
    LockedWrite(fImportTasks, iValue, cAllChanges);
}
qint32 TAutoFileContainerPlaylistItem::GetMaxAge() const { return LockedRead(fMaxAge); }
void TAutoFileContainerPlaylistItem::SetMaxAge(qint32 iValue) { LockedWrite(fMaxAge, iValue, cAllChanges); }

// Replaces the placeholders in the stored settings for good, using iTime. GetFileList, in
// contrast, expands into locals and leaves the fields as they are.
void TAutoFileContainerPlaylistItem::DoExpandVariables(TDateTime iTime, bool& oChanged)
{
    TAggregatedPlaylistItem::DoExpandVariables(iTime, oChanged);
    TExpandVariablesContext context;
    context.CurrentTime = iTime;
    for (QString* field : {&fFolder, &fPattern}) {
        const QString expanded = ExpandVariablesEx(Instance(), context, this, *field);
        // A field without placeholders expands to itself and must not count as a change. oChanged
        // is only ever raised here, so what the base reported is kept.
        if (expanded == *field)
            continue;
        *field = expanded;
        MarkChanged(cAllChanges);
        oChanged = true;
    }
}

// ---- the folder ----

// Ages are measured on the instance's clock (with its time correction),
// the clock every other time of the program runs on.
QList<TFileInfo> TAutoFileContainerPlaylistItem::GetFileList() const
{
    return RunInRead([&] {
        TExpandVariablesContext context;
        // Read once, so the placeholders and the age of each file refer to the same moment.
        context.CurrentTime = Instance()->FakeNow();
        // ExpandVariablesEx is handed a non-const item, while this method is const.
        auto* self = const_cast<TAutoFileContainerPlaylistItem*>(this);
        const QString folder = ExpandVariablesEx(Instance(), context, self, fFolder);
        const QString pattern = fPattern.isEmpty() ? QString() : ExpandVariablesEx(Instance(), context, self, fPattern);
        QList<TFileInfo> result;
        // An empty path would make QDir list the program's current directory, so a blank folder
        // setting yields no files instead.
        if (folder.trimmed().isEmpty())
            return result;
        QDir dir(folder);
        const QStringList masks{pattern.isEmpty() ? QStringLiteral("*") : pattern};
        // Hidden and system files are taken too. Sorting is left to the code below, which has its
        // own rules for names and dates.
        const QFileInfoList entries =
            dir.entryInfoList(masks, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
        IFactory& factory = FactoryOf(Instance());
        for (const QFileInfo& entry : entries) {
            const QString path = entry.absoluteFilePath();
            // The audio test stands in for a missing pattern. Once a pattern is given, it alone
            // decides, even if it matches files of other kinds.
            if (pattern.isEmpty() && !factory.IsAudioFile(path))
                continue;
            const TDateTime date = TDateTime::FromQDateTime(entry.lastModified());
            // In whole milliseconds, so a file exactly fMaxAge minutes old stays.
            const qint64 ageMSecs = std::llround((context.CurrentTime.Value() - date.Value()) * cMSecsPerDay);
            // Widened before multiplying, because in 32 bits the product would overflow from 35792
            // minutes on, about 25 days.
            if (fMaxAge > 0 && ageMSecs > qint64(fMaxAge) * 60000)
                continue;
            result.append({path, entry.size(), date});
        }
        const bool descending = fSortOrder == soDescending;
        const TFileSortKey key = fSortKey;
        std::sort(result.begin(), result.end(), [&](const TFileInfo& l, const TFileInfo& r) {
            int order = 0;
            if (key == skName)
                order = CompareTextNatural(l.Name, r.Name);
            else
                order = l.Date.Value() < r.Date.Value() ? -1 : (l.Date.Value() > r.Date.Value() ? 1 : 0);
            // Both directions use a strict comparison, so equal files give false either way, as
            // std::sort requires. Negating the ascending result would return true for equal files
            // and break that.
            return descending ? order > 0 : order < 0;
        });
        // Cut only after sorting, so that a count of 3 with the default order keeps the three
        // newest files.
        if (fItemCount > 0 && result.size() > fItemCount)
            result.resize(fItemCount);
        return result;
    });
}

TRef<IPlaylist> TAutoFileContainerPlaylistItem::GetPlaylist()
{
    TRef<IPlaylist> result;
    // Needs the update lock although it looks like a getter, because DoGetPlaylist adds and
    // removes cache entries.
    RunInUpdate([&] { result = DoGetPlaylist(); });
    return result;
}

// Called under the item's lock: the cache changes only there.
TRef<IPlaylist> TAutoFileContainerPlaylistItem::DoGetPlaylist()
{
    IFactory& factory = FactoryOf(Instance());
    const TRef<IPlaylist> result = factory.CreatePlaylist();
    QSet<QString> seen;
    for (const TFileInfo& file : GetFileList()) {
        seen.insert(file.Name);
        auto cached = fFileCache.find(file.Name);
        // A file counts as changed when its size or its last write differs in any way, including a
        // date that moved backwards.
        if (cached == fFileCache.end() || cached->FileInfo.Size != file.Size ||
            cached->FileInfo.Date.Value() != file.Date.Value()) {
            TCacheEntry entry{file, factory.CreateFilePlaylistItem(file.Name, fImportTasks)};
            // Reached only if the factory call did not throw, so failed imports are not counted.
            ++fCreatedItemCount;
            // Replaces the entry of a changed file. The iterator is renewed because inserting may
            // rehash the table.
            cached = fFileCache.insert(file.Name, std::move(entry));
        }
        // The caller gets a clone, so the cached item is not the one that lands in a playlist.
        result->Add(QueryForced<IPlaylistItem>(cached->Item->Clone()).Get());
    }
    // Drops entries of files no longer listed: deleted ones, but also those now too old or beyond
    // the item count. Should such a file qualify again, it is imported anew.
    for (auto entry = fFileCache.begin(); entry != fFileCache.end();) {
        if (seen.contains(entry.key()))
            ++entry;
        else
            entry = fFileCache.erase(entry);
    }
    return result;
}

bool TAutoFileContainerPlaylistItem::DoIsContentEmpty(bool) const
{
    // Reads the folder on each call but makes no items, so asking whether the container is empty
    // imports nothing.
    return GetFileList().isEmpty();
}

TRef<IMultiPlaylist> TAutoFileContainerPlaylistItem::DoGetMultiPlaylist(IPlaylist*, int&)
{
    // BuildSource calls this with only its cwBuild level taken, so the layout level is counted
    // here.
    const TContainerNestingLevel level(cwLayout);
    const TRef<IMultiPlaylist> result = FactoryOf(Instance()).CreateMultiPlaylist();
    // The unlocked variant, as the caller already holds the item's lock.
    const TRef<IPlaylist> files = DoGetPlaylist();
    result->AddPlaylist(files.Get(), 0.0, false, 0, 0, 0.0, nullptr);
    return result;
}
