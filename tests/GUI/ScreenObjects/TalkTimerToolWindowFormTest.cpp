/*
 * Drives a talk timer window by text commands and a mouse release, with the time held in fNow,
 * which the tests move by hand. MakeForm makes the window read that number as its tick count and
 * stops its update timer, so the display changes on a command, a click or a direct call of Tick.
 * Commands go straight to the window's ExecuteCommand without a remote controller, so their effect
 * can be read at once. Formats and the remote ID are set on the configuration object before its
 * window is made.
 */
#include "GUI/ScreenObjects/Clocks/TalkTimerToolWindowForm.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "GUI/GUITestSupport.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TalkTimerToolWindowFormTest : public testing::Test
{
protected:
    TalkTimerToolWindowFormTest()
    {
        fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
        fTest.Instance().SetConfig(fConfig.Get());
    }
    // fConfig is declared after fTest and so is destroyed before it. The instance has to let go of
    // the configuration while both still exist.
    ~TalkTimerToolWindowFormTest() override { fTest.Instance().SetConfig(nullptr); }

    std::unique_ptr<TTalkTimerToolWindowForm> MakeForm(TTalkTimerToolWindowConfigObject& iObject)
    {
        auto* form = dynamic_cast<TTalkTimerToolWindowForm*>(iObject.CreateFormInstance(nullptr, nullptr));
        EXPECT_NE(form, nullptr);
        // The function holds the fixture's this, so the window must not outlive the test.
        form->TickCount = [this] { return fNow; };
        // The test moves the time itself.
        form->UpdateTimer()->stop();
        return std::unique_ptr<TTalkTimerToolWindowForm>(form);
    }

    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
    // In milliseconds. The count is the difference of two readings, so this start value does not
    // show.
    qint64 fNow = 1000000;
};

TEST_F(TalkTimerToolWindowFormTest, CommandsStartStopAndResetTheCount)
{
    const TRef<TTalkTimerToolWindowConfigObject> object =
        MakeInstanceObject<TTalkTimerToolWindowConfigObject>(&fTest.Instance());
    EXPECT_EQ(object->GetRemoteID(), QStringLiteral("TALKTIMER"));
    EXPECT_EQ(object->GetTimeFormat(), QStringLiteral("hh:n!n:ss"));
    object->SetTimeFormat(QStringLiteral("nn:ss"));
    object->SetTextFormat(QStringLiteral("Talk %s"));
    const auto form = MakeForm(*object);
    const auto command = [&](const char* iText) { form->ExecuteCommand(QString::fromLatin1(iText)); };

    command("TALKTIMER START");
    // 65000 ms are 1 minute and 5 seconds. No Tick follows, so STOP itself has to bring the
    // display up to 01:05.
    fNow += 65000;
    command("TALKTIMER STOP");
    EXPECT_FALSE(form->IsRunning());
    EXPECT_EQ(form->DisplayText(), QStringLiteral("Talk 01:05"));
    // Stopped, the display keeps its value.
    fNow += 10000;
    form->Tick();
    EXPECT_EQ(form->DisplayText(), QStringLiteral("Talk 01:05"));

    // RESET while stopped shows zero and stays stopped; START/STOP counts from zero.
    command("TALKTIMER RESET");
    EXPECT_EQ(form->DisplayText(), QStringLiteral("Talk 00:00"));
    EXPECT_FALSE(form->IsRunning());
    // Time that passes while stopped must not be counted: the start below still shows 00:00.
    fNow += 5000;
    command("TALKTIMER START/STOP");
    EXPECT_TRUE(form->IsRunning());
    EXPECT_EQ(form->DisplayText(), QStringLiteral("Talk 00:00"));
    fNow += 3000;
    form->Tick();
    EXPECT_EQ(form->DisplayText(), QStringLiteral("Talk 00:03"));
    // A running RESET starts over and keeps running; START restarts.
    command("TALKTIMER RESET");
    // Without the fresh start the display would show 3 + 2 = 5 seconds.
    fNow += 2000;
    form->Tick();
    EXPECT_EQ(form->DisplayText(), QStringLiteral("Talk 00:02"));
    EXPECT_TRUE(form->IsRunning());
    command("TALKTIMER START");
    EXPECT_EQ(form->DisplayText(), QStringLiteral("Talk 00:00"));
    // Unknown commands, other IDs and lower case do nothing.
    fNow += 4000;
    command("TALKTIMER PAUSE");
    command("TALKTIMER2 STOP");
    command("talktimer STOP");
    EXPECT_TRUE(form->IsRunning());
    // A click toggles.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // The release alone toggles, so no press is sent. sendEvent delivers at once, and the stop
    // counts the 4 seconds since START.
    QCoreApplication::sendEvent(form->TextPanel(), &release);
    EXPECT_FALSE(form->IsRunning());
    EXPECT_EQ(form->DisplayText(), QStringLiteral("Talk 00:04"));
}

TEST_F(TalkTimerToolWindowFormTest, ATimerWhoseRemoteIDWasClearedGetsNoCommands)
{
    const TRef<TTalkTimerToolWindowConfigObject> object =
        MakeInstanceObject<TTalkTimerToolWindowConfigObject>(&fTest.Instance());
    // The key is there with an empty value, which differs from a missing key: the default
    // TALKTIMER must not come back.
    const TRef<TConfigStringList> values = MakeRef<TConfigStringList>(QStringList{QStringLiteral("RemoteID=")});
    object->SetConfig(values.Get());
    EXPECT_TRUE(object->GetRemoteID().isEmpty());
    const auto form = MakeForm(*object);
    // " START" is what a line for an empty ID would look like, so comparing the first word with
    // the ID is not enough.
    for (const char* text : {"TALKTIMER START", " START", "START", "START/STOP"})
        form->ExecuteCommand(QString::fromLatin1(text));
    EXPECT_FALSE(form->IsRunning());
    // The stored configuration keeps the cleared ID (the class takes commands).
    EXPECT_EQ(object->GetConfig()->ReadString(QStringLiteral("RemoteID"), QStringLiteral("?")), QString());
}

} // namespace
