#pragma once

// TRM2200DRemoteConfigForm ("Configure DHD RM2200D Remote Control"): the
// RM2200D remote's host and port, each player's fixed fader or audio
// source ID and options, the cartwall's fader or audio source ID with the
// cart players' start buttons, the voice-tracking channels' faders or
// audio source IDs, the commands of buttons 1 to 165 (the buttons the
// console reports) and the packet monitor. All pages edit one working copy
// of the remote's record, handed to the remote on save.
//
// GUI objects: create and use them on the GUI thread.

#include "Remotes/Forms/NetworkRemoteConfigForms.h"
#include "modules/DHD/DHDConfigRecords.h"

#include <QLineEdit>
#include <QListWidget>

#include <array>

class TDHDCartPlayerGrid;
class TDHDNumberedCommandGrid;
class TDHDPacketMonitor;

class TRM2200DRemoteConfigForm : public TBaseTCPRemoteConfigForm
{
    KV_CLASS(TRM2200DRemoteConfigForm, TBaseTCPRemoteConfigForm)

public:
    TRM2200DRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TRM2200DRemoteConfigForm() override;

    QLineEdit* PlayerFaderEdit() const { return fPlayerFader; }
    QLineEdit* PlayerAudioIDEdit() const { return fPlayerAudioID; }
    QListWidget* PlayerOptionList() const { return fPlayerOptions; }
    QLineEdit* CartwallFaderEdit() const { return fCartwallFader; }
    QLineEdit* CartwallAudioIDEdit() const { return fCartwallAudioID; }
    TDHDCartPlayerGrid* CartPlayerGrid() const { return fCartPlayers; }
    QLineEdit* VTFaderEdit(TDHDVTChannel iChannel) const { return fVTFader[std::size_t(iChannel)]; }
    QLineEdit* VTAudioIDEdit(TDHDVTChannel iChannel) const { return fVTAudioID[std::size_t(iChannel)]; }
    // Row r holds button r + 1.
    TDHDNumberedCommandGrid* ButtonGrid() const { return fButtons; }
    TDHDPacketMonitor* Monitor() const { return fMonitor; }
    const TRM2200DRemoteConfigData& WorkingData() const { return fConfigData; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    void DoPlayerTabChange() override;

private:
    void PlayerEdited();

    QLineEdit* fPlayerFader = nullptr;
    QLineEdit* fPlayerAudioID = nullptr;
    QListWidget* fPlayerOptions = nullptr;
    QLineEdit* fCartwallFader = nullptr;
    QLineEdit* fCartwallAudioID = nullptr;
    TDHDCartPlayerGrid* fCartPlayers = nullptr;
    std::array<QLineEdit*, 3> fVTFader{};
    std::array<QLineEdit*, 3> fVTAudioID{};
    TDHDNumberedCommandGrid* fButtons = nullptr;
    TDHDPacketMonitor* fMonitor = nullptr;
    TRM2200DRemoteConfigData fConfigData;
    bool fShowingPlayer = false;
};
