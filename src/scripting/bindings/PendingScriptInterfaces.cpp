#include "scripting/bindings/PendingScriptInterfaces.h"

const std::vector<TPendingScriptInterfaces>& PendingScriptInterfaces()
{
    static const std::vector<TPendingScriptInterfaces> pending = {
        {QStringLiteral("Foundation"), {QStringLiteral("IRunnable")}},
        {QStringLiteral("Messaging"), {QStringLiteral("INotifiedMessageReceiver")}},
        {QStringLiteral("Object model"), {QStringLiteral("ISerializableDictionary"), QStringLiteral("IHiddenModule")}},
        {QStringLiteral("File access"), {QStringLiteral("IIncompleteStream")}},
        {QStringLiteral("Database access"), {QStringLiteral("IDatabaseInlineLoader"), QStringLiteral("ISQLDatabase")}},
        {QStringLiteral("Playlist items"),
         {QStringLiteral("IMetaCueDataItem"), QStringLiteral("IInlineFilePlaylistItem"),
          QStringLiteral("IPlaylistFilePlaylistItem"), QStringLiteral("IStubPlaylistItem")}},
        {QStringLiteral("Playout control"), {QStringLiteral("IDatabasePlaylistContentProvider")}},
        {QStringLiteral("Audio engine"), {QStringLiteral("IBassFileEncoder"), QStringLiteral("IBassPeakAnalyzer")}},
        // Declared beside the streaming encoder's code, above the audio engine.
        {QStringLiteral("Streaming encoder"), {QStringLiteral("IBassFileEncoderHandler")}},
        {QStringLiteral("Mixdown engine"), {QStringLiteral("IMixdownEngine"), QStringLiteral("IMixdownEngine2")}},
        {QStringLiteral("Axia/Livewire remotes"),
         {QStringLiteral("IAxiaModule"), QStringLiteral("IAxiaRemote"), QStringLiteral("ILivewireAction"), QStringLiteral("ILivewireSetGPIAction")}},
        {QStringLiteral("WheatNet remotes"),
         {QStringLiteral("IWheatNetMixerRemote"), QStringLiteral("IWheatNetBladeRemote")}},
        {QStringLiteral("Airence remote"),
         {QStringLiteral("IAirenceRemote")}},
        {QStringLiteral("Airlite remote"),
         {QStringLiteral("IAirliteRemote")}},
        {QStringLiteral("MambaNet remote"),
         {QStringLiteral("IMambaNetModule"), QStringLiteral("IMambaNetRemote")}},
        {QStringLiteral("Ember+ remotes"),
         {QStringLiteral("IEmberPlusCommand"), QStringLiteral("IEmberPlusCommandList"), QStringLiteral("IBaseEmberPlusConsumerRemote"), QStringLiteral("IEmberPlusConsumerRemote"), QStringLiteral("ILawoEmberPlusConsumerRemote"), QStringLiteral("IEmberPlusProviderRemote"), QStringLiteral("IEmberPlusModule"), QStringLiteral("IEmberPlusProviderModule")}},
        {QStringLiteral("LWCP remotes"),
         {QStringLiteral("IBaseLWCPRemote"), QStringLiteral("IVXLWCPRemote")}},
        {QStringLiteral("Music scheduler"),
         {QStringLiteral("INexusBackendSettings"), QStringLiteral("INexusBackendSettingsList"), QStringLiteral("INexusBackend"), QStringLiteral("INexusDatabase"), QStringLiteral("INexusDBConnection"), QStringLiteral("INexusExtPlaylistImporter"), QStringLiteral("INexusModule"), QStringLiteral("INexusSyncModule"), QStringLiteral("INexusDBModule"), QStringLiteral("INexusDatabaseModule")}},
    };
    return pending;
}
