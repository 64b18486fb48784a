/*
 * Shows DHD consoles in a helper window and turns operator input into commands to their remotes.
 * Each console view builds its channel strips and logic buttons from the remote, then registers a
 * message queue as observer and asks for the logic states. Clicks and slider moves send a request
 * without changing the displayed state; the display follows when the remote's message arrives and
 * MessageReceived passes it to a strip or to the buttons. Sending therefore relies on the last
 * reported state, which toggles invert. The destructor undoes the registration, so the instance
 * must outlive the views.
 */
#include "modules/DHD/Forms/DHDConsoleForms.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Foundation/BlockingCall.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FaderCurves.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/UpdateScope.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/DHD/DHDRemoteIntf.h"
#include "modules/DHD/Forms/DHDConsoleButtonConfigForm.h"
#include "modules/DHD/Forms/DHDPacketMonitor.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}


// An unlit button gets an empty style sheet, which gives it back its normal look.
void PaintButton(QPushButton* iButton, bool iLit, const QColor& iColor)
{
    iButton->setStyleSheet(iLit ? QStringLiteral("background-color: %1").arg(iColor.name()) : QString());
}

// Indexes count from 0: index 3 with "Caption" gives "Button3Caption".
QString ButtonKey(int iIndex, const char* iName)
{
    return QStringLiteral("Button%1").arg(iIndex) + QString::fromLatin1(iName);
}

} // namespace

// Positions at or below 0 skip the curve and close the fader; those above 1 count as 1. The
// curve's dB value is scaled and rounded, so -12.34 dB becomes -1234. The clamp comes before the
// cast because a value outside the qint16 range would not survive the narrowing.
qint16 DHDSliderLevel(double iPosition)
{
    if (iPosition <= 0.0)
        return cDHDClosedFaderLevel;
    const double level = TDHDFaderCurve::PositionToLevel(float(std::min(iPosition, 1.0)));
    return qint16(std::clamp(std::lround(level * 100.0), long(cDHDClosedFaderLevel), 32767L));
}

// ---- TDHDConsoleFaderForm ----

namespace {

// What the operator sends while the console is away (not connected, a
// refused write) must not escape the button's slot: it is logged and the
// window goes on.
template <class TSend>
void SendToConsole(IInstanceData* iInstance, TSend&& iSend)
{
    try {
        iSend();
    } catch (const Exception& error) {
        // Without an instance or a log the error is dropped silently. Exceptions not derived from
        // Exception still leave the slot.
        if (ISystemLog* log = iInstance ? iInstance->GetSystemLog() : nullptr)
            log->Log(lcError, QStringLiteral("DHD: %1").arg(error.Message()));
    }
}

} // namespace

// The slots are connected before the closing Refresh, which already moves the slider, so that
// first move also sets the tooltip through SendLevel. iRemote is kept as a plain pointer and must
// outlive the strip.
TDHDConsoleFaderForm::TDHDConsoleFaderForm(IInstanceData* iInstance, IDHDRemote* iRemote, const TDHDChannelInfo& iInfo,
                                           QWidget* iParent)
    : QWidget(iParent)
    , fInstance(iInstance)
    , fRemote(iRemote)
    , fInfo(iInfo)
{
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(fInfo.Name, this);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    fOn = new QPushButton(Translated("ON"), this);
    fPFL = new QPushButton(Translated("PFL"), this);
    fLevel = new QSlider(Qt::Vertical, this);
    fLevel->setRange(0, cSliderSteps);
    layout->addWidget(fOn);
    layout->addWidget(fPFL);
    layout->addWidget(fLevel, 1, Qt::AlignHCenter);
    // Channel 5 gets address 4101. Commands take this address, while TryGetChannelState and the
    // messages use the bare channel number.
    const quint16 address = quint16(fInfo.Number + cDHDChannelAddressBase);
    connect(fOn, &QPushButton::clicked, this, [this, address] {
        // fState changes in Refresh alone, so this asks for the opposite of the last known state
        // and the button keeps its colour until the console answers.
        SendToConsole(fInstance, [&] { fRemote->SetFaderOn(address, !fState.IsOn); });
    });
    connect(fPFL, &QPushButton::clicked, this, [this, address] {
        SendToConsole(fInstance, [&] { fRemote->SetPFL(address, !fState.PFL, false); });
    });
    // While the handle is held, reports must not pull it away from the operator's hand. Moves are
    // still sent during the drag. After release the handle stays where it was left until the next
    // Refresh.
    connect(fLevel, &QSlider::sliderPressed, this, [this] { fDontUpdateLevel = true; });
    connect(fLevel, &QSlider::sliderReleased, this, [this] { fDontUpdateLevel = false; });
    connect(fLevel, &QSlider::valueChanged, this, [this](int iValue) { SendLevel(iValue); });
    Refresh();
}

void TDHDConsoleFaderForm::SendLevel(int iPosition)
{
    // Dividing as double keeps the fraction: step 500 of 1000 is position 0.5, where an integer
    // division would give 0.
    const qint16 level = DHDSliderLevel(double(iPosition) / cSliderSteps);
    // The tooltip is set even when sending is off, so it also follows levels reported by the
    // console.
    fLevel->setToolTip(QString::number(level / 100.0, 'f', 1) + QStringLiteral(" dB"));
    if (!fDontSendLevel)
        SendToConsole(fInstance,
                      [&] { fRemote->SetFaderLevel(quint16(fInfo.Number + cDHDChannelAddressBase), level); });
}

void TDHDConsoleFaderForm::Refresh()
{
    TDHDChannelState state;
    // The remote fills a local first, so a failed query leaves the last known state in place.
    if (fRemote->TryGetChannelState(fInfo.Number, state))
        fState = state;
    PaintButton(fOn, fState.IsOn, DHDButtonColor(cDHDOnColor));
    PaintButton(fPFL, fState.PFL, QColor(Qt::yellow));
    if (!fDontUpdateLevel) {
        // setValue emits valueChanged at once, which runs SendLevel. Without this flag a reported
        // level would be sent back to the console, altered by the rounding to slider steps.
        fDontSendLevel = true;
        fLevel->setValue(int(std::lround(TDHDFaderCurve::LevelToPosition(fState.Level) * cSliderSteps)));
        fDontSendLevel = false;
    }
}

// Takes the channels apart from the low byte up: 0xFF0000 gives red 0, green 0 and blue 255.
QColor DHDButtonColor(TColor iColor)
{
    const TColor rgb = ColorToRGB(iColor);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// ---- TDHDConsoleForm ----

void TDHDConsoleForm::WriteButtonConfig(IConfigValues* ioConfig, int iIndex, const TLogicButtonConfig& iButton)
{
    // The key names, "LamptSource" included, must match those in ReadButtonConfig exactly, or
    // stored settings are no longer found. The mode is stored as its key text, not as a number.
    ioConfig->WriteString(ButtonKey(iIndex, "Caption"), iButton.Caption);
    ioConfig->WriteInteger(ButtonKey(iIndex, "Logic"), iButton.Logic);
    ioConfig->WriteString(ButtonKey(iIndex, "Mode"), TEnum<TLogicButtonMode>::GetKeys().value(int(iButton.Mode)));
    ioConfig->WriteInteger(ButtonKey(iIndex, "LamptSource"), iButton.LampSource);
    ioConfig->WriteInteger(ButtonKey(iIndex, "Color"), iButton.Color);
}

// Each value falls back on its own, so one bad entry does not spoil the rest. Without a
// configuration the button gets the defaults, and numbers are brought into range: a stored logic
// of -1 becomes 0, meaning none.
TLogicButtonConfig TDHDConsoleForm::ReadButtonConfig(const IConfigValues* iConfig, int iIndex)
{
    TLogicButtonConfig config;
    if (!iConfig)
        return config;
    config.Caption = iConfig->ReadString(ButtonKey(iIndex, "Caption"), QString());
    config.Logic = std::clamp(iConfig->ReadInteger(ButtonKey(iIndex, "Logic"), 0), 0, MAX_DHD_LOGIC);
    TLogicButtonMode mode = bmToggle;
    // An unknown mode text leaves config.Mode at its default, bmToggle.
    if (TEnum<TLogicButtonMode>::TryFromKey(iConfig->ReadString(ButtonKey(iIndex, "Mode"), QStringLiteral("Toggle")),
                                            mode))
        config.Mode = mode;
    config.LampSource = std::clamp(iConfig->ReadInteger(ButtonKey(iIndex, "LamptSource"), 0), 0, MAX_DHD_LOGIC);
    config.Color = iConfig->ReadInteger(ButtonKey(iIndex, "Color"), cDHDOnColor);
    return config;
}

// The order matters at the end: buttons exist before the queue can deliver messages for them, and
// the queue is observing before the states are requested, so the answers are not missed.
TDHDConsoleForm::TDHDConsoleForm(IInstanceData* iInstance, IDHDRemote* iRemote, QWidget* iParent)
    : QWidget(iParent)
    , fInstance(iInstance)
    , fRemote(iRemote)
{
    auto* layout = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    layout->addWidget(pages);

    auto* scroll = new QScrollArea(pages);
    auto* strips = new QWidget(scroll);
    auto* stripLayout = new QHBoxLayout(strips);
    for (const TDHDChannelInfo& channel : fRemote->GetChannels()) {
        // The strip holds a plain pointer; this form's counted reference keeps the remote alive
        // for it.
        auto* strip = new TDHDConsoleFaderForm(fInstance, fRemote.Get(), channel, strips);
        stripLayout->addWidget(strip);
        fStrips.append(strip);
    }
    stripLayout->addStretch();
    scroll->setWidget(strips);
    scroll->setWidgetResizable(true);
    pages->addTab(scroll, Translated("Channels"));

    RunButtonDialog = [](TDHDConsoleButtonConfigForm& ioForm) { return ioForm.exec() == QDialog::Accepted; };
    fButtonMenu = new QMenu(this);
    fButtonMenu->addAction(Translated("Edit..."), this, [this] { EditButton(); });
    auto* grid = new QWidget(pages);
    auto* gridLayout = new QGridLayout(grid);
    const TRef<IConfigValues> config = fRemote->GetConsoleConfig();
    // The index serves as grid place, key number and position in fLogicButtons, so the three must
    // stay in step. With 8 columns, index 10 lands in row 1, column 2 and is stored under
    // "Button10".
    for (int index = 0; index < cGridColumns * cGridRows; ++index) {
        TLogicButtonInfo info;
        info.Config = ReadButtonConfig(config.Get(), index);
        info.Button = new QPushButton(info.Config.Caption, grid);
        info.Button->setMinimumHeight(40);
        gridLayout->addWidget(info.Button, index / cGridColumns, index % cGridColumns);
        connect(info.Button, &QPushButton::pressed, this, [this, index] { Pressed(index); });
        connect(info.Button, &QPushButton::released, this, [this, index] { Released(index); });
        info.Button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(info.Button, &QPushButton::customContextMenuRequested, this, [this, index](const QPoint& iAt) {
            // A right click does not emit pressed, so the button is noted here for EditButton. The
            // signal's position is relative to the button, hence the mapping to screen
            // coordinates.
            fLastPressed = index;
            fButtonMenu->popup(fLogicButtons[index].Button->mapToGlobal(iAt));
        });
        fLogicButtons.append(info);
    }
    pages->addTab(grid, Translated("Logic"));

    auto* monitorPage = new QWidget(pages);
    fMonitor = new TDHDPacketMonitor(iInstance, monitorPage);
    (new QVBoxLayout(monitorPage))->addWidget(fMonitor);
    pages->addTab(monitorPage, Translated("Monitor"));
    fMonitor->Observe(fRemote.Get());

    fQueue = iInstance->GetMessageDispatcher()->CreateQueue(
        [this](const TMessageRec& iMessage) {
            // The message is captured by value, because the reference may no longer be valid when
            // the posted call runs.
            PostCall(this, [this, iMessage] { MessageReceived(iMessage); });
        },
        false);
    fRemote->AddObserver(fQueue);
    // The console reports the states asked for; both start off.
    for (const TLogicButtonInfo& button : fLogicButtons)
        RequestStates(button);
}

// A number of 0 means none and is not requested. Both requests share one try block, so when the
// first throws the second is not made.
void TDHDConsoleForm::RequestStates(const TLogicButtonInfo& iButton)
{
    try {
        if (iButton.Config.Logic > 0)
            fRemote->RequestLogic(quint16(iButton.Config.Logic));
        if (iButton.Config.LampSource > 0)
            fRemote->RequestLogic(quint16(iButton.Config.LampSource));
    } catch (const Exception&) {
        // Not connected yet: the states come with the console's reports.
    }
}

void TDHDConsoleForm::EditButton()
{
    // fLastPressed is -1 until a button is pressed or its menu opened.
    if (fLastPressed < 0 || fLastPressed >= fLogicButtons.size())
        return;
    const TRef<IDHDRemote> remote = fRemote;
    // The lambda holds its own reference to the remote and fetches the logic list when the picker
    // asks for it; a null list becomes an empty one.
    TDHDConsoleButtonConfigForm form(
        [remote] {
            const TRef<IStrings> lines = remote->GetToolboxLogicIDs();
            return lines ? lines->ToStringArray() : QStringList();
        },
        this);
    // This reference stays in use after the dialog closes, so fLogicButtons must not grow or
    // shrink while it is open.
    TLogicButtonInfo& button = fLogicButtons[fLastPressed];
    form.SetConfig(button.Config);
    if (!RunButtonDialog(form))
        return;
    button.Config = form.Config();
    // The values are fetched after the dialog and just this button's keys are rewritten, so the
    // other buttons' settings go back with them as they were.
    const TRef<IConfigValues> config = fRemote->GetConsoleConfig();
    WriteButtonConfig(config.Get(), fLastPressed, button.Config);
    fRemote->SetConsoleConfig(config.Get());
    button.Button->setText(button.Config.Caption);
    // As on creation: off until the console reports otherwise.
    button.LogicState = false;
    button.LampState = false;
    Paint(button);
}

// The remote stops using the queue before the queue is deleted; the other way round it could post
// to a handle that no longer exists.
TDHDConsoleForm::~TDHDConsoleForm()
{
    fRemote->RemoveObserver(fQueue);
    fInstance->GetMessageDispatcher()->DeleteQueue(fQueue);
}

// The index is noted before the check for logic 0, so a button without a logic can still be
// edited. Toggle acts on the press alone, while the two tally modes hold a state until Released
// sends the opposite.
void TDHDConsoleForm::Pressed(int iIndex)
{
    fLastPressed = iIndex;
    const TLogicButtonInfo& button = fLogicButtons[iIndex];
    const quint16 logic = quint16(button.Config.Logic);
    if (logic == 0)
        return;
    SendToConsole(fInstance, [&] {
        switch (button.Config.Mode) {
        case bmToggle:
            fRemote->SetLogic(logic, !button.LogicState);
            break;
        case bmTally:
            fRemote->SetLogic(logic, true);
            break;
        case bmInverseTally:
            fRemote->SetLogic(logic, false);
            break;
        }
    });
}

void TDHDConsoleForm::Released(int iIndex)
{
    const TLogicButtonInfo& button = fLogicButtons[iIndex];
    const quint16 logic = quint16(button.Config.Logic);
    if (logic == 0 || button.Config.Mode == bmToggle)
        return;
    // The comparison yields the resting state: false for bmTally, which was switched on by the
    // press, and true for bmInverseTally.
    SendToConsole(fInstance, [&] { fRemote->SetLogic(logic, button.Config.Mode == bmInverseTally); });
}

// One report can concern several buttons, and both roles of one button when its logic is its own
// lamp source, so the loop runs through them all. The colour depends on the lamp state alone, so a
// change of LogicState needs no repaint.
void TDHDConsoleForm::LogicState(int iLogic, bool iOn)
{
    for (TLogicButtonInfo& button : fLogicButtons) {
        if (button.Config.Logic == iLogic)
            button.LogicState = iOn;
        if (button.Config.LampSource == iLogic) {
            button.LampState = iOn;
            Paint(button);
        }
    }
}

void TDHDConsoleForm::Paint(TLogicButtonInfo& ioButton)
{
    PaintButton(ioButton.Button, ioButton.LampState, DHDButtonColor(ioButton.Config.Color));
}

void TDHDConsoleForm::MessageReceived(const TMessageRec& iMessage)
{
    // Each view serves one remote, so messages with another sender's ID are ignored. Otherwise
    // equal logic or channel numbers on two consoles would mix.
    if (iMessage.Sender != fRemote->GetObjectID())
        return;
    switch (iMessage.MessageType) {
    case MSG_DHD_LOGIC:
        LogicState(iMessage.Data.value(0).toInt(), iMessage.Data.value(1).toBool());
        break;
    case MSG_DHD_CHANNEL_ON:
    case MSG_DHD_CHANNEL_PFL:
    case MSG_DHD_CHANNEL_LEVEL:
        // The message is used just to find the channel; the strip then reads on, PFL and level
        // from the remote itself.
        for (TDHDConsoleFaderForm* strip : fStrips)
            if (strip->Info().Number == iMessage.Data.value(0).toInt())
                strip->Refresh();
        break;
    default:
        break;
    }
}

// ---- TDHDHelperWindowForm ----

bool TDHDHelperWindowForm::IsAvailableFor(IInstanceData* iInstance)
{
    IRemoteController* controller = iInstance ? iInstance->GetRemoteController() : nullptr;
    if (!controller)
        return false;
    // The read scope covers the whole loop, so the count and the indexes refer to the same list.
    const TReadScope scope(*controller);
    for (int index = 0; index < controller->GetCount(); ++index) {
        const TRef<IRemote> remote = controller->GetItem(index);
        // An inactive DHD remote does not count, matching the choice of pages in the constructor.
        if (remote && remote->GetActive() && Query<IDHDRemote>(remote.Get()))
            return true;
    }
    return false;
}

KV_DEFINE_CLASS(TDHDHelperWindowForm, [](TClassInfoBuilder<TDHDHelperWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("DHD Console")));
    // Registers the same check as the window's availability test, so it can be asked without
    // creating the window.
    b.Attribute(HelperWindowAvailabilityAttribute(&TDHDHelperWindowForm::IsAvailableFor));
})

TDHDHelperWindowForm::TDHDHelperWindowForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseHelperWindowForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("DHD Console"));
    fPages = new QTabWidget(MainPanel());
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fPages);
    // The remotes are gathered under the read scope and the consoles built after it ends, because
    // building one calls into the remote at length. The counted references keep the remotes alive
    // in between.
    QList<TRef<IDHDRemote>> remotes;
    if (IRemoteController* controller = iInstance ? iInstance->GetRemoteController() : nullptr) {
        const TReadScope scope(*controller);
        for (int index = 0; index < controller->GetCount(); ++index)
            if (const TRef<IDHDRemote> remote = Query<IDHDRemote>(controller->GetItem(index).Get());
                remote && remote->GetActive())
                remotes.append(remote);
    }
    for (const TRef<IDHDRemote>& remote : remotes) {
        auto* console = new TDHDConsoleForm(iInstance, remote.Get(), fPages);
        fPages->addTab(console, remote->GetCaption());
        // Pages and fConsoles are filled together, so an index means the same console in both, in
        // the order of the remote list.
        fConsoles.append(console);
    }
}

// The consoles are child widgets and go with the window; each one then unregisters from its remote
// in its own destructor.
TDHDHelperWindowForm::~TDHDHelperWindowForm() = default;
