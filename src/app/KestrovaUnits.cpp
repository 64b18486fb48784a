/*
 * Builds the ordered list of the program's start-up and shutdown steps, each a name with a
 * function to run at the start, one to run at the end, or both. Subsystem registrations stand in
 * two tables, one for enumerations and one for script bindings, and KestrovaUnits places them
 * between the first entries and the later ones. Nothing is started while the list is built; the
 * caller runs the functions. RegisterAllEnumerationTables is the short way for code that needs
 * just the enumeration tables and runs them directly.
 */
#include "KestrovaUnits.h"

#include "Actions/ActionEnumerationTables.h"
#include "Actions/BackgroundActionLists.h"
#include "Cartwall/CartwallEnumerationTables.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Instance/InstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Foundation/LocalSettings.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/SimpleCmdLineParser.h"
#include "GUI/GUIEnumerationTables.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemMetadata.h"
#include "Playlist/PlaylistEnumerationTables.h"
#include "Playout/PlayoutEnumerationTables.h"
#include "Remotes/Bindings/TCPRemoteTypesBinding.h"
#include "logging/LoggingEnumerationTables.h"
#include "modules/Airence/AirenceEnumerationTables.h"
#include "modules/Airlite/AirliteEnumerationTables.h"
#include "modules/Auron/AuronEnumerationTables.h"
#include "modules/AxelTech/AxelTechEnumerationTables.h"
#include "modules/Axia/AxiaEnumerationTables.h"
#include "modules/Axia/Bindings/AxiaInterfacesBinding.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "modules/BassAudio/Bindings/BassTypesBinding.h"
#include "modules/DHD/Bindings/DHDTypesBinding.h"
#include "modules/DHD/DHDEnumerationTables.h"
#include "modules/Airence/Bindings/AirenceBindings.h"
#include "modules/Airlite/Bindings/AirliteBindings.h"
#include "modules/DMAX/Bindings/DMAXBindings.h"
#include "modules/MambaNet/Bindings/MambaNetBindings.h"
#include "modules/DMAX/DMAXEnumerationTables.h"
#include "modules/EmberPlus/EmberPlusEnumerationTables.h"
#include "modules/Encoder/Bindings/EncoderTypesBinding.h"
#include "modules/Encoder/EncoderEnumerationTables.h"
#include "modules/Mixdown/Bindings/MixdownInterfacesBinding.h"
#include "modules/LWCP/Bindings/LWCPInterfacesBinding.h"
#include "modules/Nexus/NexusEnumerationTables.h"
#include "modules/Rodecaster/RodecasterEnumerationTables.h"
#include "modules/SAS/Bindings/SASTypesBinding.h"
#include "modules/EmberPlus/Bindings/EmberPlusBindings.h"
#include "modules/SAS/SASEnumerationTables.h"
#include "modules/Scripting/ScriptingEnumerationTables.h"
#include "modules/Sonifex/SonifexEnumerationTables.h"
#include "modules/StreamMonitor/Bindings/StreamMonitorTypesBinding.h"
#include "modules/StreamMonitor/StreamMonitorEnumerationTables.h"
#include "modules/WheatNet/Bindings/WheatstoneInterfacesBinding.h"
#include "modules/WheatNet/WheatNetEnumerationTables.h"

#include <QtDebug>

#include <chrono>

namespace {

// One row of either table below, script bindings included. A row has no function for the end, so
// its entry in the unit list gets nullptr there. Names are plain literals and the functions plain
// pointers; the QString is made only when KestrovaUnits runs. Keep the names ASCII, as they are
// read as Latin-1.
struct TEnumerationUnit
{
    const char* Name;
    void (*Register)();
};

// Each subsystem registers its own enumeration tables, after the shared ones.
const TEnumerationUnit cEnumerationUnits[] = {
    {"PlaylistEnumerationTables", RegisterPlaylistEnumerationTables},
    {"BassAudioEnumerationTables", RegisterBassAudioEnumerationTables},
    {"ActionEnumerationTables", RegisterActionEnumerationTables},
    {"PlayoutEnumerationTables", RegisterPlayoutEnumerationTables},
    {"CartwallEnumerationTables", RegisterCartwallEnumerationTables},
    {"LoggingEnumerationTables", RegisterLoggingEnumerationTables},
    {"DatabaseEnumerationTables", RegisterDatabaseEnumerationTables},
    {"EncoderEnumerationTables", RegisterEncoderEnumerationTables},
    {"ScriptingEnumerationTables", RegisterScriptingEnumerationTables},
    {"StreamMonitorEnumerationTables", RegisterStreamMonitorEnumerationTables},
    {"GUIEnumerationTables", RegisterGUIEnumerationTables},
    {"DHDEnumerationTables", RegisterDHDEnumerationTables},
    {"AxelTechEnumerationTables", RegisterAxelTechEnumerationTables},
    {"RodecasterEnumerationTables", RegisterRodecasterEnumerationTables},
    {"SASEnumerationTables", RegisterSASEnumerationTables},
    {"SonifexEnumerationTables", RegisterSonifexEnumerationTables},
    {"WheatNetEnumerationTables", RegisterWheatNetEnumerationTables},
    {"EmberPlusEnumerationTables", RegisterEmberPlusEnumerationTables},
    {"DMAXEnumerationTables", RegisterDMAXEnumerationTables},
    {"NexusEnumerationTables", RegisterNexusEnumerationTables},
    {"AirenceEnumerationTables", RegisterAirenceEnumerationTables},
    {"AirliteEnumerationTables", RegisterAirliteEnumerationTables},
    {"AuronEnumerationTables", RegisterAuronEnumerationTables},
    {"AxiaEnumerationTables", RegisterAxiaEnumerationTables},
};

// The script binding units of the modules, which live in libraries of their
// own above the interpreter (the core units register with the interpreter).
const TEnumerationUnit cScriptBindingUnits[] = {
    {"BassAudioScriptBindings", RegisterBassAudioScriptBindings},
    {"EncoderScriptBindings", RegisterEncoderScriptBindings},
    {"StreamMonitorScriptBindings", RegisterStreamMonitorScriptBindings},
    {"MixdownScriptBindings", RegisterMixdownScriptBindings},
    {"TCPRemoteScriptBindings", RegisterTCPRemoteScriptBindings},
    {"AxiaScriptBindings", RegisterAxiaScriptBindings},
    {"WheatNetScriptBindings", RegisterWheatNetScriptBindings},
    {"LWCPScriptBindings", RegisterLWCPScriptBindings},
    {"SASScriptBindings", RegisterSASScriptBindings},
    {"DHDScriptBindings", RegisterDHDScriptBindings},
    {"DMAXScriptBindings", RegisterDMAXScriptBindings},
    {"AirenceScriptBindings", RegisterAirenceScriptBindings},
    {"AirliteScriptBindings", RegisterAirliteScriptBindings},
    {"MambaNetScriptBindings", RegisterMambaNetScriptBindings},
    {"EmberPlusScriptBindings", RegisterEmberPlusScriptBindings},
};

} // namespace

// Follows the same order as the unit list: the shared tables, then each subsystem's. It covers
// cEnumerationUnits only; the script bindings and the instance and playlist item enumerations are
// separate entries of KestrovaUnits and are not registered here.
void RegisterAllEnumerationTables()
{
    BuildEnumerationTables();
    for (const TEnumerationUnit& unit : cEnumerationUnits)
        unit.Register();
}

// Either function of an entry may be nullptr, so whoever runs the list must test for it. The entry
// for the command line keeps its own copy of iArguments, because it runs after this function has
// returned, when the caller's list may be gone.
std::vector<TUnitEntry> KestrovaUnits(const QStringList& iArguments)
{
    // Order matters where one unit uses another's result: the version and
    // machine names before the local settings, the local settings before
    // everything after them, the dispatch threads before any program object.
    std::vector<TUnitEntry> units = {
        {QStringLiteral("ProgramIdentity"), InitializeProgramIdentity, nullptr},
        {QStringLiteral("LocalSettings"), InitializeLocalSettings, FinalizeLocalSettings},
        {QStringLiteral("EnumerationTables"), BuildEnumerationTables, nullptr},
    };
    // The position in the list comes from the order of these steps, not from a number. With the
    // tables as they stand, the three entries above take places 0 to 2, the 24 enumeration units 3
    // to 26, the 15 script binding units 27 to 41 and the seven later ones 42 to 48, 49 in all. A
    // new row in a table needs no change here, but moves everything behind it.
    for (const TEnumerationUnit& unit : cEnumerationUnits)
        units.push_back({QString::fromLatin1(unit.Name), unit.Register, nullptr});
    // The bindings come after all rows of cEnumerationUnits, so a binding may rely on those
    // tables, but not on the enumerations registered by the later entries.
    for (const TEnumerationUnit& unit : cScriptBindingUnits)
        units.push_back({QString::fromLatin1(unit.Name), unit.Register, nullptr});
    // Entries with a function for the end depend on their place too. BackgroundActionLists stands
    // behind SharedMessageDispatchers, so its wait comes before the dispatch threads stop only if
    // the list is finalized from the last entry to the first. It has nothing to do at the start
    // and is listed just for that wait.
    const std::vector<TUnitEntry> later = {
        {QStringLiteral("InstanceEnumerations"), RegisterInstanceEnumerations, nullptr},
        {QStringLiteral("PlaylistItemEnumerations"), RegisterPlaylistItemEnumerations, nullptr},
        {QStringLiteral("PlaylistItemMetadataEnumerations"), RegisterPlaylistItemMetadataEnumerations, nullptr},
        {QStringLiteral("SharedMessageDispatchers"), InitializeSharedMessageDispatchers,
         FinalizeSharedMessageDispatchers},
        // Action lists still running in the background end before the
        // dispatch threads they post to; one that takes longer is left.
        {QStringLiteral("BackgroundActionLists"), nullptr,
         [] {
             // The wait is bounded, so a list that hangs cannot hold up the program's end for
             // longer than ten seconds. When the time runs out, a warning is logged and the
             // shutdown goes on with that list still running.
             if (!WaitForBackgroundActionLists(std::chrono::seconds(10)))
                 qWarning("Action lists still running at the program's end");
         }},
        // The TLS library loads off the GUI thread; at the end, background
        // HTTP calls stop before the program's statics go.
        {QStringLiteral("HTTPClient"), WarmUpOpenSSLAsync, FinalizeHTTPClient},
        {QStringLiteral("CmdLineParser"), [iArguments] { InitializeCmdLineParser(iArguments); },
         FinalizeCmdLineParser},
    };
    // Appended as one block, which keeps the order written above: the remaining enumerations, the
    // dispatch threads, then what uses them.
    units.insert(units.end(), later.begin(), later.end());
    return units;
}
