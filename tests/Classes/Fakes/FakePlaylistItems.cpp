/*
 * Implements playlist items that hold data but produce no sound, and the set of constructors
 * through which a factory can make them. The file, container and cartwall page fakes build on one
 * basic item and add only what sets them apart. The basic item answers with empty results, or
 * throws where a caller asks for playback or a cue search. The file item also records requests for
 * file data and normalization, so a test can check them afterwards.
 */
#include "Classes/Fakes/FakePlaylistItems.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Objects/InstanceObject.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Playlists/MultiPlaylist.h"
#include "Playlist/Items/EnvelopeIntf.h"

// ---- items ----

KV_DEFINE_CLASS(TFakeCueData, [](TClassInfoBuilder<TFakeCueData>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtNone));
})

KV_DEFINE_CLASS(TFakePlaylistItem, [](TClassInfoBuilder<TFakePlaylistItem>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("FakeItem")));
    b.Attribute(OtherClassIDAttribute(QStringLiteral("OldFakeItem")));
    b.Field("fTitle", &TFakePlaylistItem::fTitle, PersistentStringAttribute(QStringLiteral("Title"), QString(), true));
    b.Field("fArtist", &TFakePlaylistItem::fArtist,
            PersistentStringAttribute(QStringLiteral("Artist"), QString(), true));
})

TFakePlaylistItem::TFakePlaylistItem(IInstanceData* iInstance, TPlaylistItemCapabilities iCapabilities)
    : TSerializableObject(iInstance)
    , fAttributes(MakeRef<TStringsAdapter>())
    , fCapabilities(iCapabilities)
    , fCueData(MakeInstanceObject<TFakeCueData>(iInstance))
{
}

// A new, empty list rather than null, so callers can go through the result without a check.
TRef<IStrings> TFakePlaylistItem::ConsistencyCheck() const
{
    return MakeRef<TStringsAdapter>();
}

void TFakePlaylistItem::Traverse(const TItemCallback& iCallback, bool iIncludeCurrent)
{
    // A basic item has no children, so the callback runs at most once, and not at all when
    // iIncludeCurrent is false. An empty callback is accepted.
    if (iCallback && iIncludeCurrent)
        iCallback(this);
}

bool TFakePlaylistItem::IsFile() const
{
    // Decided by the interfaces the object supports, so the file fake needs no override to answer
    // true.
    return Supports<const IFilePlaylistItem>(this);
}

TRef<IActionList> TFakePlaylistItem::GetStartActions() const
{
    // Null means that there are no actions; callers must allow for it, here and in GetStopActions.
    return nullptr;
}

TRef<IActionList> TFakePlaylistItem::GetStopActions() const
{
    return nullptr;
}

TRef<IAudioSource> TFakePlaylistItem::BuildSource(TAudioPurpose)
{
    // Throws rather than returning null, so a test that reaches playback by way of this
    // implementation fails with a clear message.
    throw EMessage(QStringLiteral("Item is not playable"));
}

TRef<IEnvelope> TFakePlaylistItem::GetVolumeEnvelope()
{
    // No envelope unless a test sets one: the fake plays nothing.
    return LockedRead(fVolumeEnvelope);
}

TRef<IEnvelope> TFakePlaylistItem::GetSnapshotVolumeEnvelope()
{
    // The same envelope as the live one, not a copy, so a change made to it later shows through
    // both getters.
    return GetVolumeEnvelope();
}

void TFakePlaylistItem::AutoSearchPositions(TCuePositionTypes)
{
    throw EMessage(QStringLiteral("Item does not support auto cue"));
}

KV_DEFINE_CLASS(TFakeFilePlaylistItem, [](TClassInfoBuilder<TFakeFilePlaylistItem>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("FakeFile")));
})

TFakeFilePlaylistItem::TFakeFilePlaylistItem(IInstanceData* iInstance)
    : TFakePlaylistItem(iInstance, {picPlayable, picCueable, picEditDuration, picAutoCue})
{
}

QString TFakeFilePlaylistItem::GetFileTagData(const QString& iKey) const
{
    // A key that was not set gives an empty string. Reads and updates go through the object's own
    // read and update sections.
    return RunInRead([&] { return fFileTags.value(iKey); });
}

void TFakeFilePlaylistItem::SetFileTag(const QString& iKey, const QString& iValue)
{
    RunInUpdate([&] { fFileTags.insert(iKey, iValue); });
}

TRef<IFileData> TFakeFilePlaylistItem::CreateFileData(TAudioPurpose iPurpose)
{
    // Noted before the branch, so the list holds the purpose of every request in call order,
    // whichever data is returned.
    fFileDataPurposes.append(iPurpose);
    // Prepared data wins, and repeated calls then share that one object. Without it, each call
    // makes a new TFakeFileData from the filename the item has at that moment.
    if (fAudioData)
        return fAudioData;
    return MakeRef<TFakeFileData>(GetFilename());
}

void TFakeFilePlaylistItem::Normalize(TNormalizationMethod iMethod, IProgressIndicator* /*iProgress*/)
{
    // Only the requested method is noted; nothing is measured and no volume is changed.
    fNormalizations.append(iMethod);
}

KV_DEFINE_CLASS(TFakeContainerPlaylistItem, [](TClassInfoBuilder<TFakeContainerPlaylistItem>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("FakeContainer")));
})

TFakeContainerPlaylistItem::TFakeContainerPlaylistItem(IInstanceData* iInstance)
    : TFakePlaylistItem(iInstance)
    , fPlaylist(MakeInstanceObject<TPlaylist>(iInstance))
{
}

// Builds a new multi-playlist on each call and copies nothing into it from fPlaylist. The
// blacklist is ignored, and the error count is always set, so callers may pass an uninitialised
// variable.
TRef<IMultiPlaylist> TFakeContainerPlaylistItem::GetMultiPlaylist(IPlaylist* /*iBlacklist*/, int& oErrorCount)
{
    oErrorCount = 0;
    return MakeInstanceObject<TMultiPlaylist>(Instance());
}

TRef<IMultiPlaylist> TFakeContainerPlaylistItem::GetCachedMultiPlaylist()
{
    // Nothing is cached in spite of the name: two calls give two different objects, so don't
    // compare them by pointer. The error count is dropped because this signature can't return it.
    int errors = 0;
    return GetMultiPlaylist(nullptr, errors);
}

KV_DEFINE_CLASS(TFakeSilencePlaylistItem, [](TClassInfoBuilder<TFakeSilencePlaylistItem>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("FakeSilence")));
})

KV_DEFINE_CLASS(TFakeCartwallPagePlaylistItem, [](TClassInfoBuilder<TFakeCartwallPagePlaylistItem>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("FakeCartwallPage")));
})

TFakeCartwallPagePlaylistItem::TFakeCartwallPagePlaylistItem(IInstanceData* iInstance, QString iFilename)
    : TFakePlaylistItem(iInstance)
    , fFilename(std::move(iFilename))
{
}

// ---- constructors ----

namespace {

template <class T, class I = T>
TFactoryConstructors::TConstructor<I> Make()
{
    return [](IInstanceData* iInstance) -> TRef<I> { return MakeInstanceObject<T>(iInstance); };
}

} // namespace

// Each call returns a fresh set by value, so a test can replace single constructors without
// affecting other tests.
TFactoryConstructors FakeItemConstructors()
{
    TFactoryConstructors c;
    c.FilePlaylistItem = Make<TFakeFilePlaylistItem, IFilePlaylistItem>();
    // Dummy, break, command and stream items are all the same basic class, so a test can't tell
    // them apart by type.
    c.DummyPlaylistItem = Make<TFakePlaylistItem, IPlaylistItem>();
    c.BreakPlaylistItem = Make<TFakePlaylistItem, IPlaylistItem>();
    c.CommandPlaylistItem = Make<TFakePlaylistItem, IPlaylistItem>();
    c.StreamPlaylistItem = Make<TFakePlaylistItem, IPlaylistItem>();
    c.SilencePlaylistItem = Make<TFakeSilencePlaylistItem, ISilencePlaylistItem>();
    // The news, hook and embedded playlist kinds share the container fake; the last is only
    // returned through a different interface.
    c.ContainerPlaylistItem = Make<TFakeContainerPlaylistItem, IContainerPlaylistItem>();
    c.NewsContainerPlaylistItem = Make<TFakeContainerPlaylistItem, IContainerPlaylistItem>();
    c.HookContainerPlaylistItem = Make<TFakeContainerPlaylistItem, IContainerPlaylistItem>();
    c.EmbeddedPlaylistPlaylistItem = Make<TFakeContainerPlaylistItem, IContainerLikePlaylistItem>();
    // Written out because Make covers only constructors that take nothing but the instance, while
    // this one also needs a filename and a title.
    c.CartwallPagePlaylistItem = [](IInstanceData* iInstance, const QString& iFilename,
                                    const QString& iTitle) -> TRef<IPlaylistItem> {
        const TRef<TFakeCartwallPagePlaylistItem> item =
            MakeInstanceObject<TFakeCartwallPagePlaylistItem>(iInstance, iFilename);
        // The item's constructor takes only the filename, so the title has to be set before the
        // item is handed out.
        item->SetTitle(iTitle);
        return item;
    };
    return c;
}
