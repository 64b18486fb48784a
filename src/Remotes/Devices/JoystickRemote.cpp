#include "Remotes/Devices/JoystickRemote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/SimpleThread.h"

#include <algorithm>

// ---- TJoystickRemoteConfigData ----

TRef<IConfigValues> TJoystickRemoteConfigData::GetConfig() const
{
    const TRef<TConfigStringList> config = MakeRef<TConfigStringList>();
    for (int button = 0; button < cMaxJoystickButton; ++button) {
        if (!Commands[button][true].isEmpty())
            config->WriteString(QStringLiteral("Down%1").arg(button + 1), Commands[button][true]);
        if (!Commands[button][false].isEmpty())
            config->WriteString(QStringLiteral("Up%1").arg(button + 1), Commands[button][false]);
    }
    return config;
}

void TJoystickRemoteConfigData::SetConfig(const IConfigValues* iConfig)
{
    for (int button = 0; button < cMaxJoystickButton; ++button) {
        Commands[button][true] = iConfig->ReadString(QStringLiteral("Down%1").arg(button + 1), QString());
        Commands[button][false] = iConfig->ReadString(QStringLiteral("Up%1").arg(button + 1), QString());
    }
}

// ---- TJoystickRemote ----

KV_DEFINE_CLASS(TJoystickRemote, [](TClassInfoBuilder<TJoystickRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Joystick")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("USB")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Joystick/Gamepad")));
    b.Field("fGUID", &TJoystickRemote::fGUID, PersistentStringAttribute(QStringLiteral("JoystickID"), QString()));
    b.Field("fPollInterval", &TJoystickRemote::fPollInterval,
            PersistentIntegerAttribute(QStringLiteral("PollInterval"), 10));
    b.Implements<IJoystickRemote>();
})

TJoystickRemote::TJoystickRemote(IInstanceData* iInstance)
    : TBaseRemote(iInstance)
{
}

TJoystickRemote::~TJoystickRemote() = default;

QString TJoystickRemote::GetGUID() const
{
    return LockedRead(fGUID);
}

void TJoystickRemote::SetGUID(const QString& iValue)
{
    LockedWrite(fGUID, iValue);
}

TJoystickRemoteConfigData TJoystickRemote::GetConfigData() const
{
    return LockedRead(fConfigData);
}

void TJoystickRemote::SetConfigData(const TJoystickRemoteConfigData& iValue)
{
    LockedWrite(fConfigData, iValue);
}

TRef<IConfigValues> TJoystickRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseRemote::DoGetConfig();
    config->Merge(fConfigData.GetConfig().Get());
    return config;
}

void TJoystickRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseRemote::DoSetConfig(iConfig);
    fConfigData.SetConfig(iConfig);
}

void TJoystickRemote::DoTurnOn()
{
    TBaseRemote::DoTurnOn();
    IJoystickLayer& layer = JoystickLayer();
    QString id = fGUID;
    if (id.isEmpty()) {
        const QList<TJoystickInfo> devices = layer.GetDevices();
        if (devices.isEmpty())
            throw EMessage(QStringLiteral("No joystick found"));
        id = devices.first().ID;
    }
    fDevice = layer.Open(id);
    fRunningData = fConfigData;
    // A poll needs a pause, or the thread would take a core.
    fRunningInterval = std::clamp(fPollInterval, 1, 10000);
    fPollThread = std::make_unique<TSimpleThread>(true, [this] { PollThreadProc(); },
                                                  QStringLiteral("Joystick PollThread"));
    // The body must not read fPollThread: it is cleared while the thread ends.
    fPollThreadBody = fPollThread.get();
    fPollThread->Start();
}

void TJoystickRemote::DoTurnOff()
{
    fPollThread.reset();
    fDevice.reset();
    TBaseRemote::DoTurnOff();
}

void TJoystickRemote::PollThreadProc()
{
    TSimpleThread* thread = fPollThreadBody;
    // The buttons held when the remote starts count as released before.
    std::array<bool, cJoystickPolledButtons> previous{};
    while (!thread->IsTerminated()) {
        TJoystickButtons bytes{};
        if (fDevice->Poll(bytes)) {
            // The pressed state is compared, not the byte: a button reported
            // as 128 and then as 1 is still the one press.
            for (int button = 0; button < cJoystickPolledButtons; ++button) {
                const bool pressed = bytes[button] != 0;
                if (pressed != previous[button])
                    ExecuteCommand(fRunningData.Commands[button][pressed]);
                previous[button] = pressed;
            }
        }
        thread->WaitForEvent(static_cast<quint32>(fRunningInterval));
    }
}
