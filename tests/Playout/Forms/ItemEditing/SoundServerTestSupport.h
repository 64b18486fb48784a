#pragma once

// What the sound server tests of the item editors share: a private
// PulseAudio daemon with one null sink, a routing node of the engine sent
// to it, parec recording the sink's monitor and sox finding where sounds
// set in. A test's SetUp calls StartSoundServer before anything else.

#include "Playout/Forms/ItemEditing/ItemEditingTestSupport.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/Mixers/BassVirtualMixer.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/SoundServerSupport.h"
#include "modules/BassAudio/WASAPI/WASAPIDevices.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

class SoundServerTestBase : public ItemEditingTestBase
{
protected:
    static constexpr int cSinkRate = 48000;

    // The sink iSink and the node iNode (captioned iCaption) playing on it;
    // skips the test when the daemon cannot start.
    void StartSoundServer(const QString& iSink, const QString& iNode, const QString& iCaption)
    {
        fSinkName = iSink;
        QString error;
        fServer = std::make_unique<TPrivatePulseServer>();
        fServerUp = fServer->Start({QStringLiteral("module-null-sink sink_name=%1 rate=%2 channels=2 "
                                                   "sink_properties=device.description=%3Card")
                                        .arg(iSink)
                                        .arg(cSinkRate)
                                        .arg(iNode)},
                                   error);
        ItemEditingTestBase::SetUp();
        if (!fServerUp)
            GTEST_SKIP() << "PulseAudio cannot start here: " << error.toStdString();
        fManager = MakeInstanceObject<TBassWASAPIManager>(&fInstance, fModule->GetPlaybackDevices(),
                                                          fModule->GetRecordDevices());
        ASSERT_TRUE(fManager->IsConnected());
        const TRef<IPlaybackAudioRouting> routing = fModule->GetPlaybackRouting();
        routing->AddPlaybackNode(iNode, QString(), QString(), iCaption, 0, ncOther, {});
        routing->SetSingleAssignment(iNode, QStringLiteral("WASAPI:") + iSink);
    }

    void TearDown() override
    {
        StopRecording();
        // The endpoints close before the engine goes, as in the program.
        fManager = nullptr;
        ItemEditingTestBase::TearDown();
        fServer.reset();
    }

    // The players get the routing's own mixer, so they play on the sound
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
                      {QStringLiteral("-d"), fSinkName + QStringLiteral(".monitor"), QStringLiteral("--raw"),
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

    QString fSinkName;
    std::unique_ptr<TPrivatePulseServer> fServer;
    bool fServerUp = false;
    TRef<TBassWASAPIManager> fManager;
    std::unique_ptr<QProcess> fParec;
    QString fRecording;
};

// The hum is at -34 dBFS (2 %), the tone at -6 dBFS (50 %).
inline const QString cAnySound = QStringLiteral("0.5%");
inline const QString cLoud = QStringLiteral("20%");
