/*
 * Gives a script three lookup functions and adds the units that go with them. OnCreate registers
 * the units and adds them to the script, then OnCompile pairs each header from FunctionHeaders
 * with a routine. When the script calls one, the routine reads its argument from the variant list,
 * asks the lookup function with the plug-in's instance and wraps the interface it gets in a
 * variant.
 */
#include "Remotes/Bindings/CoreRemoteScriptPlugin.h"

#include "Foundation/Exceptions.h"
#include "Remotes/Bindings/RemoteScriptBindings.h"
#include "Remotes/Core/CoreRemoteScriptFunctions.h"

namespace {

template <class I>
QVariant AsVariant(const TRef<I>& iValue)
{
    return QVariant::fromValue(TRef<IInterface>(iValue.Get()));
}

const QVariant& Argument(const QVariantList& iArguments, int iIndex)
{
    static const QVariant cNone;
    // A missing argument reads as an empty variant: index 0 for the remotes, but a refused port,
    // since toInt reports failure.
    return iIndex < iArguments.size() ? iArguments.at(iIndex) : cNone;
}

// A port address as scripts pass it (a word): anything else is refused.
quint16 PortAddressArgument(const QVariantList& iArguments, int iIndex)
{
    bool isNumber = false;
    const int port = Argument(iArguments, iIndex).toInt(&isNumber);
    if (!isNumber || port < 0 || port > 65535)
        throw EMessage(QStringLiteral("Invalid port: %1").arg(Argument(iArguments, iIndex).toString()));
    return quint16(port);
}

} // namespace

KV_DEFINE_CLASS(TCoreRemoteScriptPlugin, [](TClassInfoBuilder<TCoreRemoteScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("CoreRemoteScriptPlugin")));
})

TCoreRemoteScriptPlugin::TCoreRemoteScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TCoreRemoteScriptPlugin::~TCoreRemoteScriptPlugin() = default;

QStringList TCoreRemoteScriptPlugin::FunctionHeaders()
{
    return {
        QStringLiteral("function K8055Remote(iIndex: integer): IK8055Remote;"),
        QStringLiteral("function IOWarriorRemote(iIndex: integer): IIOWarriorRemote;"),
        QStringLiteral("function IOPort(iPort: word): IIOPort;"),
    };
}

void TCoreRemoteScriptPlugin::OnCreate(IScript* iScript)
{
    RegisterRemoteScriptBindings();
    iScript->AddPSPlugin(QStringLiteral("CoreRemoteTypes"));
    iScript->AddPSPlugin(QStringLiteral("CoreRemoteInterfaces"));
}

void TCoreRemoteScriptPlugin::OnCompile(IScript* iScript)
{
    IInstanceData* instance = Instance();
    // The positions below must follow the order of FunctionHeaders, or a header gets another
    // function's routine.
    const QStringList headers = FunctionHeaders();
    iScript->AddFunction(headers[0], [instance](const QVariantList& iArguments) {
        return AsVariant(K8055Remote(instance, Argument(iArguments, 0).toInt()));
    });
    iScript->AddFunction(headers[1], [instance](const QVariantList& iArguments) {
        return AsVariant(IOWarriorRemote(instance, Argument(iArguments, 0).toInt()));
    });
    iScript->AddFunction(headers[2], [instance](const QVariantList& iArguments) {
        return AsVariant(IOPort(instance, PortAddressArgument(iArguments, 0)));
    });
}
