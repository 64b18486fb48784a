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
        // Declared beside their classes' code, which the scripting library
        // does not link: they wait for headers of their own.
        {QStringLiteral("Remotes"), {QStringLiteral("IRemoteAction"), QStringLiteral("IBaseComPortRemote")}},
        {QStringLiteral("Audio devices"),
         {QStringLiteral("IAudioDeviceList"), QStringLiteral("IPlaybackDeviceList"), QStringLiteral("IRecordDeviceList")}},
        {QStringLiteral("Audio engine"), {QStringLiteral("IBassFileEncoder"), QStringLiteral("IBassPeakAnalyzer")}},
        // Declared beside the streaming encoder's code, above the audio engine.
        {QStringLiteral("Streaming encoder"), {QStringLiteral("IBassFileEncoderHandler")}},
        {QStringLiteral("Mixdown engine"), {QStringLiteral("IMixdownEngine"), QStringLiteral("IMixdownEngine2")}},
    };
    return pending;
}
