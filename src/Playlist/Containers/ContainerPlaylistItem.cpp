/*
 * Wraps one inner playlist as a single item of an outer playlist. The base container makes the
 * inner playlist in its constructor, ties it to its own lock after construction and observes its
 * messages, so an inner edit comes back through DoProcessMessage as a content change. Checks,
 * walks and storing are passed down to the inner playlist under a nesting level that lasts for the
 * call. The plain container adds the layout step, which puts the inner playlist into a new
 * multi-playlist.
 */
#include "Playlist/Containers/ContainerPlaylistItem.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Containers/ContainerNesting.h"
#include "Playlist/Playlists/MultiPlaylist.h"
#include "Playlist/Playlists/Playlist.h"

#include <QCoreApplication>

namespace {

// QCoreApplication::translate returns iText itself when no translation is found, so the English
// literal doubles as key and fallback. Changing a literal therefore also changes the key it is
// looked up by.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

// ---- TContainerPlaylist ----

KV_DEFINE_CLASS(TContainerPlaylist, [](TClassInfoBuilder<TContainerPlaylist>&) {})

TContainerPlaylist::TContainerPlaylist(IInstanceData* iInstance)
    : TInnerPlaylist(iInstance)
{
    SetSerializeMetadata(false);
}

TContainerPlaylist::~TContainerPlaylist() = default;

TDateTime TContainerPlaylist::GetCalculationBaseTime() const
{
    return TDateTime();
}

// ---- TBaseContainerPlaylistItem ----

KV_DEFINE_CLASS(TBaseContainerPlaylistItem, [](TClassInfoBuilder<TBaseContainerPlaylistItem>& b) {
    b.Implements<ISinglePlaylistAggregatedPlaylistItem, IContainerLikePlaylistItem>();
    b.Attribute(ItemCategoryAttribute(picContainer));
    // The inner playlist is declared as a persistent field, so the base class's field routines
    // store and load it. That is why the load, save and assign overrides below add only a nesting
    // level.
    b.Field("fPlaylist", &TBaseContainerPlaylistItem::fPlaylist,
            PersistentSerializableAttribute(QStringLiteral("Playlist"), pidContainerContent, cAllChanges, true));
    // The default of 2.0 also stands in the member initialiser and in SetDefaults; the three have
    // to agree.
    b.Field("fInnerFadeDuration", &TBaseContainerPlaylistItem::fInnerFadeDuration,
            PersistentTimeValueAttribute(QStringLiteral("InnerFadeDuration"), 2.0));
})

TBaseContainerPlaylistItem::TBaseContainerPlaylistItem(IInstanceData* iInstance)
    : TAggregatedPlaylistItem(iInstance)
{
    const TRef<TContainerPlaylist> playlist = MakeInstanceObject<TContainerPlaylist>(iInstance);
    // The holder is set while the playlist is still empty, so items inserted later are linked to
    // this container from the first one on.
    playlist->SetHolder(this);
    // A plain pointer that owns nothing; it stays valid because fPlaylist holds a reference to the
    // same object. SetHolder is reached through it, as fPlaylist is typed as the interface.
    fInner = playlist.Get();
    fPlaylist = playlist;
    SetAutoStartNext(true);
}

TBaseContainerPlaylistItem::~TBaseContainerPlaylistItem()
{
    // A reference to the inner playlist may outlive the container.
    fInner->SetHolder(nullptr);
    // Comes after SetHolder(nullptr), which still needs the old holder to unlink the inner items
    // one by one.
    ForgetContainer(this);
}

void TBaseContainerPlaylistItem::SetDefaults()
{
    // The base defaults come first so that the values below win. Derived classes do the same: a
    // hook container passes through 2.0 here and ends with an inner fade of 1.0.
    TAggregatedPlaylistItem::SetDefaults();
    fItemType = pitContainer;
    fInnerFadeDuration = 2.0;
}

void TBaseContainerPlaylistItem::AfterConstruction()
{
    TAggregatedPlaylistItem::AfterConstruction();
    // The lock is handed over before observing begins, so the inner playlist already works under
    // the container's lock when its first message arrives.
    fPlaylist->SetSharedLock(ObjectLock().Get());
    MessageQueue()->BeginObserve(fPlaylist.Get());
}

void TBaseContainerPlaylistItem::SetMutex(TRef<IMutex> iMutex)
{
    // The base must take the new mutex first: iMutex is moved from here, and ObjectLock() below
    // has to give the new lock. Without the second step the inner playlist would keep using the
    // old one.
    TAggregatedPlaylistItem::SetMutex(std::move(iMutex));
    if (fPlaylist)
        fPlaylist->SetSharedLock(ObjectLock().Get());
}

TRef<IPlaylist> TBaseContainerPlaylistItem::GetPlaylist()
{
    return fPlaylist;
}

double TBaseContainerPlaylistItem::GetInnerFadeDuration() const
{
    return LockedRead(fInnerFadeDuration);
}

void TBaseContainerPlaylistItem::SetInnerFadeDuration(double iValue)
{
    SetFiniteField(fInnerFadeDuration, iValue, cAllChanges);
}

TSetOfByte TBaseContainerPlaylistItem::GetRegions(quint8 iDefault) const
{
    // The level is a named local so that it lasts to the end of the method and covers containers
    // nested in the inner playlist.
    const TContainerNestingLevel level(cwCheck);
    return RunInRead([&] { return fPlaylist->GetRegions(iDefault); });
}

void TBaseContainerPlaylistItem::DoProcessMessage(const TMessageRec& iMessage)
{
    TAggregatedPlaylistItem::DoProcessMessage(iMessage);
    if (IsPlaylistContentChange(iMessage))
        MarkDeferredChanges(cdPIContent);
}

// The base version is not called: the text collected from the inner playlist replaces whatever
// oResult held, and is empty when no inner item reports an error.
void TBaseContainerPlaylistItem::DoErrorCheck(QString& oResult)
{
    const TContainerNestingLevel level(cwCheck);
    const TRef<IStrings> messages = MakeRef<TStringsAdapter>();
    fPlaylist->ErrorCheck(messages.Get(), nullptr);
    oResult = messages->GetText();
}

void TBaseContainerPlaylistItem::DoTraverse(const TItemCallbackEx& iBeforeCallback,
                                            const TItemCallbackEx& iAfterCallback, const TSetOfByte& iRegions,
                                            const TPlaylistItemPath& iPath)
{
    const TContainerNestingLevel level(cwWalk);
    // The container's own part runs first, then the inner items are walked with the same
    // callbacks, regions and path.
    TAggregatedPlaylistItem::DoTraverse(iBeforeCallback, iAfterCallback, iRegions, iPath);
    fPlaylist->TraverseEx(iBeforeCallback, iAfterCallback, iPath, iRegions);
}

bool TBaseContainerPlaylistItem::DoIsContentEmpty(bool iUseRegionMapping) const
{
    const TContainerNestingLevel level(cwCheck);
    return fPlaylist->IsContentEmpty(iUseRegionMapping);
}

void TBaseContainerPlaylistItem::LoadFieldsFromXML(ISXMLNode* iNode)
{
    // Reading the "Playlist" field may create further containers, which load in turn while this
    // level is still held.
    const TContainerNestingLevel level(cwStore);
    TAggregatedPlaylistItem::LoadFieldsFromXML(iNode);
}

void TBaseContainerPlaylistItem::SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const
{
    const TContainerNestingLevel level(cwStore);
    TAggregatedPlaylistItem::SaveFieldsToXML(iNode, iFilter);
}

void TBaseContainerPlaylistItem::LoadFields(const IPersistentObject* iObject)
{
    const TContainerNestingLevel level(cwStore);
    TAggregatedPlaylistItem::LoadFields(iObject);
}

TRef<IPersistentObject> TBaseContainerPlaylistItem::SaveFields(quint32 iFilter) const
{
    const TContainerNestingLevel level(cwStore);
    return TAggregatedPlaylistItem::SaveFields(iFilter);
}

void TBaseContainerPlaylistItem::AssignFields(const ISerializable* iSource, bool iCopy)
{
    const TContainerNestingLevel level(cwStore);
    TAggregatedPlaylistItem::AssignFields(iSource, iCopy);
}

// ---- TContainerPlaylistItem ----

KV_DEFINE_CLASS(TContainerPlaylistItem, [](TClassInfoBuilder<TContainerPlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, IContainerPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Container")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Container")));
})

TContainerPlaylistItem::~TContainerPlaylistItem() = default;

void TContainerPlaylistItem::SetDefaults()
{
    TBaseContainerPlaylistItem::SetDefaults();
    fTitle = Tr("Container");
}

// Builds a new multi-playlist on every call, with the inner playlist itself, not a copy, added at
// offset 0.0. The blacklist is passed on to AddPlaylist instead of being applied here.
TRef<IMultiPlaylist> TContainerPlaylistItem::DoGetMultiPlaylist(IPlaylist* iBlacklist, int& oErrorCount)
{
    const TRef<IMultiPlaylist> result = MakeInstanceObject<TMultiPlaylist>(Instance());
    const TRef<IPlaylist> inner = GetPlaylist();
    result->AddPlaylist(inner.Get(), 0.0, true, 0, 0, 0.0, iBlacklist);
    // Adds to the caller's count instead of setting it: with 2 counted before and 3 inner errors,
    // the caller gets 5. GetErrorCount is not given the blacklist.
    oErrorCount += inner->GetErrorCount();
    return result;
}
