/*
 * Shows one player of the playout as a panel: title, artist, status line, waveform, progress bar,
 * buttons, level meter and volume fader. State comes in two ways: messages from the player lead to
 * UpdateControls, which copies the published snapshot into fItem, and a timer reads the position
 * ten times a second. Both end in ApplyDisplay, which turns a plain TPlayerDisplayInput into
 * texts, colours, button states and progress values that the child widgets then paint. User input
 * goes the other way, through the press filter, the buttons, the fader and the drop target to
 * fPlayerControl. Construction order matters: settings, controls, skin, buttons, then the optional
 * XML layout, which takes the place of the built-in stacking done by RestackPanels.
 */
#include "GUI/Playback/BasePlayerForm.h"

#include "GUI/Controls/VolumeFader.h"
#include "GUI/Playback/PlayerDragPanel.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/PredefinedColor.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/FileTools.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/XMLDocumentType.h"
#include "GUI/Controls/ALButtonToolbar.h"
#include "GUI/Peakmeter.h"
#include "GUI/Skins/ButtonSkin.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Tools/ListDragDrop.h"
#include "GUI/Tools/PlaylistDropTarget.h"
#include "GUI/Tools/SVGCache.h"
#include "GUI/Waveform/WaveformDisplay.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playout/PlayerControlIntf.h"
#include "Playout/SourceControlIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "logging/SystemLogIntf.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <utility>

KV_DEFINE_CLASS(TBasePlayerForm, [](TClassInfoBuilder<TBasePlayerForm>&) {})

namespace {

const QString cGUICategory = QStringLiteral("gui");

// Without a skin manager just the fixed and the predefined colours can be worked out. The other
// modes give clNone, which callers treat as "no colour of its own".
TColor Resolve(const ISkinManager* iSkins, const TColorConfig& iColor)
{
    if (iSkins)
        return iSkins->GetEffectiveColor(iColor);
    switch (iColor.Mode) {
    case cmFixed:
        return iColor.FixedColor;
    case cmPredefinedColor:
        return PredefinedColorValue(iColor.PredefinedColor);
    default:
        return clNone;
    }
}

// For clNone the widget stops filling its background, so whatever lies behind it shows through.
// Setting the palette alone would not paint a child widget, hence the auto-fill flag.
void SetBackground(QWidget* iWidget, TColor iColor)
{
    QPalette palette = iWidget->palette();
    palette.setColor(QPalette::Window, iColor == clNone ? QColor() : TColorToQColor(iColor));
    iWidget->setPalette(palette);
    iWidget->setAutoFillBackground(iColor != clNone);
}

// The time base handed to the snapshot's FrameAt. A steady clock is used because it does not jump
// when the wall clock is set.
qint64 SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the form hears of the left mouse button on itself and on every
// child that does not take the mouse (labels, panels, layout containers:
// their events reach the form).
class TPressFilter : public QObject
{
public:
    // The handler returns true to swallow the event; with false the event goes on to the widget as
    // usual.
    TPressFilter(QObject* iParent, std::function<bool(QEvent::Type, QMouseEvent*)> iOnMouse)
        : QObject(iParent), fOnMouse(std::move(iOnMouse))
    {
    }

protected:
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override
    {
        switch (iEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(iEvent);
            // Qt reports no single button for a move event, so there the set of held buttons is
            // tested. A press or release names the button that caused it.
            const bool left = iEvent->type() == QEvent::MouseMove ? mouse->buttons().testFlag(Qt::LeftButton)
                                                                   : mouse->button() == Qt::LeftButton;
            if (left && fOnMouse(iEvent->type(), mouse))
                return true;
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(iWatched, iEvent);
    }

private:
    std::function<bool(QEvent::Type, QMouseEvent*)> fOnMouse;
};

} // namespace

// The form's copy of what the player last published, filled by ReadItemDetails and replaced as a
// whole. It holds references to the item, sources and controls, so they stay alive while the
// display reads positions from them.
struct TBasePlayerForm::TItemDetails
{
    // TimerTick compares this with the current snapshot to find out that the copy is out of date.
    quint64 Serial = 0;
    TRef<IPlaylistItem> Item;
    TRef<IAudioSource> Source;
    TRef<ISourceControl> OnAir;
    // The PFL members are filled just while PFL is on; otherwise they stay null or at their
    // defaults.
    TRef<ISourceControl> PFLControl;
    TRef<IAudioSource> PFLSource;
    // The part that stays the same between two changes. ReadDisplayInput copies it and adds
    // position, state and time.
    TPlayerDisplayInput Input;
    double OnAirEOFWarning = 0.0;
    double PFLEOFWarning = 0.0;
    double Outro = 0.0;
    bool SourceCueable = false;
    bool SourceGrowing = false;
    bool PFLSourceCueable = false;
    bool PFLSourceGrowing = false;
    bool DynamicTitle = false;
    float Volume = 0.0f;
};

// Leaves the painting to the form, which holds the texts and fonts and notes during painting where
// the time was drawn, for later clicks.
class TBasePlayerForm::TStatusLine : public QWidget
{
public:
    TStatusLine(TBasePlayerForm* iForm, QWidget* iParent) : QWidget(iParent), fForm(iForm) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        fForm->PaintStatus(painter, rect());
    }

private:
    TBasePlayerForm* fForm;
};

// Paints from fProgressValues, which ApplyDisplay fills before it asks for an update. The colours
// are resolved at each paint, so a new skin needs no extra step here.
class TBasePlayerForm::TProgressBarBox : public QWidget
{
public:
    TProgressBarBox(TBasePlayerForm* iForm, QWidget* iParent) : QWidget(iParent), fForm(iForm) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DrawProgressBar(fForm->fProgressValues, true, fForm->fProgressBarOptions,
                        ResolveProgressBarColors(fForm->SkinManager(), fForm->fProgressBarSkin), rect(), painter);
    }

private:
    TBasePlayerForm* fForm;
};

// Throws when there is no player, since the controls built below use it at once. iInstance may be
// null; the settings then come from the presets.
TBasePlayerForm::TBasePlayerForm(QWidget* iOwner, IPlayerControl* iPlayerControl, IInterface* iContext,
                                 IInstanceData* iInstance, const TPlayerFormPresets& iPresets)
    : TBaseInstanceForm(iOwner, iContext, iInstance), fPlayerControl(iPlayerControl),
      fConfigSection(iPresets.ConfigSection), fSkinSections(iPresets.SkinSections),
      fItem(std::make_unique<TItemDetails>())
{
    if (!fPlayerControl)
        throw EAssertionFailed(QStringLiteral("A player panel needs its player"));
    setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
    resize(319, 168);

    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    // Reads a set as one on/off key per enum member, named prefix + member key + suffix. The
    // presets supply the default for each key, so the configuration can switch a member off as
    // well as on.
    const auto readSet = [&](auto iDefaults, const QString& iPrefix, const QString& iSuffix) {
        using TSetType = decltype(iDefaults);
        using TValue = typename TSetType::TElement;
        // Starts empty rather than from the defaults, or a member that is configured as off would
        // stay in the set.
        TSetType result;
        for (int value = 0; value < EnumTypeInfo<TValue>().Count(); ++value) {
            const auto member = static_cast<TValue>(value);
            const bool on = config ? config->ReadOnOff(cGUICategory, fConfigSection,
                                                       iPrefix + TEnum<TValue>::ToKey(member) + iSuffix,
                                                       iDefaults.Contains(member))
                                   : iDefaults.Contains(member);
            if (on)
                result.Include(member);
        }
        return result;
    };
    fSettings.Options = readSet(iPresets.Options, QString(), QString());
    fProgressBarOptions = readSet(TProgressBarOptions{pboRamp, pboSplit}, QStringLiteral("ProgressBar"), QString());
    fWaveformOptions = readSet(iPresets.WaveformOptions, QStringLiteral("Waveform"), QString());
    fUsedButtons = readSet(iPresets.UsedButtons, QStringLiteral("Show"), QStringLiteral("Button"));
    if (config) {
        fSettings.DisplayMode = TEnum<TPlayerDisplayMode>::FromKeyDef(
            config->ReadString(cGUICategory, fConfigSection, QStringLiteral("DisplayMode"), QString()), dmRemain);
        fSettings.TimeFormatRemain =
            config->ReadString(cGUICategory, fConfigSection, QStringLiteral("TimeFormatRemain"), QStringLiteral("nn:ss"));
        fSettings.TimeFormatElapsed = config->ReadString(cGUICategory, fConfigSection,
                                                         QStringLiteral("TimeFormatElapsed"), QStringLiteral("nn:ss"));
        fSettings.TimeFormatRamp =
            config->ReadString(cGUICategory, fConfigSection, QStringLiteral("TimeFormatRamp"), QStringLiteral("ss"));
        fClickCommand = TEnum<TPlayerCommand>::FromKeyDef(
            config->ReadString(cGUICategory, fConfigSection, QStringLiteral("ClickCommand"), QString()), pcNone);
        // Taken from the "General" section, so it is shared by the players, unlike the settings
        // above from the player's own section.
        fSettings.RampSeparator =
            config->ReadString(cGUICategory, QStringLiteral("General"), QStringLiteral("RampSeparator"), QStringLiteral("/"));
    }

    // LoadSkin sets sizes and colours on existing controls, so they come first. CreateButtons
    // follows the skin because it sizes the buttons by fButtonSize. During LoadSkin there are no
    // buttons yet, and ArrangeButtons returns without doing anything.
    CreateControls();
    LoadSkin();
    CreateButtons();
    fButtonPanel->setVisible(!fUsedButtons.IsEmpty());
    fProgressBar->setVisible(fProgressBarOptions.Contains(pboEnabled));
    fWaveform->SetOptions(fWaveformOptions);
    // Comes after CreateButtons, which adds the buttons to fNamedControls; a layout can place them
    // by name only once they are there.
    if (!fCustomLayoutFile.isEmpty())
        ApplyXMLLayout(fCustomLayoutFile);

    // From here on changes of the player and of the remote controller arrive as messages in
    // DoProcessMessage. The destructor ends the same observations.
    if (TMessageQueue* queue = MessageQueue()) {
        if (const TRef<IObservable> observable = Query<IObservable>(fPlayerControl.Get()))
            queue->BeginObserve(observable.Get());
        if (iInstance && iInstance->GetRemoteController())
            if (const TRef<IObservable> remotes = Query<IObservable>(iInstance->GetRemoteController()))
                queue->BeginObserve(remotes.Get());
    }

    fTimer = new QTimer(this);
    // The position moves on without a message, so the display is refreshed every 100 ms.
    fTimer->setInterval(100);
    connect(fTimer, &QTimer::timeout, this, &TBasePlayerForm::TimerTick);
    fTimer->start();

    // Applies the options that were read into fSettings before there were controls. It runs after
    // the layout, because with a custom layout the meter and the fader are left as the layout has
    // them.
    SetOptions(fSettings.Options);
    UpdateControls();
}

// Stops the timer first, so no tick reaches a half-destroyed form, then undoes the two
// BeginObserve calls of the constructor under the same conditions.
TBasePlayerForm::~TBasePlayerForm()
{
    if (fTimer)
        fTimer->stop();
    if (TMessageQueue* queue = MessageQueue()) {
        if (const TRef<IObservable> observable = Query<IObservable>(fPlayerControl.Get()))
            queue->EndObserve(observable.Get());
        if (Instance() && Instance()->GetRemoteController())
            if (const TRef<IObservable> remotes = Query<IObservable>(Instance()->GetRemoteController()))
                queue->EndObserve(remotes.Get());
    }
}

// Builds the widget tree once. The widgets belong to their Qt parents, so the raw pointers kept in
// members need no deletion.
void TBasePlayerForm::CreateControls()
{
    fMainPanel = new QWidget(this);
    fMainPanel->setObjectName(QStringLiteral("pnlMain"));
    fInnerPanel = new QWidget(fMainPanel);
    fInnerPanel->setObjectName(QStringLiteral("pnlInner"));
    fTitleLabel = new QLabel(fInnerPanel);
    fArtistLabel = new QLabel(fInnerPanel);
    fStatusLine = new TStatusLine(this, fInnerPanel);
    // fWaveform and fWaveformPanel are the same widget. A height or visibility set through one
    // holds for the other.
    fWaveform = new TWaveformDisplay(fMainPanel, Instance());
    fWaveformPanel = fWaveform;
    fWaveformPanel->setFixedHeight(cDefaultWaveformHeight);
    fWaveformPanel->setVisible(fWaveformOptions.Contains(woVisible));
    // The waveform follows the player's source: its position, and a seek
    // when the options allow one.
    fWaveform->OnGetPosition = [this](QObject*) {
        // Read afresh at each call, so the waveform's cursor does not depend on the timer. The
        // result is -1.0 when there is no item or its source cannot be cued.
        const TPlayerDisplayInput input = ReadDisplayInput();
        return input.HasItem && input.SourceCueable ? input.Position : -1.0;
    };
    fWaveform->OnSetPosition = [this](QObject*, double iPosition) {
        if (!fWaveformOptions.Contains(woSeeking))
            return;
        // A seek goes to what the panel is showing: the PFL control during PFL, otherwise the one
        // on air. Either may be null when nothing is loaded.
        const TRef<ISourceControl> control = fItem->Input.PFL ? fItem->PFLControl : fItem->OnAir;
        if (control && control->IsCueable())
            control->SetPosition(iPosition);
        UpdateControls();
    };
    fProgressBar = new TProgressBarBox(this, fMainPanel);
    fProgressBar->setFixedHeight(26);
    fButtonPanel = new QWidget(fMainPanel);
    fButtonPanel->setObjectName(QStringLiteral("pnlButtons"));
    fButtonPanel->setFixedHeight(fButtonSize);
    fNameLabel = new QLabel(fButtonPanel);
    fStateLabel = new QLabel(fButtonPanel);
    fTimeLabel = new QLabel(fButtonPanel);
    for (QLabel* label : {fTitleLabel, fArtistLabel, fNameLabel, fStateLabel, fTimeLabel})
        label->setTextFormat(Qt::PlainText);
    // The status line paints name, state and time itself. These labels exist so that an XML layout
    // can place the three texts separately.
    fNameLabel->hide();
    fStateLabel->hide();
    fTimeLabel->hide();
    fPeakmeterPanel = new QWidget(this);
    fPeakmeterPanel->setFixedWidth(26);
    fPeakmeter = new TPeakmeter(fPeakmeterPanel, Instance(), poVertical);
    fPeakmeter->SetLevelInfo(fPlayerControl->GetLevelInfo());
    fVolumePanel = new QWidget(this);
    fVolumePanel->setFixedWidth(26);
    auto* volumeLayout = new QVBoxLayout(fVolumePanel);
    volumeLayout->setContentsMargins(0, 0, 0, 0);
    fVolumeFader = new TVolumeFader(fVolumePanel, Instance());
    // A skin styles the panel's fader with the player's own sections.
    for (const QString& section : fSkinSections)
        fVolumeFader->AddSkinSection(section, QStringLiteral("VolumeFader"));
    volumeLayout->addWidget(fVolumeFader);
    // The fader sets the player's volume directly; the way back is the change message, which sets
    // the fader's level in DoProcessMessage.
    fVolumeFader->OnChange = [this](QObject*, float iLevel) { fPlayerControl->SetVolume(iLevel); };

    // The names by which an XML layout refers to the controls. CreateButtons adds one entry per
    // used button, such as its key followed by "Button".
    fNamedControls = {{QStringLiteral("Title"), fTitleLabel},         {QStringLiteral("Artist"), fArtistLabel},
                      {QStringLiteral("Waveform"), fWaveformPanel},   {QStringLiteral("ProgressBar"), fProgressBar},
                      {QStringLiteral("VolumeSlider"), fVolumePanel}, {QStringLiteral("Name"), fNameLabel},
                      {QStringLiteral("State"), fStateLabel},         {QStringLiteral("Time"), fTimeLabel},
                      {QStringLiteral("Status"), fStatusLine},        {QStringLiteral("Peakmeter"), fPeakmeterPanel}};

    // Tells a click from a drag. Apart from the move that starts a drag, the handler returns
    // false, so the form still gets its mouse events.
    auto* press = new TPressFilter(this, [this](QEvent::Type iType, QMouseEvent* iEvent) {
        const QPoint global = iEvent->globalPosition().toPoint();
        // PaintStatus notes fTimeRect in the status line's own coordinates, so the global point is
        // mapped there and not to the form.
        const bool onTime = fTimeRect.contains(fStatusLine->mapFromGlobal(global));
        switch (iType) {
        case QEvent::MouseButtonPress:
            // With dragging allowed a press becomes a click only on its
            // release, so a drag never starts the click command first.
            if (fSettings.Options.Contains(poDragging) && fDragPanel->HasDragData(IPlaylist::InterfaceID())) {
                fDragPending = true;
                fPressPosition = global;
                return false;
            }
            PanelPressed(iEvent->modifiers(), onTime, false);
            return false;
        // Qt sends press, release, double click and release. Clearing the flag here keeps the
        // second release from counting as one more click.
        case QEvent::MouseButtonDblClick:
            fDragPending = false;
            PanelPressed(iEvent->modifiers(), onTime, true);
            return false;
        case QEvent::MouseMove:
            // The distance is the sum of both directions. With a start distance of 10, a move of 6
            // right and 3 down is still a click, while 6 right and 4 down starts the drag.
            if (!fDragPending
                || (global - fPressPosition).manhattanLength() < QApplication::startDragDistance())
                return false;
            // Cleared before the drag starts, so a button release that follows it does not run the
            // click command.
            fDragPending = false;
            StartDrag();
            return true;
        case QEvent::MouseButtonRelease:
            // A release counts as a click only when its press was held back. Presses that were
            // handled at once, and those that became a drag, have left the flag false.
            if (!std::exchange(fDragPending, false))
                return false;
            PanelPressed(iEvent->modifiers(), onTime, false);
            return false;
        default:
            return false;
        }
    });
    // Presses on the texts, panels and layout containers reach the form,
    // which none of them takes.
    installEventFilter(press);
    // The press handler above uses this object, but only on a mouse event, so creating it after
    // the filter is installed is early enough.
    fDragPanel = std::make_unique<TPlayerDragPanel>(this, fPlayerControl.Get(), Instance());

    fDropTarget = new TPlaylistDropTarget(Instance(), this);
    fDropTarget->SetOnCanDrop([this](QWidget*, const TPlaylistDropInfo& iInfo, bool& ioAccept) {
        ioAccept = CanDropItems(iInfo);
    });
    fDropTarget->SetOnDrop([this](QWidget*, const TPlaylistDropInfo& iInfo) { DropItems(iInfo); });
    RestackPanels();
}

// Creates just the buttons in fUsedButtons; the other entries of fButtons stay null, which the
// loops over that array check for.
void TBasePlayerForm::CreateButtons()
{
    for (int value = 0; value < 8; ++value) {
        const auto button = static_cast<TPlayerButton>(value);
        if (!fUsedButtons.Contains(button))
            continue;
        auto* control = new TALGraphicButtonEx(fButtonPanel);
        const QString key = TEnum<TPlayerButton>::ToKey(button);
        // ArrangeButtons cuts the three letters "btn" off again to get the key of the glyph, so
        // the two must be changed together.
        control->setObjectName(QStringLiteral("btn") + key);
        control->setToolTip(key);
        // Without a picture in the cache the button shows its key as text, so it is not left
        // blank.
        if (!TSVGCache::Instance().Contains(QStringLiteral("player"), key.toLower()))
            control->SetFixedCaption(key);
        connect(control, &QAbstractButton::pressed, this, [this, button] { PressButton(button); });
        fButtons[value] = control;
        fNamedControls.insert(key + QStringLiteral("Button"), control);
    }
    // Zero matches no real side, so the next ArrangeButtons is sure to set sizes and glyphs on the
    // new buttons.
    fButtonSide = 0;
    ArrangeButtons(fButtonPanel->width());
}

// Finds rows and side length for iCount buttons with gaps of 1 pixel. Say the size is 40, the
// minimum 24 and the width 180: one row needs 8 * 40 + 7 = 327, and squeezed it gives (180 - 7) /
// 8 = 21, too small. Two rows of four give (180 - 3) / 4 = 44, cut to 40, so the result is two
// rows of 40. iCount must be at least 1; both callers return earlier when there are no buttons.
TBasePlayerForm::TButtonRows TBasePlayerForm::ButtonRows(int iCount, int iWidth) const
{
    // One row of the skin's size when it fits; else as few rows as keep the
    // buttons at least cMinButtonSize wide (or one column of whatever is left).
    TButtonRows result{1, fButtonSize};
    if (iCount * fButtonSize + (iCount - 1) <= iWidth)
        return result;
    for (result.Rows = 1; result.Rows <= iCount; ++result.Rows) {
        // Rounded up, so the last row may be shorter. When Rows reaches iCount this is 1, which
        // ends the loop at the latest there.
        const int perRow = (iCount + result.Rows - 1) / result.Rows;
        result.Side = std::min(fButtonSize, (iWidth - (perRow - 1)) / perRow);
        // A skin may ask for buttons smaller than cMinButtonSize. Its own size is then the limit,
        // as Side is capped at fButtonSize and could not reach the minimum.
        if (result.Side >= std::min(cMinButtonSize, fButtonSize) || perRow == 1)
            break;
    }
    result.Rows = std::min(result.Rows, iCount);
    // In a very narrow panel the division gives zero or less; a button keeps at least one pixel.
    result.Side = std::max(1, result.Side);
    return result;
}

// Answers which height the panel would want at another width, without moving anything. Only the
// button rows depend on the width, so a custom layout or a hidden button panel gives the plain
// optimal height.
int TBasePlayerForm::GetOptimalHeightForWidth(int iWidth) const
{
    if (fCustomLayout || fButtonPanel->isHidden())
        return GetOptimalHeight();
    int count = 0;
    for (const TALGraphicButtonEx* button : fButtons)
        if (button)
            ++count;
    if (count == 0)
        return GetOptimalHeight();
    // The main panel's width at that panel width (RestackPanels).
    int width = iWidth - 2;
    for (const QWidget* panel : {fVolumePanel, fPeakmeterPanel})
        if (!panel->isHidden())
            width -= panel->width();
    // GetOptimalHeight already counts the button panel at its present height. That share is taken
    // out and replaced by the height of the rows at the asked width.
    return GetOptimalHeight() - fButtonPanel->height() + ButtonRows(count, std::max(1, width)).Height();
}

// Places the buttons and, when the number of rows or their size asks for it, changes the panel's
// height. It therefore has to run before the panel's height is used for stacking.
void TBasePlayerForm::ArrangeButtons(int iWidth)
{
    // Left to right: PFL, Loop, a gap, Close, Reset, Stop, FadeOut, Pause,
    // Start (Start outermost on the right).
    std::vector<TALGraphicButtonEx*> order;
    for (const TPlayerButton button : {btnPFL, btnLoop, btnClose, btnReset, btnStop, btnFadeOut, btnPause, btnStart})
        if (fButtons[button])
            order.push_back(fButtons[button]);
    const int count = int(order.size());
    if (count == 0 || iWidth <= 0)
        return;
    const TButtonRows layout = ButtonRows(count, iWidth);
    const int rows = layout.Rows;
    const int side = layout.Side;
    // The same rounding up as in ButtonRows, which has to agree with it: 5 buttons in 2 rows give
    // (5 + 1) / 2 = 3 in the first row and 2 in the second.
    const int perRow = (count + rows - 1) / rows;
    const int height = layout.Height();
    // Glyphs are fetched for an exact pixel size, so this is done only when the side has changed
    // and not at each resize.
    if (side != fButtonSide) {
        fButtonSide = side;
        // The glyph takes four fifths of the button, for example 32 pixels at a side of 40.
        const int glyph = int(std::lround(0.8 * side));
        for (TALGraphicButtonEx* control : order) {
            control->setFixedSize(side, side);
            const QString key = control->objectName().mid(3).toLower();
            if (TSVGCache::Instance().Contains(QStringLiteral("player"), key))
                control->SetGlyphs(TSVGCache::Instance().GetImage(QStringLiteral("player"), key, false, glyph),
                                   TSVGCache::Instance().GetImage(QStringLiteral("player"), key, true, glyph));
        }
    }
    // Example with a width of 200 and a side of 40: Start goes to 160 and Pause to 119, from the
    // right edge inwards, while PFL stands at 0 and Loop at 41. The space left over forms the gap
    // between the groups.
    if (rows == 1) {
        // PFL and Loop from the left, the others ending at the right edge.
        int left = 0;
        int right = iWidth;
        for (int index = count - 1; index >= 0; --index) {
            TALGraphicButtonEx* control = order[std::size_t(index)];
            if (control == fButtons[btnPFL] || control == fButtons[btnLoop])
                continue;
            // The loop runs backwards, so the last button in the order gets the outermost place.
            // Unused buttons are not in the list and leave no hole.
            right -= side;
            control->move(right, 0);
            right -= 1;
        }
        for (TALGraphicButtonEx* control : order)
            if (control == fButtons[btnPFL] || control == fButtons[btnLoop]) {
                control->move(left, 0);
                left += side + 1;
            }
    } else {
        // Wrapped rows have no gap and are filled in order. With four per row and a side of 40,
        // index 5 lands in column 1 of row 1, at (41, 41).
        for (int index = 0; index < count; ++index)
            order[std::size_t(index)]->move((index % perRow) * (side + 1), (index / perRow) * (side + 1));
    }
    if (fButtonPanel->height() != height) {
        fButtonPanel->setFixedHeight(height);
        // Only noted here, because this runs in the middle of RestackPanels. resizeEvent reports
        // the change once the stacking is finished.
        fButtonRowsChanged = true;
    }
}

// The free space above a panel. RestackPanels and GetOptimalHeight both count it through this
// method, so the height asked for matches the height used.
int TBasePlayerForm::TopMargin(const QWidget* iPanel) const
{
    if (iPanel == fProgressBar)
        return fProgressBarMargin;
    return iPanel == fWaveformPanel ? fWaveformMargin : 0;
}

// The built-in arrangement. It does nothing once a custom layout is in force, since the controls
// then sit where the layout put them.
void TBasePlayerForm::RestackPanels()
{
    if (fCustomLayout)
        return;
    // Right of the main panel: meter and fader; inside: the title lines,
    // the status line, then waveform, progress bar and buttons.
    const QRect client = rect();
    // Works inwards from the right edge. In a form 319 wide with both side panels 26 wide, the
    // fader starts at 293, the meter at 267, and the main panel is 265 wide.
    int right = client.width();
    for (QWidget* panel : {fVolumePanel, fPeakmeterPanel}) {
        // isHidden tells whether a panel was hidden on purpose. isVisible would be false for all
        // of them until the form itself is shown, and this already runs in the constructor.
        if (panel->isHidden())
            continue;
        right -= panel->width();
        panel->setGeometry(right, 0, panel->width(), client.height());
        for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setGeometry(0, 0, panel->width(), client.height());
    }
    // Leaves one pixel free on each side, where the form's own background shows as the frame.
    // LoadSkin gives that background the border colour.
    fMainPanel->setGeometry(1, 1, std::max(0, right - 2), std::max(0, client.height() - 2));
    const int width = fMainPanel->width();
    // Must come before the stacking below, as it may change the height of fButtonPanel.
    if (!fButtonPanel->isHidden())
        ArrangeButtons(width);
    int bottom = fMainPanel->height();
    // Stacks from the bottom upwards. With a main panel 166 high, buttons of 40 and a progress bar
    // of 26 with a margin of 2, the buttons start at 126, the bar at 100, and the next panel ends
    // at 98.
    for (QWidget* panel : {fButtonPanel, static_cast<QWidget*>(fProgressBar), fWaveformPanel}) {
        if (panel->isHidden())
            continue;
        bottom -= panel->height();
        panel->setGeometry(0, bottom, width, panel->height());
        bottom -= TopMargin(panel);
    }
    // The texts get what the panels leave over; in a form that is too low this is cut at zero and
    // not negative.
    fInnerPanel->setGeometry(0, 0, width, std::max(0, bottom));
    QLabel* first = fSettings.Options.Contains(poSwapArtistTitle) ? fArtistLabel : fTitleLabel;
    QLabel* second = first == fTitleLabel ? fArtistLabel : fTitleLabel;
    const int firstHeight = first->sizeHint().height();
    first->setGeometry(2, 0, width - 4, firstHeight);
    const int secondHeight = second->sizeHint().height();
    second->setGeometry(2, firstHeight, width - 4, secondHeight);
    // The status line fills the rest below the two title lines. Its texts are drawn from the
    // bottom edge, so extra height appears above them.
    fStatusLine->setGeometry(0, firstHeight + secondHeight, width, std::max(0, bottom - firstHeight - secondHeight));
}

void TBasePlayerForm::resizeEvent(QResizeEvent* iEvent)
{
    TBaseInstanceForm::resizeEvent(iEvent);
    // LoadSkin and SetOptions also restack and may have left the flag set. Clearing it makes sure
    // that only a change caused by this resize is reported.
    fButtonRowsChanged = false;
    RestackPanels();
    // Buttons that wrapped into more rows (or back) change the height the
    // panel asks for.
    if (std::exchange(fButtonRowsChanged, false))
        FireAppearanceChanged();
}

// Sets defaults first and then lays the skin's values over them. It runs in the constructor and
// again on a skin change, and without a skin manager the defaults are what remains.
void TBasePlayerForm::LoadSkin()
{
    ISkinManager* skins = SkinManager();
    fProgressBarSkin = TProgressBarSkin::CreateDefault();
    fStatusHeightAdjustment = 2;
    fProgressBarMargin = 0;
    fWaveformMargin = 0;
    const TColorConfig playerColor = TColorConfig::NewFromString(fPlayerControl->GetColor(), TColorConfig(clNone));
    std::array<TColorConfig, 17> colors;
    for (int state = 0; state < 17; ++state) {
        const auto value = static_cast<TPlayerState>(state);
        // These states show the player's own colour as the background; the others take the panel
        // colour of the skin.
        const bool onAir = value == psPlaying || value == psFading || value == psEOF || value == psPFL;
        colors[std::size_t(state)] = onAir ? playerColor : TColorConfig(scPanel);
        const std::array<std::pair<const char*, int>, 5> defaults{
            {{"Arial", 48}, {"Arial", 32}, {"Arial", 12}, {"Arial", 12}, {"Arial Narrow", 20}}};
        for (int category = 0; category < 5; ++category) {
            TFontConfig& font = fFonts[std::size_t(category)][std::size_t(state)];
            font.Name = QString::fromLatin1(defaults[std::size_t(category)].first);
            font.Size = defaults[std::size_t(category)].second;
            font.Style = (category == pfcTitle || category == pfcArtist) ? TFontStyles(fsBold) : TFontStyles();
            font.Color = onAir ? TColorConfig(TColor(0)) : TColorConfig(sfCaptionTextNormal);
        }
    }
    // The skin objects are created on the first run and kept, but their values start from the
    // defaults each time, before the new skin is read.
    for (std::unique_ptr<TALButtonSkin>& skin : fButtonSkins) {
        if (!skin)
            skin = std::make_unique<TALButtonSkin>(TRef<ISkinManager>(skins));
        skin->LoadDefaults();
    }
    TColor frame = Resolve(skins, TColorConfig(syscolWindowFrame));
    fCustomLayoutFile.clear();
    if (skins) {
        const TRef<IConfigValues> values = skins->GetSectionValuesEx(fSkinSections);
        for (int state = 0; state < 17; ++state) {
            const QString key = TEnum<TPlayerState>::ToKey(static_cast<TPlayerState>(state));
            TColorConfig& color = colors[std::size_t(state)];
            // The general colour is read first and serves as the default for the colour of the
            // state, so a state without a key of its own follows the general one.
            color = TColorConfig::NewFromString(values->ReadString(QStringLiteral("Color"), QString()), color);
            color = TColorConfig::NewFromString(values->ReadString(key + QStringLiteral("Color"), QString()), color);
            for (int category = 0; category < 5; ++category) {
                const QString categoryKey = TEnum<TPlayerFontCategory>::ToKey(static_cast<TPlayerFontCategory>(category));
                TFontConfig& font = fFonts[std::size_t(category)][std::size_t(state)];
                // From general to specific: no prefix, the state, the category, then state and
                // category together. The most specific keys are applied last, so this order
                // decides which setting wins.
                for (const QString& prefix : {QString(), key, categoryKey, key + categoryKey})
                    font.Load(*values, prefix);
            }
        }
        for (int button = 0; button < 8; ++button)
            fButtonSkins[std::size_t(button)]->LoadSkin(
                *values, TEnum<TPlayerButton>::ToKey(static_cast<TPlayerButton>(button)) + QStringLiteral("Button"));
        fProgressBarSkin = TProgressBarSkin::LoadSkin(*values, QStringLiteral("ProgressBar"));
        frame = skins->GetEffectiveColorFromString(values->ReadString(QStringLiteral("BorderColor"), QString()), frame);
        fSettings.RampPrefix = values->ReadString(QStringLiteral("RampPrefix"), QStringLiteral("R "));
        fStatusHeightAdjustment = values->ReadInteger(QStringLiteral("StatusHeightAdjustment"), 2);
        // The limits keep a negative or absurdly large number in a skin from reaching the fixed
        // sizes of the widgets.
        fButtonSize = std::clamp(values->ReadInteger(QStringLiteral("ButtonSize"), cDefaultButtonSize), 0, 512);
        fButtonPanel->setFixedHeight(fButtonSize);
        // A new skin may bring another button size, so the next ArrangeButtons has to set sizes
        // and glyphs again.
        fButtonSide = 0;
        // The present height is the default, so a skin without this key leaves the bar as it is.
        // The waveform's height below works the same way.
        fProgressBar->setFixedHeight(
            std::clamp(values->ReadInteger(QStringLiteral("ProgressBarHeight"), fProgressBar->height()), 0, 512));
        fWaveformPanel->setFixedHeight(
            std::clamp(values->ReadInteger(QStringLiteral("WaveformHeight"), fWaveformPanel->height()), 0, 512));
        fProgressBarMargin =
            std::clamp(values->ReadInteger(QStringLiteral("ProgressBarMargin"), fProgressBarMargin), 0, 512);
        fWaveformMargin = std::clamp(values->ReadInteger(QStringLiteral("WaveformMargin"), fWaveformMargin), 0, 512);
        // Only noted here. The constructor applies the file after the buttons have been created.
        fCustomLayoutFile = values->ReadString(QStringLiteral("XMLLayout"), QString());
    }
    // Resolved once per skin, so the refresh ten times a second works with finished colours.
    for (int state = 0; state < 17; ++state)
        fColors[std::size_t(state)] = Resolve(skins, colors[std::size_t(state)]);
    // The waveform's own section, then the panel's keys beginning with "Waveform".
    TWaveformSkin& waveformSkin = fWaveform->Skin();
    // Later calls override earlier ones: the defaults, then the section that all waveforms share,
    // then the panel's own keys.
    waveformSkin.LoadDefaults();
    if (skins) {
        waveformSkin.LoadSkin(*skins->GetSectionValues(QStringLiteral("Waveform")), QString());
        waveformSkin.LoadSkin(*skins->GetSectionValuesEx(fSkinSections), QStringLiteral("Waveform"));
    }
    SetBackground(this, frame);
    // The skin's sizes: the buttons' rows and the panels below the texts.
    RestackPanels();
    // The sizes just read can change the height the panel needs, so the owner is told to ask for
    // it again.
    FireAppearanceChanged();
}

void TBasePlayerForm::FireAppearanceChanged()
{
    if (OnAppearanceChanged)
        OnAppearanceChanged(this);
}

// Adds up the frame, the title lines, the shown panels with their margins, and one status line. A
// custom layout brings its own fixed height instead.
int TBasePlayerForm::GetOptimalHeight() const
{
    if (fCustomLayout)
        return fCustomHeight;
    // The 2 is the frame, one pixel at the top and one at the bottom.
    int height = 2 + fTitleLabel->sizeHint().height() + fArtistLabel->sizeHint().height();
    for (QWidget* panel : {static_cast<QWidget*>(fProgressBar), fWaveformPanel, fButtonPanel})
        if (!panel->isHidden())
            height += panel->height() + TopMargin(panel);
    // Takes the tallest status font over all states and not just the current one, so the panel's
    // height does not jump when the player changes its state.
    int fontHeight = 0;
    ISkinManager* skins = SkinManager();
    for (const TPlayerFontCategory category : {pfcName, pfcTime, pfcState})
        for (const TFontConfig& font : fFonts[category])
            fontHeight = std::max(fontHeight, skins ? skins->GetFontHeight(font) : std::abs(font.GetHeight()));
    return height + fontHeight + fStatusHeightAdjustment;
}

// Has no early return for an unchanged value, because the constructor passes the options already
// stored in fSettings to have them applied to the controls.
void TBasePlayerForm::SetOptions(TPlayerOptions iValue)
{
    fSettings.Options = iValue;
    const bool transparent = iValue.Contains(poTransparentButtons);
    for (TALGraphicButtonEx* button : fButtons)
        if (button)
            button->setAttribute(Qt::WA_NoSystemBackground, transparent);
    if (!fCustomLayout) {
        const bool meter = iValue.Contains(poPeakmeterVisible);
        const bool fader = iValue.Contains(poVolumeSlider);
        fPeakmeterPanel->setVisible(meter);
        fVolumePanel->setVisible(fader);
        RestackPanels();
    }
}

// Changes visibility and stacking and tells the owner, since the height needed changes with the
// bar. An unchanged value costs nothing.
void TBasePlayerForm::SetProgressBarOptions(TProgressBarOptions iValue)
{
    if (iValue == fProgressBarOptions)
        return;
    fProgressBarOptions = iValue;
    fProgressBar->setVisible(iValue.Contains(pboEnabled));
    RestackPanels();
    UpdateControls();
    FireAppearanceChanged();
}

// Stores the options and repaints the bar, nothing more: the bar is not shown or hidden, the
// panels stay put and the owner is not told.
void TBasePlayerForm::SetProgressBarOptionsDirect(TProgressBarOptions iValue)
{
    fProgressBarOptions = iValue;
    fProgressBar->update();
}

void TBasePlayerForm::SetWaveformOptions(TWaveformOptions iValue)
{
    if (iValue == fWaveformOptions)
        return;
    fWaveformOptions = iValue;
    fWaveform->SetOptions(iValue);
    // With a custom layout the option no longer shows or hides the strip, as its place belongs to
    // the layout.
    if (!fCustomLayout) {
        fWaveformPanel->setVisible(iValue.Contains(woVisible));
        RestackPanels();
    }
    // UpdateWaveform skips a hidden strip, so one that has just been shown gets its item through
    // this refresh.
    UpdateControls();
    FireAppearanceChanged();
}

// Takes the slow-changing part of the display from the player into fItem. UpdateControls calls it
// before ReadDisplayInput, which builds on the result.
void TBasePlayerForm::ReadItemDetails()
{
    // What the player published at its last change: no lock of the
    // player's, which is its playlist's and may be held for long.
    const TPlayerSnapshot snapshot = fPlayerControl->GetSnapshot();
    // Filled as a fresh local and moved over at the end, so nothing of the previous item can be
    // left behind in a field that is not set this time.
    TItemDetails details;
    details.Serial = snapshot.ItemSerial;
    details.Input.State = snapshot.State;
    details.Input.PFL = snapshot.PFL;
    // The details may be missing; the display then shows no item. The shared pointer keeps them
    // unchanged in memory while they are read, even if the player publishes new ones.
    if (const std::shared_ptr<const TPlayerDetails>& published = snapshot.Details) {
        const TPlayerDetails& player = *published;
        details.Item = player.Item;
        details.Input.IsNext = player.IsNext;
        details.Input.PlayerOptions = player.Options;
        details.Input.ErrorMessage = player.ErrorMessage;
        details.Volume = player.Volume;
        // Set whether or not an item is loaded, because an empty player still shows its name.
        fCaption = player.Caption;
        if (details.Item) {
            details.Input.HasItem = true;
            details.Input.Title = player.Title;
            details.Input.Artist = player.Artist;
            details.Input.ItemColor = player.ItemColor;
            details.Input.ItemCueable = player.ItemCueable;
            details.Input.CueIn = player.CueIn;
            details.Input.DisplayEnd = player.DisplayEnd;
            details.Input.Ramps = player.Ramps;
            details.Outro = player.Outro;
            details.Source = player.Source;
            details.OnAir = player.OnAir;
            details.OnAirEOFWarning = player.OnAirEOFWarning;
            details.SourceCueable = player.SourceCueable;
            details.SourceGrowing = player.SourceGrowing;
            if (details.Input.PFL) {
                details.PFLControl = player.PFLControl;
                details.PFLSource = player.PFLSource;
                details.PFLEOFWarning = player.PFLEOFWarning;
                details.PFLSourceCueable = player.PFLSourceCueable;
                details.PFLSourceGrowing = player.PFLSourceGrowing;
            }
            // The title is later asked from the source on display, so during PFL the flag has to
            // come from the PFL source.
            details.DynamicTitle = details.Input.PFL ? player.PFLSourceDynamicTitle : player.SourceDynamicTitle;
        }
    }
    *fItem = std::move(details);
}

// Combines the copy in fItem with what changes from moment to moment: state, position, dynamic
// title and time. It is const and cheap enough for each tick and for each question of the
// waveform.
TPlayerDisplayInput TBasePlayerForm::ReadDisplayInput() const
{
    // The snapshot and the sources' own positions: no player lock.
    TPlayerDisplayInput input = fItem->Input;
    const TPlayerSnapshot snapshot = fPlayerControl->GetSnapshot();
    // Taken from the current snapshot and not from fItem, so a change of state shows even before
    // the player's message has been handled.
    input.State = snapshot.State;
    input.PFL = snapshot.PFL;
    const IAudioSource* source = input.PFL ? fItem->PFLSource.Get() : fItem->Source.Get();
    input.SourceCueable = input.PFL ? fItem->PFLSourceCueable : fItem->SourceCueable;
    input.SourceGrowing = input.PFL ? fItem->PFLSourceGrowing : fItem->SourceGrowing;
    if (input.PFL) {
        input.Position = fItem->PFLControl ? fItem->PFLControl->GetPosition() : 0.0;
        input.SourceDuration = fItem->PFLControl ? fItem->PFLControl->GetDuration() : 0.0;
        input.EOFWarning = fItem->PFLEOFWarning;
    } else {
        // Asks the snapshot for the frame reached right now, which gives seconds when divided by
        // the rate: frame 88200 at 44100 is 2.0. A negative frame or a rate of zero means there is
        // nothing to reckon with, and the control on air is asked instead.
        const qint64 frame = snapshot.FrameAt(SteadyNs());
        input.Position = frame >= 0 && snapshot.Rendered.Rate > 0 ? double(frame) / snapshot.Rendered.Rate
                                                                  : (fItem->OnAir ? fItem->OnAir->GetPosition() : 0.0);
        input.EOFWarning = fItem->OnAirEOFWarning;
    }
    if (fItem->DynamicTitle && source) {
        // A source that fails to give its title must not stop the refresh; the title then keeps
        // its value from the stored input.
        try {
            input.DynamicTitle = source->GetDynamicTitle();
        } catch (const Exception&) {
        }
    }
    // TDateTime counts in days, so the correction in seconds is divided by 86400; 3600 seconds add
    // one twenty-fourth of a day.
    input.Now = Instance() ? TDateTime(Instance()->FakeNow().Value() + Instance()->GetTimeCorrection() / 86400.0)
                           : TDateTime::Now();
    return input;
}

TColor TBasePlayerForm::GetBackgroundColor(const TPlayerDisplayInput& iInput) const
{
    return PlayerBackgroundColor(iInput, fSettings, fColors);
}

QString TBasePlayerForm::GetStateText(const TPlayerDisplayInput& iInput) const { return PlayerStateText(iInput); }

TPlayerButtons TBasePlayerForm::UpdateActiveButtons(const TPlayerDisplayInput& iInput) const
{
    return PlayerActiveButtons(iInput);
}

TPlayerButtons TBasePlayerForm::UpdateEnabledButtons(const TPlayerDisplayInput& iInput) const
{
    return PlayerEnabledButtons(iInput);
}

// The full refresh, for anything beyond a moved position: it reads the details again, sets the
// texts, the fader and the muting of the meter.
void TBasePlayerForm::UpdateControls()
{
    ReadItemDetails();
    const TPlayerDisplayInput input = ReadDisplayInput();
    // Remembered here as well, or the next tick would take the title just shown for a new one.
    fLastDynamicTitle = input.DynamicTitle;
    ApplyDisplay(input, true);
    fVolumeFader->SetLevel(fItem->Volume);
    const TPlayerState state = PlayerDisplayState(input);
    // The meter shows levels only while the player is playing, fading or in PFL; in the other
    // states it is muted.
    fPeakmeter->SetMuted(!(state == psPlaying || state == psFading || state == psPFL));
}

// The light refresh between messages. It leaves the fader and the meter alone and builds the title
// only when the dynamic title has changed.
void TBasePlayerForm::TimerTick()
{
    const TPlayerSnapshot snapshot = fPlayerControl->GetSnapshot();
    // A new item or a switch of PFL makes the copy in fItem useless, above all its sources and
    // controls. The full refresh is then done at once, without waiting for the message.
    if (snapshot.ItemSerial != fItem->Serial || snapshot.PFL != fItem->Input.PFL) {
        UpdateControls();
        return;
    }
    const TPlayerDisplayInput input = ReadDisplayInput();
    const bool titleChanged = input.DynamicTitle != fLastDynamicTitle;
    fLastDynamicTitle = input.DynamicTitle;
    ApplyDisplay(input, titleChanged);
}

// The single place that carries an input over to the widgets. The texts and fDisplayState are
// stored in members first, since the status line is painted later from them.
void TBasePlayerForm::ApplyDisplay(const TPlayerDisplayInput& iInput, bool iTitleChanged)
{
    fDisplayState = PlayerDisplayState(iInput);
    fStateText = GetStateText(iInput);
    fTimeText = PlayerTimeText(iInput, fSettings);
    if (iTitleChanged) {
        fTitleText = PlayerTitleText(iInput);
        fArtistText = iInput.HasItem ? iInput.Artist : QString();
    }
    const TColor background = GetBackgroundColor(iInput);
    // Setting a palette makes the panel and its children update, so it is done only for a new
    // colour and not on each tick.
    if (background != fBackgroundColor) {
        fBackgroundColor = background;
        SetBackground(fMainPanel, background);
        SetBackground(fButtonPanel, background);
    }
    fActiveButtons = UpdateActiveButtons(iInput);
    fEnabledButtons = UpdateEnabledButtons(iInput);
    ApplyFonts(fDisplayState);
    fTitleLabel->setText(fTitleText);
    fArtistLabel->setText(fArtistText);
    fNameLabel->setText(fCaption);
    fStateLabel->setText(fStateText);
    fTimeLabel->setText(fTimeText);
    for (int value = 0; value < 8; ++value) {
        TALGraphicButtonEx* button = fButtons[std::size_t(value)];
        if (!button)
            continue;
        const auto which = static_cast<TPlayerButton>(value);
        const bool enabled = fEnabledButtons.Contains(which);
        button->setEnabled(enabled);
        // A button that does nothing now says why.
        const QString reason = enabled ? QString() : DisabledButtonReason(which, iInput);
        const QString hint = TEnum<TPlayerButton>::ToKey(which) + (reason.isEmpty() ? QString() : u'\n' + reason);
        // Compared first, because this runs ten times a second and setting a tooltip sends an
        // event each time.
        if (button->toolTip() != hint)
            button->setToolTip(hint);
        fButtonSkins[std::size_t(value)]->HandleButton(*button, fActiveButtons.Contains(which));
    }
    UpdateWaveform(iInput);
    // Cleared first, so the bar is drawn empty unless there is an item and both the item and its
    // source can be cued.
    fProgressValues = {};
    if (iInput.HasItem && iInput.ItemCueable && iInput.SourceCueable) {
        fProgressValues.Cueable = true;
        fProgressValues.Position = iInput.Position;
        fProgressValues.CueIn = iInput.CueIn;
        fProgressValues.DisplayEnd = iInput.DisplayEnd;
        fProgressValues.Outro = fItem->Outro;
        fProgressValues.Ramps = iInput.Ramps;
    }
    // update() only asks for a repaint, so several refreshes in a row end in one painting.
    fProgressBar->update();
    fStatusLine->update();
}

// Gives no reason for any button, which leaves the tooltip at the button's key alone.
QString TBasePlayerForm::DisabledButtonReason(TPlayerButton /*iButton*/, const TPlayerDisplayInput& /*iInput*/) const
{
    return {};
}

void TBasePlayerForm::UpdateWaveform(const TPlayerDisplayInput& iInput)
{
    // A hidden strip is not given an item. SetWaveformOptions refreshes after showing it, so it
    // catches up then.
    if (fWaveformPanel->isHidden())
        return;
    // The item's strip once it is loaded and has a length to show.
    const bool shown = iInput.HasItem && iInput.ItemCueable && iInput.State != psLoading && fItem->Item;
    // Passing null empties the strip, which also happens while the player is still loading.
    fWaveform->SetItem(shown ? fItem->Item.Get() : nullptr);
}

// Sets font and text colour of the labels for the given state. With a skin manager AssignFont does
// both; without one the configured name, size and weight are applied by hand.
void TBasePlayerForm::ApplyFonts(TPlayerState iState)
{
    ISkinManager* skins = SkinManager();
    const auto apply = [&](QLabel* iLabel, TPlayerFontCategory iCategory) {
        QFont font = iLabel->font();
        const TFontConfig& config = fFonts[iCategory][std::size_t(iState)];
        TColor color = clNone;
        if (skins)
            color = skins->AssignFont(font, config);
        else {
            if (!config.Name.isEmpty())
                font.setFamily(config.Name);
            if (config.Size > 0)
                font.setPointSize(config.Size);
            font.setBold(config.Style.testFlag(fsBold));
            color = Resolve(nullptr, config.Color);
        }
        iLabel->setFont(font);
        QPalette palette = iLabel->palette();
        // With clNone the palette entry is left as it is, so the label keeps the colour it had.
        if (color != clNone)
            palette.setColor(QPalette::WindowText, TColorToQColor(color));
        iLabel->setPalette(palette);
    };
    apply(fTitleLabel, pfcTitle);
    apply(fArtistLabel, pfcArtist);
    apply(fNameLabel, pfcName);
    apply(fStateLabel, pfcState);
    apply(fTimeLabel, pfcTime);
}

// Draws the name at the left, the state after it and the time at the right end, on one baseline.
// It also records fTimeRect, so a click on the time is recognised where the time was last painted.
void TBasePlayerForm::PaintStatus(QPainter& iPainter, const QRect& iRect)
{
    ISkinManager* skins = SkinManager();
    const auto fontOf = [&](TPlayerFontCategory iCategory, QColor& oColor) {
        const TFontConfig& config = fFonts[iCategory][std::size_t(fDisplayState)];
        QFont font = iPainter.font();
        TColor color = clNone;
        if (skins) {
            color = skins->AssignFont(font, config);
        } else {
            if (!config.Name.isEmpty())
                font.setFamily(config.Name);
            if (config.Size > 0)
                font.setPointSize(config.Size);
            color = Resolve(nullptr, config.Color);
        }
        oColor = color == clNone ? palette().color(QPalette::WindowText) : TColorToQColor(color);
        // The configured size is returned with the font, because a size below 1 leaves the text
        // out altogether.
        return std::make_pair(font, config.Size);
    };
    const int baseline = iRect.bottom() - 4;
    int stateX = 2;
    // When a layout shows the name label, the name is not drawn a second time, and the state moves
    // to the left edge.
    if (!fNameLabel->isVisible() && !fCaption.isEmpty()) {
        QColor color;
        const auto [font, size] = fontOf(pfcName, color);
        if (size >= 1) {
            iPainter.setFont(font);
            iPainter.setPen(color);
            iPainter.drawText(QPoint(2, baseline), fCaption);
            // The name starts at 2, so a name 50 pixels wide ends at 52 and the state begins at
            // 66.
            stateX = QFontMetrics(font).horizontalAdvance(fCaption) + 16;
        }
    }
    if (!fStateText.isEmpty()) {
        QColor color;
        const auto [font, size] = fontOf(pfcState, color);
        if (size >= 1) {
            iPainter.setFont(font);
            iPainter.setPen(color);
            iPainter.drawText(QPoint(stateX, baseline), fStateText);
        }
    }
    // Emptied first, so that clicks do not hit a time that is no longer drawn.
    fTimeRect = {};
    if (!fTimeText.isEmpty()) {
        QColor color;
        const auto [font, size] = fontOf(pfcTime, color);
        if (size >= 1) {
            const QFontMetrics metrics(font);
            const int width = metrics.horizontalAdvance(fTimeText);
            fTimeRect = QRect(iRect.right() - 4 - width, iRect.bottom() - 4 - metrics.height(), width, metrics.height());
            iPainter.setFont(font);
            iPainter.setPen(color);
            iPainter.drawText(QPoint(iRect.right() - 4 - width, baseline), fTimeText);
        }
    }
}

void TBasePlayerForm::PressButton(TPlayerButton iButton)
{
    // Checked against the rules' last result, so a command that is not allowed in the current
    // state does not reach the player.
    if (!fEnabledButtons.Contains(iButton))
        return;
    IPlayerControl& player = *fPlayerControl;
    // BeginUpdate and EndUpdate must stay in pairs, so EndUpdate is also called before an
    // exception is passed on.
    player.BeginUpdate();
    try {
        // Loop is an option of the player that the button flips; the other buttons stand for
        // commands.
        if (iButton == btnLoop) {
            TPlayerControlOptions options = player.GetOptions();
            if (options.Contains(poLoopAudio))
                options.Exclude(poLoopAudio);
            else
                options.Include(poLoopAudio);
            player.SetOptions(options);
        } else {
            player.ExecutePlayerCommand(PlayerButtonCommand(iButton));
        }
    } catch (...) {
        player.EndUpdate();
        throw;
    }
    player.EndUpdate();
}

// A configured click command wins over the time display. Holding Shift passes it by, so the time
// format can still be switched on such a panel.
void TBasePlayerForm::PanelPressed(Qt::KeyboardModifiers iModifiers, bool iOnTime, bool iDoubleClick)
{
    const bool shift = iModifiers.testFlag(Qt::ShiftModifier);
    if (fClickCommand != pcNone && !shift) {
        IPlayerControl& player = *fPlayerControl;
        player.BeginUpdate();
        try {
            player.ExecutePlayerCommand(fClickCommand);
        } catch (...) {
            player.EndUpdate();
            throw;
        }
        player.EndUpdate();
        return;
    }
    if (iOnTime) {
        // One click steps to the next mode. A double click, whose first click has already made a
        // step, ends in dmBacktime whatever the mode was.
        fSettings.DisplayMode = iDoubleClick ? dmBacktime : NextDisplayMode(fSettings.DisplayMode);
        // Shows the new mode at once, without waiting for the next timer tick.
        TimerTick();
    }
}

void TBasePlayerForm::StartDrag()
{
    // Asked again, since the player may have lost its item between the press and the move that
    // starts the drag.
    if (!fDragPanel->HasDragData(IPlaylist::InterfaceID()))
        return;
    try {
        const TRef<ISerializableList> data = fDragPanel->GetDragData(IPlaylist::InterfaceID());
        DragListFromControl(Instance(), this, fDragPanel->Token(), data.Get(), fTitleText);
    } catch (const Exception& error) {
        if (Instance() && Instance()->GetSystemLog())
            Instance()->GetSystemLog()->Log(
                lcError, QStringLiteral("Error dragging the item of %1: %2").arg(fConfigSection, error.Message()));
    }
}

// Refuses a drop from this very panel and an empty list. Otherwise the player decides by the first
// item, since that is the one DropItems would open.
bool TBasePlayerForm::CanDropItems(const TPlaylistDropInfo& iInfo) const
{
    if (iInfo.SourceControl == this || !iInfo.Items || iInfo.Items->GetCount() == 0)
        return false;
    // CanOpen gets this by reference and may change it; left untouched it means yes.
    bool accept = true;
    fPlayerControl->CanOpen(iInfo.Items->GetItem(0).Get(), accept);
    return accept;
}

void TBasePlayerForm::DropItems(const TPlaylistDropInfo& iInfo)
{
    if (!iInfo.Items || iInfo.Items->GetCount() == 0)
        return;
    // Opens the first item with its metadata; further items in the list are not used.
    fPlayerControl->Open(iInfo.Items->GetItem(0).Get(), iInfo.Items->GetMetadata(0).Get(), nullptr);
}

// Reads and checks the whole file before touching a control, so a file that is missing, misplaced
// or malformed leaves the built-in arrangement in place.
void TBasePlayerForm::ApplyXMLLayout(const QString& iFilename)
{
    try {
        const QString configFolder = QDir::cleanPath(Instance()->GetRootFolder() + QStringLiteral("config"));
        const QString path = QDir::cleanPath(QDir::isAbsolutePath(iFilename) ? iFilename
                                                                              : configFolder + u'/' + iFilename);
        // Canonical paths have links and ".." resolved, so the comparison below is made on the
        // real location of the file and not on the way it was written.
        const QString canonicalFolder = QFileInfo(configFolder).canonicalFilePath();
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // Qt returns an empty canonical path for a file that does not exist.
        if (canonical.isEmpty())
            throw EMessage(QStringLiteral("File not found: %1").arg(iFilename));
        // The slash belongs to the comparison: without it a neighbouring folder such as "config2"
        // would pass as lying inside "config".
        if (canonicalFolder.isEmpty() || !canonical.startsWith(canonicalFolder + u'/'))
            throw EMessage(QStringLiteral("The layout file must lie in the configuration folder: %1").arg(iFilename));
        const QByteArray bytes = ReadFileBytes(canonical, 1024 * 1024);
        // Tested on the raw bytes, before the parser sees them, so no entity is expanded.
        if (DeclaresDocumentType(bytes))
            throw EMessage(QStringLiteral("A document type or entity is not allowed in %1").arg(iFilename));
        const TRef<ISXMLDocument> document = CreateXMLDoc();
        document->SetXMLUTF8(bytes);
        const TRef<ISXMLNode> root = document->GetDocumentElement();
        if (!root)
            throw EMessage(QStringLiteral("The layout file has no document element"));
        QList<TRef<ISXMLNode>> nodes;
        const TRef<ISXMLNodeList> children = root->GetChildNodes();
        for (int i = 0; i < children->GetCount(); ++i)
            nodes.append(children->GetItem(i));
        // Takes the named controls out of their old panels, frees them from fixed sizes and hides
        // them. The layout can then place and size them freely, and those it does not mention
        // start out hidden.
        for (QWidget* control : std::as_const(fNamedControls)) {
            control->setParent(fMainPanel);
            control->setMinimumSize(0, 0);
            control->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            control->hide();
        }
        // The two containers have lost their named contents to the main panel and would only cover
        // the new layout.
        fInnerPanel->hide();
        fButtonPanel->hide();
        QList<QWidget*> created;
        BuildPanelLayout(*fMainPanel, fNamedControls, nodes, &created);
        // The containers made for the layout stay transparent, so the background colour of the
        // player's state shows through them.
        for (QWidget* panel : created)
            panel->setAutoFillBackground(false);
        bool ok = false;
        const int height = root->GetAttribute(QStringLiteral("Height")).toInt(&ok);
        // Without a usable number in the Height attribute, the form's present height becomes the
        // optimal one.
        fCustomHeight = ok ? height : this->height();
        // Set only after the layout has been built. From then on RestackPanels, SetOptions and the
        // optimal height leave the arrangement to the layout.
        fCustomLayout = true;
    } catch (const Exception& error) {
        if (Instance() && Instance()->GetSystemLog())
            Instance()->GetSystemLog()->Log(
                lcWarning, QStringLiteral("Error loading XML layout for %1: %2").arg(fConfigSection, error.Message()));
        fCustomLayout = false;
    }
}

void TBasePlayerForm::DoProcessMessage(const TMessageRec& iMessage)
{
    // The base class goes first, because on a skin change it reloads the skin that UpdateControls
    // then displays.
    TBaseInstanceForm::DoProcessMessage(iMessage);
    switch (iMessage.MessageType) {
    case MSG_PLAYERCONTROL_CHANGE:
        // With 2 as the last value only the volume is taken over, which spares a full refresh for
        // each step while the fader is being moved.
        if (!iMessage.Data.isEmpty() && iMessage.Data.last().toUInt() == 2) {
            const std::shared_ptr<const TPlayerDetails> details = fPlayerControl->GetSnapshot().Details;
            fVolumeFader->SetLevel(details ? details->Volume : 0.0f);
            break;
        }
        UpdateControls();
        break;
    case MSG_PLAYERCONTROL_ITEMCHANGE:
        UpdateControls();
        break;
    case MSG_PLAYERCONTROL_RELOADING:
        // Lets go of the old strip while the item is being reloaded; the next UpdateControls sets
        // the item again once it can be shown.
        fWaveform->SetItem(nullptr);
        break;
    case MSG_SKIN_CHANGE:
        // The base has run LoadSkin.
        UpdateControls();
        break;
    default:
        break;
    }
}
