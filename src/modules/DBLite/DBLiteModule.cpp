/*
 * Joins the library database to the rest of the program through two modules. Class attributes
 * announce the main window, the script plug-in and the import and export classes; static
 * initialisers register the form runner and dialogs before any module object exists; Initialize
 * adds what depends on a running instance. TDBLiteModule::Finalize takes back the window provider
 * and the administration dialogs. The SQL module adds its own exporters and sets the ODBC driver
 * when it starts.
 */
#include "modules/DBLite/DBLiteModule.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/GUI/Forms/Admin/DBAdminConfigForm.h"
#include "DB/GUI/Forms/BaseDBMainWindow.h"
#include "DB/GUI/Window/DBAdminDialogs.h"
#include "DB/GUI/Window/DBMainForm.h"
#include "DB/GUI/Window/DBMiniScheduler.h"
#include "DB/GUI/Window/DBPlaylistExchange.h"
#include "DB/Exchange/CarmenLibraryImporters.h"
#include "DB/Exchange/CSVLibraryExchange.h"
#include "DB/Exchange/OtherSystemsLibraryImporters.h"
#include "DB/Exchange/RadugaLibraryExporters.h"
#include "DB/GUI/Forms/Exchange/TextLibraryExporters.h"
#include "DB/SQL/SQLConnection.h"
#include "DB/DBAccessIntf.h"
#include "DB/DatabaseIntf.h"
#include "GUI/MainWindow/DatabaseWindows.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TerminationSignals.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/DBLite/DBLiteScriptPlugin.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

KV_DEFINE_CLASS(TDBLiteModule, [](TClassInfoBuilder<TDBLiteModule>& b) {
    b.Implements<IDBLiteModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DBLite")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("KestrovaDB (local mode)")));
    b.Attribute(ProvidesMainWindowAttribute(QStringLiteral("db"), ClassOf<TDBMainWindow>(), 99));
    b.Attribute(ProvidesClassAttribute(ClassOf<TDBLiteScriptPlugin>(), 0));
    // The list function is the one place to extend: a class added there is provided by the module
    // without a change here.
    for (const TClass exchangeClass : DBLiteLibraryExchangeClasses())
        b.Attribute(ProvidesClassAttribute(exchangeClass, 0));
})

namespace {

// The stand-alone GUI's window is the database window on the run mode's access.
void RunDBMainForm(IInstanceData* iInstance, IDBAccess* iAccess)
{
    // The form is declared before the signal watcher and therefore destroyed after it, so the
    // watcher's callback, which holds a reference to the form pointer, cannot outlive the form.
    const auto form = std::make_unique<TDBMainForm>(nullptr, iInstance, iAccess);
    // The end of the session closes the window without a question; its
    // settings are written when it goes.
    const TTerminationSignalWatcher terminationSignals([&form] { form->EndSession(); });
    form->show();
    QApplication::exec();
}

// These constants exist for their side effect: the comma expression makes the call during static
// initialisation and leaves true as the value.
const bool cMainFormRunnerSet = (TDBMainWindow::SetMainFormRunner(&RunDBMainForm), true);
const bool cSchedulingDialogsRegistered = (RegisterSchedulingDialogs(), true);
const bool cPlaylistTabDialogsRegistered = (RegisterPlaylistTabDialogs(), true);

// "Configuration..." of the window's Administration menu, for its station.
const bool cConfigurationDialogSet = (RegisterDBMainFormDialog(dmdConfiguration,
                                                               [](TDBMainForm& iForm) {
                                                                   return EditDBConfiguration(
                                                                       &iForm, iForm.Instance(), iForm.Context(),
                                                                       iForm.DBAccess(), iForm.CurrentStation());
                                                               }),
                                      true);

// Inside the playout every library connection has its window, on an access
// of its own, whose inserts go to the on-air playlists.
TDatabaseWindowProvider LibraryWindowProvider()
{
    TDatabaseWindowProvider provider;
    // Only a database that answers to IDBConnection gets a window, and CreateWindow relies on the
    // same interface.
    provider.OffersWindow = [](IDatabase* iDatabase) { return bool(Query<IDBConnection>(iDatabase)); };
    provider.CreateWindow = [](IDatabase* iDatabase, IInstanceData* iInstance,
                               TDatabaseWindowProvider::TInsertItems iInsertItems) -> QWidget* {
        const TRef<IDBConnection> connection = QueryForced<IDBConnection>(iDatabase);
        // Each call creates a new access, so two windows on the same connection do not share one.
        const TRef<IDBAccess> access = connection->CreateAccess(false);
        TDBMainForm* form = TDBMainForm::CreateAsSubWindow(nullptr, access.Get(), iInstance);
        // The insert function is moved into the form's handler, since the window goes on using it
        // after CreateWindow has returned. The handler drops the form argument and passes on only
        // the items.
        form->OnInsertItems = [insert = std::move(iInsertItems)](TDBMainForm*, IPlaylist* iItems) { insert(iItems); };
        return form;
    };
    return provider;
}

} // namespace

void TDBLiteModule::Initialize()
{
    TModule::Initialize();
    // Registers nothing: the calls behind these constants ran at static initialisation, and this
    // only marks them as used.
    Q_UNUSED(cMainFormRunnerSet);
    Q_UNUSED(cPlaylistTabDialogsRegistered);
    InstallLibraryExportFileDialog();
    // The provider and the administration dialogs registered here are the two things Finalize
    // withdraws, so an addition that needs undoing belongs in both methods.
    RegisterDatabaseWindowProvider(LibraryWindowProvider());
    RegisterDBAdminDialogs();
    IModuleList* modules = Instance()->GetModules();
    // Each step passes a null on to the next. An instance without a module list, without the audio
    // module or without playback routing still starts, just without the pre-listening node.
    const TRef<IBassAudioModule> audio = modules ? modules->Find<IBassAudioModule>(false) : nullptr;
    const TRef<IPlaybackAudioRouting> routing = audio ? audio->GetPlaybackRouting() : nullptr;
    if (routing)
        AddDBLiteRoutingNodes(*routing);
}

void TDBLiteModule::Finalize()
{
    // An empty provider replaces the one from Initialize, so its functions are no longer
    // registered once the module has shut down. This happens before the base class finalises, the
    // reverse of the order in Initialize.
    RegisterDatabaseWindowProvider({});
    RegisterDBAdminDialogs(false);
    TModule::Finalize();
}

void AddDBLiteRoutingNodes(IPlaybackAudioRouting& ioRouting)
{
    // Without a translation the path reads "PFL\Database Window". It changes with the language,
    // whereas the node ID is a fixed constant, which is why the deletion below goes by the ID.
    const QString path = QCoreApplication::translate("DBLite", "PFL") + QLatin1Char('\\') +
                         QCoreApplication::translate("DBLite", "Database Window");
    // A restarted module finds its node (and the node's region nodes) there.
    ioRouting.DeleteNodesByPrefix(TDBLiteModule::cRoutingNodeID);
    ioRouting.AddPlaybackNode(TDBLiteModule::cRoutingNodeID, QStringLiteral("DefaultPFL"), QString(), path, 4, ncPFL,
                              {});
}

QList<TClass> DBLiteLibraryExchangeClasses()
{
    // The constructor of the class information for TDBLiteModule goes through this list, so each
    // entry becomes one provided class.
    return {ClassOf<TCSVDBImporter>(),           ClassOf<TExactCSVDBImporter>(),
            ClassOf<TSAM4DBImporter>(),          ClassOf<TSAM4NewDBImporter>(),
            ClassOf<TCarmenDigitalDBImporter>(), ClassOf<TCarmenJinglesDBImporter>(),
            ClassOf<TGSelectorDBImporter>(),     ClassOf<TGSelectorLinkDBImporter>(),
            ClassOf<TDRS2006v3DBImporter>(),     ClassOf<TCSVDBExporter>(),
            ClassOf<TCSVNoIDsDBExporter>(),      ClassOf<TCSVZeroPadDBExporter>(),
            ClassOf<TCustomDBLibraryExporter>(), ClassOf<TPlaylistDBLibraryExporter>()};
}

QList<TClass> DBProLibraryExchangeClasses()
{
    // Kept apart from the local mode's list because only TDBProModule provides these exporters.
    return {ClassOf<TRadugaAlbumDBExporter>(), ClassOf<TShuffledRadugaAlbumDBExporter>(),
            ClassOf<TRadugaRotationDBExporter>(), ClassOf<TShuffledRadugaRotationDBExporter>()};
}

KV_DEFINE_CLASS(TDBProModule, [](TClassInfoBuilder<TDBProModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DBPro")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("KestrovaDB (SQL)")));
    for (const TClass exchangeClass : DBProLibraryExchangeClasses())
        b.Attribute(ProvidesClassAttribute(exchangeClass, 0));
})

void TDBProModule::Initialize()
{
    TModule::Initialize();
    IConfiguration* config = Instance()->GetConfig();
    // Without a configuration the name stays empty and the default below applies.
    const QString driver = config ? config->ReadString(QStringLiteral("Kestrova"), QStringLiteral("MSSQL"),
                                                       QStringLiteral("ODBCDriver"), QString())
                                  : QString();
    // Blanks around the name are dropped and a name of blanks alone counts as empty: "  MyDriver "
    // becomes "MyDriver", while "   " gives "FreeTDS".
    SetMSSQLODBCDriver(driver.trimmed().isEmpty() ? cDefaultMSSQLODBCDriver : driver.trimmed());
}
