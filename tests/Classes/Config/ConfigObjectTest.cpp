/*
 * Drives a sample object through activation, configuration loading and destruction, and checks
 * when it is turned on and off. Its two hooks write to a journal owned by the fixture and throw on
 * demand. The object runs while it is both active and enabled, and loading a configuration into a
 * running object turns it off and on again around the change. A recorder attached as observer
 * collects the change messages, and the fake instance data collects the log. Tests set the failure
 * flags after the object has reached the state they start from.
 */
#include "Classes/Config/ConfigObject.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// What the objects did, kept by the test so it outlives them.
struct TJournal
{
    QStringList Calls;
    // Makes the hook throw after it has entered its call, so a failed attempt still shows in
    // Calls.
    bool FailTurnOn = false;
    bool FailTurnOff = false;
};

class TSampleConfig final : public TConfigObject
{
    KV_CLASS(TSampleConfig, TConfigObject)

public:
    // The journal is kept as a plain pointer and is used as late as the turn-off during
    // destruction, so it must live longer than the object.
    TSampleConfig(IInstanceData* iInstance, TJournal* iJournal) : TConfigObject(iInstance), fJournal(iJournal) {}

    QString fHost;
    qint32 fPort = 0;

protected:
    void DoTurnOn() override
    {
        fJournal->Calls.append(QStringLiteral("on"));
        if (fJournal->FailTurnOn)
            throw EMessage(QStringLiteral("port in use"));
    }
    // Throws a standard exception where the turn-on hook throws EMessage; the tests expect the
    // same log wording for both kinds.
    void DoTurnOff() override
    {
        fJournal->Calls.append(QStringLiteral("off"));
        if (fJournal->FailTurnOff)
            throw std::runtime_error("still busy");
    }

private:
    TJournal* fJournal;
};

KV_DEFINE_CLASS(TSampleConfig, [](TClassInfoBuilder<TSampleConfig>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("SampleConfig")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Sample output")));
    b.Field("fHost", &TSampleConfig::fHost, PersistentStringAttribute(QStringLiteral("Host"), QString()));
    // The persistent default is 8000 although the member starts at 0. The value tree test finds
    // 8000 in a new object whose port was not read.
    b.Field("fPort", &TSampleConfig::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), 8000));
})

class ConfigObjectTest : public testing::Test
{
protected:
    TRef<TSampleConfig> Make() { return MakeInstanceObject<TSampleConfig>(&fInstance, &fJournal); }

    // Clears the journal after the start, so a test sees just the calls it causes itself.
    // FailTurnOn must still be false here, or the object would not be running.
    TRef<TSampleConfig> MakeRunning()
    {
        TRef<TSampleConfig> object = Make();
        object->SetActive(true);
        fJournal.Calls.clear();
        return object;
    }

    static TRef<IConfigValues> Config(const QStringList& iLines) { return MakeRef<TConfigStringList>(iLines); }

    // Takes the first data value of each recorded change message, in order. A message without data
    // would show up as 0.
    QList<quint32> ChangeBits(const TPostRecorder& iRecorder) const
    {
        QList<quint32> result;
        for (const TMessageRec& message : iRecorder.MessagesOf(MSG_CHANGE))
            result.append(message.Data.value(0).toUInt());
        return result;
    }

    // Objects are held by local references in the test bodies and so are gone before these
    // members, which a final turn-off still needs.
    TFakeInstanceData fInstance;
    TJournal fJournal;
};

TEST_F(ConfigObjectTest, ANewObjectIsEnabledAndInactive)
{
    const TRef<TSampleConfig> object = Make();
    EXPECT_TRUE(object->GetEnabled());
    EXPECT_FALSE(object->GetActive());
    // No caption was set, and the text matches the class description attribute.
    EXPECT_EQ(object->GetCaption(), QStringLiteral("Sample output"));
    EXPECT_TRUE(fJournal.Calls.isEmpty());
}

TEST_F(ConfigObjectTest, TheObjectRunsWhileActiveAndEnabled)
{
    const TRef<TSampleConfig> object = Make();
    TPostRecorder recorder(fInstance.Dispatcher());
    object->AddObserver(recorder.Handle());

    // Five switch calls follow, of which four change something. The repeated SetEnabled(true) must
    // neither start the object twice nor announce a change, which gives the four state bits
    // expected at the end.
    object->SetEnabled(false);
    object->SetActive(true);
    EXPECT_TRUE(fJournal.Calls.isEmpty());
    object->SetEnabled(true);
    object->SetEnabled(true);
    EXPECT_EQ(fJournal.Calls, QStringList{"on"});
    object->SetActive(false);
    EXPECT_EQ(fJournal.Calls, (QStringList{"on", "off"}));
    // Switching marks its own bit only, so it never restarts the object.
    EXPECT_EQ(ChangeBits(recorder), QList<quint32>(4, cdConfigObjectState));
}

TEST_F(ConfigObjectTest, AFailingTurnOnLeavesTheObjectInactiveAndIsLogged)
{
    const TRef<TSampleConfig> object = Make();
    TPostRecorder recorder(fInstance.Dispatcher());
    object->AddObserver(recorder.Handle());
    fJournal.FailTurnOn = true;

    // The exception stays inside the switch: the caller gets no error, the state remains inactive
    // and no change is announced.
    object->SetActive(true);
    EXPECT_FALSE(object->GetActive());
    EXPECT_TRUE(ChangeBits(recorder).isEmpty());
    EXPECT_EQ(fInstance.SystemLog().Entries(),
              (QList<TFakeLogEntry>{
                  {lcError, QStringLiteral("Error (de-)activating object \"Sample output\": port in use")}}));

    // Nothing ran, so nothing is turned off at the end.
    fJournal.Calls.clear();
    fJournal.FailTurnOn = false;
    // A second attempt shows that the failure has left the object able to start.
    object->SetActive(true);
    EXPECT_EQ(fJournal.Calls, QStringList{"on"});
}

TEST_F(ConfigObjectTest, AFailingSwitchSavesABugReportInDebugMode)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The report goes into a Log folder below this temporary root, which QTemporaryDir removes
    // with its contents at the end.
    fInstance.SetRootFolder(root.path() + u'/');
    fInstance.SetOptions({goDebugMode});
    const TRef<TSampleConfig> object = Make();
    fJournal.FailTurnOn = true;

    object->SetActive(true);
    const QList<TFakeLogEntry> entries = fInstance.SystemLog().Entries();
    // Debug mode adds one entry to the error logged for the switch, and that second entry names
    // the saved report.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[1].Message.startsWith(QStringLiteral("Bug report saved as ") + root.path()))
        << entries[1].Message.toStdString();
    EXPECT_EQ(QDir(root.path() + QStringLiteral("/Log")).entryList(QDir::Files).size(), 1);
}

TEST_F(ConfigObjectTest, AFailingTurnOffKeepsTheObjectActive)
{
    const TRef<TSampleConfig> object = MakeRunning();
    fJournal.FailTurnOff = true;
    // Disabling would have to stop the object. Since the stop fails, the enabled state is kept as
    // well, in step with an object that still runs.
    object->SetEnabled(false);
    EXPECT_TRUE(object->GetEnabled());
    EXPECT_EQ(fInstance.SystemLog().Entries(),
              (QList<TFakeLogEntry>{
                  {lcError, QStringLiteral("Error (de-)activating object \"Sample output\": still busy")}}));
    // The object is still running and calls the hook once more when it is destroyed; that call has
    // to succeed.
    fJournal.FailTurnOff = false;
}

TEST_F(ConfigObjectTest, AConfigurationChangeRestartsARunningObject)
{
    // Supplies the XML, the value tree and the assignment. The rows capture it by reference, so it
    // has to outlive the loop.
    const TRef<TSampleConfig> source = Make();
    const struct
    {
        const char* Name;
        std::function<void(TSampleConfig&)> Change;
    } rows[] = {
        {"identical configuration", [](TSampleConfig& o) { o.SetConfig(o.GetConfig().Get()); }},
        {"changed configuration", [](TSampleConfig& o) { o.SetConfig(Config({"Port=9000"}).Get()); }},
        {"XML", [&](TSampleConfig& o) { o.LoadFromXML(source->GetXMLDoc()->GetDocumentElement().Get()); }},
        {"value tree", [&](TSampleConfig& o) { o.Load(source->Save(0).Get()); }},
        {"assignment", [&](TSampleConfig& o) { o.Assign(source.Get()); }},
        {"field by name", [](TSampleConfig& o) { o.SetField(QStringLiteral("Port"), 1234); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<TSampleConfig> object = MakeRunning();
        row.Change(*object);
        // One stop and one start for each way in, even when the configuration is identical: the
        // restart does not depend on a value having changed.
        EXPECT_EQ(fJournal.Calls, (QStringList{"off", "on"}));
    }

    // An object that does not run is only loaded.
    const TRef<TSampleConfig> idle = Make();
    // The object of the last row was destroyed while running and left an off in the journal.
    fJournal.Calls.clear();
    idle->SetConfig(Config({"Port=9000"}).Get());
    EXPECT_EQ(idle->fPort, 9000);
    EXPECT_TRUE(fJournal.Calls.isEmpty());
}

TEST_F(ConfigObjectTest, AConfigurationThatDisablesARunningObjectTurnsItOff)
{
    {
        const TRef<TSampleConfig> object = MakeRunning();
        // The running object is stopped for the load, and as it is disabled afterwards the second
        // half of the restart is left out.
        object->SetConfig(Config({"Enabled=off"}).Get());
        EXPECT_FALSE(object->GetEnabled());
        EXPECT_EQ(fJournal.Calls, QStringList{"off"});
        // The configuration has not touched the active state, so enabling is enough to start the
        // object again.
        object->SetConfig(Config({"Enabled=on"}).Get());
        EXPECT_EQ(fJournal.Calls, (QStringList{"off", "on"}));
    }
    // Destroyed while running: turned off exactly once more.
    EXPECT_EQ(fJournal.Calls, (QStringList{"off", "on", "off"}));
}

TEST_F(ConfigObjectTest, AFailingRestartLeavesThroughTheUpdate)
{
    const TRef<TSampleConfig> object = MakeRunning();
    fJournal.FailTurnOn = true;
    // Unlike SetActive, which logs the failure and returns, a restart during a load passes the
    // exception on to the caller.
    EXPECT_THROW(object->SetConfig(Config({"Port=9000"}).Get()), EMessage);
    fJournal.FailTurnOn = false;
    // The lock and the update count were released.
    object->BeginUpdate();
    object->EndUpdate();
    // The new port was stored before the turn-on failed and is not taken back.
    EXPECT_EQ(object->fPort, 9000);
}

TEST_F(ConfigObjectTest, DestroyingARunningObjectTurnsItOffOnce)
{
    // The returned reference is dropped at the end of the statement, which destroys the object on
    // the spot.
    MakeRunning();
    EXPECT_EQ(fJournal.Calls, QStringList{"off"});
    fJournal.Calls.clear();
    // An object that never ran has nothing to stop.
    Make();
    EXPECT_TRUE(fJournal.Calls.isEmpty());
}

TEST_F(ConfigObjectTest, TheConfigurationIsTheFormOfXMLAndValueTrees)
{
    const TRef<TSampleConfig> object = Make();
    object->SetConfig(Config({"Host=example", "Port=9000", "Enabled=off"}).Get());
    EXPECT_EQ(object->GetConfig()->ToStringArray(), (QStringList{"Host=example", "Port=9000", "Enabled=off"}));
    EXPECT_EQ(object->GetXML(false), QStringLiteral("<TSampleConfig Class=\"SampleConfig\"><Host>example</Host>"
                                                    "<Port>9000</Port><Enabled>off</Enabled></TSampleConfig>"));
    // Port and Enabled are saved as strings, which is also the form that loading below requires.
    EXPECT_EQ(object->Save(0)->AsJSon(false, true),
              QStringLiteral("{\"Type\":\"SampleConfig\",\"Host\":\"example\",\"Port\":\"9000\","
                             "\"Enabled\":\"off\",\"Class\":\"SampleConfig\"}"));

    // Only string members are read from a value tree.
    const TRef<TSampleConfig> loaded = Make();
    loaded->Load(JSONToPersistentStorage(QStringLiteral("{\"Host\":\"h\",\"Port\":9001,\"Enabled\":false}")).Get());
    EXPECT_EQ(loaded->fHost, QStringLiteral("h"));
    // The number 9001 and the boolean false were passed over, so the default port and the enabled
    // state remain.
    EXPECT_EQ(loaded->fPort, 8000);
    EXPECT_TRUE(loaded->GetEnabled());

    // Elements holding markup are no configuration lines.
    loaded->LoadFromXML(CreateXMLDocFromXML(QStringLiteral("<X><Host><b/></Host><Port>7</Port></X>"))
                            ->GetDocumentElement()
                            .Get());
    // Host keeps the value from the earlier load because its element has a child, while Port from
    // the same document is taken.
    EXPECT_EQ(loaded->fHost, QStringLiteral("h"));
    EXPECT_EQ(loaded->fPort, 7);
}

TEST_F(ConfigObjectTest, SetConfigAnnouncesEveryBit)
{
    const TRef<TSampleConfig> object = Make();
    TPostRecorder recorder(fInstance.Dispatcher());
    object->AddObserver(recorder.Handle());
    // Nothing in the empty configuration can change a value, yet one message with all bits set is
    // expected.
    object->SetConfig(Config({}).Get());
    EXPECT_EQ(ChangeBits(recorder), QList<quint32>{cAllChanges});
}

} // namespace
