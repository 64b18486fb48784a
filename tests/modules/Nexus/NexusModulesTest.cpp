/*
 * Checks that the Nexus modules make their classes available by ID and that settings survive being
 * written and read. The first test stores two connections in a configuration, lets the modules
 * provide their classes, initializes the core module and then looks at its connections and at what
 * the factory can create. The configuration must be set and filled before the core module is
 * initialized. The second test copies a database's settings through its configuration.
 */
#include "modules/Nexus/NexusCoreModule.h"
#include "modules/Nexus/NexusDatabaseModule.h"
#include "modules/Nexus/NexusSyncModule.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "DB/DBLibraryExporterIntf.h"
#include "DB/DatabaseIntf.h"
#include "modules/Nexus/NexusDatabase.h"
#include "modules/Nexus/NexusExtPlaylistImporter.h"
#include "modules/Nexus/NexusTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(NexusModules, ProvideTheirClassesAndReadTheConnections)
{
    TNexusTestEnvironment environment;
    // Declared before the configuration that uses it, and removed with its contents at the end of
    // the test.
    QTemporaryDir folder;
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(folder.path());
    environment.Instance().SetConfig(config.Get());
    {
        // Lives in a scope of its own and is gone before the core module starts, so the
        // connections found later can only come from the configuration.
        const TRef<TNexusBackendSettingsList> written =
            MakeInstanceObject<TNexusBackendSettingsList>(&environment.Instance(), true);
        written->Add(environment.Connection(QStringLiteral("http://nexus.test/a"), QStringLiteral("FM1")).Get());
        written->Add(environment.Connection(QStringLiteral("http://nexus.test/b"), QStringLiteral("FM2")).Get());
        // The core module has to read the same section and value name, or its list stays empty.
        config->WriteMultiSectionValues(QStringLiteral("MusicMaster"), QStringLiteral("NexusBackend"),
                                        written->GetConfig().Get());
    }

    const TRef<TNexusCoreModule> core = MakeInstanceObject<TNexusCoreModule>(&environment.Instance());
    const TRef<TNexusSyncModule> sync = MakeInstanceObject<TNexusSyncModule>(&environment.Instance());
    const TRef<TNexusDatabaseModule> database = MakeInstanceObject<TNexusDatabaseModule>(&environment.Instance());
    // The casts give the list one element type, which the loop needs because the three pointers
    // have different types. All modules provide their classes before the core module is
    // initialized.
    for (IModule* module : {static_cast<IModule*>(core.Get()), static_cast<IModule*>(sync.Get()),
                            static_cast<IModule*>(database.Get())})
        module->InitializeClasses();
    core->Initialize();

    const TRef<INexusBackendSettingsList> list = core->GetBackends();
    // Fatal on failure, because the result of the search below is used without a check.
    ASSERT_EQ(list->GetCount(), 2);
    // Searches for the second connection, so a search that simply returned the first one would
    // show up as the address ending in "a".
    EXPECT_EQ(list->FindByURLAndStation(QStringLiteral("http://nexus.test/b"), QStringLiteral("FM2"))->GetURL(),
              QStringLiteral("http://nexus.test/b"));

    IFactory& factory = environment.Factory();
    // Asking for the Nexus interface proves that the ID led to the Nexus class and not just to
    // some importer. The checks below work the same way.
    EXPECT_TRUE(Supports<INexusExtPlaylistImporter>(
        factory.CreateObjectByClassID(IExtPlaylistImporter::InterfaceID(), QStringLiteral("Nexus"))));
    EXPECT_TRUE(Supports<INexusDatabase>(
        factory.CreateObjectByClassID(IDatabase::InterfaceID(), QStringLiteral("NexusDatabase"))));
    EXPECT_TRUE(Supports<INexusBackendSettings>(
        factory.CreateObjectByClassID(INexusBackendSettings::InterfaceID(), QStringLiteral("NexusBackend"))));
    // The ID is added to the message, since one expectation serves several IDs.
    for (const char* id : {"NexusNew", "NexusAll"})
        EXPECT_TRUE(Supports<IDBLibrarySettingsExporter>(
            factory.CreateObjectByClassID(IDBLibrarySettingsExporter::InterfaceID(), QString::fromLatin1(id))))
            << id;
    for (const char* id : {"NexusSync", "NexusUpdateUnscheduledPositions"})
        EXPECT_TRUE(Supports<IAction>(factory.CreateObjectByClassID(IAction::InterfaceID(), QString::fromLatin1(id))))
            << id;
    // The environment was declared first and is destroyed last, so the configuration is taken out
    // while it and its folder still exist.
    environment.Instance().SetConfig(nullptr);
}

TEST(NexusModules, DatabaseSettingsReadBack)
{
    TNexusTestEnvironment environment;
    const TRef<TNexusDatabase> database = MakeInstanceObject<TNexusDatabase>(&environment.Instance());
    // These four are the defaults of a new object, read before anything is set.
    EXPECT_EQ(database->GetMetadataDatabaseID(), QStringLiteral("$SONGID"));
    EXPECT_EQ(database->GetVersionAttribute(), QStringLiteral("transition"));
    EXPECT_EQ(database->GetAdvertisingLogNotePrefix(), QStringLiteral("Traffic"));
    EXPECT_EQ(database->GetExternalContentLogNotePrefix(), QStringLiteral("EXTERNAL"));
    database->SetNexusURL(QStringLiteral("http://nexus.test/a"));
    database->SetNexusStation(QStringLiteral("FM1"));
    database->SetMetadataSource(nmsDatabaseExternalID);
    // The options are compared as a whole set further down, so an extra option would fail as well
    // as a lost one.
    database->SetOptions(TNexusOptions{noReconciliation, noDisableFieldUpdate});
    database->GetColors()->SetValue(QStringLiteral("RED"), QStringLiteral("#ff0000"));
    database->GetAdImportSettings()->SetExtSource(QStringLiteral("FakeAds"));

    const TRef<TNexusDatabase> copy = MakeInstanceObject<TNexusDatabase>(&environment.Instance());
    copy->SetConfig(database->GetConfig().Get());
    EXPECT_EQ(copy->GetUniqueID(), QStringLiteral("Nexus:http://nexus.test/a:FM1"));
    EXPECT_EQ(copy->GetMetadataSource(), nmsDatabaseExternalID);
    EXPECT_EQ(copy->GetOptions(), (TNexusOptions{noReconciliation, noDisableFieldUpdate}));
    EXPECT_EQ(copy->GetColors()->GetValue(QStringLiteral("RED")), QStringLiteral("#ff0000"));
    // The import settings are an object inside the database settings and have to be carried along
    // with them.
    EXPECT_EQ(copy->GetAdImportSettings()->GetExtSource(), QStringLiteral("FakeAds"));
}

} // namespace
