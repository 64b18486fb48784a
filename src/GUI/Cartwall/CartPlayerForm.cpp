/*
 * Draws and drives one cartwall tile: captions, colour, progress bar, side panels, menu and mouse.
 * The free functions hold the rules for mode, colour category, band heights and status words, and
 * the form feeds them the current state. Messages from observed objects reach DoProcessMessage,
 * which refreshes the tile through UpdateLayout and UpdateControls. UpdateControls ends in
 * UpdateTime, which keeps a timer calling it while the player runs. Painting uses the captions,
 * heights and colours stored by these methods, so they run first. Mouse events of the tile and its
 * inner widgets meet in eventFilter.
 */
#include "GUI/Cartwall/CartPlayerForm.h"

#include "Cartwall/CartPlayerControlIntf.h"
#include "Cartwall/CartwallControlIntf.h"
#include "Cartwall/CartwallPageControlIntf.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/DurationTools.h"
#include "Foundation/Exceptions.h"
#include "GUI/BaseConfigForm.h"
#include "GUI/Cartwall/CartwallSkin.h"
#include "GUI/Controls/ProgressBar.h"
#include "GUI/Controls/VolumeFader.h"
#include "GUI/ExtraPFL.h"
#include "GUI/ItemEditingIntf.h"
#include "GUI/Peakmeter.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Windows/FormContext.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playout/SourceControlIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

KV_DEFINE_CLASS(TCartPlayerForm, [](TClassInfoBuilder<TCartPlayerForm>&) {})

namespace {

constexpr int cDesignWidth = 242;
constexpr int cDesignHeight = 164;
constexpr int cProgressBarHeight = 12;
constexpr int cSidePanelWidth = 26;
// Milliseconds, so a running tile refreshes up to 20 times a second.
constexpr int cTimerInterval = 50;
// The stand-in fader works in tenths of a dB.

const QString cGUICategory = QStringLiteral("gui");
const QString cCartwallSection = QStringLiteral("Cartwall");

// Loading and error do not count as running, so a tile in those states keeps its idle colours and
// its timer stops.
bool IsPlayingOrFadingState(TPlayerState iState) { return iState == psPlaying || iState == psFading; }


// The wrapped lines of iText in iWidth; the last line that fits iHeight
// ends with an ellipsis when text is left over.
QStringList WrapWithEllipsis(const QString& iText, const QFont& iFont, int iWidth, int iHeight)
{
    QStringList result;
    const QFontMetrics metrics(iFont);
    // The lower bounds here and on the next line avoid a division by zero and leave at least one
    // line. A height of 50 with lines of 16 gives three lines.
    const int lineHeight = std::max(1, metrics.lineSpacing());
    const int maxLines = std::max(1, iHeight / lineHeight);
    // The carriage return matters because UpdateColorAndCaptions puts one between title and
    // artist.
    const QStringList paragraphs = QString(iText).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'));
    for (int p = 0; p < paragraphs.size(); ++p) {
        QTextLayout layout(paragraphs[p], iFont);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The width has to be set before the line's length is read, since it decides where the
            // line breaks.
            line.setLineWidth(iWidth);
            const QString text = paragraphs[p].mid(line.textStart(), line.textLength());
            // On the last line that fits, the rest of this paragraph and all later ones are joined
            // with spaces and elided together. Text that fits the width comes back whole, without
            // an ellipsis.
            if (result.size() + 1 == maxLines) {
                QString rest = paragraphs[p].mid(line.textStart());
                for (int q = p + 1; q < paragraphs.size(); ++q)
                    rest += QLatin1Char(' ') + paragraphs[q];
                result.append(metrics.elidedText(rest.trimmed(), Qt::ElideRight, iWidth));
                layout.endLayout();
                return result;
            }
            result.append(text.trimmed());
        }
        layout.endLayout();
    }
    return result;
}

} // namespace

// ---- the rules ----

TCartwallOnAirMode CartTileMode(TCartwallOnAirMode iMode, TCartwallOptions iOptions)
{
    // With coAutoOnAir an off-air cartwall is treated as on air. Other modes pass through
    // unchanged.
    return iMode == oamOffAir && iOptions.Contains(coAutoOnAir) ? oamOnAir : iMode;
}

TCartwallPlayerStateCategory CartTileCategory(const TCartTileState& iState)
{
    // The order of the tests sets the priority: off air beats a running player, and a running
    // player hides the selection.
    if (iState.Mode == oamOffAir)
        return cpscDisabledPlayer;
    if (!IsPlayingOrFadingState(iState.State))
        return iState.Selected ? cpscSelectedPlayer : cpscInactivePlayer;
    // Position times two, cut to a whole number, changes every half second and its parity picks
    // the colour. At 10.2 s it is 20, which flashes; at 10.7 s it is 21, which shows the active
    // colour. The rhythm follows the position, so it stands still when the position does.
    if (iState.Options.Contains(coFlashEOFWarning) && iState.AfterEOFWarning &&
        static_cast<qint64>(std::trunc(iState.Position * 2)) % 2 == 0)
        return cpscFlashEOF;
    return cpscActivePlayer;
}

TCartTileLayout CartTileLayout(int iTileHeight, int iBarHeight, int iIndexFontHeight, int iTitleFontHeight,
                               int iTimeFontHeight, bool iBarEnabled, bool iNumbered)
{
    TCartTileLayout layout;
    const int a = iIndexFontHeight + 8;
    const int c = iTimeFontHeight + 8;
    int e = iTileHeight;
    // The bar shows only if index, title and time with their 8-pixel allowances leave room for it.
    // With a tile of 164, a bar of 12 and fonts of 16, 20 and 24, 164 - 52 - 32 leaves 80 and the
    // bar fits. With a tile of 90 only 6 is left and it is hidden. The index band is counted here
    // even when the tile has no number.
    if (iBarEnabled && iTileHeight - (a + iTitleFontHeight + 8) - c >= iBarHeight) {
        layout.ProgressBarVisible = true;
        e = iTileHeight - iBarHeight;
    }
    // Each band gets a quarter of the height, but never less than its font needs. In the example
    // with 164 the quarter is 152 / 4 = 38 for both bands. With 90 it is 22, so the bands take 24
    // and 32.
    e /= 4;
    // Without a number the index band is 0 and its space goes to the title.
    layout.IndexHeight = iNumbered ? std::max(a, e) : 0;
    layout.TimeHeight = std::max(c, e);
    return layout;
}

// Each word goes in front of the earlier ones, so all three read "TRIGGER NEXT LOOP ". The
// trailing blank separates them from the time that follows.
QString CartTileStatusWords(bool iLoop, bool iNext, bool iTrigger)
{
    QString words;
    if (iLoop)
        words.prepend(QStringLiteral("LOOP "));
    if (iNext)
        words.prepend(QStringLiteral("NEXT "));
    if (iTrigger)
        words.prepend(QStringLiteral("TRIGGER "));
    return words;
}

// ---- TCartPlayerDragPanel ----

TCartPlayerDragPanel::TCartPlayerDragPanel(QObject* iControl, IInstanceData* iInstance, TRef<IPlaylistItem> iItem)
    : fInstance(iInstance)
    , fItem(std::move(iItem))
    , fRegistration(iControl, this)
{
}

bool TCartPlayerDragPanel::HasDragData(const QUuid& iGUID) const { return iGUID == IPlaylist::InterfaceID(); }

TRef<ISerializableList> TCartPlayerDragPanel::GetDragData(const QUuid& iGUID)
{
    // Playlists are the one format offered, so a caller should ask HasDragData first.
    if (!HasDragData(iGUID))
        throw Exception(QStringLiteral("Invalid data type"));
    const TRef<IPlaylist> playlist = fInstance->GetFactory()->CreatePlaylist();
    // A clone goes into the list, so the receiver never holds the tile's own item. Without an item
    // the list stays empty.
    if (fItem)
        playlist->Add(fItem->Clone().Get());
    return playlist;
}

int TCartPlayerDragPanel::GetDragDataLevel(const ISerializableList*) const { return -1; }

// ---- TCartPlayerForm ----

class TCartPlayerForm::TPaintBox final : public QWidget
{
public:
    TPaintBox(QWidget* iParent, std::function<void(QPainter&)> iPaint)
        : QWidget(iParent)
        , fPaint(std::move(iPaint))
    {
        // The box does not promise to fill itself, so Qt paints the parent's background first.
        // That is how the tile colour shows behind the text.
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        fPaint(painter);
    }

private:
    // Runs on each paint event and captures the form, which owns this box as an indirect child.
    std::function<void(QPainter&)> fPaint;
};

TCartPlayerForm::TCartPlayerForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance, TCartwallSkin* iSkin,
                                 TRef<ICartPlayerControl> iPlayerControl, TRef<ICartwallPageControl> iPage,
                                 TRef<ICartwallControl> iCartwallControl)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
    , fSkin(iSkin)
    , fPlayerControl(std::move(iPlayerControl))
    , fPage(std::move(iPage))
    , fCartwallControl(std::move(iCartwallControl))
{
    // Makes the form an embedded child widget instead of a window of its own.
    setWindowFlags(Qt::Widget);
    resize(cDesignWidth, cDesignHeight);
    // The item and its playlist item are fetched once and kept for the life of the tile, and
    // changes inside them arrive as messages.
    fItem = fPlayerControl->GetItem();
    if (fItem)
        fPlaylistItem = fItem->GetPlaylistItem();

    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    fMain = new QWidget(this);
    fMain->setObjectName(QStringLiteral("pnlMain"));
    formLayout->addWidget(fMain);
    auto* mainLayout = new QVBoxLayout(fMain);
    mainLayout->setContentsMargins(1, 1, 1, 1);
    fMain2 = new QWidget(fMain);
    fMain2->setObjectName(QStringLiteral("pnlMain2"));
    mainLayout->addWidget(fMain2);
    auto* main2Layout = new QHBoxLayout(fMain2);
    main2Layout->setContentsMargins(0, 0, 0, 0);
    main2Layout->setSpacing(0);
    fInner = new QWidget(fMain2);
    fInner->setObjectName(QStringLiteral("pnlInner"));
    main2Layout->addWidget(fInner, 1);
    auto* innerLayout = new QVBoxLayout(fInner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(0);
    fTitle = new TPaintBox(fInner, [this](QPainter& iPainter) { PaintTitle(iPainter); });
    fTitle->setObjectName(QStringLiteral("pbTitle"));
    innerLayout->addWidget(fTitle, 1);
    fProgressBar = new TPaintBox(fInner, [this](QPainter& iPainter) { PaintProgressBar(iPainter); });
    fProgressBar->setObjectName(QStringLiteral("pbProgressBar"));
    fProgressBar->setFixedHeight(cProgressBarHeight);
    innerLayout->addSpacing(1);
    innerLayout->addWidget(fProgressBar);
    innerLayout->addSpacing(1);
    // SetPanelColor only changes palettes. Without auto-fill these panels would not paint that
    // colour.
    for (QWidget* panel : {fMain, fMain2, fInner})
        panel->setAutoFillBackground(true);

    fPeakmeterPanel = new QWidget(fMain2);
    fPeakmeterPanel->setObjectName(QStringLiteral("pnlPeakmeter"));
    fPeakmeterPanel->setFixedWidth(cSidePanelWidth);
    main2Layout->addWidget(fPeakmeterPanel);
    auto* meterLayout = new QVBoxLayout(fPeakmeterPanel);
    meterLayout->setContentsMargins(0, 0, 0, 0);
    fPeakmeter = new TPeakmeter(fPeakmeterPanel, iInstance, poVertical);
    meterLayout->addWidget(fPeakmeter);
    fPeakmeter->SetLevelInfo(fPlayerControl->GetLevelInfo());

    fVolumeFaderPanel = new QWidget(fMain2);
    fVolumeFaderPanel->setObjectName(QStringLiteral("pnlVolumeFader"));
    fVolumeFaderPanel->setFixedWidth(cSidePanelWidth);
    main2Layout->addWidget(fVolumeFaderPanel);
    auto* faderLayout = new QVBoxLayout(fVolumeFaderPanel);
    faderLayout->setContentsMargins(0, 0, 0, 0);
    fVolumeFader = new TVolumeFader(fVolumeFaderPanel, iInstance);
    fVolumeFader->AddSkinSection(QStringLiteral("CartPlayer"), QStringLiteral("VolumeFader"));
    faderLayout->addWidget(fVolumeFader);
    fVolumeFader->OnChange = [this](QObject*, float iLevel) { fPlayerControl->SetVolume(iLevel); };

    // Needs fPlaylistItem, so it comes after the item was fetched above.
    fDragPanel = std::make_unique<TCartPlayerDragPanel>(this, iInstance, fPlaylistItem);
    // Has to run before UpdateLayout, which asks the progress bar options whether the bar is
    // enabled.
    ReadSettings();

    fPopup = new QMenu(this);
    fPFLAction = fPopup->addAction(tr("PFL"), this, [this] { StartExtraPFL(); });
    fOptionsMenu = fPopup->addMenu(tr("Options"));
    fCartSettingsAction = fPopup->addAction(tr("Cart Settings..."), this, [this] {
        // The page is added to a copy, so the tile's own context does not get the extra value.
        const TRef<TFormContext> context = TFormContext::CopyOf(Context());
        context->SetValue(QStringLiteral("CartwallPage"), fPage);
        TBaseConfigForm::AutoRunForExistingObject(this, Instance(), fItem.Get(), context.Get());
    });
    fCopyAction = fPopup->addAction(tr("Copy"), this, [this] {
        const TRef<IPlaylist> playlist = Instance()->GetFactory()->CreatePlaylist();
        playlist->Add(fPlaylistItem->Clone().Get());
        playlist->CopyToClipboard();
    });
    fCloseAction = fPopup->addAction(tr("Close"), this, [this] {
        // Asked again at the click, because the player may have started while the menu was open
        // with Close enabled.
        if (!IsPlayingOrFading())
            fPage->GetItems()->Remove(fItem.Get());
    });
    fItemPropertiesAction = fPopup->addAction(tr("Item Properties..."), this, [this] {
        const TRef<IItemEditingService> editing = ItemEditing();
        // The last argument tells the editor whether the item is running at this moment.
        if (editing && fPlaylistItem)
            editing->EditItem(this, fPlaylistItem.Get(), Context(), IsPlayingOrFading());
    });
    fInner->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fInner, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& iPosition) { PopupMenu()->popup(fInner->mapToGlobal(iPosition)); });

    // The form installs itself as the filter for its own events too, so one code path serves all
    // areas of the tile.
    for (QWidget* watched : MouseWidgets())
        watched->installEventFilter(this);

    fTimer.setInterval(cTimerInterval);
    connect(&fTimer, &QTimer::timeout, this, [this] { UpdateTime(); });

    // Without a message queue the tile observes nothing and is refreshed only by its own calls and
    // by resizing.
    if (TMessageQueue* queue = MessageQueue()) {
        const auto observe = [queue](IInterface* iObject) {
            // Objects that are not observable are skipped without an error.
            if (const TRef<IObservable> observable = Query<IObservable>(iObject))
                queue->BeginObserve(observable.Get());
        };
        observe(fItem.Get());
        observe(fPlaylistItem.Get());
        observe(fPlayerControl.Get());
        observe(fCartwallControl.Get());
        observe(fPage.Get());
        observe(iInstance ? iInstance->GetRemoteController() : nullptr);
    }
    // Layout goes first, because the band heights it stores decide where the captions are painted.
    UpdateLayout();
    UpdateControls();
}

TCartPlayerForm::~TCartPlayerForm() = default;

void TCartPlayerForm::ReadSettings()
{
    // These defaults stand when there is no configuration. Otherwise they are the fallback for
    // each key that is not set.
    fProgressBarOptions = TProgressBarOptions{pboEnabled, pboRamp, pboSplit};
    fTimeFormatRemain = QStringLiteral("hh:n!n:ss");
    fTimeFormatRamp = QStringLiteral("ss");
    fRampPrefix = QStringLiteral("R ");
    fRampSeparator = QStringLiteral("/");
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    // The position in this array is cast to TProgressBarOption, so the keys must keep the order of
    // that enumeration.
    static constexpr std::array<const char*, 5> cOptionKeys = {"Enabled", "Ramp", "Split", "NearestRamp", "AutoHide"};
    // Starts empty, so a default option that the configuration switches off is dropped.
    TProgressBarOptions options;
    for (std::size_t i = 0; i < cOptionKeys.size(); ++i) {
        const auto option = static_cast<TProgressBarOption>(i);
        // "ProgressBarRamp" is on when the key is missing, while "ProgressBarNearestRamp" is off,
        // as it is not among the defaults.
        if (config->ReadOnOff(cGUICategory, cCartwallSection, QStringLiteral("ProgressBar") + QLatin1String(cOptionKeys[i]),
                              fProgressBarOptions.Contains(option)))
            options.Include(option);
    }
    fProgressBarOptions = options;
    fTimeFormatRemain = config->ReadString(cGUICategory, cCartwallSection, QStringLiteral("TimeFormatRemain"),
                                           fTimeFormatRemain);
    fTimeFormatRamp = config->ReadString(cGUICategory, cCartwallSection, QStringLiteral("TimeFormatRamp"),
                                         fTimeFormatRamp);
    fRampPrefix = config->ReadString(cGUICategory, cCartwallSection, QStringLiteral("RampPrefix"), fRampPrefix);
    // Read from the "General" section and not from "Cartwall", unlike the other texts here.
    fRampSeparator = config->ReadString(cGUICategory, QStringLiteral("General"), QStringLiteral("RampSeparator"),
                                        fRampSeparator);
}

bool TCartPlayerForm::IsPlayingOrFading() const { return IsPlayingOrFadingState(fPlayerControl->GetState()); }

TColor TCartPlayerForm::Resolve(const TColorConfig& iColor) const
{
    return TCartwallSkin::Resolve(SkinManager(), iColor);
}

int TCartPlayerForm::FontHeight(TCartwallFont iFont) const
{
    const TFontConfig& font = fSkin->GetFont(iFont);
    // The sign is dropped because the band sums in CartTileLayout need a positive height.
    return std::abs(SkinManager() ? SkinManager()->GetFontHeight(font) : font.GetHeight());
}

TColor TCartPlayerForm::GetTextColor() const
{
    // Relies on fIsDarkBackground, which SetPanelColor renews whenever the tile colour changes.
    return Resolve(fSkin->GetColor(fIsDarkBackground ? ccInverseFont : ccNormalFont));
}

QWidget* TCartPlayerForm::TitleBox() const { return fTitle; }
QWidget* TCartPlayerForm::ProgressBox() const { return fProgressBar; }

QList<QWidget*> TCartPlayerForm::MouseWidgets() const
{
    // The peak meter and the volume fader are left out, so they keep their own mouse handling and
    // moving the fader does not click the cart.
    return {const_cast<TCartPlayerForm*>(this), fMain, fMain2, fInner, fTitle, fProgressBar};
}

// isHidden tells whether the widget itself was switched off. isVisible would also be false while a
// parent window is not on screen.
bool TCartPlayerForm::IsProgressBarShown() const { return !fProgressBar->isHidden(); }
bool TCartPlayerForm::IsPeakmeterShown() const { return !fPeakmeterPanel->isHidden(); }
bool TCartPlayerForm::IsVolumeFaderShown() const { return !fVolumeFaderPanel->isHidden(); }

void TCartPlayerForm::UpdateLayout()
{
    const TCartwallNumbering numbering = fCartwallControl->GetNumbering();
    const TCartTileLayout layout =
        CartTileLayout(height(), cProgressBarHeight, FontHeight(cfIndex), FontHeight(cfTitle), FontHeight(cfTime),
                       fProgressBarOptions.Contains(pboEnabled), numbering != cnNone);
    fProgressBar->setVisible(layout.ProgressBarVisible);
    fIndexHeight = layout.IndexHeight;
    fTimeHeight = layout.TimeHeight;
    // Must follow the two assignments above, because the icon gets what these bands leave free.
    UpdateIconSize();
}

void TCartPlayerForm::UpdateIconSize()
{
    // With a title box of 136, a margin of 4 and bands of 38 each, 136 - 8 - 76 leaves 52. A tile
    // too small gives 0, and PaintTitle then draws text instead of an icon.
    fIconSize = std::max(0, fTitle->height() - 2 * fSkin->GetDimension(cdIconMargin) - fTimeHeight - fIndexHeight);
    // The loaded picture was made for the old size, so the next paint fetches it again.
    fIconValid = false;
}

void TCartPlayerForm::resizeEvent(QResizeEvent* iEvent)
{
    TBaseInstanceForm::resizeEvent(iEvent);
    // The title box may not have its new size yet at this point. Its own resize event, caught in
    // eventFilter, works out the icon size once more.
    UpdateLayout();
    fTitle->update();
}

void TCartPlayerForm::SetPanelColor(TColor iColor)
{
    // UpdateTime comes here on every timer tick, so an unchanged colour returns before any palette
    // is touched.
    if (iColor == fColor)
        return;
    fColor = iColor;
    const QColor color = TColorToQColor(iColor);
    for (QWidget* panel : {fMain, fMain2, fInner}) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, color);
        panel->setPalette(palette);
    }
    // A background darker than the skin's threshold switches the text to the inverse font colour.
    fIsDarkBackground = GetColorBrightness(iColor) < float(fSkin->GetDimension(cdInverseFontColorThreshold));
}

void TCartPlayerForm::UpdateColorAndCaptions()
{
    const TCartwallOptions options = fCartwallControl->GetOptions();
    const TCartwallOnAirMode mode = CartTileMode(fCartwallControl->GetOnAirMode(), options);
    fTitleCaption = fPlaylistItem ? fPlaylistItem->GetTitle() : QString();
    if (fPlaylistItem && options.Contains(coShowArtist)) {
        const QString artist = fPlaylistItem->GetArtist();
        // An empty artist adds nothing, so the title is not followed by a blank line.
        if (!artist.isEmpty())
            fTitleCaption += QLatin1Char('\r') + artist;
    }
    const int index = fItem ? fItem->GetIndex() : 0;
    // Indexes start at 1; a lower one means the tile has no number to show.
    fIndexCaption = index < 1 ? QString() : QString::number(index);

    TCartTileState state;
    state.Mode = mode;
    state.Options = options;
    state.State = fPlayerControl->GetState();
    state.Selected = fItem && fItem->GetSelected();
    // Without a source the position and the warning flag keep the defaults of TCartTileState.
    if (const TRef<ISourceControl> source = fPlayerControl->GetCurrentSourceControl()) {
        state.AfterEOFWarning = source->IsAfterEOFWarning();
        state.Position = source->GetPosition();
    }
    fCategory = CartTileCategory(state);
    TColor color = clNone;
    // The item's own colour counts only on an idle or disabled tile. Selected, playing and
    // flashing tiles take the skin's colour, so those states stay visible on coloured items.
    if ((fCategory == cpscInactivePlayer || fCategory == cpscDisabledPlayer) && fPlaylistItem &&
        fPlaylistItem->GetColor() != clNone)
        color = ColorToRGB(fPlaylistItem->GetColor());
    else
        color = Resolve(fSkin->GetStateColor(mode, fCategory));
    SetPanelColor(color);
}

void TCartPlayerForm::UpdateTime()
{
    const TPlayerState state = fPlayerControl->GetState();
    const TCartwallOptions options = fCartwallControl->GetOptions();
    const TRef<ISourceControl> source = fPlayerControl->GetCurrentSourceControl();
    QString text;
    // Loading, error and fading replace the time with a fixed word. Other states show a time if
    // the source has a cueable item, and an empty caption if not.
    if (state == psLoading) {
        text = QStringLiteral("LOADING");
    } else if (state == psError) {
        text = QStringLiteral("ERROR");
    } else if (state == psFading) {
        text = QStringLiteral("FADE");
    } else if (const TRef<IPlaylistItem> item = source ? source->GetItem() : TRef<IPlaylistItem>();
               item && item->IsCueable()) {
        const TRef<IAudioSource> audio = source->GetSource();
        // The ramp needs coShowRamp. On a tile that is not playing it also needs
        // coShowRampWhenIdle.
        if (options.Contains(coShowRamp) && (options.Contains(coShowRampWhenIdle) || state == psPlaying)) {
            const QString ramp = FormatCueCountdownDurations(*item, audio.Get(), fTimeFormatRamp, fRampSeparator, false,
                                                             true, options.Contains(coNearestRamp));
            if (!ramp.isEmpty())
                text = fRampPrefix + ramp;
        }
        // Used when no ramp was asked for or none is left to count. At position 30 with the
        // display end at 200 the value is -170, and it rises towards 0. The minimum holds it at 0
        // once the position passes the end.
        if (text.isEmpty())
            text = FormatDurationEx(fTimeFormatRemain, true, false,
                                    std::min(0.0, source->GetPosition() - item->GetEffectiveDisplayEnd()));
        const bool loop = source->GetOptions().Contains(scoLoop);
        const TRef<ICartwallItem> next = fPage ? fPage->GetNextInSequence() : TRef<ICartwallItem>();
        // Both sides are pointers to the same interface, so this asks whether it is the very same
        // item and not one with equal content.
        const bool isNext = next && fItem && next.Get() == static_cast<ICartwallItem*>(fItem.Get());
        const bool triggers = fItem && fItem->GetTriggers() && fItem->GetTriggers()->GetCount() > 0;
        text.prepend(CartTileStatusWords(loop, isNext, triggers));
    }
    // The time reads in whole units: the title box repaints when its text
    // changed (a colour change repaints the tile by its palette).
    if (text != fTimeCaption) {
        fTimeCaption = text;
        fTitle->update();
    }
    // Repainted on every call, because the bar moves on while the caption still shows the same
    // second.
    fProgressBar->update();
    UpdateColorAndCaptions();
    // The state decides about the timer: a change message brings the first call here, the timer
    // repeats it, and the first call after the player stopped ends the timer.
    if (IsPlayingOrFadingState(state)) {
        if (!fTimer.isActive())
            fTimer.start();
    } else {
        fTimer.stop();
    }
}

void TCartPlayerForm::UpdateControls()
{
    UpdateColorAndCaptions();
    // UpdateTime repaints the title box only when the time text changes, so a new title, artist or
    // index needs this call to appear.
    fTitle->update();
    const TCartwallOptions options = fCartwallControl->GetOptions();
    fVolumeFaderPanel->setVisible(options.Contains(coVolumeSlider));
    // Brings the fader in line when the volume was changed somewhere else.
    fVolumeFader->SetLevel(fPlayerControl->GetVolume());
    fPeakmeterPanel->setVisible(options.Contains(coPeakmeterVisible));
    fPeakmeter->SetMuted(!IsPlayingOrFading());
    // Comes last so that a player that has just started also gets its timer running.
    UpdateTime();
}

void TCartPlayerForm::PaintTitle(QPainter& iPainter)
{
    const QRect all = fTitle->rect();
    const QColor textColor = TColorToQColor(GetTextColor());
    iPainter.setPen(textColor);
    iPainter.setBrush(Qt::NoBrush);
    const QRect indexBand(0, 0, all.width(), fIndexHeight);
    const QRect timeBand(0, all.height() - fTimeHeight, all.width(), fTimeHeight);
    // The title gets what the other two bands leave. In a box of 136 with bands of 38 it starts at
    // 38 and is 60 high; it never goes below 0.
    const QRect titleBand(0, fIndexHeight, all.width(), std::max(0, all.height() - fIndexHeight - fTimeHeight));

    QFont font = iPainter.font();
    if (fIndexHeight > 0 && !fIndexCaption.isEmpty()) {
        ApplySkinFont(SkinManager(), font, fSkin->GetFont(cfIndex));
        iPainter.setFont(font);
        DrawCenteredText(iPainter, indexBand, fIndexCaption);
    }
    if (!fTimeCaption.isEmpty()) {
        ApplySkinFont(SkinManager(), font, fSkin->GetFont(cfTime));
        iPainter.setFont(font);
        DrawCenteredText(iPainter, timeBand, fTimeCaption);
    }

    fIconShown = false;
    const TCartwallOptions options = fCartwallControl->GetOptions();
    if (options.Contains(coShowIcons) && fItem && !fItem->GetOptions().Contains(cioNoIcon) && fIconSize > 0 &&
        fPlaylistItem) {
        // Loaded at the first paint that needs it. A failed search is remembered as well, so it is
        // not repeated on each paint until something clears fIconValid.
        if (!fIconValid) {
            fIconFound = LoadItemIcon(Instance(), fIcon, *fPlaylistItem, false, fIconSize, {});
            fIconValid = true;
        }
        if (fIconFound) {
            const QPoint origin(titleBand.x() + (titleBand.width() - fIcon.width()) / 2,
                                titleBand.y() + (titleBand.height() - fIcon.height()) / 2);
            iPainter.drawImage(origin, fIcon);
            fIconShown = true;
            // An icon takes the place of the title text, so the text below is not drawn.
            return;
        }
    }
    ApplySkinFont(SkinManager(), font, fSkin->GetFont(cfTitle));
    iPainter.setFont(font);
    const QStringList lines = WrapWithEllipsis(fTitleCaption, font, std::max(1, titleBand.width()),
                                               std::max(1, titleBand.height()));
    const QFontMetrics metrics(font);
    const int textHeight = int(lines.size()) * metrics.lineSpacing();
    int y = titleBand.y();
    // Short text is centred in its band: two lines of 16 in a band of 60 start 14 lower. Text as
    // high as the band or higher starts at the top.
    if (textHeight < titleBand.height())
        y += (titleBand.height() - textHeight) / 2;
    for (const QString& line : lines) {
        iPainter.drawText(QRect(titleBand.x(), y, titleBand.width(), metrics.lineSpacing()),
                          Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
    }
}

void TCartPlayerForm::PaintProgressBar(QPainter& iPainter)
{
    const TRef<ISourceControl> source = fPlayerControl->GetCurrentSourceControl();
    const TRef<IAudioSource> audio = source ? source->GetSource() : TRef<IAudioSource>();
    DrawProgressBar(fPlaylistItem.Get(), audio.Get(), false, fProgressBarOptions, SkinManager(),
                    fSkin->GetProgressBarSkin(), fProgressBar->rect(), iPainter);
}

QMenu* TCartPlayerForm::PopupMenu()
{
    // Rebuilt on each opening, so check marks and enabled entries match the item and player of
    // that moment.
    BuildPopupMenu();
    return fPopup;
}

void TCartPlayerForm::BuildPopupMenu()
{
    // Clearing deletes the old actions, which the menu owns, and their connections go with them.
    // Repeated openings therefore do not pile up handlers.
    fOptionsMenu->clear();
    // Matched by position with the captions below, so both arrays must change together.
    static constexpr std::array<TCartwallItemOption, 4> cOptions = {cioLoop, cioExitLoop, cioFadeOnStopCommand,
                                                                    cioNoIcon};
    static constexpr std::array<const char*, 4> cCaptions = {"Enable loop", "Exit loop on click",
                                                             "Fade out when stopped", "Don't use icon"};
    const TCartwallItemOptions current = fItem ? fItem->GetOptions() : TCartwallItemOptions();
    QList<QAction*> actions;
    for (std::size_t i = 0; i < cOptions.size(); ++i) {
        QAction* action = fOptionsMenu->addAction(tr(cCaptions[i]));
        action->setCheckable(true);
        action->setChecked(current.Contains(cOptions[i]));
        actions.append(action);
    }
    // A loop of its own, because each handler captures a copy of the list. Connected in the loop
    // above, the first handler would know only the first action.
    for (QAction* action : actions)
        connect(action, &QAction::triggered, this, [this, actions] {
            // Collects the marks of all entries and replaces the item's whole option set. An
            // option has to be listed in cOptions to be kept by a click.
            TCartwallItemOptions options;
            for (int i = 0; i < actions.size(); ++i)
                if (actions[i]->isChecked())
                    options.Include(cOptions[std::size_t(i)]);
            if (fItem)
                fItem->SetOptions(options);
        });
    fCloseAction->setEnabled(!IsPlayingOrFading());
    fPFLAction->setEnabled(bool(ExtraPFLRoutines().Start));
    // Offered only when a configuration form is registered for this kind of item.
    fCartSettingsAction->setEnabled(fItem && TBaseConfigForm::FindFormClass(fItem.Get()) != nullptr);
    // The item editor is a window of its own module: offered once it is there.
    fItemPropertiesAction->setVisible(ItemEditing() != nullptr);
    fItemPropertiesAction->setEnabled(Instance() && Instance()->UserCanPerformTask(utItemProperties));
}

TRef<IItemEditingService> TCartPlayerForm::ItemEditing() const
{
    // Looked up on each use and not stored, so a module that appears later is found.
    IModuleList* modules = Instance() ? Instance()->GetModules() : nullptr;
    return modules ? modules->Find<IItemEditingService>(false) : TRef<IItemEditingService>();
}

void TCartPlayerForm::StartExtraPFL()
{
    // The routine slot may be empty, in which case nothing happens.
    if (const auto& start = ExtraPFLRoutines().Start)
        start(this, Instance(), fPlayerControl->GetState() == psPlaying, fPlaylistItem.Get(), Context());
}

void TCartPlayerForm::ExecuteCommand(const QString& iCommand)
{
    if (!fItem || !fPlaylistItem)
        return;
    const QString own = QStringLiteral("CARTWALL %1").arg(fItem->GetIndex());
    const QString selected = QStringLiteral("CARTWALL SELECTED");
    const auto matches = [&](const QString& iSuffix) {
        // A tile with index 7 answers "CARTWALL 7 EXTRAPFL ON", and if selected also "CARTWALL
        // SELECTED EXTRAPFL ON". The whole text is compared, so tile 1 ignores a command for tile
        // 12. A tile without a number can be reached only through the selection.
        return (fItem->GetIndex() > 0 && iCommand == own + iSuffix) ||
               (fItem->GetSelected() && iCommand == selected + iSuffix);
    };
    const TExtraPFLRoutines& routines = ExtraPFLRoutines();
    const bool allowed = Instance() && Instance()->UserCanPerformTask(utItemProperties);
    const bool playing = fPlayerControl->GetState() == psPlaying;
    if (matches(QStringLiteral(" EXTRAPFL ON"))) {
        if (allowed && routines.Start)
            routines.Start(this, Instance(), playing, fPlaylistItem.Get(), Context());
    } else if (matches(QStringLiteral(" EXTRAPFL OFF"))) {
        // Stopping asks for no permission, while starting and toggling do.
        if (routines.Stop)
            routines.Stop(fPlaylistItem.Get());
    } else if (matches(QStringLiteral(" EXTRAPFL ON/OFF"))) {
        if (allowed && routines.Toggle)
            routines.Toggle(this, Instance(), playing, fPlaylistItem.Get(), Context());
    }
}

void TCartPlayerForm::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseInstanceForm::DoProcessMessage(iMessage);
    switch (iMessage.MessageType) {
    case MSG_EXECUTE:
        ExecuteCommand(iMessage.Data.value(0).toString());
        break;
    case MSG_PLAYLISTITEM_CHANGE:
        // A changed item may have another picture, so the stored icon is dropped before the
        // refresh.
        fIconValid = false;
        UpdateControls();
        break;
    case MSG_CARTWALLPAGE_CHANGE:
    case MSG_CARTPLAYERCONTROL_CHANGE:
    case MSG_CARTWALLITEM_CHANGE:
        UpdateControls();
        break;
    case MSG_CARTWALLCONTROL_CHANGE:
        // The numbering belongs to the cartwall control and decides about the index band, so the
        // heights are worked out again before the captions.
        UpdateLayout();
        UpdateControls();
        break;
    default:
        break;
    }
}

bool TCartPlayerForm::IsOwnDragSource(const ISerializableListDragSource* iSource) const
{
    // Compares addresses, so only this tile's own panel matches and not that of another tile.
    return iSource && iSource == fDragPanel.get();
}

bool TCartPlayerForm::IsOwnDragControl(const QObject* iControl) const { return iControl == this; }

void TCartPlayerForm::HandleMouseDown(QMouseEvent& iEvent)
{
    bool accept = true;
    // The interceptor can set accept to false and so refuse the press. The event may come from an
    // inner widget, so its position is converted to the tile's coordinates.
    if (fOnMouseDownIntercept)
        fOnMouseDownIntercept(iEvent.button(), accept, mapFromGlobal(iEvent.globalPosition().toPoint()),
                              iEvent.modifiers());
    if (!accept)
        return;
    const TCartwallOptions options = fCartwallControl->GetOptions();
    // When items can be dragged, the press is only noted and the click waits for the release,
    // since it may still become a drag. Otherwise the player is clicked at once on the press.
    if (options.Contains(coDragItems)) {
        fLeftButtonDown = true;
        fPressPosition = iEvent.globalPosition().toPoint();
        return;
    }
    if (!options.Contains(coIgnoreMouseClicks))
        fPlayerControl->Click();
}

void TCartPlayerForm::HandleMouseMove(QMouseEvent& iEvent)
{
    if (!fLeftButtonDown)
        return;
    // A hand never holds still: only a real move makes the press a drag.
    if ((iEvent.globalPosition().toPoint() - fPressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the drag starts, so further moves do not start a second one and the release
    // that ends it does not click the cart.
    fLeftButtonDown = false;
    // The options are read again, as dragging may have been switched off since the press.
    if (!fCartwallControl->GetOptions().Contains(coDragItems) || !fPlaylistItem)
        return;
    const TRef<ISerializableList> data = fDragPanel->GetDragData(IPlaylist::InterfaceID());
    DragListFromControl(Instance(), this, fDragPanel->Token(), data.Get(), fPlaylistItem->GetTitle());
}

void TCartPlayerForm::HandleMouseUp(QObject* iWatched, QMouseEvent& iEvent)
{
    // A press that became a drag or was refused clicks nothing.
    const bool pressed = fLeftButtonDown;
    fLeftButtonDown = false;
    // Only a release on the title or the progress bar counts as a click; on the panels around them
    // it just ends the press.
    if (!pressed || (iWatched != fTitle && iWatched != fProgressBar))
        return;
    auto* widget = static_cast<QWidget*>(iWatched);
    // Qt sends the release to the widget that was pressed even when the pointer has left it.
    // Moving off before letting go therefore cancels the click.
    if (!widget->rect().contains(widget->mapFromGlobal(iEvent.globalPosition().toPoint())))
        return;
    const TCartwallOptions options = fCartwallControl->GetOptions();
    if (options.Contains(coDragItems) && !options.Contains(coIgnoreMouseClicks))
        fPlayerControl->Click();
}

bool TCartPlayerForm::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    switch (iEvent->type()) {
    case QEvent::Resize:
        // The title box follows the inner panel's size once the layout ran.
        if (iWatched == fTitle)
            UpdateIconSize();
        break;
    case QEvent::MouseButtonPress:
    // Qt reports the second press of a fast pair as a double click. Treating it as a press means
    // that quick clicks each count.
    case QEvent::MouseButtonDblClick: {
        auto& event = static_cast<QMouseEvent&>(*iEvent);
        // Other buttons go on to normal handling, so a right click can still open the menu.
        if (event.button() != Qt::LeftButton)
            break;
        HandleMouseDown(event);
        // Ends the event here. If it were passed on, an ignored press would travel up to the
        // parent panels, which are filtered too, and be handled more than once.
        return true;
    }
    case QEvent::MouseMove: {
        auto& event = static_cast<QMouseEvent&>(*iEvent);
        // Moves without the left button held are not ours and stay with the widget.
        if (!event.buttons().testFlag(Qt::LeftButton))
            break;
        HandleMouseMove(event);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto& event = static_cast<QMouseEvent&>(*iEvent);
        if (event.button() != Qt::LeftButton)
            break;
        HandleMouseUp(iWatched, event);
        return true;
    }
    default:
        break;
    }
    return TBaseInstanceForm::eventFilter(iWatched, iEvent);
}
