#include "modules/BassAudio/DSP/StereoToolDSPPlugin.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "modules/BassAudio/BassHandle.h"
#include "modules/BassAudio/EngineTestSupport.h"
#include "modules/ExternalDSP/StereoToolDSPPluginConfigForm.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t cFrames = 1024;

uint32_t ConstantProc(TAlHandle, float* oBuffer, uint32_t iFrames, void*)
{
    std::fill(oBuffer, oBuffer + size_t(iFrames) * 2, 0.5f);
    return iFrames;
}

// The fake library's own calls, through the copy the plug-in loaded.
struct TFakeLibrary
{
    TFakeLibrary()
    {
        // Loaded the way plug-ins load it (the default names).
        LoadStereoToolLibrary(nullptr);
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/generic_stereo_tool.so");
        Module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (Module) {
            Journal = reinterpret_cast<const char* (*)()>(dlsym(Module, "fakeStereoTool_Journal"));
            Reset = reinterpret_cast<void (*)(int, int)>(dlsym(Module, "fakeStereoTool_Reset"));
        }
    }
    ~TFakeLibrary()
    {
        if (Module)
            dlclose(Module);
    }
    QStringList Calls() const { return QString::fromUtf8(Journal()).split(u'\n', Qt::SkipEmptyParts); }

    void* Module = nullptr;
    const char* (*Journal)() = nullptr;
    void (*Reset)(int, int) = nullptr;
};

class StereoToolDSPPluginTest : public EngineTestBase
{
protected:
    void SetUp() override
    {
        RegisterBassAudioEnumerationTables();
        EngineTestBase::SetUp();
        ASSERT_TRUE(fDir.isValid());
        fConfig = MakeRef<TIniFileConfiguration>(fDir.path());
        fInstance.SetConfig(fConfig.Get());
    }
    void TearDown() override
    {
        fInstance.SetConfig(nullptr);
        EngineTestBase::TearDown();
    }

    TRef<TStereoToolDSPPlugin> New(const QList<QPair<QString, QString>>& iSettings = {})
    {
        const TRef<TStereoToolDSPPlugin> plugin = MakeInstanceObject<TStereoToolDSPPlugin>(&fInstance);
        if (!iSettings.isEmpty()) {
            const TRef<IConfigValues> config = plugin->GetConfig();
            for (const auto& [key, value] : iSettings)
                config->WriteString(key, value);
            plugin->SetConfig(config.Get());
        }
        plugin->SetActive(true);
        return plugin;
    }

    std::vector<float> Pull(TBassHandle iStream)
    {
        std::vector<float> block(size_t(cFrames) * 2);
        EXPECT_EQ(AlChannelGetData(iStream, block.data(), uint32_t(block.size() * 4)), qint64(block.size() * 4));
        return block;
    }

    QTemporaryDir fDir;
    TRef<IConfiguration> fConfig;
};

// Runs before any other test of the program loads the library.
TEST_F(StereoToolDSPPluginTest, WithoutTheLibraryTheAudioPassesAndTheFormSaysSo)
{
    if (IsStereoToolLibraryLoaded())
        GTEST_SKIP() << "the library is loaded in this process already";
    fConfig->WriteString(QStringLiteral("bass"), QStringLiteral("StereoTool"), QStringLiteral("Libraries"),
                         QStringLiteral("libStereoTool_32.so/missing_stereo_tool.so"));
    const TBassStreamOwner stream(AlStreamCreate(48000, 2, kAlStreamDecode, &ConstantProc, nullptr));
    const TRef<TStereoToolDSPPlugin> plugin = New();
    // Live chains only.
    EXPECT_TRUE(Supports<IStreamDSPPlugin>(plugin.Get()));
    EXPECT_FALSE(Supports<IFileDSPPlugin>(plugin.Get()));
    EXPECT_EQ(plugin->GetHandle(), nullptr);
    EXPECT_EQ(plugin->GetGUI(), nullptr);
    plugin->Attach(stream.Get(), 0);
    EXPECT_TRUE(plugin->IsProcessing());
    for (const float sample : Pull(stream.Get()))
        ASSERT_EQ(sample, 0.5f);
    TStereoToolDSPPluginConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(plugin.Get());
    EXPECT_EQ(form.EditorPanel()->text(), QStringLiteral("Error loading libStereoTool_32.so/missing_stereo_tool.so"));
    EXPECT_EQ(form.BuiltInPresetCombo()->count(), 0);
    plugin->Detach();
}

TEST_F(StereoToolDSPPluginTest, OnlyPlainFileNamesOfTheSettingAreTried)
{
    EXPECT_EQ(StereoToolLibraryNames(&fInstance), QStringLiteral("libStereoTool_32.so/generic_stereo_tool.so"));
    fConfig->WriteString(QStringLiteral("bass"), QStringLiteral("StereoTool"), QStringLiteral("Libraries"),
                         QStringLiteral("libStereoTool_32.dll/../x.so/a\\b.so/ok.so"));
    EXPECT_EQ(StereoToolLibraryNames(&fInstance), QStringLiteral("x.so/ok.so"));
}

TEST_F(StereoToolDSPPluginTest, TheLibraryProcessesTheAudio)
{
    const TBassStreamOwner stream(AlStreamCreate(48000, 2, kAlStreamDecode, &ConstantProc, nullptr));
    const TRef<TStereoToolDSPPlugin> plugin = New();
    ASSERT_NE(plugin->GetHandle(), nullptr);
    plugin->Attach(stream.Get(), 0);
    for (const float sample : Pull(stream.Get()))
        ASSERT_EQ(sample, 0.25f);
    plugin->Detach();
}

TEST_F(StereoToolDSPPluginTest, ThePresetIsAppliedAtTheFirstAttachOnly)
{
    const TFakeLibrary library;
    const TBassStreamOwner stream(AlStreamCreate(48000, 2, kAlStreamDecode, &ConstantProc, nullptr));
    {
        const TRef<TStereoToolDSPPlugin> plugin =
            New({{QStringLiteral("LoadPreset"), QStringLiteral("on")}, {QStringLiteral("BuiltInPreset"), QStringLiteral("3")}});
        ASSERT_TRUE(library.Module);
        library.Reset(1, 3);
        plugin->Attach(stream.Get(), 0);
        plugin->SetEnabled(false);
        plugin->SetEnabled(true);
        // A configuration change restarts the plug-in, without the preset.
        const TRef<IConfigValues> config = plugin->GetConfig();
        config->WriteString(QStringLiteral("BuiltInPreset"), QStringLiteral("2"));
        plugin->SetConfig(config.Get());
        EXPECT_TRUE(plugin->IsProcessing());
        EXPECT_EQ(library.Calls(), QStringList{QStringLiteral("preset 3")});
        plugin->Detach();
    }
    const struct
    {
        const char* Settings;
        int Code;
    } rows[] = {{"Audio", 10384}, {"AudioFM", 10385}, {"AllSettings", 10386}, {"TotalIni", 10387}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Settings);
        const TRef<TStereoToolDSPPlugin> plugin =
            New({{QStringLiteral("LoadPreset"), QStringLiteral("on")},
                 {QStringLiteral("PresetFilename"), QStringLiteral("/presets/a.sts")},
                 {QStringLiteral("PresetFileSettings"), QString::fromLatin1(row.Settings)}});
        library.Reset(0, 3);
        const qsizetype logged = fInstance.SystemLog().Entries().size();
        plugin->Attach(stream.Get(), 0);
        EXPECT_EQ(library.Calls(), QStringList{QStringLiteral("preset file /presets/a.sts %1").arg(row.Code)});
        // A refused preset is a warning; the plug-in runs with what the library holds.
        EXPECT_TRUE(fInstance.SystemLog().Entries().mid(logged).contains(
            TFakeLogEntry{lcWarning, QStringLiteral("Error loading Stereo Tool preset, returned false.")}));
        EXPECT_TRUE(plugin->IsProcessing());
        plugin->Detach();
    }
}

TEST_F(StereoToolDSPPluginTest, FMOutputFillsTheBlockFromItsEndAfterTheCushion)
{
    const struct
    {
        int BufferSize;
        int LeadingZeroBytes;
    } rows[] = {{0, 4096}, {4096, 4096}, {-100, 4096}, {8192, 8192}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.BufferSize);
        const TBassStreamOwner stream(AlStreamCreate(48000, 2, kAlStreamDecode, &ConstantProc, nullptr));
        const TRef<TStereoToolDSPPlugin> plugin =
            New({{QStringLiteral("ProcessFM"), QStringLiteral("on")},
                 {QStringLiteral("ProcessFMBufferSize"), QString::number(row.BufferSize)}});
        // Twice: every attach primes the queue afresh.
        for (int attach = 0; attach < 2; ++attach) {
            plugin->Attach(stream.Get(), 0);
            const std::vector<float> block = Pull(stream.Get());
            const size_t zeros = size_t(row.LeadingZeroBytes) / 4;
            for (size_t i = 0; i < block.size(); ++i)
                ASSERT_EQ(block[i], i < zeros ? 0.0f : 0.25f) << "sample " << i << " attach " << attach;
            plugin->Detach();
        }
    }
}

TEST_F(StereoToolDSPPluginTest, TheFormListsTheBuiltInPresetsAndEditsTheSettings)
{
    const TFakeLibrary library;
    const TRef<TStereoToolDSPPlugin> plugin = New({{QStringLiteral("BuiltInPreset"), QStringLiteral("1")}});
    ASSERT_TRUE(library.Module);
    library.Reset(1, 3);
    {
        TStereoToolDSPPluginConfigForm form(nullptr, nullptr, &fInstance);
        form.Load(plugin.Get());
        ASSERT_EQ(form.BuiltInPresetCombo()->count(), 3);
        EXPECT_EQ(form.BuiltInPresetCombo()->itemText(1), QStringLiteral("  Preset 1"));
        EXPECT_EQ(form.BuiltInPresetCombo()->currentIndex(), 1);
        form.PresetFileSettingsCombo()->setCurrentIndex(3);
        form.Save(plugin.Get());
    }
    EXPECT_EQ(plugin->GetConfig()->ReadString(QStringLiteral("PresetFileSettings"), QString()),
              QStringLiteral("TotalIni"));
    // The editor is made once and stays with the plug-in.
    EXPECT_EQ(library.Calls().count(QStringLiteral("gui create")), 1);
    EXPECT_EQ(library.Calls().count(QStringLiteral("gui delete")), 0);
}

} // namespace
