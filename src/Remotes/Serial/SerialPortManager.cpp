/*
 * Decides which COM names exist on this system and hands out one shared port object for each.
 * GetPortList and GetPort both rely on PortExists, which weighs the configuration against the
 * devices the system reports. The list is worked out once and kept, while ports are made on first
 * request and owned by the manager until it ends.
 */
#include "Remotes/Serial/SerialPortManager.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

namespace {

const QString cCategory = QStringLiteral("serial");

// The device files of the serial ports the system reports, as given and
// with their links resolved.
QStringList SystemSerialDevices()
{
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        devices.append(info.systemLocation());
        // The resolved path is added so that a port configured through a link is still recognised
        // as the device behind it.
        devices.append(QFileInfo(info.systemLocation()).canonicalFilePath());
    }
    return devices;
}

} // namespace

KV_DEFINE_CLASS(TSerialPortManager, [](TClassInfoBuilder<TSerialPortManager>& b) {
    b.Implements<ISerialPortManager>();
    b.Attribute(ChangeMessageAttribute(MSG_NONE));
})

TSerialPortManager::TSerialPortManager(IInstanceData* iInstance)
    : TUpdateObject(iInstance)
{
    if (IConfiguration* config = iInstance->GetConfig())
        fShowAllPorts = config->ReadOnOff(cCategory, QStringLiteral("Options"), QStringLiteral("ShowAllPorts"), false);
}

TSerialPortManager::~TSerialPortManager()
{
    // Ports close and end their threads before the manager's members go.
    fPorts.clear();
}

// ShowAllPorts accepts every number. Otherwise a configured device only has to exist as a file,
// while a default such as /dev/ttyS2 for COM3 must be among the devices the system reports.
bool TSerialPortManager::PortExists(int iNumber, const QStringList& iSystemDevices) const
{
    if (fShowAllPorts)
        return true;
    const QString name = QStringLiteral("COM%1").arg(iNumber);
    IConfiguration* config = Instance()->GetConfig();
    const QString device = TComPortAdapter::DeviceOf(config, name, iNumber);
    const bool configured =
        config && !config->ReadString(cCategory, name, QStringLiteral("Device"), QString()).trimmed().isEmpty();
    if (configured && QFileInfo::exists(device))
        return true;
    return iSystemDevices.contains(device) || iSystemDevices.contains(QFileInfo(device).canonicalFilePath());
}

TRef<IStrings> TSerialPortManager::GetPortList() const
{
    const QStringList names = RunInRead([this] {
        // Filled by the first call and reused afterwards, which spares later calls the device
        // search.
        if (!fPortList) {
            QStringList list;
            // With ShowAllPorts on, PortExists never looks at the devices, so the system is not
            // asked.
            const QStringList system = fShowAllPorts ? QStringList() : SystemSerialDevices();
            for (int number = 1; number <= cMaxPortNumber; ++number) {
                if (PortExists(number, system))
                    list.append(QStringLiteral("COM%1").arg(number));
            }
            fPortList = list;
        }
        return *fPortList;
    });
    auto result = MakeRef<TStringsAdapter>();
    result->AddStringArray(names);
    return result;
}

IComPort* TSerialPortManager::GetPort(const QString& iName)
{
    const TUpdateScope<TUpdateObject> update(*this);
    // A port already made is returned without another check that its device exists, so all callers
    // share one object and its settings.
    for (const auto& [name, port] : fPorts) {
        if (name.compare(iName, Qt::CaseInsensitive) == 0)
            return port.get();
    }
    static const QRegularExpression pattern(QStringLiteral("^COM(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(iName);
    bool ok = false;
    const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
    // Checks the devices as they are now and not the kept list, so a port can be opened even if
    // its device appeared after the list was made.
    if (!ok || number < 1 || number > cMaxPortNumber
        || !PortExists(number, fShowAllPorts ? QStringList() : SystemSerialDevices()))
        throw EMessage(QStringLiteral("Invalid serial port: %1").arg(iName));
    // Stored under the requested name before it is returned. The caller gets a plain pointer that
    // stays valid only as long as the manager keeps the port.
    fPorts.emplace_back(iName, MakeOwnedInstanceObject<TComPortAdapter>(Instance(), iName));
    return fPorts.back().second.get();
}
