// A voice track recorded through a real sound server: a private PulseAudio
// daemon whose null sinks stand for the players' outputs, the microphone
// and its monitor. paplay plays a sox-made voice into the microphone's
// sink, whose monitor is the recorder's input; parec captures what A and B
// play. The take is then mixed down by the program's own mixdown and
// measured with sox: A's fader step, B's start and the voice file's length.

#include "VTTestSupport.h"

#include "Classes/FileAccess/FileManager.h"
#include "Foundation/TickCount.h"
#include "GUI/Peakmeter.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/SourceControlIntf.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"
#include "modules/BassAudio/Mixers/BassVirtualMixer.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/SoundServerSupport.h"
#include "modules/BassAudio/WASAPI/WASAPIDevices.h"
#include "modules/Mixdown/Mixdown.h"
#include "modules/VoiceTracking/VTRecorderForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr int cSinkRate = 48000;

class VTSoundServerTest : public VTTestBase
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"pulseaudio", "pactl", "paplay", "parec", "sox", "ffprobe"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is needed";
        // The daemon first: the engine finds its sinks when it starts.
        QStringList sinks;
        for (const char* sink : {"kvta", "kvtb", "kvtmic", "kvtmon"})
            sinks << QStringLiteral("module-null-sink sink_name=%1 rate=%2 channels=2").arg(QLatin1String(sink)).arg(cSinkRate);
        QString error;
        fServer = std::make_unique<TPrivatePulseServer>();
        const bool up = fServer->Start(sinks, error);
        VTTestBase::SetUp();
        if (!up)
            GTEST_SKIP() << "PulseAudio cannot start here: " << error.toStdString();
        fManager = MakeInstanceObject<TBassWASAPIManager>(&fInstance, fModule->GetPlaybackDevices(),
                                                          fModule->GetRecordDevices());
        ASSERT_TRUE(fManager->IsConnected());
        fConfig->WriteInteger(cVTCategory, QStringLiteral("Recorder"), QStringLiteral("Preroll"), 4);
        UseModule();
        fVT->SetOutputFolder(Path(QStringLiteral("Tracks")));
        const TRef<IPlaybackAudioRouting> playback = fModule->GetPlaybackRouting();
        playback->SetSingleAssignment(QStringLiteral("VT_PlayerA"), QStringLiteral("WASAPI:kvta"));
        playback->SetSingleAssignment(QStringLiteral("VT_PlayerB"), QStringLiteral("WASAPI:kvtb"));
        playback->SetSingleAssignment(QStringLiteral("VT_Mic"), QStringLiteral("WASAPI:kvtmon"));
        fModule->GetRecordRouting()->SetSingleAssignment(QStringLiteral("VT_Mic"), QStringLiteral("WASAPI:kvtmic.monitor"));
        TVTRecorderForm::ErrorHandler() = [this](QWidget*, const QString& iText) { fErrors.append(iText); };
        // The mixdown opens the items' files through it.
        fFileManager = MakeInstanceObject<TFileManager>(&fInstance);
        fInstance.SetFileManager(fFileManager.Get());
    }

    void TearDown() override
    {
        for (std::unique_ptr<QProcess>& process : fProcesses)
            Stop(*process);
        fForm.reset();
        fInstance.SetFileManager(nullptr);
        fFileManager = nullptr;
        fManager = nullptr;
        VTTestBase::TearDown();
        fServer.reset();
    }

    void AddConstructors(TFactoryConstructors& ioConstructors) override { UseRoutingMixers(ioConstructors, 0); }

    QProcess& Launch(const QString& iProgram, const QStringList& iArguments)
    {
        fProcesses.push_back(std::make_unique<QProcess>());
        QProcess& process = *fProcesses.back();
        process.start(iProgram, iArguments);
        EXPECT_TRUE(process.waitForStarted(10000)) << iProgram.toStdString();
        return process;
    }

    static void Stop(QProcess& ioProcess)
    {
        if (ioProcess.state() == QProcess::NotRunning)
            return;
        ioProcess.terminate();
        if (!ioProcess.waitForFinished(10000))
            ioProcess.kill();
        ioProcess.waitForFinished(5000);
    }

    // parec of a sink's monitor into a raw file.
    QString Capture(const QString& iSink)
    {
        const QString raw = Path(iSink + QStringLiteral(".raw"));
        Launch(QStringLiteral("parec"), {QStringLiteral("-d"), iSink + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                                         QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(cSinkRate),
                                         QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=10"), raw});
        return raw;
    }

    QString AsWAV(const QString& iRaw)
    {
        const QString wav = iRaw + QStringLiteral(".wav");
        RunTool(QStringLiteral("sox"), {QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"),
                                        QString::number(cSinkRate), QStringLiteral("-e"), QStringLiteral("signed"),
                                        QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"),
                                        QStringLiteral("2"), iRaw, wav});
        return wav;
    }

    // The recorder's ticks iMs after iFrom, the GUI thread's events run meanwhile.
    static qint64 ProcessUntilTick(qint64 iFrom, qint64 iMs)
    {
        ProcessUntil([&] { return qint64(TickCount64()) >= iFrom + iMs; });
        return qint64(TickCount64());
    }

    // Only the band around iFrequency of iWav (the items' tones lie apart).
    QString Band(const QString& iWav, int iFrequency)
    {
        const QString band = iWav + QStringLiteral(".%1.wav").arg(iFrequency);
        RunTool(QStringLiteral("sox"), {iWav, band, QStringLiteral("sinc"),
                                        QStringLiteral("%1-%2").arg(iFrequency * 3 / 4).arg(iFrequency * 5 / 4)});
        return band;
    }

    // The RMS level in dB of iSeconds of iWav from iStart.
    double LevelOf(const QString& iWav, double iStart, double iSeconds)
    {
        const QString part = iWav + QStringLiteral(".part.wav");
        RunTool(QStringLiteral("sox"),
                {iWav, part, QStringLiteral("trim"), QString::number(iStart), QString::number(iSeconds)});
        // sox stats: "RMS lev dB" and the value of the channels together.
        const QString stats = RunTool(QStringLiteral("sox"), {part, QStringLiteral("-n"), QStringLiteral("stats")});
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("RMS lev dB\\s+(-?[0-9.]+)")).match(stats);
        return match.hasMatch() ? match.captured(1).toDouble() : std::nan("");
    }

    // Seconds from the start of iWav to the first sound above iThreshold (sox's percent of full scale).
    double Onset(const QString& iWav, const QString& iThreshold)
    {
        const QString trimmed = iWav + QStringLiteral(".onset.wav");
        RunTool(QStringLiteral("sox"), {iWav, trimmed, QStringLiteral("silence"), QStringLiteral("1"),
                                        QStringLiteral("0.005"), iThreshold});
        return StatValue(SoxStat(iWav), QStringLiteral("Length (seconds)")) -
               StatValue(SoxStat(trimmed), QStringLiteral("Length (seconds)"));
    }

    std::unique_ptr<TPrivatePulseServer> fServer;
    TRef<TBassWASAPIManager> fManager;
    TRef<TFileManager> fFileManager;
    std::vector<std::unique_ptr<QProcess>> fProcesses;
    std::unique_ptr<TVTRecorderForm> fForm;
    QStringList fErrors;
};

TEST_F(VTSoundServerTest, TheTakeHoldsTheFaderTheStartOfBAndTheRecordedVoice)
{
    // A at 440 Hz, B at 880 Hz, the voice at 2500 Hz: each has its own band.
    const TRef<IPlaylistItem> a = Tone(QStringLiteral("A"), 8, 440);
    const TRef<IPlaylistItem> b = Tone(QStringLiteral("B"), 6, 880);
    const QString voice = MakeTone(QStringLiteral("voice.wav"), 6, 2500, -10);
    fForm = std::make_unique<TVTRecorderForm>(nullptr, &fInstance, nullptr, a.Get(), b.Get());
    ASSERT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
    ASSERT_TRUE(fForm->SourceControl(TVTSlot::slotA) && fForm->SourceControl(TVTSlot::slotB));
    // A is cued the preroll (4 s) before its end.
    EXPECT_NEAR(fForm->SourceControl(TVTSlot::slotA)->GetPosition(), 4.0, 0.05);

    const QString captureA = Capture(QStringLiteral("kvta"));
    const QString captureB = Capture(QStringLiteral("kvtb"));
    Launch(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("kvtmic"), voice});
    // The voice reaches the microphone before the recording starts.
    ASSERT_TRUE(ProcessUntil([&] { return fForm->MicPeakmeter()->Peaks().value(0) > 0.05f; }))
        << "no voice on the microphone";

    fForm->ExecuteAction(TVTAction::vaRecordStart);
    ASSERT_TRUE(fForm->IsRecording());
    const qint64 start = qint64(TickCount64());
    const double startPos = fForm->RecordStartPos();
    // The fader down to -6 dB after a second (as a hand on it would).
    const qint64 fader = ProcessUntilTick(start, 1000);
    fForm->SetSlotVolume(TVTSlot::slotA, QStringLiteral("GUI"), -6);
    const qint64 startB = ProcessUntilTick(start, 1600);
    fForm->ExecuteAction(TVTAction::vaStartB);
    const qint64 stop = ProcessUntilTick(start, 2600);
    fForm->ExecuteAction(TVTAction::vaRecordStop);
    ASSERT_EQ(fForm->Takes().size(), 1);
    for (std::unique_ptr<QProcess>& process : fProcesses)
        Stop(*process);

    // What A's and B's outputs carried: A a step of 6 dB at the fader, B
    // its tone once started.
    const QString heardA = Band(AsWAV(captureA), 440);
    const double onsetA = Onset(heardA, QStringLiteral("5%"));
    const double faderAt = onsetA + double(fader - start) / 1000;
    EXPECT_NEAR(LevelOf(heardA, onsetA + 0.1, faderAt - onsetA - 0.3) - LevelOf(heardA, faderAt + 0.3, 0.6), 6.0, 0.5);
    EXPECT_GT(StatValue(SoxStat(AsWAV(captureB)), QStringLiteral("Maximum amplitude")), 0.2) << "B is heard";

    // The take, saved, mixed down as the playlist will play it.
    fForm->TitleEdit()->setText(QStringLiteral("Link"));
    fForm->Save();
    ASSERT_TRUE(fForm->FinalItemMic());
    const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
    playlist->Add(a.Get());
    playlist->Add(b.Get());
    WriteBackVoiceTrack(&fInstance, playlist.Get(), a.Get(), b.Get(), *fForm);
    ASSERT_EQ(playlist->GetCount(), 3);
    const QString file = fForm->FinalItemMic()->GetFilename();
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();

    // The voice file is as long as the recording ran, in the module's format.
    const double recorded = double(stop - start) / 1000;
    const QString probed = RunTool(QStringLiteral("ffprobe"),
                                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                    QStringLiteral("format=duration,format_name"), QStringLiteral("-of"),
                                    QStringLiteral("default=nw=1:nk=1"), file});
    const QStringList values = probed.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(values.size(), 2) << probed.toStdString();
    EXPECT_EQ(values[0].trimmed(), QStringLiteral("wav")) << "the module's format prefers linear audio";
    // Within what the sound server's delivery varies on a loaded machine;
    // stopping the players first made it 0.17 s and more too long.
    EXPECT_NEAR(values[1].toDouble(), recorded, 0.12);
    EXPECT_GT(StatValue(SoxStat(Band(file, 2500)), QStringLiteral("Maximum amplitude")), 0.1) << "the voice was recorded";

    const QString mix = Path(QStringLiteral("mix.wav"));
    TMixdownOptions options = DefaultMixdownOptions(&fInstance);
    options.EncoderSettings->SetAudioFormat(effWAV16);
    RenderMixdown(&fInstance, playlist.Get(), mix, nullptr, options);
    // A plays from its start; the voice where the recording started, B
    // where B START was pressed.
    const QString mixA = Band(mix, 440);
    const double faderInMix = startPos + double(fader - start) / 1000;
    EXPECT_NEAR(LevelOf(mixA, startPos + 0.1, faderInMix - startPos - 0.2) - LevelOf(mixA, faderInMix + 0.25, 0.5), 6.0, 0.5)
        << "A is 6 dB down after the fader moved";
    EXPECT_NEAR(Onset(Band(mix, 880), QStringLiteral("5%")), startPos + double(startB - start) / 1000, 0.15);
}

} // namespace
