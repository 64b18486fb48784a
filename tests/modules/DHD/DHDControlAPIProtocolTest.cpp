/*
 * Checks three free functions of the control API protocol, without a connection: deriving the
 * WebSocket URL from the configured one, parsing a node path into its kind and numbers, and
 * walking a JSON value down to its leaves. The paths the walk yields have the form the parser
 * reads, such as /audio/mixers/0/faders/0/pfl1.
 */
#include "modules/DHD/DHDControlAPIProtocol.h"

#include "Foundation/JsonText.h"

#include "modules/DHD/DHDTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(DHDControlAPIProtocolTest, TheWebSocketURLOfTheConfiguredOne)
{
    struct TRow
    {
        const char* URL;
        const char* Expected;
    };
    const TRow rows[] = {
        {"http://10.0.0.5/", "ws://10.0.0.5/api/ws"},
        {"https://console.studio/x", "wss://console.studio/x/api/ws"},
        {"https://console.studio:8443/x/", "wss://console.studio:8443/x/api/ws"},
        {"HTTP://console", "ws://console/api/ws"},
        {"console:81", "ws://console:81/api/ws"},
        {"ws://console/base", "ws://console/base/api/ws"},
        {"wss://console", "wss://console/api/ws"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.URL);
        EXPECT_EQ(DHDControlAPIWebSocketURL(QString::fromLatin1(row.URL)), QString::fromLatin1(row.Expected));
    }
}

TEST(DHDControlAPIProtocolTest, NodePathsAndTheirRanges)
{
    struct TRow
    {
        const char* Path;
        TDHDControlAPINodeKind Kind;
        int Logic;
        int Mixer;
        int Fader;
    };
    // Logics run from 0 to 4095, mixers from 0 to 3 and faders from 0 to 95; one past an end is no
    // node. Neither is a path with an extra part, without its leading slash, or with a hex number
    // such as 0x1.
    const TRow rows[] = {
        {"/control/logics/0/value", cnkLogic, 0, -1, -1},
        {"/control/logics/4095/value", cnkLogic, 4095, -1, -1},
        {"/control/logics/4096/value", cnkNone, -1, -1, -1},
        {"/control/logics/-1/value", cnkNone, -1, -1, -1},
        {"/control/logics/1/name", cnkNone, -1, -1, -1},
        {"/audio/mixers/0/faders/0/sourceid", cnkSourceID, -1, 0, 0},
        {"/audio/mixers/3/faders/95/_faderstart", cnkFaderStart, -1, 3, 95},
        {"/audio/mixers/1/faders/2/pfl1", cnkPFL, -1, 1, 2},
        {"/audio/mixers/1/faders/2/fader", cnkFaderLevel, -1, 1, 2},
        {"/audio/mixers/4/faders/0/fader", cnkNone, -1, -1, -1},
        {"/audio/mixers/0/faders/96/fader", cnkNone, -1, -1, -1},
        {"/audio/mixers/0/faders/1/on", cnkNone, -1, -1, -1},
        {"/audio/mixers/0/faders/1/fader/x", cnkNone, -1, -1, -1},
        {"audio/mixers/0/faders/1/fader", cnkNone, -1, -1, -1},
        {"/audio/mixers/0x1/faders/1/fader", cnkNone, -1, -1, -1},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Path);
        const TDHDControlAPINode node = ParseDHDControlAPINode(QString::fromLatin1(row.Path));
        EXPECT_EQ(node.Kind, row.Kind);
        // For a path that is no node, just the kind is checked; the numbers in its row are
        // placeholders.
        if (node.Kind == cnkNone)
            continue;
        EXPECT_EQ(node.Logic, row.Logic);
        EXPECT_EQ(node.Mixer, row.Mixer);
        EXPECT_EQ(node.Fader, row.Fader);
    }
}

TEST(DHDControlAPIProtocolTest, AValueIsWalkedIntoLeavesWithTheirPaths)
{
    // Array positions become path parts just like object names, so the second fader is found under
    // /faders/1. A null is a leaf too, and the number 12 is written out as 12.0.
    const TRef<IPersistentStorage> value = ParseJSONText(
        uR"({"audio":{"mixers":{"0":{"faders":[{"pfl1":true},{"_faderstart":false,"sourceid":12}]}}},"n":null})");
    QStringList leaves;
    WalkDHDControlAPIValue(*value, QString(), [&](const QString& iPath, const IPersistentStorage& iValue) {
        leaves.append(iPath + u'=' + iValue.AsJSon(false, false));
    });
    EXPECT_EQ(leaves, (QStringList{"/audio/mixers/0/faders/0/pfl1=true", "/audio/mixers/0/faders/1/_faderstart=false",
                                   "/audio/mixers/0/faders/1/sourceid=12.0", "/n=null"}));
    leaves.clear();
    // A value that is itself a leaf is reported once under the given path, with nothing added.
    WalkDHDControlAPIValue(*ParseJSONText(u"7"), QStringLiteral("/audio/mixers/0/faders/3/sourceid"),
                           [&](const QString& iPath, const IPersistentStorage&) { leaves.append(iPath); });
    EXPECT_EQ(leaves, QStringList{"/audio/mixers/0/faders/3/sourceid"});
}

} // namespace
