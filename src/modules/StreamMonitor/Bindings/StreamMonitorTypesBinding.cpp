/*
 * Declares the stream monitor's enumerations and constants to the script compiler, taking them
 * from the C++ side so that both stay in step. A one-time registration maps each plug-in name to a
 * factory that makes its importer on demand.
 */
#include "modules/StreamMonitor/Bindings/StreamMonitorTypesBinding.h"

#include "modules/StreamMonitor/Bindings/StreamMonitorInterfacesBinding.h"
#include "modules/StreamMonitor/MonitoredStream.h"
#include "modules/StreamMonitor/StreamMonitorTypes.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <mutex>

namespace {

// E{} serves only to pick the type's record. Two members a and b give "( a, b )", in the order of
// the name list.
template <class E>
QString EnumText()
{
    return QStringLiteral("( %1 )").arg(EnumTypeInfoOf(E{}).Names.join(QStringLiteral(", ")));
}

}  // namespace

void TPSImport_StreamMonitorTypes::CompileImport1(TScriptCompiler& iCompiler)
{
    iCompiler.AddTypeS(QStringLiteral("TMonitoredStreamState"), EnumText<TMonitoredStreamState>());
    iCompiler.AddTypeS(QStringLiteral("TStreamMonitorActionList"), EnumText<TStreamMonitorActionList>());
    iCompiler.AddConstant(QStringLiteral("ccStreamMonitor"), QStringLiteral("String"), TPSValue::Str(QStringLiteral("StreamMonitor")));
    iCompiler.AddConstant(QStringLiteral("cdMSState"), QStringLiteral("LongInt"),
                          TPSValue::Int(TMonitoredStream::cdMonitoredStreamState));
}

void RegisterStreamMonitorScriptBindings()
{
    // One flag serves all callers: threads arriving during the first registration wait until it is
    // complete.
    static std::once_flag once;
    std::call_once(once, [] {
        TScriptBindingRegistry::Register(QStringLiteral("StreamMonitorTypes"),
                                         [] { return std::make_unique<TPSImport_StreamMonitorTypes>(); });
        TScriptBindingRegistry::Register(QStringLiteral("StreamMonitorInterfaces"),
                                         [] { return std::make_unique<TPSImport_StreamMonitorInterfaces>(); });
    });
}
