#include "KestrovaUnits.h"

#include "Actions/BackgroundActionLists.h"
#include "Classes/EnumerationTables.h"
#include "Classes/IdHTTPEx.h"
#include "Classes/InstanceData.h"
#include "Classes/MessageQueue.h"
#include "Foundation/LocalSettings.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/SimpleCmdLineParser.h"
#include "Playlist/PlaylistItemClasses.h"
#include "Playlist/PlaylistItemMetadata.h"

#include <QtDebug>

#include <chrono>

std::vector<TUnitEntry> KestrovaUnits(const QStringList& iArguments)
{
    // Order matters where one unit uses another's result: the version and
    // machine names before the local settings, the local settings before
    // everything after them, the dispatch threads before any program object.
    return {
        {QStringLiteral("ProgramIdentity"), InitializeProgramIdentity, nullptr},
        {QStringLiteral("LocalSettings"), InitializeLocalSettings, FinalizeLocalSettings},
        {QStringLiteral("EnumerationTables"), BuildEnumerationTables, nullptr},
        {QStringLiteral("InstanceEnumerations"), RegisterInstanceEnumerations, nullptr},
        {QStringLiteral("PlaylistItemEnumerations"), RegisterPlaylistItemEnumerations, nullptr},
        {QStringLiteral("PlaylistItemMetadataEnumerations"), RegisterPlaylistItemMetadataEnumerations, nullptr},
        {QStringLiteral("SharedMessageDispatchers"), InitializeSharedMessageDispatchers,
         FinalizeSharedMessageDispatchers},
        // Action lists still running in the background end before the
        // dispatch threads they post to; one that takes longer is left.
        {QStringLiteral("BackgroundActionLists"), nullptr,
         [] {
             if (!WaitForBackgroundActionLists(std::chrono::seconds(10)))
                 qWarning("Action lists still running at the program's end");
         }},
        // The TLS library loads off the GUI thread; at the end, background
        // HTTP calls stop before the program's statics go.
        {QStringLiteral("HTTPClient"), WarmUpOpenSSLAsync, FinalizeHTTPClient},
        {QStringLiteral("CmdLineParser"), [iArguments] { InitializeCmdLineParser(iArguments); },
         FinalizeCmdLineParser},
    };
}
