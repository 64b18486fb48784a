// A small program with the player panels of one playlist's first two
// players and the progress panel (AutoHide), over a real playback control
// and the playout engine on the no-audio layer, for the panels' tests on a
// real X server. The mixer is rendered into a WAV file, one block of
// cBlockFrames every few milliseconds, by the program's own clock: a press
// on a panel's Start button holds that clock until the player plays, so
// the file tells in which block the press took effect however loaded the
// machine is.
//
// PlayerPanelProgram X Y TITLES FOLDER: the window's place, "drops" or
// anything else, and (ignored) the folder. The first panel allows dragging
// its item out. With "drops" the window also holds a playlist grid of the
// same playlist, a drop window (a playlist drop target that tells what it
// was offered and given) and a label that drags what "offer" says, as
// another program would. Commands, one a line, each answered by one line:
//   button P KEY  "AT x,y": the global centre of panel P's button KEY (Start, Stop)
//   state P       "STATE <key>": the state of player P (Loaded, Playing ...)
//   title P       "AT x,y": the global centre of panel P's title
//   item P        "ITEM <title>": the title of player P's item ("-" when empty)
//   progress      "PROGRESS <visible 0|1> <player index or -1>"
//   audio         stops rendering: "AUDIO <file> <block frames> <press block> ..."
//                 with the block of each Start press in order
//   hover         "HOVER 1" while a drag is over panel 1 (or since the last
//                 "hover" a drag entered the drop window), else "HOVER 0"
//   quit
// and with "drops":
//   rows          "ROWS x,y;x,y END 0,0": the global centres of the grid's rows
//   items         "ITEMS a|b": the titles of the playlist's items
//   dropbox       "AT x,y": the global centre of the drop window
//   received      "RECEIVED <kind> a|b": what the drop window was last given
//                 (kind playlist, files or source; file items by their file
//                 names), "RECEIVED -" before any drop
//   keys          "KEYS <Shift+Ctrl+Alt or ->": the keys the drop window's
//                 owner saw held on the last drag over it
//   offer KIND    what the label drags next ("OK"): json (the playlist in its
//                 JSON format only), broken (a playlist format that does not
//                 read, beside First.wav), files (First.wav, a text file and
//                 a remote URL), folder (a folder of two tones and a text
//                 file), text (plain text only), moveonly (json, allowing
//                 only a move)
//   source        "AT x,y": the global centre of the label
//   result        "RESULT n": the drop action the label's last drag ended
//                 with (0 none, 1 copy, 2 move), -1 while none ended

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
#include "Classes/Persistence/ClipboardAccess.h"
#include "Foundation/FileTools.h"
#include "GUI/PlaybackTreeView/PlaybackTreeView.h"
#include "GUI/Programs/DragHoverFilter.h"
#include "GUI/Tools/ListDragDrop.h"
#include "GUI/Tools/PlaylistDropTarget.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemClasses.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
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
    // As the program's modules do: items of other processes load by class, files by extension.
    void RegisterItemClasses()
    {
        RegisterPlaylistItemClasses(*fFactory);
        fFactory->RegisterAudioFileExtension(QStringLiteral("wav"));
    }
    using SourceTestBase::Path;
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

QString PointText(const QWidget& iWidget, const QPoint& iLocal)
{
    const QPoint at = iWidget.mapToGlobal(iLocal);
    return QStringLiteral("%1,%2").arg(at.x()).arg(at.y());
}

QString CentreText(const QWidget& iWidget)
{
    return PointText(iWidget, iWidget.rect().center());
}

// Drags the data its maker gives, as another program would, and keeps how
// the drag ended.
class TOfferLabel final : public QLabel
{
public:
    using TMaker = std::function<QMimeData*()>;
    explicit TOfferLabel(QWidget* iParent) : QLabel(QStringLiteral("Offer"), iParent) {}

    void Offer(TMaker iMaker, Qt::DropActions iActions)
    {
        fMaker = std::move(iMaker);
        fActions = iActions;
        Result = -1;
    }
    int Result = -1;

protected:
    void mouseMoveEvent(QMouseEvent* iEvent) override
    {
        if (!iEvent->buttons().testFlag(Qt::LeftButton) || fDragging || !fMaker)
            return;
        fDragging = true;
        auto* drag = new QDrag(this);
        drag->setMimeData(fMaker());
        Result = int(drag->exec(fActions, fActions.testFlag(Qt::CopyAction) ? Qt::CopyAction : Qt::MoveAction));
        fDragging = false;
    }

private:
    TMaker fMaker;
    Qt::DropActions fActions = Qt::CopyAction;
    bool fDragging = false;
};

QString KeysText(Qt::KeyboardModifiers iKeys)
{
    QStringList keys;
    for (const auto& [key, name] : {std::pair{Qt::ShiftModifier, "Shift"}, std::pair{Qt::ControlModifier, "Ctrl"},
                                    std::pair{Qt::AltModifier, "Alt"}})
        if (iKeys.testFlag(key))
            keys << QLatin1String(name);
    return keys.isEmpty() ? QStringLiteral("-") : keys.join(u'+');
}

// What a drop gave: the kind and the items, file items by their file names.
QString ReceivedText(const TPlaylistDropInfo& iInfo)
{
    const char* kinds[] = {"none", "source", "playlist", "files"};
    QStringList names;
    for (int index = 0; iInfo.Items && index < iInfo.Items->GetCount(); ++index) {
        const TRef<IPlaylistItem> item = iInfo.Items->GetItem(index);
        const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(item.Get());
        names << (file ? QFileInfo(file->GetFilename()).fileName() : item->GetTitle());
    }
    return QLatin1String(kinds[iInfo.SourceType]) + u' ' + names.join(u'|');
}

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
    bed.RegisterItemClasses();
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

    // The drops: a grid, a drop window and a label that drags for another program.
    const bool drops = arguments.value(3) == QLatin1String("drops");
    std::unique_ptr<TPlaybackTreeView> grid;
    QLabel* dropBox = nullptr;
    TOfferLabel* offer = nullptr;
    TDragHoverFilter dropBoxHover;
    QString received = QStringLiteral("-");
    QString keys = QStringLiteral("-");
    if (drops) {
        grid = std::make_unique<TPlaybackTreeView>(window.get(), &control, nullptr, &bed.InstanceData());
        grid->setGeometry(0, 380, 330, 200);
        dropBox = new QLabel(QStringLiteral("Drop here"), window.get());
        dropBox->setGeometry(335, 180, 100, 150);
        auto* target = new TPlaylistDropTarget(&bed.InstanceData(), dropBox);
        target->SetOnCanDrop([&](QWidget*, const TPlaylistDropInfo& iInfo, bool&) {
            keys = KeysText(iInfo.Modifiers);
        });
        target->SetOnDrop([&](QWidget*, const TPlaylistDropInfo& iInfo) { received = ReceivedText(iInfo); });
        dropBox->installEventFilter(&dropBoxHover);
        offer = new TOfferLabel(window.get());
        offer->setGeometry(335, 10, 100, 150);
    }
    const QString first = bed.Path(QStringLiteral("First.wav"));
    const QString second = bed.Path(QStringLiteral("Second.wav"));
    const auto playlistJSON = [&] {
        const TRef<IPlaylist> playlist = bed.InstanceData().GetFactory()->CreatePlaylist();
        for (int index = 0; index < control.GetCount(); ++index)
            playlist->Add(control.GetItem(index)->Clone().Get());
        auto* data = new QMimeData;
        data->setData(ListJSONFormat(playlist.Get()), StringToGlobalMemory(playlist->Save(0)->AsJSon(true, true)));
        return data;
    };
    const auto offerOf = [&](const QString& iKind) -> std::optional<std::pair<TOfferLabel::TMaker, Qt::DropActions>> {
        const Qt::DropActions copy = Qt::CopyAction | Qt::MoveAction;
        const QString notes = bed.Path(QStringLiteral("notes.txt"));
        if (iKind == QLatin1String("json"))
            return std::pair{TOfferLabel::TMaker(playlistJSON), copy};
        if (iKind == QLatin1String("moveonly"))
            return std::pair{TOfferLabel::TMaker(playlistJSON), Qt::DropActions(Qt::MoveAction)};
        if (iKind == QLatin1String("broken"))
            return std::pair{TOfferLabel::TMaker([&] {
                                 auto* data = new QMimeData;
                                 data->setData(ListXMLFormat(bed.InstanceData().GetFactory()->CreatePlaylist().Get()),
                                               StringToGlobalMemory(QStringLiteral("<Playlist><Items")));
                                 data->setUrls({QUrl::fromLocalFile(first)});
                                 return data;
                             }),
                             copy};
        if (iKind == QLatin1String("files") || iKind == QLatin1String("folder")) {
            WriteFileBytes(notes, "notes\n");
            QList<QUrl> urls{QUrl::fromLocalFile(first), QUrl::fromLocalFile(notes),
                             QUrl(QStringLiteral("http://localhost/remote.wav"))};
            if (iKind == QLatin1String("folder")) {
                const QString folder = bed.Path(QStringLiteral("folder"));
                if (!QDir().mkpath(folder) || !QFile::copy(first, folder + QStringLiteral("/a.wav"))
                    || !QFile::copy(second, folder + QStringLiteral("/b.wav"))
                    || !QFile::copy(notes, folder + QStringLiteral("/notes.txt")))
                    return std::nullopt;
                urls = {QUrl::fromLocalFile(folder)};
            }
            return std::pair{TOfferLabel::TMaker([urls] {
                                 auto* data = new QMimeData;
                                 data->setUrls(urls);
                                 return data;
                             }),
                             copy};
        }
        if (iKind == QLatin1String("text"))
            return std::pair{TOfferLabel::TMaker([first] {
                                 auto* data = new QMimeData;
                                 data->setText(first);
                                 return data;
                             }),
                             copy};
        return std::nullopt;
    };

    window->setGeometry(arguments[1].toInt(), arguments[2].toInt(), drops ? 440 : 330, drops ? 590 : 380);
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
            Answer(QStringLiteral("HOVER %1").arg(hover.Hovered || dropBoxHover.Hovered ? 1 : 0));
            dropBoxHover.Hovered = false;
        } else if (!drops) {
            Answer(QStringLiteral("ERROR"));
        } else if (command == QLatin1String("rows")) {
            QStringList points;
            for (int row = 0; row < grid->RowCount(); ++row)
                points << PointText(*grid->viewport(), grid->RowRect(row).center());
            Answer(QStringLiteral("ROWS %1 END 0,0").arg(points.join(u';')));
        } else if (command == QLatin1String("items")) {
            QStringList titles;
            for (int index = 0; index < control.GetCount(); ++index)
                titles << control.GetItem(index)->GetTitle();
            Answer(QStringLiteral("ITEMS ") + titles.join(u'|'));
        } else if (command == QLatin1String("dropbox")) {
            Answer(QStringLiteral("AT ") + CentreText(*dropBox));
        } else if (command == QLatin1String("received")) {
            Answer(QStringLiteral("RECEIVED ") + received);
        } else if (command == QLatin1String("keys")) {
            Answer(QStringLiteral("KEYS ") + keys);
        } else if (command == QLatin1String("offer")) {
            const auto made = offerOf(words.value(1));
            if (made)
                offer->Offer(made->first, made->second);
            Answer(made ? QStringLiteral("OK") : QStringLiteral("ERROR"));
        } else if (command == QLatin1String("source")) {
            Answer(QStringLiteral("AT ") + CentreText(*offer));
        } else if (command == QLatin1String("result")) {
            Answer(QStringLiteral("RESULT %1").arg(offer->Result));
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
    if (dropBox)
        dropBox->removeEventFilter(&dropBoxHover);
    grid.reset();
    progressPanel.reset();
    panels.clear();
    window.reset();
    for (int player = 0; player < control.GetPlayerCount(); ++player)
        control.Player(player)->Stop();
    bed.Down();
    return result;
}
