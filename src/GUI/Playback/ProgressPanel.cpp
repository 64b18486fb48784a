/*
 * Shows the progress of the first active player in a bar that a timer keeps current. Tick gathers
 * what is to be drawn: it takes the player, reads the item's values when the player or the item
 * changes, and adds the position heard now. paintEvent then works from fValues and fPlayer without
 * asking the engine, so a repaint shows what Tick stored last. The constructor has to find the
 * engine and load the skin before it starts the timer.
 */
#include "GUI/Playback/ProgressPanel.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Skins/SkinPalette.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QPainter>
#include <QTimer>

#include <chrono>

namespace {

const QString cGUICategory = QStringLiteral("gui");
const QString cSection = QStringLiteral("ProgressBar");

} // namespace

TProgressPanel::TProgressPanel(QWidget* iParent, IInstanceData* iInstance, IPlayoutEngine* iEngine)
    : QWidget(iParent), fInstance(iInstance), fEngine(iEngine)
{
    if (!fEngine && iInstance) {
        IModuleList* modules = iInstance->GetModules();
        const TRef<IPlayoutModule> module = modules ? modules->Find<IPlayoutModule>(false) : TRef<IPlayoutModule>();
        if (module)
            fEngine = module->GetEngine();
    }
    if (!fEngine)
        throw EMessage(QStringLiteral("Engine not found"));
    // Qt no longer clears the background, so both branches of paintEvent must cover the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    fSkin = TProgressBarSkin::CreateDefault();
    LoadSkin();
    fOptions = {pboRamp, pboSplit};
    int interval = 100;
    if (IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr) {
        TProgressBarOptions options;
        // Collected from an empty set, with fOptions as the defaults: a key set to off removes a
        // default, so Split switched off leaves pboRamp alone.
        for (int value = 0; value < EnumTypeInfo<TProgressBarOption>().Count(); ++value) {
            const auto option = static_cast<TProgressBarOption>(value);
            if (config->ReadOnOff(cGUICategory, cSection, TEnum<TProgressBarOption>::ToKey(option),
                                  fOptions.Contains(option)))
                options.Include(option);
        }
        fOptions = options;
        // At 0 a QTimer would fire on each pass of the event loop.
        interval = std::max(1, config->ReadInteger(cGUICategory, cSection, QStringLiteral("UpdateInterval"), 100));
    }
    setFixedHeight(32);
    fTimer = new QTimer(this);
    fTimer->setInterval(interval);
    connect(fTimer, &QTimer::timeout, this, &TProgressPanel::Tick);
    fTimer->start();
}

TProgressPanel::~TProgressPanel()
{
    fTimer->stop();
}

int TProgressPanel::GetUpdateInterval() const { return fTimer->interval(); }

void TProgressPanel::LoadSkin()
{
    fSkin = TProgressBarSkin::LoadSkin(*GetSkinSectionValues(fInstance, cSection), QString());
}

void TProgressPanel::Tick()
{
    const QList<TRef<IPlayerControl>> players = fEngine->GetActivePlayers();
    if (fOptions.Contains(pboAutoHide))
        setVisible(!players.isEmpty());
    else
        setVisible(true);
    const TRef<IPlayerControl> player = players.isEmpty() ? TRef<IPlayerControl>() : players.first();
    fValues = {};
    if (player) {
        const TPlayerSnapshot snapshot = player->GetSnapshot();
        if (player != fPlayer || snapshot.ItemSerial != fItemSerial) {
            // Once per item: its cue points under the player's read lock.
            player->BeginRead();
            // A failed read leaves fPlayer and fItemSerial as they were, so the next tick tries
            // again.
            try {
                const TRef<IPlaylistItem> item = player->GetItem();
                fItemValues = TProgressBarValues::Read(item.Get(), player->GetSource().Get());
            } catch (...) {
                player->EndRead();
                throw;
            }
            player->EndRead();
            fItemSerial = snapshot.ItemSerial;
        }
        fValues = fItemValues;
        const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        const qint64 frame = snapshot.FrameAt(now);
        // 441000 frames at 44100 give 10.0 seconds; a negative frame or a rate of 0 keeps the
        // position of fItemValues.
        if (frame >= 0 && snapshot.Rendered.Rate > 0)
            fValues.Position = double(frame) / snapshot.Rendered.Rate;
    }
    // Stored after the comparison above, which needs the previous player. Null when idle, so the
    // next start reads its cue points anew.
    fPlayer = player;
    if (isVisible())
        update();
}

void TProgressPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const TProgressBarColors colors = ResolveProgressBarColors(GetInstanceSkinManager(fInstance).Get(), fSkin);
    if (fPlayer) {
        DrawProgressBar(fValues, true, fOptions, colors, rect(), painter);
        return;
    }
    painter.fillRect(rect(), TColorToQColor(colors[pbcIdle]));
    painter.setPen(TColorToQColor(colors[pbcBorder]));
    // A one-pixel outline reaches one past the rectangle's width and height; without the -1 its
    // right and bottom edges would be cut off.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
