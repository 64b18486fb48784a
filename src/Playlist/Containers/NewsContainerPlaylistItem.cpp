/*
 * Holds a content playlist and one optional item per role, and lays copies of them out on a single
 * time line on request. The constructor makes the content, AfterConstruction gives it the item's
 * lock and starts observing it, and its messages come back through DoProcessMessage as content
 * changes. Role items enter through SetItem, which observes them, or through ReplaceItem, which
 * loading and assigning use. The layout builds the content sequence before the rest, since its
 * length decides where the bed fades and where the closer starts.
 */
#include "Playlist/Containers/NewsContainerPlaylistItem.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Playlist/Containers/ContainerNesting.h"
#include "Playlist/Playlists/Playlist.h"

#include <QCoreApplication>

namespace {

// Relies on ncirCloser being the last role. The header sizes fItems and fObserved by the same
// expression, so a new role must go before it.
constexpr int cRoleCount = ncirCloser + 1;

// Names in stored data. Items and Role serve both the XML and the persistent object form, Item
// just the latter; after a rename, role items saved earlier are no longer found.
const QString cItemsKey = QStringLiteral("Items");
const QString cRoleKey = QStringLiteral("Role");
const QString cItemKey = QStringLiteral("Item");

// Looks the text up at the moment of the call, so a title set from it keeps the language that was
// active then.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

IFactory& FactoryOf(IInstanceData* iInstance)
{
    return *iInstance->GetFactory();
}

TRef<IPlaylistItem> CloneOf(const IPlaylistItem* iItem)
{
    return QueryForced<IPlaylistItem>(iItem->Clone());
}

// A null blacklist excludes nothing. The const_cast is there because IndexOf takes a non-const
// pointer.
bool InBlacklist(IPlaylist* iBlacklist, const IPlaylistItem* iItem)
{
    return iBlacklist && iBlacklist->IndexOf(const_cast<IPlaylistItem*>(iItem)) >= 0;
}

// -1 for a key that names no role.
int RoleOfKey(const QString& iKey)
{
    // The comparison is case-sensitive: "opener" gives -1, and the loaders then skip the entry.
    for (int role = 0; role < cRoleCount; ++role) {
        if (NewsContainerItemRoleKey(static_cast<TNewsContainerItemRole>(role)) == iKey)
            return role;
    }
    return -1;
}

} // namespace

// Stored data names a role by this key and not by its number, so roles may be renumbered but a key
// must keep its spelling. A value outside the cases gives an empty string.
QString NewsContainerItemRoleKey(TNewsContainerItemRole iRole)
{
    switch (iRole) {
    case ncirOpener:
        return QStringLiteral("Opener");
    case ncirMusicBed:
        return QStringLiteral("MusicBed");
    case ncirBumper:
        return QStringLiteral("Bumper");
    case ncirContainerContentBumper:
        return QStringLiteral("ContainerContentBumper");
    case ncirCloser:
        return QStringLiteral("Closer");
    }
    return QString();
}

KV_DEFINE_CLASS(TNewsContainerPlaylistItem, [](TClassInfoBuilder<TNewsContainerPlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, INewsContainerPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("NewsContainer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("News Container")));
    // The base class saves and loads the content through this entry, which is why the persistence
    // methods below deal with role items alone.
    b.Field("fContent", &TNewsContainerPlaylistItem::fContent,
            PersistentSerializableAttribute(QStringLiteral("Content"), pidContainerContent, cAllChanges));
})

TNewsContainerPlaylistItem::TNewsContainerPlaylistItem(IInstanceData* iInstance)
    : TAggregatedPlaylistItem(iInstance)
{
    const TRef<TContainerPlaylist> playlist = MakeInstanceObject<TContainerPlaylist>(iInstance);
    playlist->SetHolder(this);
    // fInner does not own the playlist; the reference in fContent keeps it alive. Both must refer
    // to the same object, because the destructor clears the holder through fInner.
    fInner = playlist.Get();
    fContent = playlist;
    SetAutoStartNext(true);
}

TNewsContainerPlaylistItem::~TNewsContainerPlaylistItem()
{
    // A reference to the content may outlive the container.
    fInner->SetHolder(nullptr);
    ForgetContainer(this);
}

void TNewsContainerPlaylistItem::SetDefaults()
{
    TAggregatedPlaylistItem::SetDefaults();
    fItemType = pitNews;
    fTitle = Tr("News");
}

void TNewsContainerPlaylistItem::AfterConstruction()
{
    TAggregatedPlaylistItem::AfterConstruction();
    // The lock is shared before observing starts, so the content is already on the item's lock
    // when its first message comes.
    fContent->SetSharedLock(ObjectLock().Get());
    MessageQueue()->BeginObserve(fContent.Get());
}

void TNewsContainerPlaylistItem::SetMutex(TRef<IMutex> iMutex)
{
    TAggregatedPlaylistItem::SetMutex(std::move(iMutex));
    // iMutex has been moved from, so the new lock is read back from ObjectLock(). Without this
    // step the content would stay on the lock that was just replaced.
    if (fContent)
        fContent->SetSharedLock(ObjectLock().Get());
}

TRef<IPlaylist> TNewsContainerPlaylistItem::GetContent()
{
    return fContent;
}

TRef<IPlaylistItem> TNewsContainerPlaylistItem::GetItem(TNewsContainerItemRole iRole) const
{
    return LockedRead(fItems.at(iRole));
}

// Compares pointers: setting the item already held does nothing, while an equal clone counts as a
// change. Null clears the role. The early return leaves just the lambda, so the update is still
// closed normally.
void TNewsContainerPlaylistItem::SetItem(TNewsContainerItemRole iRole, IPlaylistItem* iValue)
{
    RunInUpdate([&] {
        const size_t role = iRole;
        if (fItems.at(role).Get() == iValue)
            return;
        if (fObserved[role] && fItems[role])
            MessageQueue()->EndObserve(fItems[role].Get());
        ReplaceItem(iRole, TRef<IPlaylistItem>(iValue));
        // Records that the item now held was put here by SetItem and is observed; ReplaceItem
        // reads the flag to know whether there is an observation to end.
        fObserved[role] = iValue != nullptr;
        if (iValue)
            MessageQueue()->BeginObserve(iValue);
        MarkChanged(cdPIContent);
    });
}

void TNewsContainerPlaylistItem::ReplaceItem(TNewsContainerItemRole iRole, TRef<IPlaylistItem> iValue)
{
    const size_t role = iRole;
    // The new item is linked first. Should that throw, this method has not yet touched the old
    // item's link or the slot.
    LinkContainerItem(this, iValue.Get());
    UnlinkContainerItem(this, fItems[role].Get());
    // Loading or assigning over an observed item ends its observation here, so a container that no
    // longer holds the item stops getting its messages. Storing the same item again keeps the
    // observation.
    if (fObserved[role] && fItems[role] && fItems[role] != iValue) {
        MessageQueue()->EndObserve(fItems[role].Get());
        fObserved[role] = false;
    }
    fItems[role] = std::move(iValue);
}

void TNewsContainerPlaylistItem::ReleaseItems()
{
    for (int role = 0; role < cRoleCount; ++role)
        ReplaceItem(static_cast<TNewsContainerItemRole>(role), {});
}

void TNewsContainerPlaylistItem::DoProcessMessage(const TMessageRec& iMessage)
{
    // The change is marked as deferred rather than made at once, so a run of edits to the content
    // can be gathered into one content change.
    TAggregatedPlaylistItem::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_PLAYLISTITEM_CHANGE || IsPlaylistContentChange(iMessage))
        MarkDeferredChanges(cdPIContent);
}

void TNewsContainerPlaylistItem::DoTraverse(const TItemCallbackEx& iBeforeCallback,
                                            const TItemCallbackEx& iAfterCallback, const TSetOfByte& iRegions,
                                            const TPlaylistItemPath& iPath)
{
    // Lives until the method returns, so the walk into containers nested in the content or in a
    // role happens while this level is held.
    const TContainerNestingLevel level(cwWalk);
    TAggregatedPlaylistItem::DoTraverse(iBeforeCallback, iAfterCallback, iRegions, iPath);
    fContent->TraverseEx(iBeforeCallback, iAfterCallback, iPath, iRegions);
    // Role items come after the content, in the order of their role numbers, not in the order they
    // play. Note that the item's TraverseEx takes the regions before the path, the playlist's the
    // path before the regions.
    for (const TRef<IPlaylistItem>& item : fItems) {
        if (item)
            item->TraverseEx(iBeforeCallback, iAfterCallback, iRegions, true, iPath);
    }
}

bool TNewsContainerPlaylistItem::DoIsContentEmpty(bool iUseRegionMapping) const
{
    const TContainerNestingLevel level(cwCheck);
    return fContent->IsContentEmpty(iUseRegionMapping);
}

// ---- persistence ----

void TNewsContainerPlaylistItem::SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const
{
    const TContainerNestingLevel level(cwStore);
    TAggregatedPlaylistItem::SaveFieldsToXML(iNode, iFilter);
    const TRef<ISXMLDocument> document = iNode->GetOwnerDocument();
    const TRef<ISXMLNode> items = document->CreateElement(cItemsKey);
    // Unset roles are left out, but the Items element is written even when it stays empty.
    for (int role = 0; role < cRoleCount; ++role) {
        const TRef<IPlaylistItem>& item = fItems[static_cast<size_t>(role)];
        if (!item)
            continue;
        // The element name must match the path that LoadFieldsFromXML selects. Role items are
        // saved with filter 0, whatever iFilter says.
        const TRef<ISXMLNode> element = item->SaveAsXMLRenamed(document.Get(), QStringLiteral("PlaylistItem"), 0);
        element->SetAttribute(cRoleKey, NewsContainerItemRoleKey(static_cast<TNewsContainerItemRole>(role)));
        items->AppendChild(element.Get());
    }
    iNode->AppendChild(items.Get());
}

void TNewsContainerPlaylistItem::LoadFieldsFromXML(ISXMLNode* iNode)
{
    const TContainerNestingLevel level(cwStore);
    TAggregatedPlaylistItem::LoadFieldsFromXML(iNode);
    // Clears the roles first, so a role that the XML does not mention ends up unset instead of
    // keeping its earlier item.
    ReleaseItems();
    const TRef<ISXMLNodeList> nodes = iNode->SelectNodes(QStringLiteral("Items/PlaylistItem"));
    for (int index = 0; index < nodes->GetCount(); ++index) {
        const TRef<ISXMLNode> node = nodes->GetItem(index);
        if (!node->HasAttribute(cRoleKey))
            continue;
        // An unknown role is skipped and loading goes on. If two elements carry the same role, the
        // later one replaces the earlier.
        const int role = RoleOfKey(node->GetAttribute(cRoleKey));
        if (role < 0)
            continue;
        ReplaceItem(static_cast<TNewsContainerItemRole>(role),
                    FactoryOf(Instance()).CreatePlaylistItemFromXML(node.Get()));
    }
}

TRef<IPersistentObject> TNewsContainerPlaylistItem::SaveFields(quint32 iFilter) const
{
    const TContainerNestingLevel level(cwStore);
    TRef<IPersistentObject> result = TAggregatedPlaylistItem::SaveFields(iFilter);
    const TRef<IPersistentArray> items = result->CreateArray(cItemsKey);
    for (int role = 0; role < cRoleCount; ++role) {
        const TRef<IPlaylistItem>& item = fItems[static_cast<size_t>(role)];
        if (!item)
            continue;
        const TRef<IPersistentObject> entry = items->AddObject();
        entry->SetString(cRoleKey, NewsContainerItemRoleKey(static_cast<TNewsContainerItemRole>(role)));
        entry->SetObject(cItemKey, item->Save(0));
    }
    return result;
}

void TNewsContainerPlaylistItem::LoadFields(const IPersistentObject* iObject)
{
    const TContainerNestingLevel level(cwStore);
    TAggregatedPlaylistItem::LoadFields(iObject);
    ReleaseItems();
    TRef<IPersistentArray> items;
    // Data without the array is accepted; the roles have been cleared by now and stay unset.
    if (!iObject->FindArray(cItemsKey, items))
        return;
    for (int index = 0; index < items->GetCount(); ++index) {
        const TRef<IPersistentObject> entry = items->GetItem(index)->AsObject();
        if (!entry)
            continue;
        const int role = RoleOfKey(entry->FindString(cRoleKey, QString()));
        TRef<IPersistentObject> item;
        if (role < 0 || !entry->FindObject(cItemKey, item))
            continue;
        ReplaceItem(static_cast<TNewsContainerItemRole>(role),
                    FactoryOf(Instance()).CreatePlaylistItemFromPersistentObject(item.Get()));
    }
}

void TNewsContainerPlaylistItem::AssignFields(const ISerializable* iSource, bool iCopy)
{
    const TContainerNestingLevel level(cwStore);
    TAggregatedPlaylistItem::AssignFields(iSource, iCopy);
    const TRef<const INewsContainerPlaylistItem> source = QueryForced<const INewsContainerPlaylistItem>(iSource);
    for (int role = 0; role < cRoleCount; ++role) {
        const TNewsContainerItemRole itemRole = static_cast<TNewsContainerItemRole>(role);
        const TRef<IPlaylistItem> item = source->GetItem(itemRole);
        // Role items are cloned whether or not iCopy is set, so the two containers do not share
        // them. A role unset in the source is cleared here too.
        ReplaceItem(itemRole, item ? CloneOf(item.Get()) : TRef<IPlaylistItem>());
    }
}

// ---- layout ----

TRef<IMultiPlaylist> TNewsContainerPlaylistItem::DoGetMultiPlaylist(IPlaylist* iBlacklist, int& oErrorCount)
{
    const TContainerNestingLevel level(cwLayout);
    IFactory& factory = FactoryOf(Instance());
    // A blacklisted role item is left null here, and the steps below then treat it like a role
    // that was never set.
    std::array<TRef<IPlaylistItem>, cRoleCount> selected;
    for (int role = 0; role < cRoleCount; ++role) {
        const TRef<IPlaylistItem>& item = fItems[static_cast<size_t>(role)];
        if (item && !InBlacklist(iBlacklist, item.Get()))
            selected[static_cast<size_t>(role)] = item;
    }

    // Copies of the content, free of their own transitions: the layout decides them.
    QList<TRef<IPlaylistItem>> content;
    for (int index = 0; index < fContent->GetCount(); ++index) {
        const TRef<IPlaylistItem> item = fContent->GetItem(index);
        // The blacklist is checked with the original item, before the copy is made.
        if (InBlacklist(iBlacklist, item.Get()))
            continue;
        const TRef<IPlaylistItem> copy = CloneOf(item.Get());
        if (copy->IsCueable()) {
            copy->SetCuePosition(ptStartNext, 0.0);
            copy->SetCuePosition(ptFadeOut, 0.0);
            copy->SetCuePosition(ptCueOut, 0.0);
        }
        content.append(copy);
    }

    // A playlist that calculates its times: the content's length decides the bed's fade.
    const TRef<IPlaylist> sequence = factory.CreatePlaylist();
    sequence->BeginUpdate();
    try {
        const TRef<IPlaylistItem>& bumper = selected[ncirBumper];
        const TRef<IPlaylistItem>& innerBumper = selected[ncirContainerContentBumper];
        // Bumpers go between items, not after the last: A, B, C becomes A, bumper, B, bumper, C.
        // Each bumper is a clone of its own, so one playlist entry is not added several times.
        for (qsizetype e = 0; e < content.size(); ++e) {
            const TRef<ISinglePlaylistAggregatedPlaylistItem> container =
                Query<ISinglePlaylistAggregatedPlaylistItem>(content[e]);
            // With an inner bumper set, a container is opened up and its items join the sequence
            // one by one: a container of X and Y gives X, inner bumper, Y. Without one, it goes in
            // whole as a single item.
            if (innerBumper && container) {
                const TRef<IPlaylist> inner = container->GetPlaylist();
                for (int index = 0; index < inner->GetCount(); ++index) {
                    if (index > 0)
                        sequence->Add(CloneOf(innerBumper.Get()).Get());
                    sequence->Add(inner->GetItem(index).Get());
                }
            } else {
                sequence->Add(content[e].Get());
            }
            if (bumper && e + 1 < content.size())
                sequence->Add(CloneOf(bumper.Get()).Get());
        }
    } catch (...) {
        // Closes the update before the exception goes on, so that BeginUpdate and EndUpdate stay
        // paired.
        sequence->EndUpdate();
        throw;
    }
    sequence->EndUpdate();
    // Errors and length are read after EndUpdate, when the batch of additions is complete.
    oErrorCount += sequence->GetErrorCount();
    const double contentDuration = sequence->GetEffectiveDuration();

    const TRef<IMultiPlaylist> result = factory.CreateMultiPlaylist();
    result->BeginUpdate();
    try {
        // The point on the time line where the next part is to be heard. An item's offset is this
        // less its cue-in: a cue-in of 2 s at position 0 gives -2, which puts the cue-in point on
        // the position.
        double position = 0.0;
        if (const TRef<IPlaylistItem>& opener = selected[ncirOpener]) {
            const TRef<IPlaylistItem> copy = CloneOf(opener.Get());
            result->AddItem(copy.Get(), position - copy->GetEffectiveCuePosition(ptCueIn), true, 0, 0, nullptr);
            position += copy->GetEffectivePlaybackDuration();
        }
        if (const TRef<IPlaylistItem>& bed = selected[ncirMusicBed]) {
            const TRef<IPlaylistItem> copy = CloneOf(bed.Get());
            // A cue-out of its own could end the bed at a point that has nothing to do with the
            // content's length; the fade-out set below decides instead.
            copy->SetCuePosition(ptCueOut, 0.0);
            const double startNext = copy->GetCuePosition(ptStartNext);
            const double cueIn = copy->GetEffectiveCuePosition(ptCueIn);
            // Both branches let the bed fade when the content ends. With 60 s of content, a
            // start-next of 8 s gives a fade-out at 68 s; with no start-next and a cue-in of 1.5 s
            // it is 61.5 s, and position stays put so that the content starts with the bed.
            if (startNext != 0.0) {
                // The content starts when the bed reaches its start-next point.
                copy->SetCuePosition(ptFadeOut, startNext + contentDuration);
                result->AddItem(copy.Get(), position - cueIn, true, 0, 0, nullptr);
                position += copy->GetEffectivePlaybackDuration();
            } else {
                // Bed and content start together.
                copy->SetCuePosition(ptFadeOut, copy->GetCuePosition(ptCueIn) + contentDuration);
                result->AddItem(copy.Get(), position - cueIn, true, 0, 0, nullptr);
            }
        }
        result->AddPlaylist(sequence.Get(), position, true, 0, 0, 0.0, nullptr);
        // The closer's cue-in falls where the content ends, with the bed's fade-out starting
        // underneath it.
        position += contentDuration;
        if (const TRef<IPlaylistItem>& closer = selected[ncirCloser]) {
            const TRef<IPlaylistItem> copy = CloneOf(closer.Get());
            result->AddItem(copy.Get(), position - copy->GetEffectiveCuePosition(ptCueIn), true, 0, 0, nullptr);
        }
    } catch (...) {
        result->EndUpdate();
        throw;
    }
    result->EndUpdate();
    return result;
}
