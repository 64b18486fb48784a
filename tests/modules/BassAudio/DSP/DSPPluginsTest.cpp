/*
 * Tests the DSP plug-ins alone on a decoding stream, in file chains that turn one WAV into
 * another, in live chains on a mixer and behind the settings dialog. The file tests make an input
 * with sox or from samples, send it through Process and measure the outcome with sox, ffmpeg or
 * the decoded samples, so the numbers do not rest on the plug-ins' own meters. A plug-in used
 * alone must be set active, be enabled and be attached before it processes; a chain activates and
 * attaches its members itself. The fixture provides the built-in classes to the factory for
 * creation by name.
 */
#include "modules/BassAudio/DSP/BassDSPPluginList.h"

#include "modules/BassAudio/AnalysisTestSupport.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Objects/FactoryClassAdapter.h"
#include "Foundation/ProgressIndicator.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "Playlist/Sources/VirtualWAVFile.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/FileAccess/MemoryFileData.h"
#include "Classes/Objects/ModuleList.h"
#include "modules/BassAudio/BassAudioModule.h"
#include "modules/BassAudio/Devices/LogicalAudioDevices.h"
#include "modules/BassAudio/DSP/AmplificationDSPPlugin.h"
#include "modules/BassAudio/DSP/BaseDownmixDSPPlugin.h"
#include "modules/BassAudio/DSP/BuiltInDSPPlugins.h"
#include "modules/BassAudio/DSP/CompressorDSPPlugin.h"
#include "modules/BassAudio/DSP/DSPEffects.h"
#include "modules/BassAudio/DSP/EchoDelayDSPPlugin.h"
#include "modules/BassAudio/DSP/NormalizeDSPPlugin.h"
#include "modules/BassAudio/DSP/SpillFileData.h"
#include "modules/BassAudio/Forms/ParameterizedDSPPluginConfigForm.h"
#include "Foundation/LevelTools.h"
#include <QLabel>
#include <QSlider>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include <QRegularExpression>

#include <cmath>
#include <vector>

namespace {

constexpr int cRate = 48000;

// Records the stage count and the kinds of progress asked for.
class TRecordingProgress final : public TRefCounted,
                                 public IProgressIndicator,
                                 public IProgressIndicatorAccess,
                                 public ISimpleProgressIndicatorAccess
{
public:
    // The object is its own access object, so positions set through the returned reference end up
    // in fLastPosition.
    TRef<IProgressIndicatorAccess> StartProgress() override { return TRef<IProgressIndicatorAccess>(this); }
    TRef<IProgressIndicatorAccess> StartProgressWithCount(qint64 iCount, TProgressRateMode) override
    {
        fCounts.append(iCount);
        return TRef<IProgressIndicatorAccess>(this);
    }
    TRef<IProgressIndicatorAccess> StartProgressWithItems(IStrings*) override { return TRef<IProgressIndicatorAccess>(this); }
    TRef<ISimpleProgressIndicatorAccess> StartSimpleProgress(qint64, TProgressRateMode iMode) override
    {
        fSimpleModes.append(iMode);
        return TRef<ISimpleProgressIndicatorAccess>(this);
    }
    TRef<IProgressIndicator> CreateProgressIndicator(const QString&, bool, TAutoClose) override
    {
        // Counts the request and hands out a dummy: what happens inside a stage is not recorded.
        ++fSubIndicators;
        return MakeRef<TDummyProgressIndicator>();
    }
    TAbortRetryIgnore QueryAbortRetryIgnore(const QString&) override { return ariIgnore; }
    void SetResult(const QString&) override {}
    void SetError(const QString&) override {}
    void SetCurrentItem(const QString&) override {}
    void SetPosition(qint64 iValue) override { fLastPosition = iValue; }
    void StepIt() override {}

    // Holds the stage count of each progress started with a count; it stays empty when a chain
    // runs in a single pass.
    QList<qint64> fCounts;
    QList<TProgressRateMode> fSimpleModes;
    int fSubIndicators = 0;
    qint64 fLastPosition = 0;
};

// A constant 0.5 on every channel, for ever.
uint32_t ConstantProc(TAlHandle, float* oBuffer, uint32_t iFrames, void*)
{
    // Writes two floats per frame whatever the stream has, so it suits stereo streams.
    std::fill(oBuffer, oBuffer + size_t(iFrames) * 2, 0.5f);
    return iFrames;
}

class DSPPluginsTest : public AnalysisTestBase
{
protected:
    void SetUp() override
    {
        AnalysisTestBase::SetUp();
        // Needed where a plug-in is made from its class name, as in the direct factory queries and
        // when the playback device reads its configuration.
        for (const TClass pluginClass : BuiltInDSPPluginClasses())
            ProvideClass(fFactory.get(), pluginClass, 0);
    }

    template <class T>
    TRef<T> New()
    {
        return MakeInstanceObject<T>(&fInstance);
    }

    // Add throws for a plug-in that has no file interface, and the exception passes through to the
    // caller.
    TRef<TBassFileDSPPluginList> FileChain(const QList<TRef<IDSPPlugin>>& iPlugins)
    {
        const TRef<TBassFileDSPPluginList> chain = MakeInstanceObject<TBassFileDSPPluginList>(&fInstance, false);
        for (const TRef<IDSPPlugin>& plugin : iPlugins)
            chain->Add(plugin.Get());
        return chain;
    }

    TRef<IFileData> FileData(const QString& iPath)
    {
        QFile file(iPath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // The whole file is copied into memory, so a test may write the same path again for its
        // next row.
        const QByteArray bytes = file.readAll();
        const TRef<TMemoryFileData> data = MakeInstanceObject<TMemoryFileData>(&fInstance);
        data->Append(bytes.constData(), qint32(bytes.size()));
        return data;
    }

    // The processed file written to disk, for sox and ffmpeg.
    QString Save(const TRef<IFileData>& iData, const QString& iName)
    {
        QByteArray bytes(iData->GetSize(), Qt::Uninitialized);
        EXPECT_EQ(iData->Read(0, bytes.data(), qint32(bytes.size())), bytes.size());
        // The QFile closes on return, which flushes the data before a tool opens the path.
        QFile file(Path(iName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    TRef<IFileData> Process(const QList<TRef<IDSPPlugin>>& iPlugins, const QString& iInput,
                            IProgressIndicator* iProgress = nullptr)
    {
        const TRef<IFileData> input = FileData(iInput);
        // The chain is a temporary and the local reference to the input ends here too, so the
        // returned data must itself hold on to whatever it still needs.
        return FileChain(iPlugins)->ProcessFile(input.Get(), iProgress);
    }

    // sox's "Maximum amplitude" (iStat "Maximum amplitude") of a file, in dB.
    double SoxStatDB(const QString& iPath, const QString& iStat, const QStringList& iEffects = {})
    {
        QStringList args{iPath, QStringLiteral("-n")};
        args += iEffects;
        args << QStringLiteral("stat");
        const TToolResult result = RunTool(QStringLiteral("sox"), args);
        // The label is matched literally, blanks included, so iStat has to be spelled just as sox
        // prints it.
        const QRegularExpression line(QRegularExpression::escape(iStat) + QStringLiteral(":\\s+([-0-9.e]+)"));
        // sox prints the figures of stat on the error stream, not on standard output.
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(result.Errors));
        EXPECT_TRUE(match.hasMatch()) << result.Errors.toStdString();
        // sox gives amplitudes as fractions of full scale: 0.5 becomes -6.02 dB.
        return 20.0 * std::log10(match.captured(1).toDouble());
    }

    // The value ffmpeg's filter iFilter reports after iKey (the last one).
    double FFmpegValue(const QString& iPath, const QString& iFilter, const QString& iKey)
    {
        // The audio goes to the null output; the filter's figures appear in the log, which ffmpeg
        // writes to the error stream.
        const TToolResult result = RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"),
                                                                      QStringLiteral("-i"), iPath, QStringLiteral("-af"),
                                                                      iFilter, QStringLiteral("-f"), QStringLiteral("null"),
                                                                      QStringLiteral("-")});
        // Colon and blanks are optional, to fit the layouts of the different filters.
        const QRegularExpression pattern(QRegularExpression::escape(iKey) + QStringLiteral("\\s*:?\\s*([-0-9.]+)"));
        QRegularExpressionMatchIterator matches = pattern.globalMatch(QString::fromUtf8(result.Errors));
        // NaN marks that nothing has matched. The last match wins, because ebur128 logs running
        // values and astats the single channels before the final summary.
        double value = std::nan("");
        while (matches.hasNext())
            value = matches.next().captured(1).toDouble();
        EXPECT_FALSE(std::isnan(value)) << result.Errors.toStdString();
        return value;
    }

    // The samples of a 32-bit float WAV the chain made.
    static std::vector<float> Samples(const TRef<IFileData>& iData)
    {
        // What follows the header is read as samples of 4 bytes, so this fits just the float files
        // a chain produces.
        const qint64 bytes = iData->GetSize() - TBaseVirtualWAVFile::cHeaderSize;
        std::vector<float> samples(size_t(bytes / 4));
        iData->Read(TBaseVirtualWAVFile::cHeaderSize, samples.data(), qint32(bytes));
        return samples;
    }
};

} // namespace

TEST_F(DSPPluginsTest, EffectPluginsPassTheirConvertedDefaultsWithTheChannelCell)
{
    const TBassStreamOwner stream(AlStreamCreate(cRate, 2, kAlStreamDecode, &ConstantProc, nullptr));
    struct TRow
    {
        const char* Name;
        TRef<TBaseBassDSPPlugin> Plugin;
        std::vector<float> Floats; // NaN marks an integer cell, given in Integers
        std::vector<qint32> Integers;
    };
    const float i = std::nanf("");
    // Factors stand where an effect wants them instead of decibels: 0.944061 is -0.5 dB, 0.0316228
    // is -30 dB and 0.177828 is -15 dB. The advanced compressor gets its -15 as decibels. The -1
    // in the integer lists is the channel cell.
    const TRow rows[] = {
        {"amplification", New<TAmplificationDSPPlugin>(), {i, 1.0f}, {-1}},
        {"dynamic amplification", New<TDynamicAmplificationDSPPlugin>(),
         {0.944061f, 0.0316228f, 0.01f, 1.0f, 0.35f, i}, {-1}},
        {"compressor", New<TCompressorDSPPlugin>(), {0.177828f, 10.0f, 50.0f, i}, {-1}},
        {"advanced compressor", New<TAdvancedCompressorDSPPlugin>(), {0.0f, -15.0f, 3.0f, 10.0f, 50.0f, i}, {-1}},
        {"echo", New<TEchoDelayDSPPlugin>(), {0.0f, 1.0f, 0.0f, 2.0f, i, i}, {0, -1}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        row.Plugin->SetActive(true);
        row.Plugin->Attach(stream.Get(), 0);
        const QList<quint32> cells = row.Plugin->GetEffectParameters();
        ASSERT_EQ(cells.size(), qsizetype(row.Floats.size()));
        // Counts the integer cells apart from k: in the echo row cell 4 is compared with 0 and
        // cell 5 with -1.
        size_t integer = 0;
        for (qsizetype k = 0; k < cells.size(); ++k) {
            if (std::isnan(row.Floats[size_t(k)]))
                EXPECT_EQ(qint32(cells[k]), row.Integers[integer++]) << "cell " << k;
            else
                EXPECT_NEAR(CellFloat(cells[k]), row.Floats[size_t(k)], 1e-5) << "cell " << k;
        }
        // The rows share one stream, so a plug-in has to leave it before the next one is attached.
        row.Plugin->Detach();
    }
}

TEST_F(DSPPluginsTest, AmplificationConvertsDecibelsAndShowsThemInItsCaption)
{
    const TBassStreamOwner stream(AlStreamCreate(cRate, 2, kAlStreamDecode, &ConstantProc, nullptr));
    const TRef<TAmplificationDSPPlugin> plugin = New<TAmplificationDSPPlugin>();
    plugin->SetActive(true);
    plugin->Attach(stream.Get(), 0);
    for (const auto& [db, linear] : std::vector<std::pair<double, float>>{{-200.0, 0.0f}, {-250.0, 0.0f}, {6.0, 1.99526f}}) {
        plugin->SetParameter(0, db);
        // Cell 0 is the channel cell; the factor follows in cell 1. 6 dB gives 10^(6/20) =
        // 1.99526.
        EXPECT_NEAR(CellFloat(plugin->GetEffectParameters()[1]), linear, 1e-4) << db;
        EXPECT_TRUE(plugin->IsProcessing());
    }
    // Shows the value of the last row, written with two decimals and no plus sign.
    EXPECT_EQ(plugin->GetCaption(), QStringLiteral("Amplification - 6.00 dB"));
}

TEST_F(DSPPluginsTest, ChannelsSettingSelectsWhatIsProcessed)
{
    const TBassStreamOwner stream(AlStreamCreate(cRate, 2, kAlStreamDecode, &ConstantProc, nullptr));
    // The setting counts channels from 1, the result from 0, in the order written: "2, 1" gives 1,
    // 0. A number outside the stream's channels, a word or an empty text selects both channels.
    const std::pair<const char*, std::vector<int>> rows[] = {
        {"2", {1}}, {"1,2", {0, 1}}, {"1 2", {0, 1}}, {"2, 1", {1, 0}},
        {"0", {0, 1}}, {"3", {0, 1}}, {"x", {0, 1}}, {"", {0, 1}},
    };
    for (const auto& [setting, expected] : rows) {
        SCOPED_TRACE(setting);
        const TRef<TAmplificationDSPPlugin> plugin = New<TAmplificationDSPPlugin>();
        const TRef<IConfigValues> config = plugin->GetConfig();
        config->WriteString(QStringLiteral("Channels"), QString::fromLatin1(setting));
        // -200 dB mutes the channel completely, which makes the processed channels easy to tell
        // from those left at 0.5.
        config->WriteFloat(QStringLiteral("Volume"), -200.0);
        plugin->SetConfig(config.Get());
        plugin->SetActive(true);
        plugin->Attach(stream.Get(), 0);
        EXPECT_EQ(plugin->GetProcessedChannels(), expected);
        std::vector<float> block(64);
        ASSERT_EQ(AlChannelGetData(stream.Get(), block.data(), 256), 256);
        const bool leftSilenced = std::find(expected.begin(), expected.end(), 0) != expected.end();
        // 256 bytes are 32 stereo frames, and 62 and 63 are left and right of the last one. The
        // right channel is part of every row's selection, so it is silent throughout, the left
        // just where index 0 is listed.
        EXPECT_FLOAT_EQ(block[62], leftSilenced ? 0.0f : 0.5f);
        EXPECT_FLOAT_EQ(block[63], 0.0f);
        plugin->Detach();
    }
}

TEST_F(DSPPluginsTest, AttachRemembersTheChannelUntilEnabledAndDetachStopsProcessing)
{
    const TBassStreamOwner stream(AlStreamCreate(cRate, 2, kAlStreamDecode, &ConstantProc, nullptr));
    const TRef<TAmplificationDSPPlugin> plugin = New<TAmplificationDSPPlugin>();
    // Never attached: detaching does nothing, not even an error.
    plugin->Detach();
    EXPECT_TRUE(fInstance.SystemLog().Entries().isEmpty());
    plugin->SetActive(true);
    plugin->SetEnabled(false);
    // Attached while disabled, so nothing is processed yet. Channel and priority have to be kept,
    // because SetEnabled gets neither and must still start on the right channel at -3.
    plugin->Attach(stream.Get(), -3);
    EXPECT_FALSE(plugin->IsProcessing());
    EXPECT_EQ(plugin->GetAttachedChannel(), stream.Get());
    plugin->SetEnabled(true);
    EXPECT_TRUE(plugin->IsProcessing());
    EXPECT_EQ(plugin->GetAttachedPriority(), -3);
    // The level objects exist while the plug-in processes and are gone after Detach.
    EXPECT_TRUE(plugin->GetLevelBefore());
    plugin->Detach();
    EXPECT_FALSE(plugin->IsProcessing());
    EXPECT_FALSE(plugin->GetLevelBefore());
    EXPECT_FALSE(plugin->GetLevelAfter());
}

TEST_F(DSPPluginsTest, ParametersAreStoredTypedAndAppliedOncePerUpdate)
{
    const TRef<TEchoDelayDSPPlugin> plugin = New<TEchoDelayDSPPlugin>();
    const TRef<IConfigValues> config = plugin->GetConfig();
    const QStringList lines = config->AsStrings()->GetText().split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("Stereo=off"))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Delay=2"))) << lines.join(u'|').toStdString();

    const TRef<IConfigValues> partial = plugin->GetConfig();
    // Without the key the delay stays at 2.0, while the feedback written below is taken over.
    partial->DeleteKey(QStringLiteral("Delay"));
    partial->WriteFloat(QStringLiteral("Feedback"), 0.25);
    plugin->SetConfig(partial.Get());
    EXPECT_EQ(plugin->GetAllParameters(), (TDSPParameterValues{0.0, 1.0, 0.25, 2.0, false}));

    // Five parameters, so 4 is the last valid index.
    EXPECT_THROW(plugin->SetParameter(5, 1.0), EArgumentOutOfRangeException);
    // Two values for five parameters: those given are applied before the missing third one raises,
    // which is why parameter 1 reads 0.5 afterwards and not 1.0.
    EXPECT_THROW(plugin->SetAllParameters({0.5, 0.5}), EArgumentOutOfRangeException);
    EXPECT_EQ(plugin->GetParameter(1).toDouble(), 0.5);
}

TEST_F(DSPPluginsTest, ChainAttachesAtStepsOfThreeAndReordersWithoutAGap)
{
    TAlNoSoundOptions options;
    // Without a thread of its own the sink renders when the test pulls, by the test's clock, so
    // the amount of audio does not depend on the machine.
    options.OwnThread = false;
    static std::atomic<uint64_t> clock{0};
    // The clock is static because the callback captures nothing. It keeps its value when the test
    // is repeated in one process, hence the reset.
    clock = 0;
    options.Clock = [](void*) -> uint64_t { return clock.load(); };
    const TBassStreamOwner mixer(AlNoSoundCreate(options));
    ASSERT_NE(mixer.Get(), 0u);
    const TBassHandle source = AlStreamCreate(AlGetSampleRate(), 2, kAlStreamDecode, &ConstantProc, nullptr);
    ASSERT_TRUE(AlMixerAddChannel(mixer.Get(), source, 0));
    const TBassHandle tap = AlChannelSetTap(mixer.Get(), 1 << 20);

    const TRef<TBassStreamDSPPluginList> chain = MakeInstanceObject<TBassStreamDSPPluginList>(&fInstance, false);
    QList<TRef<TAmplificationDSPPlugin>> plugins;
    // The gains add up to -9 dB in whatever order they run, so a right output is 0.5 * 10^(-9/20)
    // = 0.177 before and after the move.
    for (const double db : {-6.0, 0.0, -3.0}) {
        plugins.append(New<TAmplificationDSPPlugin>());
        plugins.last()->SetParameter(0, db);
        chain->Add(plugins.last().Get());
    }
    chain->Attach(mixer.Get());
    // Priorities fall by 3 per position: 0, -3, -6. The plug-in with the higher number runs first.
    EXPECT_EQ(plugins[0]->GetAttachedPriority(), 0);
    EXPECT_EQ(plugins[1]->GetAttachedPriority(), -3);
    EXPECT_EQ(plugins[2]->GetAttachedPriority(), -6);

    const float expected = 0.5f * std::pow(10.0f, -9.0f / 20.0f);
    std::vector<float> heard;
    const auto pull = [&] {
        clock += 100;
        ASSERT_GT(AlNoSoundPull(mixer.Get()), 0);
        std::vector<float> block(48000);
        // The tap reports bytes; a quarter of that is the number of floats to keep.
        const qint64 read = AlTapRead(tap, block.data(), uint32_t(block.size() * 4), 1000);
        heard.insert(heard.end(), block.begin(), block.begin() + read / 4);
    };
    pull();
    // The last plug-in goes to the front, so the order -6, 0, -3 dB becomes -3, -6, 0 dB, and the
    // priorities are given out anew from 0 down.
    chain->Move(2, 0);
    EXPECT_EQ(plugins[2]->GetAttachedPriority(), 0);
    EXPECT_EQ(plugins[0]->GetAttachedPriority(), -3);
    EXPECT_EQ(plugins[1]->GetAttachedPriority(), -6);
    for (const auto& plugin : plugins)
        EXPECT_TRUE(plugin->IsProcessing());
    pull();
    ASSERT_FALSE(heard.empty());
    // Checks the samples from before and after the move one by one. A plug-in missing for a moment
    // would show: without the -6 dB one the value would rise to 0.354.
    for (size_t k = 0; k < heard.size(); ++k)
        ASSERT_NEAR(heard[k], expected, 1e-4) << "sample " << k;

    // Attaching the same channel again changes nothing; Detach stops all.
    chain->Attach(mixer.Get());
    chain->Detach();
    for (const auto& plugin : plugins)
        EXPECT_FALSE(plugin->IsProcessing());
    AlChannelRemoveTap(mixer.Get(), tap);
}

TEST_F(DSPPluginsTest, AmplificationOfMinus6DBMeasuredBySox)
{
    const QString input = Sox(QStringLiteral("sine.wav"), {QStringLiteral("synth"), QStringLiteral("2"),
                                                          QStringLiteral("sine"), QStringLiteral("1000"),
                                                          QStringLiteral("vol"), QStringLiteral("-3dB")},
                              cRate);
    const TRef<TAmplificationDSPPlugin> plugin = New<TAmplificationDSPPlugin>();
    plugin->SetParameter(0, -6.0);
    const QString output = Save(Process({TRef<IDSPPlugin>(plugin)}, input), QStringLiteral("out.wav"));
    // The levels of input and output are compared, so the result does not depend on the exact
    // level sox gave the tone.
    const double before = SoxStatDB(input, QStringLiteral("RMS     amplitude"));
    EXPECT_NEAR(SoxStatDB(output, QStringLiteral("RMS     amplitude")) - before, -6.0, 0.01);
}

TEST_F(DSPPluginsTest, AdvancedCompressorTakesMinus5DBFSToMinus11Point67)
{
    const QString input = Sox(QStringLiteral("sine.wav"), {QStringLiteral("synth"), QStringLiteral("3"),
                                                          QStringLiteral("sine"), QStringLiteral("1000"),
                                                          QStringLiteral("vol"), QStringLiteral("-5dB")},
                              cRate);
    const QString output = Save(Process({TRef<IDSPPlugin>(New<TAdvancedCompressorDSPPlugin>())}, input),
                                QStringLiteral("out.wav"));
    // The first second is cut away, since the compressor's attack lets louder samples through
    // there. After that -5 dB comes out at -15 + 10 / 3 = -11.67 dB.
    EXPECT_NEAR(SoxStatDB(output, QStringLiteral("Maximum amplitude"), {QStringLiteral("trim"), QStringLiteral("1")}),
                -11.67, 0.3);
}

TEST_F(DSPPluginsTest, DownmixesMapChannelPairs)
{
    struct TRow
    {
        const char* Name;
        TRef<TBaseDownmixDSPPlugin> Plugin;
        int Channels;
        std::vector<float> Expected; // of one frame of inputs 1, 2, 4, 8 ...
    };
    // Channels are treated in pairs: with six, "left only" copies 1, 4 and 16 over their right
    // neighbours. Mono is the average, (1 + 2) / 2 = 1.5, and the custom matrix starts as the
    // identity.
    const TRow rows[] = {
        {"left only", New<TLeftChannelOnlyDSPPlugin>(), 2, {1, 1}},
        {"right only", New<TRightChannelOnlyDSPPlugin>(), 2, {2, 2}},
        {"stereo to mono", New<TStereoToMonoDSPPlugin>(), 2, {1.5f, 1.5f}},
        {"custom (identity)", New<TCustomDownmixDSPPlugin>(), 2, {1, 2}},
        {"left only, six channels", New<TLeftChannelOnlyDSPPlugin>(), 6, {1, 1, 4, 4, 16, 16}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<float> frames;
        // Channel c carries 2^c / 64. Powers of two are exact in a float and tell apart which
        // inputs went into an output, and even the sixth channel stays below full scale at 0.5.
        for (int f = 0; f < 100; ++f) {
            for (int c = 0; c < row.Channels; ++c)
                frames.push_back(float(1 << c) / 64.0f);
        }
        WriteFloatWav(Path(QStringLiteral("in.wav")), cRate, row.Channels, frames);
        const std::vector<float> output =
            Samples(Process({TRef<IDSPPlugin>(row.Plugin)}, Path(QStringLiteral("in.wav"))));
        ASSERT_EQ(output.size(), frames.size());
        for (int c = 0; c < row.Channels; ++c)
            EXPECT_FLOAT_EQ(output[output.size() - size_t(row.Channels) + size_t(c)] * 64.0f, row.Expected[size_t(c)])
                << "channel " << c + 1;
    }
}

TEST_F(DSPPluginsTest, CustomDownmixStoresItsMasksAsChannelKeys)
{
    const TRef<TCustomDownmixDSPPlugin> plugin = New<TCustomDownmixDSPPlugin>();
    TRef<IConfigValues> config = plugin->GetConfig();
    EXPECT_EQ(config->ReadInteger(QStringLiteral("Channel1"), 0), 1);
    // The mask of an output has bit n - 1 set for input n, so the identity stores 4 for channel 3
    // and 2^29 = 536870912 for channel 30.
    EXPECT_EQ(config->ReadInteger(QStringLiteral("Channel3"), 0), 4);
    EXPECT_EQ(config->ReadInteger(QStringLiteral("Channel30"), 0), 536870912);

    TDownmixMatrix matrix = IdentityDownmixMatrix();
    // The first index is the output, the second the input. Outputs 1 and 2 now take both inputs,
    // and 1 + 2 gives the mask 3 expected for each.
    matrix[0][1] = true;
    matrix[1][0] = true;
    matrix[5] = {};
    plugin->SetMatrix(matrix);
    EXPECT_EQ(plugin->GetMatrix(), matrix);
    config = plugin->GetConfig();
    EXPECT_EQ(config->ReadInteger(QStringLiteral("Channel1"), 0), 3);
    EXPECT_EQ(config->ReadInteger(QStringLiteral("Channel2"), 0), 3);
    // The default of -1 tells a stored 0, an output without inputs, from a missing key.
    EXPECT_EQ(config->ReadInteger(QStringLiteral("Channel6"), -1), 0);

    // A section with only some keys changes only those outputs.
    const TRef<TCustomDownmixDSPPlugin> loaded = New<TCustomDownmixDSPPlugin>();
    const TRef<IConfigValues> partial = loaded->GetConfig();
    for (int n = 1; n <= 30; ++n)
        partial->DeleteKey(QStringLiteral("Channel%1").arg(n));
    // Mask 1 lets output 2 take the first input instead of its own; the other 29 outputs have no
    // key and must stay on the identity.
    partial->WriteInteger(QStringLiteral("Channel2"), 1);
    loaded->SetConfig(partial.Get());
    TDownmixMatrix expected = IdentityDownmixMatrix();
    expected[1] = {};
    expected[1][0] = true;
    EXPECT_EQ(loaded->GetMatrix(), expected);
}

TEST_F(DSPPluginsTest, EchoPluginRepeatsAnImpulse)
{
    std::vector<float> impulse(size_t(cRate) / 2, 0.0f);
    impulse[0] = 1.0f;
    WriteFloatWav(Path(QStringLiteral("impulse.wav")), cRate, 1, impulse);
    const TRef<TEchoDelayDSPPlugin> plugin = New<TEchoDelayDSPPlugin>();
    // In the order of the parameters: none of the input straight through, the echo at full level,
    // feedback 0.5, delay 0.1 s, stereo off. At 48000 Hz the echoes fall on multiples of 4800
    // samples.
    plugin->SetAllParameters({0.0, 1.0, 0.5, 0.1, false});
    const std::vector<float> output = Samples(Process({TRef<IDSPPlugin>(plugin)}, Path(QStringLiteral("impulse.wav"))));
    // The output is as long as the input; echoes that would come after its end are cut off.
    ASSERT_EQ(output.size(), impulse.size());
    EXPECT_FLOAT_EQ(output[0], 0.0f);
    EXPECT_FLOAT_EQ(output[4800], 1.0f);
    EXPECT_FLOAT_EQ(output[9600], 0.5f);
    EXPECT_FLOAT_EQ(output[14400], 0.25f);
}

TEST_F(DSPPluginsTest, FileChainSplitsIntoPassesAtPreprocessingPlugins)
{
    const QString input = Sox(QStringLiteral("sine.wav"), {QStringLiteral("synth"), QStringLiteral("1"),
                                                          QStringLiteral("sine"), QStringLiteral("440"),
                                                          QStringLiteral("vol"), QStringLiteral("-12dB")},
                              cRate);
    // Each call makes a new plug-in, so the rows and the checks after them share no state.
    const auto amp = [&] {
        const TRef<TAmplificationDSPPlugin> plugin = New<TAmplificationDSPPlugin>();
        plugin->SetParameter(0, 6.0);
        return TRef<IDSPPlugin>(plugin);
    };
    const auto peak = [&] { return TRef<IDSPPlugin>(New<TNormalizePeakDSPPlugin>()); };
    const auto comp = [&] { return TRef<IDSPPlugin>(New<TCompressorDSPPlugin>()); };
    const auto disabled = [&] {
        const TRef<IDSPPlugin> plugin = peak();
        plugin->SetEnabled(false);
        return plugin;
    };
    struct TRow
    {
        const char* Name;
        QList<TRef<IDSPPlugin>> Plugins;
        QList<qint64> Counts;
        int SubIndicators;
    };
    // A normaliser must measure audio that the plug-ins before it have processed. That makes 3
    // stages with one in the middle: render the amplification, measure, render the rest. Two in a
    // row need 4, to measure and render twice. A disabled one counts as absent and leaves a single
    // pass.
    const TRow rows[] = {
        {"amplification, compressor", {amp(), comp()}, {}, 0},
        {"amplification, normaliser, compressor", {amp(), peak(), comp()}, {3}, 3},
        {"normaliser, normaliser", {peak(), peak()}, {4}, 4},
        {"disabled normaliser in between", {amp(), disabled(), comp()}, {}, 0},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<TRecordingProgress> progress = MakeRef<TRecordingProgress>();
        const TRef<IFileData> output = Process(row.Plugins, input, progress.Get());
        EXPECT_EQ(progress->fCounts, row.Counts);
        EXPECT_EQ(progress->fSubIndicators, row.SubIndicators);
        // A single pass reports one plain percentage instead of stages.
        if (row.Counts.isEmpty()) {
            EXPECT_EQ(progress->fSimpleModes, QList<TProgressRateMode>{rmPercent});
            EXPECT_GT(progress->fLastPosition, 0);
        }
        EXPECT_GT(output->GetSize(), TBaseVirtualWAVFile::cHeaderSize);
    }
    // The normaliser's pre-pass sees the amplified audio: the result peaks at 0 dBFS.
    const QString normalised = Save(Process({amp(), peak()}, input), QStringLiteral("norm.wav"));
    // The input at -12 dB plus 6 dB makes -6 dB, so the normaliser adds the last 6 dB. Measured on
    // the untouched input it would add 12 dB and end up 6 dB too loud.
    EXPECT_NEAR(SoxStatDB(normalised, QStringLiteral("Maximum amplitude")), 0.0, 0.01);

    // No enabled plug-in: the very file comes back, no progress starts.
    const TRef<IFileData> file = FileData(input);
    const TRef<TRecordingProgress> progress = MakeRef<TRecordingProgress>();
    EXPECT_EQ(FileChain({disabled()})->ProcessFile(file.Get(), progress.Get()).Get(), file.Get());
    EXPECT_TRUE(progress->fCounts.isEmpty() && progress->fSimpleModes.isEmpty());
}

TEST_F(DSPPluginsTest, FileChainsTakeNoLiveOnlyPlugins)
{
    TRef<IInterface> object;
    EXPECT_TRUE(fFactory->TryCreateObjectByClassID(IStreamDSPPlugin::InterfaceID(), QStringLiteral("DynamicAmplification"), object));
    // The class is known to the factory, but not under this interface; the query then answers
    // false and does not throw.
    EXPECT_FALSE(fFactory->TryCreateObjectByClassID(IFileDSPPlugin::InterfaceID(), QStringLiteral("DynamicAmplification"), object));
    EXPECT_FALSE(fFactory->TryCreateObjectByClassID(IStreamDSPPlugin::InterfaceID(), QStringLiteral("NormalizePeak"), object));
    // Made directly, without the factory, the plug-in is still refused when the chain takes it in.
    EXPECT_THROW(FileChain({TRef<IDSPPlugin>(New<TDynamicAmplificationDSPPlugin>())}), EIntfCastError);
}

// The chain kinds a class is made for decide what a query finds, not the
// base every plug-in shares.
TEST_F(DSPPluginsTest, PluginsAnswerOnlyForTheChainsTheyAreMadeFor)
{
    const struct
    {
        const char* Name;
        TRef<IDSPPlugin> Plugin;
        bool Stream;
        bool File;
    } rows[] = {
        {"amplification", TRef<IDSPPlugin>(New<TAmplificationDSPPlugin>()), true, true},
        {"dynamic amplification", TRef<IDSPPlugin>(New<TDynamicAmplificationDSPPlugin>()), true, false},
        {"compressor", TRef<IDSPPlugin>(New<TCompressorDSPPlugin>()), true, true},
        {"advanced compressor", TRef<IDSPPlugin>(New<TAdvancedCompressorDSPPlugin>()), true, true},
        {"echo", TRef<IDSPPlugin>(New<TEchoDelayDSPPlugin>()), true, true},
        {"left only", TRef<IDSPPlugin>(New<TLeftChannelOnlyDSPPlugin>()), true, true},
        {"right only", TRef<IDSPPlugin>(New<TRightChannelOnlyDSPPlugin>()), true, true},
        {"stereo to mono", TRef<IDSPPlugin>(New<TStereoToMonoDSPPlugin>()), true, true},
        {"custom downmix", TRef<IDSPPlugin>(New<TCustomDownmixDSPPlugin>()), true, true},
        {"peak", TRef<IDSPPlugin>(New<TNormalizePeakDSPPlugin>()), false, true},
        {"true peak", TRef<IDSPPlugin>(New<TNormalizeTruePeakDSPPlugin>()), false, true},
        {"loudness", TRef<IDSPPlugin>(New<TNormalizeLoudnessDSPPlugin>()), false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(Supports<IStreamDSPPlugin>(row.Plugin.Get()), row.Stream);
        EXPECT_EQ(Supports<IFileDSPPlugin>(row.Plugin.Get()), row.File);
        // The capability set must say the same as the interface query, so the two have to change
        // together when a class is opened to another kind of chain.
        EXPECT_EQ(row.Plugin->GetCapabilities().Contains(pcHandleStream), row.Stream);
        EXPECT_EQ(row.Plugin->GetCapabilities().Contains(pcHandleFile), row.File);
    }
}

TEST_F(DSPPluginsTest, NormalisedFilesMeetTheirTargets)
{
    const QString input = Sox(QStringLiteral("noise.wav"), {QStringLiteral("synth"), QStringLiteral("5"),
                                                           QStringLiteral("pinknoise"), QStringLiteral("vol"),
                                                           QStringLiteral("-24dB")},
                              cRate);
    {
        SCOPED_TRACE("peak");
        // The target is set to -1 dB, away from the default of 0, to show that the parameter is
        // used.
        const TRef<TNormalizePeakDSPPlugin> plugin = New<TNormalizePeakDSPPlugin>();
        plugin->SetParameter(0, -1.0);
        const QString output = Save(Process({TRef<IDSPPlugin>(plugin)}, input), QStringLiteral("peak.wav"));
        EXPECT_NEAR(FFmpegValue(output, QStringLiteral("astats"), QStringLiteral("Peak level dB")), -1.0, 0.1);
    }
    {
        SCOPED_TRACE("true peak");
        // A tone, whose true peak every oversampler finds alike (on noise
        // ffmpeg's and libebur128's readings differ by tenths of a dB).
        const QString tone = Sox(QStringLiteral("tone.wav"), {QStringLiteral("synth"), QStringLiteral("3"),
                                                             QStringLiteral("sine"), QStringLiteral("997"),
                                                             QStringLiteral("vol"), QStringLiteral("-9dB")},
                                 cRate);
        const QString output =
            Save(Process({TRef<IDSPPlugin>(New<TNormalizeTruePeakDSPPlugin>())}, tone), QStringLiteral("tp.wav"));
        const double truePeak = FFmpegValue(output, QStringLiteral("ebur128=peak=true"), QStringLiteral("Peak"));
        EXPECT_NEAR(truePeak, -1.0, 0.1);
        // The tolerance is narrower upwards: a true peak may fall a little short of -1 dB, but
        // should hardly go beyond it.
        EXPECT_LE(truePeak, -1.0 + 0.05);
    }
    {
        SCOPED_TRACE("loudness");
        const QString output =
            Save(Process({TRef<IDSPPlugin>(New<TNormalizeLoudnessDSPPlugin>())}, input), QStringLiteral("lufs.wav"));
        EXPECT_NEAR(FFmpegValue(output, QStringLiteral("ebur128=peak=true"), QStringLiteral("I")), -23.0, 0.1);
        // Raising noise to -23 LUFS also raises its peaks, which must still stay at -1 dB within
        // the tolerance.
        EXPECT_LE(FFmpegValue(output, QStringLiteral("ebur128=peak=true"), QStringLiteral("Peak")), -1.0 + 0.1);
    }
}

TEST_F(DSPPluginsTest, UnmeasuredLevelsGiveNoGainAndAWarning)
{
    const QString input = Sox(QStringLiteral("silence.wav"), {QStringLiteral("trim"), QStringLiteral("0"),
                                                             QStringLiteral("2")},
                              cRate);
    const TRef<TNormalizeLoudnessDSPPlugin> plugin = New<TNormalizeLoudnessDSPPlugin>();
    const std::vector<float> output = Samples(FileChain({TRef<IDSPPlugin>(plugin)})->ProcessFile(
        FileData(input).Get(), nullptr));
    EXPECT_FALSE(output.empty());
    // Silence times a finite gain stays 0, but an infinite gain would give NaN, and NaN does not
    // compare equal to 0.
    EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](float iSample) { return iSample == 0.0f; }));
    bool warned = false;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        warned |= entry.Category == lcWarning && entry.Message.contains(QStringLiteral("could not be measured"));
    EXPECT_TRUE(warned);

    // The gain from stored measurements, the clone the chain made aside.
    const TRef<TNormalizeLoudnessDSPPlugin> fresh = New<TNormalizeLoudnessDSPPlugin>();
    EXPECT_DOUBLE_EQ(fresh->GetGain(), -23.0); // levels 0 before any pre-pass
    // A target of 0 dB less a stored level of 0 leaves no gain.
    EXPECT_DOUBLE_EQ(New<TNormalizePeakDSPPlugin>()->GetGain(), 0.0);
}

TEST_F(DSPPluginsTest, LongOutputSpillsToATemporaryFileWithTheSameSamples)
{
    // Up to 10 bytes are kept in memory: the first 6 fit, the next 6 make 12 and move the data to
    // a file.
    const TRef<TSpillFileData> data = MakeRef<TSpillFileData>(10);
    EXPECT_EQ(data->Append("abcdef", 6), 6);
    EXPECT_FALSE(data->IsSpilled());
    EXPECT_EQ(data->Append("ghijkl", 6), 6);
    EXPECT_TRUE(data->IsSpilled());
    char buffer[12] = {};
    // Starts inside the first part and runs into the second, so bytes from before and after the
    // move must join up. Of the 12 asked for, 8 are left from position 4.
    EXPECT_EQ(data->Read(4, buffer, 12), 8);
    EXPECT_EQ(QByteArray(buffer, 8), QByteArray("efghijkl"));

    const QString input = Sox(QStringLiteral("sine.wav"), {QStringLiteral("synth"), QStringLiteral("2"),
                                                          QStringLiteral("sine"), QStringLiteral("440")},
                              cRate);
    const TRef<TBassFileDSPPluginList> inMemory = FileChain({TRef<IDSPPlugin>(New<TEchoDelayDSPPlugin>())});
    const TRef<TBassFileDSPPluginList> spilled = FileChain({TRef<IDSPPlugin>(New<TEchoDelayDSPPlugin>())});
    // Two seconds of float samples take at least 48000 * 2 * 4 = 384000 bytes, well over this
    // limit, so the second chain does spill.
    spilled->SetSpillSize(100000);
    const TRef<IFileData> file = FileData(input);
    EXPECT_EQ(Samples(spilled->ProcessFile(file.Get(), nullptr)), Samples(inMemory->ProcessFile(file.Get(), nullptr)));
}

TEST_F(DSPPluginsTest, PlaybackDeviceRunsTheChainOfItsConfiguration)
{
    const TRef<IConfiguration> config = MakeRef<TIniFileConfiguration>(fDir.path());
    // One section per plug-in, numbered from 0. Type names the class to create, and the other keys
    // are the settings of that plug-in.
    config->WriteString(QStringLiteral("bass"), QStringLiteral("Playback_NOAUDIO_DSPPlugin0"), QStringLiteral("Type"),
                        QStringLiteral("Amplification"));
    config->WriteFloat(QStringLiteral("bass"), QStringLiteral("Playback_NOAUDIO_DSPPlugin0"), QStringLiteral("Volume"),
                       -6.0);
    config->WriteString(QStringLiteral("bass"), QStringLiteral("Playback_NOAUDIO_DSPPlugin1"), QStringLiteral("Type"),
                        QStringLiteral("NormalizePeak"));
    // Configuration, sample rate and module list are in place before the module is created and
    // initialised, so that it finds them when it sets up its devices.
    fInstance.SetConfig(config.Get());
    fInstance.SetSystemSampleRate(int(AlGetSampleRate()));
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    fInstance.SetModules(modules.Get());
    const TRef<TBassAudioModule> module = MakeInstanceObject<TBassAudioModule>(&fInstance);
    modules->Add(module.Get());
    module->Initialize();
    {
        // The inner block drops the references to device, chain and plug-in before the module is
        // finalised.
        const TRef<TBassPlaybackDevice> device = QueryForced<TBassPlaybackDevice>(module->GetNoPlaybackDevice().Get());
        const TBassHandle mixer = device->AcquirePlaybackDevice();
        // The file-only normaliser cannot join a live chain: it is logged and left out.
        const TRef<IStreamDSPPluginList> chain = device->GetDSPPlugins();
        ASSERT_EQ(chain->GetCount(), 1);
        const TRef<TAmplificationDSPPlugin> plugin = QueryForced<TAmplificationDSPPlugin>(chain->GetItem(0).Get());
        EXPECT_TRUE(plugin->IsProcessing());
        EXPECT_EQ(plugin->GetAttachedChannel(), mixer);
        EXPECT_EQ(plugin->GetCaption(), QStringLiteral("Amplification - -6.00 dB"));
        device->ReleasePlaybackDevice();
        // Releasing the device must stop the plug-in even though the test still holds a reference
        // to it.
        EXPECT_FALSE(plugin->IsProcessing());
    }
    module->Finalize();
    fInstance.SetConfig(nullptr);
}

TEST_F(DSPPluginsTest, ParameterFormEditsTypedValuesLiveAndCancelRestoresEverything)
{
    const TRef<TEchoDelayDSPPlugin> plugin = New<TEchoDelayDSPPlugin>();
    TBaseParameterizedDSPPluginConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(plugin.Get());
    ASSERT_EQ(form.ParameterControls().size(), 5);
    // The controls follow the order of the parameters: 3 is the delay, 4 the stereo switch. These
    // references are used up to the next Load; after it the controls are fetched anew.
    const TParameterControlSet& delay = form.ParameterControls()[3];
    const TParameterControlSet& stereo = form.ParameterControls()[4];
    // A switch gets a check box and no slider.
    ASSERT_TRUE(delay.TrackBar && delay.EditBox && stereo.CheckBox && !stereo.TrackBar);
    EXPECT_EQ(delay.EditBox->text(), QStringLiteral("2.000"));
    EXPECT_EQ(delay.UnitLabel->text(), QString()) << "a linear value has no unit";
    EXPECT_EQ(stereo.CheckBox->text(), QStringLiteral("enabled"));
    // Both decimal separators; text that is no number keeps the value; the bounds hold.
    const struct
    {
        const char* Text;
        double Value;
    } typed[] = {{"1,5", 1.5}, {"1.5", 1.5}, {"abc", 1.5}, {"0.25", 0.25}, {"99", 60.0}, {"0.25", 0.25}};
    for (const auto& row : typed) {
        SCOPED_TRACE(row.Text);
        delay.EditBox->setText(QString::fromLatin1(row.Text));
        // Setting the text from code does not count as finishing an edit, so the commit is called
        // by hand.
        form.EditCommitted(3);
        EXPECT_DOUBLE_EQ(plugin->GetParameter(3).toDouble(), row.Value) << "live, before any OK";
    }
    stereo.CheckBox->setChecked(true);
    EXPECT_TRUE(plugin->GetParameter(4).toBool());
    form.ChannelsEdit()->setText(QStringLiteral("2"));
    form.Save(plugin.Get());
    EXPECT_EQ(plugin->GetAllParameters(), (TDSPParameterValues{0.0, 1.0, 0.0, 0.25, true}));
    EXPECT_EQ(plugin->GetConfig()->ReadString(QStringLiteral("Channels"), QString()), QStringLiteral("2"));

    // Loading again makes the saved values the ones that Cancel returns to.
    form.Load(plugin.Get());
    form.EnabledBox()->setChecked(false);
    EXPECT_FALSE(plugin->GetEnabled());
    // The slider runs from 0 to 1000, and its end is the upper bound of the parameter, here 2.0.
    form.ParameterControls()[0].TrackBar->setValue(1000);
    EXPECT_DOUBLE_EQ(plugin->GetParameter(0).toDouble(), 2.0);
    form.ParameterControls()[4].CheckBox->setChecked(false);
    // Takes back three changes made live since Load: the enabled state, the slider's value and the
    // check box.
    form.Cancel();
    EXPECT_TRUE(plugin->GetEnabled());
    EXPECT_EQ(plugin->GetAllParameters(), (TDSPParameterValues{0.0, 1.0, 0.0, 0.25, true})) << "every value back";

    form.Load(plugin.Get());
    // Writes to the plug-in at once, without Save: the delay returns to 2.0 and stereo to off.
    form.LoadDefaults();
    EXPECT_EQ(plugin->GetAllParameters(), (TDSPParameterValues{0.0, 1.0, 0.0, 2.0, false}));
    EXPECT_EQ(form.ParameterControls()[3].EditBox->text(), QStringLiteral("2.000"));

    const TRef<TNormalizeLoudnessDSPPlugin> loudness = New<TNormalizeLoudnessDSPPlugin>();
    // The same form now takes another kind of plug-in, so its controls must follow the new
    // parameter list.
    form.Load(loudness.Get());
    EXPECT_EQ(form.ParameterControls()[0].UnitLabel->text(), QStringLiteral("LUFS"));
}

TEST_F(DSPPluginsTest, AGainMovedInTheDialogShowsInTheLevelsOfTheRenderedFile)
{
    const TBassStreamOwner stream(AlStreamCreate(cRate, 2, kAlStreamDecode, &ConstantProc, nullptr));
    const TRef<TAmplificationDSPPlugin> plugin = New<TAmplificationDSPPlugin>();
    plugin->SetActive(true);
    plugin->Attach(stream.Get(), 0);
    TBaseParameterizedDSPPluginConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(plugin.Get());
    const QString wav = Path(QStringLiteral("rendered.wav"));
    const TAlHandle sink = AlFileSinkCreate(stream.Get(), wav.toStdString());
    ASSERT_NE(sink, 0u);
    // The file gets three parts of one second: at the default 0 dB, at -20 dB and again at 0 dB
    // after Cancel.
    ASSERT_EQ(AlFileSinkRender(sink, cRate), cRate);
    form.ParameterControls()[0].EditBox->setText(QStringLiteral("-20"));
    form.EditCommitted(0);
    ASSERT_EQ(AlFileSinkRender(sink, cRate), cRate);
    // Cancel puts the gain back for what follows.
    form.Cancel();
    ASSERT_EQ(AlFileSinkRender(sink, cRate), cRate);
    // The file has to be closed before ffmpeg reads it.
    ASSERT_TRUE(AlFileSinkClose(sink));
    plugin->Detach();
    const auto level = [&](double iFrom) {
        const TToolResult result =
            RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-ss"), QString::number(iFrom),
                                               QStringLiteral("-t"), QStringLiteral("0.5"), QStringLiteral("-i"), wav,
                                               QStringLiteral("-af"), QStringLiteral("astats=measure_overall=RMS_level"),
                                               QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
        const QString errors = QString::fromUtf8(result.Errors);
        // astats prints a figure per channel and then the overall one, so the last one is taken.
        // The label is 13 characters long, which the offset below skips.
        const qsizetype at = errors.lastIndexOf(QStringLiteral("RMS level dB:"));
        EXPECT_GE(at, 0) << errors.toStdString();
        return errors.mid(at + 13).section(u'\n', 0, 0).trimmed().toDouble();
    };
    // Half a second from the inside of each part, such as 0.4 to 0.9 s, keeps clear of the gain
    // changes at 1 and 2 s.
    const double before = level(0.4);
    const double moved = level(1.4);
    const double restored = level(2.4);
    EXPECT_NEAR(before - moved, 20.0, 0.5);
    EXPECT_NEAR(restored, before, 0.5);
}

TEST(DSPParameterSliderTest, PositionsAndValuesOfEachScale)
{
    const TDSPParameter linear{QStringLiteral("L"), QStringLiteral("L"), ptLinear, -2.0, 2.0, 0.0};
    const TDSPParameter fixed{QStringLiteral("F"), QStringLiteral("F"), ptLinear, 1.0, 1.0, 1.0};
    // Its range ends at 6 dB, yet the position follows the common volume curve, whose end is +12
    // dB; the expected position of 0 dB is therefore computed with that curve.
    const TDSPParameter level{QStringLiteral("D"), QStringLiteral("D"), ptDB, -60.0, 6.0, 0.0};
    const TDSPParameter loudness{QStringLiteral("U"), QStringLiteral("U"), ptLUFS, -60.0, 0.0, -23.0};
    using F = TBaseParameterizedDSPPluginConfigForm;
    // Linear values spread evenly over 0 to 1000: 0 in -2 to 2 lies at 500. A value of 9 is held
    // at the end, and equal bounds give 0 instead of a division by zero.
    const struct
    {
        const char* Name;
        const TDSPParameter& Parameter;
        double Value;
        int Position;
    } positions[] = {{"linear low", linear, -2.0, 0},      {"linear middle", linear, 0.0, 500},
                     {"linear high", linear, 2.0, 1000},    {"linear beyond", linear, 9.0, 1000},
                     {"equal bounds", fixed, 1.0, 0},        {"0 dB", level, 0.0, int(std::lround(DBToVolumeSliderPosition(0.0f, 12.0f) * 1000))},
                     {"LUFS top", loudness, 0.0, 1000}};
    for (const auto& row : positions) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(F::SliderPosition(row.Parameter, row.Value), row.Position);
    }
    // Three quarters of the way from -2 to 2: -2 + 0.75 * 4 = 1.
    EXPECT_DOUBLE_EQ(F::SliderValue(linear, 750), 1.0);
    EXPECT_DOUBLE_EQ(F::SliderValue(fixed, 600), 1.0) << "nothing to slide over";
    // The slider's end is +12 dB, then the parameter's own maximum.
    EXPECT_FLOAT_EQ(VolumeSliderPositionToDB(1.0f, 12.0f), 12.0f);
    EXPECT_DOUBLE_EQ(F::SliderValue(level, 1000), 6.0);
    // At the bottom of the curve the parameter's own minimum applies.
    EXPECT_DOUBLE_EQ(F::SliderValue(level, 0), -60.0);
}

TEST_F(DSPPluginsTest, APluginThatYieldsInvalidSamplesIsBypassedAndLoggedOnce)
{
    const TBassStreamOwner stream(AlStreamCreate(cRate, 2, kAlStreamDecode, &ConstantProc, nullptr));
    const TRef<TAmplificationDSPPlugin> plugin = New<TAmplificationDSPPlugin>();
    plugin->SetActive(true);
    plugin->Attach(stream.Get(), 0);
    // A NaN volume makes the effect's output NaN. The worker then passes on its input, so the
    // stream keeps its 0.5.
    plugin->SetParameter(0, std::nan(""));
    std::vector<float> block(882);
    // Three blocks of 441 frames with the same fault, to show that it is logged once and not for
    // every block.
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(AlChannelGetData(stream.Get(), block.data(), uint32_t(block.size() * 4)), qint64(block.size() * 4));
        EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](float iSample) { return iSample == 0.5f; }));
    }
    // The entry may come later than the pull that caused it, so the test waits before it detaches
    // and counts.
    ASSERT_TRUE(fInstance.SystemLog().WaitForEntries(1));
    plugin->Detach();
    const QList<TFakeLogEntry> entries = fInstance.SystemLog().Entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].Category, lcError);
    EXPECT_TRUE(entries[0].Message.contains(QStringLiteral("invalid samples"))) << entries[0].Message.toStdString();
}
