#pragma once

// What the mixdown offers: the options of a rendering and the module's
// interface, which scripts and the playlist views use.

#include "Classes/Objects/Module.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Foundation/ValueFormats.h"

class IFileEncoderSettings;
class IPlaylist;
class IStreamDSPPluginList;

struct TMixdownOptions
{
    // Hz, of the mix and so of the file.
    int SampleRate = 0;
    TRef<IFileEncoderSettings> EncoderSettings;
    // The chain run over the mix; it does not own its plug-ins.
    TRef<IStreamDSPPluginList> DSPPlugins;
    // 0 is the common region.
    TSetOfByte IncludedRegions;
    bool CreateCueSheet = false;
    TPlaylistItemTypes CueSheetItemTypes;
};

class IMixdownModule : public virtual IModule
{
    KV_INTERFACE_ID("{EF4899FD-C27C-461A-8E09-AE506EE65970}")
public:
    // Asks about items that cannot be mixed down and opens the mixdown
    // dialog for the others; returns when the dialog closes. Shows modal
    // windows: a call from another thread runs on the GUI thread.
    virtual void MixdownPlaylistInteractive(IPlaylist* iPlaylist) = 0;

protected:
    ~IMixdownModule() override = default;
};
