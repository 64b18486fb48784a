/*
 * Exercises two configuration forms by loading an action into them, working their combo boxes and
 * edits, and saving back to the action. The serial form runs with a port manager and an INI
 * configuration in a temporary folder, the mixer form with a fake set of sound cards. Both
 * fixtures build on ActionTestBase, whose SetUp comes first and whose TearDown, where overridden,
 * comes last. The mixer tests keep stored numbers apart from combo positions: a device is stored
 * by card number, and a source sits one entry below its stored number plus two, because the first
 * entry stands for the whole destination.
 */
#include "Actions/ComPortAction.h"
#include "Actions/FakeMixerDevices.h"
#include "Actions/Forms/ComPortActionConfigForm.h"
#include "Actions/Forms/MixerActionConfigForm.h"
#include "Actions/MixerActions.h"

#include "Actions/ActionTestSupport.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "GUI/BaseConfigForm.h"
#include "Remotes/Serial/SerialPortManager.h"

#include <QTemporaryDir>

namespace {

// Reads the texts in display order, so one comparison covers the number, the order and the wording
// of the entries. An empty combo gives an empty list.
QStringList Entries(const QComboBox* iCombo)
{
    QStringList entries;
    for (int index = 0; index < iCombo->count(); ++index)
        entries.append(iCombo->itemText(index));
    return entries;
}

class ComPortActionConfigFormTest : public ActionTestBase
{
protected:
    void SetUp() override
    {
        ActionTestBase::SetUp();
        fConfig = MakeRef<TIniFileConfiguration>(fConfigDir.path());
        // Written before the manager is made, so the manager finds the option whenever it reads
        // the configuration.
        fConfig->WriteOnOff(QStringLiteral("serial"), QStringLiteral("Options"), QStringLiteral("ShowAllPorts"), true);
        fInstance.SetConfig(fConfig.Get());
        fManager = MakeInstanceObject<TSerialPortManager>(&fInstance);
        fInstance.SetSerialPortManager(fManager.Get());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse. The instance lets go of the manager before fManager drops its
        // reference, and of the configuration only afterwards, so a manager being destroyed can
        // still reach the configuration through the instance.
        fInstance.SetSerialPortManager(nullptr);
        fManager.Reset();
        fInstance.SetConfig(nullptr);
        ActionTestBase::TearDown();
    }

    // Declared before fConfig so that it is destroyed after it; the folder is deleted with this
    // object.
    QTemporaryDir fConfigDir;
    TRef<TIniFileConfiguration> fConfig;
    TRef<TSerialPortManager> fManager;
};

TEST_F(ComPortActionConfigFormTest, ThePortIsPickedFromTheManagerOrTypedAndTheDataEdited)
{
    const TRef<TComPortAction> action = MakeInstanceObject<TComPortAction>(&fInstance);
    action->SetPort(QStringLiteral("COM2"));
    action->SetData(QStringLiteral("$0D0A"));
    action->SetTitle(QStringLiteral("Studio light"));
    TComPortActionConfigForm form(nullptr, nullptr, &fInstance);
    EXPECT_TRUE(TBaseConfigForm::Supports(ClassOf<TComPortActionConfigForm>(), action.Get()));
    EXPECT_FALSE(TBaseConfigForm::Supports(ClassOf<TMixerActionConfigForm>(), action.Get()));
    // The ports are in the combo before Load runs, so filling them is the constructor's work and
    // does not depend on an action.
    ASSERT_EQ(form.PortCombo()->count(), 50);
    EXPECT_EQ(form.PortCombo()->itemText(0), QStringLiteral("COM1"));
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(form.Tabs()->tabText(1), QStringLiteral("Options"));

    form.Load(action.Get());
    EXPECT_EQ(form.PortCombo()->currentText(), QStringLiteral("COM2"));
    EXPECT_EQ(form.DataEdit()->text(), QStringLiteral("$0D0A"));
    EXPECT_EQ(form.TitleEdit()->text(), QStringLiteral("Studio light"));

    // Sets the port as text instead of by index. The title stays untouched, so its check after
    // Save shows that an unedited field survives the round trip.
    form.PortCombo()->setCurrentText(QStringLiteral("COM60"));
    form.DataEdit()->setText(QStringLiteral("ON"));
    form.Save(action.Get());
    EXPECT_EQ(action->GetPort(), QStringLiteral("COM60"));
    EXPECT_EQ(action->GetData(), QStringLiteral("ON"));
    EXPECT_EQ(action->GetTitle(), QStringLiteral("Studio light"));
}

TEST_F(ComPortActionConfigFormTest, WithoutAManagerThePortIsOnlyTyped)
{
    // The manager has to be gone before the form is built, because the constructor fills the
    // combo. An editable combo is then the one way left to enter a port.
    fInstance.SetSerialPortManager(nullptr);
    TComPortActionConfigForm form(nullptr, nullptr, &fInstance);
    EXPECT_EQ(form.PortCombo()->count(), 0);
    EXPECT_TRUE(form.PortCombo()->isEditable());
}

class MixerActionConfigFormTest : public ActionTestBase
{
protected:
    void SetUp() override
    {
        ActionTestBase::SetUp();
        // The card numbers are 0, 2 and 3 while their combo positions are 0, 1 and 2. The gap at 1
        // lets a test notice when a number is mistaken for a position.
        fMixers.AddDevice(0, QStringLiteral("HDA Intel"),
                          {{QStringLiteral("Master"), {QStringLiteral("PCM"), QStringLiteral("Mic")}},
                           {QStringLiteral("Capture"), {QStringLiteral("Line")}}});
        // There is no card 1; card 3 cannot be opened.
        fMixers.AddDevice(2, QStringLiteral("USB Audio"), {{QStringLiteral("Speaker"), {}}});
        fMixers.AddBrokenDevice(3, QStringLiteral("Broken"));
    }

    // The kind defaults to the mute action for tests that need just the three numbers. A source of
    // -1 means the destination itself.
    template <class T = TMuteMixerAction>
    TRef<T> NewAction(int iDevice, int iDestination, int iSource)
    {
        const TRef<T> action = MakeInstanceObject<T>(&fInstance);
        action->SetDevice(iDevice);
        action->SetDestination(iDestination);
        action->SetSource(iSource);
        return action;
    }

    TFakeMixerDevices fMixers;
};

TEST_F(MixerActionConfigFormTest, TheFormShowsTheDevicesAndTheLinesOfTheStoredOne)
{
    EXPECT_TRUE(TBaseConfigForm::Supports(ClassOf<TMixerActionConfigForm>(), NewAction<TUnmuteMixerAction>(0, 0, 0).Get()));
    TMixerActionConfigForm form(nullptr, nullptr, &fInstance);
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("Mixer"));
    EXPECT_EQ(Entries(form.DeviceCombo()), (QStringList{"HDA Intel", "USB Audio", "Broken"}));

    const struct
    {
        const char* Name;
        // The numbers as stored in the action.
        int Device, Destination, Source;
        // The combo positions expected after Load; -1 is Qt's index for no selection. Source 1
        // under Master is Mic and shows as entry 2, since "(All channels)" takes entry 0.
        // Destination 5 with source 9 is cut back to Capture at 1 and Line at entry 1.
        int DeviceEntry, DestinationEntry, SourceEntry;
        QStringList Destinations, Sources;
    } rows[] = {
        {"a source", 0, 0, 1, 0, 0, 2, {"Master", "Capture"}, {"(All channels)", "PCM", "Mic"}},
        {"the destination itself", 0, 1, -1, 0, 1, 0, {"Master", "Capture"}, {"(All channels)", "Line"}},
        {"indices beyond the lines are limited", 0, 5, 9, 0, 1, 1, {"Master", "Capture"}, {"(All channels)", "Line"}},
        {"a card number, not a position", 2, 0, -1, 1, 0, 0, {"Speaker"}, {"(All channels)"}},
        {"a device not installed", 1, 0, 0, -1, -1, 0, {}, {"(All channels)"}},
        {"a device beyond the list", 7, 0, 0, -1, -1, 0, {}, {"(All channels)"}},
        {"a negative device", -1, 0, 0, -1, -1, 0, {}, {"(All channels)"}},
        {"a device that does not open", 3, 0, 0, 2, -1, 0, {}, {"(All channels)"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // One form serves all rows, so Load has to clear what the row before left. The row for the
        // missing card 1 follows the USB card, whose Speaker must be gone by then.
        form.Load(NewAction(row.Device, row.Destination, row.Source).Get());
        EXPECT_EQ(form.DeviceCombo()->currentIndex(), row.DeviceEntry);
        EXPECT_EQ(Entries(form.DestinationCombo()), row.Destinations);
        EXPECT_EQ(form.DestinationCombo()->currentIndex(), row.DestinationEntry);
        EXPECT_EQ(Entries(form.SourceCombo()), row.Sources);
        EXPECT_EQ(form.SourceCombo()->currentIndex(), row.SourceEntry);
    }
}

TEST_F(MixerActionConfigFormTest, ChoosingADeviceOrDestinationResetsTheLinesBelowAndSaveStoresTheChoice)
{
    const TRef<TUnmuteMixerAction> action = NewAction<TUnmuteMixerAction>(0, 0, 1);
    TMixerActionConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(action.Get());

    // Qt signals an index change made in code as it does one made by the user, so this drives the
    // same refill. Mic was at entry 2, which Capture does not have, and the source falls back to
    // entry 0.
    form.DestinationCombo()->setCurrentIndex(1);
    EXPECT_EQ(Entries(form.SourceCombo()), (QStringList{"(All channels)", "Line"}));
    EXPECT_EQ(form.SourceCombo()->currentIndex(), 0);
    // Entry 1 is Line, the first source of Capture, so Save has to store 0.
    form.SourceCombo()->setCurrentIndex(1);
    form.Save(action.Get());
    EXPECT_EQ(action->GetDevice(), 0);
    EXPECT_EQ(action->GetDestination(), 1);
    EXPECT_EQ(action->GetSource(), 0);

    // Entry 1 is the USB card. Save must store its card number 2, and the source entry 0 as -1.
    form.DeviceCombo()->setCurrentIndex(1);
    EXPECT_EQ(Entries(form.DestinationCombo()), QStringList{"Speaker"});
    EXPECT_EQ(form.DestinationCombo()->currentIndex(), 0);
    EXPECT_EQ(form.SourceCombo()->currentIndex(), 0);
    form.Save(action.Get());
    EXPECT_EQ(action->GetDevice(), 2);
    EXPECT_EQ(action->GetDestination(), 0);
    EXPECT_EQ(action->GetSource(), -1);
}

} // namespace
