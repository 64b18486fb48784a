/*
 * Sends the configured text to a serial port as bytes. DoExecute converts the data, then finds the
 * port through the instance's manager and queues the bytes there; errors on the way are raised,
 * which leaves retrying to the base class.
 */
#include "Actions/ComPortAction.h"

#include "Actions/ComPortData.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Serial/SerialPortManagerIntf.h"

KV_DEFINE_CLASS(TComPortAction, [](TClassInfoBuilder<TComPortAction>& b) {
    b.Implements<IComPortAction>();
    b.Attribute(ClassIDAttribute(QStringLiteral("ComPortSend")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Miscellaneous")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Send data to serial port")));
    b.Field("fData", &TComPortAction::fData, PersistentStringAttribute(QStringLiteral("Data"), QString()));
    b.Field("fPort", &TComPortAction::fPort, PersistentStringAttribute(QStringLiteral("Port"), QString()));
})

TComPortAction::TComPortAction(IInstanceData* iInstance)
    : TBaseAction(iInstance)
{
}

TComPortAction::~TComPortAction() = default;

QString TComPortAction::GetCaption() const
{
    // The three texts are filled in by one arg call, so a "%1" typed into the data shows as it is
    // and is not replaced.
    return QStringLiteral("%1 (%2, %3)").arg(TBaseAction::GetCaption(), GetPort(), GetData());
}

QString TComPortAction::GetData() const
{
    return LockedRead(fData);
}

void TComPortAction::SetData(const QString& iValue)
{
    LockedWrite(fData, iValue);
}

QString TComPortAction::GetPort() const
{
    return LockedRead(fPort);
}

void TComPortAction::SetPort(const QString& iValue)
{
    LockedWrite(fPort, iValue);
}

void TComPortAction::DoExecute(int /*iDefaultPlaylist*/, double /*iTimeOffset*/)
{
    const QByteArray bytes = ComPortActionBytes(GetData());
    // Tests the converted bytes, not the text, as "$" or "$A" also give none. It comes before the
    // manager check, so an action with nothing to send succeeds without a manager.
    if (bytes.isEmpty())
        return;
    ISerialPortManager* manager = Instance()->GetSerialPortManager();
    if (!manager)
        throw EAssertionFailed(QStringLiteral("The instance has no serial port manager"));
    manager->GetPort(GetPort())->SendStr(bytes);
}
