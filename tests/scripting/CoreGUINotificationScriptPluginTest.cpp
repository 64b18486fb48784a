/*
 * Checks that the window show and hide messages each run the script procedure meant for them, and
 * that a message without a procedure passes silently. The plug-in is created directly, bound to a
 * compiled script by OnCompile and AfterCompile, and then fed messages by hand. What the script
 * writes is collected in a string and compared for each message.
 */
#include "scripting/CoreGUINotificationScriptPlugin.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/ObjectTestSupport.h"
#include "Classes/Objects/Factory.h"
#include "scripting/KestrovaNotificationScript.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CoreGUINotificationScriptPluginTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeSharedMessageDispatchers(); }
    void TearDown() override { FinalizeSharedMessageDispatchers(); }

    TFakeInstanceData fInstance;
};

TEST_F(CoreGUINotificationScriptPluginTest, EachWindowMessageCallsItsProcedureAndMissingOnesAreSkipped)
{
    const TRef<TCoreGUINotificationScriptPlugin> plugin = MakeInstanceObject<TCoreGUINotificationScriptPlugin>(&fInstance);
    QList<TMessageType> subscribed = plugin->GetSubscribedMessages();
    // Sorting removes any dependence on subscription order, but the expected list must then be in
    // ascending order of the message values.
    std::sort(subscribed.begin(), subscribed.end());
    EXPECT_EQ(subscribed, (QList<TMessageType>{MSG_CUEEDITOR_SHOW, MSG_CUEEDITOR_HIDE, MSG_MIXEDITOR_SHOW,
                                               MSG_MIXEDITOR_HIDE, MSG_CARTWALL_SHOW, MSG_CARTWALL_HIDE}));

    // A script with five of the six procedures; the plug-in is bound as the
    // notification script binds its plug-ins after a compile.
    TKestrovaNotificationScript script(&fInstance, 0);
    QString output;
    script.SetOutput([&](const QString& iText) { output += iText; });
    script.SetText(QStringLiteral(R"(
procedure OnCartwallShow; begin WriteLn('cartwall shown'); end;
procedure OnCartwallHide; begin WriteLn('cartwall hidden'); end;
procedure OnMixEditorShow; begin WriteLn('mix editor shown'); end;
procedure OnMixEditorHide; begin WriteLn('mix editor hidden'); end;
procedure OnCueEditorShow; begin WriteLn('cue editor shown'); end;
)"));
    ASSERT_NO_THROW(script.Compile());
    plugin->OnCompile(&script);
    plugin->AfterCompile(&script);

    struct TCase
    {
        TMessageType Type;
        QString Expected;
    };
    // The last two rows expect no output for different reasons: the script has no OnCueEditorHide,
    // and MSG_SKIN_CHANGE is not among the subscribed messages.
    const TCase cases[] = {
        {MSG_CARTWALL_SHOW, "cartwall shown\n"},     {MSG_CARTWALL_HIDE, "cartwall hidden\n"},
        {MSG_MIXEDITOR_SHOW, "mix editor shown\n"},  {MSG_MIXEDITOR_HIDE, "mix editor hidden\n"},
        {MSG_CUEEDITOR_SHOW, "cue editor shown\n"},  {MSG_CUEEDITOR_HIDE, ""},
        {MSG_SKIN_CHANGE, ""},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Type);
        // Output accumulates across calls, so it is emptied to keep one row's text out of the
        // next.
        output.clear();
        plugin->ProcessMessage(TMessageRec::Create(0, row.Type, {}, nullptr));
        EXPECT_EQ(output, row.Expected);
    }
    // The count covers the supported events, not the five procedures this script defines.
    EXPECT_EQ(TCoreGUINotificationScriptPlugin::EventNames().size(), 6);
}

} // namespace
