/*
 * Drives one instance object through its public calls and its message handler, then checks what it
 * broadcasts, logs, stores and starts. The fixture builds the instance on a temporary root folder
 * and injects substitutes through the service factories: an observer adapter that keeps messages,
 * a shared fake log, and action lists that write their names to a journal instead of running. A
 * test writes and flushes its configuration first, then calls Create, acts, and compares the
 * recorded traces. Logic engine parameters change on another thread, so those are polled with a
 * deadline, while the other results are read directly after the call.
 */
#include "Classes/Instance/InstanceData.h"

#include "Foundation/PersistentStorage.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Instance/CommandPolicyScope.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeSystemLog.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "logging/ObserveAdapter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Keeps what the instance broadcasts, synchronously, in order.
class TRecordingObserveAdapter final : public TRefCounted, public IObserveAdapter
{
public:
    // Observers are ignored: the recorded list is the sole destination of a broadcast, so tests
    // read it through DataOf.
    void AddObserver(TMessageHandle) override {}
    void RemoveObserver(TMessageHandle) override {}
    TObjectID GetObjectID() const override { return 0; }
    void BroadcastMessage(const TMessageRec& iMessage) override
    {
        // The lock lets DataOf read the list while another thread is broadcasting.
        std::lock_guard lock(fLock);
        fMessages.append(iMessage);
    }

    // Returns copies of the data arrays of one message type, in broadcast order, so the caller can
    // compare them after the lock is released. The result is empty if no such message was sent.
    QList<TVariantArray> DataOf(TMessageType iType) const
    {
        std::lock_guard lock(fLock);
        QList<TVariantArray> data;
        for (const TMessageRec& message : fMessages) {
            if (message.MessageType == iType)
                data.append(message.Data);
        }
        return data;
    }

private:
    // Private, so the object can't live on the stack or be deleted directly; its lifetime belongs
    // to the reference count.
    ~TRecordingObserveAdapter() override = default;

    // Mutable because the const method DataOf has to lock it too.
    mutable std::mutex fLock;
    QList<TMessageRec> fMessages;
};

// The file names of the action lists started, in order; those run in the
// caller's thread are marked "now".
class TActionJournal
{
public:
    void Append(const QString& iName)
    {
        std::lock_guard lock(fLock);
        fNames.append(iName);
    }
    // Hands out a snapshot. Tests note its size before a step and look at the names from that
    // index on, since the journal is not cleared within a test.
    QStringList Names() const
    {
        std::lock_guard lock(fLock);
        return fNames;
    }

private:
    mutable std::mutex fLock;
    QStringList fNames;
};

// Stands in for the action lists that the instance creates through its factory. Loading keeps the
// file name, and starting the list writes that name to the journal, so a test sees which list was
// started and in which way, with no action carried out.
class TJournalActionList final : public TSerializableList, public virtual IActionList
{
    KV_CLASS(TJournalActionList, TSerializableList)

public:
    // The journal is kept by reference and must outlive the list.
    TJournalActionList(IInstanceData* iInstance, TActionJournal& ioJournal)
        : TSerializableList(iInstance)
        , fJournal(ioJournal)
    {
    }

    // The file is not opened, so empty files are enough for the tests. Dropping the folder keeps
    // the expected names independent of the temporary path: "lists/Jingles.kva" becomes
    // "Jingles.kva".
    void LoadFromFile(const QString& iFilename) override { fName = QFileInfo(iFilename).fileName(); }
    void SaveToFile(const QString&) const override {}
    TRef<IAction> GetItem(int) const override { return {}; }
    QString GetCaptions() const override { return {}; }
    // A list run for a command source names the source.
    void Execute(int, double) override
    {
        // The policy is looked up during the run, so the entry shows which scope was active at
        // that moment. Without one the entry is "Jingles.kva now"; under a policy whose source is
        // "Studio remote" it is "Jingles.kva now for Studio remote".
        const std::optional<TCommandPolicy> policy = TCommandPolicyScope::Current();
        fJournal.Append(fName + QStringLiteral(" now") + (policy ? QStringLiteral(" for ") + policy->Source : QString()));
    }
    // The bare name, without "now", is what tells an asynchronous start from a direct run in the
    // journal.
    void ExecuteAsync(int, double) override { fJournal.Append(fName); }

private:
    ~TJournalActionList() override = default;

    TActionJournal& fJournal;
    QString fName;
};

KV_DEFINE_CLASS(TJournalActionList, [](TClassInfoBuilder<TJournalActionList>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtNone));
})

// Lets a test hand messages to the instance's handler directly.
class TProbeInstance : public TInstanceData
{
public:
    using TInstanceData::TInstanceData;

    // Calls the handler in the test's own thread instead of posting the message, so a test can
    // check the effect as soon as this returns. Objects that travel with a message, such as a
    // command policy or a parameter update, go in iExtData; it stays null for plain messages.
    void Deliver(TMessageType iType, TVariantArray iData, TRef<IInterface> iExtData = {})
    {
        DoProcessMessage(TMessageRec::Create(0, iType, std::move(iData), std::move(iExtData)));
    }

protected:
    ~TProbeInstance() override = default;
};

// Shared by all tests in the program run and not cleared here, so entries pile up. A test has to
// note the entry count before a step and pass it to LoggedSince instead of expecting an empty log.
TFakeSystemLog gStateLog;

// Sets up the folder, the substitute services and the shared dispatchers for each test. The
// instance itself is left to Create, so that a test can write configuration files beforehand.
class InstanceStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Opened before an instance can exist and closed in TearDown after the instance is
        // finalized, so the instance lives wholly between the two calls.
        InitializeSharedMessageDispatchers();
        BuildEnumerationTables();
        RegisterInstanceEnumerations();
        ASSERT_TRUE(fRoot.isValid());
        ASSERT_TRUE(QDir(fRoot.path()).mkdir(QStringLiteral("config")));
        fServices.SystemLog = [](IInstanceData*, const TSystemLogConfig&) { return TRef<ISystemLog>(&gStateLog); };
        fServices.ObserveAdapter = [this](IInstanceData*) { return TRef<IObserveAdapter>(fAdapter.Get()); };
        // Each list gets a reference to this fixture's journal, so the lists of one test write to
        // the same place in the order they are started.
        fServices.FactoryConstructors.ActionList = [this](IInstanceData* iInstance) {
            return TRef<IActionList>(MakeInstanceObject<TJournalActionList>(iInstance, fActions));
        };
        // Creates the empty files for the state changes, for example "config/OnAirActions.kva" for
        // "OnAir". The tests expect these names in the journal.
        for (const char* name : {"OnAir", "OffAir", "PFLOn", "PFLOff", "ExtPFLOn", "ExtPFLOff"}) {
            QFile file(fRoot.filePath(QStringLiteral("config/%1Actions.kva").arg(QLatin1String(name))));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override
    {
        // Null when an assertion in SetUp stopped the test before Create, because TearDown still
        // runs then.
        if (fInstance)
            fInstance->Finalize();
        FinalizeSharedMessageDispatchers();
    }

    // Opens the configuration in the folder below the instance's root. Call Flush after writing
    // and before Create, so that the values are on disk when the instance is built.
    TRef<TIniFileConfiguration> Config() const
    {
        return MakeRef<TIniFileConfiguration>(fRoot.path() + QStringLiteral("/config"));
    }

    // Meant to be called once per test: TearDown finalizes just the instance that fInstance holds
    // at the end, so a second call would drop the first one without Finalize.
    TProbeInstance& Create()
    {
        TInstanceSettings settings;
        settings.RootFolder = fRoot.path();
        fInstance = MakeRef<TProbeInstance>(settings, fServices);
        return *fInstance;
    }

    // The engine applies values on its own thread.
    bool WaitForParameter(const QString& iID, bool iValue) const
    {
        // Ten seconds is the upper limit, not the usual wait: the loop ends as soon as the value
        // matches. The steady clock keeps the limit independent of changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            TParameterValue value;
            // A parameter that doesn't exist yet counts as no match, even when false is awaited. A
            // false left from before a change would match at once, so tests wait for true before
            // they switch off and wait for false.
            if (fInstance->GetLogicEngine()->TryGetParameterValue(iID, value) && value.ToBoolean() == iValue)
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    // Returns the texts logged from index iStart on. With 5 entries noted before a step and 6
    // after it, the result is the one new text; with nothing new it is an empty list.
    QStringList LoggedSince(qsizetype iStart) const
    {
        QStringList messages;
        const auto entries = gStateLog.Entries();
        for (qsizetype i = iStart; i < entries.size(); ++i)
            messages.append(entries[i].Message);
        return messages;
    }

    QTemporaryDir fRoot;
    TInstanceServices fServices;
    TRef<TRecordingObserveAdapter> fAdapter = MakeRef<TRecordingObserveAdapter>();
    TActionJournal fActions;
    // Declared last and therefore destroyed first, while the journal, the adapter, the services
    // and the folder it uses still exist.
    TRef<TProbeInstance> fInstance;
};

// The second switch-on changes nothing, not even the source: the one message keeps "Remote 1".
// SetOnAir passes no source, so the off message carries an empty text. Both action lists are
// started asynchronously, hence the names without "now".
TEST_F(InstanceStateTest, OnAirTwiceSendsOneMessage)
{
    TProbeInstance& instance = Create();

    instance.SetOnAirEx(true, QStringLiteral("Remote 1"));
    instance.SetOnAirEx(true, QStringLiteral("Remote 2"));
    EXPECT_TRUE(instance.GetOnAir());
    EXPECT_TRUE(WaitForParameter(QStringLiteral("State/On Air"), true));

    instance.SetOnAir(false);
    EXPECT_EQ(fAdapter->DataOf(MSG_INSTANCE_ONAIRCHANGE),
              (QList<TVariantArray>{{true, QStringLiteral("Remote 1")}, {false, QString()}}));
    EXPECT_TRUE(WaitForParameter(QStringLiteral("State/On Air"), false));
    EXPECT_EQ(fActions.Names(), (QStringList{"OnAirActions.kva", "OffAirActions.kva"}));
}

TEST_F(InstanceStateTest, PFLCountersAnnounceTheFirstAndTheLastUser)
{
    // Member pointers let the same steps run for both counters, which differ in their messages,
    // parameter and action files.
    struct TCounterCase
    {
        const char* Name;
        int (IInstanceData::*Inc)();
        int (IInstanceData::*Dec)();
        int (IInstanceData::*Get)() const;
        TMessageType On;
        TMessageType Off;
        QString Parameter;
        QString Actions;
    };
    const TCounterCase cases[] = {
        {"PFL", &IInstanceData::IncPFLCount, &IInstanceData::DecPFLCount, &IInstanceData::GetPFLCount,
         MSG_INSTANCE_PFLON, MSG_INSTANCE_PFLOFF, QStringLiteral("State/PFL"), "PFL"},
        {"ExtPFL", &IInstanceData::IncExtPFLCount, &IInstanceData::DecExtPFLCount, &IInstanceData::GetExtPFLCount,
         MSG_INSTANCE_EXTPFLON, MSG_INSTANCE_EXTPFLOFF, QStringLiteral("State/ExtPFL"), "ExtPFL"},
    };
    IInstanceData& instance = Create();
    for (const TCounterCase& row : cases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ((instance.*row.Inc)(), 1);
        EXPECT_EQ((instance.*row.Inc)(), 2);
        EXPECT_EQ((instance.*row.Dec)(), 1);
        // The count went 1, 2, 1 so far. Going from 0 to 1 sent the on message; the second user
        // and the first release sent nothing, and the parameter stays true while one user is left.
        EXPECT_EQ(fAdapter->DataOf(row.On).size(), 1);
        EXPECT_TRUE(fAdapter->DataOf(row.Off).isEmpty());
        EXPECT_TRUE(WaitForParameter(row.Parameter, true));

        EXPECT_EQ((instance.*row.Dec)(), 0);
        EXPECT_EQ(fAdapter->DataOf(row.Off).size(), 1);
        EXPECT_TRUE(WaitForParameter(row.Parameter, false));

        // Releasing below zero is refused by an exception, and the counter stays at 0 without a
        // second off message.
        EXPECT_THROW((instance.*row.Dec)(), EAssertionFailed);
        EXPECT_EQ((instance.*row.Get)(), 0);
        EXPECT_EQ(fAdapter->DataOf(row.Off).size(), 1);
        // Both rows use one instance and one journal, so the second row finds the entries of the
        // first before its own. Taking the last two names picks out this row's pair.
        EXPECT_EQ(fActions.Names().mid(fActions.Names().size() - 2),
                  (QStringList{row.Actions + "OnActions.kva", row.Actions + "OffActions.kva"}));
    }
}

// A local login has an empty user name and is recognised by the password alone; the matching
// password decides both the level and the displayed name.
TEST_F(InstanceStateTest, LocalLoginNamesTheLevelWithTheLocalSuffix)
{
    const TRef<TIniFileConfiguration> config = Config();
    config->WritePassword(QStringLiteral("passwords"), QStringLiteral("LocalPasswords"), QStringLiteral("Admin"),
                          QStringLiteral("a-secret"));
    config->WritePassword(QStringLiteral("passwords"), QStringLiteral("LocalPasswords"), QStringLiteral("Manager"),
                          QStringLiteral("m-secret"));
    config->Flush();
    const struct
    {
        const char* User;
        const char* Password;
        bool Accepted;
        TUserLevel Level;
        const char* Name;
    } cases[] = {
        {"", "a-secret", true, ulAdmin, "Administrator (local)"},
        {"", "m-secret", true, ulManager, "Manager (local)"},
        // A named user never gets a local password's level.
        {"bob", "m-secret", false, ulNone, ""},
        {"", "wrong", false, ulNone, ""},
        {"", "", false, ulNone, ""},
    };
    IInstanceData& instance = Create();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Password);
        // Puts each row into the same known state, logged in as manager, so a refused login can be
        // seen to leave that level in place.
        instance.UserLogin(QString(), QStringLiteral("m-secret"));
        // Counted after the login above, so that its message is not mistaken for one from the
        // refused attempt.
        const qsizetype sent = fAdapter->DataOf(MSG_INSTANCE_USERLOGIN).size();
        if (row.Accepted) {
            instance.UserLogin(QLatin1String(row.User), QLatin1String(row.Password));
            EXPECT_EQ(instance.GetUserLevel(), row.Level);
            EXPECT_EQ(instance.GetUserName(), QLatin1String(row.Name));
            EXPECT_EQ(fAdapter->DataOf(MSG_INSTANCE_USERLOGIN).last(),
                      (TVariantArray{static_cast<int>(row.Level), QString::fromLatin1(row.Name)}));
        } else {
            EXPECT_THROW(instance.UserLogin(QLatin1String(row.User), QLatin1String(row.Password)), EMessage);
            // The previous login stays.
            EXPECT_EQ(instance.GetUserLevel(), ulManager);
            EXPECT_EQ(fAdapter->DataOf(MSG_INSTANCE_USERLOGIN).size(), sent);
        }
    }
    // Logging out is announced with the same message type as a login, with level ulNone and an
    // empty name.
    instance.UserLogout();
    EXPECT_EQ(instance.GetUserLevel(), ulNone);
    EXPECT_EQ(instance.GetUserName(), QString());
    EXPECT_EQ(fAdapter->DataOf(MSG_INSTANCE_USERLOGIN).last(), (TVariantArray{static_cast<int>(ulNone), QString()}));
}

// Levels are ordered, so the admin may also do what is set to Manager. "Disabled" refuses even the
// admin, while "Anyone" allows the task without a login. An unknown level name ("Bogus") and a
// task without an entry behave like "Anyone".
TEST_F(InstanceStateTest, TaskRightsFollowTheConfiguredLevel)
{
    const TRef<TIniFileConfiguration> config = Config();
    config->WritePassword(QStringLiteral("passwords"), QStringLiteral("LocalPasswords"), QStringLiteral("Admin"),
                          QStringLiteral("a"));
    config->WritePassword(QStringLiteral("passwords"), QStringLiteral("LocalPasswords"), QStringLiteral("Manager"),
                          QStringLiteral("m"));
    const QString levels = QStringLiteral("UserTaskLevels");
    config->WriteString(QStringLiteral("passwords"), levels, QStringLiteral("Config"), QStringLiteral("Admin"));
    config->WriteString(QStringLiteral("passwords"), levels, QStringLiteral("SkinEditor"), QStringLiteral("Manager"));
    config->WriteString(QStringLiteral("passwords"), levels, QStringLiteral("Shutdown"), QStringLiteral("Disabled"));
    config->WriteString(QStringLiteral("passwords"), levels, QStringLiteral("Mixdown"), QStringLiteral("Anyone"));
    config->WriteString(QStringLiteral("passwords"), levels, QStringLiteral("SaveToKMD"), QStringLiteral("Bogus"));
    config->Flush();
    // utPadding is not configured.
    const struct
    {
        // Null means that nobody is logged in.
        const char* Password;
        TUserTask Task;
        bool Allowed;
    } cases[] = {
        {nullptr, utConfig, false},  {nullptr, utSkinEditor, false}, {nullptr, utShutdown, false},
        {nullptr, utMixdown, true},  {nullptr, utSaveToKMD, true},   {nullptr, utPadding, true},
        {"m", utConfig, false},      {"m", utSkinEditor, true},      {"m", utShutdown, false},
        {"m", utMixdown, true},      {"a", utConfig, true},          {"a", utSkinEditor, true},
        {"a", utShutdown, false},    {"a", utPadding, true},
    };
    IInstanceData& instance = Create();
    for (const auto& row : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2").arg(row.Password ? row.Password : "none", TEnum<TUserTask>::ToKey(row.Task))
                .toStdString());
        // Logging out explicitly keeps a row from inheriting the login of the row before it.
        if (row.Password)
            instance.UserLogin(QString(), QLatin1String(row.Password));
        else
            instance.UserLogout();
        EXPECT_EQ(instance.UserCanPerformTask(row.Task), row.Allowed);
    }
}

// The second call stores an equal value and is silent, so the whole list of change messages is a
// single pair of name and value.
TEST_F(InstanceStateTest, RuntimeDataAnnouncesOnlyChanges)
{
    IInstanceData& instance = Create();

    instance.SetRuntimeData(QStringLiteral("Show"), QStringLiteral("Morning"));
    instance.SetRuntimeData(QStringLiteral("Show"), QStringLiteral("Morning"));
    EXPECT_EQ(instance.GetRuntimeData(QStringLiteral("Show")), QStringLiteral("Morning"));
    EXPECT_EQ(fAdapter->DataOf(MSG_RUNTIMEDATA_CHANGE),
              (QList<TVariantArray>{{QStringLiteral("Show"), QStringLiteral("Morning")}}));
}

TEST_F(InstanceStateTest, NameAndDescriptionAnnounceOnlyChanges)
{
    IInstanceData& instance = Create();

    instance.SetName(QStringLiteral("Studio B"));
    instance.SetName(QStringLiteral("Studio B"));
    instance.SetDescription(QStringLiteral("Night shift"));
    EXPECT_EQ(instance.GetInstanceName(), QStringLiteral("Studio B"));
    EXPECT_EQ(instance.GetDescription(), QStringLiteral("Night shift"));
    // Three calls, two messages: the repeated name is silent, and the description is announced
    // with the same message type as the name.
    EXPECT_EQ(fAdapter->DataOf(MSG_INSTANCE_CHANGE).size(), 2);
}

// Unlike names and runtime data, an unchanged correction is announced again, so two equal calls
// give two messages.
TEST_F(InstanceStateTest, TimeCorrectionAnnouncesEveryStore)
{
    IInstanceData& instance = Create();

    instance.SetTimeCorrection(1.0 / 24);
    instance.SetTimeCorrection(1.0 / 24);
    EXPECT_DOUBLE_EQ(instance.GetTimeCorrection(), 1.0 / 24);
    EXPECT_EQ(fAdapter->DataOf(MSG_INSTANCE_TIMECORRECTION_CHANGE).size(), 2);
    // Values are in days: the correction of 1.0 / 24 is one hour, and the tolerance of 1.0 / 86400
    // is one second, which covers the time between the two clock readings.
    EXPECT_NEAR(instance.FakeNow().Value() - TDateTime::Now().Value(), 1.0 / 24, 1.0 / 86400);
}

TEST_F(InstanceStateTest, OwnTextCommands)
{
    // The rows run in order on one instance, so OnAirAfter builds on the rows before it: moving or
    // inserting a switching command changes what later rows must expect. A null Logged means that
    // the command adds no log entry, as with a timeout that is not a number. The two spaces after
    // SYSTEMLOG are not part of the logged text.
    const struct
    {
        const char* Command;
        bool OnAirAfter;
        const char* Logged;
    } cases[] = {
        {"ON AIR", true, nullptr},
        {"ON/OFF AIR", false, nullptr},
        {"ON/OFF AIR", true, nullptr},
        // Only the exact text switches.
        {"off air", true, nullptr},
        {"OFF AIR ", true, nullptr},
        {"OFF AIR", false, nullptr},
        {"SYSTEMLOG  Studio check", false, "Studio check"},
        {"FREEZETIMEOUT 30", false, "FreezeTimeout set to 30"},
        {"FREEZETIMEOUT soon", false, nullptr},
        {"PLAYER 1-1 START", false, nullptr},
    };
    TProbeInstance& instance = Create();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Command);
        const qsizetype logged = gStateLog.Entries().size();
        instance.Deliver(MSG_EXECUTE, {QString::fromLatin1(row.Command)});
        EXPECT_EQ(instance.GetOnAir(), row.OnAirAfter);
        EXPECT_EQ(LoggedSince(logged), row.Logged ? QStringList{QLatin1String(row.Logged)} : QStringList());
    }

    // Only action lists inside the root folder run; every run and refusal is logged.
    ASSERT_TRUE(QDir(fRoot.path()).mkdir(QStringLiteral("lists")));
    for (const QString& name : {QStringLiteral("lists/Jingles.kva"), QStringLiteral("Outside.kva")}) {
        QFile file(fRoot.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The foreign file really exists, so its refusal comes from its location and not from a
    // missing file.
    QTemporaryDir elsewhere;
    QFile foreign(elsewhere.filePath(QStringLiteral("Foreign.kva")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    // The second row shows that $DATAFOLDER stands for the root folder and that a backslash is
    // accepted after it. The fourth climbs out with "..": from "lists" up to the root, up again to
    // the folder that holds both temporary folders, then down into the foreign one. A path that
    // merely begins inside the root is therefore not enough.
    const struct
    {
        QString Command;
        bool Runs;
    } lists[] = {
        {QStringLiteral("RUNACTIONLIST lists/Jingles.kva"), true},
        {QStringLiteral("RUNACTIONLIST $DATAFOLDER\\lists/Jingles.kva"), true},
        {QStringLiteral("RUNACTIONLIST ") + elsewhere.filePath(QStringLiteral("Foreign.kva")), false},
        {QStringLiteral("RUNACTIONLIST lists/../../") + QFileInfo(elsewhere.path()).fileName() +
             QStringLiteral("/Foreign.kva"),
         false},
        {QStringLiteral("RUNACTIONLIST lists/Missing.kva"), false},
    };
    for (const auto& row : lists) {
        SCOPED_TRACE(row.Command.toStdString());
        const qsizetype started = fActions.Names().size();
        const qsizetype logged = gStateLog.Entries().size();
        instance.Deliver(MSG_EXECUTE, {row.Command});
        EXPECT_EQ(fActions.Names().mid(started), row.Runs ? QStringList{"Jingles.kva now"} : QStringList());
        EXPECT_EQ(LoggedSince(logged).size(), 1);
    }
    // A list a remote starts runs under the remote's policy, which comes with the command.
    const qsizetype started = fActions.Names().size();
    // The policy travels as the message's extra object and must be current while the list runs,
    // because TJournalActionList::Execute reads it there. The rows above sent none, so their
    // entries end in "now".
    instance.Deliver(MSG_EXECUTE, {QStringLiteral("RUNACTIONLIST lists/Jingles.kva")},
                     TDataWrapper<TCommandPolicy>::Create(TCommandPolicy{true, QStringLiteral("Studio remote")}));
    EXPECT_EQ(fActions.Names().mid(started), QStringList{"Jingles.kva now for Studio remote"});
}

TEST_F(InstanceStateTest, OnAirParameterWrittenFromOutsideSwitches)
{
    TProbeInstance& instance = Create();
    // Wraps the parameter's ID and value the way the handler expects them: in the extra object,
    // with the data array left empty.
    const auto update = [&](const char* iID, const TParameterValue& iValue) {
        instance.Deliver(MSG_LOGICENGINE_UPDATEPARAMETER, {},
                         TDataWrapper<TSetLogicParameterInfo>::Create({QLatin1String(iID), iValue}));
    };

    update("State/On Air", TParameterValue(true));
    EXPECT_TRUE(instance.GetOnAir());
    // Sent while on air and with the value false, so a handler that ignored the ID would switch
    // off and fail the check below.
    update("State/PFL", TParameterValue(false));
    update("Other", TParameterValue(false));
    EXPECT_TRUE(instance.GetOnAir());
    update("State/On Air", TParameterValue(false));
    EXPECT_FALSE(instance.GetOnAir());

    // "Execute" runs its text as a command, action lists only from inside the root folder.
    update("Execute", TParameterValue(QStringLiteral("ON AIR")));
    EXPECT_TRUE(instance.GetOnAir());
    QTemporaryDir elsewhere;
    QFile foreign(elsewhere.filePath(QStringLiteral("Foreign.kva")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    // Taken after the on-air switches above, which start lists of their own, so the comparison
    // covers the refused command alone.
    const qsizetype started = fActions.Names().size();
    const qsizetype logged = gStateLog.Entries().size();
    update("Execute", TParameterValue(QStringLiteral("RUNACTIONLIST ") + foreign.fileName()));
    EXPECT_EQ(fActions.Names().size(), started);
    EXPECT_EQ(LoggedSince(logged).size(), 1);
}

// Configuration sections count playlists from 0 and commands from 1, so "Playlist0" gives the
// "PLAYLIST 1" commands. Its three players are 1-1 to 1-3.
TEST_F(InstanceStateTest, CommandListOfOnePlaylistWithThreePlayers)
{
    const TRef<TIniFileConfiguration> config = Config();
    config->WriteString(QStringLiteral("Kestrova"), QStringLiteral("General"), QStringLiteral("PlaylistCount"), "1");
    config->WriteString(QStringLiteral("Kestrova"), QStringLiteral("Playlist0"), QStringLiteral("PlayerCount"), "3");
    config->Flush();
    const QStringList commands = Create().GetCommandList()->ToStringArray();

    // 3 players of 75, 2 global, 8 automation, 90 PFL, 5 extra PFL, 76 playlist, 3 on air.
    EXPECT_EQ(commands.size(), 409);
    // Swaps are listed once per pair with the lower player first: three players give 1 2, 1 3 and
    // 2 3, and "SWAP 2 1" must be absent below.
    for (const char* present :
         {"PLAYLIST 1 SWAP 1 2", "PLAYLIST 1 SWAP 1 3", "PLAYLIST 1 SWAP 2 3", "PLAYER 1-3 START/FADEOUT",
          "PLAYER 1-2 VOLUME", "PLAYER 1-1 OPTION ResetLoop ON/OFF", "PFL CUEIN PLUS", "PFL ANCHOR DELETE",
          "PLAYLIST 1 OPTION RepeatMode OFF", "AUTOMATION 1 BREAK", "EXTRAPFL SAVE KMD", "ALL PLAYERS STOP",
          "ON/OFF AIR"}) {
        SCOPED_TRACE(present);
        EXPECT_TRUE(commands.contains(QLatin1String(present)));
    }
    for (const char* absent : {"PLAYLIST 1 SWAP 2 1", "PLAYLIST 1 OPTION AllowAutomation ON", "PLAYER 1-4 START",
                               "AUTOMATION 2 ON"}) {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(commands.contains(QLatin1String(absent)));
    }
    // The order matters as well as the content: players are listed by ascending number.
    EXPECT_LT(commands.indexOf(QStringLiteral("PLAYER 1-2 START")), commands.indexOf(QStringLiteral("PLAYER 1-3 START")));
}

} // namespace

// A message sent here and one received from another instance must reach the observers in the same
// form: name, sender, data object. Only the sender tells them apart, and it is empty for a message
// sent here.
TEST_F(InstanceStateTest, NetworkMessagesReachTheObserversWhetherSentHereOrReceived)
{
    TProbeInstance& instance = Create();
    const TRef<IPersistentObject> data = CreatePersistentObject();
    data->SetString(QStringLiteral("Database"), QStringLiteral("abc"));

    // Without the network synchronisation only this instance hears it.
    instance.SendNetworkMessage(QStringLiteral("DB_PLAYLIST_CHANGE"), data.Get());
    // What another instance sent, as the network synchronisation hands it on.
    instance.Deliver(MSG_MESSAGE_RECEIVED, {QStringLiteral("DB_PLAYLIST_CHANGE"), QStringLiteral("other"),
                                            QVariant::fromValue(TRef<IInterface>(data.Get()))});

    const QList<TVariantArray> messages = fAdapter->DataOf(MSG_NETWORKMSG);
    // Stops the test on a wrong count, because the checks below index both messages.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].value(0).toString(), QStringLiteral("DB_PLAYLIST_CHANGE"));
    EXPECT_EQ(messages[0].value(1).toString(), QString()) << "sent here: no sender";
    EXPECT_EQ(messages[1].value(1).toString(), QStringLiteral("other"));
    // The third element carries the object as a plain interface reference, so it has to be queried
    // for IPersistentObject before its content can be read.
    for (const TVariantArray& message : messages)
        EXPECT_EQ(Query<IPersistentObject>(message.value(2).value<TRef<IInterface>>().Get())
                      ->FindString(QStringLiteral("Database"), QString()),
                  QStringLiteral("abc"));
}
