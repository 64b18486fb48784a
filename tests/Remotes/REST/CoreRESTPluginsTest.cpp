/*
 * Hands POST requests straight to the actions plug-in, without an HTTP server, and checks the
 * command policy from both ends. The status tells whether a request was accepted; the observer on
 * the remote controller records each command that was really announced. An accepted list may still
 * be running when the request returns, so the test waits for the announcements and TearDown waits
 * for the background lists.
 */
#include "Remotes/REST/CoreRESTPlugins.h"

#include "Actions/ActionClasses.h"
#include "Actions/ActionEnumerationTables.h"
#include "Actions/ActionList.h"
#include "Actions/BackgroundActionLists.h"
#include "Actions/ExecuteCommandAction.h"
#include "Classes/MessageTestSupport.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/Module.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"

#include <memory>

namespace {

// POST /actions with a real router: what reaches the handlers is what the
// router announces.
class ExecuteActionsRESTPluginTest : public TRemoteTest
{
protected:
    void SetUp() override
    {
        // Done before any action is created or saved in the tests.
        RegisterActionEnumerationTables();
        TFactoryConstructors constructors;
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TActionList>(iInstance);
        };
        // The factory has to be set on the instance before classes are provided and lists are made
        // from it.
        fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
        fInstance.SetFactory(fFactory.get());
        for (const TClass actionClass : ActionClasses())
            ProvideClass(fFactory.get(), actionClass, 0);
        fController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fController.Get());
        // Keeps the first data value of MSG_EXECUTE messages, the command text, and ignores other
        // messages.
        fObserver = fInstance.Dispatcher().CreateQueue(
            [this](const TMessageRec& iMessage) {
                if (iMessage.MessageType == MSG_EXECUTE)
                    fAnnounced.Append(iMessage.Data.value(0).toString());
            },
            false);
        fController->AddObserver(fObserver);
        fPlugin = MakeRef<TExecuteActionsRESTPlugin>(&fInstance);
    }
    // The order matters: running action lists may still use the controller and the factory, so
    // they are waited for first. The queue is deleted next, since its callback writes to
    // fAnnounced, and the instance lets go of each object before it is released.
    void TearDown() override
    {
        EXPECT_TRUE(WaitForBackgroundActionLists(std::chrono::seconds(10)));
        fInstance.Dispatcher().DeleteQueue(fObserver);
        fInstance.SetRemoteController(nullptr);
        fController.Reset();
        fInstance.SetFactory(nullptr);
        fFactory.reset();
    }

    // The status of a POST of one command action; 200 when it was accepted.
    int Post(const QString& iCommand)
    {
        // Builds a real action list and sends its saved form, so the plug-in has to load the
        // command from a document as it would from a client.
        const TRef<IActionList> list = fFactory->CreateActionList();
        const TRef<TExecuteCommandAction> action = MakeInstanceObject<TExecuteCommandAction>(&fInstance);
        action->SetCommand(iCommand);
        list->Add(action.Get());
        TRESTRequest request;
        request.Method = QStringLiteral("POST");
        request.Document = QStringLiteral("/actions");
        // The request counts as logged in, so a 403 below is about the command and not about a
        // missing token.
        request.BearerAuthenticated = true;
        request.UploadDocument = list->Save(0);
        TRef<IPersistentStorage> response;
        try {
            fPlugin->HandleRequest(request, response);
        } catch (const ERESTException& e) {
            return e.Code();
        }
        return 200;
    }

    std::unique_ptr<TFactory> fFactory;
    TRef<TRemoteController> fController;
    TMessageHandle fObserver = 0;
    TRecorder<QString> fAnnounced;
    TRef<TExecuteActionsRESTPlugin> fPlugin;
};

TEST_F(ExecuteActionsRESTPluginTest, EveryCommandOfACommandActionPassesThePolicy)
{
    struct TCase
    {
        const char* Name;
        QString Command;
    };
    // The request comes from no remote with file commands allowed.
    const QList<TCase> refused{
        {"a file command after the first", QStringLiteral("SYSTEMLOG x;PLAYLIST 1 LOAD /etc/hostname")},
        {"a leading blank", QStringLiteral(" PLAYLIST 1 LOAD /etc/hostname")},
        {"a quoted first part", QStringLiteral("\"PLAYLIST 1 LOAD /etc/hostname\";SYSTEMLOG y")},
        {"an RPC after a sleep", QStringLiteral("SYSTEMLOG z;SLEEP 1;RPC host X")},
    };
    // Each text hides its forbidden command from a check that looks just at the beginning: behind
    // a semicolon, a blank, a quote or a SLEEP. One such part must refuse the whole text.
    for (const TCase& test : refused) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(Post(test.Command), 403);
    }
    EXPECT_EQ(Post(QStringLiteral("SYSTEMLOG a;PLAYLIST 1 NEXT")), 200);
    // The two parts of the accepted text are announced separately and in order. Had a refused text
    // run its harmless part, SYSTEMLOG x would stand first in this list.
    ASSERT_TRUE(fAnnounced.WaitForCount(2));
    EXPECT_EQ(fAnnounced.Items(), (QList<QString>{QStringLiteral("SYSTEMLOG a"), QStringLiteral("PLAYLIST 1 NEXT")}));
}

} // namespace
