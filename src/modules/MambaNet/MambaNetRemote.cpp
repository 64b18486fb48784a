/*
 * Runs the program as a MambaNet node. Turning on loads the library, opens the interface for the
 * chosen mode, creates the node from its information and object array, and connects the callback
 * before the interface starts. A console write then travels from the callback through a posted
 * message to DoProcessMessage, which looks up and executes the configured command. In the other
 * direction SetSensor hands a state straight to the library. The handler pointer marks the node as
 * on line: it is set late in DoTurnOn and cleared in DoTurnOff.
 */
#include "modules/MambaNet/MambaNetRemote.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "logging/SystemLogIntf.h"
#include "modules/MambaNet/MambaNetEnumerationTables.h"

#include <cstring>

using namespace MambaNetTypes;

namespace {

constexpr const char* cNodeName = "Kestrova";

QString ActuatorKey(int iActuator, bool iOn)
{
    // Used for both reading and writing, so the two always agree on the key: actuator 5 with iOn
    // true gives "ActuatorOn5".
    return QStringLiteral("Actuator%1%2").arg(iOn ? QStringLiteral("On") : QStringLiteral("Off")).arg(iActuator);
}

// 8-bit text cut to the field, always terminated.
template <std::size_t N>
void CopyText(char (&oField)[N], const QByteArray& iText)
{
    const std::size_t count = std::min<std::size_t>(std::size_t(iText.size()), N - 1);
    // Zeroing the whole field supplies the terminator and clears the rest. A 32-byte field takes
    // at most 31 bytes of text.
    std::memset(oField, 0, N);
    std::memcpy(oField, iText.constData(), count);
}

QString ErrorText(const char* iBuffer)
{
    // The length is bounded by the buffer size, so a text that fills the buffer without a
    // terminator is not read past its end.
    return QString::fromLocal8Bit(iBuffer, qsizetype(strnlen(iBuffer, MBN_ERROR_BUFFER_SIZE)));
}

} // namespace

extern "C" int MambaNetSetActuatorData(mbn_handler* iHandler, uint16_t iObject, mbn_data iValue)
{
    // The upper bound is exclusive: 1087 is the last actuator, and 1088 is already the first
    // sensor.
    if (!iHandler || iObject < cMambaNetFirstActuator || iObject >= cMambaNetFirstActuator + cMambaNetActuatorCount)
        return -1;
    // The user data is the remote's fCallbackInfo, set by DoTurnOn after mbnInit. Until it is set
    // the write is refused.
    const auto* info = static_cast<const TMambaNetCallbackInfo*>(iHandler->UserData);
    if (!info || !info->Instance)
        return -1;
    // The message carries the actuator counted from 0, so object 1030 is posted as 6. The command
    // itself runs later, in DoProcessMessage, and not on the library's thread.
    if (IMessageDispatcher* dispatcher = info->Instance->GetMessageDispatcher())
        dispatcher->PostMessage(info->MessageHandle,
                                TMessageRec::Create(0, MSG_MAMBANET_COMMAND,
                                                    {int(iObject) - cMambaNetFirstActuator, qint64(iValue.State)}, {}));
    return 0;
}

// ---- records ----

TRef<IConfigValues> TMambaNetRemoteConfigData::GetConfig() const
{
    // Empty commands get no key; SetConfig reads the missing key back as empty, so nothing is lost
    // by leaving it out.
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    for (int actuator = 0; actuator < cMambaNetActuatorCount; ++actuator)
        for (const bool on : {true, false})
            if (const QString& command = ActuatorCommands[std::size_t(actuator)][on]; !command.isEmpty())
                config->WriteString(ActuatorKey(actuator, on), command);
    return config;
}

void TMambaNetRemoteConfigData::SetConfig(const IConfigValues* iConfig)
{
    // Every slot is assigned, with empty text for a missing key, so no command from an earlier
    // configuration survives.
    for (int actuator = 0; actuator < cMambaNetActuatorCount; ++actuator)
        for (const bool on : {true, false})
            ActuatorCommands[std::size_t(actuator)][on] = iConfig->ReadString(ActuatorKey(actuator, on), QString());
}

std::array<mbn_object, cMambaNetObjectCount> MambaNetObjects()
{
    // The braces zero all fields, so an actuator keeps SensorType 0 and a sensor ActuatorType 0,
    // which is MBN_DATATYPE_NODATA: each object works in one direction only.
    std::array<mbn_object, cMambaNetObjectCount> objects{};
    for (int index = 0; index < cMambaNetObjectCount; ++index) {
        mbn_object& object = objects[std::size_t(index)];
        // The position decides the object number, because the library counts from 1024 in array
        // order. Index 70 becomes "Sensor6" and object 1094, the same number SetSensor computes
        // for sensor 6.
        if (index < cMambaNetSensorOffset) {
            CopyText(object.Description, QByteArrayLiteral("Command") + QByteArray::number(index));
            object.ActuatorType = MBN_DATATYPE_STATE;
            object.ActuatorSize = 1;
            object.ActuatorMin.State = 0;
            object.ActuatorMax.State = 1;
            object.ActuatorDefault.State = 0;
            object.ActuatorData.State = 0;
        } else {
            CopyText(object.Description, QByteArrayLiteral("Sensor") + QByteArray::number(index - cMambaNetSensorOffset));
            object.SensorType = MBN_DATATYPE_STATE;
            object.SensorSize = 1;
            object.SensorMin.State = 0;
            object.SensorMax.State = 1;
            object.SensorData.State = 0;
            object.UpdateFrequency = 1;
        }
    }
    return objects;
}

// ---- TMambaNetRemote ----

KV_DEFINE_CLASS(TMambaNetRemote, [](TClassInfoBuilder<TMambaNetRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("MambaNet")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("D&R")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("D&R AXITE/AXUM (MambaNet)")));
    // The defaults given to the persistent attributes repeat the member initialisers in the class,
    // for example 4660 for 0x1234. Change both together.
    b.Field("fCommunicationMode", &TMambaNetRemote::fCommunicationMode,
            PersistentEnumAttribute(QStringLiteral("CommunicationMode"), QStringLiteral("TCP")));
    b.Field("fIP", &TMambaNetRemote::fIP, PersistentStringAttribute(QStringLiteral("IP"), QString()));
    b.Field("fPort", &TMambaNetRemote::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), 34848));
    b.Field("fEthernetDevice", &TMambaNetRemote::fEthernetDevice,
            PersistentStringAttribute(QStringLiteral("EthernetDevice"), QString()));
    b.Field("fAddress", &TMambaNetRemote::fAddress, PersistentIntegerAttribute(QStringLiteral("Address"), 4660));
    b.Field("fUniqueID", &TMambaNetRemote::fUniqueID, PersistentIntegerAttribute(QStringLiteral("UniqueID"), 1));
    b.Field("fLibrary", &TMambaNetRemote::fLibrary,
            PersistentStringAttribute(QStringLiteral("Library"), QString::fromLatin1(cMambaNetDefaultLibrary)));
    b.Implements<IMambaNetRemote>();
})

TMambaNetRemote::TMambaNetRemote(IInstanceData* iInstance)
    : TBaseRemote(iInstance), fObjects(MambaNetObjects())
{
    // The communication mode is persisted as an enumeration, so its table is registered before
    // this object's settings can be read or written.
    RegisterMambaNetEnumerationTables();
}

TMambaNetRemote::~TMambaNetRemote() = default;

const QStringList& TMambaNetRemote::EntryPoints()
{
    // These are the names looked up through Function in this file. The remote and
    // MambaNetEthernetInterfaces load the library with the same list.
    static const QStringList names{
        QStringLiteral("mbnTCPOpen"),        QStringLiteral("mbnUDPOpen"),         QStringLiteral("mbnEthernetOpen"),
        QStringLiteral("mbnInit"),           QStringLiteral("mbnStartInterface"),  QStringLiteral("mbnFree"),
        QStringLiteral("mbnUpdateSensorData"), QStringLiteral("mbnEthernetIFList"), QStringLiteral("mbnEthernetIFFree"),
    };
    return names;
}

mbn_node_info TMambaNetRemote::NodeInfo(int iAddress, int iUniqueID)
{
    // Checked before the cast to 16 bits, which would otherwise wrap: 65536 would become 0 and the
    // node would take another identity.
    if (iUniqueID < 0 || iUniqueID > 0xFFFF)
        throw EArgumentOutOfRangeException(
            QStringLiteral("MambaNet: range check error: unique ID %1 is outside 0 to 65535").arg(iUniqueID));
    mbn_node_info info{};
    info.MambaNetAddr = quint32(iAddress);
    info.Services = 0;
    CopyText(info.Description, QByteArray(cNodeName));
    CopyText(info.Name, QByteArray(cNodeName));
    info.ManufacturerID = 8;
    info.ProductID = 1;
    info.UniqueIDPerProduct = quint16(iUniqueID);
    info.NumberOfObjects = cMambaNetObjectCount;
    return info;
}

TMambaNetRemoteConfigData TMambaNetRemote::GetConfigData() const
{
    return RunInRead([&] { return fConfigData; });
}

void TMambaNetRemote::SetConfigData(const TMambaNetRemoteConfigData& iValue)
{
    RunInUpdate([&] {
        // Setting equal data leaves the change flags untouched, so saving an unedited form marks
        // nothing here.
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        // The restart flag is left out because DoProcessMessage reads the commands anew for each
        // message; new ones take effect while the node stays on line.
        MarkChanged(cAllChanges & ~cdConfigObjectRestart);
    });
}

void TMambaNetRemote::SetSensor(int iIndex, bool iState)
{
    // The index is checked before the node's state, so a wrong index raises EAssertionFailed even
    // while the node is off.
    if (iIndex < 0 || iIndex >= cMambaNetSensorCount)
        throw EAssertionFailed(QStringLiteral("MambaNet: sensor %1 is outside 0 to %2").arg(iIndex).arg(cMambaNetSensorCount - 1));
    RunInRead([&] {
        if (!fHandler || !fDevice)
            throw EMessage(QStringLiteral("MambaNet: the node is not on line"));
        mbn_data value{};
        value.State = iState ? 1 : 0;
        // Sensor 5 is object 1093, that is 1088 + 5. The library is called inside the read
        // section, where the handler was checked.
        fDevice->Function<mbnUpdateSensorData_t>("mbnUpdateSensorData")(fHandler, quint16(cMambaNetFirstSensor + iIndex),
                                                                         value);
    });
}

TRef<IConfigValues> TMambaNetRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseRemote::DoGetConfig();
    // The actuator keys join those of the base class in one configuration, and DoSetConfig reads
    // both from the same object.
    config->WriteValues(QString(), fConfigData.GetConfig().Get());
    return config;
}

void TMambaNetRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseRemote::DoSetConfig(iConfig);
    fConfigData.SetConfig(iConfig);
}

void TMambaNetRemote::DoTurnOn()
{
    TBaseRemote::DoTurnOn();
    // Built first, so a unique ID out of range raises before the library is loaded or an interface
    // opened.
    fNodeInfo = NodeInfo(fAddress, fUniqueID);
    fDevice = TDeviceLibrary::Load(fLibrary, EntryPoints());
    // Starts zeroed, so ErrorText yields empty text when the library fails without writing a
    // message.
    char error[MBN_ERROR_BUFFER_SIZE] = {};
    const QByteArray ip = fIP.toLocal8Bit();
    const QByteArray port = QByteArray::number(fPort);
    mbn_interface* networkInterface = nullptr;
    // Names the function being tried, both for the lookup and for the message, which then reads
    // like "mbnUDPOpen: " followed by the library's text.
    const char* opener = "mbnTCPOpen";
    switch (fCommunicationMode) {
    case cmTCP:
        networkInterface = fDevice->Function<mbnTCPOpen_t>(opener)(ip.constData(), port.constData(), nullptr, nullptr, error);
        break;
    case cmUDP:
        opener = "mbnUDPOpen";
        networkInterface = fDevice->Function<mbnUDPOpen_t>(opener)(ip.constData(), port.constData(), nullptr, error);
        break;
    case cmEthernet:
        opener = "mbnEthernetOpen";
        networkInterface = fDevice->Function<mbnEthernetOpen_t>(opener)(fEthernetDevice.toLocal8Bit().constData(), error);
        break;
    }
    if (!networkInterface)
        throw EMessage(QStringLiteral("%1: %2").arg(QLatin1String(opener), ErrorText(error)));
    // The node information and the objects are members, so the memory behind these pointers lasts
    // beyond this call.
    mbn_handler* handler = fDevice->Function<mbnInit_t>("mbnInit")(&fNodeInfo, fObjects.data(), networkInterface, error);
    if (!handler)
        throw EMessage(QStringLiteral("%1: %2").arg(QStringLiteral("mbnInit"), ErrorText(error)));
    // The callback data is complete before the handler points to it, and both come before
    // mbnStartInterface, so an actuator write arriving after the start finds its target.
    fCallbackInfo.Instance = Instance();
    fCallbackInfo.MessageHandle = GetMessageHandle();
    handler->UserData = &fCallbackInfo;
    handler->SetActuatorData = &MambaNetSetActuatorData;
    fHandler = handler;
    fDevice->Function<mbnStartInterface_t>("mbnStartInterface")(networkInterface, error);
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcInfo, QStringLiteral("MambaNet connected"));
}

void TMambaNetRemote::DoTurnOff()
{
    // The handler is null when the node never came up, and there is then nothing to free. Clearing
    // it afterwards prevents a second free and makes SetSensor raise again. The library itself
    // stays loaded until fDevice is replaced or destroyed.
    if (fHandler) {
        fDevice->Function<mbnFree_t>("mbnFree")(fHandler);
        fHandler = nullptr;
    }
    TBaseRemote::DoTurnOff();
}

void TMambaNetRemote::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseRemote::DoProcessMessage(iMessage);
    // The base class has already seen the message. Anything but a MambaNet command with both its
    // values ends here.
    if (iMessage.MessageType != MSG_MAMBANET_COMMAND || iMessage.Data.size() < 2)
        return;
    const int actuator = iMessage.Data.at(0).toInt();
    // The number indexes a fixed array, so it is checked here as well as in the callback.
    if (actuator < 0 || actuator >= cMambaNetActuatorCount)
        return;
    // Any value other than 0 counts as on.
    const bool on = iMessage.Data.at(1).toLongLong() != 0;
    // The command is copied inside the read section and executed after leaving it, so a command
    // that changes this remote does not run within that section.
    ExecuteCommand(RunInRead([&] { return fConfigData.ActuatorCommands[std::size_t(actuator)][on]; }));
}

QList<TMambaNetEthernetInterface> MambaNetEthernetInterfaces(const QString& iLibrary)
{
    // Loads the library for itself, so the list can be read without a remote that is turned on.
    const auto device = TDeviceLibrary::Load(iLibrary, TMambaNetRemote::EntryPoints());
    char error[MBN_ERROR_BUFFER_SIZE] = {};
    mbn_if_list* list = device->Function<mbnEthernetIFList_t>("mbnEthernetIFList")(error);
    if (!list)
        throw EMessage(ErrorText(error));
    // Names and addresses are copied into Qt strings before the list goes back to the library that
    // allocated it.
    QList<TMambaNetEthernetInterface> result;
    for (const mbn_if_list* item = list; item; item = item->next) {
        const uint8_t* a = item->addr;
        result.append({QString::fromLocal8Bit(item->name ? item->name : ""),
                       QString::asprintf("%.2x:%.2x:%.2x:%.2x:%.2x:%.2x", a[0], a[1], a[2], a[3], a[4], a[5])});
    }
    device->Function<mbnEthernetIFFree_t>("mbnEthernetIFFree")(list);
    return result;
}
