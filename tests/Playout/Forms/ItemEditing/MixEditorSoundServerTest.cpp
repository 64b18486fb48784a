// The mix editor's preview heard on a real sound server: the "MixEditor"
// routing node goes to a null sink of a private PulseAudio daemon, a
// console sends MIXEDITOR commands by socat through the TCP remote, parec
// records the sink's monitor, and sox finds where B sets in.

#include "Playout/Forms/ItemEditing/MixEditorForm.h"

#include "Playout/Forms/ItemEditing/ItemEditingTestSupport.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/Mixers/BassVirtualMixer.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/SoundServerSupport.h"
#include "modules/BassAudio/WASAPI/WASAPIDevices.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int cSinkRate = 48000;

class MixEditorSoundServerTest : public ItemEditingTestBase
{
protected:
    void SetUp() override
    {
        QString error;
        fServer = std::make_unique<TPrivatePulseServer>();
        fServerUp = fServer->Start({QStringLiteral("module-null-sink sink_name=kvmix rate=%1 channels=2 "
                                                   "sink_properties=device.description=MixCard")
                                        .arg(cSinkRate)},
                                   error);
        ItemEditingTestBase::SetUp();
        if (!fServerUp)
            GTEST_SKIP() << "PulseAudio cannot start here: " << error.toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
            GTEST_SKIP() << "socat is needed";
        fManager = MakeInstanceObject<TBassWASAPIManager>(&fInstance, fModule->GetPlaybackDevices(),
                                                          fModule->GetRecordDevices());
        ASSERT_TRUE(fManager->IsConnected());
        const TRef<IPlaybackAudioRouting> routing = fModule->GetPlaybackRouting();
        routing->AddPlaybackNode(QStringLiteral("MixEditor"), QString(), QString(), QStringLiteral("Mix Editor"), 0,
                                 ncOther, {});
        routing->SetSingleAssignment(QStringLiteral("MixEditor"), QStringLiteral("WASAPI:kvmix"));
        ASSERT_NO_FATAL_FAILURE(StartTCPRemote());
    }

    void TearDown() override
    {
        fForm.reset();
        StopRecording();
        // The endpoints close before the engine goes, as in the program.
        fManager = nullptr;
        ItemEditingTestBase::TearDown();
        fServer.reset();
    }

    // The preview gets the routing's own mixer, so it plays on the sound
    // server like the program's.
    void AddConstructors(TFactoryConstructors& ioConstructors) override
    {
        ItemEditingTestBase::AddConstructors(ioConstructors);
        auto testSink = ioConstructors.VirtualMixer;
        ioConstructors.VirtualMixer = [this, testSink](IInstanceData* iInstance,
                                                       const QString& iRoutingID) -> TRef<IPlaybackSink> {
            if (!fManager)
                return testSink(iInstance, iRoutingID);
            fRoutingIDs.append(iRoutingID);
            return MakeInstanceObject<TBassVirtualMixer>(iInstance, fModule->GetPlaybackRouting(), 0, iRoutingID);
        };
    }

    // A: 10 s of a quiet hum (and a blip at its end, after B has set in),
    // start-next at 6 s; B: a loud tone.
    void Open()
    {
        fA = MakeMarkedItem(QStringLiteral("a.wav"), 10.0, 0.05);
        fA->SetCuePosition(ptStartNext, 6.0);
        fB = MakeMarkedItem(QStringLiteral("b.wav"), 0.0, 4.0);
        const TRef<IPlaylist> list = fFactory->CreatePlaylist();
        list->Add(fA.Get());
        list->Add(fB.Get());
        fForm = std::make_unique<TMixEditorForm>(nullptr, nullptr, &fInstance);
        fForm->SetPlaylist(list.Get());
        fForm->show();
        ProcessPending();
    }

    // A file of iMarker seconds of a quiet 100 Hz hum, then iTone seconds
    // of a loud 440 Hz tone: the hum shows in the recording where the play
    // starts, the tone where the item's sound sets in.
    TRef<IPlaylistItem> MakeMarkedItem(const QString& iName, double iMarker, double iTone)
    {
        const QString hum = Path(iName + QStringLiteral(".hum.wav"));
        const QString tone = Path(iName + QStringLiteral(".tone.wav"));
        const QString path = Path(iName);
        const auto synth = [&](const QString& iPath, double iSeconds, int iFrequency, int iGain) {
            RunTool(QStringLiteral("sox"),
                    {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(fRate), QStringLiteral("-c"),
                     QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), iPath, QStringLiteral("synth"),
                     QString::number(iSeconds), QStringLiteral("sine"), QString::number(iFrequency),
                     QStringLiteral("gain"), QString::number(iGain)});
        };
        synth(tone, iTone, 440, -6);
        if (iMarker > 0) {
            synth(hum, iMarker, 100, -34);
            RunTool(QStringLiteral("sox"), {hum, tone, path});
        } else {
            RunTool(QStringLiteral("sox"), {tone, path});
        }
        return MakeNamedFileItem(path, iMarker + iTone);
    }

    // parec on the sink's monitor, raw 16-bit stereo into a file; true once
    // it delivers data.
    bool StartRecording(const QString& iName)
    {
        fRecording = Path(iName);
        fParec = std::make_unique<QProcess>();
        fParec->start(QStringLiteral("parec"),
                      {QStringLiteral("-d"), QStringLiteral("kvmix.monitor"), QStringLiteral("--raw"),
                       QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(cSinkRate),
                       QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=10"), fRecording});
        if (!fParec->waitForStarted(5000))
            return false;
        return ProcessUntil([&] { return QFile(fRecording).size() > 4096; });
    }

    // Ends parec; the recording as a WAV file.
    QString StopRecording()
    {
        if (!fParec)
            return {};
        fParec->terminate();
        if (!fParec->waitForFinished(5000))
            fParec->kill();
        fParec->waitForFinished(2000);
        fParec.reset();
        const QString wav = fRecording + QStringLiteral(".wav");
        RunTool(QStringLiteral("sox"), {QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"),
                                        QString::number(cSinkRate), QStringLiteral("-e"), QStringLiteral("signed"),
                                        QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"),
                                        QStringLiteral("2"), fRecording, wav});
        return wav;
    }

    // Runs the GUI thread's events for iSeconds of real time.
    static void ProcessFor(double iSeconds)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < qint64(iSeconds * 1000))
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // Seconds from a recording's start to the first sound above iThreshold
    // (sox's percent of full scale).
    double Onset(const QString& iWav, const QString& iThreshold)
    {
        const QString trimmed = iWav + QStringLiteral(".") + iThreshold + QStringLiteral(".wav");
        RunTool(QStringLiteral("sox"), {iWav, trimmed, QStringLiteral("silence"), QStringLiteral("1"),
                                        QStringLiteral("0.002"), iThreshold});
        return StatValue(SoxStat(iWav), "Length (seconds)") - StatValue(SoxStat(trimmed), "Length (seconds)");
    }

    // The loudest sample of iSeconds of a recording from iStart.
    double PeakOf(const QString& iWav, double iStart, double iSeconds)
    {
        const QString part = iWav + QStringLiteral(".part.wav");
        RunTool(QStringLiteral("sox"), {iWav, part, QStringLiteral("trim"), QString::number(iStart),
                                        QString::number(iSeconds)});
        return StatValue(SoxStat(part), "Maximum amplitude");
    }

    std::unique_ptr<TPrivatePulseServer> fServer;
    bool fServerUp = false;
    TRef<TBassWASAPIManager> fManager;
    std::unique_ptr<QProcess> fParec;
    QString fRecording;
    std::unique_ptr<TMixEditorForm> fForm;
    TRef<IPlaylistItem> fA;
    TRef<IPlaylistItem> fB;
};

// The hum is at -34 dBFS (2 %), the tone at -6 dBFS (50 %).
const QString cAnySound = QStringLiteral("0.5%");
const QString cLoud = QStringLiteral("20%");

TEST_F(MixEditorSoundServerTest, NextIsHeardThreeSecondsBeforeBAndPlayFromTheStartAtAsStartNext)
{
    struct TCase
    {
        const char* Name;
        QByteArray Command;
        double Seconds;
        double ToneAfter;
    };
    const TCase cases[] = {
        {"MIXEDITOR NEXT", "MIXEDITOR NEXT\n", 4.0, 3.0},
        {"MIXEDITOR PLAY from the start", "MIXEDITOR PLAY\n", 7.0, 6.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Open();
        ASSERT_TRUE(StartRecording(QStringLiteral("%1.raw").arg(c.ToneAfter)));
        SendByTCP(c.Command);
        ASSERT_TRUE(ProcessUntil([this] { return fForm->SourceControl() != nullptr; }));
        EXPECT_TRUE(fRoutingIDs.contains(QStringLiteral("MixEditor")));
        ProcessFor(c.Seconds);
        const QString wav = StopRecording();
        ASSERT_GT(StatValue(SoxStat(wav), "Maximum amplitude"), 0.2) << "B is heard";
        const double start = Onset(wav, cAnySound);
        const double tone = Onset(wav, cLoud);
        EXPECT_NEAR(tone - start, c.ToneAfter, 0.02) << "heard from " << start << " s, B from " << tone << " s";
        fForm.reset();
    }
}

} // namespace
