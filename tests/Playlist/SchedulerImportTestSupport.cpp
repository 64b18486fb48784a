/*
 * Supplies a container item that does little more than hold one playlist, and installs it as what
 * the factory makes for plain containers.
 */
#include "Playlist/SchedulerImportTestSupport.h"

#include "Playlist/PlaylistTestSupport.h"

namespace {

class TTestContainer final : public TTestTimingItem, public virtual IContainerPlaylistItem
{
    KV_CLASS(TTestContainer, TTestTimingItem)
public:
    // The playlist is made once, with the item, so every GetPlaylist call returns the same list
    // and what an importer adds to it stays.
    explicit TTestContainer(IInstanceData* iInstance)
        : TTestTimingItem(iInstance), fPlaylist(iInstance->GetFactory()->CreatePlaylist())
    {
    }
    TRef<IPlaylist> GetPlaylist() override { return fPlaylist; }
    TRef<IMultiPlaylist> GetCachedMultiPlaylist() override { return {}; }
    double GetInnerFadeDuration() const override { return 0; }
    void SetInnerFadeDuration(double) override {}
    TRef<IMultiPlaylist> GetMultiPlaylist(IPlaylist*, int& oErrorCount) override
    {
        // The count is set although there is no multi-playlist, so the caller never reads an unset
        // variable.
        oErrorCount = 0;
        return {};
    }

private:
    ~TTestContainer() override = default;
    TRef<IPlaylist> fPlaylist;
};

} // namespace

KV_DEFINE_CLASS(TTestContainer, [](TClassInfoBuilder<TTestContainer>&) {})

void AddTestContainers(TFactoryConstructors& ioConstructors)
{
    ioConstructors.ContainerPlaylistItem = [](IInstanceData* iInstance) -> TRef<IContainerPlaylistItem> {
        return MakeInstanceObject<TTestContainer>(iInstance);
    };
}
