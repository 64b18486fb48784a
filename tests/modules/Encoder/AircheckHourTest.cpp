#include "modules/Encoder/AircheckEncoderConnection.h"

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/FileTools.h"
#include "logging/LoggingEvent.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/BassAudio/Mixers/BassMixer.h"
#include "modules/BassAudio/SourceTestSupport.h"
#include "modules/Encoder/EncoderEnumerationTables.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

// CD quality, which shntool wants for cue frames.
constexpr quint32 cRate = 44100;
// 40 ms: three cue frames.
constexpr qint64 cStep = 1764;
constexpr qint64 cFileFrames = qint64(cRate) * 60;
constexpr qint64 cHourFrames = qint64(cRate) * 3600;

// An aircheck whose downmix is pulled by the test's own mixer instead of
// the no-audio device, so an hour renders in seconds.
class TOfflineAircheckConnection : public TAircheckEncoderConnection
{
    KV_CLASS(TOfflineAircheckConnection, TAircheckEncoderConnection)

public:
    TOfflineAircheckConnection(IInstanceData* iInstance, TRef<IAudioSink> iPuller)
        : TAircheckEncoderConnection(iInstance), fPuller(std::move(iPuller))
    {
    }

protected:
    void AfterConstruction() override
    {
        TAircheckEncoderConnection::AfterConstruction();
        fPlaybackMixer = fPuller;
    }

private:
    TRef<IAudioSink> fPuller;
};

KV_DEFINE_CLASS(TOfflineAircheckConnection, [](TClassInfoBuilder<TOfflineAircheckConnection>&) {})

template <class F>
bool WaitFor(F&& iCondition, int iTimeoutMs = 20000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (!iCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// An FNV-1a-like hash over 16-bit samples, one per file of the split.
struct TFileHashes
{
    static void Procedure(TAlHandle, TAlHandle, float* iSamples, uint32_t iFrames, uint32_t iChannels, void* iUser)
    {
        auto* self = static_cast<TFileHashes*>(iUser);
        for (uint32_t frame = 0; frame < iFrames; ++frame, ++self->Frames) {
            const size_t file = size_t(self->Frames / cFileFrames);
            if (file >= self->Hashes.size())
                self->Hashes.push_back(cBasis);
            for (uint32_t channel = 0; channel < iChannels; ++channel)
                self->Hashes[file] = Add(self->Hashes[file], qint16(std::lround(iSamples[frame * iChannels + channel] * 32768.0f)));
        }
    }
    // One step per sample (the sanitized build hashes an hour too).
    static quint64 Add(quint64 iHash, qint16 iSample)
    {
        quint16 bits = 0;
        memcpy(&bits, &iSample, 2);
        return (iHash ^ bits) * 1099511628211ull;
    }
    static constexpr quint64 cBasis = 14695981039346656037ull;
    std::vector<quint64> Hashes;
    qint64 Frames = 0;
};

// The 16-bit samples of a WAV file's data chunk, hashed, and their frames (stereo).
bool HashWave(const QString& iFile, quint64& oHash, qint64& oFrames)
{
    const QByteArray bytes = ReadFileBytes(iFile, 1 << 26);
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        quint32 size = 0;
        memcpy(&size, bytes.constData() + at + 4, 4);
        if (bytes.mid(at, 4) == "data") {
            const qsizetype count = std::min<qsizetype>(qsizetype(size), bytes.size() - at - 8) / 2;
            oHash = TFileHashes::cBasis;
            for (qsizetype i = 0; i < count; ++i) {
                qint16 sample = 0;
                memcpy(&sample, bytes.constData() + at + 8 + i * 2, 2);
                oHash = TFileHashes::Add(oHash, sample);
            }
            oFrames = count / 2;
            return true;
        }
        at += 8 + qsizetype(size) + (size & 1);
    }
    return false;
}

class AircheckHourTest : public SourceTestBase
{
protected:
    void SetUp() override
    {
        SourceTestBase::SetUp();
        RegisterEncoderEnumerationTables();
    }

    QString FileOf(int iIndex) const
    {
        return Path(iIndex == 0 ? QStringLiteral("air/hour.wav") : QStringLiteral("air/hour (%1).wav").arg(iIndex));
    }
};

} // namespace

TEST_F(AircheckHourTest, AnHourSplitEveryMinuteIsTheBusSampleForSampleWithItsItemsInTheCueSheets)
{
    // The program: 17 s of 16-bit noise, looped, so no lost or doubled
    // sample lines up again; rendered at its own rate throughout.
    const QString noise = Path(QStringLiteral("noise.wav"));
    RunTool(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(cRate), QStringLiteral("-c"),
                                    QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), noise,
                                    QStringLiteral("synth"), QStringLiteral("17"), QStringLiteral("whitenoise"),
                                    QStringLiteral("gain"), QStringLiteral("-6")});
    const TBassHandle bus = AlMixerCreate(cRate, 2, kAlMixerNonStop);
    const TBassHandle puller = AlMixerCreate(cRate, 2, kAlMixerNonStop);
    const TBassHandle source = AlStreamCreateFile(noise.toStdString(), kAlStreamLoop | kAlStreamNativeRate);
    ASSERT_NE(source, 0u);
    ASSERT_TRUE(AlMixerAddChannel(bus, source, 0));
    // As the encoder's graph does: the bus is pulled through a splitter of its own.
    const TBassHandle pull = AlSplitCreate(bus, 0, nullptr);
    ASSERT_TRUE(AlMixerAddChannel(puller, pull, 0));
    TFileHashes expected;
    ASSERT_NE(AlChannelSetDsp(bus, &TFileHashes::Procedure, &expected, 0), 0u);

    auto aircheck = MakeInstanceObject<TOfflineAircheckConnection>(
        &fInstance, TRef<IAudioSink>(MakeInstanceObject<TBassMixer>(&fInstance, puller, 1)));
    aircheck->SetDirectory(Path(QStringLiteral("air")));
    aircheck->SetFilenameFormat(QStringLiteral("hour"));
    aircheck->SetSplitDuration(1);
    aircheck->SetCueSheetEnabled(true);
    dynamic_cast<TBassFileEncoderSettings*>(aircheck->GetEncoderSettings().Get())->SetAudioFormat(effWAV16);
    TEncoderBusAudioSinks sinks;
    sinks[ebMain] = MakeInstanceObject<TBassMixer>(&fInstance, bus, 1);
    aircheck->SetBusAudioSinks(sinks);
    aircheck->SetActive(true);
    ASSERT_EQ(aircheck->GetState(), ecsConnected) << fInstance.SystemLog().Entries().value(0).Message.toStdString();

    // Items at 40 ms steps (whole cue frames): inside files, one on a split
    // (the first frame of its file), two in one file.
    const struct
    {
        qint64 Frame;
        const char* Title;
    } items[] = {
        {qint64(cRate) * 5, "Opener"},
        {cFileFrames * 7 + cStep * 1001, "Seventh"},
        {cFileFrames * 30, "On the split"},
        {cFileFrames * 30 + cStep * 700, "Same file"},
        {cFileFrames * 59 + cStep * 1400, "Closer"},
    };
    // A completed file is compared with the bus as soon as it is there and
    // then emptied (an hour of CD audio would fill 600 MB), but for the one
    // shntool cuts below.
    int verified = 0;
    const auto verify = [&] {
        while (verified < 60 && QFile::exists(FileOf(verified)) && size_t(verified) < expected.Hashes.size()) {
            quint64 hash = 0;
            qint64 frames = 0;
            EXPECT_TRUE(HashWave(FileOf(verified), hash, frames)) << verified;
            EXPECT_EQ(frames, cFileFrames) << verified;
            EXPECT_EQ(hash, expected.Hashes[size_t(verified)]) << "file " << verified << " differs from the bus";
            // Emptied, not removed: a taken name keeps the next files' names.
            if (verified != 30)
                QFile::resize(FileOf(verified), 0);
            ++verified;
        }
    };
    std::vector<float> block(size_t(cRate) * 2);
    qint64 pulled = 0;
    const auto pullTo = [&](qint64 iFrame) {
        while (pulled < iFrame) {
            const qint64 frames = std::min<qint64>(cRate, iFrame - pulled);
            // The recorder is never outrun: nothing is dropped.
            if (!aircheck->WaitForRoom(frames * 8, 20000))
                return false;
            if (AlChannelGetData(puller, block.data(), uint32_t(frames * 8)) != frames * 8)
                return false;
            pulled += frames;
            if (pulled % (cRate * 10) == 0)
                verify();
        }
        return true;
    };
    for (const auto& item : items) {
        ASSERT_TRUE(pullTo(item.Frame)) << item.Title;
        TLoggingEventAndStats record;
        record.Event.Scope = lsoOnStart;
        record.Event.Item = fInstance.GetFactory()->CreateDummyPlaylistItem();
        record.Event.Item->SetTitle(QString::fromLatin1(item.Title));
        record.Event.Item->SetItemType(pitMusic);
        ASSERT_TRUE(fInstance.GetMessageDispatcher()->PostMessage(aircheck->GetMessageHandle(), 0, MSG_LOG_EVENT,
                                                                  TDataWrapper<TLoggingEventAndStats>::Create(record)));
        // Placed before the render moves on.
        const QString sheet = FileOf(int(item.Frame / cFileFrames)) + QStringLiteral(".cue");
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(sheet) && ReadFileBytes(sheet).contains(item.Title); }))
            << item.Title;
    }
    ASSERT_TRUE(pullTo(cHourFrames));
    aircheck->SetActive(false);
    EXPECT_EQ(aircheck->GetState(), ecsDisconnected);
    aircheck = nullptr;
    sinks = {};
    AlStreamFree(puller);
    AlStreamFree(pull);
    AlStreamFree(bus);
    AlStreamFree(source);

    // Sixty files, each a minute, the bus's samples in order, and no more.
    ASSERT_EQ(expected.Hashes.size(), 60u);
    verify();
    EXPECT_EQ(verified, 60);
    EXPECT_EQ(QDir(Path(QStringLiteral("air"))).entryList({QStringLiteral("*.wav"), QStringLiteral(".*")},
                                                       QDir::Files | QDir::Hidden).size(), 60)
        << "no empty file after the last split, no temporary left";

    // Each sheet lists its file's items at their places in it.
    const struct
    {
        int File;
        const char* Indexes;
        const char* Breakpoints;
    } sheets[] = {
        {0, "00:05:00", ""},
        {7, "00:40:03", ""},
        {30, "00:00:00 00:28:00", "0:28.00"},
        {59, "00:56:00", ""},
    };
    for (const auto& row : sheets) {
        SCOPED_TRACE(row.File);
        const QString cue = FileOf(row.File) + QStringLiteral(".cue");
        const QString text = QString::fromLatin1(ReadFileBytes(cue));
        EXPECT_TRUE(text.startsWith(QStringLiteral("FILE \"%1\" WAVE").arg(QFileInfo(FileOf(row.File)).fileName())));
        QStringList indexes;
        for (const QRegularExpressionMatch& match : QRegularExpression(QStringLiteral("INDEX 01 (\\S+)")).globalMatch(text))
            indexes << match.captured(1);
        EXPECT_EQ(indexes.join(u' '), QString::fromLatin1(row.Indexes));
        EXPECT_EQ(RunTool(QStringLiteral("cuebreakpoints"), {cue}).trimmed(), QString::fromLatin1(row.Breakpoints));
    }
    int sheetCount = 0;
    for (int file = 0; file < 60; ++file)
        sheetCount += QFile::exists(FileOf(file) + QStringLiteral(".cue")) ? 1 : 0;
    EXPECT_EQ(sheetCount, 60) << "every file has its sheet, empty or not";

    // shntool cuts the file with two items where its sheet says.
    QDir().mkpath(Path(QStringLiteral("cut")));
    RunTool(QStringLiteral("shntool"), {QStringLiteral("split"), QStringLiteral("-q"), QStringLiteral("-f"),
                                        FileOf(30) + QStringLiteral(".cue"), QStringLiteral("-d"), Path(QStringLiteral("cut")),
                                        QStringLiteral("-o"), QStringLiteral("wav"), FileOf(30)});
    const QStringList cuts = QDir(Path(QStringLiteral("cut"))).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    ASSERT_EQ(cuts.size(), 2) << cuts.join(u' ').toStdString();
    quint64 hash = 0;
    qint64 frames = 0;
    ASSERT_TRUE(HashWave(Path(QStringLiteral("cut/")) + cuts.at(0), hash, frames));
    EXPECT_EQ(frames, cStep * 700) << "the second item starts 28 s into its file";
}
