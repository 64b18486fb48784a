#pragma once

// TCoreGUIModule ("CoreGUI"): the GUI's shared services in an instance.
// Initialize makes the album-art cache, the peak-data cache and the skin
// manager (in that order), reads the item-type colours ("gui",
// "ItemTypeColors", one key per item type) and adds the PFL routing nodes
// "CueEditor", "PFLScreenObject" and "MixEditor"; Finalize lets them go.
// Its command list names the GUI's text commands for the current playout
// configuration; the windows that own them carry them out.

#include "GUI/CoreGUIModuleIntf.h"

class TCoreGUIModule : public TModule, public virtual ICoreGUIModule
{
    KV_CLASS(TCoreGUIModule, TModule)

public:
    explicit TCoreGUIModule(IInstanceData* iInstance);

    void Initialize() override;
    void Finalize() override;
    TRef<IStrings> GetCommandList() override;

    TRef<IPeakDataService> GetPeakDataService() const override;
    TRef<IAlbumArtService> GetAlbumArtService() const override;
    TRef<ISkinManager> GetSkinManager() const override;
    TPlaylistItemTypeColorArray GetItemTypeColors() const override;
    void SetItemTypeColors(const TPlaylistItemTypeColorArray& iColors) override;

protected:
    ~TCoreGUIModule() override;

private:
    TRef<IAlbumArtService> fAlbumArtService;
    TRef<IPeakDataService> fPeakDataService;
    TPlaylistItemTypeColorArray fItemTypeColors{};
    TRef<ISkinManager> fSkinManager;
};

class IPlaybackAudioRouting;

// The PFL nodes of the cue editor, the PFL player screen object and the mix
// editor.
void AddCoreGUIRoutingNodes(IPlaybackAudioRouting& ioRouting);
// Removes them again.
void RemoveCoreGUIRoutingNodes(IPlaybackAudioRouting& ioRouting);

// The screen object classes the module provides to the factory, in the
// order the lists of screen objects offer them, and their dialogs.
QList<TClass> ScreenObjectClasses();
QList<TClass> ScreenObjectConfigFormClasses();

// The GUI's text commands for iPlayerCounts.size() playlists with the
// given numbers of players, in the order the command list gives them.
QStringList CoreGUICommands(const QList<int>& iPlayerCounts);
