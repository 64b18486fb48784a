/*
 * Supplies the surroundings in which container items can be tested without playing audio. The
 * environment's factory builds the real container items, but its multi audio source is replaced by
 * one that records the request and returns a source of fixed length. Test items build the same
 * kind of source, count each attempt and can be told to fail. A test typically makes source items,
 * puts them into a container, has it build its source and then reads the recorded calls.
 */
#pragma once

// What the container tests share: a playlist test environment whose factory
// makes the real containers and hands out a recording multi audio source,
// an item whose source opens (with a length of its own) or fails, and
// short forms for filling inner playlists.

#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Objects/Module.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Sources/BaseAudioSource.h"
#include "Playlist/Items/CueablePlaylistItem.h"
#include "Playlist/Playlists/MultiPlaylist.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/PlaylistTestSupport.h"

#include <QList>
#include <QString>

#include <atomic>
#include <initializer_list>

// A source of a fixed length.
class TContainerTestSource : public TBaseAudioSource
{
    KV_CLASS(TContainerTestSource, TBaseAudioSource)

public:
    TContainerTestSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem, double iDuration)
        : TBaseAudioSource(iInstance, std::move(iItem)), fDuration(iDuration)
    {
    }
    // Declared cueable because the base class refuses to give the duration of a source that is
    // not.
    TAudioSourceCapabilities GetCapabilities() const override { return {ascCueable}; }

protected:
    ~TContainerTestSource() override = default;
    double DoGetDuration() const override { return fDuration; }

private:
    double fDuration;
};

// A cueable item whose source is SourceDuration long, or fails to open
// with "cannot open <title>".
class TSourceTestItem : public TCueablePlaylistItem, public virtual IAddablePlaylistItem
{
    KV_CLASS(TSourceTestItem, TCueablePlaylistItem)

public:
    using TCueablePlaylistItem::TCueablePlaylistItem;

    TRef<IAudioSource> BuildSource(TAudioPurpose iPurpose) override
    {
        // Counted and noted before the failure check, so failed attempts show in BuildCount and
        // LastPurpose too.
        ++fBuildCount;
        fLastPurpose = iPurpose;
        if (fFails)
            throw EMessage(QStringLiteral("cannot open %1").arg(GetTitle()));
        return MakeInstanceObject<TContainerTestSource>(Instance(), TRef<IPlaylistItem>(this), fSourceDuration);
    }
    void SetFails(bool iValue) { fFails = iValue; }
    void SetSourceDuration(double iValue) { fSourceDuration = iValue; }
    int BuildCount() const { return fBuildCount; }
    TAudioPurpose LastPurpose() const { return fLastPurpose; }

protected:
    ~TSourceTestItem() override = default;

private:
    bool fFails = false;
    double fSourceDuration = 10.0;
    // Atomic, so a test can read the count while another thread builds a source.
    std::atomic<int> fBuildCount{0};
    TAudioPurpose fLastPurpose = apOther;
};

// What the factory's multi audio source was asked to play.
struct TMultiSourceCall
{
    // The reference keeps the item alive as long as the record. The titles are taken at the time
    // of the call, so later changes to the playlist do not show in them.
    TRef<IPlaylistItem> Item;
    QStringList Titles;
    TSetOfByte Regions;
    TAudioPurpose Purpose = apOther;
    bool Failsafe = false;
};

class TContainerTestEnvironment : public TPlaylistTestEnvironment
{
public:
    // The callback is handed to the base class before the members of this class are constructed.
    // AddContainers therefore must not use fCalls itself; it only stores a function that does so
    // later.
    TContainerTestEnvironment()
        : TPlaylistTestEnvironment([this](TFactoryConstructors& c) { AddContainers(c); })
    {
        RegisterPlaylistItemEnumerations();
        ProvideClass(&Factory(), ClassOf<TSourceTestItem>(), 0);
    }

    // Titled iTitle, iDuration long (its source as well).
    TRef<TSourceTestItem> NewSourceItem(const QString& iTitle, double iDuration)
    {
        const TRef<TSourceTestItem> item = MakeInstanceObject<TSourceTestItem>(&Instance());
        item->SetTitle(iTitle);
        item->SetDuration(iDuration);
        // Item and source start with equal lengths. A test that needs them to differ calls
        // SetSourceDuration afterwards.
        item->SetSourceDuration(iDuration);
        return item;
    }
    TRef<IContainerPlaylistItem> NewContainer(std::initializer_list<IPlaylistItem*> iItems = {})
    {
        const TRef<IContainerPlaylistItem> container = Factory().CreateContainerPlaylistItem();
        for (IPlaylistItem* item : iItems)
            container->GetPlaylist()->Add(item);
        return container;
    }

    // In the order of the calls, and never cleared here. The reference shows later calls as well.
    const QList<TMultiSourceCall>& MultiSourceCalls() const { return fCalls; }

private:
    void AddContainers(TFactoryConstructors& ioConstructors)
    {
        // The real constructors go into a scratch record and just the container ones are copied
        // over. Filling ioConstructors directly could replace constructors that the test
        // environment has chosen for other items.
        TFactoryConstructors real;
        AddPlaylistItemConstructors(real);
        ioConstructors.ContainerPlaylistItem = real.ContainerPlaylistItem;
        ioConstructors.EmbeddedPlaylistPlaylistItem = real.EmbeddedPlaylistPlaylistItem;
        ioConstructors.HookContainerPlaylistItem = real.HookContainerPlaylistItem;
        ioConstructors.RegionContainerPlaylistItem = real.RegionContainerPlaylistItem;
        ioConstructors.AdContainerPlaylistItem = real.AdContainerPlaylistItem;
        ioConstructors.AdRegionContainerPlaylistItem = real.AdRegionContainerPlaylistItem;
        ioConstructors.MultiAudioSource = [this](IInstanceData* iInstance, bool iFailsafe, TAudioPurpose iPurpose,
                                                 const TSetOfByte& iRegions, IMultiPlaylist* iItems,
                                                 IPlaylistItem* iItem) -> TRef<IAudioSource> {
            // Recorded first, then answered with a source that is as long as the playlist it was
            // given, so a container's source has a plausible length although the inner items are
            // not opened here.
            fCalls.append({TRef<IPlaylistItem>(iItem), TitlesOf(*iItems), iRegions, iPurpose, iFailsafe});
            return MakeInstanceObject<TContainerTestSource>(iInstance, TRef<IPlaylistItem>(iItem),
                                                             iItems->GetDuration());
        };
    }

    QList<TMultiSourceCall> fCalls;
};
