#pragma once

// TBaseRodecasterRemoteConfigForm: the form of the three RODECaster
// remotes. The input device; per player the fader ("none", "Fader 1" ...)
// and the option "Use PAUSE/STOP"; the cartwall's fader with how to set up
// the SMART pads; and the page "Fader State": the remote's tracked mute
// and PFL per fader, which ticking corrects at once (no command follows),
// with "Save as Default" to keep the shown state as the start state.
// The form works on copies and observes the remote while it is open.

#include "Classes/Messaging/MessageQueue.h"
#include "modules/Rodecaster/RodecasterRemote.h"
#include "modules/WindowsMidi/MidiInputRemoteConfigForm.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <memory>

class TBaseRodecasterRemoteConfigForm : public TBaseMidiInputRemoteConfigForm
{
    KV_CLASS(TBaseRodecasterRemoteConfigForm, TBaseMidiInputRemoteConfigForm)

public:
    TBaseRodecasterRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseRodecasterRemoteConfigForm() override;

    QComboBox* PlayerFaderBox() const { return fPlayerFaderBox; }
    QListWidget* OptionsList() const { return fOptionsList; }
    QComboBox* CartwallFaderBox() const { return fCartwallFaderBox; }
    QTableWidget* FaderStateList() const { return fFaderStateList; }
    QPushButton* SaveAsDefaultButton() const { return fSaveAsDefaultButton; }
    const TRodecasterProRemoteConfigData& Data() const { return fData; }

    // Re-reads the remote's tracked state (also on its change message).
    void RefreshFaderState();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    void DoPlayerTabChange() override;

private:
    void StorePlayer();
    void FaderStateTicked(int iRow, int iColumn);

    TRef<IRodecasterRemote> fRemote;
    TRodecasterProRemoteConfigData fData;
    TRodecasterFaderStateArray fFaderState{};
    QComboBox* fPlayerFaderBox = nullptr;
    QListWidget* fOptionsList = nullptr;
    QComboBox* fCartwallFaderBox = nullptr;
    QTableWidget* fFaderStateList = nullptr;
    QPushButton* fSaveAsDefaultButton = nullptr;
    std::unique_ptr<TVCLMessageQueue> fQueue;
    bool fObserving = false;
    bool fShowing = false;
};
