/*
 * Keeps a content playlist per region, 1 to 255, and plays those the instance's region mapping
 * selects side by side from a common start. Lists are made on demand by GetOrCreateContent, which
 * gives them their holder, lock and observation. Their messages reach DoProcessMessage and become
 * a content change, on which IncrementUpdateState recomputes the durations. DoGetMultiPlaylist
 * evens out shorter lists with silence or filler, working on lists of its own. Loading and
 * assigning clear or replace what the container held before.
 */
#include "Playlist/Containers/RegionContainerPlaylistItem.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Playlist/Containers/ContainerNesting.h"
#include "Playlist/Playlists/MultiPlaylist.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Names in stored data. Filler serves both the XML and the persistent object form; RegionContent
// and Region belong to the XML, Content to the object form.
const QString cRegionContentNode = QStringLiteral("RegionContent");
const QString cRegionAttribute = QStringLiteral("Region");
const QString cFillerKey = QStringLiteral("Filler");
const QString cContentKey = QStringLiteral("Content");

// A shortfall this small is rounding, not time to fill.
constexpr double cNoShortfall = 1e-12;
// Seconds a filler copy that plays until the end fades in over.
constexpr double cFillerFadeIn = 2.0;

[[noreturn]] void RaiseRegionRange(int iRegion)
{
    throw EArgumentOutOfRangeException(
        QStringLiteral("Region %1 is outside the content regions 1 to 255").arg(iRegion));
}

void CheckContentRegion(int iRegion)
{
    // Takes an int so that a number such as 256 or -1 read from XML is caught here instead of
    // wrapping into a valid quint8. Region 0 is refused as well.
    if (iRegion < 1 || iRegion > 255)
        RaiseRegionRange(iRegion);
}

bool UsesFiller(TAutoFillMethod iMethod)
{
    return iMethod == afmFillerFadeOut || iMethod == afmFillerFadeIn;
}

TRef<IPlaylistItem> CloneOf(IPlaylistItem* iItem)
{
    return QueryForced<IPlaylistItem>(iItem->Clone());
}

// Raises an error when the instance has no factory, so callers can use the reference without a
// test.
IFactory& FactoryOf(IInstanceData* iInstance)
{
    IFactory* factory = iInstance->GetFactory();
    if (!factory)
        throw EAssertionFailed(QStringLiteral("Region containers need an instance with a factory"));
    return *factory;
}

} // namespace

// ---- TRegionContentPlaylist ----

KV_DEFINE_CLASS(TRegionContentPlaylist, [](TClassInfoBuilder<TRegionContentPlaylist>& b) {
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("RegionContent")));
})

TRegionContentPlaylist::~TRegionContentPlaylist() = default;

// A default-constructed time, whatever the list or its container hold, so the calculated times of
// the region lists share one base.
TDateTime TRegionContentPlaylist::GetCalculationBaseTime() const
{
    return TDateTime();
}

// ---- TRegionContainerPlaylistItem ----

KV_DEFINE_CLASS(TRegionContainerPlaylistItem, [](TClassInfoBuilder<TRegionContainerPlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, IRegionContainerPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("RegionContainer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Region Container")));
    // No category of its own: it and the advertising region container count as picOther.
    b.Field("fAutoFillMethod", &TRegionContainerPlaylistItem::fAutoFillMethod,
            PersistentEnumAttribute(QStringLiteral("AutoFill"), QStringLiteral("Silence")));
})

TRegionContainerPlaylistItem::TRegionContainerPlaylistItem(IInstanceData* iInstance)
    : TAggregatedPlaylistItem(iInstance)
{
    SetAutoStartNext(true);
}

TRegionContainerPlaylistItem::~TRegionContainerPlaylistItem()
{
    MarkDeleting();
    // The queue went before the destructors: no observation to end. A
    // reference to a content may outlive the container.
    for (TRef<TRegionContentPlaylist>& content : fContent) {
        if (content)
            content->SetHolder(nullptr);
        content.Reset();
    }
    ForgetContainer(this);
}

void TRegionContainerPlaylistItem::SetDefaults()
{
    TAggregatedPlaylistItem::SetDefaults();
    fItemType = pitContainer;
    // Names the same method as the default registered for the AutoFill field; change the two
    // together.
    fAutoFillMethod = afmSilence;
}

void TRegionContainerPlaylistItem::SetMutex(TRef<IMutex> iMutex)
{
    TAggregatedPlaylistItem::SetMutex(std::move(iMutex));
    const TRef<IMutex> lock = ObjectLock().Get();
    // Covers the lists that exist now. One made later takes the current lock in
    // GetOrCreateContent.
    for (const TRef<TRegionContentPlaylist>& content : fContent) {
        if (content)
            content->SetSharedLock(lock);
    }
}

// Takes no lock itself; GetContent calls it inside an update. The slot owns the list, so the plain
// pointer is good until the slot is cleared. Making an empty list does not mark a change.
IPlaylist* TRegionContainerPlaylistItem::GetOrCreateContent(int iRegion)
{
    CheckContentRegion(iRegion);
    TRef<TRegionContentPlaylist>& slot = fContent[static_cast<size_t>(iRegion)];
    if (!slot) {
        slot = MakeInstanceObject<TRegionContentPlaylist>(Instance());
        // Holder and lock are in place before observing starts, so the list is fully set up when
        // its first message comes.
        slot->SetHolder(this);
        slot->SetSharedLock(ObjectLock().Get());
        MessageQueue()->BeginObserve(slot.Get());
    }
    return slot.Get();
}

void TRegionContainerPlaylistItem::ClearContent(int iRegion)
{
    CheckContentRegion(iRegion);
    TRef<TRegionContentPlaylist>& slot = fContent[static_cast<size_t>(iRegion)];
    // An unused region returns without marking a change. ClearAllContent on a container with two
    // lists therefore marks two changes, not 255.
    if (!slot)
        return;
    // Observation ends while the slot still keeps the list alive. The holder is cleared because a
    // caller of GetContent may keep the list, which must not point back to a container it has
    // left.
    MessageQueue()->EndObserve(slot.Get());
    slot->SetHolder(nullptr);
    slot.Reset();
    MarkChanged(cAllChanges);
}

void TRegionContainerPlaylistItem::ClearAllContent()
{
    for (int region = 1; region <= 255; ++region)
        ClearContent(region);
}

// A list that exists but has no items counts as absent, so calling GetContent alone neither makes
// HasContent true nor puts the region into saved data. There is no range check here; callers pass
// 1 to 255.
IPlaylist* TRegionContainerPlaylistItem::NonEmptyContent(int iRegion) const
{
    IPlaylist* content = fContent[static_cast<size_t>(iRegion)].Get();
    return content && content->GetCount() > 0 ? content : nullptr;
}

bool TRegionContainerPlaylistItem::HasContent(quint8 iRegion) const
{
    CheckContentRegion(iRegion);
    return RunInRead([&] { return NonEmptyContent(iRegion) != nullptr; });
}

// Not a plain read: a missing list is created, hence the update around it. The result is a counted
// reference and stays valid even if the region is cleared later.
TRef<IPlaylist> TRegionContainerPlaylistItem::GetContent(quint8 iRegion)
{
    CheckContentRegion(iRegion);
    TRef<IPlaylist> result;
    RunInUpdate([&] { result = TRef<IPlaylist>(GetOrCreateContent(iRegion)); });
    return result;
}

TAutoFillMethod TRegionContainerPlaylistItem::GetAutoFillMethod() const
{
    return LockedRead(fAutoFillMethod);
}

void TRegionContainerPlaylistItem::SetAutoFillMethod(TAutoFillMethod iValue)
{
    LockedWrite(fAutoFillMethod, iValue, cdPIOther);
}

TRef<IPlaylistItem> TRegionContainerPlaylistItem::GetFiller() const
{
    return LockedRead(fFiller);
}

void TRegionContainerPlaylistItem::SetFiller(IPlaylistItem* iValue)
{
    RunInUpdate([&] {
        if (fFiller.Get() == iValue)
            return;
        ReplaceFiller(TRef<IPlaylistItem>(iValue));
        // Marked as cdPIOther because the durations come from the content lists alone; a new
        // filler gives IncrementUpdateState nothing to recompute.
        MarkChanged(cdPIOther);
    });
}

void TRegionContainerPlaylistItem::ReplaceFiller(TRef<IPlaylistItem> iFiller)
{
    // The new filler is linked first. Should that throw, the old filler is still linked and held.
    LinkContainerItem(this, iFiller.Get());
    UnlinkContainerItem(this, fFiller.Get());
    fFiller = std::move(iFiller);
}

TSetOfByte TRegionContainerPlaylistItem::GetRegions(quint8 iDefault) const
{
    const TContainerNestingLevel level(cwCheck);
    return RunInRead([&] {
        // A non-zero iDefault asks for that one list, with an empty set when it has no items. Zero
        // merges the sets of the non-empty lists, each asked with its own region number as the
        // default.
        if (iDefault != 0) {
            const IPlaylist* content = NonEmptyContent(iDefault);
            return content ? content->GetRegions(iDefault) : TSetOfByte();
        }
        TSetOfByte result;
        for (int region = 1; region <= 255; ++region) {
            if (const IPlaylist* content = NonEmptyContent(region))
                result |= content->GetRegions(static_cast<quint8>(region));
        }
        return result;
    });
}

void TRegionContainerPlaylistItem::DoProcessMessage(const TMessageRec& iMessage)
{
    TAggregatedPlaylistItem::DoProcessMessage(iMessage);
    // A playlist change counts when its first data value has a cdListMembership bit; a message
    // without data reads as 0 and is passed over. An item change counts in any case.
    const bool membership = iMessage.MessageType == MSG_PLAYLIST_CHANGE
        && (iMessage.Data.value(0).toUInt() & cdListMembership) != 0;
    if (membership || iMessage.MessageType == MSG_PLAYLIST_ITEMCHANGE)
        MarkDeferredChanges(cdPIContent);
}

void TRegionContainerPlaylistItem::IncrementUpdateState()
{
    TAggregatedPlaylistItem::IncrementUpdateState();
    // Changes that leave the content alone skip the pass over 255 regions.
    if ((Changes() & cdPIContent) == 0)
        return;
    double duration = 0.0;
    double effectiveDuration = 0.0;
    // The lists play side by side, so the longest decides: lists of 100 s and 80 s give 100 s.
    // Duration and effective duration are compared separately and may come from different lists.
    // With no content both become 0.
    for (int region = 1; region <= 255; ++region) {
        if (const IPlaylist* content = NonEmptyContent(region)) {
            duration = std::max(duration, content->GetDuration());
            effectiveDuration = std::max(effectiveDuration, content->GetEffectiveDuration());
        }
    }
    SetLayoutDurations(duration, effectiveDuration);
}

TRef<IMultiPlaylist> TRegionContainerPlaylistItem::DoGetMultiPlaylist(IPlaylist* iBlacklist, int& oErrorCount)
{
    IInstanceData* instance = Instance();
    const TRegionMappingArray mapping = instance->GetRegionMapping();
    const TRef<IMultiPlaylist> result = MakeInstanceObject<TMultiPlaylist>(instance);
    // A lone list has no other to be evened out with, so this path returns before any padding. If
    // the mapped region has no list, the result is empty.
    if (mapping[0] != 0) {
        // One region on the common output, as it is.
        if (IPlaylist* content = fContent[mapping[0]].Get())
            result->AddPlaylist(content, 0.0, true, 0, 0, 0.0, iBlacklist);
        return result;
    }

    // The bound keeps the index inside the mapping. The set names content regions, not outputs:
    // two outputs that both play region 3 lead to one prepared list.
    const int activeRegions = qBound(0, instance->GetActiveRegionCount(), 255);
    TSetOfByte contentRegions;
    for (int region = 1; region <= activeRegions; ++region)
        contentRegions.set(mapping[static_cast<size_t>(region)]);
    // Stays 0 when the method uses no filler or none is set, which also keeps the loop that adds
    // whole copies from running.
    const double fillerLength = UsesFiller(fAutoFillMethod) && fFiller ? fFiller->GetEffectivePlaybackDuration() : 0.0;

    double longest = 0.0;
    double longestEffective = 0.0;
    // Starts at 0 so that an active region mapped to nothing raises before any list is prepared.
    for (int region = 0; region <= 255; ++region) {
        if (!contentRegions.test(static_cast<size_t>(region)))
            continue;
        if (region == 0)
            throw EArgumentOutOfRangeException(
                QStringLiteral("The region mapping names no content region for an active region"));
        if (IPlaylist* content = fContent[static_cast<size_t>(region)].Get()) {
            // Backtiming is brought up to date before the durations are read. Both maxima are
            // taken before blacklisted items are removed, so if the longest list loses 10 s to the
            // blacklist, those 10 s count as a shortfall to fill.
            content->UpdateBacktiming();
            longest = std::max(longest, content->GetDuration());
            longestEffective = std::max(longestEffective, content->GetEffectiveDuration());
        }
    }

    IFactory& factory = FactoryOf(instance);
    for (int region = 1; region <= 255; ++region) {
        if (!contentRegions.test(static_cast<size_t>(region)))
            continue;
        // A list of the content's own items; what is added below changes only it.
        const TRef<IPlaylist> prepared = factory.CreatePlaylist();
        // A region without a list gives an empty one, which the filler methods can still fill to
        // the full length.
        if (IPlaylist* content = fContent[static_cast<size_t>(region)].Get())
            prepared->Assign(content);
        oErrorCount += prepared->GetErrorCount();
        if (iBlacklist) {
            for (int index = 0; index < iBlacklist->GetCount(); ++index) {
                const TRef<IPlaylistItem> item = iBlacklist->GetItem(index);
                // Searches again after each deletion, since an item may be in the list more than
                // once and deleting shifts the indexes.
                for (int found = prepared->IndexOf(item.Get()); found >= 0; found = prepared->IndexOf(item.Get()))
                    prepared->Delete(found);
            }
        }
        if (UsesFiller(fAutoFillMethod)) {
            // Adds whole copies while more than one filler length is missing. With a target of 100
            // s, a list of 65 s and a filler that adds 10 s each time, the list grows to 75, 85
            // and 95 s and stops there, as 105 would pass the target.
            while (fillerLength > 0.0 && longestEffective > prepared->GetEffectiveDuration() + fillerLength)
                prepared->Add(CloneOf(fFiller.Get()).Get());
        }
        // Measured again, now with the whole copies in the list: 5 s in the example above. What
        // remains is covered by one shortened copy or by gaps.
        const double shortfall = longestEffective - prepared->GetEffectiveDuration();
        double gap = 0.0;
        if (shortfall > cNoShortfall) {
            switch (fAutoFillMethod) {
            case afmNone:
                break;
            case afmSilence:
                // Spreads the missing time evenly between the items. A list of 70 s with 4 items
                // against 100 s has 3 gaps of 10 s. With fewer than two items there is no gap to
                // widen, and the test also prevents a division by zero.
                if (prepared->GetCount() > 1)
                    gap = (longest - prepared->GetDuration()) / (prepared->GetCount() - 1);
                break;
            case afmFillerFadeOut:
                if (fFiller) {
                    const TRef<IPlaylistItem> last = CloneOf(fFiller.Get());
                    // Plays the start of the filler and fades it when the time is used up: a
                    // cue-in of 1 s and a shortfall of 5 s put the fade-out at 6 s.
                    last->SetCuePosition(ptFadeOut, last->GetCuePosition(ptCueIn) + shortfall);
                    prepared->Add(last.Get());
                }
                break;
            case afmFillerFadeIn:
                if (fFiller) {
                    const TRef<IPlaylistItem> last = CloneOf(fFiller.Get());
                    // Plays the end of the filler instead, so that it finishes with the longest
                    // list: an end at 10 s and a shortfall of 5 s give a cue-in of 5 s. The lower
                    // bound keeps the cue-in from going below 0.
                    last->SetCuePosition(ptCueIn, std::max(0.0, last->GetEffectivePlaybackEnd() - shortfall));
                    // The fade-in is complete 2 s after the cue-in, here at 7 s, but not beyond
                    // the end: with a shortfall of 1 s the cue-in is 9 s and the fade-in point 10
                    // s, not 11.
                    last->SetCuePosition(ptFadeIn, std::min(last->GetCuePosition(ptCueIn) + cFillerFadeIn,
                                                            last->GetEffectivePlaybackEnd()));
                    prepared->Add(last.Get());
                }
                break;
            }
        }
        // One prepared list serves every output region that plays this content.
        for (int output = 0; output <= 255; ++output) {
            if (mapping[static_cast<size_t>(output)] == region)
                result->AddPlaylist(prepared.Get(), 0.0, true, static_cast<quint8>(output), 0, gap, iBlacklist);
        }
    }
    return result;
}

bool TRegionContainerPlaylistItem::DoIsContentEmpty(bool iUseRegionMapping) const
{
    const TContainerNestingLevel level(cwCheck);
    // Without the mapping, one list with content in any region is enough to make the container
    // non-empty. With it, only lists that the mapping names count, so a container can hold items
    // and still be empty for this instance.
    if (!iUseRegionMapping) {
        for (int region = 1; region <= 255; ++region) {
            const IPlaylist* content = fContent[static_cast<size_t>(region)].Get();
            if (content && !content->IsContentEmpty(false))
                return false;
        }
        return true;
    }
    const TRegionMappingArray mapping = Instance()->GetRegionMapping();
    for (const quint8 region : mapping) {
        const IPlaylist* content = region != 0 ? fContent[region].Get() : nullptr;
        if (content && !content->IsContentEmpty(true))
            return false;
    }
    return true;
}

void TRegionContainerPlaylistItem::DoErrorCheck(QString& oResult)
{
    const TContainerNestingLevel level(cwCheck);
    // The lists are collected under the lock and checked after it is released, so the lock is not
    // held by this method while items run their own checks. The references keep a list alive if
    // its region is cleared meanwhile.
    QList<TRef<IPlaylist>> contents;
    RunInRead([&] {
        for (int region = 1; region <= 255; ++region) {
            if (fContent[static_cast<size_t>(region)])
                contents.append(fContent[static_cast<size_t>(region)]);
        }
    });
    QStringList entries;
    for (const TRef<IPlaylist>& content : contents) {
        for (int index = 0; index < content->GetCount(); ++index) {
            const TRef<IPlaylistItem> item = content->GetItem(index);
            const QString error = item->ErrorCheck();
            // Items without an error add nothing, so the result is an empty string when no item
            // reports one.
            if (!error.isEmpty())
                entries.append(QStringLiteral("%1: %2").arg(item->GetSummary(), error));
        }
    }
    oResult = entries.join(QStringLiteral(", "));
}

void TRegionContainerPlaylistItem::DoTraverse(const TItemCallbackEx& iBeforeCallback,
                                              const TItemCallbackEx& iAfterCallback, const TSetOfByte& iRegions,
                                              const TPlaylistItemPath& iPath)
{
    const TContainerNestingLevel level(cwWalk);
    TAggregatedPlaylistItem::DoTraverse(iBeforeCallback, iAfterCallback, iRegions, iPath);
    for (int region = 1; region <= 255; ++region) {
        // Lists of regions outside iRegions are not walked. The filler belongs to no region and is
        // visited whatever the set contains, with iRegions handed on to it.
        if (!iRegions.test(static_cast<size_t>(region)))
            continue;
        if (IPlaylist* content = NonEmptyContent(region))
            content->TraverseEx(iBeforeCallback, iAfterCallback, iPath, iRegions);
    }
    if (fFiller)
        fFiller->TraverseEx(iBeforeCallback, iAfterCallback, iRegions, true, iPath);
}

// ---- persistence ----

void TRegionContainerPlaylistItem::SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const
{
    const TContainerNestingLevel level(cwStore);
    TAggregatedPlaylistItem::SaveFieldsToXML(iNode, iFilter);
    // With this bit in the filter, both the region lists and the filler are left out.
    if ((iFilter & pidContainerContent) != 0)
        return;
    const TRef<ISXMLDocument> document = iNode->GetOwnerDocument();
    for (int region = 1; region <= 255; ++region) {
        // Empty lists are not written, so after loading their regions have no list at all.
        const IPlaylist* content = NonEmptyContent(region);
        if (!content)
            continue;
        const TRef<ISXMLNode> element = content->SaveAsXMLRenamed(document.Get(), cRegionContentNode, 0);
        element->SetAttribute(cRegionAttribute, QString::number(region));
        iNode->AppendChild(element.Get());
    }
    if (fFiller) {
        // The filler is wrapped in a temporary playlist, so its node has the form of a list;
        // loading takes the first item back out of it.
        const TRef<IPlaylist> holder = FactoryOf(Instance()).CreateTemporaryPlaylist();
        holder->Add(fFiller.Get());
        iNode->AppendChild(holder->SaveAsXMLRenamed(document.Get(), cFillerKey, 0).Get());
    }
}

void TRegionContainerPlaylistItem::LoadFieldsFromXML(ISXMLNode* iNode)
{
    const TContainerNestingLevel level(cwStore);
    TAggregatedPlaylistItem::LoadFieldsFromXML(iNode);
    // Clears everything first, so regions and a filler that the XML does not mention do not
    // survive from before.
    ClearAllContent();
    ReplaceFiller({});
    const TRef<ISXMLNodeList> children = iNode->GetChildNodes();
    for (int index = 0; index < children->GetCount(); ++index) {
        const TRef<ISXMLNode> child = children->GetItem(index);
        if (!IsElementNode(*child))
            continue;
        const QString name = child->GetNodeName();
        if (name == cRegionContentNode) {
            bool isNumber = false;
            const int region = child->GetAttribute(cRegionAttribute).trimmed().toInt(&isNumber);
            // A missing or unreadable number and region 0 are skipped quietly, but another number
            // outside the range, such as 300, makes the check below raise and ends the load.
            if (!isNumber || region == 0)
                continue;
            CheckContentRegion(region);
            GetOrCreateContent(region)->LoadFromXML(child.Get());
        } else if (name == cFillerKey) {
            const TRef<IPlaylist> holder = FactoryOf(Instance()).CreateTemporaryPlaylist();
            holder->LoadFromXML(child.Get());
            if (holder->GetCount() > 0) {
                ReplaceFiller(holder->GetItem(0));
            }
        }
    }
}

TRef<IPersistentObject> TRegionContainerPlaylistItem::SaveFields(quint32 iFilter) const
{
    const TContainerNestingLevel level(cwStore);
    TRef<IPersistentObject> result = TAggregatedPlaylistItem::SaveFields(iFilter);
    // The regions are entries of one Content object, keyed by their number as text, "1" to "255".
    // The object is created even when no region has items.
    const TRef<IPersistentObject> content = result->CreateObject(cContentKey);
    for (int region = 1; region <= 255; ++region) {
        if (const IPlaylist* regionContent = NonEmptyContent(region))
            content->SetObject(QString::number(region), regionContent->Save(0));
    }
    if (fFiller)
        result->SetObject(cFillerKey, fFiller->Save(0));
    return result;
}

void TRegionContainerPlaylistItem::LoadFields(const IPersistentObject* iObject)
{
    const TContainerNestingLevel level(cwStore);
    TAggregatedPlaylistItem::LoadFields(iObject);
    ClearAllContent();
    ReplaceFiller({});
    TRef<IPersistentObject> content;
    if (iObject->FindObject(cContentKey, content)) {
        // Looks up the 255 possible keys instead of walking the entries, so an entry under some
        // other key is passed over without an error.
        for (int region = 1; region <= 255; ++region) {
            TRef<IPersistentStorage> value;
            if (content->TryGetValue(QString::number(region), value))
                GetOrCreateContent(region)->Load(value.Get());
        }
    }
    TRef<IPersistentObject> filler;
    if (iObject->FindObject(cFillerKey, filler)) {
        ReplaceFiller(FactoryOf(Instance()).CreatePlaylistItemFromPersistentObject(filler.Get()));
    }
}

void TRegionContainerPlaylistItem::AssignFields(const ISerializable* iSource, bool iCopy)
{
    const TContainerNestingLevel level(cwStore);
    TAggregatedPlaylistItem::AssignFields(iSource, iCopy);
    const TRef<const IRegionContainerPlaylistItem> source = QueryForced<const IRegionContainerPlaylistItem>(iSource);
    // GetContent and GetFiller are the source's own, taken under its lock.
    auto* mutableSource = const_cast<IRegionContainerPlaylistItem*>(source.Get());
    for (int region = 1; region <= 255; ++region) {
        // HasContent is asked first, because GetContent would create an empty list in the source
        // for each unused region. A region without items in the source is cleared here, so nothing
        // old remains.
        if (!source->HasContent(static_cast<quint8>(region))) {
            ClearContent(region);
            continue;
        }
        const TRef<IPlaylist> sourceContent = mutableSource->GetContent(static_cast<quint8>(region));
        // iCopy chooses between AssignCopy and Assign for the lists. The filler below is cloned in
        // both cases, and a source without one clears it here.
        if (iCopy)
            GetOrCreateContent(region)->AssignCopy(sourceContent.Get());
        else
            GetOrCreateContent(region)->Assign(sourceContent.Get());
    }
    const TRef<IPlaylistItem> filler = source->GetFiller();
    ReplaceFiller(filler ? CloneOf(filler.Get()) : TRef<IPlaylistItem>());
}
