#pragma once

// The encoder status screen object ("EncoderStatus", "Encoder Status"): a
// level meter of the streaming encoder, a state line ("Offline",
// "Connecting... (1/2)", "Online (2/2) - Listeners: 5") with a
// Connect/Disconnect button and the state's icon, and the "MIC" and "LINE"
// buttons that switch the encoder's microphone and line inputs. The
// context menu chooses the meter's source (a mixer or a player input).
//
// The stored options ("ShowMicButton", "ShowLineButton", "AlwaysShowLevel",
// one on/off key each) choose the buttons and whether the meter moves while
// the encoder is offline. Creating the window without the encoder module
// raises "BassStreaming module not found.".
//
// GUI thread only; the object's getters and setters under its lock.

#include "GUI/Windows/BaseToolWindowConfigObject.h"
#include "GUI/Windows/BaseToolWindowForm.h"
#include "modules/Encoder/EncoderStatusToolWindowTypes.h"
#include "modules/Encoder/EncoderTypes.h"

#include <QList>
#include <QString>

#include <memory>

class IBassStreamingEncoder;
class ILevelInfo;
class QActionGroup;
class QLabel;
class QMenu;
class QPushButton;
class TALButton;
class TALButtonSkin;
class TPeakmeter;

class IEncoderStatusToolWindow : public virtual IToolWindow
{
    KV_INTERFACE_ID("{3A61E0C4-8B27-4D95-A1F3-6E0C92B7D418}")
public:
    virtual TStreamingToolWindowOptions GetOptions() const = 0;
    virtual void SetOptions(TStreamingToolWindowOptions iValue) = 0;

protected:
    ~IEncoderStatusToolWindow() override = default;
};

class TEncoderStatusToolWindowConfigObject : public TBaseToolWindowConfigObject, public virtual IEncoderStatusToolWindow
{
    KV_CLASS(TEncoderStatusToolWindowConfigObject, TBaseToolWindowConfigObject)

public:
    explicit TEncoderStatusToolWindowConfigObject(IInstanceData* iInstance);

    TStreamingToolWindowOptions GetOptions() const override { return LockedRead(fOptions); }
    void SetOptions(TStreamingToolWindowOptions iValue) override { LockedWrite(fOptions, iValue); }

protected:
    ~TEncoderStatusToolWindowConfigObject() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;

private:
    TStreamingToolWindowOptions fOptions{stwoShowMicButton, stwoShowLineButton};
};

// What the status line shows of one connection.
struct TEncoderConnectionStatus
{
    QString Caption;
    bool Enabled = true;
    TEncoderConnectionState State = ecsDisconnected;
    bool HasListeners = false;
    qint32 Listeners = 0;
};

struct TEncoderStatusTexts
{
    QString Label;
    QString Button;
    // One line per connection, separated by carriage returns.
    QString Hint;
};

// The state line, the button's caption and the hint for the encoder's state
// and its connections (translated).
TEncoderStatusTexts EncoderStatusTexts(TEncoderState iState, const QList<TEncoderConnectionStatus>& iConnections);
// A snapshot of the encoder's connections, taken under its read lock.
QList<TEncoderConnectionStatus> EncoderConnectionStatuses(IBassStreamingEncoder* iEncoder);

class TEncoderStatusToolWindowForm : public TBaseToolWindowForm
{
    KV_CLASS(TEncoderStatusToolWindowForm, TBaseToolWindowForm)

public:
    // Raises EMessage "BassStreaming module not found." without the encoder module.
    TEncoderStatusToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                 IInstanceData* iInstance);
    ~TEncoderStatusToolWindowForm() override;

    void ApplyConfig() override;
    // Meter panel and middle panel, and the button panel while it shows.
    int GetPreferredHeight() const override;

    // The meter shows a mixer's or an input's level (the source menu's items).
    void SelectMixer(TEncoderMixer iMixer);
    void SelectInput(TEncoderInput iInput);
    // The meter on iLevelInfo; the meter panel takes 12 pixels per channel plus 2.
    void ShowLevel(TRef<ILevelInfo> iLevelInfo);
    static int MeterPanelHeight(int iChannelCount) { return 12 * iChannelCount + 2; }

    // MIC and LINE: the input switches to the other state.
    void ToggleInput(TEncoderInput iInput);
    // Connects a disconnected encoder, else disconnects it.
    void ConnectClicked();
    void UpdateStatus();

    QWidget* ButtonPanel() const { return fButtonPanel; }
    QWidget* MeterPanel() const { return fMeterPanel; }
    QWidget* MiddlePanel() const { return fMiddlePanel; }
    TALButton* MicButton() const { return fMicButton; }
    TALButton* LineButton() const { return fLineButton; }
    QLabel* StateLabel() const { return fStateLabel; }
    QLabel* StateIcon() const { return fStateIcon; }
    QPushButton* ConnectButton() const { return fConnectButton; }
    QMenu* SourceMenu() const { return fSourceMenu; }
    TPeakmeter* Meter() const { return fPeakmeter; }

protected:
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void LoadSkin() override;
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;

private:
    void PaintButtons();
    void BuildSourceMenu();

    TRef<IBassStreamingEncoder> fEncoder;
    TPeakmeter* fPeakmeter = nullptr;
    std::unique_ptr<TALButtonSkin> fMicButtonSkin;
    std::unique_ptr<TALButtonSkin> fLineButtonSkin;
    TStreamingToolWindowOptions fOptions{stwoShowMicButton, stwoShowLineButton};
    QWidget* fButtonPanel = nullptr;
    QWidget* fMeterPanel = nullptr;
    QWidget* fMiddlePanel = nullptr;
    TALButton* fMicButton = nullptr;
    TALButton* fLineButton = nullptr;
    QLabel* fStateLabel = nullptr;
    QLabel* fStateIcon = nullptr;
    QPushButton* fConnectButton = nullptr;
    QMenu* fSourceMenu = nullptr;
    QActionGroup* fSourceGroup = nullptr;
};
