/*
 * Declares two script procedures that refresh a playlist's advertising, and does the work when a
 * script calls them. OnCompile pairs each header from FunctionHeaders with a lambda. Both lambdas
 * check the playlist argument and call UpdatePlaylistAdvertising without a progress indicator;
 * they differ in where the result goes, the system log or the caller's variables.
 */
#include "modules/DBAdvertising/Bindings/DBAdvertisingScriptPlugin.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/DBAdvertising/DBAdvertisingPlaylists.h"
#include "scripting/Engine/ScriptCompiler.h"
#include "scripting/KestrovaScript.h"

#include <QCoreApplication>

namespace {

TRef<IPlaylist> PlaylistArgument(const TPSCallArgs& iArgs)
{
    // A missing argument and an object without IPlaylist both end as null here and raise the same
    // error, so the refresh is not started without a playlist.
    const TRef<IPlaylist> playlist = iArgs.Count() > 0 ? Query<IPlaylist>(iArgs[0].InterfaceObject()) : TRef<IPlaylist>();
    if (!playlist)
        throw EMessage(QStringLiteral("No playlist given"));
    return playlist;
}

void Log(IInstanceData* iInstance, TLogCategory iCategory, const QString& iMessage)
{
    if (ISystemLog* log = iInstance->GetSystemLog())
        log->Log(iCategory, iMessage);
}

} // namespace

KV_DEFINE_CLASS(TDBAdvertisingScriptPlugin, [](TClassInfoBuilder<TDBAdvertisingScriptPlugin>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DBAdvertisingScriptPlugin")));
})

TDBAdvertisingScriptPlugin::TDBAdvertisingScriptPlugin(IInstanceData* iInstance)
    : TBaseScriptPlugin(iInstance)
{
}

TDBAdvertisingScriptPlugin::~TDBAdvertisingScriptPlugin() = default;

QStringList TDBAdvertisingScriptPlugin::FunctionHeaders()
{
    return {
        QStringLiteral("procedure UpdateAdvertising(iItems: IPlaylist);"),
        QStringLiteral("procedure UpdateAdvertisingEx(iItems: IPlaylist; var oInspected, oChanged: integer; "
                       "var oErrors: IStrings);"),
    };
}

void TDBAdvertisingScriptPlugin::OnCompile(IScript* iScript)
{
    // The counts and the error list go back through var parameters, which
    // only the script engine's own declarations can write.
    auto* script = dynamic_cast<TKestrovaScript*>(iScript);
    if (!script || !script->Compiler())
        return;
    // The lambdas run after OnCompile has returned, so they capture this pointer by value and not
    // the plug-in; the instance has to outlive the compiled script.
    IInstanceData* const instance = Instance();
    // The position picks the declaration: swapping the two headers would bind each lambda to the
    // other's parameter list.
    const QStringList headers = FunctionHeaders();
    script->Compiler()->AddDelphiFunction(headers[0], [instance](TPSCallArgs& iArgs) {
        const TAdvertisingUpdateResult result =
            UpdatePlaylistAdvertising(instance, PlaylistArgument(iArgs).Get(), nullptr);
        for (const QString& error : result.Errors)
            Log(instance, lcError, error);
        Log(instance, lcInfo,
            QCoreApplication::translate("DBAdvertising", "Advertising containers inspected: %1, changed: %2")
                .arg(result.Inspected)
                .arg(result.Changed));
        return TPSValue();
    }, true);
    script->Compiler()->AddDelphiFunction(headers[1], [instance](TPSCallArgs& iArgs) {
        const TAdvertisingUpdateResult result =
            UpdatePlaylistAdvertising(instance, PlaylistArgument(iArgs).Get(), nullptr);
        // Argument 0 is the playlist and 1 to 3 are the var parameters in header order; the check
        // keeps the writes inside the argument list.
        if (iArgs.Count() >= 4) {
            iArgs[1] = TPSValue::Int(result.Inspected);
            iArgs[2] = TPSValue::Int(result.Changed);
            iArgs[3] = TPSValue::Intf(MakeRef<TStringsAdapter>(result.Errors));
        }
        return TPSValue();
    }, true);
}
