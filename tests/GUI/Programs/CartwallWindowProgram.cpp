// A small program with the cartwall window (a 3 x 2 page holding two carts
// of tones) over the real cartwall control on the no-audio layer, and a
// playlist grid of one tone beside it, for the cartwall's tests on a real
// X server. The on-air and PFL mixers are rendered into two WAV files, one
// block of cBlockFrames a tick, by the program's own clock: a press on a
// tile outside design mode holds that clock until the number of playing
// carts changes, so
// the files tell in which block the press took effect however loaded the
// machine is.
//
// CartwallWindowProgram X Y TITLES FOLDER: the window's place, (ignored)
// and the folder of the tones, the page and the rendered files. Commands,
// one a line, each answered by one line:
//   tile i      "AT x,y": the global centre of the tile of item i
//   cell c r    "AT x,y": the global centre of cell (c, r)
//   rows        "ROWS x,y END x,y": the grid's row and a point of the page's free cell (2, 1)
//   mode M      on-air mode OnAir, PFL or OffAir ("OK")
//   design 0|1  design mode ("OK")
//   state i     "STATE <key>": the state of item i's player
//   carts       "CARTS title@left,top|...": the page's items in list order
//   save        "SAVED <file>": the page saved to the folder
//   audio       stops rendering: "AUDIO <on-air file> <PFL file> <block frames> <press block> ..."
//   hover       "HOVER 1" while a drag is over the page, else "HOVER 0"
//   quit

#include "GUI/Programs/StdinCommandReader.h"
#include "Cartwall/CartwallCommands.h"
#include "Cartwall/CartwallTestSupport.h"
#include "Classes/Config/EnumerationTables.h"
#include "Foundation/EnumHelpers.h"
#include "GUI/Cartwall/CartPlayerForm.h"
#include "GUI/Cartwall/CartwallForm.h"
#include "GUI/Cartwall/CartwallPageForm.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/PlaybackTreeView/PlaybackTreeViewTestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int cBlockFrames = 512;

void Answer(const QString& iLine)
{
    std::fputs(qPrintable(iLine + u'\n'), stdout);
    std::fflush(stdout);
}

QString PointText(const QPoint& iPoint) { return QStringLiteral("%1,%2").arg(iPoint.x()).arg(iPoint.y()); }

// The cartwall test bed, driven by hand.
class TCartwallBed : public CartwallTestBase
{
public:
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down() { TearDown(); }

    using CartwallTestBase::AddCart;
    using CartwallTestBase::Loaded;
    using CartwallTestBase::MakeControl;
    using CartwallTestBase::MakeFileItem;
    using CartwallTestBase::Page;
    using CartwallTestBase::PlayerOf;
    TCartwallControl& Control() const { return *fControl; }
    TBassHandle OnAirMixer() const { return fMixerChannel; }
    TBassHandle PFLMixer() const { return fPFLMixer; }
    QString FilePath(const QString& iName) const { return Path(iName); }
    IInstanceData& InstanceData() { return fInstance; }
};

// Whether a drag is over the cartwall window, and presses on its tiles.
class TWatch final : public QObject
{
public:
    QWidget* Window = nullptr;
    bool Hovered = false;
    std::function<void()> OnTilePress;

protected:
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override
    {
        auto* widget = qobject_cast<QWidget*>(iWatched);
        if (!widget || !Window || widget->window() != Window)
            return false;
        switch (iEvent->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            Hovered = true;
            break;
        case QEvent::DragLeave:
        case QEvent::Drop:
            Hovered = false;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A second click soon after the first comes as a double click.
            if (static_cast<QMouseEvent*>(iEvent)->button() == Qt::LeftButton && OnTilePress)
                for (QWidget* up = widget; up; up = up->parentWidget())
                    if (dynamic_cast<TCartPlayerForm*>(up)) {
                        OnTilePress();
                        break;
                    }
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3)
        return 2;
    BuildEnumerationTables();
    RegisterGUIEnumerationTables();
    TCartwallBed bed;
    bed.Up();
    bed.MakeControl(3, 2);
    const TRef<TAudioCartwallItem> first = bed.AddCart(QStringLiteral("first"), 0, 0, 60.0);
    const TRef<TAudioCartwallItem> second = bed.AddCart(QStringLiteral("second"), 1, 0, 60.0);
    if (!bed.Loaded(first.Get()) || !bed.Loaded(second.Get()))
        return 3;
    bed.Page().SetModified(false);

    auto cartwallWindow = std::make_unique<TCartwallForm>(nullptr, true, TRef<ICartwallControl>(&bed.Control()), nullptr,
                                                          &bed.InstanceData());
    TCartwallForm& cartwall = *cartwallWindow;
    cartwall.setWindowTitle(QStringLiteral("Cartwall"));
    cartwall.setGeometry(arguments[1].toInt(), arguments[2].toInt(), 600, 400);

    // The grid beside it: one row of a tone the page does not hold yet.
    const TRef<TTestPlaybackControl> playlist = MakeInstanceObject<TTestPlaybackControl>(&bed.InstanceData(), 0, 2);
    playlist->Add(bed.MakeFileItem(QStringLiteral("dropped.wav"), 60.0).Get());
    auto gridWindow = std::make_unique<TPlaybackTreeView>(nullptr, playlist.Get(), nullptr, &bed.InstanceData());
    TPlaybackTreeView& grid = *gridWindow;
    grid.setWindowTitle(QStringLiteral("Grid"));
    grid.setGeometry(arguments[1].toInt() + 620, arguments[2].toInt(), 360, 400);

    // The render clock: one block a tick on each mixer, held while a pressed tile's start or stop is in flight.
    const TBassHandle onAirSink =
        AlFileSinkCreate(bed.OnAirMixer(), bed.FilePath(QStringLiteral("onair.wav")).toStdString());
    const TBassHandle pflSink = AlFileSinkCreate(bed.PFLMixer(), bed.FilePath(QStringLiteral("pfl.wav")).toStdString());
    const auto playingCount = [&] {
        int count = 0;
        const TRef<IActiveCartwallItemList> items = bed.Page().GetItems();
        for (int index = 0; index < items->GetCount(); ++index)
            if (bed.Page().GetPlayerControl(index)->GetState() == psPlaying)
                ++count;
        return count;
    };
    qint64 blocks = 0;
    QList<qint64> pressBlocks;
    int heldAt = -1;
    QDeadlineTimer holdDeadline;
    bool rendering = onAirSink != 0 && pflSink != 0;
    QTimer render;
    QObject::connect(&render, &QTimer::timeout, [&] {
        if (!rendering)
            return;
        if (heldAt >= 0) {
            if (playingCount() == heldAt && !holdDeadline.hasExpired())
                return;
            heldAt = -1;
        }
        AlFileSinkRender(onAirSink, cBlockFrames);
        AlFileSinkRender(pflSink, cBlockFrames);
        ++blocks;
    });
    TWatch watch;
    watch.Window = &cartwall;
    watch.OnTilePress = [&] {
        if (cartwall.GetDesignMode())
            return;
        pressBlocks.append(blocks);
        heldAt = playingCount();
        holdDeadline = QDeadlineTimer(10000);
    };
    application.installEventFilter(&watch);
    cartwall.show();
    grid.show();

    const auto cellCentre = [&](int iColumn, int iRow) {
        TCartwallPageForm* page = cartwall.PageForm();
        if (!page)
            return QPoint(-1, -1);
        QWidget* panel = page->ItemsPanel();
        const QPoint local(int((iColumn + 0.5) * panel->width() / bed.Control().GetGridWidth()),
                           int((iRow + 0.5) * panel->height() / bed.Control().GetGridHeight()));
        return panel->mapToGlobal(local);
    };

    const TStdinCommandReader reader(application, [&](const QStringList& words) {
        const QString& command = words.first();
        const int index = words.value(1).toInt();
        const TRef<IActiveCartwallItemList> items = bed.Page().GetItems();
        if (command == QLatin1String("quit")) {
            application.quit();
        } else if (command == QLatin1String("tile")) {
            QPoint at(-1, -1);
            if (TCartwallPageForm* page = cartwall.PageForm())
                for (int info = 0; info < page->GetItemInfoCount(); ++info)
                    if (index >= 0 && index < items->GetCount()
                        && page->GetItemInfo(info)->Item() == items->GetItem(index).Get()) {
                        QWidget* tile = page->GetItemInfo(info)->Tile();
                        at = tile->mapToGlobal(tile->rect().center());
                    }
            Answer(QStringLiteral("AT ") + PointText(at));
        } else if (command == QLatin1String("cell")) {
            Answer(QStringLiteral("AT ") + PointText(cellCentre(index, words.value(2).toInt())));
        } else if (command == QLatin1String("rows")) {
            const QPoint row = grid.RowCount() > 0 ? grid.viewport()->mapToGlobal(grid.RowRect(0).center())
                                                   : QPoint(-1, -1);
            Answer(QStringLiteral("ROWS %1 END %2").arg(PointText(row), PointText(cellCentre(2, 1))));
        } else if (command == QLatin1String("mode")) {
            bed.Control().SetOnAirMode(TEnum<TCartwallOnAirMode>::FromKeyDef(words.value(1), oamOnAir));
            Answer(QStringLiteral("OK"));
        } else if (command == QLatin1String("design")) {
            cartwall.SetDesignMode(index != 0);
            Answer(QStringLiteral("OK"));
        } else if (command == QLatin1String("state") && index >= 0 && index < items->GetCount()) {
            Answer(QStringLiteral("STATE ") + TEnum<TPlayerState>::ToKey(bed.Page().GetPlayerControl(index)->GetState()));
        } else if (command == QLatin1String("carts")) {
            QStringList carts;
            for (int item = 0; item < items->GetCount(); ++item) {
                const TRef<ICartwallItem> cart = items->GetItem(item);
                carts.append(QStringLiteral("%1@%2,%3").arg(cart->GetCaption()).arg(cart->GetLeft()).arg(cart->GetTop()));
            }
            Answer(QStringLiteral("CARTS ") + carts.join(u'|'));
        } else if (command == QLatin1String("save")) {
            const QString file = bed.FilePath(QStringLiteral("saved.kcp"));
            try {
                bed.Page().SaveToFile(file);
                Answer(QStringLiteral("SAVED ") + file);
            } catch (const Exception& error) {
                Answer(QStringLiteral("ERROR ") + error.Message());
            }
        } else if (command == QLatin1String("audio")) {
            if (rendering) {
                rendering = false;
                AlFileSinkClose(onAirSink);
                AlFileSinkClose(pflSink);
            }
            QStringList presses;
            for (qint64 block : std::as_const(pressBlocks))
                presses.append(QString::number(block));
            Answer(QStringLiteral("AUDIO %1 %2 %3 %4")
                       .arg(bed.FilePath(QStringLiteral("onair.wav")), bed.FilePath(QStringLiteral("pfl.wav")))
                       .arg(cBlockFrames)
                       .arg(presses.join(u' ')));
        } else if (command == QLatin1String("hover")) {
            Answer(QStringLiteral("HOVER %1").arg(watch.Hovered ? 1 : 0));
        } else {
            Answer(QStringLiteral("ERROR"));
        }
    });
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (cartwall.windowHandle() && cartwall.windowHandle()->isExposed() && grid.windowHandle()
            && grid.windowHandle()->isExposed() && cartwall.PageForm()) {
            ready.stop();
            // A few blocks of silence before READY: a click at once after it
            // must still land past the first block, however late the clock's
            // first tick comes on a loaded machine.
            for (int lead = 0; lead < 4 && rendering; ++lead) {
                AlFileSinkRender(onAirSink, cBlockFrames);
                AlFileSinkRender(pflSink, cBlockFrames);
                ++blocks;
            }
            render.start(5);
            Answer(QStringLiteral("READY"));
        }
    });
    ready.start(50);
    const int result = application.exec();
    application.removeEventFilter(&watch);
    render.stop();
    if (rendering) {
        AlFileSinkClose(onAirSink);
        AlFileSinkClose(pflSink);
    }
    ExecuteCartwallCommand(bed.Control(), QStringLiteral("CARTWALL ALL STOP"));
    gridWindow.reset();
    cartwallWindow.reset();
    bed.Down();
    return result;
}
