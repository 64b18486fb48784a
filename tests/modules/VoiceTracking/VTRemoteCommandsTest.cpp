// The recorder driven the way a console drives it: text lines sent by socat
// to a real TCP remote of the controller, the recorder's nine actions, its
// volume forms announced to a script's OnVTVolume, and the module's "NOVT "
// and "ISVT " prefixes deciding by whether a recorder is open.

#include "VTTestSupport.h"

#include "Foundation/FileTools.h"
#include "Playout/SourceControlIntf.h"
#include "Remotes/Network/TCPServerRemote.h"
#include "Support/ExternalProcess.h"
#include "modules/BassAudio/Mixers/BassVirtualMixer.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/VoiceTracking/VTNotificationScriptPlugin.h"
#include "modules/VoiceTracking/VTRecorderForm.h"
#include "scripting/NotificationScript.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sets up a controller with a TCP remote that tests send lines to, and optionally a script that
// logs what it is told. A line runs some time after it was sent, so tests wait for its effect with
// ProcessUntil.
class VTRemoteCommandsTest : public VTTestBase
{
protected:
    void SetUp() override
    {
        VTTestBase::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
            GTEST_SKIP() << "socat is needed";
        // As the module provides it to the background scripts.
        fFactory->RegisterClass(INotificationScriptPlugin::InterfaceID(),
                                TInstanceObject::CreateAdapter(ClassOf<TVTNotificationScriptPlugin>()), 0);
        UseModule();
        TVTRecorderForm::ErrorHandler() = [this](QWidget*, const QString& iText) { fErrors.append(iText); };
        fTCPRemote = MakeInstanceObject<TTCPServerRemote>(&fInstance);
        // Port 0 lets the system pick a free port, which ListeningPort then reports. The fields
        // are set before the remote is activated, because that is when it starts to listen.
        fTCPRemote->SetField(QStringLiteral("Port"), 0);
        fTCPRemote->SetField(QStringLiteral("BindIP"), QStringLiteral("127.0.0.1"));
        fController->Add(fTCPRemote.Get());
        fTCPRemote->SetActive(true);
        ASSERT_NE(fTCPRemote->ListeningPort(), 0);
    }

    void TearDown() override
    {
        // The window closes first, while the script and the remote it works with are still there.
        fForm.reset();
        // TearDown also runs after a skipped SetUp, when neither the script nor the remote was
        // made, so both are checked for null.
        if (fScript)
            fScript->SetActive(false);
        fScript = nullptr;
        if (fTCPRemote)
            fTCPRemote->SetActive(false);
        fTCPRemote = nullptr;
        VTTestBase::TearDown();
    }

    void AddConstructors(TFactoryConstructors& ioConstructors) override { UseRoutingMixers(ioConstructors); }

    // A line as a console sends it.
    void Send(const QString& iLine)
    {
        // Each line gets a connection of its own: socat copies its standard input to the port and
        // ends. Exit code 0 means only that the line was sent, not that it was carried out.
        const TProcessResult socat = RunExternal(
            QStringLiteral("socat"),
            {QStringLiteral("-"), QStringLiteral("TCP:127.0.0.1:%1").arg(fTCPRemote->ListeningPort())},
            (iLine + u'\n').toUtf8());
        EXPECT_EQ(socat.ExitCode, 0) << socat.Errors.toStdString();
    }

    bool Playing(TVTSlot iSlot) const
    {
        // A slot without a player has no control and counts as not playing.
        ISourceControl* control = fForm->SourceControl(iSlot);
        return control && control->GetState() == scsPlaying;
    }

    // A background script of the voice-tracking events, writing to the log.
    void StartScript()
    {
        const QString path = Path(QStringLiteral("vt.kvs"));
        // Each event writes one line to the system log, with the values in the order of the
        // parameters, such as "volume B -3 REMOTE".
        WriteFileBytes(path, QByteArrayLiteral(
            "procedure OnVTVolume(Player: string; Volume: single; Source: string);\n"
            "begin SystemLog('volume ' + Player + ' ' + FloatToStr(Volume) + ' ' + Source); end;\n"
            "procedure OnVTOn; begin SystemLog('on'); end;\n"
            "procedure OnVTOff; begin SystemLog('off'); end;\n"));
        fScript = MakeInstanceObject<TNotificationScript>(&fInstance);
        fScript->SetFilename(path);
        fScript->SetActive(true);
        // A fatal failure here leaves only this helper, so the caller wraps the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(fScript->IsLoaded()) << Logged().join(u'\n').toStdString();
    }

    // Returns the whole log so far, including lines that did not come from the script.
    QStringList Logged() const
    {
        QStringList messages;
        for (const auto& entry : fInstance.SystemLog().Entries())
            messages << entry.Message;
        return messages;
    }

    QStringList fErrors;
    TRef<TNotificationScript> fScript;
    TRef<TTCPServerRemote> fTCPRemote;
    std::unique_ptr<TVTRecorderForm> fForm;
};

TEST_F(VTRemoteCommandsTest, TheNineActionsAndTheVolumeFormsArriveThroughTheTCPRemote)
{
    // The script has to run before the window opens, or it would miss the "on" event and the first
    // volumes.
    ASSERT_NO_FATAL_FAILURE(StartScript());
    const TRef<IPlaylistItem> a = Tone(QStringLiteral("A"), 30);
    const TRef<IPlaylistItem> b = Tone(QStringLiteral("B"), 30);
    fForm.reset(OpenVoiceTrackRecorder(nullptr, &fInstance, nullptr, a.Get(), b.Get()));
    ASSERT_TRUE(fForm->SourceControl(TVTSlot::slotA) && fForm->SourceControl(TVTSlot::slotB))
        << fErrors.join(u'\n').toStdString();

    // Each action by its command, awaited by what it does.
    struct TStep
    {
        const char* Command;
        std::function<bool()> Done;
    };
    const auto stopped = [&](TVTSlot iSlot) { return fForm->SourceControl(iSlot)->GetState() == scsStopped; };
    const auto fading = [&](TVTSlot iSlot) { return fForm->SourceControl(iSlot)->GetState() == scsFading; };
    // Each step starts from the state the one before it left, so the order matters: a player must
    // be running before its stop or fade shows anything. After FADEOUT a stopped player is
    // accepted too, since a short fade may be over before it is seen. Starting a recording also
    // starts A.
    const TStep steps[] = {
        {"VT PLAYER A START", [&] { return Playing(TVTSlot::slotA); }},
        {"VT PLAYER A STOP", [&] { return stopped(TVTSlot::slotA); }},
        {"VT PLAYER A START", [&] { return Playing(TVTSlot::slotA); }},
        {"VT PLAYER A FADEOUT", [&] { return fading(TVTSlot::slotA) || stopped(TVTSlot::slotA); }},
        {"VT PLAYER A STOP", [&] { return stopped(TVTSlot::slotA); }},
        {"VT PLAYER B START", [&] { return Playing(TVTSlot::slotB); }},
        {"VT PLAYER B STOP", [&] { return stopped(TVTSlot::slotB); }},
        {"VT PLAYER B START", [&] { return Playing(TVTSlot::slotB); }},
        {"VT PLAYER B FADEOUT", [&] { return fading(TVTSlot::slotB) || stopped(TVTSlot::slotB); }},
        {"VT PLAYER B STOP", [&] { return stopped(TVTSlot::slotB); }},
        {"VT RECORD START", [&] { return fForm->IsRecording() && Playing(TVTSlot::slotA); }},
        {"VT RECORD STOP", [&] { return !fForm->IsRecording() && fForm->Takes().size() == 1; }},
        {"VT RECORD START", [&] { return fForm->IsRecording(); }},
        {"VT RECORD CANCEL", [&] { return !fForm->IsRecording(); }},
    };
    // The next line is sent only when the last one has shown its effect, so a failure names the
    // command that caused it.
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Command);
        Send(QLatin1String(step.Command));
        ASSERT_TRUE(ProcessUntil(step.Done)) << "A in state " << int(fForm->SourceControl(TVTSlot::slotA)->GetState())
                                             << ", B in " << int(fForm->SourceControl(TVTSlot::slotB)->GetState());
    }
    EXPECT_EQ(fForm->Takes().size(), 1) << "a cancelled recording makes no take";

    // The dB form reaches the script; the slider form with denominator 0 is
    // dropped, seen once a later command has come through.
    Send(QStringLiteral("VT PLAYER A VOLUME -12.5"));
    Send(QStringLiteral("VT PLAYER A VOLUME 3/0"));
    Send(QStringLiteral("VT PLAYER B VOLUME -3"));
    ASSERT_TRUE(ProcessUntil([&] { return Logged().contains(QStringLiteral("volume B -3 REMOTE")); }))
        << Logged().join(u'\n').toStdString();
    // The refused 3/0 left the level of the command before it.
    EXPECT_FLOAT_EQ(fForm->SlotVolume(TVTSlot::slotA), -12.5f);
    // The first entry comes from opening the window, the second from the command. A third would
    // mean that 3/0 was announced.
    EXPECT_EQ(Logged().filter(QStringLiteral("volume A")),
              (QStringList{QStringLiteral("volume A 0 GUI"), QStringLiteral("volume A -12.5 REMOTE")}));

    // Voice tracking stays on while a second window opens and goes.
    {
        // This window opens and closes at once while the first one stays open, so it must cause
        // neither an "on" nor an "off" of its own.
        auto second = std::make_unique<TVTRecorderForm>(nullptr, &fInstance, nullptr, nullptr, nullptr);
    }
    fForm.reset();
    // Only closing the first window ends voice tracking. Once its "off" is logged, the counts
    // below are final.
    ASSERT_TRUE(ProcessUntil([&] { return Logged().contains(QStringLiteral("off")); }));
    EXPECT_EQ(Logged().count(QStringLiteral("on")), 1);
    EXPECT_EQ(Logged().count(QStringLiteral("off")), 1);
}

TEST_F(VTRemoteCommandsTest, ThePrefixesRunTheirCommandOnlyWithOrWithoutARecorder)
{
    // Looks only at what was announced from the given index on, so lines from the round before do
    // not count.
    const auto announcedAfter = [&](qsizetype iFrom, const QString& iCommand) {
        return Announced().mid(iFrom).contains(iCommand);
    };
    // The closed state comes first, because the window opened in the second round stays until
    // TearDown.
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "a recorder open" : "no recorder");
        if (open)
            fForm.reset(OpenVoiceTrackRecorder(nullptr, &fInstance, nullptr, nullptr, nullptr));
        const qsizetype before = Announced().size();
        // Both lines are sent in both states. With no recorder only playlist 1 may start, with one
        // open only playlist 2.
        Send(QStringLiteral("NOVT PLAYLIST 1 START"));
        Send(QStringLiteral("ISVT PLAYLIST 2 START"));
        // The module takes the lines in order: once the marker that runs
        // in this state is through, both lines were decided.
        Send(open ? QStringLiteral("ISVT MARKER") : QStringLiteral("NOVT MARKER"));
        ASSERT_TRUE(ProcessUntil([&] { return announcedAfter(before, QStringLiteral("MARKER")); }));
        // The commands are looked up without their prefix, which is how they are passed on once
        // the module lets them through.
        EXPECT_EQ(announcedAfter(before, QStringLiteral("PLAYLIST 1 START")), !open);
        EXPECT_EQ(announcedAfter(before, QStringLiteral("PLAYLIST 2 START")), open);
    }
}

} // namespace
