#pragma once

// TPlayoutModule: creates the playout engine when a playout run starts and
// lets it go when the run ends, switching the item log outputs, the
// remotes, the action commands and the databases on and off around it. At
// the instance's start it declares the audio routing nodes of every
// playlist player ("Player%d_%d" and its "_PFL" node, 0-based). It provides
// the playout run mode ("playout", priority 100), the automix rule kinds
// and the item log output kinds with their form bases.
//
// The playback and cartwall controls come from PlayoutConstructors(): the
// playlists' TPlaybackControl and the cartwall module's controller (none
// without that module). Tests and the program body may change them before
// a playout starts.

#include "modules/BassAudio/Routing/PlayerRoutingNodes.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/Module.h"
#include "Playout/PlayoutEngine.h"
#include "Playout/PlayoutEngineIntf.h"

#include <mutex>

struct TPlayoutConstructors
{
    TPlaybackControlConstructor PlaybackControl;
    TCartwallControlConstructor Cartwall;
};

// The program's; read when a playout starts.
TPlayoutConstructors& PlayoutConstructors();


class TPlayoutModule : public TModule, public virtual IPlayoutModule
{
    KV_CLASS(TPlayoutModule, TModule)

public:
    using TModule::TModule;

    // The base's, then the routing nodes of the instance's playout configuration.
    void Initialize() override;
    // Ends a playout still running.
    void Finalize() override;

    void InitializePlayout() override;
    void FinalizePlayout() override;
    TRef<IPlayoutEngine> GetEngine() const override;

    // Replaces every node whose ID begins with "Player" by the nodes of the
    // players iConfig has. Nothing without the audio engine's playback routing.
    void UpdateAudioRoutingNodes(const TPlayoutConfig& iConfig);

protected:
    ~TPlayoutModule() override;

private:
    // Read by remotes and actions on their threads.
    mutable std::mutex fEngineLock;
    TRef<IPlayoutEngine> fEngine;
};
