// The item dialog's audition heard on a real sound server: the "CueEditor"
// routing node goes to a null sink of a private PulseAudio daemon, parec
// records the sink's monitor, and sox finds where the sound sets in.

#include "Playout/Forms/ItemEditing/EditPlaylistItemForm.h"

#include "GUI/ItemEditing/BaseCueEditorForm.h"
#include "GUI/ItemEditing/CueEditorEditPlaylistItemPageForm.h"
#include "GUI/ItemEditing/GraphicalCueEditorForm.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "Playout/Forms/ItemEditing/ItemEditingTestSupport.h"
#include "modules/BassAudio/Mixers/BassVirtualMixer.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/SoundServerSupport.h"
#include "modules/BassAudio/WASAPI/WASAPIDevices.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int cSinkRate = 48000;

class CueEditorSoundServerTest : public ItemEditingTestBase
{
protected:
    void SetUp() override
    {
        QString error;
        fServer = std::make_unique<TPrivatePulseServer>();
        fServerUp = fServer->Start({QStringLiteral("module-null-sink sink_name=kvcue rate=%1 channels=2 "
                                                   "sink_properties=device.description=CueCard")
                                        .arg(cSinkRate)},
                                   error);
        ItemEditingTestBase::SetUp();
        RegisterItemPageOnce(ClassOf<TCueEditorEditPlaylistItemPageForm>());
        if (!fServerUp)
            GTEST_SKIP() << "PulseAudio cannot start here: " << error.toStdString();
        fManager = MakeInstanceObject<TBassWASAPIManager>(&fInstance, fModule->GetPlaybackDevices(),
                                                          fModule->GetRecordDevices());
        ASSERT_TRUE(fManager->IsConnected());
        const TRef<IPlaybackAudioRouting> routing = fModule->GetPlaybackRouting();
        routing->AddPlaybackNode(QStringLiteral("CueEditor"), QString(), QString(), QStringLiteral("Cue editor"), 0,
                                 ncOther, {});
        routing->SetSingleAssignment(QStringLiteral("CueEditor"), QStringLiteral("WASAPI:kvcue"));
    }

    void TearDown() override
    {
        for (TEditPlaylistItemForm* dialog : TEditPlaylistItemForm::OpenDialogs())
            delete dialog;
        StopRecording();
        // The endpoints close before the engine goes, as in the program.
        fManager = nullptr;
        ItemEditingTestBase::TearDown();
        fServer.reset();
    }

    // The cue editor's player gets the routing's own mixer, so it plays on
    // the sound server like the program's.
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

    TEditPlaylistItemForm* Make(IPlaylistItem* iItem)
    {
        auto* dialog = new TEditPlaylistItemForm(nullptr, &fInstance, nullptr, iItem, omFirst, false, false, true);
        dialog->ShowError = [](const QString& iMessage) { ADD_FAILURE() << iMessage.toStdString(); };
        dialog->show();
        return dialog;
    }

    static TBaseCueEditorForm* CueEditorOf(TEditPlaylistItemForm& iDialog)
    {
        for (TBaseEditPlaylistItemPageForm* page : iDialog.Pages())
            if (auto* cuePage = dynamic_cast<TCueEditorEditPlaylistItemPageForm*>(page))
                return cuePage->CueEditor();
        return nullptr;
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
                      {QStringLiteral("-d"), QStringLiteral("kvcue.monitor"), QStringLiteral("--raw"),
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
};

// The hum is at -34 dBFS (2 %), the tone at -6 dBFS (50 %).
const QString cAnySound = QStringLiteral("0.5%");
const QString cLoud = QStringLiteral("20%");

TEST_F(CueEditorSoundServerTest, ThePlayIsHeardFromTheSetPosition)
{
    const TRef<IPlaylistItem> item = MakeMarkedItem(QStringLiteral("late.wav"), 5.0, 3.0);
    TEditPlaylistItemForm* dialog = Make(item.Get());
    TBaseCueEditorForm* editor = CueEditorOf(*dialog);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(StartRecording(QStringLiteral("from-point.raw")));
    editor->SetCurrentPosition(4.5);
    editor->Play();
    EXPECT_EQ(fRoutingIDs, QStringList{QStringLiteral("CueEditor")});
    ProcessFor(1.5);
    const QString wav = StopRecording();
    ASSERT_GT(StatValue(SoxStat(wav), "Maximum amplitude"), 0.2) << "the tone is heard";
    const double start = Onset(wav, cAnySound);
    const double tone = Onset(wav, cLoud);
    EXPECT_NEAR(tone - start, 0.5, 0.02) << "play heard from " << start << " s, the tone from " << tone << " s";
}

TEST_F(CueEditorSoundServerTest, EndMonStartsTenSecondsBeforeTheEnd)
{
    const TRef<IPlaylistItem> item = MakeMarkedItem(QStringLiteral("tail.wav"), 20.0, 10.0);
    TEditPlaylistItemForm* dialog = Make(item.Get());
    ASSERT_TRUE(StartRecording(QStringLiteral("end-mon.raw")));
    dialog->EndMon();
    ASSERT_NE(dialog->SourceControl(), nullptr);
    EXPECT_NEAR(dialog->SourceControl()->GetPosition(), 20.0, 0.2);
    ProcessFor(1.0);
    const QString wav = StopRecording();
    ASSERT_GT(StatValue(SoxStat(wav), "Maximum amplitude"), 0.2) << "the tone is heard";
    const double start = Onset(wav, cAnySound);
    EXPECT_NEAR(Onset(wav, cLoud) - start, 0.0, 0.02) << "the first sound heard is the last 10 s' tone";
}

TEST_F(CueEditorSoundServerTest, LoopModeRepeatsAShortItem)
{
    const TRef<IPlaylistItem> item = MakeMarkedItem(QStringLiteral("short.wav"), 0.0, 1.0);
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        TEditPlaylistItemForm* dialog = Make(item.Get());
        TBaseCueEditorForm* editor = CueEditorOf(*dialog);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(StartRecording(QStringLiteral("loop-%1.raw").arg(loop)));
        editor->Play();
        editor->SetLoopMode(loop);
        ProcessFor(2.5);
        const QString wav = StopRecording();
        ASSERT_GT(StatValue(SoxStat(wav), "Maximum amplitude"), 0.2) << "the item is heard";
        const double start = Onset(wav, cAnySound);
        // The second second after the start: the item again, or silence.
        const double again = PeakOf(wav, start + 1.2, 0.6);
        if (loop)
            EXPECT_GT(again, 0.2);
        else
            EXPECT_LT(again, 0.01);
        delete dialog;
    }
}

} // namespace
