// The Nexus script functions as a script calls them: the live connection
// list of the core module, and new server clients whose requests reach the
// mock server.

#include "modules/Nexus/Bindings/NexusScriptPlugin.h"

#include "Classes/Objects/ModuleList.h"
#include "modules/Nexus/NexusCoreModule.h"
#include "modules/Nexus/NexusTestSupport.h"
#include "scripting/KestrovaScript.h"

#include <gtest/gtest.h>

namespace {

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

    void TearDown() override
    {
        fEnvironment.Instance().SetModules(nullptr);
        fModules = {};
        fCore = {};
    }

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
    EXPECT_EQ(output, QStringLiteral("same list\n1 %1\nnew client\nok 0\n7\n31 MusicMaster\n").arg(fServer.URL()));
    const QList<TNexusServerRequest> requests = fServer.Requests();
    ASSERT_EQ(Commands(requests), QStringList{"getSongInfo"});
    EXPECT_TRUE(requests[0].WellFormed);
    EXPECT_EQ(requests[0].Station, QStringLiteral("FM1"));
}

TEST_F(NexusScriptPluginTest, ServerErrorsReachTheScriptAsExceptions)
{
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
    EXPECT_TRUE(output.contains(QStringLiteral("Server replied: Not today"))) << output.toStdString();
}

} // namespace
