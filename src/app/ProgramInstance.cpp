/*
 * Takes the program from its command line to its exit code. RunProgram settles the root folder and
 * language, fills the table of service factories, registers the module classes, and then picks a
 * main window class from the attributes those modules carry. The window is created on the root
 * folder and brings the instance with it; crash reporting is set up from that instance, and Run
 * does the actual work. The order is binding: factories and modules must be in place before the
 * window is created, and background work is stopped before the window goes. The report builders
 * supply text for the crash report and accept a null instance.
 */
#include "ProgramInstance.h"

#include "Actions/ActionCommandController.h"
#include "Actions/ActionList.h"
#include "Actions/EventList.h"
#include "Actions/EventListItem.h"
#include "Cartwall/CartPlayerControl.h"
#include "Cartwall/CartwallModule.h"
#include "Cartwall/Forms/CartwallFormsModule.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/ModuleRegistry.h"
#include "CoreModule.h"
#include "CrashHandler.h"
#include "DB/GUI/Forms/DBFormsModule.h"
#include "Foundation/Exceptions.h"
#include "Foundation/LocalSettings.h"
#include "Foundation/PathTools.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/SimpleCmdLineParser.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/Config/ConfigProgram/MigrateConfigForm.h"
#include "GUI/Core/CoreGUIModule.h"
#include "GUI/ScreenObjects/Forms/ScreenObjectsFormsModule.h"
#ifdef KESTROVA_WEB_BROWSER
#include "GUI/ScreenObjects/Web/ScreenObjectsWebModule.h"
#endif
#include "Playlist/Importers/PlaylistImportProModule.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/Playlists/RecycleBinPlaylist.h"
#include "Playout/Forms/PlayoutFormsModule.h"
#include "Playout/Forms/ItemEditing/ItemEditingModule.h"
#include "Playout/PlayoutModule.h"
#include "PlayoutWindow.h"
#include "Remotes/Bindings/TCPRemoteBindingsModule.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/Devices/DeviceRemoteModule.h"
#include "Remotes/Forms/RemotesFormsModule.h"
#include "Remotes/Network/NetworkSyncModule.h"
#include "Remotes/Network/TCPRemoteModule.h"
#include "Remotes/REST/RESTModule.h"
#include "Remotes/REST/StreamDeckRemote.h"
#include "Remotes/Serial/SerialPortManager.h"
#include "StartupProcedure.h"
#include "logging/Forms/LoggingFormsModule.h"
#include "GUI/Config/Pages/ConfigPagesModule.h"
#include "logging/Logger.h"
#include "logging/ObserveAdapter.h"
#include "logging/SystemLog.h"
#include "logging/SystemLogIntf.h"
#include "modules/AxelTech/AxelTechModule.h"
#include "modules/AxelTech/Forms/AxelTechFormsModule.h"
#include "modules/Axia/AxiaModule.h"
#include "modules/Axia/Forms/AxiaFormsModule.h"
#include "modules/BassAudio/Analysis/BassPeakAnalyzer.h"
#include "modules/BassAudio/BassAudioConstructors.h"
#include "modules/BassAudio/BassAudioModule.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Bindings/BassAudioBindingsModule.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/Forms/BassAudioFormsModule.h"
#include "modules/BassAudio/Mixers/BassVirtualMixer.h"
#include "modules/BassAudio/Mixers/MatrixMixerModule.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/Routing/ItemTypeRoutingModule.h"
#include "modules/DBAdvertising/Bindings/DBAdvertisingBindingsModule.h"
#include "modules/DBAdvertising/DBAdvertisingModule.h"
#include "modules/DBClient/DBClientModule.h"
#include "modules/DBLite/DBLiteModule.h"
#include "modules/MiscDatabases/MiscDatabasesModule.h"
#include "modules/MiscDatabases/Forms/MiscDatabasesFormsModule.h"
#include "modules/DBReports/DBReportsModule.h"
#include "modules/DBReports/Forms/DBReportsWindowEntries.h"
#include "modules/DBAdvertising/Forms/DBAdvertisingWindowEntries.h"
#include "modules/DBServer/DBServerModule.h"
#include "modules/DBClient/Forms/DBClientFormsModule.h"
#include "modules/DBServer/Forms/DBServerFormsModule.h"
#include "modules/DBImporter/DBImporterModule.h"
#include "modules/DBImporter/Forms/DBImporterFormsModule.h"
#include "modules/DHD/Bindings/DHDBindingsModule.h"
#include "modules/DHD/DHDActionsModule.h"
#include "modules/DHD/Forms/DHDFormsModule.h"
#include "modules/DHD/DHDModule.h"
#include "modules/Auron/AuronModule.h"
#include "modules/Auron/Forms/AuronFormsModule.h"
#include "modules/EmberPlus/EmberPlusModule.h"
#include "modules/Nexus/Bindings/NexusBindingsModule.h"
#include "modules/EmberPlus/Bindings/EmberPlusBindingsModule.h"
#include "modules/EmberPlus/Forms/EmberPlusFormsModule.h"
#include "modules/Nexus/NexusCoreModule.h"
#include "modules/Nexus/NexusDatabaseModule.h"
#include "modules/Nexus/Forms/NexusFormsModule.h"
#include "modules/Nexus/NexusSyncModule.h"
#include "modules/SAS/Bindings/SASBindingsModule.h"
#include "modules/SAS/Forms/SASFormsModule.h"
#include "modules/SAS/SASModule.h"
#include "modules/AEQ/AEQModule.h"
#include "modules/Airence/AirenceModule.h"
#include "modules/Airence/Bindings/AirenceBindings.h"
#include "modules/Airlite/Bindings/AirliteBindings.h"
#include "modules/MambaNet/Bindings/MambaNetBindings.h"
#include "modules/Airlab/AirlabModule.h"
#include "modules/Airlite/AirliteModule.h"
#include "modules/MambaNet/MambaNetModule.h"
#include "modules/DMAX/Bindings/DMAXBindings.h"
#include "modules/DMAX/DMAXModule.h"
#include "modules/Rodecaster/RodecasterModule.h"
#include "modules/Sonifex/SonifexModule.h"
#include "modules/Encoder/Recorders/AircheckRecorderModule.h"
#include "modules/Encoder/Bindings/EncoderBindingsModule.h"
#include "modules/Encoder/YbridModule.h"
#include "modules/Encoder/EncoderModule.h"
#include "modules/Encoder/Recorders/FileRecorderModule.h"
#include "modules/ExternalDSP/ExternalDSPModule.h"
#include "modules/LWCP/Forms/LWCPFormsModule.h"
#include "modules/LWCP/LWCPModule.h"
#include "modules/LayoutSkin/LayoutSkinModule.h"
#include "modules/Mixdown/Bindings/MixdownBindingsModule.h"
#include "modules/Mixdown/MixdownModule.h"
#include "modules/VoiceTracking/VTModule.h"
#include "modules/Scripting/ScriptingModule.h"
#include "modules/SilenceDetector/SilenceDetectorModule.h"
#include "modules/StreamMonitor/Bindings/StreamMonitorBindingsModule.h"
#include "modules/StreamMonitor/Forms/StreamMonitorFormsModule.h"
#include "modules/StreamMonitor/StreamMonitorModule.h"
#include "modules/WheatNet/Forms/WheatstoneFormsModule.h"
#include "modules/WheatNet/WheatstoneModule.h"
#include "modules/WindowsMidi/Bindings/MidiScriptPlugin.h"
#include "modules/WindowsMidi/WindowsMidiModule.h"
#include "scripting/KestrovaScript.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QThread>
#include <QTranslator>
#include <QStandardPaths>
#include <QTextStream>

// The builder is left empty, so this class announces no mode and SelectMainWindowClass does not
// find it by attribute. RunProgram names it directly as the fallback.
KV_DEFINE_CLASS(TVersionMainWindow, [](TClassInfoBuilder<TVersionMainWindow>&) {})

QString ChooseRootFolder(const QString& iCommandLineFolder, const QString& iLocalSettingFolder,
                         const QString& iUserDataFolder)
{
    // The order of this list is the precedence. With an empty command line folder and a setting of
    // "/data/a", the loop skips the first and returns "/data/a"; with both empty, the user data
    // folder is returned, without a test of its own.
    for (const QString& folder : {iCommandLineFolder, iLocalSettingFolder}) {
        if (!folder.isEmpty())
            return folder;
    }
    return iUserDataFolder;
}

// Gathers the three candidates and leaves the choice to ChooseRootFolder. All of them are read
// each time, even when the command line already decides.
QString ResolveRootFolder()
{
    return ChooseRootFolder(
        CmdLineParser().GetFlagValue(QStringLiteral("rootfolder"), QStringLiteral("rootfolder")),
        GetLocalSetting(QStringLiteral("RootFolder")),
        GetSpecialFolder(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kestrova"));
}

void CreateRootFolder(const QString& iRootFolder)
{
    // mkpath creates missing parents too and also succeeds when the folder already exists, so
    // later starts pass through here unchanged. A failure throws, because nothing after this can
    // work without the folder.
    if (!QDir().mkpath(iRootFolder))
        throw EMessage(QStringLiteral("Fatal: Unable to create root folder %1").arg(iRootFolder));
    const QString configFolder = IncludeTrailingPathDelimiterOrEmpty(iRootFolder) + QStringLiteral("config");
    // Made separately so that the message names the folder that actually failed.
    if (!QDir().mkpath(configFolder))
        throw EMessage(QStringLiteral("Fatal: Unable to create config folder %1").arg(configFolder));
}

// Stores functions and creates none of the objects itself; each factory builds its object when it
// is called. Must run before the main window is created, because the instance comes into being
// with it. The lambdas capture nothing, so they stay valid after this function returns.
void FillProgramInstanceServices()
{
    // Has to be a reference: the entries must land in the shared table, and a copy would be
    // dropped at the end of this function.
    TInstanceServices& services = ProgramInstanceServices();
    // The log's factory takes its settings as an argument besides the instance, so they are
    // decided by the caller and not here.
    services.SystemLog = [](IInstanceData* iInstance, const TSystemLogConfig& iConfig) -> TRef<ISystemLog> {
        return MakeInstanceObject<TSystemLog>(iInstance, iConfig);
    };
    services.ObserveAdapter = [](IInstanceData* iInstance) -> TRef<IObserveAdapter> {
        return MakeInstanceObject<TObserveAdapter>(iInstance);
    };
    services.Logger = [](IInstanceData* iInstance) -> TRef<ILogger> { return MakeInstanceObject<TLogger>(iInstance); };
    services.FactoryConstructors.LoggingTicketList = [](IInstanceData* iInstance) -> TRef<ILoggingTicketList> {
        return MakeInstanceObject<TLoggingTicketList>(iInstance);
    };
    // The bin holds items other playlists let go of: it does not own them.
    services.RecycleBin = [](IInstanceData* iInstance) -> TRef<IRecycleBinPlaylist> {
        return MakeInstanceObject<TRecycleBinPlaylist>(iInstance, false);
    };
    services.RemoteController = [](IInstanceData* iInstance) -> TRef<IRemoteController> {
        return MakeInstanceObject<TRemoteController>(iInstance);
    };
    services.SerialPortManager = [](IInstanceData* iInstance) -> TRef<ISerialPortManager> {
        return MakeInstanceObject<TSerialPortManager>(iInstance);
    };
    services.ActionCommandController = [](IInstanceData* iInstance) -> TRef<IActionCommandController> {
        return MakeInstanceObject<TAtionCommandController>(iInstance);
    };
    services.FactoryConstructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
        return MakeInstanceObject<TActionList>(iInstance);
    };
    services.FactoryConstructors.EventList = [](IInstanceData* iInstance) -> TRef<IEventList> {
        return MakeInstanceObject<TEventList>(iInstance);
    };
    services.FactoryConstructors.EventListItem = [](IInstanceData* iInstance) -> TRef<IEventListItem> {
        return MakeInstanceObject<TEventListItem>(iInstance);
    };
    // These helpers receive the same constructor table that the lambdas write to, so a constructor
    // set in two places would end up as the later one.
    AddPlaylistItemConstructors(services.FactoryConstructors);
    AddPlaylistConstructors(services.FactoryConstructors);
    AddPeakAnalyzerConstructors(services.FactoryConstructors);
    AddBassAudioConstructors(services.FactoryConstructors);
    // A player's sink is the virtual mixer of its routing node.
    services.FactoryConstructors.VirtualMixer = [](IInstanceData* iInstance,
                                                   const QString& iRoutingID) -> TRef<IPlaybackSink> {
        // The routing and the region count are read when a mixer is requested, not when the table
        // is filled. The audio module must exist by then, as its pointer is used without a test.
        return MakeInstanceObject<TBassVirtualMixer>(iInstance, GetBassAudioModule(iInstance)->GetPlaybackRouting(),
                                                     iInstance->GetActiveRegionCount(), iRoutingID);
    };
}

// Hands over classes only; no module object is made here. Must run before SelectMainWindowClass,
// which searches these classes for main windows, and before the window is created.
void RegisterProgramModules()
{
    // The order of creation, initialisation and finalisation.
    ModuleRegistry().RegisterModule(ClassOf<TCoreModule>());
    ModuleRegistry().RegisterModule(ClassOf<TItemTypeRoutingModule>());
    ModuleRegistry().RegisterModule(ClassOf<TBassAudioModule>());
    // Here and below, a Forms or Bindings module stands after the module it is named for, so that
    // the base module is created and initialised first. Keep that order when adding a pair.
    ModuleRegistry().RegisterModule(ClassOf<TBassAudioFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TBassAudioBindingsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TExternalDSPModule>());
    ModuleRegistry().RegisterModule(ClassOf<TSilenceDetectorModule>());
    ModuleRegistry().RegisterModule(ClassOf<TMixdownModule>());
    ModuleRegistry().RegisterModule(ClassOf<TMixdownBindingsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TEncoderModule>());
    ModuleRegistry().RegisterModule(ClassOf<TEncoderBindingsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TWindowsMidiModule>());
    ModuleRegistry().RegisterModule(ClassOf<TWindowsMidiBindingsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TLayoutSkinModule>());
    ModuleRegistry().RegisterModule(ClassOf<TCoreGUIModule>());
    ModuleRegistry().RegisterModule(ClassOf<TScreenObjectsFormsModule>());
#ifdef KESTROVA_WEB_BROWSER
    // Uses the same condition as the include of its header at the top; the two must change
    // together, or the class name is unknown in builds without the browser.
    ModuleRegistry().RegisterModule(ClassOf<TScreenObjectsWebModule>());
#endif
    ModuleRegistry().RegisterModule(ClassOf<TAircheckRecorderModule>());
    ModuleRegistry().RegisterModule(ClassOf<TFileRecorderModule>());
    ModuleRegistry().RegisterModule(ClassOf<TFileRecorderActionsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TScriptingModule>());
    ModuleRegistry().RegisterModule(ClassOf<TPlayoutModule>());
    ModuleRegistry().RegisterModule(ClassOf<TPlayoutFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TItemEditingModule>());
    ModuleRegistry().RegisterModule(ClassOf<TVTModule>());
    ModuleRegistry().RegisterModule(ClassOf<TVTCartwallModule>());
    ModuleRegistry().RegisterModule(ClassOf<TLoggingFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TConfigPagesModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDHDModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDHDActionsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDHDBindingsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDHDFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TEmberPlusModule>());
    ModuleRegistry().RegisterModule(ClassOf<TEmberPlusProviderModule>());
    ModuleRegistry().RegisterModule(ClassOf<TEmberPlusFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TEmberPlusBindingsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TAuronModule>());
    ModuleRegistry().RegisterModule(ClassOf<TAuronFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TSASModule>());
    ModuleRegistry().RegisterModule(ClassOf<TSASFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TSASBindingsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDMAXModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDMAXBindingsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TRESTModule>());
    ModuleRegistry().RegisterModule(ClassOf<TRESTActionsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDBLiteModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDBProModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDBClientModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDBClientFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDBServerModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDBServerFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDBImporterModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDBImporterFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDBFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TMiscDatabasesModule>());
    ModuleRegistry().RegisterModule(ClassOf<TMiscDatabasesFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDBAdvertisingModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDBAdvertisingBindingsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TDBReportsModule>());
    // These two calls add window entries instead of a module class, so they have no place of their
    // own in the order of module creation.
    RegisterDBAdvertisingWindowEntries();
    RegisterDBReportsWindowEntries();
    ModuleRegistry().RegisterModule(ClassOf<TNexusCoreModule>());
    ModuleRegistry().RegisterModule(ClassOf<TNexusSyncModule>());
    ModuleRegistry().RegisterModule(ClassOf<TNexusDatabaseModule>());
    ModuleRegistry().RegisterModule(ClassOf<TNexusFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TNexusBindingsModule>());
    // After the voice-tracking cartwall's module, before the consoles.
    ModuleRegistry().RegisterModule(ClassOf<TCartwallModule>());
    ModuleRegistry().RegisterModule(ClassOf<TCartwallFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TAxiaModule>());
    ModuleRegistry().RegisterModule(ClassOf<TAxiaFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TWheatstoneModule>());
    ModuleRegistry().RegisterModule(ClassOf<TWheatstoneFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TAEQModule>());
    ModuleRegistry().RegisterModule(ClassOf<TAirenceModule>());
    ModuleRegistry().RegisterModule(ClassOf<TAirenceBindingsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TAirlabModule>());
    ModuleRegistry().RegisterModule(ClassOf<TAirliteModule>());
    ModuleRegistry().RegisterModule(ClassOf<TAirliteBindingsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TMambaNetModule>());
    ModuleRegistry().RegisterModule(ClassOf<TMambaNetBindingsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TRodecasterModule>());
    ModuleRegistry().RegisterModule(ClassOf<TSonifexModule>());
    ModuleRegistry().RegisterModule(ClassOf<TPlaylistImportProModule>());
    ModuleRegistry().RegisterModule(ClassOf<TStreamMonitorModule>());
    ModuleRegistry().RegisterModule(ClassOf<TStreamMonitorBindingsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TStreamMonitorFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TTCPRemoteModule>());
    ModuleRegistry().RegisterModule(ClassOf<TTCPRemoteBindingsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TLWCPModule>());
    ModuleRegistry().RegisterModule(ClassOf<TLWCPFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TStreamDeckModule>());
    ModuleRegistry().RegisterModule(ClassOf<TArtNetModule>());
    ModuleRegistry().RegisterModule(ClassOf<TMatrixMixerModule>());
    ModuleRegistry().RegisterModule(ClassOf<TNetworkSyncModule>());
    ModuleRegistry().RegisterModule(ClassOf<TAxelTechModule>());
    ModuleRegistry().RegisterModule(ClassOf<TAxelTechFormsModule>());
    ModuleRegistry().RegisterModule(ClassOf<TYbridModule>());
    // The hot keys, joysticks and boards, which the list above does not name.
    ModuleRegistry().RegisterModule(ClassOf<TDeviceRemoteModule>());
    ModuleRegistry().RegisterModule(ClassOf<TRemotesFormsModule>());
}

// Prints the version and returns at once, without starting an event loop. The parameters are left
// unnamed because they are not used.
void TVersionMainWindow::Run(const IStrings*)
{
    QTextStream(stdout) << "Kestrova " << GetProgramVersion().ToString(true, true) << Qt::endl;
}

// Finds the window class among the attributes of the registered modules. With a mode, the first
// attribute whose ID equals it wins; without one, the highest priority wins. Returns null if
// nothing fits, and the caller decides what that means.
TClass SelectMainWindowClass(const QString& iMode)
{
    TClass result = nullptr;
    // Starts below the lowest priority that can be chosen, so that a priority of 0 can still win.
    // With priorities 0, 5 and 5 in this order, the first is taken, the second replaces it, and
    // the third does not because 5 is not greater than 5.
    qint32 priority = -1;
    for (const TClass moduleClass : ModuleRegistry().Classes()) {
        // A module class can carry several of these attributes, one for each mode it offers, so
        // each of them is looked at.
        for (const ProvidesMainWindowAttribute* provided : moduleClass->Attributes<ProvidesMainWindowAttribute>()) {
            if (!iMode.isEmpty()) {
                // Compared exactly, including upper and lower case. The priority plays no part
                // here, so a window with a negative priority can still be reached by naming its
                // mode.
                if (provided->ID() == iMode)
                    return provided->WindowClassType();
                // When a mode was given, the priority test must not be reached; otherwise an
                // unknown mode would silently start the default window instead of returning null.
                continue;
            }
            // The first of equal priorities stays; negative ones are never chosen.
            if (provided->Priority() >= 0 && provided->Priority() > priority) {
                result = provided->WindowClassType();
                priority = provided->Priority();
            }
        }
    }
    // Null means either that the named mode is unknown or that no window has a priority of 0 or
    // more.
    return result;
}

namespace {

// Falls back to the default when there is no instance or no configuration as well as when the key
// is missing, so callers need no tests of their own.
QString ReadOptionString(IInstanceData* iInstance, const QString& iKey, const QString& iDefault)
{
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    return config ? config->ReadString(QStringLiteral("Kestrova"), QStringLiteral("Options"), iKey, iDefault) : iDefault;
}

// The crash reporter's settings of the instance; the handler and the watchdog.
void ConfigureCrashReporting(IInstanceData* iInstance, std::unique_ptr<TFreezeWatchdog>& oWatchdog)
{
    // The configuration may be null, in which case the defaults hold: reports on and a timeout of
    // 60. The instance itself must not be null, as it is used directly.
    IConfiguration* config = iInstance->GetConfig();
    // The default name is appended directly, so it relies on GetRootFolder ending in a separator:
    // "/data/a/" gives "/data/a/bugreport.txt".
    const QString file = ReadOptionString(iInstance, QStringLiteral("BugReportFile"),
                                          iInstance->GetRootFolder() + QStringLiteral("bugreport.txt"));
    const bool autoSave =
        !config || config->ReadOnOff(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("AutoSaveBugReport"), true);
    int freezeTimeout =
        config ? config->ReadInteger(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("FreezeTimeout"), 60) : 60;
    // Tested before the switch for reports, so a negative timeout stops the start with an
    // exception even when reports are off. Zero passes.
    if (freezeTimeout < 0)
        throw EArgumentOutOfRangeException(QStringLiteral("Range check error"));
    // With reports off, neither the crash handler nor the watchdog is set up, since both write to
    // the same file.
    if (!autoSave)
        return;
    // Header and sections are put together now, while the program is healthy, and handed over as
    // finished UTF-8 bytes, because little can be relied on during a crash. They therefore show
    // the state at start-up, not at the time of the crash.
    const QByteArray header = (QStringLiteral("ProgramVersion: v") + GetProgramVersion().ToString(true, true) +
                               QStringLiteral("\nRoot folder: ") + iInstance->GetRootFolder() + u'\n')
                                  .toUtf8();
    const QByteArray sections = (QStringLiteral("\n[audio]\n") + BuildAudioDeviceReport(iInstance) +
                                 QStringLiteral("\n[filemanager]\n") + BuildFileManagerReport(iInstance) + u'\n')
                                    .toUtf8();
    // A report file that cannot be opened is no reason to stop the program: it is logged if there
    // is a log, and the run goes on without handler or watchdog.
    if (!InstallCrashHandler(file, header, sections)) {
        if (ISystemLog* log = iInstance->GetSystemLog())
            log->Log(lcWarning, QStringLiteral("Cannot open the bug report file %1").arg(file));
        return;
    }
    // The watchdog needs the event loop of a window; headless runs have none to freeze.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        oWatchdog = std::make_unique<TFreezeWatchdog>(file, freezeTimeout);
}

} // namespace

// Builds the audio part of the crash report as plain text. The headings are written even when
// there is no instance or no audio module; only the device details then stay empty.
QString BuildAudioDeviceReport(IInstanceData* iInstance)
{
    QString report;
    // Called without an argument it adds an empty line. The text is captured by reference, so each
    // call appends to the same report, with a carriage return and line feed whatever the platform.
    const auto line = [&report](const QString& iText = QString()) { report += iText + QStringLiteral("\r\n"); };
    // Each of these two lookups passes an empty reference on instead of failing, so the code below
    // has to test only the device.
    const TRef<IBassAudioModule> audio = iInstance ? GetBassAudioModule(iInstance) : TRef<IBassAudioModule>();
    const TRef<IPlaybackDevice> noAudio = audio ? audio->GetNoPlaybackDevice() : TRef<IPlaybackDevice>();
    line(QStringLiteral("Playback Assignment:"));
    line();
    line(QStringLiteral("default=") + (noAudio ? noAudio->GetDisplayName() : QString()));
    line();
    line();
    line(QStringLiteral("Playback Devices:"));
    line();
    // Both values go into one arg call, which replaces the markers in a single pass. With two
    // chained calls, a device name that contains "%2" would have the summary put into it.
    if (noAudio)
        line(QStringLiteral("%1: %2").arg(noAudio->GetDisplayName(), noAudio->GetSummary()));
    line();
    line();
    line(QStringLiteral("Record Assignment:"));
    line();
    line(QStringLiteral("default="));
    line();
    line();
    line(QStringLiteral("Record Devices:"));
    line();
    return report;
}

QString BuildFileManagerReport(IInstanceData* iInstance)
{
    // Without an instance the result is an empty string, which leaves the heading in the crash
    // report with nothing under it.
    return iInstance ? QStringLiteral("Root folder: %1\r\n").arg(iInstance->GetRootFolder()) : QString();
}

// The program's whole run, from the command line to the exit code. The application object must
// already exist, since its arguments and folder are read here. Its kind decides much of the
// behaviour: only under a QApplication are there message boxes, the migration offer and the on-air
// window.
int RunProgram()
{
    // Translation: the catalogue of the interface language, from "LocaleFolder".
    static QTranslator translator;
    // Read before the root folder is known: it comes from the local settings, not from the
    // configuration inside the root.
    const QString localeFolder = GetLocalSettingPath(QStringLiteral("LocaleFolder"));
    // "-mode" overrides the "RunMode" setting.
    const TStartupOptions options =
        ParseCommandLine(QCoreApplication::arguments().mid(1), GetLocalSetting(QStringLiteral("RunMode")));
    // The test also keeps a negative number out of the cast below, where it would turn into an
    // enormous unsigned wait. The pause comes before the root folder is chosen or touched.
    if (options.SleepSeconds > 0)
        QThread::msleep(static_cast<unsigned long>(SleepMilliseconds(options.SleepSeconds)));
    const QString rootFolder = StartupRootFolder(
        options.RootFolder, GetLocalSettingPath(QStringLiteral("RootFolder")), QCoreApplication::applicationDirPath(),
        GetSpecialFolder(QStandardPaths::GenericDataLocation), GetProgramVersion().Major);
    // Throws if the folder cannot be made, which ends the start before a module is registered or a
    // window exists. The locale file and the migration check below both work on this folder.
    CreateRootFolder(rootFolder);
    // The locale stored in the root folder is read here, so the root must be settled first; the
    // local setting is passed along as the second source.
    const QString locale =
        StartupLocale(ReadGUIIniLocale(rootFolder), GetLocalSetting(QStringLiteral("Locale")));
    // The application keeps only a pointer to the translator and does not own it, which is why the
    // object is static. If no catalogue loads, nothing is installed and the texts appear as
    // written in the source.
    if (LoadTranslation(translator, localeFolder, locale))
        QCoreApplication::installTranslator(&translator);
    // Qt's generic data location, used for the root folder above, does not contain the application
    // name, so setting the name only now does not move the root.
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
    // Both tables must be complete before a window class is selected and the window created below.
    FillProgramInstanceServices();
    RegisterProgramModules();
    // A new version's empty root offers the configuration of an older one.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        CheckConfigMigration(rootFolder, false);
    const QString& mode = options.RunMode;
    // An empty mode asks for the window with the highest priority; any other text has to match a
    // mode exactly.
    TClass windowClass = SelectMainWindowClass(mode);
    // A mode that was asked for but not found is an error and is not replaced by a default. The
    // message always goes to the error stream, and also to a box if widgets are available. Nothing
    // has been created yet, so returning is enough.
    if (!windowClass && !mode.isEmpty()) {
        const QString message = QStringLiteral("Mode \"%1\" is not available in this version or edition.").arg(mode);
        QTextStream(stderr) << message << Qt::endl;
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QMessageBox::critical(nullptr, QStringLiteral("Kestrova"), message);
        return 1;
    }
    // Reached only with an empty mode, as a named one has returned above. With no window to
    // choose, the program prints its version and ends.
    if (!windowClass)
        windowClass = ClassOf<TVersionMainWindow>();
    // The on-air window where there is a display; the headless playout elsewhere.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        InstallPlayoutWindow();
    // By now the factories, the modules, any migrated configuration and the playout form factories
    // are in place, all of which have to come before the window and its instance. The window lives
    // until this function returns.
    const std::unique_ptr<TBaseMainWindow> window =
        TBaseMainWindow::Create(windowClass, rootFolder, mode, options.IconText, options.InstanceName);
    // Declared after the window, so that if Run throws, the watchdog is destroyed before the
    // window and its instance.
    std::unique_ptr<TFreezeWatchdog> watchdog;
    // Can only happen here, since the settings and the report texts come from the instance that
    // the window holds.
    ConfigureCrashReporting(window->Instance(), watchdog);
    // Held in a local reference, so the parameters stay alive for the whole of Run, which receives
    // only a plain pointer.
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>(options.Arguments);
    // The work of the program happens inside this call; everything after it is taking down.
    window->Run(parameters.Get());
    // Stopped first, because the event loop is no longer served from here on, and the waiting
    // below could be taken for a freeze. Does nothing if no watchdog was made.
    watchdog.reset();
    // Also reached when no handler was installed, for instance with reports switched off.
    UninstallCrashHandler();
    // Scripts still running on their threads end at their next step.
    TKestrovaScript::StopAllScripts();
    // Cart loads still running hold the instance's objects: let them end
    // before the instance goes.
    WaitForCartLoads(5000);
    // The exit code is read before the locals are destroyed, so the window is still there to give
    // it. The window then goes as the function returns, after the scripts and cart loads have been
    // dealt with.
    return window->ExitCode();
}
