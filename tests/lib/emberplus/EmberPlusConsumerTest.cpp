/*
 * Feeds the consumer hand-built Glow packages and checks what it reports and what it sends back,
 * with no socket and no real clock. The fixture turns each hooked event into a line of text in one
 * shared list, and decodes the outgoing bytes with a Glow reader that adds to the same list, so a
 * check covers the events, the replies and their order at once. Time is a plain counter that the
 * tests move by hand before they tell the consumer that nothing has arrived. Tests end a phase by
 * taking the lines, which also empties the list for the next one.
 */
#include "emberplus/EmberPlusConsumer.h"

#include "emberplus/EmberFraming.h"
#include "emberplus/GlowOutput.h"
#include "lib/emberplus/EmberTestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A provider's packages, written with the Glow output.
QByteArray NodePackage(const TGlowPath& iPath, const QByteArray& iIdentifier, GlowFieldFlags iFields)
{
    // The flags choose what goes on the wire: the description is always filled in here, but it is
    // sent only when iFields holds cDescription.
    TGlowNodeRecord node;
    node.Identifier = iIdentifier;
    node.Description = "Description of " + iIdentifier;
    TGlowOutput output;
    output.BeginPackage();
    output.WriteQualifiedNode(node, iFields, iPath);
    return output.FinishPackage();
}

QByteArray ParameterPackage(const TGlowPath& iPath, const QByteArray& iIdentifier, const TGlowValue& iValue,
                            GlowFieldFlags iFields)
{
    // Access is set for every parameter yet travels only with cAccess, so a test can tell a field
    // that was left out from one that was sent.
    TGlowParameterRecord parameter;
    parameter.Identifier = iIdentifier;
    parameter.Description = "About " + iIdentifier;
    parameter.Value = iValue;
    parameter.Access = GlowAccess_ReadWrite;
    TGlowOutput output;
    output.BeginPackage();
    output.WriteQualifiedParameter(parameter, iFields, iPath);
    return output.FinishPackage();
}

TGlowValue Boolean(bool iValue)
{
    TGlowValue value;
    value.Type = GlowParameterType_Boolean;
    value.Boolean = iValue;
    return value;
}

QString PathText(const TGlowPath& iPath)
{
    // An empty path, the root, gives an empty text and so shows as "[]" in the recorded lines; {0,
    // 2} gives "0.2".
    QStringList parts;
    for (quint32 number : iPath)
        parts.append(QString::number(number));
    return parts.join('.');
}

// The consumer with every event recorded as a line; what it sends is read
// back with a Glow reader.
class EmberPlusConsumerTest : public testing::Test
{
protected:
    EmberPlusConsumerTest()
    {
        // The clock reads fNow at each call, so assigning to fNow is enough to let time pass.
        fConsumer.SetTickClock([this] { return fNow; });
        // Sent bytes are decoded within the send itself, so a reply takes its place in fLines
        // between the events around it.
        fConsumer.OnSendBytes = [this](TEmberPlusConsumer*, const QByteArray& iBytes) { fSent.ReadBytes(iBytes); };
        fConsumer.OnElementReceived = [this](TEmberPlusConsumer*, TGlowTreeElement* iElement, GlowFieldFlags iFields,
                                             bool iIsNew) {
            // The flags are written in hexadecimal: identifier, value and access together read
            // "25".
            fLines.append(QStringLiteral("element %1 %2 %3").arg(iElement->IdentifierPath()).arg(iFields, 0, 16)
                              .arg(iIsNew ? "new" : "known"));
        };
        fConsumer.OnParameterReceived = [this](TEmberPlusConsumer*, TGlowTreeParameter* iParameter, GlowFieldFlags,
                                               bool) {
            fLines.append(QStringLiteral("parameter %1 = %2").arg(iParameter->IdentifierPath(),
                                                                   iParameter->Value().ToString()));
        };
        fConsumer.OnDataReceivedException = [this](TEmberPlusConsumer*, const QString& iHook,
                                                   const std::exception& iException) {
            fLines.append(QStringLiteral("exception %1 %2").arg(iHook, QString::fromUtf8(iException.what())));
        };
        fConsumer.OnReadTimeout = [this](TEmberPlusConsumer*) { fLines.append(QStringLiteral("timeout")); };
        fSent.OnCommand = [this](const TGlowCommandRecord& iCommand, const TGlowPath& iPath) {
            fLines.append(QStringLiteral("sent command %1 [%2]").arg(iCommand.Number).arg(PathText(iPath)));
        };
        fSent.OnParameter = [this](const TGlowParameterRecord& iParameter, GlowFieldFlags iFields,
                                   const TGlowPath& iPath) {
            fLines.append(QStringLiteral("sent value [%1] fields %2 type %3")
                              .arg(PathText(iPath))
                              .arg(iFields, 0, 16)
                              .arg(int(iParameter.Value.Type)));
            // The line shows only the type, so the value itself is kept here for tests that check
            // it.
            fSentValues.append(iParameter.Value);
        };
        fSent.OnOtherPackage = [this](const QByteArray& iMessage) {
            fLines.append(QStringLiteral("sent ") + QString::fromLatin1(iMessage.toHex()));
        };
    }

    QStringList TakeLines()
    {
        // The swap leaves fLines empty, so the next call returns only what happened since this
        // one.
        QStringList result;
        result.swap(fLines);
        return result;
    }

    quint64 fNow = 1000;
    TEmberPlusConsumer fConsumer;
    TGlowReader fSent;
    QStringList fLines;
    QList<TGlowValue> fSentValues;
};

TEST_F(EmberPlusConsumerTest, NewNodesAreEnumeratedAndKnownElementsUpdateOnlyTheirFlaggedFields)
{
    using namespace GlowField;
    // The root is asked for by hand; the later command for [1] is the consumer's own reaction to
    // the new node Ruby.
    fConsumer.EnumerateRoot();
    fConsumer.DataReceived(NodePackage({1}, "Ruby", cIdentifier | cDescription));
    fConsumer.DataReceived(ParameterPackage({1, 4}, "On", Boolean(true), cIdentifier | cValue | cAccess));
    // Without an identifier, and under a parent we do not know: ignored.
    fConsumer.DataReceived(ParameterPackage({1, 5}, "Off", Boolean(true), cValue));
    // Node 9 was never announced. The identifier is present this time, so it is the missing parent
    // alone that makes the consumer drop the package.
    fConsumer.DataReceived(ParameterPackage({9, 1}, "Lost", Boolean(true), cIdentifier | cValue));
    // No identifier is flagged, which is enough for a known element because it is found by its
    // path {1, 4}.
    fConsumer.DataReceived(ParameterPackage({1, 4}, "On", Boolean(false), cValue | cDescription));
    EXPECT_EQ(TakeLines(), (QStringList{
                               "sent command 32 []",
                               "element Ruby 3 new",
                               "sent command 32 [1]",
                               "element Ruby/On 25 new",
                               "parameter Ruby/On = true",
                               "element Ruby/On 6 known",
                               "parameter Ruby/On = false",
                           }));
    // The tree is reached through the lock object, which holds it until the end of the test.
    TEmberPlusTreeLock tree(fConsumer);
    // The cast gives null both when nothing is found and when the element is not a parameter, so
    // the next check covers both.
    auto* parameter = dynamic_cast<TGlowTreeParameter*>(tree->TryFindElementByIdentifierPath("Ruby/On"));
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(parameter->Description(), "About On");
    // Access came with the first package only. The update did not flag it, so the earlier value
    // has to survive.
    EXPECT_EQ(parameter->Access(), GlowAccess_ReadWrite);
    EXPECT_EQ(tree->TryFindElementByPath({1, 5}), nullptr);
}

TEST_F(EmberPlusConsumerTest, EnumerationCanBeTurnedOffPerElement)
{
    // The default for matrices must not reach nodes: Loud is a node and still gets its command.
    fConsumer.SetDefaultEnumerateMatrix(false);
    // The handler has the last word through ioEnumerate. Quiet is still added and reported, but no
    // directory command follows.
    fConsumer.OnEnumerateNode = [](TEmberPlusConsumer*, TGlowTreeElement* iElement, bool& ioEnumerate) {
        ioEnumerate = iElement->Identifier() != "Quiet";
    };
    fConsumer.DataReceived(NodePackage({0}, "Quiet", GlowField::cIdentifier));
    fConsumer.DataReceived(NodePackage({1}, "Loud", GlowField::cIdentifier));
    EXPECT_EQ(TakeLines(), (QStringList{"element Quiet 1 new", "element Loud 1 new", "sent command 32 [1]"}));
}

TEST_F(EmberPlusConsumerTest, KeepAliveRequestAfterTheIntervalAndTimeoutAfterFiveSecondsMore)
{
    fConsumer.SetKeepaliveInterval(30);
    fConsumer.StartConnection();
    // Offsets are in milliseconds from the start of the connection, while the interval is given in
    // seconds. The request goes out at exactly 30000, but the time-out needs more than 5000 on
    // top: 35000 is still quiet and 35001 is not. The last row shows that neither is repeated
    // during the same silence.
    const struct {
        quint64 At;
        QStringList Lines;
    } steps[] = {
        {29999, {}},
        {30000, {"sent 000e0101"}},
        {31000, {}},
        {35000, {}},
        {35001, {"timeout"}},
        {60000, {}},
    };
    const quint64 start = fNow;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.At);
        fNow = start + step.At;
        fConsumer.NoDataReceived();
        EXPECT_EQ(TakeLines(), step.Lines);
    }
    // Data starts a new silence, with its own request and time-out.
    fConsumer.DataReceived(EmberFraming::KeepAliveResponse());
    fNow += 30000;
    fConsumer.NoDataReceived();
    fNow += 5001;
    fConsumer.NoDataReceived();
    EXPECT_EQ(TakeLines(), (QStringList{"sent 000e0101", "timeout"}));

    // Interval 0: neither.
    fConsumer.SetKeepaliveInterval(0);
    fNow += 100000;
    fConsumer.NoDataReceived();
    EXPECT_TRUE(TakeLines().isEmpty());
}

TEST_F(EmberPlusConsumerTest, AFreshLinkCountsSilenceFromItsStartNotFromTheClocksOrigin)
{
    // The clock has run for days before the link is made.
    fNow = 5ull * 24 * 3600 * 1000;
    // A consumer of its own, because the fixture's was already built while the clock stood at
    // 1000.
    TEmberPlusConsumer consumer;
    consumer.SetTickClock([this] { return fNow; });
    consumer.SetKeepaliveInterval(30);
    bool timedOut = false;
    consumer.OnReadTimeout = [&](TEmberPlusConsumer*) { timedOut = true; };
    // One second of silence. Counted from the clock's zero it would be more than five days and
    // would time out at once.
    fNow += 1000;
    consumer.NoDataReceived();
    EXPECT_FALSE(timedOut);
    // Nor from the link's creation once a connection starts later.
    fNow += 100000;
    // By now 101 seconds have passed since the clock was set, well over the limit of 35, so only a
    // count restarted by StartConnection keeps the next check quiet.
    consumer.StartConnection();
    fNow += 1000;
    consumer.NoDataReceived();
    EXPECT_FALSE(timedOut);
    // This makes 36 seconds since the start. The time-out comes on this call although no call was
    // made at the moment the request was due.
    fNow += 35000;
    consumer.NoDataReceived();
    EXPECT_TRUE(timedOut);
}

TEST_F(EmberPlusConsumerTest, KeepAliveRequestsOfTheProviderAreAnswered)
{
    // The 3 given to the request comes back as the first byte of the answer.
    fConsumer.DataReceived(EmberFraming::KeepAliveRequest(3));
    EXPECT_EQ(TakeLines(), QStringList{"sent 030e0201"});
}

TEST_F(EmberPlusConsumerTest, ValuesAreSentInTheParametersTypeWithoutChangingTheTree)
{
    using namespace GlowField;
    fConsumer.DataReceived(NodePackage({0}, "a", cIdentifier));
    fConsumer.DataReceived(ParameterPackage({0, 2}, "b", Boolean(false), cIdentifier | cValue));
    // Drops the lines of the setup so that the next check sees the sent value alone.
    TakeLines();
    // The text "1" is converted to the parameter's own type, Boolean, before it is sent; fields 4
    // means that the value goes out with no other field.
    fConsumer.SendParameterValueByIdentifierPath("a/b", TGlowTreeValue(QStringLiteral("1")));
    EXPECT_EQ(TakeLines(), QStringList{"sent value [0.2] fields 4 type 4"});
    ASSERT_EQ(fSentValues.size(), 1);
    EXPECT_TRUE(fSentValues[0].Boolean);
    {
        TEmberPlusTreeLock tree(fConsumer);
        // The tree still holds what the provider last reported, false, although true has been
        // sent.
        EXPECT_EQ(static_cast<TGlowTreeParameter*>(tree->TryFindElementByIdentifierPath("a/b"))->Value(),
                  TGlowTreeValue::NewBoolean(false));
    }
    // A path that leads nowhere and a path that leads to a node are told apart by their messages.
    const struct {
        QString Path;
        QString Message;
    } rows[] = {
        {"a/c", "Unknown identifier path: a/c"},
        {"a", "Not a parameter: a"},
    };
    for (const auto& row : rows) {
        try {
            fConsumer.SendParameterValueByIdentifierPath(row.Path, TGlowTreeValue(1));
            ADD_FAILURE();
        } catch (const EGlowTreeError& e) {
            EXPECT_EQ(e.Message(), row.Message);
        }
    }
}

TEST_F(EmberPlusConsumerTest, FaultsInsideHooksAndBadPackagesAreReportedAndTheLinkGoesOn)
{
    using namespace GlowField;
    // Otherwise each new node would add a "sent command" line between the five expected ones.
    fConsumer.SetDefaultEnumerateNode(false);
    fConsumer.DataReceived(NodePackage({0}, "a", cIdentifier));
    // Another node under another number with the same identifier.
    fConsumer.DataReceived(NodePackage({1}, "a", cIdentifier));
    // A value beyond 32 bits.
    TGlowValue wide;
    wide.Type = GlowParameterType_Integer;
    wide.Integer = 1ll << 40;
    // The output writes the wide number without complaint; the fault arises on the receiving side,
    // when the value is put into the tree.
    fConsumer.DataReceived(ParameterPackage({0, 1}, "wide", wide, cIdentifier | cValue));
    // A package cut short.
    fConsumer.DataReceived(EmberFraming::EmberPackets(QByteArray::fromHex("6006 6b04 a002 6303")));
    // A sound package after three faulty ones shows that the reader has not lost its place.
    fConsumer.DataReceived(NodePackage({2}, "b", cIdentifier));
    const QStringList lines = TakeLines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "element a 1 new");
    // The part before the slash is the identifier path of the parent, which is empty for the root.
    EXPECT_EQ(lines[1], "exception OnGlowNode Duplicate identifier: /a");
    EXPECT_TRUE(lines[2].startsWith("exception OnGlowParameter Ember+ integer value out of range")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("exception OnGlowPackage Bad Ember+ data")) << lines[3].toStdString();
    EXPECT_EQ(lines[4], "element b 1 new");

    // Without a handler the fault is raised to the caller.
    fConsumer.OnDataReceivedException = nullptr;
    // Number 3 is free, so it is again the identifier "a" that clashes, and the error now leaves
    // DataReceived itself.
    EXPECT_THROW(fConsumer.DataReceived(NodePackage({3}, "a", cIdentifier)), EGlowTreeError);
}

} // namespace
