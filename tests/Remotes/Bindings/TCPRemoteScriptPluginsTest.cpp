/*
 * Checks the script plug-ins of the network remotes with a fake script, so no script text is
 * compiled. One plug-in publishes functions: the tests compare its declarations, then call the
 * routines directly, including a send over a real local connection. The other turns broadcast
 * messages into calls of the script's event procedures, which TCallJournal records as text. Those
 * calls arrive asynchronously, so the tests wait with a time limit before they compare. The
 * plug-ins must go through their steps in order, from creation and compilation to Finalize.
 */
#include "Remotes/Bindings/TCPRemoteScriptPlugins.h"

#include "Foundation/PersistentStorage.h"
#include "Remotes/Bindings/TCPRemoteBindingsModule.h"
#include "Remotes/FakeScript.h"
#include "Remotes/Network/JSONRemotes.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"

#include <QHash>
#include <QThread>

#include <mutex>

namespace {

QVariant Interface(IInterface* iValue)
{
    return QVariant::fromValue(TRef<IInterface>(iValue));
}

// What the script's procedures were called with, as text.
class TCallJournal
{
public:
    // The returned routine keeps a pointer to this journal, so the journal has to outlive the last
    // call made through it. One line is recorded per call: the procedure's name, then its
    // arguments, separated by spaces.
    TScriptRoutine Recorder(const QString& iName)
    {
        return [this, iName](const QVariantList& iArguments) {
            QStringList parts{iName};
            for (const QVariant& argument : iArguments) {
                // An argument that holds no interface yields a null reference here and falls
                // through to its plain text, as the connection number 7 does. Storage is tested
                // first, because it is an interface too and would otherwise end up as one of the
                // two general words.
                const TRef<IInterface> value = argument.value<TRef<IInterface>>();
                if (const TRef<IPersistentStorage> data = Query<IPersistentStorage>(value))
                    parts.append(data->AsJSon(false, false));
                else if (value)
                    parts.append(Supports<IPersistentObject>(value) ? QStringLiteral("object")
                                                                    : QStringLiteral("remote"));
                else
                    parts.append(argument.toString());
            }
            // The lock covers just the append; the text is already built from local data.
            const std::lock_guard lock(fLock);
            fCalls.append(parts.join(QLatin1Char(' ')));
            return QVariant();
        };
    }
    // Waits up to 10 s for iCount calls.
    QStringList WaitFor(qsizetype iCount) const
    {
        // Makes 1000 attempts with 10 ms between them. It returns as soon as there are at least
        // iCount calls, so the list can be longer. After the time limit it returns what has
        // arrived, and the caller's comparison shows the difference.
        for (int attempt = 0; attempt < 1000; ++attempt) {
            {
                // The inner block releases the lock before the sleep, so that a recorder waiting
                // on another thread can append.
                const std::lock_guard lock(fLock);
                if (fCalls.size() >= iCount)
                    return fCalls;
            }
            QThread::msleep(10);
        }
        const std::lock_guard lock(fLock);
        return fCalls;
    }

private:
    // Mutable because WaitFor is const and still has to lock it.
    mutable std::mutex fLock;
    QStringList fCalls;
};

class TCPRemoteScriptPluginsTest : public TRemoteTest
{
protected:
    void Broadcast(TMessageType iType, const TVariantArray& iData)
    {
        fInstance.Dispatcher().BroadcastMessage(TMessageRec::Create(0, iType, iData, {}));
    }
};

// The remotes' module no longer names the plug-ins: without the bindings'
// module, scripts would lose the remotes' functions and events.
TEST_F(TCPRemoteScriptPluginsTest, TheBindingsModuleProvidesThePlugins)
{
    // The lists are compared as a whole, so an added, dropped or reordered registration fails as
    // well.
    EXPECT_EQ(ModuleRegistrations(ClassOf<TTCPRemoteBindingsModule>()),
              (QStringList{"class TTCPRemoteScriptPlugin", "class TTCPRemoteNotificationScriptPlugin",
                           "class TCoreRemoteScriptPlugin"}));
    EXPECT_TRUE(ClassOf<TTCPRemoteBindingsModule>()->FindAttribute<HiddenModuleAttribute>() != nullptr);
}

TEST_F(TCPRemoteScriptPluginsTest, TheScriptPluginDeclaresItsFunctionsAndFindsRemotesInListOrder)
{
    // The controller is local to this test, so the instance's pointer to it is reset at the end,
    // before the reference goes away.
    const TRef<TRemoteController> controller = MakeInstanceObject<TRemoteController>(&fInstance);
    fInstance.SetRemoteController(controller.Get());
    const TRef<TJSONServerRemote> first = MakeInstanceObject<TJSONServerRemote>(&fInstance);
    const TRef<TJSONServerRemote> second = MakeInstanceObject<TJSONServerRemote>(&fInstance);
    controller->Add(first.Get());
    controller->Add(second.Get());

    const TRef<TTCPRemoteScriptPlugin> plugin = MakeInstanceObject<TTCPRemoteScriptPlugin>(&fInstance);
    const TRef<TFakeScript> script = MakeRef<TFakeScript>();
    // The plug-in meets the script in the same order as in a real host: created first, then asked
    // for its declarations.
    plugin->OnCreate(script.Get());
    plugin->OnCompile(script.Get());
    EXPECT_EQ(script->Plugins, (QStringList{"TCPRemoteTypes", "TCPRemoteInterfaces"}));
    // The headers are compared character by character and in order, since they are the
    // declarations that scripts are compiled against.
    EXPECT_EQ(script->Headers,
              (QStringList{"function TCPClientRemote(iIndex: integer): ITCPClientRemote;",
                           "function TCPServerRemote(iIndex: integer): ITCPServerRemote;",
                           "function JSONServerRemote(iIndex: integer): IJSONServerRemote;",
                           "function JSONClientRemote(iIndex: integer): IJSONClientRemote;",
                           "procedure TCPSendString(iServer: string; iPort: word; iString: AnsiString);",
                           "procedure UDPSendString(iServer: string; iPort: word; iString: AnsiString);",
                           "procedure JSONSendString(iServer: string; iPort: word; iData: IPersistentStorage);"}));

    const TScriptRoutine find = script->Functions.value(QStringLiteral("JSONServerRemote"));
    // Stops the test here if the name was not registered, because the calls below would otherwise
    // invoke an empty routine.
    ASSERT_TRUE(find);
    // Both sides are brought to IJSONServerRemote before comparing, as pointers to different bases
    // of one object may differ.
    EXPECT_EQ(Query<IJSONServerRemote>(find({0}).value<TRef<IInterface>>()).Get(),
              static_cast<IJSONServerRemote*>(first.Get()));
    EXPECT_EQ(Query<IJSONServerRemote>(find({1}).value<TRef<IInterface>>()).Get(),
              static_cast<IJSONServerRemote*>(second.Get()));
    try {
        // Two remotes are in the list, so index 2 is the first one past the end.
        find({2});
        ADD_FAILURE() << "index 2 found a remote";
    } catch (const EMessage& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Unable to locate remote: No such item"));
    }
    // A word ends at 65535, so 70000 is refused as an argument. Port 1 is a valid number, so the
    // next call gets as far as the connection and fails there with a socket error, given that
    // nothing listens on that port.
    EXPECT_THROW(script->Functions.value(QStringLiteral("TCPSendString"))({QStringLiteral("127.0.0.1"), 70000, QByteArray("x")}),
                 EMessage);
    EXPECT_THROW(script->Functions.value(QStringLiteral("TCPSendString"))({QStringLiteral("127.0.0.1"), 1, QByteArray("x")}),
                 ESocketError);

    // A JSON send to a server remote arrives there as one message.
    const TRef<TJSONServerRemote> server = Make<TJSONServerRemote>();
    // Port 0 lets the system pick a free port. The real number is known only once the server is
    // active, which is why ListeningPort is read after SetActive.
    server->SetField(QStringLiteral("Port"), 0);
    server->SetActive(true);
    const TRef<IPersistentObject> data = CreatePersistentObject();
    data->SetString(QStringLiteral("k"), QStringLiteral("v"));
    script->Functions.value(QStringLiteral("JSONSendString"))(
        {QStringLiteral("127.0.0.1"), int(server->ListeningPort()), Interface(data.Get())});
    // Waits up to 3 s for the disconnect. By then the connection is over, so the data count
    // checked next can no longer grow.
    for (int attempt = 0; attempt < 300 && fRecorder->MessagesOf(MSG_JSONSERVER_CLIENTDISCONNECT).isEmpty(); ++attempt)
        QThread::msleep(10);
    EXPECT_EQ(fRecorder->MessagesOf(MSG_JSONSERVER_CLIENTDATA).size(), 1);
    server->SetActive(false);
    fInstance.SetRemoteController(nullptr);
}

TEST_F(TCPRemoteScriptPluginsTest, EventProceduresGetTheJSONRemotesMessages)
{
    // Neither remote is activated: they serve only as the sender argument of the hand-made
    // messages.
    const TRef<TJSONServerRemote> server = MakeInstanceObject<TJSONServerRemote>(&fInstance);
    const TRef<TJSONClientRemote> client = MakeInstanceObject<TJSONClientRemote>(&fInstance);
    const TRef<TTCPRemoteNotificationScriptPlugin> plugin =
        MakeInstanceObject<TTCPRemoteNotificationScriptPlugin>(&fInstance);
    // Declared before the script that holds its routines, so it is destroyed after it.
    TCallJournal journal;
    const TRef<TFakeScript> script = MakeRef<TFakeScript>();
    // Only the object forms and the client's connect procedure: the rest is skipped.
    for (const char* name : {"ONJSONSERVERREMOTECLIENTDATAOBJECT", "OnJSONClientRemoteConnect",
                             "OnJSONClientRemoteDataObject"})
        script->Procedures.insert(QString::fromLatin1(name), journal.Recorder(QString::fromLatin1(name)));
    // Runs after the procedures were inserted, so the plug-in can find them. The first name is
    // written in capitals to show that case does not matter.
    plugin->AfterCompile(script.Get());

    // An array and an object are sent in turn, because the "DataObject" procedures must be called
    // for the object alone.
    const TRef<IPersistentStorage> array = JSONToPersistentStorage(QStringLiteral("[1,2]"));
    const TRef<IPersistentStorage> object = JSONToPersistentStorage(QStringLiteral("{\"a\":\"x\"}"));
    // Six messages lead to three calls. The server's connect has no procedure and both arrays are
    // passed over, which leaves the server's object, the client's connect and the client's object.
    Broadcast(MSG_JSONSERVER_CLIENTCONNECT, {Interface(static_cast<IJSONServerRemote*>(server.Get())), 7u});
    Broadcast(MSG_JSONSERVER_CLIENTDATA,
              {Interface(static_cast<IJSONServerRemote*>(server.Get())), 7u, Interface(array.Get())});
    Broadcast(MSG_JSONSERVER_CLIENTDATA,
              {Interface(static_cast<IJSONServerRemote*>(server.Get())), 7u, Interface(object.Get())});
    Broadcast(MSG_JSONCLIENT_CONNECT, {Interface(static_cast<IJSONClientRemote*>(client.Get()))});
    Broadcast(MSG_JSONCLIENT_DATA, {Interface(static_cast<IJSONClientRemote*>(client.Get())), Interface(array.Get())});
    Broadcast(MSG_JSONCLIENT_DATA,
              {Interface(static_cast<IJSONClientRemote*>(client.Get())), Interface(object.Get())});

    // The client's connect message carries just the remote, yet the procedure gets a second
    // argument, 0, which the plug-in supplies.
    EXPECT_EQ(journal.WaitFor(3).join(QLatin1Char('|')).toStdString(),
              "ONJSONSERVERREMOTECLIENTDATAOBJECT remote 7 {\"a\":\"x\"}|OnJSONClientRemoteConnect remote 0|"
              "OnJSONClientRemoteDataObject remote {\"a\":\"x\"}");

    // Both messages below would have led to a call before this point.
    plugin->Finalize();
    Broadcast(MSG_JSONCLIENT_CONNECT, {Interface(static_cast<IJSONClientRemote*>(client.Get()))});
    Broadcast(MSG_JSONSERVER_CLIENTDATA,
              {Interface(static_cast<IJSONServerRemote*>(server.Get())), 7u, Interface(object.Get())});
    // Nothing can announce that no call came: give the queue a moment.
    QThread::msleep(100);
    // Three calls are already recorded, so WaitFor returns at once. It is the pause above that
    // gives a late fourth call time to show up.
    EXPECT_EQ(journal.WaitFor(3).size(), 3) << "nothing runs once the script is finalised";
}

} // namespace
