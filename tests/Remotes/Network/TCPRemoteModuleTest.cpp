/*
 * Checks the free functions that scripts use for network remotes, and the classes the modules
 * register. The lookups search the controller set on the instance, so that test has to register
 * one and fill it before it asks. The sending test works the other way round: a JSON server
 * listens, a function sends it a text, and the recorder shows which messages came of it. Wrong
 * indexes and failing sockets must surface as exceptions.
 */
#include "Remotes/Network/TCPRemoteModule.h"

#include "Classes/Objects/Factory.h"
#include "Foundation/PersistentStorage.h"
#include "Remotes/Network/JSONRemotes.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "Remotes/Network/TCPRemoteScriptFunctions.h"
#include "Remotes/Network/TCPServerRemote.h"

#include <QThread>

namespace {

class TCPRemoteModuleTest : public TRemoteTest
{
};

TEST_F(TCPRemoteModuleTest, RemotesAreFoundByKindAndPosition)
{
    const TRef<TRemoteController> controller = MakeInstanceObject<TRemoteController>(&fInstance);
    fInstance.SetRemoteController(controller.Get());
    const TRef<TJSONServerRemote> first = MakeInstanceObject<TJSONServerRemote>(&fInstance);
    const TRef<TTCPServerRemote> other = MakeInstanceObject<TTCPServerRemote>(&fInstance);
    const TRef<TJSONServerRemote> second = MakeInstanceObject<TJSONServerRemote>(&fInstance);
    // The index counts within one kind and not over the whole list: of JSON, TCP, JSON, the third
    // entry is JSON server 1 and the second is TCP server 0.
    controller->Add(first.Get());
    controller->Add(other.Get());
    controller->Add(second.Get());
    // Both sides are compared as pointers to the same interface, the type the lookup returns.
    EXPECT_EQ(JSONServerRemote(&fInstance, 0).Get(), static_cast<IJSONServerRemote*>(first.Get()));
    EXPECT_EQ(JSONServerRemote(&fInstance, 1).Get(), static_cast<IJSONServerRemote*>(second.Get()));
    EXPECT_EQ(TCPServerRemote(&fInstance, 0).Get(), static_cast<ITCPServerRemote*>(other.Get()));
    // The first two ask for one past the last remote of their kind, the third for a kind that was
    // never added; all must give the same message.
    for (const auto& lookup : {std::function<void()>([&] { JSONServerRemote(&fInstance, 2); }),
                               std::function<void()>([&] { TCPServerRemote(&fInstance, 1); }),
                               std::function<void()>([&] { TCPClientRemote(&fInstance, 0); })}) {
        try {
            lookup();
            // Reached only if the lookup did not throw. It records a failure and lets the loop go
            // on to the next lookup.
            ADD_FAILURE() << "no error";
        } catch (const EMessage& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Unable to locate remote: No such item"));
        }
    }
    controller->Clear();
    fInstance.SetRemoteController(nullptr);
}

TEST_F(TCPRemoteModuleTest, AJSONTextWithoutNULIsOneMessageForTheServer)
{
    const TRef<TJSONServerRemote> server = Make<TJSONServerRemote>();
    server->SetField(QStringLiteral("Port"), 0);
    server->SetActive(true);
    const TRef<IPersistentObject> data = CreatePersistentObject();
    // The é is one character but two bytes in UTF-8, so the comparison below also shows that the
    // text is encoded and decoded alike.
    data->SetString(QStringLiteral("k"), QStringLiteral("\u00E9"));
    JSONSendString(QStringLiteral("127.0.0.1"), server->ListeningPort(), data.Get());
    // Waits up to three seconds for the disconnect and not for the first data message, so that a
    // text wrongly split into several messages would be counted in full.
    for (int attempt = 0; attempt < 300 && fRecorder->MessagesOf(MSG_JSONSERVER_CLIENTDISCONNECT).isEmpty(); ++attempt)
        QThread::msleep(10);
    const QList<TMessageRec> received = fRecorder->MessagesOf(MSG_JSONSERVER_CLIENTDATA);
    ASSERT_EQ(received.size(), 1);
    // The message carries the received object as its third data item; writing it out again as JSON
    // allows a plain text comparison.
    EXPECT_EQ(Query<IPersistentStorage>(received[0].Data.value(2).value<TRef<IInterface>>().Get())->AsJSon(false, false),
              QStringLiteral("{\"k\":\"\u00E9\"}"));
    EXPECT_EQ(fRecorder->MessagesOf(MSG_JSONSERVER_CLIENTDISCONNECT).size(), 1);
}

TEST_F(TCPRemoteModuleTest, TheSendFunctionsRaiseTheSocketErrors)
{
    EXPECT_THROW(TCPSendString(QStringLiteral("127.0.0.1"), 1, "x"), ESocketError);
    // 70000 lies above 65535, the highest port number, so this fails because of the port itself
    // and needs no answer from a peer.
    EXPECT_THROW(UDPSendString(QStringLiteral("127.0.0.1"), 70000, "x"), ESocketError);
}

TEST_F(TCPRemoteModuleTest, TheModulesProvideTheRemoteClassesInOrder)
{
    const auto registrations = ModuleRegistrations;
    // The lists are compared element by element, so a class that is added, removed or moved in a
    // module needs the same change here.
    EXPECT_EQ(registrations(ClassOf<TTCPRemoteModule>()),
              (QStringList{"class TTCPClientRemote", "class TTCPServerRemote", "class TUDPServerRemote",
                           "class TJSONServerRemote", "class TJSONClientRemote", "class TTCPLogInterface",
                           "class TUDPLogInterface"}));
    EXPECT_EQ(registrations(ClassOf<TArtNetModule>()), (QStringList{"class TArtNetDMXRemote"}));
}

} // namespace
