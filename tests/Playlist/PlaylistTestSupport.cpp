/*
 * Supplies what the playlist tests run on: items whose timing and error text a test sets directly,
 * an environment that owns the instance and its factory, and two helpers for titles and waiting.
 * The environment sets up the enumeration tables and message dispatchers before it makes the
 * factory, and ends the dispatchers after the factory is gone.
 */
#include "Playlist/PlaylistTestSupport.h"

#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Items/CueData/CueData.h"
#include "Playlist/Fakes/FakeActionList.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemMetadata.h"

#include <chrono>
#include <thread>

KV_DEFINE_CLASS(TTestTimingItem, [](TClassInfoBuilder<TTestTimingItem>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestTimingItem")));
})

KV_DEFINE_CLASS(TTestBreakItem, [](TClassInfoBuilder<TTestBreakItem>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestBreakItem")));
})

KV_DEFINE_CLASS(TTestErrorItem, [](TClassInfoBuilder<TTestErrorItem>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestErrorItem")));
})

// The file name is stored, so the clone an owning playlist makes keeps it.
KV_DEFINE_CLASS(TTestFileItem, [](TClassInfoBuilder<TTestFileItem>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestFileItem")));
    b.Field("fFilename", &TTestFileItem::fFilename,
            PersistentStringAttribute(QStringLiteral("Filename"), QString(), true));
})

TTestTimingItem::TTestTimingItem(IInstanceData* iInstance)
    : TPlaylistItem(iInstance)
    , fCueData(MakeInstanceObject<TCueData>(iInstance, true))
{
}

TTestTimingItem::~TTestTimingItem() = default;

double TTestTimingItem::GetEffectivePlaybackDurationEx(TCuePositionTypes) const
{
    // The position types are ignored: an item of 10 s with its cue-in at 2 s gives 8 s, whichever
    // types are passed.
    return GetDuration() - GetCuePosition(ptCueIn);
}

bool TTestTimingItem::UpdateDynamicContent()
{
    // Counts each call, also one that reports no change, so a test can tell how often the item was
    // asked.
    ++fUpdateCount;
    return fContentChanges;
}

TRef<IFileData> TTestFileItem::CreateFileData(TAudioPurpose)
{
    throw EMessage(QStringLiteral("Test items have no audio"));
}

namespace {

template <class T, class I>
TFactoryConstructors::TConstructor<I> Make()
{
    // The declared return type turns the reference to the concrete class into one to the interface
    // that the constructor table expects.
    return [](IInstanceData* iInstance) -> TRef<I> { return MakeInstanceObject<T>(iInstance); };
}

} // namespace

TPlaylistTestEnvironment::TPlaylistTestEnvironment(const std::function<void(TFactoryConstructors&)>& iAmend)
{
    BuildEnumerationTables();
    RegisterPlaylistItemEnumerations();
    RegisterPlaylistItemMetadataEnumerations();
    InitializeSharedMessageDispatchers();
    TFactoryConstructors constructors = FakeItemFactoryConstructors();
    AddPlaylistConstructors(constructors);
    // Set before iAmend runs, so a test can still replace it. Both must come before the table is
    // moved into the factory.
    constructors.FilePlaylistItem = Make<TTestFileItem, IFilePlaylistItem>();
    if (iAmend)
        iAmend(constructors);
    fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
    fInstance.SetFactory(fFactory.get());
    RegisterPlaylistItemClasses(*fFactory);
    fFactory->RegisterAudioFileExtension(QStringLiteral("mp3"));
    fFactory->RegisterAudioFileExtension(QStringLiteral("wav"));
}

TPlaylistTestEnvironment::~TPlaylistTestEnvironment()
{
    // The instance was given a plain pointer, so it is cleared before reset() destroys the factory
    // behind it.
    fInstance.SetFactory(nullptr);
    fFactory.reset();
    FinalizeSharedMessageDispatchers();
}

TRef<TTestTimingItem> TPlaylistTestEnvironment::NewItem(const QString& iTitle, double iDuration)
{
    const TRef<TTestTimingItem> item = MakeInstanceObject<TTestTimingItem>(&fInstance);
    item->SetTitle(iTitle);
    item->SetDuration(iDuration);
    return item;
}

QStringList TitlesOf(const IPlaylist& iPlaylist)
{
    QStringList result;
    for (int index = 0; index < iPlaylist.GetCount(); ++index)
        result.append(iPlaylist.GetItem(index)->GetTitle());
    return result;
}

bool WaitUntil(const std::function<bool()>& iDone)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!iDone()) {
        // The condition is tested before the deadline, so one that already holds returns at once,
        // without any sleep. The steady clock keeps a change of the system time from shortening or
        // stretching the 10 s.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
