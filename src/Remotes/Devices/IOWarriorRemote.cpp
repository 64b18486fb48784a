#include "Remotes/Devices/IOWarriorRemote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>

#include <initializer_list>
#include <utility>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

TIOWarriorPinSet PinRanges(std::initializer_list<std::pair<int, int>> iRanges)
{
    TIOWarriorPinSet pins;
    for (const auto& [first, last] : iRanges) {
        for (int pin = first; pin <= last; ++pin)
            pins.set(static_cast<size_t>(pin));
    }
    return pins;
}

int HighestPin(const TIOWarriorPinSet& iPins)
{
    for (int pin = int(iPins.size()) - 1; pin >= 0; --pin) {
        if (iPins.test(static_cast<size_t>(pin)))
            return pin;
    }
    return -1;
}

} // namespace

TIOWarriorModel IdentifyIOWarriorModel(int iVendorID, int iProductID)
{
    if (iVendorID != cIOWarriorVendorID)
        return iowUnknown;
    switch (iProductID) {
    case 0x1501:
        return iow24;
    case 0x1504:
        return iow28;
    case 0x1505:
        return iow28L;
    case 0x1500:
        return iow40;
    case 0x1503:
        return iow56;
    case 0x1506:
        return iow100;
    default:
        return iowUnknown;
    }
}

TIOWarriorPinSet IOWarriorModelPins(TIOWarriorModel iModel)
{
    switch (iModel) {
    case iow24:
        return PinRanges({{0, 15}});
    case iow28:
        return PinRanges({{0, 17}, {31, 31}});
    case iow28L:
        return PinRanges({{0, 16}});
    case iow40:
        return PinRanges({{0, 31}});
    case iow56:
        return PinRanges({{0, 49}});
    case iow100:
        return PinRanges({{0, 10}, {16, 83}, {86, 86}, {89, 90}});
    case iowUnknown:
        break;
    }
    return {};
}

int IOWarriorPortCount(TIOWarriorModel iModel)
{
    const int highest = HighestPin(IOWarriorModelPins(iModel));
    return highest < 0 ? 0 : highest / 8 + 1;
}

// ---- TIOWarriorRemoteConfigData ----

TRef<IConfigValues> TIOWarriorRemoteConfigData::GetConfig() const
{
    const TRef<TConfigStringList> config = MakeRef<TConfigStringList>();
    for (int pin = 0; pin < cIOWarriorMaxPinCount; ++pin) {
        if (!Commands[pin][true].isEmpty())
            config->WriteString(QStringLiteral("On%1").arg(pin), Commands[pin][true]);
        if (!Commands[pin][false].isEmpty())
            config->WriteString(QStringLiteral("Off%1").arg(pin), Commands[pin][false]);
    }
    return config;
}

void TIOWarriorRemoteConfigData::SetConfig(const IConfigValues* iConfig)
{
    for (int pin = 0; pin < cIOWarriorMaxPinCount; ++pin) {
        Commands[pin][true] = iConfig->ReadString(QStringLiteral("On%1").arg(pin), QString());
        Commands[pin][false] = iConfig->ReadString(QStringLiteral("Off%1").arg(pin), QString());
    }
}

// ---- TIOWarriorRemote ----

KV_DEFINE_CLASS(TIOWarriorRemote, [](TClassInfoBuilder<TIOWarriorRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("IOWarrior")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("USB")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("IO-Warrior")));
    b.Implements<IIOWarriorRemote>();
})

TIOWarriorRemote::TIOWarriorRemote(IInstanceData* iInstance)
    : TBaseHIDRemote(iInstance)
{
}

TIOWarriorRemote::~TIOWarriorRemote() = default;

TIOWarriorRemoteConfigData TIOWarriorRemote::GetConfigData() const
{
    return LockedRead(fConfigData);
}

void TIOWarriorRemote::SetConfigData(const TIOWarriorRemoteConfigData& iValue)
{
    LockedWrite(fConfigData, iValue);
}

QString TIOWarriorRemote::GetCaption() const
{
    return QStringLiteral("%1 (%2)").arg(GetObjectClassDescription(), GetSerial());
}

TRef<IConfigValues> TIOWarriorRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseHIDRemote::DoGetConfig();
    config->Merge(fConfigData.GetConfig().Get());
    return config;
}

void TIOWarriorRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseHIDRemote::DoSetConfig(iConfig);
    fConfigData.SetConfig(iConfig);
}

void TIOWarriorRemote::CheckPin(int iPin) const
{
    if (iPin < 0 || iPin >= cIOWarriorMaxPinCount || !fAvailablePins.test(static_cast<size_t>(iPin)))
        throw EMessage(Tr("Invalid pin number"));
}

bool TIOWarriorRemote::GetPin(quint8 iPin) const
{
    const std::lock_guard lock(fPinLock);
    CheckPin(iPin);
    return fPinState[iPin].Active;
}

void TIOWarriorRemote::SetPin(quint8 iPin, bool iValue)
{
    const std::lock_guard lock(fPinLock);
    CheckPin(iPin);
    fPinState[iPin].Output = iValue;
    // Every pin high (off), the pins switched on pulled low.
    QByteArray report(fPortCount, char(0xFF));
    for (int pin = 0; pin < cIOWarriorMaxPinCount && pin / 8 < fPortCount; ++pin) {
        if (fPinState[pin].Output)
            report[pin / 8] = char(quint8(report[pin / 8]) & ~(1u << (pin % 8)));
    }
    if (THIDDevice* device = Device())
        device->WriteReport(0, report);
}

bool TIOWarriorRemote::GetPort(int iPort) const
{
    if (iPort < 0 || iPort > 255) {
        const std::lock_guard lock(fPinLock);
        CheckPin(-1);
    }
    return GetPin(static_cast<quint8>(iPort));
}

void TIOWarriorRemote::SetPort(int iPort, bool iValue)
{
    if (iPort < 0 || iPort > 255) {
        const std::lock_guard lock(fPinLock);
        CheckPin(-1);
    }
    SetPin(static_cast<quint8>(iPort), iValue);
}

void TIOWarriorRemote::DoTurnOn()
{
    {
        const std::lock_guard lock(fPinLock);
        fPinState.fill({});
        fRunningData = fConfigData;
        const TIOWarriorModel model = IdentifyIOWarriorModel(fVendorID, fProductID);
        fAvailablePins = IOWarriorModelPins(model);
        fPortCount = IOWarriorPortCount(model);
        if (model == iowUnknown) {
            fAvailablePins.reset();
            if (ISystemLog* log = Instance()->GetSystemLog())
                log->Log(lcWarning, Tr("Unable to identify IOWarrior model %1/%2")
                                        .arg(fVendorID, 4, 16, QChar(u'0'))
                                        .arg(fProductID, 4, 16, QChar(u'0')));
        }
    }
    TBaseHIDRemote::DoTurnOn();
}

void TIOWarriorRemote::DoTurnOff()
{
    {
        const std::lock_guard lock(fPinLock);
        fAvailablePins.reset();
        fPortCount = 0;
    }
    TBaseHIDRemote::DoTurnOff();
}

void TIOWarriorRemote::DoDataReceived(const QByteArray& iData)
{
    const std::lock_guard lock(fPinLock);
    if (iData.size() < fPortCount)
        return;
    for (int pin = 0; pin < fPortCount * 8 && pin < cIOWarriorMaxPinCount; ++pin) {
        if (!fAvailablePins.test(static_cast<size_t>(pin)) || fPinState[pin].Output)
            continue;
        // Inputs are active low.
        const bool active = ((quint8(iData[pin / 8]) >> (pin % 8)) & 1) == 0;
        if (active == fPinState[pin].Active)
            continue;
        fPinState[pin].Active = active;
        ExecuteCommand(fRunningData.Commands[pin][active]);
    }
}
