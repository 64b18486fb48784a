// The SAS dialogs offscreen: the remote dialog's pages on the working copy,
// the packet monitor, the link pages of both transports, and the action
// dialogs with their remote choice.

#include "modules/SAS/Forms/SASActionConfigForms.h"
#include "modules/SAS/Forms/SASFormsModule.h"
#include "modules/SAS/Forms/SASRemoteConfigForms.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "Remotes/Serial/SerialPortManager.h"
#include "modules/SAS/SASActions.h"
#include "modules/SAS/SASTransports.h"

#include "modules/SAS/SASTestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

namespace {

// Gives the dialogs what they look up through fInstance: a playout layout, a configuration with
// two serial ports, a port manager and a remote controller. The constructor installs them and the
// destructor takes them out again.
class SASFormsTest : public TRemoteTest
{
protected:
    SASFormsTest()
    {
        RegisterActionEnumerationTables();
        TPlayoutConfig playout;
        // One control with two players, so the remote dialog has player tabs 0 and 1, standing for
        // At(0, 0) and At(0, 1).
        playout.PlaybackControlCount = 1;
        playout.PlayerCount[0] = 2;
        fInstance.SetPlayoutConfig(playout);
        fConfig = MakeRef<TIniFileConfiguration>(fConfigDir.path());
        // COM1 and COM3 get the temporary directory as their device, a path that exists on the
        // test machine, so both count as present without real hardware. COM2 is left out, which
        // makes COM3 the second entry of a port list.
        for (const int number : {1, 3})
            fConfig->WriteString(QStringLiteral("serial"), QStringLiteral("COM%1").arg(number), QStringLiteral("Device"),
                                 fConfigDir.path());
        fInstance.SetConfig(fConfig.Get());
        fManager = MakeInstanceObject<TSerialPortManager>(&fInstance);
        fInstance.SetSerialPortManager(fManager.Get());
        fInstance.SetRemoteController(fController.Get());
    }
    ~SASFormsTest() override
    {
        // fInstance does not belong to this class and outlives its members, so it is cleared of
        // them before they are destroyed. The manager goes while the configuration is still set,
        // in the reverse of the order in which the constructor built them.
        fInstance.SetRemoteController(nullptr);
        fInstance.SetSerialPortManager(nullptr);
        fManager.Reset();
        fInstance.SetConfig(nullptr);
    }

    // Runs the event loop on the test's own thread while waiting, so that work queued for the
    // widgets is carried out. The condition is called repeatedly and once more at the end, so it
    // must have no side effects.
    template <class F>
    static bool ProcessUntil(F&& iCondition)
    {
        // Ten seconds is only the limit for a failing test; the loop ends as soon as the condition
        // holds.
        const QDeadlineTimer deadline(10000);
        while (!iCondition() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Asks again rather than reporting the timeout, so a condition that came true during the
        // last round still counts.
        return iCondition();
    }

    // Members are destroyed in reverse order, so the directory declared first is removed last,
    // after the configuration that was opened on its path.
    QTemporaryDir fConfigDir;
    TRef<TIniFileConfiguration> fConfig;
    TRef<TSerialPortManager> fManager;
    // This initializer runs before the constructor body, which can therefore already hand the
    // controller to fInstance.
    TRef<TRemoteController> fController = MakeInstanceObject<TRemoteController>(&fInstance);
};

TEST_F(SASFormsTest, TheModuleProvidesTheDialogsForTheirObjects)
{
    // The lists are compared in order, so adding, removing or moving a registration in the module
    // has to be followed here.
    EXPECT_EQ(ModuleRegistrations(ClassOf<TSASFormsModule>()),
              (QStringList{"form TSerialSASRemoteConfigForm", "form TIPSASRemoteConfigForm",
                           "form TBaseSASSourceActionConfigForm", "form TBaseSASSourceLevelActionConfigForm",
                           "form TSASSetFaderLevelActionConfigForm", "form TBaseSASSetGPIActionConfigForm"}));
    EXPECT_TRUE(TBaseConfigForm::Supports(ClassOf<TIPSASRemoteConfigForm>(), Make<TIPSASRemote>().Get()));
    // The transport matters: the IP dialog refuses a serial remote although both are SAS remotes.
    EXPECT_FALSE(TBaseConfigForm::Supports(ClassOf<TIPSASRemoteConfigForm>(), Make<TSerialSASRemote>().Get()));
    EXPECT_TRUE(TBaseConfigForm::Supports(ClassOf<TSASSetFaderLevelActionConfigForm>(),
                                          MakeInstanceObject<TSASSetFaderLevelAction>(&fInstance).Get()));
    EXPECT_FALSE(TBaseConfigForm::Supports(ClassOf<TSASSetFaderLevelActionConfigForm>(),
                                           MakeInstanceObject<TSASSetFaderInputGainAction>(&fInstance).Get()));
}

// Follows one record through the dialog: Load fills the pages from the remote, the widgets are
// changed as a user would change them, and Save writes the result back, where it is read from the
// remote again.
TEST_F(SASFormsTest, TheRemoteDialogEditsTheWholeRecordAndThePort)
{
    const TRef<TIPSASRemote> remote = Make<TIPSASRemote>();
    TSASRemoteConfigData data;
    data.PlayerConfig.At(0, 1).SourceName = QStringLiteral("CD1");
    data.Sources = {QStringLiteral("CART"), QStringLiteral("VTA"), QStringLiteral("VTB"), QStringLiteral("MIC")};
    data.CartwallOptions = {scoFaderOn};
    data.OtherSources = {QStringLiteral("PHONE")};
    data.GPICommands[3][1] = QStringLiteral("ON AIR");
    remote->SetConfigData(data);
    remote->SetHost(QStringLiteral("desk.local"));
    TIPSASRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("SAS Configuration"));
    QStringList pages;
    for (int index = 0; index < form.MainTabs()->count(); ++index)
        pages.append(form.MainTabs()->tabText(index));
    EXPECT_EQ(pages, (QStringList{"Communication", "Cartwall", "Voice Tracking", "Other Sources", "GPI", "Monitor", "Players"}));
    EXPECT_EQ(form.HostEdit()->text(), QStringLiteral("desk.local"));
    // The test has set no port, so this is the default of a new remote.
    EXPECT_EQ(form.PortEdit()->text(), QStringLiteral("18512"));
    EXPECT_EQ(form.GPIGrid()->rowCount(), 64);
    // Rows count from 0 and GPI numbers from 1, so row 63 shows 64. GPICommandBox takes the GPI
    // number, not the row.
    EXPECT_EQ(form.GPIGrid()->item(63, 0)->text(), QStringLiteral("64"));
    EXPECT_EQ(form.GPICommandBox(3, true)->currentText(), QStringLiteral("ON AIR"));
    EXPECT_EQ(form.CartwallSourceEdit()->text(), QStringLiteral("CART"));
    EXPECT_EQ(form.VTSourceEdit(csVTMic)->text(), QStringLiteral("MIC"));
    EXPECT_EQ(form.PlayerOptionList()->item(1)->text(), QStringLiteral("Use PAUSE/STOP"));
    EXPECT_EQ(form.CartwallOptionList()->item(3)->text(), QStringLiteral("Turn channel off when cartwall goes OFF (Studer)"));
    EXPECT_EQ(form.CartwallOptionList()->item(0)->checkState(), Qt::Checked);

    // Each player tab shows its own record; edits land in it at once.
    form.PlayerTabs()->setCurrentIndex(1);
    EXPECT_EQ(form.PlayerSourceEdit()->text(), QStringLiteral("CD1"));
    form.PlayerSourceEdit()->setText(QStringLiteral("CD 2"));
    // QLineEdit emits textEdited only for input by the user, not for setText, so the test sends
    // the signal itself to make the edit reach the player's record.
    emit form.PlayerSourceEdit()->textEdited(QStringLiteral("CD 2"));
    form.PlayerOptionList()->item(0)->setCheckState(Qt::Unchecked);
    form.PlayerTabs()->setCurrentIndex(0);
    // Back on the first player the field is empty again: the name typed for the second player went
    // into that record alone.
    EXPECT_EQ(form.PlayerSourceEdit()->text(), QString());
    form.CartwallOptionList()->item(2)->setCheckState(Qt::Checked);
    // No textEdited is sent here, so the cleared name must reach the saved record without that
    // signal.
    form.VTSourceEdit(csVTPlayerB)->setText(QString());
    form.OtherSourcesMemo()->setPlainText(QStringLiteral("PHONE\n\n  LINE 2 \n"));
    form.GPICommandBox(64, false)->setCurrentText(QStringLiteral("OFF AIR"));
    // A port that is no number is the console's own.
    form.PortEdit()->setText(QStringLiteral("abc"));
    form.Save(remote.Get());

    const TSASRemoteConfigData saved = remote->GetConfigData();
    EXPECT_EQ(saved.PlayerConfig.At(0, 1).SourceName, QStringLiteral("CD 2"));
    // Both options are on by default and only item 0 was unchecked, which leaves the pause option.
    EXPECT_EQ(saved.PlayerConfig.At(0, 1).Options, TSASPlayerOptions{spoUsePause});
    // Item 0 was checked from the loaded record and item 2 was added in the dialog, so list
    // positions 0 and 2 stand for scoFaderOn and scoFaderOff.
    EXPECT_EQ(saved.CartwallOptions, (TSASCartwallOptions{scoFaderOn, scoFaderOff}));
    EXPECT_EQ(saved.Source(csVTPlayerB), QString());
    EXPECT_EQ(saved.OtherSources, (QStringList{"PHONE", "LINE 2"}));
    EXPECT_EQ(saved.GPICommand(64, false), QStringLiteral("OFF AIR"));
    EXPECT_EQ(saved.GPICommand(3, true), QStringLiteral("ON AIR"));
    EXPECT_EQ(remote->GetPort(), 18512);
    form.PortEdit()->setText(QString());
    // The remote gets another port behind the dialog's back, to show that an empty field means the
    // default and not the port already set: 4000 is replaced by 18512.
    remote->SetPort(4000);
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetPort(), 18512);
    form.PortEdit()->setText(QStringLiteral("4001"));
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetPort(), 4001);
}

TEST_F(SASFormsTest, TheMonitorShowsWhatIsSentAndReceivedAndKeepsFiftyLines)
{
    const TRef<TIPSASRemote> remote = Make<TIPSASRemote>();
    TIPSASRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    // Without a link every send fails, but it is shown before it goes to the link.
    for (int count = 0; count < 60; ++count)
        EXPECT_THROW(remote->SendCommand(SAS_SET_GPI, Bytes({count, 1})), EMessage);
    // The lines are awaited through the event loop. Count 59 is 3B in hex, so this text belongs to
    // the last of the sixty commands and the earlier ones have been shown by then.
    ASSERT_TRUE(ProcessUntil([&] { return form.Monitor()->toPlainText().contains(QStringLiteral("Send: 0021 3B 01")); }));
    const QStringList lines = form.Monitor()->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 50);
    // Sixty lines less the fifty kept drops counts 0 to 9, so the oldest line left is count 10, or
    // 0A. Only the end is compared because other text stands before it.
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(": Send: 0021 0A 01"))) << lines.first().toStdString();
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(": Send: 0021 3B 01"))) << lines.last().toStdString();
    form.AddMonitorLine(QStringLiteral("Receive: 16 05"));
    // The monitor was full already, so a line added directly also pushes out the oldest one.
    EXPECT_EQ(form.Monitor()->toPlainText().split(QLatin1Char('\n')).size(), 50);
}

TEST_F(SASFormsTest, TheSerialDialogShowsThePresentPortsAndFallsBackToTheFirst)
{
    const TRef<TSerialSASRemote> remote = Make<TSerialSASRemote>();
    struct TRow
    {
        const char* Stored;
        const char* Shown;
    };
    // COM3 is present and kept. COM9 is not configured and the empty name matches nothing, so both
    // show COM1, the first entry.
    for (const TRow& row : {TRow{"COM3", "COM3"}, TRow{"COM9", "COM1"}, TRow{"", "COM1"}}) {
        SCOPED_TRACE(row.Stored);
        remote->SetPort(QString::fromLatin1(row.Stored));
        TSerialSASRemoteConfigForm form(nullptr, nullptr, &fInstance);
        form.Load(remote.Get());
        EXPECT_EQ(form.PortCombo()->count(), 2);
        EXPECT_EQ(form.PortCombo()->currentText(), QString::fromLatin1(row.Shown));
        form.Save(remote.Get());
        // Save stores the port that is shown, so loading and saving without an edit changes a
        // remote from COM9 to COM1.
        EXPECT_EQ(remote->GetPort(), QString::fromLatin1(row.Shown));
    }
}

TEST_F(SASFormsTest, ActionDialogsChooseTheRemoteOfferItsSourcesAndKeepTheirRanges)
{
    for (const char* name : {"first", "second"}) {
        const TRef<TIPSASRemote> remote = Make<TIPSASRemote>();
        TSASRemoteConfigData data;
        data.OtherSources = {QString::fromLatin1(name) + QStringLiteral(" source")};
        remote->SetConfigData(data);
        // The order of adding gives the RemoteID: first becomes 0 and second becomes 1.
        fController->Add(remote.Get());
    }
    const TRef<TSASSetFaderLevelAction> action = MakeInstanceObject<TSASSetFaderLevelAction>(&fInstance);
    // The ID counts from 0 while the entry is numbered from 1, so ID 1 selects Remote 2 and the
    // list offers its source.
    action->SetRemoteID(1);
    // Above the limit of the dialog on purpose, to see the value cut to 10200 when it is loaded.
    action->SetFadeTime(30000);
    action->SetLevel(-20);
    TSASSetFaderLevelActionConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(action.Get());
    EXPECT_EQ(form.RemoteCombo()->count(), 2);
    EXPECT_EQ(form.RemoteCombo()->itemText(1), QStringLiteral("Remote 2"));
    ASSERT_TRUE(form.CurrentRemote());
    EXPECT_EQ(form.SourceCombo()->count(), 1);
    EXPECT_EQ(form.SourceCombo()->itemText(0), QStringLiteral("second source"));
    // OK only with a source name.
    ASSERT_TRUE(form.OkButton());
    // The list offers a source, but none is chosen for the user: the action has no source name
    // yet, so OK stays disabled.
    EXPECT_FALSE(form.OkButton()->isEnabled());
    form.SourceCombo()->setCurrentText(QStringLiteral("second source"));
    EXPECT_TRUE(form.OkButton()->isEnabled());
    form.SourceCombo()->setCurrentText(QString());
    EXPECT_FALSE(form.OkButton()->isEnabled());
    // MIC is in neither remote's list; the box takes free text, and the name has to survive the
    // change of remote below.
    form.SourceCombo()->setCurrentText(QStringLiteral("MIC"));
    // The console fades at most 10.2 s: the dialog says so and keeps the time there.
    EXPECT_EQ(form.FadeTimeEdit()->maximum(), 10200);
    EXPECT_EQ(form.FadeTimeEdit()->value(), 10200);
    EXPECT_EQ(form.LevelEdit()->minimum(), -127);
    EXPECT_EQ(form.LevelEdit()->value(), -20);
    form.RemoteCombo()->setCurrentIndex(0);
    EXPECT_EQ(form.SourceCombo()->itemText(0), QStringLiteral("first source"));
    // Choosing another remote replaces the offered sources but keeps the text already entered.
    EXPECT_EQ(form.SourceCombo()->currentText(), QStringLiteral("MIC"));
    form.Save(action.Get());
    EXPECT_EQ(action->GetRemoteID(), 0);
    EXPECT_EQ(action->GetSourceName(), QStringLiteral("MIC"));
    // The fade time was not edited, yet saving turns the stored 30000 into the 10200 that the
    // dialog could show.
    EXPECT_EQ(action->GetFadeTime(), 10200);

    // A GPI stored as 0 shows 1; a RemoteID below 0 shows the first remote.
    const TRef<TSASSetGPIOnAction> gpi = MakeInstanceObject<TSASSetGPIOnAction>(&fInstance);
    gpi->SetNumber(0);
    gpi->SetRemoteID(-1);
    TBaseSASSetGPIActionConfigForm gpiForm(nullptr, nullptr, &fInstance);
    gpiForm.Load(gpi.Get());
    EXPECT_EQ(gpiForm.NumberEdit()->value(), 1);
    EXPECT_EQ(gpiForm.NumberEdit()->maximum(), 64);
    EXPECT_EQ(gpiForm.RemoteCombo()->currentIndex(), 0);
    gpi->SetNumber(99);
    // Loading again into the same dialog replaces the earlier value, and 99 is cut to the upper
    // limit of 64.
    gpiForm.Load(gpi.Get());
    EXPECT_EQ(gpiForm.NumberEdit()->value(), 64);

    // Without a SAS remote there is only the default entry and no source to offer.
    fController->Clear();
    TBaseSASSourceActionConfigForm pflForm(nullptr, nullptr, &fInstance);
    pflForm.Load(MakeInstanceObject<TSASSetPFLOnAction>(&fInstance).Get());
    EXPECT_EQ(pflForm.RemoteCombo()->count(), 1);
    EXPECT_EQ(pflForm.RemoteCombo()->itemText(0), QStringLiteral("Default remote"));
    // The default entry stands for no particular remote, so callers of CurrentRemote must expect a
    // null result.
    EXPECT_EQ(pflForm.CurrentRemote(), nullptr);
    EXPECT_EQ(pflForm.SourceCombo()->count(), 0);
}

} // namespace
