// The content of an on-air playlist as a whole: where it came from (its
// content provider), what it was when last loaded or saved (the base
// content) and whether it was changed since; the default playlist file
// "default<n>.kvp" in the configuration folder; unpacking embedded
// playlists; and the hand-over of removed items to the instance's recycle
// bin at the end of a quiet rule loop.

#include "Playout/PlaybackControl.h"

#include "Classes/Objects/FactoryClassAdapter.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/TextTools.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/Playlist.h"
#include "Playlist/Playlists/RecycleBinPlaylistIntf.h"
#include "Playout/PlaylistContentInfo.h"
#include "Playout/PlaylistContentProvider.h"
#include "Playout/PlaylistEditHash.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QFileInfo>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

TRef<IPlaylist> ClonePlaylist(IPlaylist* iSource)
{
    return QueryForced<IPlaylist>(iSource->Clone());
}

} // namespace

void TPlaybackControl::CreateContentInfo()
{
    const TRef<TPlaylistContentInfo> info = MakeInstanceObject<TPlaylistContentInfo>(Instance(), ObjectLock().Get());
    fContentInfoObject = info.Get();
    fContentInfo = info;
    if (MessageQueue())
        MessageQueue()->BeginObserve(fContentInfo.Get());
}

QString TPlaybackControl::DefaultPlaylistFilename() const
{
    return Instance()->GetConfigFolder() + QStringLiteral("/default%1.kvp").arg(fIndex);
}

TRef<IPlaylistContentInfo> TPlaybackControl::GetContentInfo() const
{
    return fContentInfo;
}

QString TPlaybackControl::GetCurrentPlaylistFilename() const
{
    const TRef<IFilePlaylistContentProvider> file = Query<IFilePlaylistContentProvider>(fContentInfo->GetProvider());
    return file ? file->GetFilename() : QString();
}

void TPlaybackControl::SetBase(IPlaylist* iContent, const TPlaylistVersionInfo& iVersionInfo)
{
    const TUpdateScope<IPlaylistContentInfo> update(*fContentInfo);
    ForgetLoadedStoredForm();
    // What an earlier load handed over is no base any more.
    fContentInfoObject->SetStoredBaseContent(nullptr);
    const TRef<IPlaylist> base = fContentInfo->GetBaseContent();
    if (iContent)
        base->Assign(iContent);
    else
        base->Clear();
    BaseChanged(iVersionInfo);
}

void TPlaybackControl::ForgetLoadedStoredForm()
{
    fBaseOwedByLoad = false;
    fLoadedStoredForm.Reset();
    fLoadedStamp.reset();
    fStampLoadedStoredForm = false;
}

void TPlaybackControl::SetStoredBase(TRef<IPersistentObject> iStored, const TPlaylistVersionInfo& iVersionInfo)
{
    const TUpdateScope<IPlaylistContentInfo> update(*fContentInfo);
    ForgetLoadedStoredForm();
    fContentInfoObject->SetStoredBaseContent(std::move(iStored));
    BaseChanged(iVersionInfo);
}

void TPlaybackControl::SetBaseOwedByLoad(const TPlaylistVersionInfo& iVersionInfo)
{
    const TUpdateScope<IPlaylistContentInfo> update(*fContentInfo);
    ForgetLoadedStoredForm();
    fContentInfoObject->SetStoredBaseContentSource([this] {
        fBaseOwedByLoad = false;
        TRef<IPersistentObject> stored = Save(0);
        // The first base hash is made of it while the content's stamp is
        // the one the load's update ended with.
        fLoadedStoredForm = stored;
        return stored;
    });
    fBaseOwedByLoad = true;
    BaseChanged(iVersionInfo);
}

void TPlaybackControl::MakeOwedBase()
{
    if (fBaseOwedByLoad && fContentInfoObject)
        fContentInfoObject->MakeStoredBaseContent();
}

void TPlaybackControl::BaseChanged(const TPlaylistVersionInfo& iVersionInfo)
{
    fContentInfo->SetBaseVersionInfo(iVersionInfo);
    // Taken from the control itself once the rules have settled on the new
    // content: a copy in another kind of list never hashes the same.
    fBaseContentHashPending = true;
    Invalidate();
    fContentInfo->SetStatusFlags(fContentInfo->GetStatusFlags().Exclude(pcsfModifiedLocally));
}

// A copy of the control's items in a new playlist; the items stay here.
TRef<IPlaylist> TPlaybackControl::CopyOfContent()
{
    const TRef<IPlaylist> copy = Instance()->GetFactory()->CreatePlaylist();
    copy->Assign(static_cast<IPlaylist*>(this));
    return copy;
}

void TPlaybackControl::ContentNew()
{
    RunInUpdate([&] {
        Clear();
        fContentInfo->SetProvider(MakeInstanceObject<TUntitledPlaylistContentProvider>(Instance()).Get());
        SetBase(nullptr, {});
    });
}

void TPlaybackControl::ContentLoadDefault()
{
    const TRef<IPlaylist> loaded = Instance()->GetFactory()->CreatePlaylist();
    const QString filename = DefaultPlaylistFilename();
    if (QFileInfo::exists(filename))
        loaded->LoadFromFile(filename);
    RunInUpdate([&] {
        Assign(loaded.Get());
        fContentInfo->SetProvider(MakeInstanceObject<TUntitledPlaylistContentProvider>(Instance()).Get());
        SetBase(loaded.Get(), {});
    });
}

void TPlaybackControl::ContentLoadFile(const QString& iFilename, IPlaylistImporter* iImporter)
{
    // What the playlist's LoadFromFile does, without copying the result
    // into a playlist of its own: the control takes its items.
    TRef<IPlaylistImporter> importer = CreatePlaylistImporterForFile(Instance(), iFilename);
    // No item lookup, as there: the file's items are taken as they are.
    importer->SetItemLookup(nullptr);
    TRef<IPlaylist> loaded;
    {
        // Nobody reads the times of the importer's list, and its items get
        // their unique IDs here; the file's own list gives its entries
        // metadata of this control's kind, which become this control's.
        IInstanceData* instance = Instance();
        const TPlaylistTakeoverScope takeover([instance](TSerializableList* iList) -> TRef<IInterface> {
            return MakeInstanceObject<TPlaybackControlItemMetadata>(instance, iList);
        });
        loaded = importer->LoadPlaylist(iFilename, nullptr);
    }
    importer.Reset();
    const auto* list = dynamic_cast<const TPlaylist*>(loaded.Get());
    if (!list) {
        ContentLoadFileData(iFilename, iImporter, loaded.Get());
        return;
    }
    // The list's own fields, which the control takes, and its entries.
    const TRef<IPersistentObject> fields = list->SaveOwnFields(0);
    QList<TRef<IPlaylistItem>> items;
    QList<TRef<IInterface>> metadata;
    {
        const TListReadLock lock(loaded.Get());
        const int count = loaded->GetCount();
        items.reserve(count);
        metadata.reserve(count);
        for (int index = 0; index < count; ++index) {
            items.append(loaded->GetItem(index));
            metadata.append(loaded->GetMetadata(index));
        }
    }
    // Once the list is gone, an item nothing else holds is the control's to
    // take as it is; one held elsewhere too (an item another part of the
    // program keeps) is copied, so its holder keeps it unchanged.
    loaded.Reset();
    QList<TEntryCopy> entries;
    entries.reserve(items.size());
    for (qsizetype index = 0; index < items.size(); ++index) {
        TRef<IPlaylistItem>& item = items[index];
        const TInstanceObject* object = item->GetImplementor();
        TRef<IInterface> taken = object && object->RefCount() == 1 ? TRef<IInterface>(std::move(item))
                                                                   : TRef<IInterface>(item->Clone());
        entries.append({std::move(taken), std::move(metadata[index])});
    }
    items = {};
    metadata = {};
    TakeLoadedEntries(iFilename, iImporter, fields.Get(), entries);
}

void TPlaybackControl::ContentLoadFileData(const QString& iFilename, IPlaylistImporter* iImporter, IPlaylist* iData)
{
    if (!iData)
        throw EMessage(QStringLiteral("No playlist to load"));
    const auto* list = dynamic_cast<const TPlaylist*>(iData);
    if (list && list != this) {
        // Copies of its entries, made under its lock alone: each item
        // cloned (its persistent fields, as its stored form would carry
        // them) and its metadata filled into a new one of this control's
        // kind, which the entry then takes as its own.
        TRef<IPersistentObject> fields;
        QList<TEntryCopy> entries;
        {
            const TListReadLock lock(iData);
            fields = list->SaveOwnFields(0);
            const int count = iData->GetCount();
            entries.reserve(count);
            // The new metadata's lock is known to nobody: it reads its source directly.
            const TDetachedSourceScope detached(true);
            for (int index = 0; index < count; ++index) {
                const TRef<TPlaybackControlItemMetadata> copy =
                    MakeInstanceObject<TPlaybackControlItemMetadata>(Instance());
                if (const TRef<IPlaylistItemMetadata> metadata = iData->GetMetadata(index))
                    copy->Assign(metadata.Get());
                entries.append({TRef<IInterface>(iData->GetItem(index)->Clone()), TRef<IInterface>(copy)});
            }
        }
        TakeLoadedEntries(iFilename, iImporter, fields.Get(), entries);
        return;
    }
    // Through the stored form, so the control holds copies of the items;
    // the base content reads the same form when it is first asked for.
    const TRef<IPersistentObject> stored = iData->Save(0);
    const TRef<IPlaylistExporter> exporter = iImporter ? iImporter->CreateExporter() : TRef<IPlaylistExporter>();
    RunInUpdate([&] {
        Load(stored.Get());
        fContentInfo->SetProvider(
            MakeInstanceObject<TFilePlaylistContentProvider>(Instance(), exporter, iFilename).Get());
        SetStoredBase(stored, {});
    });
}

void TPlaybackControl::TakeLoadedEntries(const QString& iFilename, IPlaylistImporter* iImporter,
                                         const IPersistentObject* iFields, const QList<TEntryCopy>& iEntries)
{
    const TRef<IPlaylistExporter> exporter = iImporter ? iImporter->CreateExporter() : TRef<IPlaylistExporter>();
    const quint64 updatesBefore = fOutermostUpdates.load(std::memory_order_relaxed);
    RunInUpdate([&] {
        {
            fAdoptLoadedMetadata = true;
            const auto adopted = qScopeGuard([&] { fAdoptLoadedMetadata = false; });
            LoadWithEntries(iFields, iEntries);
        }
        fContentInfo->SetProvider(
            MakeInstanceObject<TFilePlaylistContentProvider>(Instance(), exporter, iFilename).Get());
        // When this update is the outermost one, the content changes no
        // more in it but for the times and what the playlist's own work at
        // its end does (checked there).
        const bool outermost = fOutermostUpdates.load(std::memory_order_relaxed) == updatesBefore + 1;
        if (outermost && !IsAutoAutoMixActive()) {
            // Nothing but the times change before the next update begins:
            // the base content's stored form is made then (or when read).
            SetBaseOwedByLoad({});
            fLoadedEntryChanges = fEntryChanges;
            fStampLoadedStoredForm = true;
            return;
        }
        // The base content: the content's stored form as loaded, before the
        // rules ran (which in a caller's update, or with automix, change it).
        const TRef<IPersistentObject> stored = Save(0);
        SetStoredBase(stored, {});
        if (outermost) {
            fLoadedStoredForm = stored;
            fLoadedEntryChanges = fEntryChanges;
            fStampLoadedStoredForm = true;
        }
    });
}

void TPlaybackControl::ContentSave()
{
    RunInUpdate([&] {
        const TRef<IPlaylist> copy = CopyOfContent();
        TPlaylistVersionInfo version = fContentInfo->GetBaseVersionInfo();
        fContentInfo->GetProvider()->SaveContent(copy.Get(), fContentInfo->GetBaseContent().Get(), version);
        SetBase(ClonePlaylist(copy.Get()).Get(), version);
    });
}

void TPlaybackControl::ContentSaveAsFile(const QString& iFilename, IPlaylistExporter* iExporter,
                                         IProgressIndicator* iProgressIndicator)
{
    TRef<IPlaylistExporter> exporter(iExporter);
    if (!exporter) {
        IFactory* factory = Instance()->GetFactory();
        const QString extension = QFileInfo(iFilename).suffix();
        for (const TRef<IFactoryClass>& cls : factory->GetClasses(IPlaylistExporter::InterfaceID())) {
            const TRef<IFileStorageClass> storage = Query<IFileStorageClass>(cls);
            if (storage && storage->SupportsExtension(extension)) {
                exporter = Query<IPlaylistExporter>(cls->CreateInstance(Instance()));
                if (exporter)
                    break;
            }
        }
        if (!exporter)
            throw EMessage(Tr("No exporter found for %1").arg(extension));
    }
    RunInUpdate([&] {
        const TRef<IPlaylist> copy = CopyOfContent();
        exporter->SavePlaylist(copy.Get(), iFilename, iProgressIndicator);
        fContentInfo->SetProvider(
            MakeInstanceObject<TFilePlaylistContentProvider>(Instance(), exporter, iFilename).Get());
        SetBase(ClonePlaylist(copy.Get()).Get(), {});
    });
}

void TPlaybackControl::ContentSaveDefault()
{
    const TRef<IPlaylist> copy = RunInRead([&] { return CopyOfContent(); });
    copy->SaveToFile(DefaultPlaylistFilename());
}

TPlaybackControl::TContentStamp TPlaybackControl::ContentStamp() const
{
    TContentStamp stamp;
    stamp.Entries = fEntryChanges;
    // The items' own changes. An entry's metadata holds its unique ID and
    // its play state, which playing changes at every start and which the
    // check leaves out: it is no reason to hash the content again.
    for (int index = 0; index < ItemCount(); ++index) {
        const TPlaylistEntry& entry = DoGetEntry(index);
        stamp.States += quint32(entry.PlaylistItem->GetUpdateState());
    }
    // The list's own fields alone (the items are the entries above).
    stamp.Fields = TSerializableObject::SaveFields(0)->AsJSon(false, true);
    return stamp;
}

void TPlaybackControl::CheckContentModified()
{
    if (!fContentInfo)
        return;
    if (fBaseContentHashPending) {
        fBaseContentHashPending = false;
        fCheckedContentStamp = ContentStamp();
        // Nobody changes the stored form once it is made: it is written
        // and hashed off the lock, and only waited for by a check that
        // finds the content changed. Without a thread to spare it is
        // hashed by that check. A load's own stored form serves while the
        // content is as that load left it.
        TRef<IPersistentObject> stored = std::exchange(fLoadedStoredForm, {});
        if (!stored || fLoadedStamp != fCheckedContentStamp)
            stored = Save(0);
        fLoadedStamp.reset();
        fBaseContentHash = std::async(std::launch::async | std::launch::deferred, [stored] {
                               return PlaylistEditHash(*stored);
                           }).share();
        return;
    }
    if (fContentInfo->GetStatusFlags().Contains(pcsfModifiedLocally))
        return;
    // The stored form the last check found unmodified hashes the same.
    const TContentStamp stamp = ContentStamp();
    if (stamp == fCheckedContentStamp)
        return;
    // Played, skipped or pending again is the playout's doing, no edit.
    if (PlaylistEditHash(*Save(0)) != fBaseContentHash.get())
        fContentInfo->SetStatusFlags(fContentInfo->GetStatusFlags().Include(pcsfModifiedLocally));
    else
        fCheckedContentStamp = stamp;
}

// ---- embedded playlists ----

void TPlaybackControl::UnpackEmbeddedPlaylist(IPlaylistItem* iItem)
{
    RunInUpdate([&] {
        if (!Supports<IEmbeddedPlaylistPlaylistItem>(iItem))
            throw EMessage(QStringLiteral("Invalid item"));
        const int index = IndexOf(iItem);
        if (index < 0)
            throw EListError(QStringLiteral("Invalid item"));
        DoUnpackEmbeddedPlaylist(index);
    });
}

bool TPlaybackControl::DoUnpackEmbeddedPlaylist(int iIndex)
{
    const TRef<IPlaylistItem> item(DoGetPlaylistItem(iIndex));
    const TRef<IEmbeddedPlaylistPlaylistItem> embedded = QueryForced<IEmbeddedPlaylistPlaylistItem>(item);
    const TRef<IPlaylist> content = ClonePlaylist(embedded->GetPlaylist().Get());
    const TRef<IPlaylistItemMetadata> metadata(MetadataAt(iIndex));
    if (!Delete(iIndex))
        return false;
    InsertList(iIndex, content.Get(), true);
    if (fOptions.Contains(plcoUnpackEmbeddedPlaylistsDummy)) {
        const TRef<IPlaylistItem> dummy = Instance()->GetFactory()->CreateDummyPlaylistItem();
        dummy->Assign(item.Get());
        dummy->SetDatabase(QString());
        dummy->SetDatabaseID(QString());
        InsertWithMetadata(iIndex, dummy.Get(), metadata.Get());
    }
    return true;
}

// ---- the recycle bin ----

void TPlaybackControl::HandOverToRecycleBin()
{
    if (!fToRecycleBin || fToRecycleBin->GetCount() == 0)
        return;
    if (IRecycleBinPlaylist* bin = Instance()->GetRecycleBin())
        bin->InsertList(0, fToRecycleBin.Get(), true);
    fToRecycleBin->Clear();
}
