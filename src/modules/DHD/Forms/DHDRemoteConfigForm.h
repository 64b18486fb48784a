#pragma once

// TDHDRemoteConfigForm ("Configure DHD Remote Control"): the DHD remote's
// link (serial port or TCP/IP, console type, level notifications), the
// import of the console configuration tool's export into the three lists
// "Logic IDs", "Audio IDs" and "Fader Channels", each player's, the
// cartwall's and the voice-tracking channels' logics and faders (filled
// from a channel of the imported list by "Select Fader Channel..."), the
// cart players' logics, the global states' logics and options, the
// commands of the 4096 logics, and the packet monitor. Logic fields pick
// from the imported "Logic IDs". All pages edit one working copy of the
// remote's record, handed to the remote on save.
//
// GUI objects: create and use them on the GUI thread. The choices and
// messages of the import go through replaceable calls, so that tests can
// answer them.

#include "Remotes/Forms/BaseRemoteConfigForm.h"
#include "modules/DHD/DHDConfigRecords.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <functional>

class QListWidget;
class TDHDCartPlayerGrid;
class TDHDLogicPage;
class TDHDPacketMonitor;
class TDHDStateLogicsGrid;
class TLogicEditLink;

// The fields that tie a player, the cartwall or a voice-tracking channel
// to the console (the last has no PFL logic).
struct TDHDFaderFields
{
    TLogicEditLink* StartLogic = nullptr;
    QLineEdit* Fader = nullptr;
    QLineEdit* FaderChannel = nullptr;
    TLogicEditLink* PFLLogic = nullptr;
};

class TDHDRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TDHDRemoteConfigForm, TBaseRemoteConfigForm)

public:
    TDHDRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDHDRemoteConfigForm() override;

    // The index of the chosen entry, -1 on cancel.
    using TChooser = std::function<int(const QString& iCaption, const QStringList& iItems)>;
    using TNotifier = std::function<void(const QString& iText)>;
    using TFileAsker = std::function<QString()>;
    TChooser Choose;
    TNotifier ShowMessage;
    TFileAsker AskForFile;
    // The index chosen of iItems, iCurrent preselected; -1 on cancel.
    using TSelector = std::function<int(const QString& iCaption, const QStringList& iItems, int iCurrent)>;
    TSelector Select;
    std::function<bool(const QString& iQuestion)> Confirm;

    // The import of the "Import Toolbox Data" button from iFilename.
    void ImportToolboxFile(const QString& iFilename);

    QRadioButton* SerialRadio() const { return fSerial; }
    QRadioButton* TCPRadio() const { return fTCP; }
    QComboBox* SerialPortCombo() const { return fSerialPort; }
    QLineEdit* HostnameEdit() const { return fHostname; }
    QLineEdit* PortEdit() const { return fPort; }
    QComboBox* ConsoleTypeCombo() const { return fConsoleType; }
    QComboBox* LevelNotificationCombo() const { return fLevelNotification; }
    QPlainTextEdit* LogicIDsMemo() const { return fLogicIDs; }
    QPlainTextEdit* AudioIDsMemo() const { return fAudioIDs; }
    QPlainTextEdit* FaderChannelsMemo() const { return fFaderChannels; }
    TDHDPacketMonitor* Monitor() const { return fMonitor; }
    const TDHDFaderFields& PlayerFields() const { return fPlayer; }
    TDHDStateLogicsGrid* PlayerStateLogics() const { return fPlayerStateLogics; }
    QListWidget* PlayerOptionList() const { return fPlayerOptions; }
    QPushButton* PlayerSelectChannelButton() const { return fPlayerSelect; }
    const TDHDFaderFields& CartwallFields() const { return fCartwall; }
    TDHDCartPlayerGrid* CartPlayerGrid() const { return fCartPlayers; }
    QListWidget* CartwallOptionList() const { return fCartwallOptions; }
    QPushButton* CartwallSelectChannelButton() const { return fCartwallSelect; }
    const TDHDFaderFields& VTFields(TDHDVTChannel iChannel) const { return fVT[std::size_t(iChannel)]; }
    QPushButton* VTSelectChannelButton(TDHDVTChannel iChannel) const { return fVTSelect[std::size_t(iChannel)]; }
    TDHDLogicPage* LogicPage() const { return fLogicPage; }
    const TDHDRemoteConfigData& WorkingData() const { return fConfigData; }
    // The "Logic IDs" the logic pickers describe their logics with.
    QStringList LogicDescriptions() const;

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    void DoPlayerTabChange() override;

private:
    void UpdateLinkControls();
    void PlayerEdited();
    // Fills iFields from a channel of the imported list.
    void SelectFaderChannel(const TDHDFaderFields& iFields);

    QRadioButton* fSerial = nullptr;
    QRadioButton* fTCP = nullptr;
    QComboBox* fSerialPort = nullptr;
    QLineEdit* fHostname = nullptr;
    QLineEdit* fPort = nullptr;
    QComboBox* fConsoleType = nullptr;
    QComboBox* fLevelNotification = nullptr;
    QPlainTextEdit* fLogicIDs = nullptr;
    QPlainTextEdit* fAudioIDs = nullptr;
    QPlainTextEdit* fFaderChannels = nullptr;
    TDHDPacketMonitor* fMonitor = nullptr;
    TDHDFaderFields fPlayer;
    TDHDStateLogicsGrid* fPlayerStateLogics = nullptr;
    QListWidget* fPlayerOptions = nullptr;
    QPushButton* fPlayerSelect = nullptr;
    TDHDFaderFields fCartwall;
    TDHDCartPlayerGrid* fCartPlayers = nullptr;
    QListWidget* fCartwallOptions = nullptr;
    QPushButton* fCartwallSelect = nullptr;
    std::array<TDHDFaderFields, 3> fVT{};
    std::array<QPushButton*, 3> fVTSelect{};
    TDHDLogicPage* fLogicPage = nullptr;
    TDHDRemoteConfigData fConfigData;
    bool fShowingPlayer = false;
};
