#pragma once

// TDHDRemoteConfigForm ("Configure DHD Remote Control"): the DHD remote's
// link (serial port or TCP/IP, console type, level notifications), the
// import of the console configuration tool's export into the three lists
// "Logic IDs", "Audio IDs" and "Fader Channels", and the packet monitor.
//
// GUI objects: create and use them on the GUI thread. The choices and
// messages of the import go through replaceable calls, so that tests can
// answer them.

#include "Remotes/Forms/BaseRemoteConfigForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

class TDHDPacketMonitor;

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

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void UpdateLinkControls();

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
};
