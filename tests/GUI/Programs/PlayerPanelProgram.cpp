// A small program with the player panels of one playlist's first two
// players and the progress panel (AutoHide), over a real playback control
// and the playout engine on the no-audio layer, for the panels' tests on a
// real X server. The mixer is rendered into a WAV file, one block of
// cBlockFrames every few milliseconds, by the program's own clock: a press
// on a panel's Start button holds that clock until the player plays, so
// the file tells in which block the press took effect however loaded the
// machine is.
//
// PlayerPanelProgram X Y TITLES FOLDER: the window's place, (ignored) and
// the folder of the tones and the rendered file. The first panel allows
// dragging its item out. Commands, one a line,
// each answered by one line:
//   button P KEY  "AT x,y": the global centre of panel P's button KEY (Start, Stop)
//   state P       "STATE <key>": the state of player P (Loaded, Playing ...)
//   title P       "AT x,y": the global centre of panel P's title
//   item P        "ITEM <title>": the title of player P's item ("-" when empty)
//   progress      "PROGRESS <visible 0|1> <player index or -1>"
//   audio         stops rendering: "AUDIO <file> <block frames> <press block> ..."
//                 with the block of each Start press in order
//   hover         "HOVER 1" while a drag is over panel 1, else "HOVER 0"
//   quit

#include "GUI/Programs/StdinCommandReader.h"
#include "Actions/EventList.h"
#include "Classes/Config/EnumerationTables.h"
#include "Foundation/EnumHelpers.h"
#include "GUI/Controls/ALButtonToolbar.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/Playback/OrdinaryPlayerForm.h"
#include "GUI/Playback/ProgressPanel.h"
#include "Playout/PlaybackControlTestSupport.h"
#include "Playout/PlayoutEngine.h"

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

// The playback test bed, driven by hand, with the playout engine and an
// event list for it.
class TPanelBed : public PlaybackControlTestBase
{
public:
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down()
    {
        fEngine = nullptr;
        TearDown();
    }

    void AddConstructors(TFactoryConstructors& ioConstructors) override
    {
        PlaybackControlTestBase::AddConstructors(ioConstructors);
        ioConstructors.EventList = [](IInstanceData* iInstance) -> TRef<IEventList> {
            return MakeInstanceObject<TEventList>(iInstance);
        };
    }

    TPlaybackControl& StartEngine()
    {
        fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("General"), QStringLiteral("PlaylistCount"), 1);
        fEngine = MakeInstanceObject<TPlayoutEngine>(
            &fInstance,
            [this](IInstanceData* iInstance, int iIndex) -> TRef<IPlaybackControl> {
                fControls.push_back(CreatePlaybackControl(iInstance, iIndex));
                return fControls.back();
            },
            TCartwallControlConstructor());
        return *fControls.front();
    }

    void Configure(const QString& iSection, const QString& iKey, bool iOn)
    {
        fConfig->WriteOnOff(QStringLiteral("gui"), iSection, iKey, iOn);
    }
    void ConfigureInteger(const QString& iSection, const QString& iKey, int iValue)
    {
        fConfig->WriteInteger(QStringLiteral("gui"), iSection, iKey, iValue);
    }

    using PlaybackControlTestBase::Add;
    TRef<IPlaylistItem> FileTone(const QString& iTitle, int iFrequency)
    {
        const TRef<IPlaylistItem> item =
            fFactory->CreateFilePlaylistItem(MakeTone(iTitle + QStringLiteral(".wav"), 60.0, iFrequency, -6), {});
        item->SetTitle(iTitle);
        return item;
    }
    TBassHandle Mixer() const { return fMixerChannel; }
    QString OutputPath() const { return Path(QStringLiteral("panels.wav")); }
    TPlayoutEngine& Engine() { return *fEngine; }
    IInstanceData& InstanceData() { return fInstance; }

private:
    TRef<TPlayoutEngine> fEngine;
};

// Holds the render clock from a press on a Start button until its player plays.
class TStartPressWatch final : public QObject
{
public:
    TStartPressWatch(QObject* iParent, std::function<void()> iOnPress) : QObject(iParent), fOnPress(std::move(iOnPress)) {}

protected:
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override
    {
        if (iEvent->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent*>(iEvent)->button() == Qt::LeftButton)
            fOnPress();
        return QObject::eventFilter(iWatched, iEvent);
    }

private:
    std::function<void()> fOnPress;
};

// Whether a drag is over the panel.
class THoverWatch final : public QObject
{
public:
    using QObject::QObject;
    bool Hovered = false;

protected:
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override
    {
        switch (iEvent->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            Hovered = true;
            break;
        case QEvent::DragLeave:
        case QEvent::Drop:
            Hovered = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(iWatched, iEvent);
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
    TPanelBed bed;
    bed.Up();
    // A tick of 20 ms: the panel follows starts and stops quickly.
    bed.Configure(QStringLiteral("ProgressBar"), QStringLiteral("Enabled"), true);
    bed.Configure(QStringLiteral("ProgressBar"), QStringLiteral("AutoHide"), true);
    bed.ConfigureInteger(QStringLiteral("ProgressBar"), QStringLiteral("UpdateInterval"), 20);
    bed.Configure(QStringLiteral("Player0_0"), QStringLiteral("Dragging"), true);
    TPlaybackControl& control = bed.StartEngine();
    // File items: what a drag carries is a copy made from the item's description.
    bed.Add(control, {bed.FileTone(QStringLiteral("First"), 440), bed.FileTone(QStringLiteral("Second"), 660)});

    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Player panels"));
    std::vector<std::unique_ptr<TOrdinaryPlayerForm>> panels;
    for (int player = 0; player < 2; ++player) {
        panels.push_back(std::make_unique<TOrdinaryPlayerForm>(window.get(), &control, control.Player(player), nullptr,
                                                               &bed.InstanceData()));
        panels.back()->setGeometry(0, player * 170, 319, 168);
        panels.back()->show();
    }
    auto progressPanel = std::make_unique<TProgressPanel>(window.get(), &bed.InstanceData(), &bed.Engine());
    TProgressPanel& progress = *progressPanel;
    progress.setGeometry(0, 340, 319, 32);

    // The render clock: one block a tick, held while a pressed Start is in flight.
    const TBassHandle sink = AlFileSinkCreate(bed.Mixer(), bed.OutputPath().toStdString());
    qint64 blocks = 0;
    QList<qint64> pressBlocks;
    int heldFor = -1;
    QDeadlineTimer holdDeadline;
    bool rendering = sink != 0;
    QTimer render;
    QObject::connect(&render, &QTimer::timeout, [&] {
        if (!rendering)
            return;
        if (heldFor >= 0) {
            const TPlayerState state = control.Player(heldFor)->GetState();
            if (state != psPlaying && state != psFading && !holdDeadline.hasExpired())
                return;
            heldFor = -1;
        }
        AlFileSinkRender(sink, cBlockFrames);
        ++blocks;
    });
    for (int player = 0; player < 2; ++player)
        if (QWidget* start = panels[std::size_t(player)]->GetButton(btnStart))
            start->installEventFilter(new TStartPressWatch(start, [&, player] {
                pressBlocks.append(blocks);
                heldFor = player;
                holdDeadline = QDeadlineTimer(10000);
            }));

    THoverWatch hover;
    panels[1]->installEventFilter(&hover);
    window->setGeometry(arguments[1].toInt(), arguments[2].toInt(), 330, 380);
    window->show();

    const TStdinCommandReader reader(application, [&](const QStringList& words) {
        const QString& command = words.first();
        const int panel = words.value(1).toInt();
        if (command == QLatin1String("quit")) {
            application.quit();
        } else if (command == QLatin1String("button") && panel >= 0 && panel < 2) {
            const TPlayerButton button = TEnum<TPlayerButton>::FromKeyDef(words.value(2), btnStart);
            QWidget* widget = panels[std::size_t(panel)]->GetButton(button);
            const QPoint at = widget ? widget->mapToGlobal(widget->rect().center()) : QPoint(-1, -1);
            Answer(QStringLiteral("AT %1,%2").arg(at.x()).arg(at.y()));
        } else if (command == QLatin1String("state") && panel >= 0 && panel < 2) {
            Answer(QStringLiteral("STATE ") + TEnum<TPlayerState>::ToKey(control.Player(panel)->GetState()));
        } else if (command == QLatin1String("title") && panel >= 0 && panel < 2) {
            QWidget* title = panels[std::size_t(panel)]->GetNamedControl(QStringLiteral("Title"));
            const QPoint at = title->mapToGlobal(title->rect().center());
            Answer(QStringLiteral("AT %1,%2").arg(at.x()).arg(at.y()));
        } else if (command == QLatin1String("item") && panel >= 0 && panel < 2) {
            const TRef<IPlaylistItem> item = control.Player(panel)->GetItem();
            Answer(QStringLiteral("ITEM ") + (item ? item->GetTitle() : QStringLiteral("-")));
        } else if (command == QLatin1String("progress")) {
            int shown = -1;
            if (IPlayerControl* player = progress.GetCurrentPlayer())
                shown = player->GetIndex();
            Answer(QStringLiteral("PROGRESS %1 %2").arg(progress.isVisible() ? 1 : 0).arg(shown));
        } else if (command == QLatin1String("audio")) {
            if (rendering) {
                rendering = false;
                AlFileSinkClose(sink);
            }
            QStringList presses;
            for (qint64 block : std::as_const(pressBlocks))
                presses.append(QString::number(block));
            Answer(QStringLiteral("AUDIO %1 %2 %3").arg(bed.OutputPath()).arg(cBlockFrames).arg(presses.join(u' ')));
        } else if (command == QLatin1String("hover")) {
            Answer(QStringLiteral("HOVER %1").arg(hover.Hovered ? 1 : 0));
        } else {
            Answer(QStringLiteral("ERROR"));
        }
    });
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (window->windowHandle() && window->windowHandle()->isExposed()) {
            ready.stop();
            // A few blocks of silence before READY: a press at once after it
            // must still land past the first block, however late the clock's
            // first tick comes on a loaded machine.
            for (int lead = 0; lead < 4 && rendering; ++lead) {
                AlFileSinkRender(sink, cBlockFrames);
                ++blocks;
            }
            render.start(5);
            Answer(QStringLiteral("READY"));
        }
    });
    ready.start(50);
    const int result = application.exec();
    render.stop();
    if (rendering)
        AlFileSinkClose(sink);
    panels[1]->removeEventFilter(&hover);
    progressPanel.reset();
    panels.clear();
    window.reset();
    for (int player = 0; player < control.GetPlayerCount(); ++player)
        control.Player(player)->Stop();
    bed.Down();
    return result;
}
