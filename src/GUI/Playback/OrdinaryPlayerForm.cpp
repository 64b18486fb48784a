/*
 * Runs the panel of one playlist player on top of the base panel: a context menu for its options,
 * drops that load items, and text commands that switch options. The constructor builds the menus
 * once and starts observing the playlist's playback control; change messages from that control
 * then refresh the panel until the destructor ends the observation. Menu clicks and text commands
 * take the same path: copy the current option set, change one member, hand the whole set back to
 * the setter. While the playlist is in automation the panel enables no buttons and gives one
 * reason for it.
 */
#include "GUI/Playback/OrdinaryPlayerForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/RegexTools.h"
#include "GUI/Tools/ListDragDrop.h"
#include "GUI/Tools/PlaylistDropTarget.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>

KV_DEFINE_CLASS(TOrdinaryPlayerForm, [](TClassInfoBuilder<TOrdinaryPlayerForm>&) {})

namespace {

template <class S>
void Toggle(S& ioSet, typename S::TElement iValue, const QString& iMode)
{
    // ON and OFF set a fixed state, so repeating them changes nothing. Any other mode flips the
    // member: with ON/OFF, an option that is set gets cleared and the next call sets it again.
    if (iMode == QLatin1String("ON"))
        ioSet.Include(iValue);
    else if (iMode == QLatin1String("OFF"))
        ioSet.Exclude(iValue);
    else if (ioSet.Contains(iValue))
        ioSet.Exclude(iValue);
    else
        ioSet.Include(iValue);
}

// The value whose key is iKey without regard to case.
template <class E>
bool KeyOf(const QString& iKey, E& oValue)
{
    // Relies on the enum's values running from 0 to Count() - 1 without gaps. When no key matches,
    // oValue stays unassigned, so callers must test the result before using it.
    for (int value = 0; value < EnumTypeInfo<E>().Count(); ++value)
        if (TEnum<E>::ToKey(static_cast<E>(value)).compare(iKey, Qt::CaseInsensitive) == 0) {
            oValue = static_cast<E>(value);
            return true;
        }
    return false;
}

// Builds a submenu with one checkable action per enum value not in iSkip. The checks are not set
// here but by CheckMenu before the menu is shown.
template <class E, class S>
QMenu* FillMenu(QMenu* iParent, const QString& iTitle, const QList<E>& iSkip, std::function<void(E, bool)> iOnClick)
{
    QMenu* menu = iParent->addMenu(iTitle);
    for (int value = 0; value < EnumTypeInfo<E>().Count(); ++value) {
        const auto member = static_cast<E>(value);
        if (iSkip.contains(member))
            continue;
        QAction* action = menu->addAction(TEnum<E>::ToCaption(member));
        action->setCheckable(true);
        // CheckMenu reads this number back to find the member, so actions keep the right meaning
        // even though skipped values shift their positions.
        action->setData(value);
        // Connected to triggered, not toggled: setChecked in CheckMenu emits only toggled, so
        // refreshing the checks does not run the commands.
        QObject::connect(action, &QAction::triggered, menu, [iOnClick, member](bool iChecked) { iOnClick(member, iChecked); });
    }
    return menu;
}

template <class E, class S>
void CheckMenu(QMenu* iMenu, const S& iSet)
{
    for (QAction* action : iMenu->actions())
        action->setChecked(iSet.Contains(static_cast<E>(action->data().toInt())));
}

// Takes the set by value and returns the changed copy. Callers read the current set at the moment
// of the click, so changes made elsewhere since the menu was built are kept.
template <class S>
S WithMember(S iSet, typename S::TElement iValue, bool iOn)
{
    if (iOn)
        iSet.Include(iValue);
    else
        iSet.Exclude(iValue);
    return iSet;
}

} // namespace

TPlayerFormPresets OrdinaryPlayerPresets(int iPlaylistIndex, int iPlayerIndex)
{
    TPlayerFormPresets presets;
    // Playlist index 0 and player index 1 give "Player0_1", which serves both as the configuration
    // section and as the last, most specific skin section.
    presets.ConfigSection = QStringLiteral("Player%1_%2").arg(iPlaylistIndex).arg(iPlayerIndex);
    presets.SkinSections = {QStringLiteral("Player"), QStringLiteral("PlaylistPlayer"), presets.ConfigSection};
    presets.Options = {poTruncateTime, poCueEditor, poFlashEOFWarning, poShowRamp, poCueMode, poPeakmeterVisible,
                       poVolumeSlider};
    presets.UsedButtons = {btnStart, btnStop, btnPause, btnClose, btnPFL, btnLoop, btnFadeOut, btnReset};
    presets.WaveformOptions = {woVisible, woCurrentPositionLine, woCurrentPositionColor, woCueData, woMouseNavigation};
    return presets;
}

// The presets are worked out from the parameters because the base class is constructed before
// fPlaybackControl. A null control counts as index 0.
TOrdinaryPlayerForm::TOrdinaryPlayerForm(QWidget* iOwner, IPlaybackControl* iPlaybackControl,
                                         IPlayerControl* iPlayerControl, IInterface* iContext,
                                         IInstanceData* iInstance)
    : TBasePlayerForm(iOwner, iPlayerControl, iContext, iInstance,
                      OrdinaryPlayerPresets(iPlaybackControl ? iPlaybackControl->GetIndex() : 0,
                                            iPlayerControl ? iPlayerControl->GetIndex() : 0)),
      fPlaybackControl(iPlaybackControl)
{
    CreateMenus();
    if (TMessageQueue* queue = MessageQueue())
        if (const TRef<IObservable> observable = Query<IObservable>(fPlaybackControl.Get()))
            queue->BeginObserve(observable.Get());
    // While the base constructor runs, virtual calls don't reach this class's overrides. This
    // refresh is the first that can take the automation state into account, so it must come after
    // fPlaybackControl is set.
    UpdateControls();
}

TOrdinaryPlayerForm::~TOrdinaryPlayerForm()
{
    // Members are destroyed only after this body, so fPlaybackControl can still be queried to end
    // what the constructor began.
    if (TMessageQueue* queue = MessageQueue())
        if (const TRef<IObservable> observable = Query<IObservable>(fPlaybackControl.Get()))
            queue->EndObserve(observable.Get());
}

void TOrdinaryPlayerForm::CreateMenus()
{
    fPopup = new QMenu(this);
    QAction* pfl = fPopup->addAction(QStringLiteral("PFL"));
    pfl->setObjectName(QStringLiteral("miPFL"));
    QAction* properties = fPopup->addAction(QStringLiteral("Properties"));
    properties->setObjectName(QStringLiteral("miProperties"));
    fPlayerControlOptions = FillMenu<TPlayerControlOption, TPlayerControlOptions>(
        fPopup, QStringLiteral("Options"), {}, [this](TPlayerControlOption iOption, bool iOn) {
            GetPlayerControl()->SetOptions(WithMember(GetPlayerControl()->GetOptions(), iOption, iOn));
            UpdateControls();
        });
    // poDragging has no menu entry, but the GUIOPTION text command can still switch it, since
    // KeyOf searches all values.
    fPlayerOptions = FillMenu<TPlayerOption, TPlayerOptions>(
        fPopup, QStringLiteral("GUI Options"), {poDragging}, [this](TPlayerOption iOption, bool iOn) {
            SetOptions(WithMember(GetOptions(), iOption, iOn));
            UpdateControls();
            FireAppearanceChanged();
        });
    fProgressBarOptionsMenu = FillMenu<TProgressBarOption, TProgressBarOptions>(
        fPopup, QStringLiteral("Progress Bar"), {pboAutoHide}, [this](TProgressBarOption iOption, bool iOn) {
            SetProgressBarOptions(WithMember(GetProgressBarOptions(), iOption, iOn));
        });
    fWaveformOptionsMenu = FillMenu<TWaveformOption, TWaveformOptions>(
        fPopup, QStringLiteral("Waveform"), {woCueDataTest, woTitles}, [this](TWaveformOption iOption, bool iOn) {
            SetWaveformOptions(WithMember(GetWaveformOptions(), iOption, iOn));
        });
    // The player is queried at each click; one without IPlaylistPlayerControl ignores it.
    fItemTypes = FillMenu<TPlaylistItemType, TPlaylistItemTypes>(
        fPopup, QStringLiteral("Item Types"), {}, [this](TPlaylistItemType iType, bool iOn) {
            if (const TRef<IPlaylistPlayerControl> player = Query<IPlaylistPlayerControl>(GetPlayerControl()))
                player->SetAutoLoadItemTypes(WithMember(player->GetAutoLoadItemTypes(), iType, iOn));
        });
}

QMenu* TOrdinaryPlayerForm::PreparePopupMenu()
{
    // The PFL and Properties entries work with the item editor.
    for (QAction* action : fPopup->actions())
        if (!action->menu())
            action->setEnabled(false);
    CheckMenu<TPlayerControlOption>(fPlayerControlOptions, GetPlayerControl()->GetOptions());
    CheckMenu<TPlayerOption>(fPlayerOptions, GetOptions());
    CheckMenu<TProgressBarOption>(fProgressBarOptionsMenu, GetProgressBarOptions());
    CheckMenu<TWaveformOption>(fWaveformOptionsMenu, GetWaveformOptions());
    if (const TRef<IPlaylistPlayerControl> player = Query<IPlaylistPlayerControl>(GetPlayerControl()))
        CheckMenu<TPlaylistItemType>(fItemTypes, player->GetAutoLoadItemTypes());
    // Without an instance the right counts as missing and the four option submenus are hidden. The
    // waveform submenu also needs an existing waveform display.
    const bool mayChange = Instance() && Instance()->UserCanPerformTask(utRuntimePlayerOptions);
    fPlayerControlOptions->menuAction()->setVisible(mayChange);
    fPlayerOptions->menuAction()->setVisible(mayChange);
    fProgressBarOptionsMenu->menuAction()->setVisible(mayChange);
    fWaveformOptionsMenu->menuAction()->setVisible(mayChange && GetWaveform());
    return fPopup;
}

void TOrdinaryPlayerForm::contextMenuEvent(QContextMenuEvent* iEvent)
{
    PreparePopupMenu()->popup(iEvent->globalPos());
}

TPlayerButtons TOrdinaryPlayerForm::UpdateEnabledButtons(const TPlayerDisplayInput& iInput) const
{
    // Kept for DisabledButtonReason, so that the hint matches the state the buttons were last
    // given. This method therefore has to run first.
    fInAutomation = fPlaybackControl && fPlaybackControl->GetAutomation();
    if (fInAutomation)
        return {};
    return TBasePlayerForm::UpdateEnabledButtons(iInput);
}

QString TOrdinaryPlayerForm::DisabledButtonReason(TPlayerButton /*iButton*/, const TPlayerDisplayInput& /*iInput*/) const
{
    if (fInAutomation)
        return QCoreApplication::translate("TOrdinaryPlayerForm",
                                           "The playlist runs in AUTO and drives its players: switch to ASSIST to "
                                           "use this button.");
    return {};
}

bool TOrdinaryPlayerForm::CanDropItems(const TPlaylistDropInfo& iInfo) const
{
    if (iInfo.Source && fPlaybackControl) {
        const TRef<ISerializableList> own = Query<ISerializableList>(fPlaybackControl.Get());
        // Level 0 against this player's own playlist passes on to the base check; 1 or more
        // refuses the drop. A drop without a source goes straight to the base check.
        if (own && iInfo.Source->GetDragDataLevel(own.Get()) >= 1)
            return false;
    }
    return TBasePlayerForm::CanDropItems(iInfo);
}

void TOrdinaryPlayerForm::DropItems(const TPlaylistDropInfo& iInfo)
{
    // An empty drop is ignored without a message.
    if (!iInfo.Items || iInfo.Items->GetCount() == 0)
        return;
    try {
        IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
        if (!factory)
            throw EMessage(QStringLiteral("No factory"));
        TRef<IPlaylistItem> item;
        TRef<IPlaylistItemMetadata> metadata;
        // Shift is tested before the count, so even a single item goes into a hook container.
        // Without Shift, one item is loaded as itself with its metadata, while three items become
        // one container holding all three. Metadata stays null except for the single item.
        if (iInfo.Modifiers.testFlag(Qt::ShiftModifier)) {
            item = factory->CreateHookContainer(iInfo.Items.Get());
        } else if (iInfo.Items->GetCount() == 1) {
            item = iInfo.Items->GetItem(0);
            metadata = iInfo.Items->GetMetadata(0);
        } else {
            const TRef<IContainerPlaylistItem> container = factory->CreateContainerPlaylistItem();
            container->GetPlaylist()->Assign(iInfo.Items.Get());
            item = container;
        }
        // Only what a player can play.
        if (!item || !item->IsPlayable())
            throw EMessage(QStringLiteral("The item cannot be played"));
        GetPlayerControl()->Open(item.Get(), metadata.Get(), nullptr);
    } catch (const Exception& error) {
        // open() returns at once, so the drop handler isn't held up, and the box deletes itself
        // when closed. Plain text keeps characters such as "<" in an error message from being read
        // as markup.
        auto* box = new QMessageBox(QMessageBox::Critical, windowTitle(),
                                    QStringLiteral("Error loading player: %1").arg(error.Message()), QMessageBox::Ok,
                                    this);
        box->setObjectName(QStringLiteral("ErrorLoadingPlayer"));
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}

bool TOrdinaryPlayerForm::ExecuteTextCommand(const QString& iCommand)
{
    // Escaped because the ID goes into a pattern: an unescaped dot, for instance, would match any
    // character and accept another player's command.
    const QString id = QRegularExpression::escape(GetPlayerControl()->GetCommandID());
    TRegExValues values;
    // Group 1 is the option's key, group 2 the mode. The closing $ makes the match go on past ON
    // when the command ends in ON/OFF, so Toggle gets the whole word.
    if (RegExMatchValues(iCommand, QStringLiteral("^") + id + QStringLiteral(" GUIOPTION\\s+(.*)\\s+(ON|OFF|ON/OFF)$"),
                         values)) {
        TPlayerOption option;
        if (!KeyOf(values.GetString(1).trimmed(), option))
            return false;
        TPlayerOptions options = GetOptions();
        Toggle(options, option, values.GetString(2));
        SetOptions(options);
        UpdateControls();
        FireAppearanceChanged();
        return true;
    }
    if (RegExMatchValues(iCommand,
                         QStringLiteral("^") + id + QStringLiteral(" PROGRESSBAR\\s+(.*)\\s+(ON|OFF|ON/OFF)$"), values)) {
        TProgressBarOption option;
        if (!KeyOf(values.GetString(1).trimmed(), option))
            return false;
        TProgressBarOptions options = GetProgressBarOptions();
        Toggle(options, option, values.GetString(2));
        // Unlike the menu, which calls SetProgressBarOptions, this leaves the bar's visibility
        // alone.
        SetProgressBarOptionsDirect(options);
        UpdateControls();
        FireAppearanceChanged();
        return true;
    }
    return false;
}

void TOrdinaryPlayerForm::DoProcessMessage(const TMessageRec& iMessage)
{
    TBasePlayerForm::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_PLAYLIST_CHANGE) {
        const TRef<IObservable> control = Query<IObservable>(fPlaybackControl.Get());
        // Compares object IDs so that a change in another playlist doesn't refresh this panel.
        if (control && iMessage.Sender == control->GetObjectID())
            UpdateControls();
    } else if (iMessage.MessageType == MSG_EXECUTE && !iMessage.Data.isEmpty()) {
        // The command is the first data element. The result is dropped: a command with another
        // player's ID simply fails to match.
        ExecuteTextCommand(iMessage.Data.value(0).toString());
    }
}
