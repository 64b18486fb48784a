/*
 * Declares to the script compiler the types a script needs to open an interactive mixdown: the
 * options record, the module interface and the interfaces these two refer to. The referenced
 * interfaces are ensured first, because the record text and the method header name them. A script
 * call runs the registered lambda, which turns the script values back into C++ interfaces and
 * forwards to IMixdownModule. The registry gets a factory for the importer, not an instance.
 */
#include "modules/Mixdown/Bindings/MixdownInterfacesBinding.h"

#include "Classes/Objects/Module.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"
#include "modules/Mixdown/MixdownInterfaces.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <mutex>

namespace {

template <class I>
TPSInterfaceType* EnsureInterface(TScriptCompiler& iCompiler, const QString& iName)
{
    // The lookup takes the upper-case name, while a new type is added under the name as written. A
    // type found here is returned as it stands, with its own Query left in place.
    if (TPSInterfaceType* existing = iCompiler.FindInterface(iName.toUpper()))
        return existing;
    TPSInterfaceType* intf = iCompiler.AddInterface(iCompiler.FindInterface(QStringLiteral("IUNKNOWN")),
                                                    I::InterfaceID(), iName);
    intf->Query = [](IInterface* iObject) { return TRef<IInterface>(Query<I>(iObject)); };
    return intf;
}

} // namespace

void TPSImport_MixdownInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    EnsureInterface<IPlaylist>(iCompiler, QStringLiteral("IPlaylist"));
    EnsureInterface<IFileEncoderSettings>(iCompiler, QStringLiteral("IFileEncoderSettings"));
    EnsureInterface<IStreamDSPPluginList>(iCompiler, QStringLiteral("IStreamDSPPluginList"));
    TPSInterfaceType* module = EnsureInterface<IModule>(iCompiler, QStringLiteral("IModule"));
    // The order of the fields is a contract with RecordOf and OptionsOf in the script plug-in,
    // which pass the record as a list by position: SampleRate is index 0, CueSheetItemTypes index
    // 5.
    iCompiler.AddTypeS(QStringLiteral("TMixdownOptions"),
                       QStringLiteral("record SampleRate : integer; EncoderSettings : IFileEncoderSettings; "
                                      "DSPPlugins : IStreamDSPPluginList; IncludedRegions : TSetOfByte; "
                                      "CreateCueSheet : boolean; CueSheetItemTypes : TPlaylistItemTypes; end"));
    // Added directly instead of through EnsureInterface, since its parent is IModule and not
    // IUNKNOWN.
    TPSInterfaceType* mixdown =
        iCompiler.AddInterface(module, IMixdownModule::InterfaceID(), QStringLiteral("IMixdownModule"));
    mixdown->Query = [](IInterface* iObject) { return TRef<IInterface>(Query<IMixdownModule>(iObject)); };
    iCompiler.RegisterMethod(mixdown, QStringLiteral("Procedure MixdownPlaylistInteractive( iPlaylist : IPlaylist)"),
                             [](TPSCallArgs& iArgs) {
                                 const TRef<IMixdownModule> self =
                                     iArgs.Self() ? Query<IMixdownModule>(iArgs.Self()->InterfaceObject()) : nullptr;
                                 // Catches both a nil interface variable and an object that does
                                 // not offer IMixdownModule, so the call below has a valid target.
                                 if (!self)
                                     throw EMessage(QStringLiteral("Mixdown module not available"));
                                 const TRef<IPlaylist> playlist =
                                     iArgs.Count() > 0 ? Query<IPlaylist>(iArgs[0].InterfaceObject()) : nullptr;
                                 if (!playlist)
                                     throw EMessage(QStringLiteral("No playlist given"));
                                 self->MixdownPlaylistInteractive(playlist.Get());
                                 return TPSValue();
                             });
}

void RegisterMixdownScriptBindings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TScriptBindingRegistry::Register(QStringLiteral("MixdownInterfaces"),
                                         [] { return std::make_unique<TPSImport_MixdownInterfaces>(); });
    });
}
