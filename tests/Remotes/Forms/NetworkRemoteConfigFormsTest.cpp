/*
 * Covers the configuration forms of the network remotes, the network log outputs and the network
 * sync page. The first test checks which form class is found for an object; the others fill a form
 * from its object, edit the widgets, save and read the object's fields back by name. The sync page
 * goes one step further: ApplyConfig is expected to change the running module, and SaveConfig to
 * bring the settings into the configuration. Form lookup relies on a process-wide registry, which
 * the fixture fills before the first test body runs.
 */
#include "Remotes/Forms/NetworkRemoteConfigForms.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Persistence/FormClassRegistry.h"
#include "Remotes/Forms/NetworkSyncConfigPageForm.h"
#include "Remotes/Network/ArtNetDMXRemote.h"
#include "Remotes/Network/JSONRemotes.h"
#include "Remotes/Network/NetworkLogInterface.h"
#include "Remotes/Network/NetworkSyncModule.h"
#include "Remotes/Network/TCPClientRemote.h"
#include "Remotes/Forms/RemotesFormsModule.h"
#include "Remotes/Network/TCPRemoteModule.h"
#include "Remotes/Network/TCPServerRemote.h"
#include "Remotes/Network/UDPServerRemote.h"
#include "Remotes/RemoteTestSupport.h"

#include <QTemporaryDir>

namespace {

// The constructor runs for every test, but the registry is shared by the whole process. The static
// local makes the registration happen on the first construction and skips it afterwards, so no
// form is registered twice from here.
class NetworkRemoteConfigFormsTest : public TRemoteTest
{
protected:
    NetworkRemoteConfigFormsTest()
    {
        RegisterActionEnumerationTables();
        // The modules register their forms once per process, as at start-up.
        static const bool registered = [] {
            // Reads the form classes and their priorities from the attributes declared on the
            // module class, so a form added there is registered here without a change to this
            // test.
            for (const ProvidesFormAttribute* form : ClassOf<TRemotesFormsModule>()->Attributes<ProvidesFormAttribute>())
                FormClassRegistry().RegisterClass(form->FormClassType(), form->Priority());
            // Registered by the core GUI module, which the program does not have yet.
            FormClassRegistry().RegisterClass(ClassOf<TBaseNetworkClientRemoteConfigForm>(), 0);
            // These two base forms have to be registered by hand; the JSON client case below
            // expects this one as its result.
            FormClassRegistry().RegisterClass(ClassOf<TBaseTCPRemoteConfigForm>(), 0);
            return true;
        }();
        (void)registered;
    }
};

TEST_F(NetworkRemoteConfigFormsTest, EachRemoteGetsTheMostSpecificForm)
{
    // Pairs an object with the form class expected for it. Object holds a reference, which keeps
    // each remote alive until the loop has looked at it.
    struct Case
    {
        TRef<IInterface> Object;
        TClass Form;
    };
    // The two JSON remotes are expected to end up with a base form, while the plain TCP and UDP
    // remotes get forms of their own. Both log outputs share a single form.
    const QList<Case> cases{
        {Make<TTCPClientRemote>(), ClassOf<TTCPClientRemoteConfigForm>()},
        {Make<TTCPServerRemote>(), ClassOf<TTCPServerRemoteConfigForm>()},
        {Make<TJSONServerRemote>(), ClassOf<TBaseTCPServerRemoteConfigForm>()},
        {Make<TJSONClientRemote>(), ClassOf<TBaseTCPRemoteConfigForm>()},
        {Make<TUDPServerRemote>(), ClassOf<TUDPServerRemoteConfigForm>()},
        {Make<TArtNetDMXRemote>(), ClassOf<TArtNetDMXRemoteConfigForm>()},
        {MakeInstanceObject<TTCPLogInterface>(&fInstance), ClassOf<TBaseNetworkLogInterfaceConfigForm>()},
        {MakeInstanceObject<TUDPLogInterface>(&fInstance), ClassOf<TBaseNetworkLogInterfaceConfigForm>()},
    };
    for (const Case& c : cases) {
        // Adds the expected form's class name to a failure message, as all cases run through the
        // same check.
        SCOPED_TRACE(c.Form->ClassName().toStdString());
        EXPECT_EQ(TBaseConfigForm::FindFormClass(c.Object.Get()), c.Form);
    }
}

TEST_F(NetworkRemoteConfigFormsTest, TheTCPClientFormLoadsAndSavesItsFields)
{
    const TRef<TTCPClientRemote> remote = Make<TTCPClientRemote>();
    // Fields are set and read by name, so the test depends on the published field names and not on
    // setters.
    remote->SetField(QStringLiteral("Host"), QStringLiteral("studio.example"));
    remote->SetField(QStringLiteral("Password"), QStringLiteral("s3cret"));
    // The trailing space is part of the prefix and must survive loading; trimming it in the form
    // would fail the check below.
    remote->SetField(QStringLiteral("CommandPrefix"), QStringLiteral("STUDIO "));
    TTCPClientRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Configure Remote Control"));
    EXPECT_EQ(form.MainTabs()->tabText(0), QStringLiteral("Connection"));
    EXPECT_EQ(form.HostEdit()->text(), QStringLiteral("studio.example"));
    // The port was not set above, so this is the remote's default.
    EXPECT_EQ(form.PortEdit()->text(), QStringLiteral("9303"));
    EXPECT_EQ(form.PasswordEdit()->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(form.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.CommandPrefixEdit()->text(), QStringLiteral("STUDIO "));
    EXPECT_FALSE(form.DummyModeCheck()->isChecked());
    EXPECT_EQ(form.MainTabs()->indexOf(form.PlayersTab()), -1) << "no per-player settings";

    // Every value differs from the loaded one, so a field that Save leaves out shows up as the old
    // value.
    form.HostEdit()->setText(QStringLiteral("127.0.0.1"));
    form.PortEdit()->setText(QStringLiteral("9400"));
    form.PasswordEdit()->setText(QStringLiteral("other"));
    form.DummyModeCheck()->setChecked(true);
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetField(QStringLiteral("Host")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(remote->GetField(QStringLiteral("Port")).toInt(), 9400);
    EXPECT_EQ(remote->GetField(QStringLiteral("Password")).toString(), QStringLiteral("other"));
    EXPECT_TRUE(remote->GetField(QStringLiteral("DummyMode")).toBool());
    // The validator is asked directly because setText does not consult it. validate takes both
    // arguments by reference and may change them, hence the local variables.
    QString typed = QStringLiteral("12a");
    int position = 0;
    EXPECT_NE(form.PortEdit()->validator()->validate(typed, position), QValidator::Acceptable);
}

TEST_F(NetworkRemoteConfigFormsTest, ServerFormsEditBindAddressesAndPorts)
{
    const TRef<TTCPServerRemote> server = Make<TTCPServerRemote>();
    TTCPServerRemoteConfigForm serverForm(nullptr, nullptr, &fInstance);
    serverForm.Load(server.Get());
    // Compares with the server's own field instead of a fixed number, so the check holds whatever
    // the default port is.
    EXPECT_EQ(serverForm.PortEdit()->text(), QString::number(server->GetField(QStringLiteral("Port")).toInt()));
    // Two addresses in one field: the text is expected back exactly as typed, with its comma and
    // space.
    serverForm.BindIPEdit()->setText(QStringLiteral("127.0.0.1, 10.0.0.2"));
    serverForm.PortEdit()->setText(QStringLiteral("9555"));
    serverForm.PasswordEdit()->setText(QStringLiteral("pw"));
    serverForm.CommandPrefixEdit()->setText(QStringLiteral("X "));
    serverForm.Save(server.Get());
    EXPECT_EQ(server->GetField(QStringLiteral("BindIP")).toString(), QStringLiteral("127.0.0.1, 10.0.0.2"));
    EXPECT_EQ(server->GetField(QStringLiteral("Port")).toInt(), 9555);
    EXPECT_EQ(server->GetField(QStringLiteral("Password")).toString(), QStringLiteral("pw"));
    EXPECT_EQ(server->GetField(QStringLiteral("CommandPrefix")).toString(), QStringLiteral("X "));

    const TRef<TUDPServerRemote> udp = Make<TUDPServerRemote>();
    TUDPServerRemoteConfigForm udpForm(nullptr, nullptr, &fInstance);
    udpForm.Load(udp.Get());
    EXPECT_EQ(udpForm.PortEdit()->text(), QStringLiteral("9303"));
    // Clears the port to see what Save makes of empty text; the field must come back as 9303 and
    // not as 0, which is what toInt gives for an empty string.
    udpForm.PortEdit()->setText(QString());
    udpForm.BindIPEdit()->setText(QStringLiteral("127.0.0.1"));
    udpForm.Save(udp.Get());
    EXPECT_EQ(udp->GetField(QStringLiteral("Port")).toInt(), 9303) << "an empty port takes the default";
    EXPECT_EQ(udp->GetField(QStringLiteral("BindIP")).toString(), QStringLiteral("127.0.0.1"));
}

TEST_F(NetworkRemoteConfigFormsTest, TheArtNetFormNamesTheBroadcastAddressAndTheRemoteID)
{
    const TRef<TArtNetDMXRemote> remote = Make<TArtNetDMXRemote>();
    TArtNetDMXRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    // The captions are checked because this form words them for Art-Net: the host field takes a
    // broadcast address here.
    EXPECT_EQ(form.ParametersGroup()->title(), QStringLiteral("Art-Net"));
    EXPECT_EQ(form.HostLabel()->text(), QStringLiteral("Broadcast Address:"));
    EXPECT_EQ(form.RemoteIDEdit()->text(), QStringLiteral("ARTNET"));
    // The host and the bind address are given different values, so a mix-up of the two fields
    // would be noticed.
    form.HostEdit()->setText(QStringLiteral("127.255.255.255"));
    form.BindIPEdit()->setText(QStringLiteral("127.0.0.1"));
    form.RemoteIDEdit()->setText(QStringLiteral("DMX"));
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetField(QStringLiteral("Host")).toString(), QStringLiteral("127.255.255.255"));
    EXPECT_EQ(remote->GetField(QStringLiteral("BindIP")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(remote->GetField(QStringLiteral("RemoteID")).toString(), QStringLiteral("DMX"));
}

TEST_F(NetworkRemoteConfigFormsTest, TheNetworkLogFormEditsDestinationAndTemplate)
{
    const TRef<TUDPLogInterface> output = MakeInstanceObject<TUDPLogInterface>(&fInstance);
    // The form is created directly, so this test does not depend on the lookup. The UDP output
    // stands for both log outputs here, as they share the form.
    TBaseNetworkLogInterfaceConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(output.Get());
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_TRUE(form.UTF8EncodingCheck()->isChecked());
    form.HostEdit()->setText(QStringLiteral("127.0.0.1"));
    form.PortEdit()->setText(QStringLiteral("6000"));
    // The line break has to pass through the memo and back unchanged, and the percent signs must
    // be kept as plain text.
    form.TemplateMemo()->setPlainText(QStringLiteral("%a - %b\nnext"));
    // The box was checked after loading, so unchecking it proves that Save also writes the value
    // false.
    form.UTF8EncodingCheck()->setChecked(false);
    form.Save(output.Get());
    EXPECT_EQ(output->GetField(QStringLiteral("Host")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(output->GetField(QStringLiteral("Port")).toInt(), 6000);
    EXPECT_EQ(output->GetField(QStringLiteral("Template")).toString(), QStringLiteral("%a - %b\nnext"));
    EXPECT_FALSE(output->GetField(QStringLiteral("UTF8Encoding")).toBool());
}

TEST_F(NetworkRemoteConfigFormsTest, TheNetworkSyncPageAppliesAndSavesTheModuleSettings)
{
    // Declared before the configuration, so the folder is removed after the configuration is
    // released.
    const QTemporaryDir folder;
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(folder.path());
    // Set before the module is created and initialized, so that the module can find its
    // configuration from the start.
    fInstance.SetConfig(config.Get());
    // An entry left from an imagined earlier, longer list. The module gets just one incoming
    // prefix below, so the saved list cannot overwrite number 5 by chance; it has to be removed.
    config->WriteString(QStringLiteral("NetworkSync"), QStringLiteral("Commands"), QStringLiteral("IncomingPrefix5"),
                        QStringLiteral("STALE"));
    const TRef<TNetworkSyncModule> module = MakeInstanceObject<TNetworkSyncModule>(&fInstance);
    module->Initialize();
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    modules->Add(module.Get());
    // The page gets no module passed to it, just fInstance, so the module has to be in the
    // instance's list before the page is created.
    fInstance.SetModules(modules.Get());
    // Set after Initialize, so these values are the ones the page is expected to show.
    module->SetCommandPrefixIncoming({QStringLiteral("STUDIO")});
    module->SetOnAirSyncClientID(QStringLiteral("desk"));

    {
        // Lives in its own block, so the page is gone before the configuration is read back and
        // the module is finalized.
        TNetworkSyncConfigPageForm page(nullptr, &fInstance);
        EXPECT_EQ(page.Tabs()->tabText(0), QStringLiteral("Transports"));
        EXPECT_FALSE(page.UDPEnabledCheck()->isChecked());
        EXPECT_EQ(page.UDPPortEdit()->text(), QStringLiteral("9393"));
        EXPECT_EQ(page.OnAirSyncClientIDEdit()->text(), QStringLiteral("desk"));
        EXPECT_EQ(page.CommandPrefixOutgoingEdit()->text(), QStringLiteral("NETWORK"));
        EXPECT_EQ(page.CommandPrefixIncomingMemo()->toPlainText(), QStringLiteral("STUDIO"));
        // The upper limit of the group number is a property of the editor; the test sets 7, well
        // inside it.
        EXPECT_EQ(page.OnAirSyncGroupIDEdit()->maximum(), 100);

        // setText goes past any validator, which lets text reach ApplyConfig that a user might not
        // be able to type.
        page.UDPPortEdit()->setText(QStringLiteral("x"));
        page.UDPBindIPEdit()->setText(QStringLiteral("127.0.0.1"));
        page.OnAirSyncEnabledCheck()->setChecked(true);
        page.OnAirSyncGroupIDEdit()->setValue(7);
        page.OnAirSyncDefaultClientIDEdit()->setText(QStringLiteral("main"));
        page.CommandPrefixOutgoingEdit()->setText(QStringLiteral("NET"));
        // The blank line and the trailing line break must not become empty prefixes: "A", "", "B",
        // "" is reduced to A and B.
        page.CommandPrefixIncomingMemo()->setPlainText(QStringLiteral("A\n\nB\n"));
        // Nothing has been saved yet; the checks that follow read the module itself.
        page.ApplyConfig();
        EXPECT_EQ(module->GetUDPPort(), 9393) << "a port that is no number keeps the module's";
        EXPECT_EQ(module->GetUDPBindIP(), QStringLiteral("127.0.0.1"));
        EXPECT_TRUE(module->GetOnAirSyncEnabled());
        EXPECT_EQ(module->GetOnAirSyncGroupID(), 7);
        EXPECT_EQ(module->GetOnAirSyncDefaultClientID(), QStringLiteral("main"));
        EXPECT_EQ(module->GetCommandPrefixOutgoing(), QStringLiteral("NET"));
        EXPECT_EQ(module->GetCommandPrefixIncoming(), (QStringList{"A", "B"}));
        page.UDPPortEdit()->setText(QStringLiteral("9500"));
        // A second apply from the same page shows that the rejected port did not block later
        // changes.
        page.ApplyConfig();
        EXPECT_EQ(module->GetUDPPort(), 9500);
        // The values are applied already, so what is read back below is 9500 and not the earlier
        // 9393.
        page.SaveConfig();
    }

    // Reads through the interface, on the same configuration object the module was given.
    IConfiguration* reread = config.Get();
    const QString category = QStringLiteral("NetworkSync");
    EXPECT_EQ(reread->ReadInteger(category, QStringLiteral("UDP"), QStringLiteral("Port"), 0), 9500);
    // The default passed is the opposite of the expected value, here and for the other switch, so
    // a missing key fails the test instead of passing by luck. The numbers use 0 and the texts an
    // empty default for the same reason.
    EXPECT_FALSE(reread->ReadOnOff(category, QStringLiteral("UDP"), QStringLiteral("Enabled"), true));
    EXPECT_EQ(reread->ReadString(category, QStringLiteral("UDP"), QStringLiteral("BindIP"), {}),
              QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(reread->ReadOnOff(category, QStringLiteral("OnAirSync"), QStringLiteral("Enabled"), false));
    EXPECT_EQ(reread->ReadInteger(category, QStringLiteral("OnAirSync"), QStringLiteral("GroupID"), 0), 7);
    // Set on the module before the page opened and left alone in the page, so it has to be carried
    // through apply and save.
    EXPECT_EQ(reread->ReadString(category, QStringLiteral("OnAirSync"), QStringLiteral("ClientID"), {}),
              QStringLiteral("desk"));
    EXPECT_EQ(reread->ReadString(category, QStringLiteral("Commands"), QStringLiteral("OutgoingPrefix"), {}),
              QStringLiteral("NET"));
    // The saved prefixes are numbered from 0 in the order of the memo lines.
    EXPECT_EQ(reread->ReadString(category, QStringLiteral("Commands"), QStringLiteral("IncomingPrefix0"), {}),
              QStringLiteral("A"));
    EXPECT_EQ(reread->ReadString(category, QStringLiteral("Commands"), QStringLiteral("IncomingPrefix1"), {}),
              QStringLiteral("B"));
    EXPECT_EQ(reread->ReadString(category, QStringLiteral("Commands"), QStringLiteral("IncomingPrefix5"), {}),
              QString())
        << "the section is written afresh";

    // Undone in reverse: the instance drops the list first, then the module is finalized while the
    // configuration is still set, and the configuration goes last. The locals are released after
    // that, so fInstance keeps no pointer to them.
    fInstance.SetModules(nullptr);
    module->Finalize();
    fInstance.SetConfig(nullptr);
}

} // namespace
