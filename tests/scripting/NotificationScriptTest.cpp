/*
 * Exercises background scripts as the program uses them: a script file is written, a
 * TNotificationScript loads it, messages go out through the fake instance's dispatcher, and the
 * result is read from its system log. Broadcast messages are handled while the test thread sleeps,
 * so the tests wait for a known log entry before they look at the rest. Usually a last message
 * serves as a marker: once its text is in the log, the messages sent before it have been dealt
 * with. SetUp must start the shared dispatchers before a script is made, and TearDown ends them
 * after the test's own scripts are gone.
 */
#include "scripting/NotificationScript.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/Module.h"
#include "scripting/BaseScriptPlugin.h"
#include "Foundation/FileTools.h"
#include "Foundation/MemoryManager.h"
#include "modules/Scripting/ScriptingEnumerationTables.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Names a procedure that other parts call directly.
class TCachingNotificationPlugin : public TBaseNotificationScriptPlugin
{
    KV_CLASS(TCachingNotificationPlugin, TBaseNotificationScriptPlugin)

public:
    using TBaseNotificationScriptPlugin::TBaseNotificationScriptPlugin;
    // Names two procedures on purpose: the test's script declares the first and not the second, so
    // both answers of HasMethod can be checked.
    void GetCachedMethodNames(QStringList& ioNames) const override
    {
        ioNames << QStringLiteral("OnRequest") << QStringLiteral("OnMissing");
    }

protected:
    // Protected, so an object cannot be deleted directly or placed on the stack; its references
    // decide when it goes.
    ~TCachingNotificationPlugin() override = default;
};

KV_DEFINE_CLASS(TCachingNotificationPlugin, [](TClassInfoBuilder<TCachingNotificationPlugin>&) {})

// The list with its message handler in reach.
class TTestScriptList : public TNotificationScriptList
{
    KV_CLASS(TTestScriptList, TNotificationScriptList)

public:
    using TNotificationScriptList::TNotificationScriptList;
    // Runs the protected handler on the calling thread. Its effects are there when the call
    // returns, so a test can also check that nothing was started, which no waiting could prove.
    void Handle(const TMessageRec& iMessage) { DoProcessMessage(iMessage); }

protected:
    ~TTestScriptList() override = default;
};

KV_DEFINE_CLASS(TTestScriptList, [](TClassInfoBuilder<TTestScriptList>&) {})

class NotificationScriptTest : public ::testing::Test
{
protected:
    // Runs before each test, so the registration and the start of the dispatchers are repeated
    // within one process. The configuration folder must exist before the configuration object is
    // made for it.
    void SetUp() override
    {
        RegisterScriptingEnumerationTables();
        InitializeSharedMessageDispatchers();
        QDir().mkpath(fDir.filePath(QStringLiteral("config")));
        fConfig = MakeRef<TIniFileConfiguration>(fDir.filePath(QStringLiteral("config")));
        fInstance.SetConfig(fConfig.Get());
    }
    void TearDown() override
    {
        // The instance lets go of the configuration before the dispatchers end. Scripts held by
        // local references in the test body have been released by this time.
        fInstance.SetConfig(nullptr);
        FinalizeSharedMessageDispatchers();
    }

    // Uses one fixed path, so a second call overwrites the file under a script that is already
    // loaded. That is how a change to the file is produced.
    QString WriteScript(const QString& iText, int iAgeOffsetSeconds = 0)
    {
        const QString path = fDir.filePath(QStringLiteral("background.kvs"));
        WriteFileBytes(path, iText.toUtf8());
        // A distinct modification time, whatever the file system's resolution.
        QFile file(path);
        // Qt sets a file time on an open file only, hence the opening without any write.
        file.open(QIODevice::ReadWrite);
        // With an offset of 5 the time lies five seconds ahead, so it differs from that of a file
        // written a moment earlier even where times are kept in whole seconds.
        file.setFileTime(QDateTime::currentDateTime().addSecs(iAgeOffsetSeconds), QFileDevice::FileModificationTime);
        return path;
    }
    // The script is returned switched off. Options and settings can still be changed before
    // SetActive(true) loads the file.
    TRef<TNotificationScript> MakeScript(const QString& iFilename)
    {
        const TRef<TNotificationScript> script = MakeInstanceObject<TNotificationScript>(&fInstance);
        script->SetFilename(iFilename);
        return script;
    }
    QStringList Messages() const
    {
        QStringList messages;
        for (const auto& entry : fInstance.SystemLog().Entries())
            messages << entry.Message;
        return messages;
    }
    // Waits until iDone holds for the log's messages.
    template <class F>
    bool WaitForLog(F iDone, int iTimeoutMs = 15000) const
    {
        // Asks every 10 ms and looks at the log before the clock, so a condition that holds
        // already returns at once. Sleeping blocks this thread, so the expected entry has to come
        // from another one. The result is false after the time limit, and the caller asserts on
        // it.
        QElapsedTimer timer;
        timer.start();
        while (!iDone(Messages())) {
            if (timer.elapsed() > iTimeoutMs)
                return false;
            QThread::msleep(10);
        }
        return true;
    }
    void Broadcast(TMessageType iType, TVariantArray iData)
    {
        // Does not report when the message has been handled; a test that needs the outcome calls
        // WaitForLog next.
        fInstance.Dispatcher().BroadcastMessage(TMessageRec::Create(0, iType, std::move(iData), {}));
    }

    QTemporaryDir fDir;
    TFakeInstanceData fInstance;
    TRef<TIniFileConfiguration> fConfig;
};

// Counts messages and not occurrences: a message with the text in it twice counts once. Upper and
// lower case differ, which keeps "Background script" apart from "in background script".
int Count(const QStringList& iMessages, const QString& iPart)
{
    int count = 0;
    for (const QString& message : iMessages)
        count += message.contains(iPart) ? 1 : 0;
    return count;
}

} // namespace

TEST_F(NotificationScriptTest, AFileOfEventProceduresLoadsAndRunsOnLoad)
{
    const QString path = WriteScript(QStringLiteral("procedure OnLoad; begin SystemLog('loaded'); end;\n"
                                                    "procedure OnUnload; begin SystemLog('unloaded'); end;\n"));
    const TRef<TNotificationScript> script = MakeScript(path);
    EXPECT_TRUE(script->GetOptions().Contains(nsoAutoReload));
    script->SetActive(true);
    EXPECT_TRUE(script->IsLoaded());
    // Compares the whole log, so the order counts too: the entry about loading comes before the
    // output of OnLoad. No waiting is needed, since SetActive does the loading before it returns.
    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("Loaded background script %1").arg(path), QStringLiteral("loaded")}));
    EXPECT_FALSE(script->HasMethod(QStringLiteral("onload")));  // only procedures the plug-ins name are cached
    script->SetActive(false);
    EXPECT_FALSE(script->IsLoaded());
    // OnUnload still runs, and can still write to the log, while the script is being switched off.
    EXPECT_EQ(Messages().last(), QStringLiteral("unloaded"));
}

TEST_F(NotificationScriptTest, AnEmptyFileNameOrACompileErrorLeavesItOff)
{
    const TRef<TNotificationScript> unnamed = MakeScript(QString());
    unnamed->SetActive(true);
    // A failed start has to show in GetActive, which goes back to false although true was just
    // set.
    EXPECT_FALSE(unnamed->GetActive());
    EXPECT_EQ(Count(Messages(), QStringLiteral("File name is not specified")), 1);
    // The assignment has no right-hand side, so the file does not compile and OnLoad is not
    // reached.
    const TRef<TNotificationScript> broken = MakeScript(WriteScript(QStringLiteral("procedure OnLoad; begin x := ; end;")));
    broken->SetActive(true);
    EXPECT_FALSE(broken->IsLoaded());
    EXPECT_FALSE(broken->GetActive());
}

TEST_F(NotificationScriptTest, TouchingTheFileReloadsIt)
{
    const TRef<TNotificationScript> script = MakeScript(WriteScript(
        QStringLiteral("procedure OnLoad; begin SystemLog('load 1'); end;\n"
                       "procedure OnUnload; begin SystemLog('unload 1'); end;\n"
                       "procedure OnRuntimeDataChange(Key: string; Value: string); begin SystemLog('probe ' + Key); end;\n")));
    // The option is on by default, so it is taken away before loading.
    script->SetOptions({});
    script->SetActive(true);
    ASSERT_TRUE(script->IsLoaded());
    WriteScript(QStringLiteral("procedure OnLoad; begin SystemLog('load 2'); end;\n"), 5);
    // Without the option a change is left alone: a check of the file, then
    // a message the script answers; once the answer is there, the check ran.
    fInstance.Dispatcher().PostMessage(script->GetMessageHandle(), script->GetObjectID(), MSG_CHECK_FILEAGE, TVariantArray{}, {});
    Broadcast(MSG_RUNTIMEDATA_CHANGE, {QStringLiteral("k"), QStringLiteral("v")});
    ASSERT_TRUE(WaitForLog([](const QStringList& iMessages) { return iMessages.contains(QStringLiteral("probe k")); }));
    EXPECT_FALSE(Messages().contains(QStringLiteral("load 2")));
    // The checks go on: with the option, the change is found.
    script->SetOptions({nsoAutoReload});
    // The test posts no further check itself; the change is found by a check that comes without
    // its help.
    ASSERT_TRUE(WaitForLog([](const QStringList& iMessages) { return iMessages.contains(QStringLiteral("load 2")); }));
    const QStringList messages = Messages();
    // The old script's ONUNLOAD before the new one's ONLOAD.
    EXPECT_LT(messages.indexOf(QStringLiteral("unload 1")), messages.indexOf(QStringLiteral("load 2")));
    // Belongs to the line above: indexOf gives -1 for an absent entry, which would be less than
    // any position and let the comparison pass.
    EXPECT_GE(messages.indexOf(QStringLiteral("unload 1")), 0);
    EXPECT_TRUE(script->IsLoaded());
}

TEST_F(NotificationScriptTest, ARaisingHandlerLogsOneEntryPerMessageWithItsPosition)
{
    const TRef<TNotificationScript> script = MakeScript(WriteScript(QStringLiteral(
        "procedure OnExecuteCommand(Command: string);\n"
        "begin\n"
        "  raise Exception.Create('bad ' + Command);\n"
        "end;\n"
        "procedure OnRuntimeDataChange(Key: string; Value: string); begin SystemLog('data ' + Key); end;\n")));
    script->SetActive(true);
    ASSERT_TRUE(script->IsLoaded());
    // Two failing messages, then one that succeeds. Its entry shows that the script is still
    // loaded and answering after both errors.
    Broadcast(MSG_EXECUTE, {QStringLiteral("one")});
    Broadcast(MSG_EXECUTE, {QStringLiteral("two")});
    Broadcast(MSG_RUNTIMEDATA_CHANGE, {QStringLiteral("k"), QStringLiteral("v")});
    ASSERT_TRUE(WaitForLog([](const QStringList& iMessages) { return iMessages.contains(QStringLiteral("data k")); }));
    const QStringList messages = Messages();
    EXPECT_EQ(Count(messages, QStringLiteral("Runtime error \"bad one\" in background script")), 1);
    EXPECT_EQ(Count(messages, QStringLiteral("Runtime error \"bad two\" in background script")), 1);
    EXPECT_EQ(Count(messages, QStringLiteral("(line 3, column")), 2) << messages.join(u'\n').toStdString();
    EXPECT_EQ(Count(messages, QStringLiteral("handling message: MSG_EXECUTE")), 2) << messages.join(u'\n').toStdString();
}

TEST_F(NotificationScriptTest, ARunawayHandlerIsStoppedAndTheScriptGoesOn)
{
    // A low limit keeps the test short; the loop in the script never ends by itself.
    fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("BackgroundScriptTimeLimit"), 300);
    const TRef<TNotificationScript> script = MakeScript(WriteScript(QStringLiteral(
        "procedure OnExecuteCommand(Command: string); begin while true do ; end;\n"
        "procedure OnRuntimeDataChange(Key: string; Value: string); begin SystemLog('still here'); end;\n")));
    script->SetActive(true);
    ASSERT_TRUE(script->IsLoaded());
    Broadcast(MSG_EXECUTE, {QStringLiteral("loop")});
    // Can be answered only after the endless handler has been stopped, because it is sent to the
    // same script behind it.
    Broadcast(MSG_RUNTIMEDATA_CHANGE, {QStringLiteral("k"), QStringLiteral("v")});
    ASSERT_TRUE(WaitForLog([](const QStringList& iMessages) { return iMessages.contains(QStringLiteral("still here")); }));
    EXPECT_EQ(Count(Messages(), QStringLiteral("in background script")), 1);
}

TEST_F(NotificationScriptTest, TheListStartsItsScriptsOnlyInThePlayout)
{
    const QString path = WriteScript(QStringLiteral("procedure OnLoad; begin SystemLog('started'); end;\n"));
    // The list's handler, called here, so the outcome of each start-up is known.
    for (const TInstanceRunMode mode : {rmOther, rmPlayout}) {
        fInstance.SetRunMode(mode);
        const TRef<TTestScriptList> list = MakeInstanceObject<TTestScriptList>(&fInstance);
        const TRef<TNotificationScript> script = MakeScript(path);
        list->Add(static_cast<INotificationScript*>(script.Get()));
        // In the mode rmOther this must do nothing, in rmPlayout it switches on the list and with
        // it the script.
        list->Handle(TMessageRec::Create(0, MSG_INSTANCE_STARTUP, {}));
        EXPECT_EQ(list->GetActive(), mode == rmPlayout);
        EXPECT_EQ(script->IsLoaded(), mode == rmPlayout);
        list->Handle(TMessageRec::Create(0, MSG_INSTANCE_SHUTDOWN, {}));
        EXPECT_FALSE(script->IsLoaded());
    }
    // Two passes, but OnLoad ran in the playout pass alone.
    EXPECT_EQ(Count(Messages(), QStringLiteral("started")), 1);
    // The start-up as the instance announces it.
    fInstance.SetRunMode(rmPlayout);
    const TRef<TNotificationScriptList> list = MakeInstanceObject<TNotificationScriptList>(&fInstance);
    list->Add(MakeScript(path).Get());
    Broadcast(MSG_INSTANCE_STARTUP, {});
    // One entry is left from the loop above, so the start through the dispatcher brings the count
    // to 2.
    ASSERT_TRUE(WaitForLog([](const QStringList& iMessages) { return Count(iMessages, QStringLiteral("started")) == 2; }));
}

TEST_F(NotificationScriptTest, TheScriptKnowsTheCachedProceduresItDeclaresWithoutCase)
{
    // The plug-in class reaches the script through the instance's factory, so the factory must be
    // set before the script is made.
    TFactory factory(&fInstance, TFactoryConstructors{});
    ProvideClass(&factory, ClassOf<TCachingNotificationPlugin>(), 0);
    fInstance.SetFactory(&factory);
    {
        const TRef<TNotificationScript> script =
            MakeScript(WriteScript(QStringLiteral("procedure onrequest(iPath: string); begin end;\n")));
        script->SetActive(true);
        ASSERT_TRUE(script->IsLoaded());
        // True needs both sides: a plug-in names the procedure and the script declares it. The
        // script writes onrequest, so the comparison ignores case.
        EXPECT_TRUE(script->HasMethod(QStringLiteral("OnRequest")));
        EXPECT_TRUE(script->HasMethod(QStringLiteral("ONREQUEST")));
        EXPECT_FALSE(script->HasMethod(QStringLiteral("OnMissing")));
        script->SetActive(false);
        // What was remembered about the procedures goes away when the script is switched off.
        EXPECT_FALSE(script->HasMethod(QStringLiteral("OnRequest")));
    }
    // The factory is a local object and the instance outlives it, so it is taken out before it is
    // destroyed. The inner block has released the script by then.
    fInstance.SetFactory(nullptr);
}

namespace {

// The second field of statm is the number of resident pages: 2500 pages of 4096 bytes give
// 10,240,000 bytes. Where the file cannot be read the result is 0.
qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * qint64(sysconf(_SC_PAGESIZE)) : 0;
}

} // namespace

// A script whose globals grow by a little on every event is unloaded at
// its memory cap, with a log line, and its memory goes back.
TEST_F(NotificationScriptTest, AScriptThatKeepsGrowingIsUnloadedAtItsMemoryCapAndGivesItsMemoryBack)
{
    fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("ScriptMemoryLimit"), 64);
    // Each event adds one string of 1,000,000 characters at two bytes each. It is kept in a global
    // array, so it outlives the handler call, and no single event is large enough to reach the
    // cap.
    const QString path = WriteScript(QStringLiteral(
        "var a: array of string;\n"
        "procedure OnExecuteCommand(Command: string);\n"
        "var n: integer;\n"
        "begin n := Length(a); SetLength(a, n + 1); a[n] := StringOfChar('x', 1000000); end;\n"));
    const TRef<TNotificationScript> script = MakeScript(path);
    script->SetActive(true);
    ASSERT_TRUE(script->IsLoaded());
    // Measured after loading, so the comparisons at the end cover the growth and not the cost of
    // the script itself.
    const qint64 allocated = AllocatedMemoryBytes();
    const qint64 resident = ResidentBytes();
    // 2 MB an event: the cap is passed at the 33rd.
    for (int i = 0; i < 60; ++i)
        Broadcast(MSG_EXECUTE, {QStringLiteral("grow")});
    const QString unloaded = QStringLiteral("Background script %1 unloaded: Out of memory").arg(path);
    ASSERT_TRUE(WaitForLog([&](const QStringList& iMessages) { return Count(iMessages, unloaded) == 1; }))
        << Messages().join(u'\n').toStdString();
    EXPECT_FALSE(script->IsLoaded());
    // Events go on arriving after the cap is reached, yet the error is logged once.
    EXPECT_EQ(Count(Messages(), QStringLiteral("in background script")), 1);
    // The margin of 16 MB leaves room for log entries and other small allocations, but is far
    // below what the script held at its cap. Resident memory gets 32 MB, since an allocator may
    // keep some freed pages.
    EXPECT_LT(AllocatedMemoryBytes(), allocated + 16 * 1024 * 1024);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers' allocators keep freed memory in quarantine.
    EXPECT_LT(ResidentBytes(), resident + 32 * 1024 * 1024);
#else
    Q_UNUSED(resident);
#endif
}
