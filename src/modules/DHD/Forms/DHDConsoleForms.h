#pragma once

// The "DHD Console" helper window: one page per active DHD remote of the remote
// list, each a console view with a strip per console channel (on, PFL and
// a level slider), a grid of logic buttons configured in the remote's
// console values ("Button%d" with "Caption", "Logic", "Mode",
// "LamptSource" and "Color"; "Edit..." on a button's pop-up menu changes
// them) and the packet monitor. The views observe
// their remote; its messages arrive on the GUI thread.
//
// GUI thread only.

#include "Foundation/ColorTools.h"
#include "GUI/Windows/BaseHelperWindowForm.h"
#include "modules/DHD/DHDConfigRecords.h"
#include "modules/DHD/DHDConsoleTypes.h"

#include <QColor>
#include <QList>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include <functional>

class IDHDRemote;
class QMenu;
class IInstanceData;
class TDHDConsoleButtonConfigForm;
class TDHDPacketMonitor;

// The fader channel address of the console: 4096 plus the channel number.
inline constexpr int cDHDChannelAddressBase = 0x1000;
// The level the slider's bottom sends: the fader closed.
inline constexpr qint16 cDHDClosedFaderLevel = -32767;
inline constexpr TColor cDHDOnColor = 3951847;

// Hundredths of a dB for a slider position 0..1 on the console's fader curve.
qint16 DHDSliderLevel(double iPosition);
// A stored colour (blue, green, red from the high byte down) as shown.
QColor DHDButtonColor(TColor iColor);

struct TLogicButtonConfig
{
    QString Caption;
    int Logic = 0;
    TLogicButtonMode Mode = bmToggle;
    int LampSource = 0;
    TColor Color = cDHDOnColor;
};

struct TLogicButtonInfo
{
    QPushButton* Button = nullptr;
    TLogicButtonConfig Config;
    bool LogicState = false;
    bool LampState = false;
};

class TDHDConsoleFaderForm : public QWidget
{
public:
    static constexpr int cSliderSteps = 1000;

    TDHDConsoleFaderForm(IInstanceData* iInstance, IDHDRemote* iRemote, const TDHDChannelInfo& iInfo, QWidget* iParent);

    const TDHDChannelInfo& Info() const { return fInfo; }
    QPushButton* OnButton() const { return fOn; }
    QPushButton* PFLButton() const { return fPFL; }
    QSlider* LevelSlider() const { return fLevel; }
    // From the remote's view of the channel.
    void Refresh();

private:
    void SendLevel(int iPosition);

    IInstanceData* fInstance;
    IDHDRemote* fRemote;
    TDHDChannelInfo fInfo;
    TDHDChannelState fState;
    QPushButton* fOn = nullptr;
    QPushButton* fPFL = nullptr;
    QSlider* fLevel = nullptr;
    bool fDontUpdateLevel = false;
    bool fDontSendLevel = false;
};

class TDHDConsoleForm : public QWidget
{
public:
    static constexpr int cGridColumns = 8;
    static constexpr int cGridRows = 4;

    TDHDConsoleForm(IInstanceData* iInstance, IDHDRemote* iRemote, QWidget* iParent);
    ~TDHDConsoleForm() override;

    const QList<TDHDConsoleFaderForm*>& Strips() const { return fStrips; }
    const QList<TLogicButtonInfo>& LogicButtons() const { return fLogicButtons; }
    TDHDPacketMonitor* Monitor() const { return fMonitor; }

    static TLogicButtonConfig ReadButtonConfig(const IConfigValues* iConfig, int iIndex);
    static void WriteButtonConfig(IConfigValues* ioConfig, int iIndex, const TLogicButtonConfig& iButton);

    // The pop-up menu of the logic buttons, with "Edit...".
    QMenu* ButtonMenu() const { return fButtonMenu; }
    // -1 before any press.
    int LastPressed() const { return fLastPressed; }
    // "Edit...": the button dialog for the button last pressed; on OK the
    // remote's console values take its settings.
    void EditButton();
    // Runs the button dialog; true for OK. Tests answer it.
    std::function<bool(TDHDConsoleButtonConfigForm& ioForm)> RunButtonDialog;

private:
    void Pressed(int iIndex);
    void Released(int iIndex);
    void LogicState(int iLogic, bool iOn);
    void Paint(TLogicButtonInfo& ioButton);
    void RequestStates(const TLogicButtonInfo& iButton);
    void MessageReceived(const TMessageRec& iMessage);

    IInstanceData* fInstance;
    TRef<IDHDRemote> fRemote;
    QList<TDHDConsoleFaderForm*> fStrips;
    QList<TLogicButtonInfo> fLogicButtons;
    TDHDPacketMonitor* fMonitor = nullptr;
    QMenu* fButtonMenu = nullptr;
    int fLastPressed = -1;
    TMessageHandle fQueue = 0;
};

class TDHDHelperWindowForm : public TBaseHelperWindowForm
{
    KV_CLASS(TDHDHelperWindowForm, TBaseHelperWindowForm)

public:
    TDHDHelperWindowForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDHDHelperWindowForm() override;

    QTabWidget* Pages() const { return fPages; }
    TDHDConsoleForm* Console(int iIndex) const { return fConsoles.value(iIndex); }
    // Offered while an active remote of the instance's list is a DHD remote.
    static bool IsAvailableFor(IInstanceData* iInstance);

private:
    QTabWidget* fPages = nullptr;
    QList<TDHDConsoleForm*> fConsoles;
};
