/*
 * Records speech over the end of item A and the start of item B and turns each recording into a
 * take. The constructor clones both items, builds the window and opens players and microphone.
 * Buttons and remote commands meet in ExecuteAction, which starts and stops the players and the
 * recording. While a recording runs, a timer samples the fader levels into envelopes and TrackCart
 * logs cartwall players; MakeTake combines these with the samples. Save picks the focused take,
 * Finish closes the window, and WriteBack puts the result into the playlist.
 */
#include "modules/VoiceTracking/VTRecorderForm.h"

#include "Cartwall/CartwallControlIntf.h"
#include "Cartwall/CartwallItemIntf.h"
#include "Cartwall/CartwallModuleIntf.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/DurationTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/MessageDialogEx.h"
#include "Foundation/SystemTools.h"
#include "Foundation/TickCount.h"
#include "GUI/Controls/ALButton.h"
#include "GUI/Controls/VolumeFader.h"
#include "GUI/MainWindow/MainForm.h"
#include "GUI/Peakmeter.h"
#include "GUI/Skins/ButtonSkin.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Waveform/WaveformDisplay.h"
#include "GUI/PlaybackTreeView/PlaybackTreeView.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "Playlist/Items/Envelope.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playout/BaseSourceControl.h"
#include "Playout/Forms/ItemEditing/MixEditorForm.h"
#include "Playout/PlayoutEngineIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/VoiceTracking/VTModule.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"

#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QThread>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

const QString cSection = QStringLiteral("VTRecorder");
// Milliseconds, for the display refresh and the envelope sampling alike: a fader move is recorded
// at about ten points a second.
constexpr int cTimerInterval = 100;
const QString cTimeFormat = QStringLiteral("hh:n!n:ss.u");

// The QPointer empties itself when the form is destroyed, so it cannot point to a deleted
// recorder. Being a function-local static, it is created on first use.
QPointer<TVTRecorderForm>& ActiveRecorder()
{
    static QPointer<TVTRecorderForm> active;
    return active;
}

// The microphone's scrolling waveform, in the waveform skin's background
// and wave colours.
class TVTMicBox final : public QWidget
{
public:
    // The colours are fetched through a callback at each paint, so a changed skin shows at the
    // next one.
    TVTMicBox(QWidget* iParent, TVTRecordPeakWindow& iPeaks, std::function<TWaveformColors()> iColors,
              std::function<void()> iResized)
        : QWidget(iParent), fPeaks(iPeaks), fColors(std::move(iColors)), fResized(std::move(iResized))
    {
        setMinimumHeight(60);
        // Painted whole every time: nothing behind it to draw first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const TWaveformColors colors = fColors();
        QPainter painter(this);
        fPeaks.Paint(painter, width(), height(), colors[std::size_t(wcBackground)], colors[std::size_t(wcNormal)]);
    }
    // A new width means a new number of samples per pixel, so the peak window is sized again and
    // starts out empty, even in the middle of a recording.
    void resizeEvent(QResizeEvent*) override { fResized(); }

private:
    TVTRecordPeakWindow& fPeaks;
    std::function<TWaveformColors()> fColors;
    std::function<void()> fResized;
};

// A panel the form paints through a callback: the item progress bars.
class TVTPaintBox final : public QWidget
{
public:
    TVTPaintBox(QWidget* iParent, std::function<void(QPainter&, const QRect&)> iPaint)
        : QWidget(iParent), fPaint(std::move(iPaint))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        fPaint(painter, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> fPaint;
};

} // namespace

// The players' own source-control class; it adds nothing to the base.
class TVTPlayerSourceControl final : public TBaseSourceControl
{
    KV_CLASS(TVTPlayerSourceControl, TBaseSourceControl)

public:
    using TBaseSourceControl::TBaseSourceControl;

protected:
    ~TVTPlayerSourceControl() override = default;
};

KV_DEFINE_CLASS(TVTPlayerSourceControl, [](TClassInfoBuilder<TVTPlayerSourceControl>&) {})
KV_DEFINE_CLASS(TVTRecorderForm, [](TClassInfoBuilder<TVTRecorderForm>&) {})

TVTRecorderForm::TVTRecorderForm(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext,
                                 IPlaylistItem* iItemA, IPlaylistItem* iItemB)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Tr("Voice Track Recorder"));
    resize(784, 606);
    // Kept as a function member, so a caller can answer the questions without a dialog.
    Confirm = [](const QString& iText, bool iYesIsDefault) { return ConfirmYesNo(iText, iYesIsDefault); };
    if (IModuleList* modules = iInstance->GetModules())
        fModule = modules->Find<IVTModule>(false);
    if (fModule) {
        // Read once for the life of the window, unlike the options, which Options() fetches from
        // the module at each use.
        fProgressBarOptions = fModule->GetProgressBarOptions();
        // Matched by VTStopped in the destructor; the module counts the open recorders by these
        // calls.
        fModule->VTStarted();
    }
    // Seconds before A's playback end at which OpenSlot places the player; 10 if the entry is
    // missing.
    if (IConfiguration* config = iInstance->GetConfig())
        fPreroll = config->ReadInteger(cVTCategory, QStringLiteral("Recorder"), QStringLiteral("Preroll"), 10);
    const std::array<IPlaylistItem*, 2> items{iItemA, iItemB};
    for (int i = 0; i < 2; ++i) {
        TSlotData& slot = fSlots[std::size_t(i)];
        // Made for an empty slot too, because StartRecording clears both envelopes without looking
        // at the items.
        slot.VolumeEnvelope = TRef<IEnvelope>(MakeInstanceObject<TEnvelope>(iInstance));
        // A missing or uncueable neighbour leaves the slot without item and player; recording
        // works with one neighbour or none.
        if (!items[std::size_t(i)] || !items[std::size_t(i)]->IsCueable())
            continue;
        slot.OriginalItem = TRef<IPlaylistItem>(items[std::size_t(i)]);
        // The window works on a clone. The caller's item gets the result from WriteBack after a
        // save, so a cancelled session leaves it as it was.
        slot.ClonedItem = ClonePlaylistItem(items[std::size_t(i)]);
        // An earlier voice track's points do not survive into this one.
        slot.ClonedItem->GetVolumeEnvelope()->RemoveByTag(i == 0 ? cVTEndTag : cVTBeginTag);
    }
    // Both skins have to exist before the first UpdateControls, which applies them to the buttons.
    fDefaultButtonSkin = std::make_unique<TALButtonSkin>(TRef<ISkinManager>(SkinManager()));
    fDefaultButtonSkin->LoadDefaults();
    fRecordButtonSkin = std::make_unique<TALButtonSkin>(TRef<ISkinManager>(SkinManager()));
    fRecordButtonSkin->LoadDefaults();
    // Red while recording; the button is disabled then, so its
    // disabled-active state shows the same red.
    for (const TButtonState state : {bsActive, bsDisabledActive})
        fRecordButtonSkin->GetStateConfig(state).Color = TColorConfig(pcRed);
    // The widgets come before the slots: OpenSlot writes into their title labels and level meters.
    BuildWindow();
    fTitle->setText(QStringLiteral("VoiceTrack-") +
                    QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    if (const TRef<IBassAudioModule> engine = GetBassAudioModule(iInstance))
        if (const TRef<IRecordAudioRouting> routing = engine->GetRecordRouting())
            fRecordDevice = routing->GetRecordDevice(QStringLiteral("VT_Mic"));
    OpenSlot(TVTSlot::slotA, QStringLiteral("VT_PlayerA"));
    OpenSlot(TVTSlot::slotB, QStringLiteral("VT_PlayerB"));
    for (TSlotData& slot : fSlots)
        slot.Waveform->SetItem(slot.ClonedItem.Get());
    StartMonitoring();
    // Through this observation the remote controller's commands reach DoProcessMessage.
    if (TMessageQueue* queue = MessageQueue())
        if (const TRef<IObservable> remotes = Query<IObservable>(iInstance->GetRemoteController()))
            queue->BeginObserve(remotes.Get());
    // Brings player, fader and stored level to 0 dB and announces it, so listeners to
    // MSG_VT_VOLUME know the level from the start.
    SetSlotVolume(TVTSlot::slotA, QStringLiteral("GUI"), 0);
    SetSlotVolume(TVTSlot::slotB, QStringLiteral("GUI"), 0);
    TakeOverCartwall();
    UpdateControls();
    // A session starts with a recording: the keyboard starts there too.
    fRecordStart->setFocus(Qt::OtherFocusReason);
    fDisplayTimer.start(cTimerInterval, this);
    fEnvelopeTimer.start(cTimerInterval, this);
}

// Takes the session down from the users to what they use: first the timers, whose handlers read
// the players, then the recorder, the meters and waveforms, the monitor and the players. The
// cartwall gets its former mode back, and the module is told last.
TVTRecorderForm::~TVTRecorderForm()
{
    fDisplayTimer.stop();
    fEnvelopeTimer.stop();
    if (Instance() && !parentWidget())
        SaveFormPosition(Instance(), cSection, *this);
    fRecorder = nullptr;
    fPeakmeterMic->SetLevelInfo(nullptr);
    for (TSlotData& slot : fSlots) {
        // Meters and waveforms are child widgets, deleted by the base class after this body. They
        // are detached here, before the players and items they show are gone.
        slot.Peakmeter->SetLevelInfo(nullptr);
        slot.Waveform->SetItem(nullptr);
    }
    if (fRecordDevice && fMonitorSource)
        fRecordDevice->ReleaseDevice();
    if (fMonitorSource)
        fMonitorSource->Stop();
    fMonitorSource = nullptr;
    fMonitorSink = nullptr;
    for (TSlotData& slot : fSlots)
        if (slot.SourceControl)
            slot.SourceControl->Stop();
    // Set only by a successful TakeOverCartwall, so a cartwall that was left alone is not touched
    // here either.
    if (fCartwallControl) {
        if (TMessageQueue* queue = MessageQueue())
            queue->EndObserve(fCartwallControl.Get());
        fCartwallControl->SetOnAirModeEx(fCartwallLastOnAirMode, true);
    }
    if (fModule)
        fModule->VTStopped();
    // Only this window's own reference: another recorder stays the active one.
    if (ActiveRecorder() == this)
        ActiveRecorder() = nullptr;
}

// Returned by reference, so the handler can be exchanged for the whole process. The default one
// reads the window's title and therefore needs a window.
std::function<void(QWidget*, const QString&)>& TVTRecorderForm::ErrorHandler()
{
    static std::function<void(QWidget*, const QString&)> handler = [](QWidget* iWindow, const QString& iText) {
        QMessageBox::warning(iWindow, iWindow->windowTitle(), iText);
    };
    return handler;
}

TVTRecorderForm* TVTRecorderForm::Active()
{
    return ActiveRecorder().data();
}

// Puts the cartwall into voice-tracking mode if there is a playout engine, the cartwall module is
// loaded and the option is on. A control kept in fCartwallControl afterwards marks the cartwall as
// taken over; StartRecording and the destructor go by it.
void TVTRecorderForm::TakeOverCartwall()
{
    TRef<IPlayoutEngine> engine;
    IModuleList* modules = Instance()->GetModules();
    if (!TryGetPlayoutEngine(Instance(), engine) || !modules || !modules->Contains<IVTCartwallModule>() ||
        !Options().Contains(vtoCartwall))
        return;
    fCartwallControl = engine->GetCartwallControl();
    if (!fCartwallControl)
        return;
    // Has to be read before the switch, or the destructor would restore oamVT instead of the
    // former mode.
    fCartwallLastOnAirMode = fCartwallControl->GetOnAirMode();
    fCartwallControl->SetOnAirMode(oamVT);
    if (TMessageQueue* queue = MessageQueue()) {
        queue->BeginObserve(fCartwallControl.Get());
        for (const TMessageType type :
             {MSG_CARTPLAYERCONTROL_START, MSG_CARTPLAYERCONTROL_FADEOUT, MSG_CARTPLAYERCONTROL_STOP})
            queue->SubscribeToMessage(type);
    }
}

// Logs which carts were started and ended during a recording, for MakeTake to build into the take.
// Messages outside a recording are ignored.
void TVTRecorderForm::TrackCart(const TMessageRec& iMessage)
{
    if (!fIsRecording)
        return;
    const TRef<IInterface> cart = iMessage.Data.value(0).value<TRef<IInterface>>();
    const TRef<IAudioCartwallItem> audio = Query<IAudioCartwallItem>(cart.Get());
    if (!audio)
        return;
    // The same tick clock as the marks in fTimes, so cart times can be set against the start of
    // the recording.
    const qint64 now = qint64(TickCount64());
    if (iMessage.MessageType == MSG_CARTPLAYERCONTROL_START) {
        const TRef<IPlaylistItem> item = audio->GetPlaylistItem();
        if (item && item->IsCueable())
            fCartItems.append(TVTCartInfo{cart, item, now, 0, false});
        return;
    }
    // A StopTS of 0 marks a cart still running. A fade-out at tick 5000 closes the entry with
    // FadeOut true; the stop that follows at 7000 finds no open entry and changes nothing. A cart
    // started again has a new entry of its own.
    for (TVTCartInfo& info : fCartItems)
        if (info.CartwallItem.Get() == cart.Get() && info.StopTS == 0) {
            info.StopTS = now;
            info.FadeOut = iMessage.MessageType == MSG_CARTPLAYERCONTROL_FADEOUT;
        }
}

// Asked anew each time, so a changed setting takes effect in an open window at the next step that
// uses it.
TVTOptions TVTRecorderForm::Options() const
{
    return fModule ? fModule->GetOptions() : DefaultVTOptions();
}

// Creates the widgets and connects them; the slots are still without players here. Callbacks that
// need a player look it up when they run, so a slot that stays empty needs no special wiring.
void TVTRecorderForm::BuildWindow()
{
    auto* layout = new QVBoxLayout(this);
    auto* rows = new QGridLayout();
    layout->addLayout(rows);
    // The caption doubles as the object name by which Button() finds the widget, which is why it
    // is not translated.
    auto button = [this](const QString& iCaption, std::function<void()> iAction) {
        auto* result = new TALButton(this);
        result->setText(iCaption);
        result->setObjectName(iCaption);
        result->setFocusPolicy(Qt::StrongFocus);
        connect(result, &TALButton::clicked, this, std::move(iAction));
        return result;
    };
    const bool showTitle = Options().Contains(vtoShowTitle);
    // One row per slot and the microphone's: name, waveform, level meter,
    // fader (A and B), then the time above its three buttons and, for A and
    // B, the item's progress bar.
    const auto rightPanel = [rows](int iRow, QLabel* iTime, std::initializer_list<TALButton*> iButtons,
                                         QWidget* iProgressBar) {
        auto* panel = new QVBoxLayout();
        panel->addWidget(iTime);
        auto* buttons = new QHBoxLayout();
        for (TALButton* b : iButtons)
            buttons->addWidget(b);
        panel->addLayout(buttons);
        if (iProgressBar)
            panel->addWidget(iProgressBar);
        rows->addLayout(panel, iRow, 4);
    };
    for (int i = 0; i < 2; ++i) {
        TSlotData& slot = fSlots[std::size_t(i)];
        const bool isA = i == 0;
        const TVTSlot which = isA ? TVTSlot::slotA : TVTSlot::slotB;
        rows->addWidget(new QLabel(isA ? QStringLiteral("A") : QStringLiteral("B"), this), i, 0);
        auto* waveformColumn = new QVBoxLayout();
        slot.Title = new QLabel(this);
        slot.Title->setVisible(showTitle);
        waveformColumn->addWidget(slot.Title);
        slot.Waveform = new TWaveformDisplay(this, Instance());
        slot.Waveform->setObjectName(isA ? QStringLiteral("WaveformA") : QStringLiteral("WaveformB"));
        slot.Waveform->setMinimumHeight(80);
        // The cast relies on the display passing itself as the sender.
        slot.Waveform->OnGetPosition = [this](QObject* iSender) {
            return HandleGetPosition(static_cast<TWaveformDisplay*>(iSender));
        };
        slot.Waveform->OnSetPosition = [this](QObject* iSender, double iPosition) {
            HandleSetPosition(static_cast<TWaveformDisplay*>(iSender), iPosition);
        };
        waveformColumn->addWidget(slot.Waveform, 1);
        rows->addLayout(waveformColumn, i, 1);
        slot.Peakmeter = new TPeakmeter(this, Instance(), poVertical);
        slot.Peakmeter->setFixedWidth(16);
        rows->addWidget(slot.Peakmeter, i, 2);
        slot.Fader = new TVolumeFader(this, Instance());
        slot.Fader->setMinimumHeight(80);
        // Slot and form are captured by value, since the lambda lives on after this pass of the
        // loop.
        slot.Fader->OnChange = [this, which](QObject*, float iLevel) {
            SetSlotVolume(which, QStringLiteral("GUI"), iLevel);
        };
        rows->addWidget(slot.Fader, i, 3);
        slot.Time = new QLabel(QStringLiteral("00:00:00"), this);
        slot.Start = button(QStringLiteral("START"), [this, isA] {
            ExecuteAction(isA ? TVTAction::vaStartA : TVTAction::vaStartB);
        });
        slot.Stop = button(QStringLiteral("STOP"), [this, isA] {
            ExecuteAction(isA ? TVTAction::vaStopA : TVTAction::vaStopB);
        });
        slot.FadeOut = button(QStringLiteral("FADEOUT"), [this, isA] {
            ExecuteAction(isA ? TVTAction::vaFadeOutA : TVTAction::vaFadeOutB);
        });
        // Two players share the captions: their names tell them apart.
        for (TALButton* b : {slot.Start, slot.Stop, slot.FadeOut})
            b->setObjectName((isA ? QStringLiteral("A ") : QStringLiteral("B ")) + b->text());
        slot.ProgressBar = new TVTPaintBox(this, [this, which](QPainter& iPainter, const QRect& iRect) {
            PaintProgressBar(which, iPainter, iRect);
        });
        slot.ProgressBar->setFixedHeight(12);
        rightPanel(i, slot.Time, {slot.Start, slot.Stop, slot.FadeOut}, slot.ProgressBar);
    }
    rows->addWidget(new QLabel(QStringLiteral("M"), this), 2, 0);
    fMicBox = new TVTMicBox(
        this, fPeaks, [this] { return fRecordWaveformSkin.ResolveColors(SkinManager()); },
        [this] {
            // Width 0 serves while fMicBox is still null, and rate 0 when there is no record
            // device; either one makes the peak window collect nothing.
            fPeaks.Resize(fMicBox ? fMicBox->width() : 0, fRecordDevice ? fRecordDevice->GetSamplerate() : 0,
                          fRecordDevice ? fRecordDevice->GetChannelCount() : 0,
                          fRecordDevice ? fRecordDevice->GetSampleFormat() : sfFloat);
        });
    rows->addWidget(fMicBox, 2, 1);
    fPeakmeterMic = new TPeakmeter(this, Instance(), poVertical);
    fPeakmeterMic->setFixedWidth(16);
    rows->addWidget(fPeakmeterMic, 2, 2);
    fMicTime = new QLabel(QStringLiteral("--"), this);
    fRecordStart = button(QStringLiteral("RECORD START"), [this] { ExecuteAction(TVTAction::vaRecordStart); });
    fRecordStop = button(QStringLiteral("RECORD STOP"), [this] { ExecuteAction(TVTAction::vaRecordStop); });
    fRecordCancel = button(QStringLiteral("RECORD CANCEL"), [this] { ExecuteAction(TVTAction::vaRecordCancel); });
    rightPanel(2, fMicTime, {fRecordStart, fRecordStop, fRecordCancel}, nullptr);
    rows->setColumnStretch(1, 1);

    fTakeList = new QTreeWidget(this);
    fTakeList->setColumnCount(3);
    fTakeList->setHeaderHidden(true);
    fTakeList->setRootIsDecorated(false);
    // EDIT and SAVE act on the current row, so their enabled state has to follow the selection.
    connect(fTakeList, &QTreeWidget::currentItemChanged, this, [this] { UpdateControls(); });
    connect(fTakeList, &QTreeWidget::itemDoubleClicked, this, [this] { Edit(); });
    layout->addWidget(fTakeList);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(new QLabel(Tr("Title:"), this));
    fTitle = new QLineEdit(this);
    bottom->addWidget(fTitle);
    fEdit = button(QStringLiteral("EDIT"), [this] { Edit(); });
    fSave = button(QStringLiteral("SAVE"), [this] { Save(); });
    fCancel = button(QStringLiteral("CANCEL"), [this] { CancelWindow(); });
    bottom->addWidget(fEdit);
    bottom->addWidget(fSave);
    bottom->addWidget(fCancel);
    layout->addLayout(bottom);
    fStatus = new QLabel(this);
    layout->addWidget(fStatus);
}

// Finds a button by object name: the plain caption for the microphone and bottom rows, "A START"
// or "B START" and the like for the players.
TALButton* TVTRecorderForm::Button(const QString& iCaption) const
{
    return findChild<TALButton*>(iCaption);
}

// Joins the clone's audio source and the routing node's sink into a player. An Exception on the
// way is reported and leaves SourceControl null, so the window still opens; other methods take a
// null SourceControl as the sign of a slot that cannot play.
void TVTRecorderForm::OpenSlot(TVTSlot iSlot, const QString& iNode)
{
    TSlotData& slot = fSlots[Index(iSlot)];
    if (!slot.ClonedItem)
        return;
    const QString artist = slot.ClonedItem->GetArtist();
    slot.Title->setText(artist.isEmpty() ? slot.ClonedItem->GetTitle()
                                         : QStringLiteral("%1 - %2").arg(slot.ClonedItem->GetTitle(), artist));
    try {
        IFactory* factory = Instance()->GetFactory();
        const TRef<IAudioSource> source = slot.ClonedItem->BuildSource(apVT);
        const TRef<IAudioSink> sink = Query<IAudioSink>(factory->CreatePlaybackSink(iNode).Get());
        if (!source || !sink)
            throw EMessage(Tr("No audio output for %1").arg(iNode));
        slot.SourceControl = TRef<ISourceControl>(MakeInstanceObject<TVTPlayerSourceControl>(Instance(), sink, source));
        // Both players get the automatic cue-out; the automatic fade-out is for A alone.
        TSourceControlOptions options{scoAutoCueOut};
        if (iSlot == TVTSlot::slotA) {
            const double end = slot.ClonedItem->GetEffectivePlaybackEnd();
            // With an end at 180 s and a preroll of 10, A is placed at 170 s. An item that ends at
            // 6 s would give -4, so its cue-in is taken instead.
            slot.SourceControl->SetPosition(
                std::max(slot.ClonedItem->GetCuePosition(ptCueIn), end - fPreroll));
            if (Options().Contains(vtoAutoFadeOutPlayerA))
                options.Include(scoAutoFadeOut);
        }
        slot.SourceControl->SetOptions(options);
        // State changes of the player come back as MSG_SOURCECONTROL_CHANGE and refresh the
        // buttons.
        if (TMessageQueue* queue = MessageQueue())
            queue->BeginObserve(slot.SourceControl.Get());
        slot.Peakmeter->SetLevelInfo(slot.SourceControl->GetLevelInfo());
    } catch (const Exception& e) {
        slot.SourceControl = nullptr;
        ErrorHandler()(this, Tr("Error opening %1: %2").arg(slot.ClonedItem->GetTitle(), e.Message()));
    }
}

// Sends the microphone to the "VT_Mic" output and connects its level meter. A failure is reported
// but does not keep the window from opening.
void TVTRecorderForm::StartMonitoring()
{
    if (!fRecordDevice)
        return;
    try {
        IFactory* factory = Instance()->GetFactory();
        // Held until the destructor and not just during a recording, so meter and monitor run
        // between takes as well.
        fRecordDevice->AcquireDevice();
        const TRef<IPlaylistItem> dummy = factory->CreateDummyPlaylistItem();
        fMonitorSink = Query<IAudioSink>(factory->CreatePlaybackSink(QStringLiteral("VT_Mic")).Get());
        fMonitorSource = factory->CreateRecordDeviceAudioSource(dummy.Get(), fRecordDevice.Get(), 0, 0, 0, 0);
        if (fMonitorSink && fMonitorSource) {
            fMonitorSource->Attach(fMonitorSink.Get());
            fMonitorSource->Start();
        }
        fPeakmeterMic->SetLevelInfo(fRecordDevice->GetLevelInfo());
    } catch (const Exception& e) {
        ErrorHandler()(this, Tr("Error setting up recording/monitoring: %1").arg(e.Message()));
    }
}

// Counterpart of the SaveFormPosition call in the destructor, with the same section and the same
// condition: a window with a parent widget keeps no position.
void TVTRecorderForm::RestorePosition()
{
    if (Instance() && !parentWidget())
        RestoreFormPosition(Instance(), cSection, *this, false);
}

// A fading player is in state scsFading and so does not count as playing.
bool TVTRecorderForm::IsPlaying(TVTSlot iSlot) const
{
    const ISourceControl* control = fSlots[Index(iSlot)].SourceControl.Get();
    return control && control->GetState() == scsPlaying;
}

// The level at the top of the curve of A's fader, position 1.0. ParseVTVolumeCommand gets it for
// commands to either player.
float TVTRecorderForm::MaxFaderLevel() const
{
    const TVolumeFader* fader = fSlots[0].Fader;
    return FaderCurvePositionToLevel(fader ? const_cast<TVolumeFader*>(fader)->Skin().Curve : fcDefault, 1.0f);
}

// The common path for buttons and remote commands. A command can arrive in any state, whatever the
// buttons allow, so each case checks its own conditions and does nothing if they do not hold. The
// time is read once at the top, before a player call can delay it.
void TVTRecorderForm::ExecuteAction(TVTAction iAction)
{
    TSlotData& a = fSlots[0];
    TSlotData& b = fSlots[1];
    const qint64 now = qint64(TickCount64());
    switch (iAction) {
    case TVTAction::vaStartA:
        if (a.SourceControl) {
            // The place to which STOP takes the player back.
            fItemAStartPos = a.SourceControl->GetPosition();
            if (!fIsRecording)
                a.SourceControl->Play();
        }
        break;
    case TVTAction::vaFadeOutA:
        if (IsPlaying(TVTSlot::slotA)) {
            // The tick of the press is kept during a recording, so that the take can fade A at the
            // same moment.
            a.SourceControl->FadeOut();
            if (fIsRecording)
                fTimes.FadeOutTime = now;
        }
        break;
    case TVTAction::vaStopA:
        // A fading player can be stopped as well, for instance by a remote command while the STOP
        // button is disabled.
        if (a.SourceControl &&
            (a.SourceControl->GetState() == scsPlaying || a.SourceControl->GetState() == scsFading)) {
            a.SourceControl->Stop();
            a.SourceControl->SetPosition(fItemAStartPos);
            if (fIsRecording)
                fTimes.StopTime = now;
        }
        break;
    case TVTAction::vaStartB:
        if (b.SourceControl) {
            if (fIsRecording) {
                // B starts once per recording: a second start would move the mark from which the
                // take is built. The break leaves the switch only, so the controls are still
                // refreshed.
                if (fTimes.PlayerBStartTime != 0)
                    break;
                fTimes.PlayerBStartTime = now;
            }
            b.SourceControl->Play();
        }
        break;
    case TVTAction::vaFadeOutB:
        // The take notes just a start time for B, so fading or stopping it is refused while a
        // recording runs.
        if (b.SourceControl && !fIsRecording)
            b.SourceControl->FadeOut();
        break;
    case TVTAction::vaStopB:
        if (b.SourceControl && !fIsRecording)
            b.SourceControl->Stop();
        break;
    case TVTAction::vaRecordStart:
        if (!fIsRecording)
            StartRecording();
        break;
    case TVTAction::vaRecordStop:
        if (fIsRecording) {
            // StopRecording completes samples and envelopes, and MakeTake reads both, so the order
            // is fixed.
            StopRecording();
            MakeTake();
        }
        break;
    case TVTAction::vaRecordCancel:
        // Without MakeTake the recording leaves no row, and the next start replaces its samples,
        // marks and envelopes.
        if (fIsRecording)
            StopRecording();
        break;
    }
    // Comes before the focus moves: SAVE's enabled state is read below, and a disabled button does
    // not take the focus.
    UpdateControls();
    // The keyboard follows the speaker's next step: the button just pressed
    // is disabled now, and Space goes on with RECORD STOP, then SAVE.
    TALButton* next = nullptr;
    if (iAction == TVTAction::vaRecordStart && fIsRecording)
        next = fRecordStop;
    else if (iAction == TVTAction::vaRecordStop && !fIsRecording)
        next = fSave->isEnabled() ? fSave : fRecordStart;
    else if (iAction == TVTAction::vaRecordCancel && !fIsRecording)
        next = fRecordStart;
    if (next)
        next->setFocus(Qt::OtherFocusReason);
}

// Brings players, cartwall, envelopes and marks into a known state, then starts the device.
// Whatever the previous run left in these fields is cleared here, not when that run ends, because
// MakeTake still needs it then.
void TVTRecorderForm::StartRecording()
{
    TSlotData& a = fSlots[0];
    TSlotData& b = fSlots[1];
    // Carts that already play are silenced, since only those started during the recording are
    // logged for the take.
    if (fCartwallControl)
        fCartwallControl->StopAllPlayers();
    fIsRecordingWithPlayback = bool(a.SourceControl);
    if (a.SourceControl)
        a.SourceControl->Play();
    fMicBox->resize(fMicBox->size());
    fPeaks.Resize(fMicBox->width(), fRecordDevice ? fRecordDevice->GetSamplerate() : 0,
                  fRecordDevice ? fRecordDevice->GetChannelCount() : 0,
                  fRecordDevice ? fRecordDevice->GetSampleFormat() : sfFloat);
    fCartItems.clear();
    b.VolumeEnvelope->Clear();
    // B may still be playing from a preview; in the take it begins with START B. A fader away from
    // 0 dB gives its envelope a first point at the item's start.
    if (b.SourceControl) {
        b.SourceControl->Stop();
        if (b.Volume != 0)
            b.VolumeEnvelope->AddPoint(0, b.Volume, cVTBeginTag);
    }
    a.VolumeEnvelope->Clear();
    // Clears the marks of the last run; a PlayerBStartTime of 0 is what lets START B act again.
    fTimes = TVTRecordingTimes{};
    if (a.SourceControl) {
        // The spot in A where the voice begins. StopRecording puts the player back here for the
        // next take.
        fTimes.RecordStartPos = a.SourceControl->GetPosition();
        if (a.Volume != 0) {
            // Two points a hundredth of a second apart form a step. Starting at 170 s with the
            // fader at -6, A has 0 dB at 170.00 and -6 dB at 170.01, so its part before the
            // recording keeps its level.
            a.VolumeEnvelope->AddPoint(fTimes.RecordStartPos, 0, cVTEndTag);
            a.VolumeEnvelope->AddPoint(fTimes.RecordStartPos + 0.01, a.Volume, cVTEndTag);
        }
    }
    // Each recording writes into a new buffer, which leaves the data of earlier takes untouched.
    fSampleData = TRef<IWritableFileData>(MakeInstanceObject<TVTMemoryStreamAdapter>(Instance(), &fPeaks));
    if (fRecordDevice)
        fRecorder = fRecordDevice->RecordToFileData(fSampleData.Get());
    // Read after the device has started, so its start-up time does not count as recorded time in
    // AwaitRecordedSamples.
    fTimes.RecordStartTime = qint64(TickCount64());
    fIsRecording = true;
    fEdit->setEnabled(false);
    fSave->setEnabled(false);
    fCancel->setEnabled(false);
}

// Ends a recording for RECORD STOP, RECORD CANCEL and a closing window alike. Samples, marks and
// envelopes stay in place for MakeTake, which is up to the caller.
void TVTRecorderForm::StopRecording()
{
    TSlotData& a = fSlots[0];
    TSlotData& b = fSlots[1];
    // The recording ends first, at the press: stopping the players can
    // take a moment on a sound server, and the voice file must be as long
    // as the recording ran.
    AwaitRecordedSamples();
    fRecorder = nullptr;
    if (a.SourceControl) {
        a.SourceControl->Stop();
        if (a.Volume != 0)
            a.VolumeEnvelope->AddPoint(a.ClonedItem->GetDuration(), a.Volume, cVTEndTag);
        // Lets the next take start from the same point in A.
        if (fTimes.RecordStartPos >= 0)
            a.SourceControl->SetPosition(fTimes.RecordStartPos);
    }
    if (b.SourceControl) {
        // B's envelope returns to 0 dB at the position reached, so the rest of the item is not
        // held at the fader's level. The position is read before the player stops.
        if (b.Volume != 0)
            b.VolumeEnvelope->AddPoint(b.SourceControl->GetPosition(), 0, cVTBeginTag);
        b.SourceControl->Stop();
    }
    if (Options().Contains(vtoAutoStopCartwall))
        if (IRemoteController* remotes = Instance()->GetRemoteController())
            remotes->ExecuteCommand(QStringLiteral("CARTWALL STOP ALL"));
    fIsRecording = false;
    // EDIT and SAVE are left to UpdateControls, which enables them if a take is focused.
    fCancel->setEnabled(true);
}

// Called while the recorder still runs: it waits until the buffer holds the bytes due for the time
// elapsed since the start.
void TVTRecorderForm::AwaitRecordedSamples()
{
    // The input hands its samples over late (a sound server sends them in
    // fragments): the last ones, spoken before the press, are still on
    // their way. They are awaited, a quarter of a second at most.
    if (!fRecorder || !fSampleData || !fRecordDevice)
        return;
    try {
        const qint64 frameBytes =
            qint64(fRecordDevice->GetChannelCount()) * (fRecordDevice->GetSampleFormat() == sf16bit ? 2 : 4);
        const qint64 elapsedMs = qint64(TickCount64()) - fTimes.RecordStartTime;
        // For 1500 ms at 48000 Hz this is 72000 frames; at 8 bytes for a stereo float frame,
        // 576000 bytes. The division comes before the frame size, so the target is a whole number
        // of frames.
        const qint64 wanted = elapsedMs * fRecordDevice->GetSamplerate() / 1000 * frameBytes;
        const QDeadlineTimer deadline(250);
        // Polls every 2 ms and holds up the GUI thread meanwhile, which is why the wait has a
        // limit.
        while (fSampleData->GetSize() < wanted && !deadline.hasExpired())
            QThread::msleep(2);
    } catch (const Exception&) {
        // A device that closed meanwhile has nothing more to give.
    }
}

// Wraps the raw samples as a WAV, runs the default effects over it and lets MakeVTTake combine it
// with clones, envelopes, marks and carts. Needs a finished recording, with the device format
// unchanged since its start. Take numbers count up for the life of the window.
void TVTRecorderForm::MakeTake()
{
    // These fallbacks give an empty recording a valid format when there is no record device.
    const int rate = fRecordDevice ? fRecordDevice->GetSamplerate() : 48000;
    const int channels = fRecordDevice ? fRecordDevice->GetChannelCount() : 2;
    const TSampleFormat format = fRecordDevice ? fRecordDevice->GetSampleFormat() : sfFloat;
    TRef<IFileData> wav = VTRecordingAsWAV(Instance(), rate, channels, format, TRef<IFileData>(fSampleData));
    if (fModule)
        if (const TRef<IFileDSPPluginList> effects = fModule->GetDefaultEffects(); effects && effects->GetCount() > 0) {
            // If an effect throws, wav still holds the unprocessed recording and the take is made
            // from that; an abort does the same without a message.
            try {
                wav = effects->ProcessFile(wav.Get(), nullptr);
            } catch (const EAbort&) {
            } catch (const Exception& e) {
                ErrorHandler()(this, e.Message());
            }
        }
    const TVTTake take =
        MakeVTTake(Instance(), ++fTakeCounter, fSlots[0].ClonedItem.Get(), fSlots[0].VolumeEnvelope.Get(),
                   fSlots[1].ClonedItem.Get(), fSlots[1].VolumeEnvelope.Get(), fTimes, fCartItems, wav,
                   Options().Contains(vtoAutoFadeOutPlayerA));
    // The recording's own duration: what the file will be.
    const qint64 bytes = fSampleData ? fSampleData->GetSize() : 0;
    // For example, 1152000 bytes at 8 bytes per frame are 144000 frames, or 3 seconds at 48000 Hz.
    // The integer division drops an incomplete last frame.
    const int frameSize = channels * (format == sf16bit ? 2 : 4);
    if (frameSize > 0 && rate > 0)
        Query<IPlaylistItem>(take.ItemMic.Get())->SetDuration(double(bytes / frameSize) / rate);
    // Goes in before the row: selecting the new row runs UpdateControls, which looks the take up
    // in fTakes by its row number.
    fTakes.append(take);
    AddTakeRow(take);
}

// Rows are appended in the order of fTakes and FocusedTake uses the row number as index, so the
// list must not be sorted or thinned out on its own.
void TVTRecorderForm::AddTakeRow(const TVTTake& iTake)
{
    auto* row = new QTreeWidgetItem(fTakeList);
    row->setText(0, Tr("Take %1").arg(iTake.TakeNo));
    row->setText(1, FormatDuration(QStringLiteral("hh:n!nn:ss"), false,
                                   Query<IPlaylistItem>(iTake.ItemMic.Get())->GetDuration()));
    fTakeList->setCurrentItem(row);
    row->setSelected(true);
    fTakeList->scrollToItem(row);
}

// Points into fTakes, so the result is good only until the list changes. Null if no row is
// current.
const TVTTake* TVTRecorderForm::FocusedTake() const
{
    const int index = fTakeList->currentItem() ? fTakeList->indexOfTopLevelItem(fTakeList->currentItem()) : -1;
    return index >= 0 && index < fTakes.size() ? &fTakes[index] : nullptr;
}

// Adds the current fader level at the player's own position, not at a clock time, so the points
// stay right if playback starts late. A fader moved for half a second leaves about five points.
void TVTRecorderForm::SampleEnvelopes()
{
    if (!fIsRecording)
        return;
    for (int i = 0; i < 2; ++i) {
        TSlotData& slot = fSlots[std::size_t(i)];
        if (slot.SourceControl && slot.SourceControl->GetState() == scsPlaying)
            slot.VolumeEnvelope->AddPoint(slot.SourceControl->GetPosition(), slot.Volume,
                                          i == 0 ? cVTEndTag : cVTBeginTag);
    }
}

// Fader moves and remote commands meet here. The level is stored even if vtoAdjustPlayerVolume is
// off: it then shapes the envelopes of the take while the player itself keeps its volume.
void TVTRecorderForm::SetSlotVolume(TVTSlot iSlot, const QString& iSource, float iLevel)
{
    TSlotData& slot = fSlots[Index(iSlot)];
    slot.Volume = iLevel;
    if (slot.SourceControl && Options().Contains(vtoAdjustPlayerVolume))
        slot.SourceControl->SetVolume(iLevel);
    if (slot.Fader)
        slot.Fader->SetLevel(iLevel);
    SendFormMessageWithData(MSG_VT_VOLUME, {iSlot == TVTSlot::slotA ? QStringLiteral("A") : QStringLiteral("B"),
                                            double(iLevel), iSource});
}

// Tries action, window and volume commands in turn. True means the command was recognised, not
// that it had an effect: "VT SAVE" without a take does nothing and still returns true.
bool TVTRecorderForm::ExecuteCommand(const QString& iCommand)
{
    TVTAction action{};
    if (ParseVTActionCommand(iCommand, action)) {
        ExecuteAction(action);
        return true;
    }
    if (iCommand == QLatin1String("VT SAVE")) {
        Save();
        return true;
    }
    if (iCommand == QLatin1String("VT CANCEL")) {
        CancelWindow();
        return true;
    }
    if (iCommand == QLatin1String("VT EDIT")) {
        Edit();
        return true;
    }
    TVTVolumeCommand volume;
    if (ParseVTVolumeCommand(iCommand, MaxFaderLevel(), volume)) {
        SetSlotVolume(volume.Slot, QStringLiteral("REMOTE"), volume.Level);
        return true;
    }
    return false;
}

void TVTRecorderForm::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseInstanceForm::DoProcessMessage(iMessage);
    switch (iMessage.MessageType) {
    case MSG_PLAYLISTITEM_CHANGE: UpdateControls(); break;
    case MSG_SOURCECONTROL_CHANGE:
        if (iMessage.Data.value(0).toInt() == 1)
            UpdateControls();
        break;
    case MSG_EXECUTE:
        if (!iMessage.Data.isEmpty())
            ExecuteCommand(iMessage.Data.value(0).toString());
        break;
    case MSG_CARTPLAYERCONTROL_START:
    case MSG_CARTPLAYERCONTROL_FADEOUT:
    case MSG_CARTPLAYERCONTROL_STOP: TrackCart(iMessage); break;
    default: break;
    }
}

// Both timers arrive here and are told apart by their id; any other timer is the base class's and
// has to be passed on.
void TVTRecorderForm::timerEvent(QTimerEvent* iEvent)
{
    if (iEvent->timerId() == fEnvelopeTimer.timerId())
        SampleEnvelopes();
    else if (iEvent->timerId() == fDisplayTimer.timerId())
        UpdateDisplay();
    else
        TBaseInstanceForm::timerEvent(iEvent);
}

// Refreshes times, waveform and progress bars, from the display timer and at the end of each
// UpdateControls.
void TVTRecorderForm::UpdateDisplay()
{
    const TSlotData& a = fSlots[0];
    const TSlotData& b = fSlots[1];
    // A counts down to its playback end and stays at 0 once that is passed.
    a.Time->setText(a.SourceControl ? QStringLiteral("- ") + FormatDuration(cTimeFormat, false,
                                                                             std::max(0.0, a.ClonedItem->GetEffectivePlaybackEnd() -
                                                                                               a.SourceControl->GetPosition()))
                                    : QString());
    if (b.SourceControl) {
        // Ahead of B's ramp marks their countdowns, else B's position.
        const TRef<IAudioSource> source = b.SourceControl->GetSource();
        const QString ramps =
            FormatCueCountdownDurations(*b.OriginalItem, source.Get(), cTimeFormat, QStringLiteral("/"), false, false, false);
        b.Time->setText(ramps.isEmpty()
                            ? QStringLiteral("+ ") + FormatDuration(cTimeFormat, false, b.SourceControl->GetPosition())
                            : QStringLiteral("R ") + ramps);
    } else {
        b.Time->setText(QString());
    }
    fMicTime->setText(fIsRecording ? FormatDuration(cTimeFormat, false,
                                                    double(qint64(TickCount64()) - fTimes.RecordStartTime) / 1000.0)
                                   : QStringLiteral("--"));
    // Recordings are held in memory, so the free amount, shown in units of 1048576 bytes, tells
    // how much room is left for more takes.
    fStatus->setText(Tr("RAM: %1 MB").arg(GetAvailablePhysicalMemory() / 1048576));
    fMicBox->update();
    for (const TSlotData& slot : fSlots)
        slot.ProgressBar->update();
}

void TVTRecorderForm::UpdateButtonLooks()
{
    // START lights while its player plays, STOP while it does not; RECORD
    // START in red while a recording with playback runs; the rest never.
    for (int i = 0; i < 2; ++i) {
        const TSlotData& slot = fSlots[std::size_t(i)];
        const bool playing = IsPlaying(i == 0 ? TVTSlot::slotA : TVTSlot::slotB);
        fDefaultButtonSkin->HandleButton(*slot.Start, playing);
        fDefaultButtonSkin->HandleButton(*slot.Stop, !playing);
        fDefaultButtonSkin->HandleButton(*slot.FadeOut, false);
    }
    // A recording made without player A does not light the button; StartRecording sets the flag
    // from whether slot A has a player.
    fRecordButtonSkin->HandleButton(*fRecordStart, fIsRecording && fIsRecordingWithPlayback);
    for (TALButton* button : {fRecordStop, fRecordCancel, fEdit, fSave, fCancel})
        fDefaultButtonSkin->HandleButton(*button, false);
}

void TVTRecorderForm::PaintProgressBar(TVTSlot iSlot, QPainter& iPainter, const QRect& iRect) const
{
    const TSlotData& slot = fSlots[Index(iSlot)];
    const TRef<IAudioSource> source = slot.SourceControl ? slot.SourceControl->GetSource() : TRef<IAudioSource>();
    DrawProgressBar(slot.ClonedItem.Get(), source.Get(), false, fProgressBarOptions, SkinManager(), fProgressBarSkin,
                    iRect, iPainter);
}

// Gives 0 for A, 1 for B and -1 for a null or foreign display.
int TVTRecorderForm::SlotOf(const TWaveformDisplay* iDisplay) const
{
    for (int i = 0; i < 2; ++i)
        if (iDisplay && fSlots[std::size_t(i)].Waveform == iDisplay)
            return i;
    return -1;
}

// Returns -1 if the display belongs to no slot or the slot has no player.
double TVTRecorderForm::HandleGetPosition(const TWaveformDisplay* iDisplay) const
{
    const int slot = SlotOf(iDisplay);
    const ISourceControl* control = slot >= 0 ? fSlots[std::size_t(slot)].SourceControl.Get() : nullptr;
    return control ? control->GetPosition() : -1;
}

void TVTRecorderForm::HandleSetPosition(const TWaveformDisplay* iDisplay, double iPosition)
{
    // Positions are fixed while a recording runs: its take measures from them.
    const int slot = SlotOf(iDisplay);
    if (fIsRecording || slot < 0 || !fSlots[std::size_t(slot)].SourceControl)
        return;
    fSlots[std::size_t(slot)].SourceControl->SetPosition(iPosition);
}

// Works out the state of all controls afresh from players, recording flag and focused take, so it
// can be called after any change without knowing what changed. It changes no player and no take.
void TVTRecorderForm::UpdateControls()
{
    const TSlotData& a = fSlots[0];
    const TSlotData& b = fSlots[1];
    a.Fader->setEnabled(bool(a.SourceControl));
    a.Stop->setEnabled(IsPlaying(TVTSlot::slotA));
    a.FadeOut->setEnabled(IsPlaying(TVTSlot::slotA));
    a.Start->setEnabled(a.SourceControl && !fIsRecording);
    a.Peakmeter->SetMuted(!IsPlaying(TVTSlot::slotA));
    // These depend on B's player alone: START has to stay available during a recording, where it
    // marks B's entry.
    for (QWidget* w : std::initializer_list<QWidget*>{b.Fader, b.Stop, b.FadeOut, b.Start})
        w->setEnabled(bool(b.SourceControl));
    b.Peakmeter->SetMuted(!IsPlaying(TVTSlot::slotB));
    fRecordStart->setEnabled(!fIsRecording);
    fRecordStop->setEnabled(fIsRecording);
    fRecordCancel->setEnabled(fIsRecording);
    const bool focused = !fIsRecording && FocusedTake();
    fEdit->setEnabled(focused);
    fSave->setEnabled(focused);
    UpdateButtonLooks();
    UpdateDisplay();
}

// Shows the focused take in the mix editor as a temporary playlist of A, voice and B. The playlist
// gets the take's own items, and a missing neighbour is left out.
void TVTRecorderForm::Edit()
{
    const TVTTake* take = FocusedTake();
    if (!take || fIsRecording)
        return;
    const TRef<IPlaylist> playlist = Instance()->GetFactory()->CreatePlaylist();
    for (const TRef<IPlaylistItem>& item : {take->ItemA, take->ItemVT, take->ItemB})
        if (item)
            playlist->Add(item.Get());
    const double d = take->ItemVT->GetDuration();
    double left = 0, range = 0, from = 0;
    if (take->ItemA) {
        const double end = take->ItemA->GetEffectivePlaybackEnd();
        if (d > 0) {
            // With A ending at 180 s and a voice of 8 s, the view starts at 179 and spans 10 s.
            left = end - 1.0;
            range = d + 2.0;
        }
        // The preview's time line starts at A's cue-in, not at the file's start.
        from = std::max(0.0, end - take->ItemA->GetCuePosition(ptCueIn));
    } else if (d > 0 && take->ItemB) {
        // Without A the voice comes first, so the view starts at 0 and needs one extra second
        // behind it.
        range = d + 1.0;
    }
    // A caller's hook takes the place of the editor dialog and gets the same playlist and view
    // values.
    if (ShowMixEditor) {
        ShowMixEditor(playlist.Get(), left, range, from);
        return;
    }
    TMixEditorForm editor(this, nullptr, Instance());
    editor.SetMode(wemPlaylistExpanded);
    editor.SetPlaylist(playlist.Get());
    if (range > 0)
        editor.WaveformEditor()->ZoomTo(left, range);
    editor.PlayFrom(from);
    editor.exec();
}

// Makes the focused take the result of the session. Nothing is set if there is no such take, a
// recording runs or the user declines.
void TVTRecorderForm::Save()
{
    const TVTTake* take = FocusedTake();
    if (!take || fIsRecording)
        return;
    // With a single take nothing else is lost, so no question is asked.
    if (fTakes.size() > 1 && Options().Contains(vtoSaveConfirmation) &&
        !Confirm(Tr("Use Take %1 and save? This will discard all other takes.").arg(take->TakeNo), true))
        return;
    // The final items are set before OnSuccess runs, because the write-back reads them from the
    // form.
    fFinalItemA = take->ItemA;
    fFinalItemB = take->ItemB;
    fFinalItemMic = take->ItemMic;
    fFinalItemVT = take->ItemVT;
    const QString title = fTitle->text();
    // The inserted item can be a container around the microphone's item, so both get the title.
    Query<IPlaylistItem>(fFinalItemMic.Get())->SetTitle(title);
    fFinalItemVT->SetTitle(title);
    // Comes before Finish, which may close the window and start its deletion.
    if (OnSuccess)
        OnSuccess();
    Finish(true);
}

// Asks only if there is something to lose, a take or a running recording, and the option is on.
bool TVTRecorderForm::MayClose()
{
    if ((fTakes.isEmpty() && !fIsRecording) || !Options().Contains(vtoCancelConfirmation))
        return true;
    return Confirm(Tr("Cancel Voice Tracking? This will discard all recorded takes."), false);
}

void TVTRecorderForm::CancelWindow()
{
    if (!MayClose())
        return;
    Finish(false);
}

// Closes without asking again. A modeless window, or one that deletes itself, is closed; a modal
// one leaves through done, whose result code RunVoiceTrackRecorder tests.
void TVTRecorderForm::Finish(bool iSaved)
{
    if (fIsRecording)
        StopRecording();
    // Tells closeEvent that the question has been settled.
    fClosing = true;
    if (testAttribute(Qt::WA_DeleteOnClose) || !isModal()) {
        setAttribute(Qt::WA_DeleteOnClose);
        close();
        return;
    }
    done(iSaved ? QDialog::Accepted : QDialog::Rejected);
}

void TVTRecorderForm::reject()
{
    // Escape is the CANCEL button.
    CancelWindow();
}

void TVTRecorderForm::closeEvent(QCloseEvent* iEvent)
{
    // A close through the frame asks like CANCEL; declined, the window
    // stays open and keeps the active-recorder bookkeeping.
    if (!fClosing && !MayClose()) {
        iEvent->ignore();
        return;
    }
    // Finish has already stopped the recording on its own path; this covers a close through the
    // frame.
    if (!fClosing && fIsRecording)
        StopRecording();
    fClosing = true;
    TBaseInstanceForm::closeEvent(iEvent);
}

namespace {

// Copies the take into the caller's items and playlist. Without a playlist it stops after the
// encoding.
void WriteBack(IInstanceData* iInstance, IPlaylist* iPlaylist, IPlaylistItem* iItemA, IPlaylistItem* iItemB,
               const TVTRecorderForm& iForm, IPlaylistItem* iInsert)
{
    // Assigning into the existing item keeps its place in the playlist, so IndexOf below still
    // finds A.
    if (iItemA && iForm.FinalItemA())
        iItemA->Assign(iForm.FinalItemA().Get());
    if (iItemB && iForm.FinalItemB())
        iItemB->Assign(iForm.FinalItemB().Get());
    // Runs before the insertion: if it throws, the playlist gets no voice item.
    EncodeVoiceTrackRecording(iInstance, iForm.FinalItemMic().Get());
    if (!iPlaylist)
        return;
    iPlaylist->BeginUpdate();
    const int index = iItemA ? iPlaylist->IndexOf(iItemA) : -1;
    // With A at index 4 the voice goes to 5. Without A, or if A is no longer in the list, it goes
    // to the top.
    iPlaylist->Insert(index >= 0 ? index + 1 : 0, iInsert);
    iPlaylist->EndUpdate();
}

} // namespace

// Creates the recorder without showing it; the caller shows it and sees to its deletion. Throws if
// one is already active.
TVTRecorderForm* OpenVoiceTrackRecorder(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext,
                                        IPlaylistItem* iItemA, IPlaylistItem* iItemB)
{
    if (ActiveRecorder())
        throw EMessage(Tr(cVTAlreadyActive.toUtf8().constData()));
    auto* form = new TVTRecorderForm(iOwner, iInstance, iContext, iItemA, iItemB);
    // Registered after construction, so a constructor that throws leaves no active recorder
    // behind.
    ActiveRecorder() = form;
    return form;
}

// Runs a recorder to its end and writes the result back before returning. Returns false, with
// oVoiceItem null, if the session was not saved.
bool RunVoiceTrackRecorder(IInstanceData* iInstance, IInterface* iContext, IPlaylist* iPlaylist,
                           IPlaylistItem* iItemA, IPlaylistItem* iItemB, TRef<IFilePlaylistItem>& oVoiceItem,
                           const std::function<int(TVTRecorderForm&)>& iShow)
{
    // The same microphone cannot serve two recorders.
    if (ActiveRecorder())
        throw EMessage(Tr(cVTAlreadyActive.toUtf8().constData()));
    oVoiceItem = nullptr;
    TVTRecorderForm form(nullptr, iInstance, iContext, iItemA, iItemB);
    ActiveRecorder() = &form;
    // Finish goes by this flag. For a form that is not modal it would set WA_DeleteOnClose, and
    // this one lives on the stack.
    form.setModal(true);
    const int result = iShow ? iShow(form) : form.exec();
    if (result != QDialog::Accepted || !form.FinalItemMic())
        return false;
    // The run mode inserts the voice itself, never a container of carts.
    oVoiceItem = form.FinalItemMic();
    WriteBack(iInstance, iPlaylist, iItemA, iItemB, form, Query<IPlaylistItem>(oVoiceItem.Get()).Get());
    return true;
}

// Unlike the run mode, this inserts the take's ItemVT, which can contain the carts played during
// the recording.
void WriteBackVoiceTrack(IInstanceData* iInstance, IPlaylist* iPlaylist, IPlaylistItem* iItemA,
                         IPlaylistItem* iItemB, const TVTRecorderForm& iForm)
{
    WriteBack(iInstance, iPlaylist, iItemA, iItemB, iForm, iForm.FinalItemVT().Get());
}

// Registers or clears what the main window does to open a recorder; an empty opener clears the
// entry.
void RegisterVoiceTrackingWindow(bool iRegister)
{
    if (!iRegister) {
        RegisterMainFormWindow(mfwVoiceTracking, TMainFormWindowOpener());
        return;
    }
    RegisterMainFormWindow(mfwVoiceTracking, [](TMainForm& iForm) {
        TPlaybackTreeView* view = iForm.LastFocusedTreeView();
        TRef<IPlaylistItem> a;
        TRef<IPlaylistItem> b;
        // Without a focused view both items and the playlist stay null: the recorder opens with
        // empty slots, and a save encodes the voice without inserting it.
        if (view)
            view->GetVTItems(a, b);
        const TRef<IPlaylist> playlist(view ? view->Playlist() : nullptr);
        IInstanceData* instance = iForm.Instance();
        TVTRecorderForm* form = OpenVoiceTrackRecorder(&iForm, instance, nullptr, a.Get(), b.Get());
        form->setAttribute(Qt::WA_DeleteOnClose);
        // Playlist and items are captured as counted references and live as long as the callback.
        // The form is a raw pointer, which holds because Save calls the callback from the living
        // form.
        form->OnSuccess = [instance, playlist, a, b, form] {
            try {
                WriteBackVoiceTrack(instance, playlist.Get(), a.Get(), b.Get(), *form);
            } catch (const Exception& e) {
                TVTRecorderForm::ErrorHandler()(form, e.Message());
            }
        };
        form->show();
    });
}
