#include "modules/LWCP/VXLWCPRemote.h"

#include "Foundation/PersistentStorage.h"
#include "Remotes/FakeScript.h"
#include "Remotes/LineConsoleTestSupport.h"
#include "Support/LoopbackCapture.h"
#include "modules/LWCP/LWCPModule.h"
#include "modules/LWCP/LWCPScriptPlugins.h"

#include <QMutex>

namespace {

class VXLWCPRemoteTest : public TLineConsoleTest
{
protected:
    TRef<TVXLWCPRemote> StartVX(TFakeConsole& iConsole, const QString& iStudio = QStringLiteral("3"),
                                const QString& iPassword = QStringLiteral("pa\"ss"))
    {
        return Start<TVXLWCPRemote>(iConsole, [&](TVXLWCPRemote& ioRemote) {
            ioRemote.SetUser(QStringLiteral("op \"1\""));
            ioRemote.SetPassword(iPassword);
            ioRemote.SetStudio(iStudio);
        });
    }
};

TEST_F(VXLWCPRemoteTest, TheModuleRegistersTheRemoteAndItsScriptPlugins)
{
    EXPECT_EQ(ModuleRegistrations(ClassOf<TLWCPModule>()),
              (QStringList{"class TVXLWCPRemote", "class TLWCPScriptPlugin", "class TLWCPNotificationScriptPlugin"}));
    const TRef<TVXLWCPRemote> remote = Make<TVXLWCPRemote>();
    EXPECT_EQ(remote->GetPort(), 20518);
}

TEST_F(VXLWCPRemoteTest, TheLoginCarriesTheEscapedUserAndPasswordAndTheMonitorSeesItMasked)
{
    TFakeConsole console(QStringLiteral("lwcp"));
    TLoopbackCapture capture(console.Port());
    ASSERT_TRUE(capture.IsReady()) << capture.Error().toStdString();
    const TRef<TVXLWCPRemote> remote = StartVX(console);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line")));
    const QString login = QStringLiteral(R"(login cc user="op \"1\"", password="pa\"ss")");
    EXPECT_EQ(console.Lines(), QStringList{login});
    EXPECT_EQ(console.Count(QStringLiteral("error")), 0);
    // On the wire exactly once, in full, as tshark saw it.
    EXPECT_TRUE(capture.WaitUntil([&](const QMap<int, TLoopbackCapture::TStream>& iStreams) {
        return !iStreams.isEmpty() && iStreams.first().ToPort.contains("password");
    }));
    capture.Stop();
    const QMap<int, TLoopbackCapture::TStream> streams = capture.Streams();
    ASSERT_EQ(streams.size(), 1);
    EXPECT_EQ(streams.first().ToPort, login.toUtf8() + "\r\n");

    // What observers (the monitor page) see has the password masked.
    ASSERT_TRUE(WaitUntil([&] { return !Texts(MSG_LWCP_SEND).isEmpty(); }));
    EXPECT_EQ(Texts(MSG_LWCP_SEND), QStringList{QStringLiteral(R"(login cc user="op \"1\"", password="********")")});
    for (const QString& entry : LogTexts())
        EXPECT_FALSE(entry.contains(QStringLiteral("pa\"ss"))) << entry.toStdString();
}

TEST_F(VXLWCPRemoteTest, ASuccessfulLoginSelectsTheStudioByIDOrByName)
{
    struct TCase
    {
        const char* Studio;
        const char* Selection;
    };
    const TCase cases[] = {{"3", "select studio id=3"}, {"Studio \"A\"", R"(select studio name="Studio \"A\"")"}};
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Studio);
        TFakeConsole console(QStringLiteral("lwcp"));
        const TRef<TVXLWCPRemote> remote = StartVX(console, QString::fromUtf8(row.Studio));
        ASSERT_TRUE(console.WaitFor(QStringLiteral("line")));
        console.SendLine(QStringLiteral("ack cc logged=TRUE"));
        ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), 2));
        EXPECT_EQ(console.Lines().value(1), QString::fromUtf8(row.Selection));
        EXPECT_TRUE(WaitForLog(QStringLiteral("Telos VX LWCP: logged in")));
        EXPECT_EQ(console.Count(QStringLiteral("error")), 0);
        remote->SetActive(false);
    }
}

TEST_F(VXLWCPRemoteTest, ErrorsAndFailedLoginsAreLoggedAndTheConnectionStays)
{
    TFakeConsole console(QStringLiteral("lwcp"));
    const TRef<TVXLWCPRemote> remote = StartVX(console);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line")));
    // An error ack logs the device's text, also for the login's object.
    console.SendLine(QStringLiteral(R"(ack cc $status=ERR, $msg="Bad password")"));
    EXPECT_TRUE(WaitForLog(QStringLiteral("Telos VX LWCP: Bad password")));
    console.SendLine(QStringLiteral("ack cc logged=FALSE"));
    EXPECT_TRUE(WaitForLog(QStringLiteral("Telos VX LWCP: login failed")));
    // Verb and object alone, and properties that do not parse.
    console.SendLine(QStringLiteral("ack cc"));
    EXPECT_TRUE(WaitForLog(QStringLiteral("LWCP: Unexpected input: ack cc")));
    console.SendLine(QStringLiteral("event studio.line#1 state=-1"));
    EXPECT_TRUE(WaitForLog(QStringLiteral("LWCP: Parse error: Syntax error (1)")));
    console.SendLine(QStringLiteral("event studio.line#1 hybrid=99999999999"));
    EXPECT_TRUE(WaitForLog(QStringLiteral("LWCP: Parse error: '99999999999' is not a valid integer value")));
    // A line beyond 64 KiB is dropped before parsing; the next one is read.
    console.Send(QByteArray("event studio.line#1 comment=\"") + QByteArray(70000, 'x') + "\"\r\n");
    console.SendLine(QStringLiteral("event studio.line#4 state=IDLE"));
    ASSERT_TRUE(WaitUntil([&] { return !fRecorder->MessagesOf(MSG_VX_LINEEVENT).isEmpty(); }))
        << LogTexts().join(u'\n').toStdString();
    EXPECT_EQ(fRecorder->MessagesOf(MSG_VX_LINEEVENT).size(), 1);
    EXPECT_EQ(fRecorder->MessagesOf(MSG_VX_LINEEVENT).first().Data.value(0).toInt(), 4);
    // No studio was selected, and the connection is still the first one.
    EXPECT_EQ(console.Lines().size(), 1);
    EXPECT_EQ(console.Count(QStringLiteral("connected")), 1);
    EXPECT_EQ(console.Count(QStringLiteral("disconnected")), 0);
}

TEST_F(VXLWCPRemoteTest, APasswordEndingInABackslashIsNotSent)
{
    TFakeConsole console(QStringLiteral("lwcp"));
    const TRef<TVXLWCPRemote> remote = StartVX(console, QStringLiteral("3"), QStringLiteral(R"(top\secret\)"));
    EXPECT_TRUE(WaitForLog(
        QStringLiteral("Telos VX LWCP: The password cannot be sent: LWCP cannot carry a text that ends in a backslash")));
    console.Settle();
    EXPECT_TRUE(console.Lines().isEmpty());
    for (const QString& entry : LogTexts())
        EXPECT_FALSE(entry.contains(QStringLiteral("secret"))) << entry.toStdString();
    // A call with such a number raises to the script and sends nothing.
    EXPECT_THROW(remote->CallNumber(1, QStringLiteral(R"(555\)")), ELWCPValueError);
}

TEST_F(VXLWCPRemoteTest, CallControlSendsOneLinePerOperation)
{
    TFakeConsole console(QStringLiteral("lwcp"));
    const TRef<TVXLWCPRemote> remote = StartVX(console);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line")));
    remote->CallNumber(2, QStringLiteral("+49 \"30\""));
    remote->TakeCall(2);
    remote->HoldCall(0, true);
    remote->HoldCall(1, false);
    remote->DropCall(2);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line"), 6));
    EXPECT_EQ(console.Lines().mid(1), (QStringList{R"(call studio.line#2 number="+49 \"30\"")", "take studio.line#2",
                                                   "hold studio.line ready=TRUE", "hold studio.line#1 ready=FALSE",
                                                   "drop studio.line#2"}));
    EXPECT_EQ(console.Count(QStringLiteral("error")), 0);
}

TEST_F(VXLWCPRemoteTest, LineEventsReachTheScriptWithTheirElevenValues)
{
    const TRef<TLWCPNotificationScriptPlugin> plugin = MakeInstanceObject<TLWCPNotificationScriptPlugin>(&fInstance);
    const TRef<TFakeScript> script = MakeRef<TFakeScript>();
    QMutex lock;
    QList<QVariantList> calls;
    QList<QVariantList> commands;
    script->Procedures.insert(QStringLiteral("onvxlineevent"), [&](const QVariantList& iArguments) {
        QMutexLocker locker(&lock);
        calls.append(iArguments);
        return QVariant();
    });
    script->Procedures.insert(QStringLiteral("OnLWCPCommand"), [&](const QVariantList& iArguments) {
        QMutexLocker locker(&lock);
        commands.append(iArguments);
        return QVariant();
    });
    plugin->AfterCompile(script.Get());

    TFakeConsole console(QStringLiteral("lwcp"));
    const TRef<TVXLWCPRemote> remote = StartVX(console);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("line")));
    console.SendLine(QStringLiteral(R"(event studio.line#2 hybrid=1, comment="Listener", state=ON_AIR, )"
                                    R"(callstate=TALKING, time=42, cause=0, busy=TRUE, remote="5551234", )"
                                    R"(caller_id="Anna", direction=INCOMING)"));
    console.SendLine(QStringLiteral("event studio.line state=IDLE"));
    console.SendLine(QStringLiteral("event studio.line#x state=IDLE"));
    console.SendLine(QStringLiteral("event studio.line#99999999999 state=IDLE"));
    const auto count = [&](const QList<QVariantList>& iList) {
        QMutexLocker locker(&lock);
        return iList.size();
    };
    ASSERT_TRUE(WaitUntil([&] { return count(calls) >= 2 && count(commands) >= 4; }));
    EXPECT_TRUE(WaitForLog(
        QStringLiteral("LWCP: Number out of range: 99999999999 in \"studio.line#99999999999\"")));
    QThread::msleep(100);
    QMutexLocker locker(&lock);
    ASSERT_EQ(calls.size(), 2);
    const TRef<IInterface> sender = calls[0].value(0).value<TRef<IInterface>>();
    EXPECT_EQ(sender.Get(), static_cast<IInterface*>(static_cast<IVXLWCPRemote*>(remote.Get())));
    EXPECT_EQ(calls[0].mid(1), (QVariantList{2, 1, "Listener", "ON_AIR", "TALKING", 42, 0, true, "5551234", "Anna",
                                             "INCOMING"}));
    EXPECT_EQ(calls[1].mid(1), (QVariantList{0, 0, "", "IDLE", "", 0, 0, false, "", "", ""}));
    // Every parsed message is announced, the one that is no line event too.
    // The line beyond 32 bits is announced, but is no line event.
    ASSERT_EQ(commands.size(), 4);
    EXPECT_EQ(commands[2].value(2).toString(), QStringLiteral("studio.line#x"));
    const TRef<IPersistentObject> data = Query<IPersistentObject>(commands[2].value(3).value<TRef<IInterface>>());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->FindString(QStringLiteral("state"), QString()), QStringLiteral("IDLE"));
    plugin->Finalize();
}

TEST_F(VXLWCPRemoteTest, TheScriptFunctionFindsTheVXRemoteByPosition)
{
    const TRef<TLWCPScriptPlugin> plugin = MakeInstanceObject<TLWCPScriptPlugin>(&fInstance);
    const TRef<TFakeScript> script = MakeRef<TFakeScript>();
    plugin->OnCompile(script.Get());
    EXPECT_EQ(script->Headers, TLWCPScriptPlugin::FunctionHeaders());
    const TRef<TVXLWCPRemote> remote = Make<TVXLWCPRemote>();
    fController->Add(static_cast<IRemote*>(remote.Get()));
    const TScriptRoutine find = script->Functions.value(QStringLiteral("VXLWCPRemote"));
    EXPECT_EQ(Query<IVXLWCPRemote>(find({0}).value<TRef<IInterface>>()).Get(), static_cast<IVXLWCPRemote*>(remote.Get()));
    try {
        find({1});
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("No such remote (1)."));
    }
}

} // namespace
