// The Nexus script functions as a script calls them: the live connection
// list of the core module, and new server clients whose requests reach the
// mock server, and a database's settings as scripts read and change them.

#include "modules/Nexus/Bindings/NexusScriptPlugin.h"

#include "Classes/Objects/Module.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/Nexus/NexusCoreModule.h"
#include "modules/Nexus/NexusDatabase.h"
#include "modules/Nexus/NexusTestSupport.h"
#include "scripting/BaseScriptPlugin.h"
#include "scripting/KestrovaScript.h"

#include <gtest/gtest.h>

namespace {

// Hands scripts the database a test sets up.
class TTestNexusDatabaseScriptPlugin : public TBaseScriptPlugin
{
    KV_CLASS(TTestNexusDatabaseScriptPlugin, TBaseScriptPlugin)

public:
    using TBaseScriptPlugin::TBaseScriptPlugin;
    // Static because the plugin is registered as a class and no test holds an instance to pass the
    // database to. A test sets it before running its script, and TearDown clears it.
    static inline TRef<INexusDatabase> sDatabase;

    void OnCreate(IScript*) override {}
    void OnCompile(IScript* iScript) override
    {
        // The lambda reads sDatabase when the script calls the function, not when it compiles, and
        // wraps it as a plain interface reference. The declared result type is what lets the
        // script call INexusDatabase methods on it.
        iScript->AddFunction(QStringLiteral("function TestNexusDatabase: INexusDatabase;"), [](const QVariantList&) {
            return QVariant::fromValue(TRef<IInterface>(sDatabase.Get()));
        });
    }
    void Finalize() override {}
};

} // namespace

KV_DEFINE_CLASS(TTestNexusDatabaseScriptPlugin, [](TClassInfoBuilder<TTestNexusDatabaseScriptPlugin>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestNexusDatabaseScriptPlugin")));
})

namespace {

// Sets up one connection that points at the mock server and is listed in the core module, which
// the scripts reach through the environment's instance.
class NexusScriptPluginTest : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_MOCK_NEXUS(fServer);
        ProvideClass(&fEnvironment.Factory(), ClassOf<TNexusScriptPlugin>(), 0);
        fCore = MakeInstanceObject<TNexusCoreModule>(&fEnvironment.Instance());
        fModules = MakeRef<TModuleList>();
        fModules->Add(fCore.Get());
        fEnvironment.Instance().SetModules(fModules.Get());
        fCore->GetBackends()->Add(fEnvironment.Connection(fServer.URL()).Get());
        fServer.SetScenario({{"songs", QJsonObject{{"7", Song({{"103", "Seven"}})}}}});
    }

    // The static outlives each test, so the database is released here while the environment it was
    // made on still exists. The instance lets go of the module list before the list and the core
    // module are released.
    void TearDown() override
    {
        TTestNexusDatabaseScriptPlugin::sDatabase = nullptr;
        fEnvironment.Instance().SetModules(nullptr);
        fModules = {};
        fCore = {};
    }

    // Each call compiles and executes a new script, so no script variables carry over between
    // runs. The text handed to the output callback already ends in its line break, which is why
    // lines are joined without adding one. Plugin classes a script needs have to be provided
    // before this call.
    QString Run(const QString& iText)
    {
        TKestrovaScript script(&fEnvironment.Instance(), nullptr);
        script.SetText(iText);
        QString output;
        script.SetOutput([&](const QString& iLine) { output += iLine; });
        script.Compile();
        script.Execute();
        return output;
    }

    // Declared first and so destroyed last, after the module that was made on its instance.
    TNexusTestEnvironment fEnvironment;
    TMockNexusServer fServer;
    TRef<TNexusCoreModule> fCore;
    TRef<TModuleList> fModules;
};

TEST_F(NexusScriptPluginTest, TheListIsTheModulesOwnAndEveryBackendANewClient)
{
    const QString output = Run(QStringLiteral(
        "var first, second: INexusBackendSettingsList; one, two: INexusBackend; request: TNexusRequest;\n"
        "    reply: TNexusReply;\n"
        "begin\n"
        "  first := GetNexusBackendSettings;\n"
        "  second := GetNexusBackendSettings;\n"
        "  if first = second then WriteLn('same list');\n"
        "  WriteLn(IntToStr(first.GetCount) + ' ' + first.GetItem(0).GetURL);\n"
        "  one := CreateNexusBackend(first.GetItem(0));\n"
        "  two := CreateNexusBackend(first.GetItem(0));\n"
        "  if one <> two then WriteLn('new client');\n"
        "  request := one.PrepareRequest('getSongInfo', nstDefault);\n"
        "  request.Contents.AddChild('songList', '').AddChild('song', '').SetAttribute('songId', '7');\n"
        "  reply := one.PerformRequest(request, False);\n"
        "  WriteLn(reply.Status + ' ' + IntToStr(Length(reply.Errors)));\n"
        "  WriteLn(reply.Contents.SelectNode('songList/song').GetAttribute('songId'));\n"
        "  WriteLn(IntToStr(AllNexusFixedFields) + ' ' + ccMusicMaster);\n"
        "end."));
    // Read in order: the list is the same object both times, it holds one connection with the
    // mock's URL, two calls give two different clients, and the reply has no errors and returns
    // song 7.
    EXPECT_EQ(output, QStringLiteral("same list\n1 %1\nnew client\nok 0\n7\n31 MusicMaster\n").arg(fServer.URL()));
    const QList<TNexusServerRequest> requests = fServer.Requests();
    // Two clients were created but a single command arrived, so creating a client sends nothing.
    // The assertion also guards the index below.
    ASSERT_EQ(Commands(requests), QStringList{"getSongInfo"});
    EXPECT_TRUE(requests[0].WellFormed);
    // The script passed only the station kind nstDefault; the ID FM1 was filled in from the
    // connection's settings.
    EXPECT_EQ(requests[0].Station, QStringLiteral("FM1"));
}

TEST_F(NexusScriptPluginTest, ServerErrorsReachTheScriptAsExceptions)
{
    // The scenario makes ping fail. With True as second argument the error is raised in the
    // script, while the test above passes False and counts reply.Errors itself.
    fServer.SetScenario({{"errors", QJsonObject{{"ping", "Not today"}}}});
    const QString output = Run(QStringLiteral(
        "var backend: INexusBackend;\n"
        "begin\n"
        "  backend := CreateNexusBackend(GetNexusBackendSettings.GetItem(0));\n"
        "  try\n"
        "    backend.PerformRequest(backend.PrepareRequestForStationID('ping', 'FM1'), True);\n"
        "  except\n"
        "    on E: Exception do WriteLn(E.Message);\n"
        "  end;\n"
        "end."));
    // Only this part is compared, so the message may carry further text around it.
    EXPECT_TRUE(output.contains(QStringLiteral("Server replied: Not today"))) << output.toStdString();
}

TEST_F(NexusScriptPluginTest, ScriptsReachTheDatabasesOptionsAndAdvertisingImport)
{
    // Provided here rather than in SetUp, as no other test calls TestNexusDatabase.
    ProvideClass(&fEnvironment.Factory(), ClassOf<TTestNexusDatabaseScriptPlugin>(), 0);
    const TRef<TNexusDatabase> database = MakeInstanceObject<TNexusDatabase>(&fEnvironment.Instance());
    TTestNexusDatabaseScriptPlugin::sDatabase = TRef<INexusDatabase>(database.Get());
    const QString output = Run(QStringLiteral(
        "var db: INexusDatabase;\n"
        "begin\n"
        "  db := TestNexusDatabase;\n"
        "  db.GetAdImportSettings.SetExtSource('Ads');\n"
        "  db.SetOptions([noDisableFieldUpdate]);\n"
        "  if noDisableFieldUpdate in db.GetOptions then WriteLn('field updates on');\n"
        "  if not (noReconciliation in db.GetOptions) then WriteLn('reconciliation off');\n"
        "end."));
    EXPECT_EQ(output, QStringLiteral("field updates on\nreconciliation off\n"));
    // Read from the C++ object, which shows that the script changed this database and not a copy
    // of it.
    EXPECT_EQ(database->GetAdImportSettings()->GetExtSource(), QStringLiteral("Ads"));
    // The whole set is compared, so an option left over beside the one the script set would fail
    // here.
    EXPECT_EQ(database->GetOptions(), TNexusOptions{noDisableFieldUpdate});
}

} // namespace
