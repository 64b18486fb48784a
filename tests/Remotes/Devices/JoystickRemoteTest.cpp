/*
 * Feeds the joystick remote a scripted series of button states through a fake layer and compares
 * the commands it runs, then checks the configuration and the form. The script is shared between
 * the test, which fills it, and the device, which takes one entry from it per poll. Tests queue
 * their states before turning the remote on and then wait for the script to run out. Buttons count
 * from 1 in the configuration but from 0 in the arrays.
 */
#include "Remotes/Devices/JoystickRemote.h"

#include "Remotes/Forms/JoystickRemoteConfigForm.h"

#include "Classes/Config/ConfigStringList.h"
#include "Remotes/RemoteTestSupport.h"

#include <QComboBox>
#include <QThread>

#include <deque>
#include <mutex>

namespace {

// Plays a scripted series of button states, one per poll; the last one
// stays. A poll may also fail.
class TScriptedJoystick final : public IJoystickDevice
{
public:
    struct TScript
    {
        std::mutex Lock;
        // An entry without a value makes that poll fail.
        std::deque<std::optional<TJoystickButtons>> States;
        QString OpenedID;
    };

    explicit TScriptedJoystick(std::shared_ptr<TScript> iScript)
        : fScript(std::move(iScript))
    {
    }
    int GetButtonCount() const override { return 12; }
    bool Poll(TJoystickButtons& oButtons) override
    {
        const std::lock_guard lock(fScript->Lock);
        // With the script used up, polls keep succeeding with the last state, as if the buttons
        // were simply held.
        if (fScript->States.empty()) {
            oButtons = fLast;
            return true;
        }
        const std::optional<TJoystickButtons> state = fScript->States.front();
        fScript->States.pop_front();
        // A failed poll uses up its entry but leaves oButtons and fLast as they were.
        if (!state)
            return false;
        fLast = *state;
        oButtons = fLast;
        return true;
    }

private:
    std::shared_ptr<TScript> fScript;
    TJoystickButtons fLast{};
};

// Offers two controllers and notes which one is opened. Every device it opens plays from the same
// script.
class TFakeJoystickLayer final : public IJoystickLayer
{
public:
    QList<TJoystickInfo> GetDevices() const override { return Devices; }
    std::unique_ptr<IJoystickDevice> Open(const QString& iID) override
    {
        Script->OpenedID = iID;
        return std::make_unique<TScriptedJoystick>(Script);
    }

    QList<TJoystickInfo> Devices{{"046d:c216:usb-1", "Pad", "Dual Action"}, {"054c:0268:usb-2", "Pad 2", "Sixaxis"}};
    std::shared_ptr<TScriptedJoystick::TScript> Script = std::make_shared<TScriptedJoystick::TScript>();
};

// Takes pairs of a 0-based button and its value; buttons not named stay 0, which is released.
TJoystickButtons Buttons(std::initializer_list<std::pair<int, quint8>> iPressed)
{
    TJoystickButtons buttons{};
    for (const auto& [button, value] : iPressed)
        buttons[button] = value;
    return buttons;
}

class JoystickRemoteTest : public TRemoteTest
{
protected:
    JoystickRemoteTest() { SetJoystickLayer(&fLayer); }
    // The fake is taken out while fLayer still exists.
    ~JoystickRemoteTest() override { SetJoystickLayer(nullptr); }

    TRef<TJoystickRemote> MakeRunning(const QStringList& iConfig)
    {
        TRef<TJoystickRemote> remote = Make<TJoystickRemote>();
        remote->SetConfig(MakeRef<TConfigStringList>(iConfig).Get());
        remote->SetActive(true);
        return remote;
    }

    void WaitUntilPlayed()
    {
        // Gives up after about 5 s. The inner block frees the lock before the sleep; otherwise the
        // polling thread could not take the next state.
        for (int i = 0; i < 1000; ++i) {
            {
                const std::lock_guard lock(fLayer.Script->Lock);
                if (fLayer.Script->States.empty())
                    break;
            }
            QThread::msleep(5);
        }
        // Two more polls of the last state.
        QThread::msleep(30);
    }

    void Play(std::initializer_list<std::optional<TJoystickButtons>> iStates)
    {
        // One lock for the whole series, so a running poll cannot meet half of it.
        const std::lock_guard lock(fLayer.Script->Lock);
        for (const auto& state : iStates)
            fLayer.Script->States.push_back(state);
    }

    TFakeJoystickLayer fLayer;
};

TEST_F(JoystickRemoteTest, APressAndAReleaseRunTheirCommandsOnce)
{
    // Button 0 here is Down1 and Up1 in the configuration. The series ends with the second button
    // held, so Up2 has no release to react to.
    Play({Buttons({}), Buttons({{0, 128}}), Buttons({{0, 128}}), Buttons({{0, 1}}), std::nullopt, Buttons({{0, 1}}),
          Buttons({}), Buttons({{1, 128}})});
    const TRef<TJoystickRemote> remote =
        MakeRunning({"PollInterval=1", "Down1=PLAYER 1 1 START", "Up1=PLAYER 1 1 STOP", "Up2=NOT YET"});
    ASSERT_TRUE(remote->GetActive()) << LogTexts().join(u'\n').toStdString();
    WaitUntilPlayed();
    // 128 and then 1 is one press; a failed read changes nothing; button 2
    // has no command for its press.
    EXPECT_EQ(Commands(), (QStringList{"PLAYER 1 1 START", "PLAYER 1 1 STOP"}));
    // Without a JoystickID the first controller in the list is opened.
    EXPECT_EQ(fLayer.Script->OpenedID, QStringLiteral("046d:c216:usb-1"));
}

TEST_F(JoystickRemoteTest, TheConfiguredControllerIsOpenedAndAMissingOneIsReported)
{
    const TRef<TJoystickRemote> remote = MakeRunning({"JoystickID=054c:0268:usb-2"});
    EXPECT_EQ(fLayer.Script->OpenedID, QStringLiteral("054c:0268:usb-2"));
    remote->SetActive(false);

    fLayer.Devices.clear();
    const TRef<TJoystickRemote> none = MakeRunning({});
    // With no controller to open, turning on leaves the remote inactive and logs the reason.
    EXPECT_FALSE(none->GetActive());
    EXPECT_TRUE(LogTexts().join(u'\n').contains(QStringLiteral("No joystick found")));
}

TEST_F(JoystickRemoteTest, TheCommandsReadBackWithoutTheEmptyOnes)
{
    const TRef<TJoystickRemote> remote = Make<TJoystickRemote>();
    // Up256 lands at index 255, the last one. Down257 is one past it and must not make SetConfig
    // fail.
    remote->SetConfig(MakeRef<TConfigStringList>(QStringList{"Down1=A", "Up256=B", "Down257=C"}).Get());
    TJoystickRemoteConfigData data = remote->GetConfigData();
    EXPECT_EQ(data.Commands[0][true], QStringLiteral("A"));
    EXPECT_EQ(data.Commands[255][false], QStringLiteral("B"));
    const QStringList lines = remote->GetConfig()->ToStringArray();
    EXPECT_TRUE(lines.contains(QStringLiteral("Down1=A")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Up256=B")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Up1=")));
    // Not among the lines given above, so this is the default interval.
    EXPECT_TRUE(lines.contains(QStringLiteral("PollInterval=10")));

    // The update state must move only on a real change: setting equal data keeps it, a new command
    // alters it.
    const qint32 state = remote->GetUpdateState();
    remote->SetConfigData(data);
    EXPECT_EQ(remote->GetUpdateState(), state);
    data.Commands[3][true] = QStringLiteral("D");
    remote->SetConfigData(data);
    EXPECT_NE(remote->GetUpdateState(), state);
    EXPECT_EQ(remote->GetConfigData().Commands[3][true], QStringLiteral("D"));
}

TEST_F(JoystickRemoteTest, TheFormOffersTheControllersAndTheirButtons)
{
    const TRef<TJoystickRemote> remote = Make<TJoystickRemote>();
    remote->SetConfig(MakeRef<TConfigStringList>(QStringList{"JoystickID=054c:0268:usb-2", "Down2=NEXT"}).Get());
    TJoystickRemoteConfigForm form(nullptr, nullptr, &fInstance);
    // Two controllers and the entry for the first available one, which takes index 0 and moves the
    // controllers to 1 and 2.
    ASSERT_EQ(form.JoystickCombo()->count(), 3);
    EXPECT_EQ(form.JoystickCombo()->itemText(0), QStringLiteral("(First available device)"));
    form.Load(remote.Get());
    EXPECT_EQ(form.JoystickCombo()->currentIndex(), 2);
    // The count the fake device reports; no more rows are shown than the chosen controller has
    // buttons.
    EXPECT_EQ(form.VisibleButtons(), 12);
    // Column 1 holds the command for the press, column 2 the one for the release.
    const auto cell = [&](int iButton, int iColumn) {
        return qobject_cast<QComboBox*>(form.Commands()->cellWidget(iButton, iColumn));
    };
    EXPECT_EQ(cell(1, 1)->currentText(), QStringLiteral("NEXT"));
    form.JoystickCombo()->setCurrentIndex(0);
    // Without a particular controller the number of buttons is open, so all rows are shown.
    EXPECT_EQ(form.VisibleButtons(), 256);
    cell(0, 2)->setCurrentText(QStringLiteral("STOP"));
    form.Save(remote.Get());
    // The first entry is saved as an empty ID.
    EXPECT_EQ(remote->GetGUID(), QString());
    EXPECT_EQ(remote->GetConfigData().Commands[0][false], QStringLiteral("STOP"));
    // Loaded for the second button and not touched since, so saving has to keep it.
    EXPECT_EQ(remote->GetConfigData().Commands[1][true], QStringLiteral("NEXT"));

    remote->SetGUID(QStringLiteral("gone"));
    form.Load(remote.Get());
    // An ID that matches no listed controller falls back to the first entry.
    EXPECT_EQ(form.JoystickCombo()->currentIndex(), 0);
}

} // namespace
