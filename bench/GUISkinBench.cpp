// The skinned drawing the GUI repeats most: a buffered player progress bar
// (300 x 26, redrawn up to 20 times a second per player) and a skin lookup
// in a 500-line skin section (every control reloading its skin).
// Goals: the bar under 50 µs, the lookup under 100 µs.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/FileTools.h"
#include "GUI/Controls/ProgressBar.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/Skins/SkinManager.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_GUISkin_BufferedProgressBar(benchmark::State& ioState)
{
    TProgressBarValues values;
    values.Cueable = true;
    values.Position = 42;
    values.DisplayEnd = 180;
    values.Outro = 170;
    values.Ramps = {10, 60, 0};
    TProgressBarColors colors{};
    for (int i = 0; i < 10; ++i)
        colors[i] = 0x101010 * (i + 1);
    QImage target(320, 40, QImage::Format_RGB32);
    QPainter painter(&target);
    for (auto _ : ioState)
        DrawProgressBar(values, true, TProgressBarOptions{pboRamp, pboSplit}, colors, QRect(10, 7, 300, 26), painter);
}
BENCHMARK(BM_GUISkin_BufferedProgressBar);

void BM_GUISkin_SectionLookup(benchmark::State& ioState)
{
    InitializeSharedMessageDispatchers();
    BuildEnumerationTables();
    RegisterGUIEnumerationTables();
    QTemporaryDir folder;
    TFakeInstanceData instance;
    instance.SetRootFolder(folder.path() + u'/');
    QDir(folder.path()).mkpath(QStringLiteral("config"));
    QByteArray skin = "[Playlist]\r\n";
    for (int i = 0; i < 500; ++i)
        skin += "Key" + QByteArray::number(i) + "=#" + QByteArray::number(0x100000 + i, 16) + "\r\n";
    skin += "[Playlist.Light]\r\nKey250=#FFFFFF\r\n";
    WriteFileBytes(folder.path() + QStringLiteral("/config/skin.ini"), skin);
    const TRef<TSkinManager> skins = MakeInstanceObject<TSkinManager>(&instance);
    for (auto _ : ioState) {
        const TRef<IConfigValues> values = skins->GetSectionValues(QStringLiteral("Playlist"));
        benchmark::DoNotOptimize(values->ReadColor(QStringLiteral("Key499"), 0));
    }
}
BENCHMARK(BM_GUISkin_SectionLookup);

} // namespace
