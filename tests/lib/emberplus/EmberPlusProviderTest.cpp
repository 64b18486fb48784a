/*
 * Joins a provider and a consumer in memory and checks what the provider sends, to whom and when.
 * Bytes pass from one to the other by direct calls, so a whole exchange of commands and answers is
 * over when the call that began it returns. The fixture records each package the provider sends,
 * the values written by the consumer, the value changes it sees and the clients that timed out.
 * Tests declare parameters first, then join the consumer, then browse. Those about silence leave
 * the consumer out and move the clock by hand.
 */
#include "emberplus/EmberPlusProvider.h"

#include "emberplus/EmberFraming.h"
#include "emberplus/EmberPlusConsumer.h"
#include "emberplus/GlowOutput.h"
#include "lib/emberplus/EmberTestSupport.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

// Our consumer and the provider joined in memory: every byte one sends is
// read by the other at once, on the test's thread.
class EmberPlusProviderTest : public ::testing::Test
{
protected:
    // The handle is chosen by the caller; the provider knows it only after AddClient.
    static constexpr quint32 cHandle = 7;

    EmberPlusProviderTest()
    {
        fProvider.SetTickClock([this] { return fNow; });
        // Seconds, against a clock in milliseconds: a client times out after more than 20000 of
        // silence.
        fProvider.SetReadTimeout(20);
        fProvider.OnClientSendBytes = [this](TEmberPlusProvider*, quint32 iHandle, const QByteArray& iBytes) {
            // Recorded before delivery, because the consumer may answer at once and cause further
            // sends inside DataReceived; the list so keeps the order of sending.
            fSent.append({iHandle, iBytes});
            if (iHandle == cHandle && fJoined)
                fConsumer.DataReceived(iBytes);
        };
        fProvider.OnClientTimeout = [this](TEmberPlusProvider*, quint32 iHandle) { fTimedOut.append(iHandle); };
        fProvider.OnParameterValueReceived = [this](TEmberPlusProvider*, TGlowTreeParameter* iParameter,
                                                    const TGlowTreeValue& iValue) {
            fWrites.append({iParameter->IdentifierPath(), iValue});
        };
        // This closes the loop: a command from the consumer is answered by the provider before
        // OnSendBytes returns.
        fConsumer.OnSendBytes = [this](TEmberPlusConsumer*, const QByteArray& iBytes) {
            fProvider.ClientDataReceived(cHandle, iBytes);
        };
        fConsumer.OnParameterReceived = [this](TEmberPlusConsumer*, TGlowTreeParameter* iParameter,
                                               GlowFieldFlags iFields, bool iIsNew) {
            // The first arrival of a parameter while browsing is no change, even if it carries a
            // value. Only a value for a known parameter is noted.
            if (!iIsNew && (iFields & GlowField::cValue) != 0)
                fChanges.append(iParameter->IdentifierPath() + "=" + iParameter->Value().ToString());
        };
    }

    void Join(bool iEnumerateAll = true)
    {
        // The handle must be known before the consumer sends its first command, since data for an
        // unknown handle raises an error.
        fProvider.AddClient(cHandle);
        // With false the consumer reads only the directories that a test asks for, which lets a
        // test stop halfway down the tree.
        fConsumer.SetDefaultEnumerateNode(iEnumerateAll);
        fJoined = true;
    }

    int KeepAliveRequests() const
    {
        // Counts since fSent was last cleared, so the figure grows over the steps of a test.
        int count = 0;
        for (const auto& [handle, bytes] : fSent)
            if (bytes == EmberFraming::KeepAliveRequest())
                ++count;
        return count;
    }

    quint64 fNow = 1000000;
    TEmberPlusProvider fProvider;
    TEmberPlusConsumer fConsumer;
    bool fJoined = false;
    QList<std::pair<quint32, QByteArray>> fSent;
    QList<quint32> fTimedOut;
    QList<std::pair<QString, TGlowTreeValue>> fWrites;
    QStringList fChanges;
};

TEST_F(EmberPlusProviderTest, AnIdentifierPathBecomesNodesAndAParameterThatConsumersBrowse)
{
    // The missing nodes on the way are created too. Studio, Mic and Level are each the first child
    // of their parent and so get number 0, which gives the path {0, 0, 0}.
    fProvider.DeclareParameterWithType("Studio/Mic/Level", "Mic level", GlowAccess_ReadWrite,
                                       GlowParameterType_Integer);
    fProvider.DeclareParameterWithType("Studio/On Air", QString(), GlowAccess_Read, GlowParameterType_Boolean);
    fProvider.SetParameterValue("Studio/Mic/Level", TGlowTreeValue::NewInteger(-12));
    Join();
    // One command is enough: each new node makes the consumer ask for its directory in turn, down
    // to Level.
    fConsumer.EnumerateRoot();

    TEmberPlusTreeLock tree(fConsumer);
    const auto* studio = dynamic_cast<TGlowTreeNode*>(tree->TryFindElementByIdentifierPath("Studio"));
    ASSERT_NE(studio, nullptr);
    EXPECT_EQ(studio->Path(), TGlowPath{0});
    const auto* mic = dynamic_cast<TGlowTreeNode*>(tree->TryFindElementByIdentifierPath("Studio/Mic"));
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(mic->Path(), (TGlowPath{0, 0}));
    const auto* level = dynamic_cast<TGlowTreeParameter*>(tree->TryFindElementByIdentifierPath("Studio/Mic/Level"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Path(), (TGlowPath{0, 0, 0}));
    EXPECT_EQ(level->Description(), "Mic level");
    EXPECT_EQ(level->Access(), GlowAccess_ReadWrite);
    EXPECT_EQ(level->Value(), TGlowTreeValue::NewInteger(-12));
    const auto* onAir = dynamic_cast<TGlowTreeParameter*>(tree->TryFindElementByIdentifierPath("Studio/On Air"));
    ASSERT_NE(onAir, nullptr);
    // The declared type is sent by itself, so the consumer knows it without having seen a value.
    EXPECT_EQ(onAir->ParameterType(), GlowParameterType_Boolean);
    // A value never set is not sent as one.
    EXPECT_EQ(onAir->Fields() & GlowField::cValue, 0u);
}

TEST_F(EmberPlusProviderTest, OnlyParametersOfADirectoryReadGetLaterChangesAndOnlyTheirValue)
{
    fProvider.DeclareParameterWithType("Studio/Mic/Level", QString(), GlowAccess_Read, GlowParameterType_Integer);
    fProvider.DeclareParameterWithType("Other/Gain", QString(), GlowAccess_Read, GlowParameterType_Real);
    Join(false);
    // The root and Studio are read; Mic's directory (and so Level) not yet.
    fConsumer.EnumerateRoot();
    fConsumer.EnumeratePath({0});
    // The consumer has seen Mic but not its content, so Level is not yet followed and nothing is
    // sent.
    fProvider.SetParameterValue("Studio/Mic/Level", TGlowTreeValue::NewInteger(1));
    EXPECT_TRUE(fChanges.isEmpty());

    // Level arrives here as new, with its value 1, and so does not count as a change; from now on
    // the provider reports its changes.
    fConsumer.EnumeratePath({0, 0});
    fSent.clear();
    fProvider.SetParameterValue("Studio/Mic/Level", TGlowTreeValue::NewInteger(2));
    // The root listing showed the node Other, but its own directory was never read, so Gain stays
    // unreported.
    fProvider.SetParameterValue("Other/Gain", TGlowTreeValue::NewReal(0.5));
    EXPECT_EQ(fChanges, QStringList{"Studio/Mic/Level=2"});
    // A change goes out as the value alone.
    ASSERT_EQ(fSent.size(), 1);
    // The expected package is built separately and compared byte for byte, so any further field,
    // such as the identifier, would fail the test.
    TGlowParameterRecord written;
    written.Value.Type = GlowParameterType_Integer;
    written.Value.Integer = 2;
    TGlowOutput expected;
    expected.BeginPackage();
    expected.WriteQualifiedParameter(written, GlowField::cValue, {0, 0, 0});
    EXPECT_EQ(fSent.first().second, expected.FinishPackage());
}

TEST_F(EmberPlusProviderTest, AnEmptyNodeIsSentItselfAndUnknownPathsAndOtherCommandsGetNothing)
{
    fProvider.DeclareParameterWithType("Studio/Level", QString(), GlowAccess_Read, GlowParameterType_Integer);
    {
        TEmberPlusTreeLock tree(fProvider);
        // Studio was declared first and has number 0, so this node gets number 1.
        tree->FindOrCreateNode("Empty");
    }
    // With automatic enumeration the joined consumer would answer a new node with a command of its
    // own, and the extra replies would upset the counts.
    Join(false);
    struct Row
    {
        const char* Name;
        qint32 Command;
        TGlowPath Path;
        int Packages;
    };
    // Each child goes out in a package of its own: the root holds Studio and Empty, hence 2. An
    // element without children answers with itself. The subscribe row uses a path that exists, so
    // it is the command that yields nothing.
    const Row rows[] = {
        {"empty node", cGlowCommandGetDirectory, {1}, 1},
        {"parameter", cGlowCommandGetDirectory, {0, 0}, 1},
        {"node with one child", cGlowCommandGetDirectory, {0}, 1},
        {"root with two children", cGlowCommandGetDirectory, {}, 2},
        {"unknown path", cGlowCommandGetDirectory, {5, 1}, 0},
        {"subscribe", cGlowCommandSubscribe, {0, 0}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        fSent.clear();
        TGlowOutput output;
        output.BeginPackage();
        output.WriteQualifiedCommand(row.Command, row.Path);
        // Sent past the consumer, so that the test can use any command and any path.
        fProvider.ClientDataReceived(cHandle, output.FinishPackage());
        EXPECT_EQ(fSent.size(), row.Packages);
    }
}

TEST_F(EmberPlusProviderTest, ValuesWrittenByAConsumerArePassedOnAndKeepAliveRequestsAnswered)
{
    fProvider.DeclareParameterWithType("Studio/Name", QString(), GlowAccess_ReadWrite, GlowParameterType_String);
    Join();
    // The consumer must have browsed the tree first, as it looks up the identifier path in its own
    // copy before it sends.
    fConsumer.EnumerateRoot();
    fConsumer.SendParameterValueByIdentifierPath("Studio/Name", TGlowTreeValue::NewString("Morning"));
    ASSERT_EQ(fWrites.size(), 1);
    EXPECT_EQ(fWrites.first().first, "Studio/Name");
    EXPECT_EQ(fWrites.first().second, TGlowTreeValue::NewString("Morning"));
    // The provider's own tree changes only when its owner sets the value.
    TEmberPlusTreeLock tree(fProvider);
    EXPECT_EQ(static_cast<TGlowTreeParameter*>(tree->TryFindElementByIdentifierPath("Studio/Name"))->Fields() &
                  GlowField::cValue,
              0u);

    // Drops the packages from browsing, so that the answer is the only entry.
    fSent.clear();
    fProvider.ClientDataReceived(cHandle, EmberFraming::KeepAliveRequest());
    ASSERT_EQ(fSent.size(), 1);
    EXPECT_EQ(fSent.first().second, EmberFraming::KeepAliveResponse());
}

TEST_F(EmberPlusProviderTest, ASilentClientGetsOneKeepAliveRequestAndOneTimeOut)
{
    fProvider.SetKeepaliveInterval(10);
    // Not joined: our consumer would answer the requests.
    fProvider.AddClient(cHandle);
    struct Step
    {
        quint64 AtMs;
        bool DataBefore;
        int KeepAlives;
        int TimeOuts;
    };
    // Silence counts from the connection, and again from each receipt.
    const Step steps[] = {
        {9999, false, 0, 0},  {10000, false, 1, 0}, {15000, false, 1, 0}, {20000, false, 1, 0},
        {20001, false, 1, 1}, {40000, false, 1, 1}, {41000, true, 1, 1},  {51000, false, 2, 1},
        {61001, false, 2, 2},
    };
    const quint64 start = fNow;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.AtMs);
        fNow = start + step.AtMs;
        // Received at the same moment as the check that follows, so the silence is then zero and
        // neither count moves.
        if (step.DataBefore)
            fProvider.ClientDataReceived(cHandle, EmberFraming::KeepAliveResponse());
        fProvider.ClientNoDataReceived(cHandle);
        EXPECT_EQ(KeepAliveRequests(), step.KeepAlives);
        EXPECT_EQ(fTimedOut.size(), step.TimeOuts);
    }
}

TEST_F(EmberPlusProviderTest, FaultsNameTheHandleOrThePath)
{
    fProvider.DeclareParameterWithType("Studio/Level", QString(), GlowAccess_Read, GlowParameterType_Integer);
    // Gives the text of the error, or an empty string if the call went through.
    const auto message = [](const std::function<void()>& iCall) {
        try {
            iCall();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    // No client was added in this test. The handle is checked before the data, so the content "x"
    // does not matter.
    EXPECT_EQ(message([&] { fProvider.ClientDataReceived(3, "x"); }), "Invalid client handle");
    EXPECT_EQ(message([&] { fProvider.ClientNoDataReceived(3); }), "Invalid client handle");
    EXPECT_EQ(message([&] { fProvider.SetParameterValue("Studio/Gain", 1); }), "Unknown parameter: Studio/Gain");
    EXPECT_EQ(message([&] { fProvider.SetParameterValue("Studio", 1); }), "Not a parameter: Studio");
    // Level is a parameter and cannot have children, so the declaration stops there instead of
    // replacing it.
    EXPECT_EQ(message([&] { fProvider.DeclareParameterWithType("Studio/Level/X", {}, GlowAccess_Read,
                                                               GlowParameterType_Integer); }),
              "Element \"Studio/Level\" exists but is not a node");
    // The third argument lets the call create a missing parameter. This must come after the check
    // above that expects Studio/Gain to be unknown.
    EXPECT_EQ(message([&] { fProvider.SetParameterValue("Studio/Gain", 1, true); }), "");
    TEmberPlusTreeLock tree(fProvider);
    EXPECT_NE(dynamic_cast<TGlowTreeParameter*>(tree->TryFindElementByIdentifierPath("Studio/Gain")), nullptr);
}

} // namespace
