#include "scripting/bindings/PendingScriptInterfaces.h"

const std::vector<TPendingScriptInterfaces>& PendingScriptInterfaces()
{
    static const std::vector<TPendingScriptInterfaces> pending = {
        {QStringLiteral("Object model"), {QStringLiteral("ISerializableDictionary")}},
        {QStringLiteral("File access"), {QStringLiteral("IIncompleteStream")}},
        {QStringLiteral("Database access"), {QStringLiteral("IDatabaseInlineLoader"), QStringLiteral("ISQLDatabase")}},
        {QStringLiteral("Playlist items"),
         {QStringLiteral("IMetaCueDataItem"), QStringLiteral("IInlineFilePlaylistItem"),
          QStringLiteral("IPlaylistFilePlaylistItem"), QStringLiteral("IStubPlaylistItem")}},
        {QStringLiteral("Mixdown engine"), {QStringLiteral("IMixdownEngine"), QStringLiteral("IMixdownEngine2")}},
    };
    return pending;
}
