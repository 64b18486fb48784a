/*
 * Builds the panel of one playback control: a button bar, an edit bar with waveform for the single
 * selected item, and a host for the view. Clicks call the control, the playlist or the item, and
 * the buttons are then set from the control's snapshot. A 100 ms timer and the queue's messages
 * bring in changes made elsewhere. The view reports its selection through ViewSelectionChanged,
 * which decides the item that the move buttons and the edit bar act on. A second, 20 ms timer ends
 * the short automation phase that a Next click in assist mode can begin.
 */
#include "GUI/Playback/PlaybackForm.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/PredefinedColor.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Tools/SVGCache.h"
#include "GUI/Waveform/WaveformDisplay.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QBoxLayout>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QTimer>

#include <cmath>

KV_DEFINE_CLASS(TPlaybackForm, [](TClassInfoBuilder<TPlaybackForm>&) {})

namespace {

const QString cGUICategory = QStringLiteral("gui");

// Milliseconds since the first call, not a time of day. The static timer is shared by the panels
// that use this default, so their AUTO buttons flash in step.
qint64 SteadyTickCount()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

// Negative durations are raised to zero, which happens when an end time has already passed but the
// cached value has not been read again.
QString HMS(double iSeconds) { return FormatDuration(QStringLiteral("hh:nn:ss"), false, std::max(0.0, iSeconds)); }

// Gives an empty reference when the instance, its module list or the playout module is missing.
// The panel works without an engine and then shows the placeholder for the next event.
TRef<IPlayoutEngine> FindEngine(IInstanceData* iInstance)
{
    if (!iInstance)
        return {};
    IModuleList* modules = iInstance->GetModules();
    const TRef<IPlayoutModule> module = modules ? modules->Find<IPlayoutModule>(false) : TRef<IPlayoutModule>();
    return module ? module->GetEngine() : TRef<IPlayoutEngine>();
}

} // namespace

template <>
TToolbarAttributes ToolbarAttributesOf<TControlBarButton2>()
{
    TToolbarAttributes attributes;
    attributes.ImagePrefix = QStringLiteral("controlbar");
    attributes.ImageSize = 22;
    attributes.DefaultWidth = 40;
    attributes.FontSize = 14;
    attributes.FullWidth = false;
    attributes.ShowCaptions = false;
    // iText sets ShowCaption and NoImage together, so a button shows either its text or its image,
    // never both and never neither.
    auto button = [](const char* iCaption, int iWidth, TToolbarAlign iAlign, int iMarginLeft, int iMarginRight,
                     bool iText) {
        TToolbarButtonAttributes button;
        button.Caption = QString::fromUtf8(iCaption);
        button.Width = iWidth;
        button.Align = iAlign;
        button.MarginLeft = iMarginLeft;
        button.MarginRight = iMarginRight;
        button.ShowCaption = iText;
        button.NoImage = iText;
        return button;
    };
    constexpr TToolbarAlign left = TToolbarAlign::Left;
    constexpr TToolbarAlign right = TToolbarAlign::Right;
    // The entries name no button, so their position in this list is the only link to
    // TControlBarButton2: a new or moved enum value needs the same change here. The two empty
    // captions belong to the event and end time buttons, whose text is set at run time by
    // UpdateNextEvent and UpdateCountBox.
    attributes.Buttons = {
        button("ASSIST", 100, left, 0, 3, true),  button("ASSIST", 100, left, 0, 0, true),
        button("AUTO", 100, left, 0, 3, true),    button("STOP", 50, left, 0, 0, false),
        button("PLAY", 50, left, 0, 0, false),    button("NEXT", 50, left, 0, 0, false),
        button("", 140, right, 1, 0, true),       button("", 170, right, 1, 0, true),
        button("Auto float", 50, right, 1, 0, false), button("Edit", 50, right, 1, 0, false),
        button("Move up", 50, right, 1, 0, false), button("Move down", 50, right, 1, 0, false),
    };
    return attributes;
}

// Left out are cboBottom, cboUpDownButtons and cboAssistNextButtonAutomation. By default the bar
// therefore sits on top, the move buttons are those of the edit bar, and Next in assist mode calls
// AssistNext directly.
TControlBarOptions DefaultControlBarOptions()
{
    return TControlBarOptions{cboVisible,    cboSeparateAutomationButtons, cboAssistNextButton, cboAutomationFlash,
                              cboShowEvents, cboShowDuration,              cboShowEditButton};
}

TControlBarOptions ReadControlBarOptions(IInstanceData* iInstance, int iIndex)
{
    const TControlBarOptions defaults = DefaultControlBarOptions();
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    if (!config)
        return defaults;
    // Each playlist index has its own section: index 2 reads "ControlBar2".
    const QString section = QStringLiteral("ControlBar%1").arg(iIndex);
    TControlBarOptions options;
    // Walks the whole enum, with the enum key as the name of the entry, so a new option becomes
    // configurable without a change here. Each read passes that option's own default along.
    for (int value = 0; value < EnumTypeInfo<TControlBarOption>().Count(); ++value) {
        const auto option = static_cast<TControlBarOption>(value);
        if (config->ReadOnOff(cGUICategory, section, TEnum<TControlBarOption>::ToKey(option), defaults.Contains(option)))
            options.Include(option);
    }
    return options;
}

TCountBoxText CountBoxText(const TCountBoxInput& iInput)
{
    // Two or more selected items override the chosen display type. A single selected item does
    // not, so the box keeps showing the playlist's values then.
    if (iInput.SelectedCount >= 2) {
        const QString duration = HMS(iInput.SelectedDuration);
        return {QStringLiteral("( %1 / %2 )").arg(iInput.SelectedCount).arg(duration),
                QStringLiteral("%1 items selected, %2").arg(iInput.SelectedCount).arg(duration)};
    }
    // An end time of exactly -1.0 stands for unknown; the branches below then show dashes instead
    // of a time.
    const bool known = iInput.EndTime.Value() != -1.0;
    switch (iInput.Type) {
    case dbtEndTime:
        if (known) {
            const QString end = FormatDateTimeEx(QStringLiteral("tt"), false, iInput.EndTime);
            return {QStringLiteral("%1 / %2").arg(iInput.RemainingCount).arg(end),
                    QStringLiteral("%1 items remaining, playing until %2").arg(iInput.RemainingCount).arg(end)};
        }
        return {QStringLiteral("%1 / --:--:--").arg(iInput.RemainingCount),
                QStringLiteral("%1 items remaining, end of playback unknown").arg(iInput.RemainingCount)};
    case dbtRemainingTime:
        if (known) {
            // Date values count in days, so the difference times 86400 gives seconds: an end half
            // an hour ahead is 1/48 day, or 1800 seconds. An end already passed comes out as zero
            // through HMS.
            const QString remaining = HMS((iInput.EndTime.Value() - iInput.Now.Value()) * 86400.0);
            return {QStringLiteral("%1 / %2").arg(iInput.RemainingCount).arg(remaining),
                    QStringLiteral("%1 items remaining, remaining duration %2").arg(iInput.RemainingCount).arg(remaining)};
        }
        return {QStringLiteral("%1 / --:--:--").arg(iInput.RemainingCount),
                QStringLiteral("%1 items remaining, remaining duration unknown").arg(iInput.RemainingCount)};
    case dbtTotalTime: {
        const QString total = HMS(iInput.EffectiveDuration);
        return {QStringLiteral("%1 / %2").arg(iInput.Count).arg(total),
                QStringLiteral("%1 items, total duration %2").arg(iInput.Count).arg(total)};
    }
    }
    // Reached only with a type outside the three cases, and gives an empty text and hint.
    return {};
}

// A null list, a list without a next item and an item without a valid time all end in the same
// placeholder, so callers need no checks of their own.
QString NextEventText(const IEventList* iEvents)
{
    const TRef<IEventListItem> next = iEvents ? iEvents->GetNextItem() : TRef<IEventListItem>();
    if (next) {
        const TDateTime when = next->GetNextExecution();
        if (when.IsValid())
            return QStringLiteral("E  ") + FormatDateTimeEx(QStringLiteral("tt"), false, when);
    }
    return QStringLiteral("E  --:--:--");
}

// Without automation the button is inactive. With flashing on and automation playing, it changes
// every half second: ticks 0 to 499 give active, 500 to 999 inactive, 1000 active again.
// Automation that is on but stopped shows a steady active button.
bool AutoButtonActive(bool iAutomation, bool iFlash, bool iAutomationPlaying, qint64 iTickMs)
{
    if (!iAutomation)
        return false;
    if (iFlash && iAutomationPlaying)
        return (iTickMs / 500) % 2 == 0;
    return true;
}

// ---- TPlaybackForm ----

TPlaybackForm::TPlaybackForm(QWidget* iOwner, IPlaybackControl* iPlaybackControl, IInterface* iContext,
                             IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance), fPlaybackControl(iPlaybackControl),
      fIndex(iPlaybackControl ? iPlaybackControl->GetIndex() : 0), fTickCount(&SteadyTickCount)
{
    // The initializer list accepts a null control just so that this check is reached. All later
    // code, the destructor included, uses fPlaybackControl without testing it.
    if (!fPlaybackControl)
        throw EAssertionFailed(QStringLiteral("A playback panel needs its playback control"));
    // Makes the form a plain child widget, so it is embedded in its owner instead of opening as a
    // window of its own.
    setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
    fEngine = FindEngine(iInstance);
    // Must be read before the widgets are built: the layout order below and CreateEditBar both
    // branch on these options.
    fControlBarOptions = ReadControlBarOptions(iInstance, fIndex);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fControlBarPanel = new QWidget(this);
    fControlBarPanel->setObjectName(QStringLiteral("pnlControlBar"));
    fControlBarPanel->setFixedHeight(36);
    auto* barLayout = new QVBoxLayout(fControlBarPanel);
    barLayout->setContentsMargins(1, 3, 1, 3);
    fToolbarPanel = new QWidget(fControlBarPanel);
    fToolbarPanel->resize(400, 30);
    barLayout->addWidget(fToolbarPanel);
    fMainPanel = new QWidget(this);
    fMainPanel->setObjectName(QStringLiteral("pnlMain"));
    auto* mainLayout = new QVBoxLayout(fMainPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    fEditBar = new QWidget(fMainPanel);
    fEditBar->setObjectName(QStringLiteral("pnlEditBar"));
    fEditBar->setFixedHeight(36);
    fEditBar->hide();
    fWaveformPanel = new QWidget(fMainPanel);
    fWaveformPanel->setObjectName(QStringLiteral("pnlWaveform"));
    fWaveformPanel->setFixedHeight(100);
    fWaveformPanel->hide();
    fWaveformDisplay = new TWaveformDisplay(fWaveformPanel, iInstance);
    auto* waveformLayout = new QVBoxLayout(fWaveformPanel);
    waveformLayout->setContentsMargins(0, 0, 0, 0);
    waveformLayout->addWidget(fWaveformDisplay);
    fViewHost = new QWidget(fMainPanel);
    fViewHost->setObjectName(QStringLiteral("pnlView"));
    auto* viewLayout = new QVBoxLayout(fViewHost);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(fEditBar);
    mainLayout->addWidget(fWaveformPanel);
    // Only the view host gets a stretch factor. The edit bar and the waveform have fixed heights,
    // so the view takes up the space when they are hidden and gives it back when they appear.
    mainLayout->addWidget(fViewHost, 1);
    if (fControlBarOptions.Contains(cboBottom)) {
        layout->addWidget(fMainPanel, 1);
        layout->addWidget(fControlBarPanel);
    } else {
        layout->addWidget(fControlBarPanel);
        layout->addWidget(fMainPanel, 1);
    }

    fControlBar = std::make_unique<TALButtonToolbarController<TControlBarButton2>>(fToolbarPanel,
                                                                                 TRef<ISkinManager>(SkinManager()));
    fControlBar->SetOnButtonClick(
        [this](QObject*, TControlBarButton2 iButton, Qt::KeyboardModifiers iShift) { ControlBarButtonClick(iButton, iShift); });
    // These buttons depend on options alone, so their visibility is set once here. The mode, Stop,
    // Play and Next buttons also depend on the control's state, and UpdateControlBar sets them
    // again on each call.
    fControlBar->SetVisible(cbbEvent, fControlBarOptions.Contains(cboShowEvents));
    fControlBar->SetVisible(cbbEndTime, fControlBarOptions.Contains(cboShowDuration));
    fControlBar->SetVisible(cbbMoveUp, fControlBarOptions.Contains(cboUpDownButtons));
    fControlBar->SetVisible(cbbMoveDown, fControlBarOptions.Contains(cboUpDownButtons));
    fControlBarPanel->setVisible(fControlBarOptions.Contains(cboVisible));

    // LoadSkin walks over the edit bar's buttons and skins, so CreateEditBar has to run before it.
    CreateEditBar();
    LoadSkin();
    // Observing the control is what brings the playlist messages to DoProcessMessage. Without a
    // queue, or with a control that is not observable, the panel still follows the control's state
    // through the timer. The destructor ends the observation under the same conditions.
    if (TMessageQueue* queue = MessageQueue())
        if (const TRef<IObservable> observable = Query<IObservable>(fPlaybackControl.Get()))
            queue->BeginObserve(observable.Get());

    // Created but not started: only a Next click in assist mode starts it. The short interval lets
    // automation go off soon after the new item has started.
    fAssistNextTimer = new QTimer(this);
    fAssistNextTimer->setInterval(20);
    connect(fAssistNextTimer, &QTimer::timeout, this, &TPlaybackForm::CheckAssistNext);

    fTimer = new QTimer(this);
    // Well below the 500 ms half period of the AUTO flash, so each phase gets about five ticks.
    fTimer->setInterval(100);
    connect(fTimer, &QTimer::timeout, this, &TPlaybackForm::TimerTick);
    fTimer->start();

    // The counts come first, because UpdateCountBox only formats the cached values. The last call,
    // with no item, puts the edit bar into its disabled state.
    RefreshPlaylistCounts();
    UpdateControlBar();
    UpdateCountBox();
    UpdateNextEvent();
    SetEditItem(nullptr, nullptr, nullptr);
}

TPlaybackForm::~TPlaybackForm()
{
    if (fTimer)
        fTimer->stop();
    // An active timer means that a Next click has switched automation on for one item only. Once
    // the panel is gone nothing would switch it off again, so that is done here.
    if (fAssistNextTimer && fAssistNextTimer->isActive()) {
        fAssistNextTimer->stop();
        fPlaybackControl->SetAutomation(false);
    }
    if (TMessageQueue* queue = MessageQueue())
        if (const TRef<IObservable> observable = Query<IObservable>(fPlaybackControl.Get()))
            queue->EndObserve(observable.Get());
    // Released while the toolbar panel it works on still exists; the child widgets are deleted
    // later, by the base class destructor.
    fControlBar.reset();
}

void TPlaybackForm::CreateEditBar()
{
    const TRef<ISkinManager> skins(SkinManager());
    auto* layout = new QHBoxLayout(fEditBar);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    // Creates the button and its skin under the same index. Both arrays must be filled for all
    // four buttons, since LoadSkin, ApplyEditBarSkins and SetEditItem go through them without null
    // checks. A button stays disabled until SetEditItem enables it.
    auto makeButton = [&](TEditBarButton iButton, const QString& iHint, int iWidth) {
        auto* button = new TALGraphicButtonEx(fEditBar);
        button->setObjectName(QStringLiteral("btn") + TEnum<TEditBarButton>::ToKey(iButton));
        button->setToolTip(iHint);
        button->setFixedWidth(iWidth);
        button->setEnabled(false);
        fEditBarButtons[iButton] = button;
        fEditBarButtonSkins[iButton] = std::make_unique<TALButtonSkin>(skins);
        return button;
    };
    layout->addWidget(makeButton(ebbEditTiming, QStringLiteral("Timing"), 50));
    fFixTimeEdit = new QTimeEdit(fEditBar);
    fFixTimeEdit->setObjectName(QStringLiteral("dtpEditFixTime"));
    fFixTimeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    fFixTimeEdit->setToolTip(QStringLiteral("Fixed time"));
    layout->addWidget(fFixTimeEdit);
    layout->addWidget(makeButton(ebbEditHourlyFixTime, QStringLiteral("Hourly fixed time"), 36));
    fCommentEdit = new QPlainTextEdit(fEditBar);
    fCommentEdit->setObjectName(QStringLiteral("memEditComment"));
    fCommentEdit->setToolTip(QStringLiteral("Comment/Description"));
    layout->addWidget(fCommentEdit, 1);
    fDurationEdit = new QTimeEdit(fEditBar);
    fDurationEdit->setObjectName(QStringLiteral("dtpEditDuration"));
    fDurationEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    fDurationEdit->setToolTip(QStringLiteral("Fixed time"));
    layout->addWidget(fDurationEdit);
    fEndTypeEdit = new QLineEdit(fEditBar);
    fEndTypeEdit->setObjectName(QStringLiteral("edEditEndType"));
    fEndTypeEdit->setToolTip(QStringLiteral("End Type"));
    fEndTypeEdit->setFixedWidth(80);
    layout->addWidget(fEndTypeEdit);
    layout->addWidget(makeButton(ebbEditMoveUp, QStringLiteral("Move item up"), 36));
    layout->addWidget(makeButton(ebbEditMoveDown, QStringLiteral("Move item down"), 36));
    // The control bar shows its own pair of move buttons under this option. The pair here is
    // hidden but still created, because SetEditItem enables and disables it either way.
    if (fControlBarOptions.Contains(cboUpDownButtons)) {
        fEditBarButtons[ebbEditMoveUp]->hide();
        fEditBarButtons[ebbEditMoveDown]->hide();
    }

    fTimingMenu = new QMenu(this);
    fTimingMenu->setObjectName(QStringLiteral("mnuEditTiming"));
    for (int value = 0; value < EnumTypeInfo<TTiming>().Count(); ++value) {
        QAction* action = fTimingMenu->addAction(TEnum<TTiming>::ToCaption(static_cast<TTiming>(value)));
        action->setCheckable(true);
        // The timing is kept as the action's data, so the handler that opens the menu can find the
        // entry to check.
        action->setData(value);
        connect(action, &QAction::triggered, this, [this, value] {
            if (fEditItem)
                fEditItem->SetTiming(static_cast<TTiming>(value));
            LoadEditItem();
        });
    }

    connect(fEditBarButtons[ebbEditTiming], &QAbstractButton::clicked, this, [this] {
        if (!fEditItem)
            return;
        const int timing = int(fEditItem->GetTiming());
        // The check marks are set again at each opening: triggering a checkable action flips its
        // own mark, and the item's timing may have changed by another way.
        for (QAction* action : fTimingMenu->actions())
            action->setChecked(action->data().toInt() == timing);
        fTimingMenu->popup(fEditBarButtons[ebbEditTiming]->mapToGlobal(QPoint(0, fEditBarButtons[ebbEditTiming]->height())));
    });
    connect(fEditBarButtons[ebbEditHourlyFixTime], &QAbstractButton::clicked, this, [this] {
        if (!fEditItem)
            return;
        // The whole option set is read, changed in one member and written back, so the item's
        // other options are kept.
        TPlaylistItemOptions options = fEditItem->GetOptions();
        if (options.Contains(pioHourlyFixTime))
            options.Exclude(pioHourlyFixTime);
        else
            options.Include(pioHourlyFixTime);
        fEditItem->SetOptions(options);
        LoadEditItem();
    });
    // Both buttons go through MoveItem, which acts on fMoveItem and not on fEditItem.
    // UpdateSelection sets both from the same single selection.
    connect(fEditBarButtons[ebbEditMoveUp], &QAbstractButton::clicked, this, [this] { MoveItem(true); });
    connect(fEditBarButtons[ebbEditMoveDown], &QAbstractButton::clicked, this, [this] { MoveItem(false); });
    // timeChanged also fires when the code sets the time. Without the fLoadingEditItem test,
    // merely showing an item would write the displayed value back into it. The time is stored as a
    // fraction of a day: 06:00:00 is 21600000 ms, or 0.25.
    connect(fFixTimeEdit, &QTimeEdit::timeChanged, this, [this](QTime iTime) {
        if (fEditItem && !fLoadingEditItem)
            fEditItem->SetFixTime(TDateTime(iTime.msecsSinceStartOfDay() / 86400000.0));
    });
    // Durations are in seconds, unlike the fixed time above: 00:01:30 is written as 90.0. The
    // loading test also keeps a duration that LoadEditItem had to limit for display from replacing
    // the real one.
    connect(fDurationEdit, &QTimeEdit::timeChanged, this, [this](QTime iTime) {
        if (fEditItem && !fLoadingEditItem)
            fEditItem->SetDuration(iTime.msecsSinceStartOfDay() / 1000.0);
    });
    // textChanged, too, is emitted by setPlainText, so the loading test is needed here as well.
    connect(fCommentEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (fEditItem && !fLoadingEditItem)
            fEditItem->SetComment(fCommentEdit->toPlainText());
    });
    // textEdited comes only from user input and not from setText, unlike the signals of the other
    // editors.
    connect(fEndTypeEdit, &QLineEdit::textEdited, this, [this](const QString& iText) {
        if (fEditItem && !fLoadingEditItem)
            fEditItem->SetEndType(iText);
    });
}

// Replaces the engine found by the constructor. A null engine is accepted and brings back the
// placeholder for the next event.
void TPlaybackForm::SetEngine(IPlayoutEngine* iEngine)
{
    fEngine = TRef<IPlayoutEngine>(iEngine);
    UpdateNextEvent();
}

// Asks the control for its playlist interface at each use; the callers test the result, as it can
// be empty.
TRef<IPlaylist> TPlaybackForm::Playlist() const { return Query<IPlaylist>(fPlaybackControl.Get()); }

// isHidden reads the bar's own state. isVisible would also be false while a parent is not shown,
// and ToggleEditBar would then take an open bar for a closed one.
bool TPlaybackForm::IsEditBarShown() const { return !fEditBar->isHidden(); }

// Works in layers, where the later one wins: built-in defaults, the fixed colors below, then the
// values of the skin. The order matters, because loading the skin first would let the defaults
// overwrite it.
void TPlaybackForm::LoadSkin()
{
    fControlBar->LoadDefaultSkin();
    // For the combined button active means automation and inactive means assist, as
    // UpdateControlBar sets it. Red therefore stands for automation and green for assist, and the
    // two separate buttons use the same colors.
    fControlBar->GetSkin(cbbAssistAuto).GetStateConfig(bsActive).Color = TColorConfig(pcRed);
    fControlBar->GetSkin(cbbAssistAuto).GetStateConfig(bsInactive).Color = TColorConfig(pcGreen);
    fControlBar->GetSkin(cbbAuto).GetStateConfig(bsActive).Color = TColorConfig(pcRed);
    fControlBar->GetSkin(cbbAssist).GetStateConfig(bsActive).Color = TColorConfig(pcGreen);
    fControlBar->GetSkin(cbbEvent).GetStateConfig(bsInactive).Color = TColorConfig(pcYellow);
    for (const std::unique_ptr<TALButtonSkin>& skin : fEditBarButtonSkins)
        skin->LoadDefaults();
    if (ISkinManager* skins = SkinManager()) {
        // Asks for the values of the general section together with those of this playlist's own
        // section, for example "PlaylistToolbar2" for index 2. The edit bar's buttons read from
        // the same values, each under its enum key.
        const TRef<IConfigValues> values = skins->GetSectionValuesEx(
            {QStringLiteral("PlaylistToolbar"), QStringLiteral("PlaylistToolbar%1").arg(fIndex)});
        fControlBar->LoadSkin(*values);
        for (int button = 0; button < 4; ++button)
            fEditBarButtonSkins[std::size_t(button)]->LoadSkin(
                *values, TEnum<TEditBarButton>::ToKey(static_cast<TEditBarButton>(button)));
    }
    fControlBar->RepaintButtons();
    ApplyEditBarSkins();
}

// Only the hourly button has an active look here, taken from the edited item's options. Call this
// again whenever the item or its options change.
void TPlaybackForm::ApplyEditBarSkins()
{
    const bool hourly = fEditItem && fEditItem->GetOptions().Contains(pioHourlyFixTime);
    for (int button = 0; button < 4; ++button)
        fEditBarButtonSkins[std::size_t(button)]->HandleButton(*fEditBarButtons[std::size_t(button)],
                                                              button == ebbEditHourlyFixTime && hourly);
}

void TPlaybackForm::UpdateControlBar()
{
    // What the control published: the buttons show its real state without
    // waiting for its lock.
    const TPlaybackControlSnapshot snapshot = fPlaybackControl->GetControlSnapshot();
    // When the control does not allow automation, the combined button and both separate mode
    // buttons are all hidden. When it does, cboSeparateAutomationButtons decides between the one
    // and the pair.
    const bool allowed = snapshot.Options.Contains(plcoAllowAutomation);
    const bool automation = snapshot.Automation;
    const bool separate = fControlBarOptions.Contains(cboSeparateAutomationButtons);
    fControlBar->SetVisible(cbbAssistAuto, allowed && !separate);
    fControlBar->SetVisible(cbbAssist, allowed && separate);
    fControlBar->SetVisible(cbbAuto, allowed && separate);
    fControlBar->SetVisible(cbbStop, automation);
    fControlBar->SetVisible(cbbPlay, automation);
    fControlBar->SetVisible(cbbNext, automation || fControlBarOptions.Contains(cboAssistNextButton));
    // The caption names the mode that is on now, not the one a click would switch to.
    fControlBar->GetButton(cbbAssistAuto)->SetFixedCaption(automation ? QStringLiteral("AUTO") : QStringLiteral("ASSIST"));
    fControlBar->SetActive(cbbAssistAuto, automation);
    fControlBar->SetActive(cbbAssist, !automation);
    const bool playing = snapshot.AutomationPlaying;
    // TimerTick compares these two with a fresh snapshot to notice changes, and UpdateAutoButton
    // reads them, so they must be set before the call at the end of this method.
    fAutomation = automation;
    fAutomationPlaying = playing;
    fControlBar->SetActive(cbbStop, !playing);
    fControlBar->SetActive(cbbPlay, playing);
    fControlBar->SetActive(cbbAutoFloat, snapshot.Options.Contains(plcoAutoFloat));
    fControlBar->SetActive(cbbEditBar, IsEditBarShown());
    UpdateAutoButton();
}

// Uses the cached state and the tick source, so it can run at each timer tick without setting the
// other buttons again.
void TPlaybackForm::UpdateAutoButton()
{
    fControlBar->SetActive(cbbAuto, AutoButtonActive(fAutomation, fControlBarOptions.Contains(cboAutomationFlash),
                                                     fAutomationPlaying, fTickCount()));
}

// Caches only the values that come from the playlist. The selection, the display type and the
// current time are added by UpdateCountBox.
void TPlaybackForm::RefreshPlaylistCounts()
{
    const TPlaybackControlSnapshot snapshot = fPlaybackControl->GetControlSnapshot();
    fCounts.RemainingCount = snapshot.RemainingCount;
    fCounts.Count = snapshot.Count;
    fCounts.EffectiveDuration = snapshot.EffectiveDuration;
    fCounts.EndTime = snapshot.EndTime;
}

void TPlaybackForm::UpdateCountBox()
{
    // Works on a copy, so fCounts keeps only what the snapshot delivered. The current time is read
    // at each call, which lets the remaining time run down between two refreshes of the cached end
    // time.
    TCountBoxInput input = fCounts;
    input.Type = fDurationButtonType;
    input.SelectedCount = int(fSelection.size());
    input.SelectedDuration = fSelectedDuration;
    input.Now = Instance() ? Instance()->FakeNow() : TDateTime::Now();
    const TCountBoxText text = CountBoxText(input);
    TALGraphicButtonEx* box = fControlBar->GetButton(cbbEndTime);
    box->SetDynamicCaption(text.Text);
    box->setToolTip(text.Hint);
}

void TPlaybackForm::UpdateNextEvent()
{
    const TRef<IEventList> events = fEngine ? fEngine->GetEventList() : TRef<IEventList>();
    fControlBar->GetButton(cbbEvent)->SetDynamicCaption(NextEventText(events.Get()));
}

void TPlaybackForm::TimerTick()
{
    // The playlist's own values come with its change messages; once a
    // second they are read again for the times that move while it plays.
    if (++fTicks % 10 == 0)
        RefreshPlaylistCounts();
    // The buttons follow the control's real state even when a switch
    // reached the control by another way than this window (a remote).
    const TPlaybackControlSnapshot snapshot = fPlaybackControl->GetControlSnapshot();
    // The full update runs only when one of the two states differs from what the buttons show. The
    // flashing needs the clock and not a change, so it has its own call below.
    if (snapshot.Automation != fAutomation || snapshot.AutomationPlaying != fAutomationPlaying)
        UpdateControlBar();
    UpdateAutoButton();
    UpdateCountBox();
    UpdateNextEvent();
}

void TPlaybackForm::ControlBarButtonClick(TControlBarButton2 iButton, Qt::KeyboardModifiers iShift)
{
    IPlaybackControl& control = *fPlaybackControl;
    // Read before the switch, since several cases change it; the Next case relies on the mode as
    // it was at the click.
    const bool automation = control.GetAutomation();
    // With Shift the next item is forced. Both uses of Next through automation share this choice.
    const auto next = [&] {
        if (iShift.testFlag(Qt::ShiftModifier))
            control.AutomationForceNext();
        else
            control.AutomationNext();
    };
    switch (iButton) {
    case cbbAssistAuto:
        control.SetAutomation(!automation);
        break;
    case cbbAssist:
        control.SetAutomation(false);
        break;
    case cbbAuto:
        control.SetAutomation(true);
        break;
    case cbbStop:
        control.AutomationStop();
        break;
    case cbbPlay:
        control.AutomationPlay();
        break;
    case cbbNext:
        // While a Next from assist mode is still pending, automation counts as on. Another click
        // then lands here and asks for one more item, without recording the players or starting
        // the deadline again.
        if (automation) {
            next();
        } else if (fControlBarOptions.Contains(cboAssistNextButtonAutomation)) {
            // The rule loop starts the next item later, on the control's own
            // thread: automation goes off again once a player started one
            // more item, or after cAssistNextTimeoutMs, never before.
            QList<quint64> playing;
            // Notes which items play before automation goes on, so that CheckAssistNext can tell a
            // new start from a running one. With serials 7 and 9 playing, a later 12 counts as
            // started, while 7 and 9 do not. Recorded after SetAutomation, the list could already
            // hold the new item.
            for (int player = 0; player < control.GetPlayerCount(); ++player)
                if (const TRef<IPlaylistPlayerControl> one = control.GetPlayer(player)) {
                    const TPlayerSnapshot snapshot = one->GetSnapshot();
                    if (snapshot.State == psPlaying)
                        playing.append(snapshot.ItemSerial);
                }
            control.SetAutomation(true);
            // The timer that ends the phase is not running yet. If the call throws, automation has
            // to be switched off here, or it would stay on.
            try {
                next();
            } catch (...) {
                control.SetAutomation(false);
                throw;
            }
            // The list and the deadline are set before the timer starts, because CheckAssistNext
            // reads both.
            fAssistNextPlaying = playing;
            fAssistNextDeadline.setRemainingTime(cAssistNextTimeoutMs);
            fAssistNextTimer->start();
        } else {
            control.AssistNext();
        }
        break;
    case cbbEvent:
        // The event scheduler's window opens here once it exists.
        break;
    case cbbEndTime:
        // Steps through the three display types in a circle: 0, 1, 2 and back to 0. A further type
        // needs a new divisor here and a new case in CountBoxText.
        fDurationButtonType = static_cast<TDurationButtonType>((int(fDurationButtonType) + 1) % 3);
        UpdateCountBox();
        break;
    case cbbAutoFloat: {
        // Changes one option in a copy of the set and writes it back, which keeps the others.
        TPlaybackControlOptions options = control.GetOptions();
        if (options.Contains(plcoAutoFloat))
            options.Exclude(plcoAutoFloat);
        else
            options.Include(plcoAutoFloat);
        control.SetOptions(options);
        break;
    }
    case cbbEditBar:
        ToggleEditBar();
        break;
    case cbbMoveUp:
        MoveItem(true);
        break;
    case cbbMoveDown:
        MoveItem(false);
        break;
    }
    // Runs after each click that did not throw, so the buttons show the new state without waiting
    // for the next timer tick.
    UpdateControlBar();
}

void TPlaybackForm::CheckAssistNext()
{
    IPlaybackControl& control = *fPlaybackControl;
    bool started = false;
    // Stops at the first player that plays an item not on the recorded list. Serials are compared
    // rather than player numbers, so a player that moves on to another item counts as a new start
    // too.
    for (int player = 0; player < control.GetPlayerCount() && !started; ++player)
        if (const TRef<IPlaylistPlayerControl> one = control.GetPlayer(player)) {
            const TPlayerSnapshot snapshot = one->GetSnapshot();
            started = snapshot.State == psPlaying && !fAssistNextPlaying.contains(snapshot.ItemSerial);
        }
    // Waits on only while nothing has started and time remains. Once the deadline has passed,
    // automation goes off even though no item started.
    if (!started && !fAssistNextDeadline.hasExpired())
        return;
    fAssistNextTimer->stop();
    // Automation may already have been switched off by another way in the meantime; the control is
    // then left alone.
    if (control.GetAutomation())
        control.SetAutomation(false);
    UpdateControlBar();
}

bool TPlaybackForm::IsAssistNextPending() const { return fAssistNextTimer->isActive(); }

void TPlaybackForm::ToggleEditBar()
{
    fEditBar->setVisible(!IsEditBarShown());
    // Reads the state that the line above has just set, so the waveform appears and disappears
    // together with the edit bar.
    fWaveformPanel->setVisible(IsEditBarShown());
    fControlBar->SetActive(cbbEditBar, IsEditBarShown());
    // An item is loaded into the edit bar only while the bar is shown. Opening it therefore has to
    // fetch the selected item, and closing it lets the item go.
    UpdateSelection(false);
}

void TPlaybackForm::MoveItem(bool iUp)
{
    const TRef<IPlaylist> playlist = Playlist();
    if (!fMoveItem || !playlist)
        return;
    {
        fPlaybackControl->BeginUpdate();
        // BeginUpdate and EndUpdate must balance on each path. A failing Move is passed on to the
        // caller, but only after the update has been closed.
        try {
            const int index = playlist->IndexOf(fMoveItem.Get());
            if (index >= 0) {
                // A move past either end does nothing. With three items, index 2 cannot go down
                // because 2 < 2 is false, and index 0 cannot go up. An item no longer in the
                // playlist has a negative index and is left alone.
                if (iUp && index > 0)
                    playlist->Move(index, index - 1);
                else if (!iUp && index < playlist->GetCount() - 1)
                    playlist->Move(index, index + 1);
            }
        } catch (...) {
            fPlaybackControl->EndUpdate();
            throw;
        }
        fPlaybackControl->EndUpdate();
    }
    // The item has a new index, so the control bar's move buttons may have to be enabled or
    // disabled. False keeps this from being reported as a new selection.
    UpdateSelection(false);
}

void TPlaybackForm::ViewSelectionChanged(const QList<TRef<IPlaylistItem>>& iSelection, bool iByView)
{
    // The list is kept because UpdateSelection is also called without a new selection, after
    // moves, playlist changes and toggling the edit bar.
    fSelection = iSelection;
    // Read once per selection, not at every tick of the count box.
    fSelectedDuration = 0.0;
    for (const TRef<IPlaylistItem>& item : fSelection)
        fSelectedDuration += item->GetEffectivePlaybackDuration();
    UpdateSelection(iByView);
}

void TPlaybackForm::UpdateSelection(bool iByView)
{
    const TRef<IPlaylist> playlist = Playlist();
    if (fSelection.size() == 1 && playlist) {
        // The selected item may have left the playlist since it was selected; the negative index
        // then disables both directions. With several items or none selected there is nothing to
        // move, and fMoveItem is cleared.
        const int index = playlist->IndexOf(fSelection.first().Get());
        fControlBar->SetEnabled(cbbMoveUp, index > 0);
        fControlBar->SetEnabled(cbbMoveDown, index >= 0 && index < playlist->GetCount() - 1);
        fMoveItem = fSelection.first();
    } else {
        fControlBar->SetEnabled(cbbMoveUp, false);
        fControlBar->SetEnabled(cbbMoveDown, false);
        fMoveItem = nullptr;
    }
    if (IsEditBarShown() && fSelection.size() == 1 && playlist) {
        const int index = playlist->IndexOf(fSelection.first().Get());
        const TRef<IPlaylistItemMetadata> metadata = index >= 0 ? playlist->GetMetadata(index) : TRef<IPlaylistItemMetadata>();
        // Passing the control as parent marks the item as part of this playlist, which SetEditItem
        // and LoadEditItem need to allow changes of its timing.
        SetEditItem(fSelection.first().Get(), metadata.Get(), fPlaybackControl.Get());
    } else {
        SetEditItem(nullptr, nullptr, nullptr);
    }
    // Only a change that comes from the view is reported onward. Internal refreshes pass false, so
    // listeners do not take them for a user's selection.
    if (iByView) {
        UpdateCountBox();
        if (OnSelectionChange)
            OnSelectionChange(this);
    }
}

void TPlaybackForm::SetEditItem(IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata, IInterface* iParent)
{
    // The same item, metadata and parent again changes nothing, so a refresh does not load the
    // waveform anew. A null item always passes this test: the constructor's first call has to
    // disable the editors although the fields are already empty.
    if (fEditItem.Get() == iItem && fEditMetadata.Get() == iMetadata && fEditItemParent == iParent && iItem)
        return;
    fEditItem = TRef<IPlaylistItem>(iItem);
    fEditMetadata = TRef<IPlaylistItemMetadata>(iMetadata);
    fEditItemParent = iParent;
    fWaveformDisplay->SetItem(iItem);
    if (!iItem) {
        for (TALGraphicButtonEx* button : fEditBarButtons)
            button->setEnabled(false);
        fFixTimeEdit->setEnabled(false);
        fCommentEdit->setEnabled(false);
        fDurationEdit->setEnabled(false);
        fEndTypeEdit->setEnabled(false);
        fEditBarButtons[ebbEditTiming]->ClearGlyphs();
        fLoadingEditItem = true;
        fFixTimeEdit->setTime(QTime(0, 0));
        fLoadingEditItem = false;
        ApplyEditBarSkins();
        return;
    }
    // The cast makes both sides the same interface type, so the comparison is one of identity.
    // Items with another parent can be viewed and commented, but their timing cannot be changed.
    const bool inPlaylist = iParent == static_cast<IInterface*>(fPlaybackControl.Get());
    fEditBarButtons[ebbEditTiming]->setEnabled(inPlaylist);
    fCommentEdit->setEnabled(true);
    fEndTypeEdit->setEnabled(true);
    // Some items have a duration that cannot be edited, so this editor depends on the item's
    // capabilities, while comment and end type are open for each item.
    fDurationEdit->setEnabled(iItem->GetCapabilities().Contains(picEditDuration));
    const TRef<IPlaylist> playlist = Playlist();
    const int index = playlist ? playlist->IndexOf(iItem) : -1;
    fEditBarButtons[ebbEditMoveUp]->setEnabled(index > 0);
    fEditBarButtons[ebbEditMoveDown]->setEnabled(index >= 0 && playlist && index < playlist->GetCount() - 1);
    LoadEditItem();
}

void TPlaybackForm::LoadEditItem()
{
    if (!fEditItem)
        return;
    const TTiming timing = fEditItem->GetTiming();
    const QString timingKey = TEnum<TTiming>::ToKey(timing).toLower();
    // The images are stored under the lower-case enum key. A timing without an image clears the
    // glyphs, otherwise the button would keep the picture of the timing shown before.
    if (TSVGCache::Instance().Contains(QStringLiteral("timing"), timingKey))
        fEditBarButtons[ebbEditTiming]->SetGlyphs(
            TSVGCache::Instance().GetImage(QStringLiteral("timing"), timingKey, false, 22),
            TSVGCache::Instance().GetImage(QStringLiteral("timing"), timingKey, true, 22));
    else
        fEditBarButtons[ebbEditTiming]->ClearGlyphs();
    fEditBarButtons[ebbEditTiming]->SetFixedCaption(TEnum<TTiming>::ToCaption(timing));
    const bool inPlaylist = fEditItemParent == static_cast<IInterface*>(fPlaybackControl.Get());
    // A fixed time, and with it the hourly repetition, can be edited only for hard and soft timing
    // and only for an item of this playlist.
    const bool fixed = inPlaylist && (timing == timHard || timing == timSoft);
    fFixTimeEdit->setEnabled(fixed);
    fEditBarButtons[ebbEditHourlyFixTime]->setEnabled(fixed);
    // Stays set across all the setters below, since their change signals would otherwise write the
    // values back into the item.
    fLoadingEditItem = true;
    const double fixTime = fEditItem->GetFixTime().Value();
    // Only the fraction of the day is shown: 0.75 becomes 64800000 ms, or 18:00:00. A fraction
    // just below 1 can round up to 86400000, which is no valid time of day; the remainder turns it
    // into 00:00:00.
    fFixTimeEdit->setTime(QTime::fromMSecsSinceStartOfDay(
        int(std::llround((fixTime - std::floor(fixTime)) * 86400000.0)) % 86400000));
    // Set only when different, because setPlainText moves the cursor to the start and clears the
    // undo history. This method also runs on item change messages, which can arrive while the user
    // is typing.
    if (fCommentEdit->toPlainText() != fEditItem->GetComment())
        fCommentEdit->setPlainText(fEditItem->GetComment());
    // The editor holds a time of day, so the display ends at 86399 seconds, or 23:59:59. An item
    // of 90000 seconds shows that limit and keeps its own duration.
    const double duration = std::clamp(fEditItem->GetDuration(), 0.0, 86399.0);
    fDurationEdit->setTime(QTime::fromMSecsSinceStartOfDay(int(std::llround(duration * 1000.0))));
    if (fEndTypeEdit->text() != fEditItem->GetEndType())
        fEndTypeEdit->setText(fEditItem->GetEndType());
    fLoadingEditItem = false;
    ApplyEditBarSkins();
}

void TPlaybackForm::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseInstanceForm::DoProcessMessage(iMessage);
    switch (iMessage.MessageType) {
    case MSG_PLAYLIST_CHANGE:
        // The counts are read before the count box is drawn from them. UpdateSelection looks up
        // the item's index again, as a change to the playlist may have moved or removed it.
        RefreshPlaylistCounts();
        ApplyEditBarSkins();
        UpdateControlBar();
        UpdateCountBox();
        UpdateSelection(false);
        break;
    case MSG_PLAYLIST_ITEMCHANGE:
    case MSG_PLAYLIST_METADATACHANGE:
        if (fEditItem) {
            const TObjectID id = fEditItem->GetObjectID();
            // The message data is searched for the ID of the edited item. Changes to other items
            // leave the editors alone, and the first match is enough, since one reload shows all
            // of the item's values.
            for (const QVariant& value : iMessage.Data)
                if (value.toULongLong() == id) {
                    LoadEditItem();
                    break;
                }
        }
        break;
    default:
        break;
    }
}
