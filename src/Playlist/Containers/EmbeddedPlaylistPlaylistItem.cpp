/*
 * Puts a complete playlist into another one as a single item whose length follows its content. An
 * inner change arrives as a message, is marked as a content change, and the following update step
 * copies the inner effective duration into the item. The inner playlist is made in the constructor
 * and shares the item's lock from AfterConstruction on. Error checks, walks and storing go down
 * into it under a nesting level held for the call.
 */
#include "Playlist/Containers/EmbeddedPlaylistPlaylistItem.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Containers/ContainerNesting.h"
#include "Playlist/Playlists/Playlist.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// Looks the text up in the "Kestrova" context; without a translation Qt returns the English text
// unchanged.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

// ---- TEmbeddedPlaylist ----

KV_DEFINE_CLASS(TEmbeddedPlaylist, [](TClassInfoBuilder<TEmbeddedPlaylist>&) {})

TEmbeddedPlaylist::~TEmbeddedPlaylist() = default;

// ---- TEmbeddedPlaylistPlaylistItem ----

KV_DEFINE_CLASS(TEmbeddedPlaylistPlaylistItem, [](TClassInfoBuilder<TEmbeddedPlaylistPlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, IContainerLikePlaylistItem,
                 IEmbeddedPlaylistPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("EmbeddedPlaylist")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Embedded Playlist")));
    // As a declared field, the inner playlist is handled by the base class's load, save and assign
    // routines, so the overrides below only add a nesting level around them.
    b.Field("fPlaylist", &TEmbeddedPlaylistPlaylistItem::fPlaylist,
            PersistentSerializableAttribute(QStringLiteral("Playlist"), pidContainerContent, cAllChanges, true));
})

TEmbeddedPlaylistPlaylistItem::TEmbeddedPlaylistPlaylistItem(IInstanceData* iInstance)
    : TPlaylistItem(iInstance)
{
    const TRef<TEmbeddedPlaylist> playlist = MakeInstanceObject<TEmbeddedPlaylist>(iInstance);
    // Done before any item can be inserted, so that the inner playlist can link its items to this
    // holder from the start.
    playlist->SetHolder(this);
    fInner = playlist.Get();
    fPlaylist = playlist;
}

TEmbeddedPlaylistPlaylistItem::~TEmbeddedPlaylistPlaylistItem()
{
    // Unlinks the inner items and clears the plain back pointer, since someone else may still hold
    // a reference to the inner playlist. It has to precede ForgetContainer, as the unlinking still
    // names this item as holder.
    fInner->SetHolder(nullptr);
    ForgetContainer(this);
}

void TEmbeddedPlaylistPlaylistItem::SetDefaults()
{
    TPlaylistItem::SetDefaults();
    fTitle = Tr("Embedded Playlist");
    fItemType = pitPlaylist;
}

void TEmbeddedPlaylistPlaylistItem::AfterConstruction()
{
    TPlaylistItem::AfterConstruction();
    // The shared lock is in place before messages are observed, so inner changes and the item's
    // own state are guarded by one lock from then on.
    fPlaylist->SetSharedLock(ObjectLock().Get());
    MessageQueue()->BeginObserve(fPlaylist.Get());
}

void TEmbeddedPlaylistPlaylistItem::SetMutex(TRef<IMutex> iMutex)
{
    // The order matters: the base takes over the mutex, and only then does ObjectLock() give the
    // lock that the inner playlist has to share.
    TPlaylistItem::SetMutex(std::move(iMutex));
    if (fPlaylist)
        fPlaylist->SetSharedLock(ObjectLock().Get());
}

TRef<IPlaylist> TEmbeddedPlaylistPlaylistItem::GetPlaylist()
{
    return fPlaylist;
}

void TEmbeddedPlaylistPlaylistItem::DoProcessMessage(const TMessageRec& iMessage)
{
    TPlaylistItem::DoProcessMessage(iMessage);
    // Marked at once, not deferred as in the containers, because the duration depends on it:
    // IncrementUpdateState looks for this very flag.
    if (IsPlaylistContentChange(iMessage))
        MarkChanged(cdPIContent);
}

void TEmbeddedPlaylistPlaylistItem::IncrementUpdateState()
{
    TPlaylistItem::IncrementUpdateState();
    // Changes() is a bit set, so the test also holds when other changes were marked in the same
    // update. An update without the content flag, such as a new title, leaves the duration alone.
    if ((Changes() & cdPIContent) != 0)
        SetDuration(fPlaylist->GetEffectiveDuration());
}

// Asks the inner items one by one and skips those with an empty error. With A faultless, B
// reporting "x" and C reporting "y", the result is "B: x, C: y"; with no errors or no items it is
// empty. The base version is not called.
void TEmbeddedPlaylistPlaylistItem::DoErrorCheck(QString& oResult)
{
    const TContainerNestingLevel level(cwCheck);
    QStringList entries;
    for (int index = 0; index < fPlaylist->GetCount(); ++index) {
        const TRef<IPlaylistItem> item = fPlaylist->GetItem(index);
        const QString error = item->ErrorCheck();
        if (!error.isEmpty())
            entries.append(QStringLiteral("%1: %2").arg(item->GetSummary(), error));
    }
    oResult = entries.join(QStringLiteral(", "));
}

void TEmbeddedPlaylistPlaylistItem::DoTraverse(const TItemCallbackEx& iBeforeCallback,
                                               const TItemCallbackEx& iAfterCallback, const TSetOfByte& iRegions,
                                               const TPlaylistItemPath& iPath)
{
    // Held for the whole walk, so embedded playlists and containers further down count as nested
    // in this one.
    const TContainerNestingLevel level(cwWalk);
    TPlaylistItem::DoTraverse(iBeforeCallback, iAfterCallback, iRegions, iPath);
    fPlaylist->TraverseEx(iBeforeCallback, iAfterCallback, iPath, iRegions);
}

void TEmbeddedPlaylistPlaylistItem::LoadFieldsFromXML(ISXMLNode* iNode)
{
    // Must be in scope before the base call, because that call loads the inner playlist and with
    // it any containers it holds.
    const TContainerNestingLevel level(cwStore);
    TPlaylistItem::LoadFieldsFromXML(iNode);
}

void TEmbeddedPlaylistPlaylistItem::SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const
{
    const TContainerNestingLevel level(cwStore);
    TPlaylistItem::SaveFieldsToXML(iNode, iFilter);
}

void TEmbeddedPlaylistPlaylistItem::LoadFields(const IPersistentObject* iObject)
{
    const TContainerNestingLevel level(cwStore);
    TPlaylistItem::LoadFields(iObject);
}

TRef<IPersistentObject> TEmbeddedPlaylistPlaylistItem::SaveFields(quint32 iFilter) const
{
    // The level lives until the return value has been built, so it covers the saving of the inner
    // playlist.
    const TContainerNestingLevel level(cwStore);
    return TPlaylistItem::SaveFields(iFilter);
}

void TEmbeddedPlaylistPlaylistItem::AssignFields(const ISerializable* iSource, bool iCopy)
{
    const TContainerNestingLevel level(cwStore);
    TPlaylistItem::AssignFields(iSource, iCopy);
}
