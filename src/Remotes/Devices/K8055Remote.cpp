#include "Remotes/Devices/K8055Remote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/SimpleThread.h"
#include "Remotes/Devices/K8055Board.h"
#include "logging/SystemLogIntf.h"

#include <algorithm>

namespace {

QString PortKey(int iInput, bool iOn)
{
    return QStringLiteral("Port%1%2").arg(iInput).arg(iOn ? QStringLiteral("on") : QStringLiteral("off"));
}

// How long a board that failed waits before it is opened again.
constexpr quint32 cReopenDelay = 1000;

} // namespace

// ---- TK8055RemoteConfigData ----

TRef<IConfigValues> TK8055RemoteConfigData::GetConfig() const
{
    const TRef<TConfigStringList> config = MakeRef<TConfigStringList>();
    for (int input = 1; input <= cK8055InputCount; ++input) {
        for (const bool on : {false, true}) {
            if (!Commands[input][on].isEmpty())
                config->WriteString(PortKey(input, on), Commands[input][on]);
        }
    }
    return config;
}

void TK8055RemoteConfigData::SetConfig(const IConfigValues* iConfig)
{
    for (int input = 1; input <= cK8055InputCount; ++input) {
        for (const bool on : {false, true})
            Commands[input][on] = iConfig->ReadString(PortKey(input, on), QString());
    }
}

// ---- TK8055Remote ----

KV_DEFINE_CLASS(TK8055Remote, [](TClassInfoBuilder<TK8055Remote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("K8055")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("USB")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Velleman K8055/K8055N")));
    b.Field("fDeviceAddress", &TK8055Remote::fDeviceAddress,
            PersistentIntegerAttribute(QStringLiteral("DeviceAddress"), 0));
    b.Field("fUpdateInterval", &TK8055Remote::fUpdateInterval,
            PersistentIntegerAttribute(QStringLiteral("UpdateInterval"), 50));
    b.Implements<IK8055Remote>();
})

TK8055Remote::TK8055Remote(IInstanceData* iInstance)
    : TBaseRemote(iInstance)
{
}

TK8055Remote::~TK8055Remote() = default;

TK8055RemoteConfigData TK8055Remote::GetConfigData() const
{
    return LockedRead(fConfigData);
}

void TK8055Remote::SetConfigData(const TK8055RemoteConfigData& iValue)
{
    LockedWrite(fConfigData, iValue);
}

void TK8055Remote::ClearDigitalChannel(int iChannel)
{
    Enqueue({ctClearDigital, iChannel, 0});
}

void TK8055Remote::ClearAllDigital()
{
    Enqueue({ctClearAllDigital, 0, 0});
}

void TK8055Remote::SetDigitalChannel(int iChannel)
{
    Enqueue({ctSetDigital, iChannel, 0});
}

void TK8055Remote::OutputAnalogChannel(int iChannel, int iValue)
{
    Enqueue({ctOutputAnalog, iChannel, iValue});
}

bool TK8055Remote::ReadDigitalChannel(int iChannel)
{
    if (iChannel < 1 || iChannel > 32)
        return false;
    return (ReadAllDigital() >> (iChannel - 1)) & 1;
}

int TK8055Remote::ReadAllDigital()
{
    return fLastStatus.load();
}

void TK8055Remote::Enqueue(const TPendingCommand& iCommand)
{
    const std::lock_guard lock(fPendingLock);
    fPendingCommands.push_back(iCommand);
    if (fPollThreadBody)
        fPollThreadBody->SignalEvent();
}

TRef<IConfigValues> TK8055Remote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseRemote::DoGetConfig();
    config->Merge(fConfigData.GetConfig().Get());
    return config;
}

void TK8055Remote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseRemote::DoSetConfig(iConfig);
    fConfigData.SetConfig(iConfig);
}

void TK8055Remote::DoTurnOn()
{
    TBaseRemote::DoTurnOn();
    fRunningData = fConfigData;
    fRunningAddress = fDeviceAddress;
    fRunningInterval = std::max(0, fUpdateInterval);
    fPollThread = std::make_unique<TSimpleThread>(true, [this] { PollThreadProc(); },
                                                  QStringLiteral("K8055Remote PollThread"));
    {
        const std::lock_guard lock(fPendingLock);
        fPollThreadBody = fPollThread.get();
    }
    fPollThread->Start();
}

void TK8055Remote::DoTurnOff()
{
    {
        // No more signals; the body keeps its own pointer.
        const std::lock_guard lock(fPendingLock);
        fPollThreadBody = nullptr;
    }
    // Joins the thread, which closes the board on its way out.
    fPollThread.reset();
    TBaseRemote::DoTurnOff();
}

void TK8055Remote::Poll(int iAddress, int& ioPreviousStatus)
{
    int status = 0;
    {
        const std::lock_guard board(K8055BoardLock());
        IK8055Board& library = K8055Board();
        library.SetCurrentDevice(iAddress);
        for (;;) {
            TPendingCommand command;
            {
                const std::lock_guard lock(fPendingLock);
                if (fPendingCommands.empty())
                    break;
                command = fPendingCommands.front();
                fPendingCommands.pop_front();
            }
            switch (command.CommandType) {
            case ctSetDigital:
                library.SetDigitalChannel(command.Channel);
                break;
            case ctClearDigital:
                library.ClearDigitalChannel(command.Channel);
                break;
            case ctClearAllDigital:
                library.ClearAllDigital();
                break;
            case ctOutputAnalog:
                library.OutputAnalogChannel(command.Channel, command.Value);
                break;
            }
        }
        status = library.ReadAllDigital();
    }
    for (int input = 1; input <= cK8055InputCount; ++input) {
        const bool on = (status >> (input - 1)) & 1;
        if (on != bool((ioPreviousStatus >> (input - 1)) & 1))
            ExecuteCommand(fRunningData.Commands[input][on]);
    }
    ioPreviousStatus = status;
    fLastStatus.store(status);
}

void TK8055Remote::PollThreadProc()
{
    TSimpleThread* thread = nullptr;
    {
        const std::lock_guard lock(fPendingLock);
        thread = fPollThreadBody;
    }
    const int address = fRunningAddress;
    ISystemLog* log = Instance()->GetSystemLog();
    // Off until the first poll, so inputs already on run their command once.
    int previous = 0;
    bool open = false;
    QString lastError;
    while (!thread->IsTerminated()) {
        try {
            if (!open) {
                const std::lock_guard board(K8055BoardLock());
                const int result = K8055Board().OpenDevice(address);
                if (result != address)
                    throw EMessage(QStringLiteral("OpenDevice(%1): %2").arg(address).arg(result));
                open = true;
            }
            Poll(address, previous);
            lastError.clear();
        } catch (const Exception& e) {
            // Logged once while the same error lasts.
            if (e.Message() != lastError && log)
                log->Log(lcError, QStringLiteral("K8055 error: %1").arg(e.Message()));
            lastError = e.Message();
            if (open) {
                const std::lock_guard board(K8055BoardLock());
                K8055Board().SetCurrentDevice(address);
                K8055Board().CloseDevice();
                open = false;
            }
            if (!thread->IsTerminated())
                thread->WaitForEvent(cReopenDelay);
            continue;
        }
        if (!thread->IsTerminated())
            thread->WaitForEvent(static_cast<quint32>(fRunningInterval));
    }
    if (open) {
        const std::lock_guard board(K8055BoardLock());
        K8055Board().SetCurrentDevice(address);
        K8055Board().CloseDevice();
    }
}
