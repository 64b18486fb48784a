#pragma once

// TOxygenRemoteConfigForm: the Oxygen console remote's settings. The
// connection page; on the players' page the selected player's "Channel:"
// ("none", 1 to 16) and its options; the page "Cartwall" with the
// cartwall's channel; the page "Commands" with a row per channel and
// command ("Ch. %d %s") and the command. Loading copies the remote's
// settings, saving ends an open cell edit and stores them.

#include "Remotes/Forms/CommandGrid.h"
#include "Remotes/Forms/NetworkRemoteConfigForms.h"
#include "modules/AxelTech/OxygenRemote.h"

#include <QComboBox>
#include <QListWidget>

class TOxygenRemoteConfigForm : public TBaseTCPRemoteConfigForm
{
    KV_CLASS(TOxygenRemoteConfigForm, TBaseTCPRemoteConfigForm)

public:
    TOxygenRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TOxygenRemoteConfigForm() override;

    QComboBox* ChannelBox() const { return fChannelBox; }
    QListWidget* OptionsList() const { return fOptionsList; }
    QComboBox* CartwallChannelBox() const { return fCartwallChannelBox; }
    TCommandGrid* CommandGrid() const { return fCommandGrid; }
    const TOxygenRemoteConfigData& Data() const { return fData; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    void DoPlayerTabChange() override;

private:
    void StorePlayer();

    TOxygenRemoteConfigData fData;
    QComboBox* fChannelBox = nullptr;
    QListWidget* fOptionsList = nullptr;
    QComboBox* fCartwallChannelBox = nullptr;
    TCommandGrid* fCommandGrid = nullptr;
    bool fShowing = false;
};
