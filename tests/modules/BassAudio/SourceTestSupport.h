#pragma once

// What tests of the engine's sources share: an engine with a factory that
// builds the engine's stream data and sources, a stereo mixer at the
// layer's rate as the sink, rendering that mixer into a WAV file, and sox's
// measurements of the result.

#include "Actions/ActionListIntf.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Lists/SerializableList.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/MessageTestSupport.h"
#include "Classes/ObjectTestSupport.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "modules/BassAudio/BassAudioConstructors.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/Mixers/BassMixer.h"
#include "modules/BassAudio/EngineTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

// An action list that holds nothing and runs nothing: what items need.
class TEmptyActionList final : public TSerializableList, public virtual IActionList
{
    KV_CLASS(TEmptyActionList, TSerializableList)

public:
    using TSerializableList::TSerializableList;

    TRef<IAction> GetItem(int) const override { return {}; }
    QString GetCaptions() const override { return QString(); }
    void Execute(int, double) override {}
    void ExecuteAsync(int, double) override {}

private:
    ~TEmptyActionList() override = default;
};
inline KV_DEFINE_CLASS(TEmptyActionList, [](TClassInfoBuilder<TEmptyActionList>&) {})

class SourceTestBase : public EngineTestBase
{
protected:
    void SetUp() override
    {
        EngineTestBase::SetUp();
        ASSERT_TRUE(fFolder.isValid());
        TFactoryConstructors constructors;
        AddPlaylistItemConstructors(constructors);
        AddPlaylistConstructors(constructors);
        AddBassAudioConstructors(constructors);
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TEmptyActionList>(iInstance);
        };
        AddConstructors(constructors);
        fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
        fInstance.SetFactory(fFactory.get());
        fRate = int(AlGetSampleRate());
        fMixerChannel = AlMixerCreate(uint32_t(fRate), 2, kAlMixerNonStop);
        ASSERT_NE(fMixerChannel, 0u);
        fSink = MakeInstanceObject<TBassMixer>(&fInstance, fMixerChannel, 1);
    }

    void TearDown() override
    {
        fSink = nullptr;
        AlStreamFree(fMixerChannel);
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        // Their modules go while the dispatch threads still run.
        fRetiredModules.clear();
        EngineTestBase::TearDown();
    }

    // The modules a test added go while the dispatch threads still run:
    // the list keeps only the engine's module.
    void DropTestModules()
    {
        // A message thread may be reading the old list right now (the
        // instance hands out a plain pointer): it lives until the test ends.
        fRetiredModules.push_back(fModules);
        fModules = MakeRef<TModuleList>();
        fModules->Add(fModule.Get());
        fInstance.SetModules(fModules.Get());
    }

    // What a test adds to the factory's table.
    virtual void AddConstructors(TFactoryConstructors&) {}

    QString Path(const QString& iName) const { return fFolder.filePath(iName); }

    // Renders iSeconds of the sink's mixer into a float WAV file.
    QString Render(double iSeconds, const QString& iName = QStringLiteral("rendered.wav"))
    {
        const QString path = Path(iName);
        const TBassHandle sink = AlFileSinkCreate(fMixerChannel, path.toStdString());
        EXPECT_NE(sink, 0u);
        AlFileSinkRender(sink, qint64(std::llround(iSeconds * fRate)));
        EXPECT_TRUE(AlFileSinkClose(sink));
        return path;
    }

    static QString RunTool(const QString& iProgram, const QStringList& iArguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(iProgram, iArguments);
        process.waitForFinished(60000);
        return QString::fromLocal8Bit(process.readAll());
    }

    // "sox <file> -n [remix 1] stat".
    static QString SoxStat(const QString& iFile, bool iLeftOnly = false)
    {
        QStringList arguments{iFile, QStringLiteral("-n")};
        if (iLeftOnly)
            arguments << QStringLiteral("remix") << QStringLiteral("1");
        arguments << QStringLiteral("stat");
        return RunTool(QStringLiteral("sox"), arguments);
    }

    // One value of sox's statistics ("Maximum amplitude"); NaN when missing.
    static double StatValue(const QString& iStat, const QString& iName)
    {
        const QRegularExpression pattern(QRegularExpression::escape(iName) + QStringLiteral(":\\s*(-?[0-9.]+)"));
        const QRegularExpressionMatch match = pattern.match(iStat);
        return match.hasMatch() ? match.captured(1).toDouble() : std::nan("");
    }

    // A test file made by sox: "sox -n -r <rate> -c <channels> <file> synth <seconds> sine <frequency> gain <dB>".
    QString MakeTone(const QString& iName, double iSeconds, int iFrequency, double iGain, int iChannels = 2)
    {
        const QString path = Path(iName);
        RunTool(QStringLiteral("sox"),
                {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(fRate), QStringLiteral("-c"),
                 QString::number(iChannels), QStringLiteral("-b"), QStringLiteral("16"), path,
                 QStringLiteral("synth"), QString::number(iSeconds), QStringLiteral("sine"),
                 QString::number(iFrequency), QStringLiteral("gain"), QString::number(iGain)});
        return path;
    }

    // Waits until iRecorder got a message of iType (with iData first when
    // given); false after iTimeoutMs.
    static bool WaitForMessage(const TPostRecorder& iRecorder, TMessageType iType, const QVariant& iData = QVariant(),
                               int iTimeoutMs = 10000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
        for (;;) {
            const QList<TMessageRec> seen = iRecorder.Messages();
            for (const TMessageRec& message : seen) {
                if (message.MessageType == iType
                    && (!iData.isValid() || (!message.Data.isEmpty() && message.Data[0] == iData)))
                    return true;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    QTemporaryDir fFolder;
    std::unique_ptr<TFactory> fFactory;
    int fRate = 0;
    TBassHandle fMixerChannel = 0;
    TRef<TBassMixer> fSink;
    std::vector<TRef<TModuleList>> fRetiredModules;
};
