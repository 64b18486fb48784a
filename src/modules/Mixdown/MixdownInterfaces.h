#pragma once

// What the mixdown offers: the options of a rendering and the module's
// interface, which scripts and the playlist views use.

#include "Classes/Objects/Module.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Foundation/ValueFormats.h"

class IFileEncoderSettings;
class IPlaylist;
class IProgressIndicator;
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

// A rendering of a playlist into a file as an object: PrepareMixdown takes
// the items, the target and the options, StartMixdown renders (on the
// caller's thread, like RenderMixdown), GetPosition gives the seconds of
// the mix rendered so far (any thread).
class IMixdownEngine : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{C832DC7E-A811-4416-87CA-091C59B9761B}")
public:
    virtual void PrepareMixdown(IPlaylist* iItems, const QString& iFilename, const TMixdownOptions& iOptions) = 0;
    virtual void StartMixdown(IProgressIndicator* iProgress) = 0;
    virtual double GetPosition() const = 0;

protected:
    ~IMixdownEngine() override = default;
};

// Marks the engines of the second generation (the multi-item playlist
// timing); no methods of its own.
class IMixdownEngine2 : public virtual IInterface
{
    KV_INTERFACE_ID("{971FE2BA-399A-4D11-AFFA-E443C2AAE2CB}")
protected:
    ~IMixdownEngine2() override = default;
};
