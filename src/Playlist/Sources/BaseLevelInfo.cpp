/*
 * Ties a level object to the instance's level distributor for as long as the object lives.
 * Registration hands over a callback that runs the object's own GetLevels, together with its
 * address, and teardown uses the same ID and address to take the entry back. An instance without
 * modules, or without the audio module, leaves the object unregistered.
 */
#include "Playlist/Sources/BaseLevelInfo.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Mixers/LevelDistributorIntf.h"

namespace {

// The audio engine's distributor; none while the engine is not loaded.
TRef<ILevelDistributor> FindLevelDistributor(const IInstanceData* iInstance)
{
    const IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr;
    if (!modules)
        return {};
    const TRef<IBassAudioModule> module = modules->Find<IBassAudioModule>(false);
    return module ? module->GetLevelDistributor() : TRef<ILevelDistributor>();
}

} // namespace

KV_DEFINE_CLASS(TBaseLevelInfo, [](TClassInfoBuilder<TBaseLevelInfo>&) {})

TBaseLevelInfo::TBaseLevelInfo(IInstanceData* iInstance, const QString& iID) : TInstanceObject(iInstance), fID(iID) {}

void TBaseLevelInfo::AfterConstruction()
{
    TInstanceObject::AfterConstruction();
    // Without an ID fRegistered stays false, so BeforeDestroy has nothing to take back.
    if (fID.isEmpty())
        return;
    if (const TRef<ILevelDistributor> distributor = FindLevelDistributor(Instance())) {
        distributor->RegisterLevelInfo(fID, {[this] { return GetLevels(); }, this});
        fRegistered = true;
    }
}

void TBaseLevelInfo::BeforeDestroy()
{
    // The distributor calls under its own lock, so no call is running once
    // the entry has gone.
    if (fRegistered) {
        // Looked up again instead of kept, so an engine unloaded since then just skips this call.
        if (const TRef<ILevelDistributor> distributor = FindLevelDistributor(Instance()))
            distributor->UnregisterLevelSource(fID, {{}, this});
        fRegistered = false;
    }
    TInstanceObject::BeforeDestroy();
}

// The silent state is built once in the constructor; each poll returns that same state.
KV_DEFINE_CLASS(TSilenceLevelInfo, [](TClassInfoBuilder<TSilenceLevelInfo>&) {})

TSilenceLevelInfo::TSilenceLevelInfo(IInstanceData* iInstance, int iChannelCount, const QString& iID)
    : TBaseLevelInfo(iInstance, iID), fPreparedState(TLevelState::Silence(iChannelCount))
{
}
