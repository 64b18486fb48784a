// The item properties dialog with all of its pages, on the item editors'
// test bed (a gtest fixture driven by hand): opening it on a file item up
// to its first paint, saving all pages into the item, and the region
// container page's tab captions after a change of a region with 200 items.

#include "Playout/Forms/ItemEditing/EditPlaylistItemForm.h"
#include "Playout/Forms/ItemEditing/ItemEditingTestSupport.h"
#include "Playout/Forms/ItemEditing/ItemEditorPageClasses.h"
#include "Playout/Forms/ItemEditing/RegionContainerEditPlaylistItemPageForm.h"
#include "DB/DBAccessIntf.h"
#include "Playlist/PlaylistEnumerationTables.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QApplication& Application()
{
    // QApplication keeps references to argc and argv for its whole life, hence static storage for
    // all three.
    static int argc = 1;
    static char name[] = "ItemEditorPagesBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created once and never deleted, so no widget or static object can outlive it during exit.
    // The platform has to be chosen before this line, because the constructor reads it; a value
    // set by the user wins over offscreen.
    static auto* application = new QApplication(argc, argv);
    return *application;
}

// Installed on the dialog to learn when its first paint event arrives. It returns false for every
// event, so the dialog still handles them all as usual.
class TPaintWatch : public QObject
{
public:
    bool Painted = false;

protected:
    bool eventFilter(QObject*, QEvent* iEvent) override
    {
        if (iEvent->type() == QEvent::Paint)
            Painted = true;
        return false;
    }
};

class TPagesBed : public ItemEditingTestBase
{
public:
    // The gtest base class leaves this pure virtual; an empty body is enough to create the fixture
    // without the test runner.
    void TestBody() override {}
    void Up()
    {
        // gtest would normally call SetUp itself. Here it has to run by hand, before the tables
        // and page classes are registered and before a benchmark asks for an item.
        SetUp();
        RegisterPlaylistEnumerationTables();
        for (const TClass pageClass : ItemEditorPageClasses())
            RegisterItemPageOnce(pageClass);
    }
    using ItemEditingTestBase::MakeFileItem;
    using ItemEditingTestBase::MakeNamedFileItem;
    TFakeInstanceData& Instance() { return fInstance; }
    IFactory& Factory() { return *fFactory; }
};

TPagesBed& Bed()
{
    // The application must exist before the bed, and so before any widget. The bed is never
    // deleted, which spares it a teardown at exit and lets all benchmarks share its registrations.
    Application();
    static TPagesBed* bed = [] {
        auto* made = new TPagesBed;
        made->Up();
        return made;
    }();
    return *bed;
}

void BM_ItemDialog_OpenFileItemToFirstPaint(benchmark::State& ioState)
{
    const TRef<IPlaylistItem> item = Bed().MakeFileItem(30.0);
    int pages = 0;
    for (auto _ : ioState) {
        // Declared before the dialog and therefore still alive when the dialog is destroyed at the
        // end of the pass.
        TPaintWatch watch;
        QElapsedTimer timer;
        timer.start();
        auto dialog = std::make_unique<TEditPlaylistItemForm>(nullptr, &Bed().Instance(), nullptr, item.Get(), omDefault,
                                                              false, false, false);
        dialog->installEventFilter(&watch);
        dialog->show();
        // The filter sees the paint event before the dialog does, but the flag is tested only
        // after processEvents returns, so the painting itself is included in the time. The 10 ms
        // limits one round of event handling, not the whole wait.
        while (!watch.Painted)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Taken before the dialog is torn down, so closing costs nothing in the result. Manual
        // time is in seconds, hence the division: 25,000,000 ns become 0.025.
        ioState.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        pages = int(dialog->Pages().size());
        dialog.reset();
        // Works off events left over from the closed dialog, which would otherwise be handled
        // inside the next pass's measurement.
        QApplication::processEvents();
    }
    ioState.counters["pages"] = pages;
}
BENCHMARK(BM_ItemDialog_OpenFileItemToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_ItemDialog_SaveAllPages(benchmark::State& ioState)
{
    const TRef<IPlaylistItem> item = Bed().MakeFileItem(30.0);
    auto dialog = std::make_unique<TEditPlaylistItemForm>(nullptr, &Bed().Instance(), nullptr, item.Get(), omDefault,
                                                          false, false, false);
    // Showing the dialog and handling its events happens before the loop, so only Save is timed.
    // The same dialog and item serve all 50 passes.
    dialog->show();
    QApplication::processEvents();
    for (auto _ : ioState) {
        if (!dialog->Save()) {
            ioState.SkipWithError("the dialog did not save");
            break;
        }
    }
    dialog.reset();
    QApplication::processEvents();
}
BENCHMARK(BM_ItemDialog_SaveAllPages)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_RegionPage_CaptionsAfterAChange(benchmark::State& ioState)
{
    TPagesBed& bed = Bed();
    for (int region = 1; region <= 3; ++region)
        bed.Instance().SetRegionConfig(region, {QStringLiteral("R%1").arg(region), QStringLiteral("Area %1").arg(region)});
    bed.Instance().SetRegionalization({}, {}, 3);
    const TRef<IRegionContainerPlaylistItem> container = QueryForced<IRegionContainerPlaylistItem>(
        bed.Factory().CreateObjectByClassID(IPlaylistItem::InterfaceID(), QStringLiteral("RegionContainer")).Get());
    // Fills regions 1 to 3 with 200 items each, 600 in total, which is the figure the counter
    // reports. Lengths differ by region, 31, 32 and 33 seconds, and the file names are unique.
    for (int region = 1; region <= 3; ++region)
        for (int index = 0; index < 200; ++index)
            container->GetContent(static_cast<quint8>(region))
                ->Add(bed.MakeNamedFileItem(QStringLiteral("/none/%1-%2.wav").arg(region).arg(index), 30.0 + region).Get());
    TRegionContainerEditPlaylistItemPageForm page(nullptr, nullptr, &bed.Instance());
    TEditPlaylistItemPageItemInfo info;
    info.Item = container;
    page.LoadItem(info);
    // This reference keeps the item alive after each Remove, so the loop can add the same object
    // again without creating one.
    const TRef<IPlaylistItem> extra = bed.MakeNamedFileItem(QStringLiteral("/none/extra.wav"), 10.0);
    IPlaylist* first = page.RegionPlaylist(0);
    for (auto _ : ioState) {
        // Adding and then removing returns the playlist to its starting length, so it does not
        // grow with the number of passes. One iteration covers two changes and two caption
        // updates; the cost of a single update is at most half the reported time.
        first->Add(extra.Get());
        page.UpdateTabCaptions();
        first->Remove(extra.Get());
        page.UpdateTabCaptions();
    }
    ioState.counters["items"] = 600;
    // Detaches the page from the container while both still exist.
    page.ReleaseItem();
}
BENCHMARK(BM_RegionPage_CaptionsAfterAChange)->Unit(benchmark::kMicrosecond);

} // namespace
