#pragma once

// TDHDControlAPIRemoteConfigForm ("Configure DHD Remote Control"): the
// Control API remote's URL and token, and the fader counts of the four
// virtual mixers, which "Retrieve" reads from the console's core data
// (fetched once over HTTP and kept until the URL changes); each player's
// and the cartwall's mixer, fader channel, fader, state logics and
// options, the cart players' logics and the external button list, the
// voice-tracking channels' mixers and faders, the global states' logics
// and the commands of the 4096 logics. Logic fields pick from the logics
// named in the core data, "Select Fader Channel..." from its mixers'
// sources. A failing fetch shows its error and caches nothing.
//
// GUI objects: create and use them on the GUI thread.

#include "Remotes/Forms/BaseRemoteConfigForm.h"
#include "modules/DHD/DHDConfigRecords.h"
#include "modules/DHD/Forms/DHDCoreData.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <array>
#include <functional>

class TDHDCartPlayerGrid;
class TDHDLogicPage;
class TDHDStateLogicsGrid;

// The fields that tie a player, the cartwall or a voice-tracking channel
// to a virtual mixer's fader.
struct TDHDMixerFields
{
    QLineEdit* Mixer = nullptr;
    QLineEdit* FaderChannel = nullptr;
    QLineEdit* Fader = nullptr;
};

class TDHDControlAPIRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TDHDControlAPIRemoteConfigForm, TBaseRemoteConfigForm)

public:
    TDHDControlAPIRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDHDControlAPIRemoteConfigForm() override;

    std::function<void(const QString& iText)> ShowMessage;
    // The index chosen of iItems, iCurrent preselected; -1 on cancel.
    std::function<int(const QString& iCaption, const QStringList& iItems, int iCurrent)> Select;

    QLineEdit* URLEdit() const { return fURL; }
    QLineEdit* TokenEdit() const { return fToken; }
    QSpinBox* FaderCountEdit(int iMixer) const { return fFaderCounts[std::size_t(iMixer)]; }
    QPushButton* RetrieveButton() const { return fRetrieve; }
    const TDHDMixerFields& PlayerFields() const { return fPlayer; }
    TDHDStateLogicsGrid* PlayerStateLogics() const { return fPlayerStateLogics; }
    QListWidget* PlayerOptionList() const { return fPlayerOptions; }
    QPushButton* PlayerSelectChannelButton() const { return fPlayerSelect; }
    const TDHDMixerFields& CartwallFields() const { return fCartwall; }
    TDHDCartPlayerGrid* CartPlayerGrid() const { return fCartPlayers; }
    QListWidget* CartwallOptionList() const { return fCartwallOptions; }
    QLineEdit* ButtonListEdit() const { return fButtonList; }
    const TDHDMixerFields& VTFields(TDHDVTChannel iChannel) const { return fVT[std::size_t(iChannel)]; }
    TDHDLogicPage* LogicPage() const { return fLogicPage; }
    const TDHDControlAPIRemoteConfigData& WorkingData() const { return fConfigData; }
    // The logics named in the core data; shows the fetch's error and gives none.
    QStringList LogicDescriptions();
    // Picks a source of the core data's mixers into the mixer and fader channel fields.
    void DoSelectMixerAndFaderChannelForEdits(const TDHDMixerFields& iFields);
    // The console's core data; raises the request's or the reply's error.
    TRef<IPersistentObject> CoreData();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    void DoPlayerTabChange() override;

private:
    void Retrieve();
    void PlayerEdited();

    QLineEdit* fURL = nullptr;
    QLineEdit* fToken = nullptr;
    std::array<QSpinBox*, cDHDControlAPIMixerCount> fFaderCounts{};
    QPushButton* fRetrieve = nullptr;
    TDHDMixerFields fPlayer;
    TDHDStateLogicsGrid* fPlayerStateLogics = nullptr;
    QListWidget* fPlayerOptions = nullptr;
    QPushButton* fPlayerSelect = nullptr;
    TDHDMixerFields fCartwall;
    TDHDCartPlayerGrid* fCartPlayers = nullptr;
    QListWidget* fCartwallOptions = nullptr;
    QLineEdit* fButtonList = nullptr;
    std::array<TDHDMixerFields, 3> fVT{};
    TDHDLogicPage* fLogicPage = nullptr;
    bool fShowingPlayer = false;
    TDHDControlAPIRemoteConfigData fConfigData;
    TRef<IPersistentObject> fCoreData;
    QString fCoreDataURL;
};
