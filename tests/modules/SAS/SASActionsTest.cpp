// The SAS actions against remotes that keep what they would send, and the
// module's registrations.

#include "modules/SAS/SASActions.h"

#include "Actions/ActionEnumerationTables.h"
#include "Foundation/ClassConfig.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "modules/SAS/BaseSASRemote.h"
#include "modules/SAS/SASModule.h"

#include "modules/SAS/SASTestSupport.h"

#include <mutex>

namespace {

// A SAS remote without a link: it keeps the packets it sends, and the
// console's answers are handed to it directly.
class TRecordingSASRemote final : public TBaseSASRemote
{
    KV_CLASS(TRecordingSASRemote, TBaseSASRemote)

public:
    using TBaseSASRemote::TBaseSASRemote;

    void Feed(const QByteArray& iBytes)
    {
        RunInUpdate([&] { ReceiveBytes(iBytes); });
    }
    void Select(const QString& iName, int iFader) { Feed(EncodeSASPacket(SAS_SOURCE_SELECTED, SourceSelected(iName, iFader))); }
    // The packets sent so far, read back; then forgotten.
    QList<TSASPacket> TakePackets()
    {
        const std::lock_guard lock(fLock);
        TSASPacketReader reader;
        QList<TSASPacket> result = reader.Append(fSent).Packets;
        fSent.clear();
        return result;
    }

protected:
    ~TRecordingSASRemote() override = default;

    void SendData(const QByteArray& iBytes) override
    {
        const std::lock_guard lock(fLock);
        // The bare ACK and NAK answers are not packets.
        if (iBytes.startsWith(cSASSTX))
            fSent += iBytes;
    }

private:
    std::mutex fLock;
    QByteArray fSent;
};

KV_DEFINE_CLASS(TRecordingSASRemote, [](TClassInfoBuilder<TRecordingSASRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("RecordingSAS")));
})

class TOtherRemote final : public TBaseRemote
{
    KV_CLASS(TOtherRemote, TBaseRemote)
public:
    using TBaseRemote::TBaseRemote;
};

KV_DEFINE_CLASS(TOtherRemote, [](TClassInfoBuilder<TOtherRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("OtherRemote")));
})

class SASActionsTest : public TRemoteTest
{
protected:
    SASActionsTest()
    {
        RegisterActionEnumerationTables();
        fInstance.SetRemoteController(fController.Get());
    }
    ~SASActionsTest() override { fInstance.SetRemoteController(nullptr); }

    // A remote of another kind first, then two SAS remotes with "MIC1" on faders 5 and 6.
    void AddRemotes()
    {
        fController->Add(MakeInstanceObject<TOtherRemote>(&fInstance).Get());
        for (const int fader : {5, 6}) {
            const TRef<TRecordingSASRemote> remote = MakeInstanceObject<TRecordingSASRemote>(&fInstance);
            fController->Add(remote.Get());
            remote->Select(QStringLiteral("MIC1"), fader);
            remote->TakePackets();
            fSAS.append(remote);
        }
    }

    template <class T>
    TRef<T> Action(int iRemoteID = 0)
    {
        TRef<T> action = MakeInstanceObject<T>(&fInstance);
        action->SetRemoteID(iRemoteID);
        return action;
    }

    TRef<TRemoteController> fController = MakeInstanceObject<TRemoteController>(&fInstance);
    QList<TRef<TRecordingSASRemote>> fSAS;
};

TEST_F(SASActionsTest, EachActionSendsItsPacketToTheChosenRemote)
{
    AddRemotes();
    const auto level = [&](int iLevel, int iFadeTime) {
        const TRef<TSASSetFaderLevelAction> action = Action<TSASSetFaderLevelAction>();
        action->SetSourceName(QStringLiteral("MIC1"));
        action->SetLevel(iLevel);
        action->SetFadeTime(iFadeTime);
        return TRef<IAction>(action.Get());
    };
    const auto source = [&](TRef<TBaseSASSourceAction> iAction, int iRemoteID = 0) {
        iAction->SetSourceName(QStringLiteral("MIC1"));
        iAction->SetRemoteID(iRemoteID);
        return TRef<IAction>(iAction.Get());
    };
    const auto gpi = [&](TRef<TBaseSASSetGPIAction> iAction, int iNumber) {
        iAction->SetNumber(iNumber);
        return TRef<IAction>(iAction.Get());
    };
    const auto gain = [&](int iLevel) {
        const TRef<TSASSetFaderInputGainAction> action = Action<TSASSetFaderInputGainAction>();
        action->SetSourceName(QStringLiteral("MIC1"));
        action->SetLevel(iLevel);
        return TRef<IAction>(action.Get());
    };
    struct TRow
    {
        const char* Case;
        TRef<IAction> Action;
        int Remote;
        QList<TSASPacket> Packets;
    };
    const TRow rows[] = {
        {"a fade of a second: 25 steps", level(-10, 1000), 0,
         {{SAS_SET_FADER_LEVEL, Bytes({5, -10, 0, 25})}, {SAS_GET_FADER_LEVEL, Bytes({5})}}},
        {"39 ms: no step", level(0, 39), 0, {{SAS_SET_FADER_LEVEL, Bytes({5, 0, 0, 0})}, {SAS_GET_FADER_LEVEL, Bytes({5})}}},
        // 300 steps would travel as 44 (1.76 s): the longest fade the console takes instead.
        {"12 s: the longest fade", level(0, 12000), 0,
         {{SAS_SET_FADER_LEVEL, Bytes({5, 0, 0, 255})}, {SAS_GET_FADER_LEVEL, Bytes({5})}}},
        // A level past a byte would change its sign.
        {"a level past the range", level(200, 0), 0,
         {{SAS_SET_FADER_LEVEL, Bytes({5, 127, 0, 0})}, {SAS_GET_FADER_LEVEL, Bytes({5})}}},
        {"input gain", gain(-3), 0, {{SAS_SET_FADER_INPUT_GAIN, Bytes({5, -3})}, {SAS_GET_FADER_INPUT_GAIN, Bytes({5})}}},
        {"PFL on", source(Action<TSASSetPFLOnAction>()), 0, {{SAS_SET_PRELISTEN1_ON, Bytes({5})}}},
        {"PFL off, RemoteID 1: the second SAS remote", source(Action<TSASSetPFLOffAction>(), 1), 1,
         {{SAS_SET_PRELISTEN1_OFF, Bytes({6})}}},
        {"fader start on", source(Action<TSASSetFaderStartOnAction>()), 0, {{SAS_SET_FADER_START, Bytes({5, 1})}}},
        {"fader start off", source(Action<TSASSetFaderStartOffAction>()), 0, {{SAS_SET_FADER_START, Bytes({5, 0})}}},
        {"GPI 1 on", gpi(Action<TSASSetGPIOnAction>(), 1), 0, {{SAS_SET_GPI, Bytes({0x00, 1})}}},
        {"GPI 64 off", gpi(Action<TSASSetGPIOffAction>(), 64), 0, {{SAS_SET_GPI, Bytes({0x3F, 0})}}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Case);
        row.Action->Execute(-1, 0);
        EXPECT_EQ(fSAS[row.Remote]->TakePackets(), row.Packets);
        EXPECT_TRUE(fSAS[1 - row.Remote]->TakePackets().isEmpty());
    }
}

TEST_F(SASActionsTest, FailuresAreTheExecutions)
{
    const auto message = [](const TRef<IAction>& iAction) {
        try {
            iAction->Execute(-1, 0);
        } catch (const Exception& error) {
            return error.Message();
        }
        return QString();
    };
    const TRef<TSASSetPFLOnAction> pfl = Action<TSASSetPFLOnAction>();
    pfl->SetSourceName(QStringLiteral("NOBODY"));
    // No SAS remote at all.
    EXPECT_EQ(message(TRef<IAction>(pfl.Get())), QStringLiteral("No such item"));
    AddRemotes();
    EXPECT_EQ(message(TRef<IAction>(pfl.Get())), QStringLiteral("SAS: Unknown source: \"NOBODY\""));
    pfl->SetRemoteID(2);
    EXPECT_EQ(message(TRef<IAction>(pfl.Get())), QStringLiteral("No such item"));
    for (const int number : {0, 65, 300}) {
        const TRef<TSASSetGPIOnAction> gpi = Action<TSASSetGPIOnAction>();
        gpi->SetNumber(number);
        EXPECT_EQ(message(TRef<IAction>(gpi.Get())), QStringLiteral("SAS: GPI number out of range (%1), 1 to 64").arg(number));
    }
    for (const TRef<TRecordingSASRemote>& remote : fSAS)
        EXPECT_TRUE(remote->TakePackets().isEmpty());
}

TEST_F(SASActionsTest, TheModuleProvidesTheRemotesAndActionsWithTheirIDsAndCaptions)
{
    EXPECT_EQ(ModuleRegistrations(ClassOf<TSASModule>()),
              (QStringList{"class TSerialSASRemote", "class TIPSASRemote", "class TSASSetFaderLevelAction",
                           "class TSASSetFaderInputGainAction", "class TSASSetPFLOnAction", "class TSASSetPFLOffAction",
                           "class TSASSetFaderStartOnAction", "class TSASSetFaderStartOffAction",
                           "class TSASSetGPIOnAction", "class TSASSetGPIOffAction"}));
    const TRef<TSASModule> module = MakeInstanceObject<TSASModule>(&fInstance);
    EXPECT_EQ(module->GetObjectClassID(), QStringLiteral("SAS"));
    EXPECT_EQ(module->GetObjectClassDescription(), QStringLiteral("SAS/Monitora remote control"));
    struct TRow
    {
        TRef<IAction> Action;
        const char* ID;
        const char* Caption;
    };
    const TRow rows[] = {
        {TRef<IAction>(Action<TSASSetFaderLevelAction>().Get()), "SASSetFaderLevel", "Set fader level"},
        {TRef<IAction>(Action<TSASSetFaderInputGainAction>().Get()), "SASSetFaderInputGain", "Set fader input gain"},
        {TRef<IAction>(Action<TSASSetPFLOnAction>().Get()), "SASSetPFLOn", "Turn on PFL"},
        {TRef<IAction>(Action<TSASSetPFLOffAction>().Get()), "SASSetPFLOff", "Turn off PFL"},
        {TRef<IAction>(Action<TSASSetFaderStartOnAction>().Get()), "SASSetFaderStartOn", "Turn on fader start button light"},
        {TRef<IAction>(Action<TSASSetFaderStartOffAction>().Get()), "SASSetFaderStartOff", "Turn off fader start button light"},
        {TRef<IAction>(Action<TSASSetGPIOnAction>().Get()), "SASSetGPIOn", "Turn on GPI"},
        {TRef<IAction>(Action<TSASSetGPIOffAction>().Get()), "SASSetGPIOff", "Turn off GPI"},
    };
    for (const TRow& row : rows) {
        const TRef<IUpdateObject> object = Query<IUpdateObject>(row.Action.Get());
        ASSERT_TRUE(object);
        EXPECT_EQ(object->GetObjectClassID(), QString::fromLatin1(row.ID));
        EXPECT_EQ(object->GetObjectClassDescription(), QString::fromLatin1(row.Caption));
    }
    // What an action stores, under its keys.
    const TRef<TSASSetFaderLevelAction> action = Action<TSASSetFaderLevelAction>(1);
    action->SetSourceName(QStringLiteral("MIC1"));
    action->SetLevel(-6);
    action->SetFadeTime(2000);
    const TRef<TSASSetFaderLevelAction> copy = Action<TSASSetFaderLevelAction>();
    copy->Assign(action.Get());
    EXPECT_EQ(copy->GetSourceName(), QStringLiteral("MIC1"));
    EXPECT_EQ(copy->GetLevel(), -6);
    EXPECT_EQ(copy->GetFadeTime(), 2000);
    EXPECT_EQ(copy->GetRemoteID(), 1);
    EXPECT_EQ(Action<TSASSetGPIOnAction>()->GetNumber(), 1);
}

} // namespace
