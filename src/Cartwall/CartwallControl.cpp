/*
 * Keeps the pages of a cartwall, its settings, its on-air mode and one audio sink per position and
 * source type, and mirrors the active page to observers and the logic engine. Setters work inside
 * RunInUpdate and mark what changed; IncrementUpdateState then rebuilds a table of player states,
 * and UpdatePlayerStates sends out only the differences from the previous table. Messages from the
 * page list set a flag that CheckModified turns into a modification, while MSG_EXECUTE runs a text
 * command. The constructor must read the grid size before it sizes the tables, and
 * AfterConstruction must create the page list before anything adds a page.
 */
#include "Cartwall/CartwallControl.h"

#include "Cartwall/CartwallCommands.h"
#include "Cartwall/CartwallItems.h"
#include "Cartwall/CartwallPageControl.h"
#include "Cartwall/CartwallPageControlList.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/CommandFilePath.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Instance/LogicEngine.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Lists/ObservableList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SXMLDocument.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <algorithm>

namespace {

const QString cMainCategory = QStringLiteral("Kestrova");
const QString cSection = QStringLiteral("Cartwall");
// Works in both directions: SetOnAirModeEx writes the mode to this parameter, and
// LogicParameterChanged takes a mode from it.
const QString cModeParameter = QStringLiteral("Cartwall/Mode");

// Positions count from 1. Position 3 gives "Cartwall/Players/Player 3/", to which State, Selected,
// Title, Artist or Click is appended. The constructor and DeclareLogicParameters must build the
// same IDs, or values would go to parameters that were not declared.
QString PlayerPrefix(int iPosition) { return QStringLiteral("Cartwall/Players/Player %1/").arg(iPosition); }

} // namespace

KV_DEFINE_CLASS(TCartwallControl, [](TClassInfoBuilder<TCartwallControl>& b) {
    b.Implements<ICartwallControl>();
    b.Attribute(MessageQueueTypeAttribute(mqtAudio));
    b.Attribute(ObserveLogicEngineAttribute(true));
    b.Attribute(ChangeMessageAttribute(MSG_CARTWALLCONTROL_CHANGE));
})

TCartwallOptions TCartwallControl::DefaultOptions()
{
    // ReadConfiguration uses this set as the fallback for each option, so an option not listed
    // here, such as coLockOnAir or coLockPFL, stays off until the configuration turns it on.
    return TCartwallOptions{coLogging,   coAlwaysShowGrid, coAlwaysShowGridNumbers, coOnAirButton,
                            coPFLButton, coShowIcons,      coFlashEOFWarning,       coSaveConfirmation};
}

TCartwallControl::TCartwallControl(IInstanceData* iInstance)
    : TUpdateObject(iInstance), fOptions(DefaultOptions())
{
    SetDefaultChangedDetails(ccwSettings);
    // Has to come before the tables are sized, because the grid width and height come from the
    // configuration.
    ReadConfiguration();
    const int count = fGridWidth * fGridHeight;
    // One slot more than there are players, so that a position can be used directly as an index. A
    // 3 by 1 grid has 3 players and 4 slots; slot 0 of the state table stands for no player.
    fPlayerStates = TCartwallPlayerStateInfoArray(count + 1);
    fAudioSinks.resize(size_t(count + 1));
    fPlayerParameterIDs.resize(size_t(count + 1));
    for (int position = 1; position <= count; ++position) {
        const QString prefix = PlayerPrefix(position);
        // The order matters: UpdatePlayerStates addresses these as 0 for State, 1 for Selected, 2
        // for Title and 3 for Artist.
        fPlayerParameterIDs[size_t(position)] = {prefix + QStringLiteral("State"), prefix + QStringLiteral("Selected"),
                                                 prefix + QStringLiteral("Title"), prefix + QStringLiteral("Artist")};
    }
}

TCartwallControl::~TCartwallControl() = default;

// Runs in the constructor and writes the fields directly, so no change is marked and no lock
// option can refuse the configured mode. Without a configuration the fields keep their initial
// values.
void TCartwallControl::ReadConfiguration()
{
    IConfiguration* config = Instance()->GetConfig();
    if (!config)
        return;
    // The lower limit of 1 keeps IndexToPosition from dividing by zero; the upper limit of 32 each
    // way holds the grid to 1024 players.
    fGridWidth = std::clamp(config->ReadInteger(cMainCategory, cSection, QStringLiteral("PlayerCountX"), 3), 1, 32);
    fGridHeight = std::clamp(config->ReadInteger(cMainCategory, cSection, QStringLiteral("PlayerCountY"), 1), 1, 32);
    TCartwallOptions options;
    const TCartwallOptions defaults = DefaultOptions();
    // Relies on the options being numbered without gaps from 0 and on coAutoReloadFavorites being
    // the last one. An option added after it would not be read unless this bound moves too.
    for (int ordinal = 0; ordinal <= coAutoReloadFavorites; ++ordinal) {
        const auto option = static_cast<TCartwallOption>(ordinal);
        if (config->ReadOnOff(cMainCategory, cSection, TEnum<TCartwallOption>::ToKey(option), defaults.Contains(option)))
            options.Include(option);
    }
    fOptions = options;
    fEOFWarning = config->ReadInteger(cMainCategory, cSection, QStringLiteral("EOFWarning"), 10);
    fNumbering = TEnum<TCartwallNumbering>::FromKeyDef(
        config->ReadString(cMainCategory, cSection, QStringLiteral("Numbering"), QString()), cnLeftToRight);
    fOnAirMode = TEnum<TCartwallOnAirMode>::FromKeyDef(
        config->ReadString(cMainCategory, cSection, QStringLiteral("DefaultOnAirMode"), QString()), oamOnAir);
    fOldOnAirMode = fOnAirMode;
}

// The order counts: the page list must exist before AddPage uses it, and the parameters are
// declared before AddPage because its update can already write player values to the logic engine.
void TCartwallControl::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    // The list is given this object's lock, as AddPage does for each page, so control, list and
    // pages are guarded together.
    fPages = MakeInstanceObject<TCartwallPageControlList>(Instance(), this, ObjectLock().Get());
    // Brings the list's MSG_CARTWALLPAGELIST messages to DoProcessMessage.
    MessageQueue()->BeginObserve(fPages.Get());
    DeclareLogicParameters();
    AddPage(true);
    if (const TRef<IObservable> controller = Query<IObservable>(Instance()->GetRemoteController()))
        MessageQueue()->BeginObserve(controller.Get());
}

void TCartwallControl::BeforeDestroy()
{
    // Comes first so that an update set off by the teardown below finds IsDeleting and leaves the
    // player states alone.
    MarkDeleting();
    if (fPages) {
        // Pages and players may outlive the controller; they must not reach it then.
        const TReadScope<TCartwallControl> read(*this);
        for (int index = 0; index < fPages->GetCount(); ++index)
            if (const TRef<TCartwallPageControl> page = Query<TCartwallPageControl>(fPages->GetItem(index)))
                page->CartwallControlGone();
        fPages->Clear();
    }
    // This reference would otherwise hold the last active page after the list has let go of it.
    fLastActivePage = nullptr;
    TUpdateObject::BeforeDestroy();
}

// Declares the mode and five parameters per player, so a 3 by 1 grid yields 16. Without a logic
// engine there is nothing to declare.
void TCartwallControl::DeclareLogicParameters()
{
    ILogicEngine* engine = Instance()->GetLogicEngine();
    if (!engine)
        return;
    QSet<QString> declared;
    for (const TParameterInfo& info : engine->GetParameters())
        declared.insert(info.ID);
    const auto declare = [&](const QString& iID, const QString& iCaption, const TParameterValueDefinition& iDefinition,
                             TParameterAccess iAccess, const TParameterValue* iValue) {
        // An ID the engine already knows is not declared a second time; its value is only set back
        // to the starting value, if it has one. A trigger such as Click has none and is left as it
        // is.
        if (declared.contains(iID)) {
            if (iValue)
                engine->SetParameterValue(iID, *iValue);
        } else if (iValue) {
            engine->DeclareParameterWithValue(TParameterInfo::Create(iID, iCaption, {}, iDefinition, iAccess), *iValue);
        } else {
            engine->DeclareParameter(TParameterInfo::Create(iID, iCaption, {}, iDefinition, iAccess));
        }
    };
    const TParameterValue mode(TEnum<TCartwallOnAirMode>::ToKey(fOnAirMode));
    declare(cModeParameter, QStringLiteral("Cartwall Mode"), TParameterValueDefinition::NewString(), paReadWrite,
            &mode);
    // UpdatePlayerStates sends only differences from fPlayerStates, so these starting values must
    // agree with a default entry of that table. Otherwise the engine would show a wrong value
    // until the player next changed.
    const TParameterValue empty(TEnum<TPlayerState>::ToKey(psEmpty));
    const TParameterValue notSelected(false);
    const TParameterValue noText{QString()};
    for (int position = 1; position <= GetPlayerCount(); ++position) {
        const QString prefix = PlayerPrefix(position);
        const QString caption = QStringLiteral("Cartwall Player %1 ").arg(position);
        declare(prefix + QStringLiteral("State"), caption + QStringLiteral("State"),
                TParameterValueDefinition::NewString(), paRead, &empty);
        declare(prefix + QStringLiteral("Selected"), caption + QStringLiteral("Selected"),
                TParameterValueDefinition::NewBoolean(), paRead, &notSelected);
        declare(prefix + QStringLiteral("Title"), caption + QStringLiteral("Title"),
                TParameterValueDefinition::NewString(), paRead, &noText);
        declare(prefix + QStringLiteral("Artist"), caption + QStringLiteral("Artist"),
                TParameterValueDefinition::NewString(), paRead, &noText);
        declare(prefix + QStringLiteral("Click"), caption + QStringLiteral("Click"),
                TParameterValueDefinition::NewTrigger(), paWrite, nullptr);
    }
}

void TCartwallControl::SetLogicValue(const QString& iID, const TParameterValue& iValue)
{
    if (ILogicEngine* engine = Instance()->GetLogicEngine())
        engine->SetParameterValue(iID, iValue);
}

TRef<ICartwallPageControlList> TCartwallControl::GetPages() const { return fPages; }
int TCartwallControl::GetGridWidth() const { return fGridWidth; }
int TCartwallControl::GetGridHeight() const { return fGridHeight; }
int TCartwallControl::GetPlayerCount() const { return fGridWidth * fGridHeight; }

// Returns the sink for a position and source type, creating it on first use. The guard is taken
// twice, once to look and once to store, with the creation in between.
TRef<IAudioSink> TCartwallControl::GetAudioSink(int iIndex, TCartwallSourceType iSinkType)
{
    // Index 0 is accepted although players count from 1; the table has a slot for it. The type
    // check relies on cstVT being the last source type.
    if (iIndex < 0 || iIndex > GetPlayerCount() || int(iSinkType) > int(cstVT))
        throw EArgumentOutOfRangeException(QStringLiteral("No cartwall sink %1").arg(iIndex));
    // Hands out a reference into the shared table, so call it only while fAudioSinksGuard is held.
    const auto slot = [&]() -> TRef<IAudioSink>& { return fAudioSinks[size_t(iIndex)][size_t(iSinkType)]; };
    {
        const std::lock_guard guard(fAudioSinksGuard);
        if (slot())
            return slot();
    }
    // Made outside the guard: the factory reaches the audio engine.
    TRef<IAudioSink> made;
    // Without a factory the result stays empty. An empty slot counts as not made yet, so the next
    // call tries again.
    if (IFactory* factory = Instance()->GetFactory())
        made = Query<IAudioSink>(factory->CreatePlaybackSink(
            QStringLiteral("Cartwall_%1_%2").arg(iIndex).arg(TEnum<TCartwallSourceType>::ToKey(iSinkType))));
    const std::lock_guard guard(fAudioSinksGuard);
    // A sink another thread made meanwhile wins: one sink per position and type.
    if (!slot())
        slot() = made;
    // The reference is copied into the return value before the guard is released.
    return slot();
}

int TCartwallControl::GetPadding() const { return LockedRead(fPadding); }
void TCartwallControl::SetPadding(int iValue) { LockedWrite(fPadding, iValue); }
// Shared by the setters of the atomic settings. The getters load the value without the object
// lock, while the comparison and the store happen inside one update. Setting the value already
// held marks no change.
template <class T>
void TCartwallControl::StoreSetting(std::atomic<T>& ioField, T iValue, quint32 iChanges)
{
    RunInUpdate([&] {
        if (ioField.load() == iValue)
            return;
        ioField.store(iValue);
        MarkChanged(iChanges);
    });
}

int TCartwallControl::GetDefaultWidth() const { return fDefaultWidth.load(); }
void TCartwallControl::SetDefaultWidth(int iValue) { StoreSetting(fDefaultWidth, iValue, ccwSettings); }
int TCartwallControl::GetDefaultHeight() const { return fDefaultHeight.load(); }
void TCartwallControl::SetDefaultHeight(int iValue) { StoreSetting(fDefaultHeight, iValue, ccwSettings); }
TCartwallOptions TCartwallControl::GetOptions() const { return fOptions.load(); }
void TCartwallControl::SetOptions(TCartwallOptions iValue) { StoreSetting(fOptions, iValue, ccwOptions); }
double TCartwallControl::GetEOFWarning() const { return fEOFWarning.load(); }
void TCartwallControl::SetEOFWarning(double iValue) { StoreSetting(fEOFWarning, iValue, ccwSettings); }
TCartwallNumbering TCartwallControl::GetNumbering() const { return fNumbering.load(); }
void TCartwallControl::SetNumbering(TCartwallNumbering iValue) { StoreSetting(fNumbering, iValue, ccwNumbering); }
TCartwallOnAirMode TCartwallControl::GetOnAirMode() const { return fOnAirMode.load(); }
quint64 TCartwallControl::GetOnAirModeChangeCount() const { return fOnAirModeChangeCount.load(); }
void TCartwallControl::SetOnAirMode(TCartwallOnAirMode iValue) { SetOnAirModeEx(iValue, false); }

// Changes the mode unless a rule forbids it. iForce only lifts the rule that oamVT may not be
// left; the coLockOnAir and coLockPFL rules hold for a forced change too. A refused change returns
// silently, so a caller that needs to know must read the mode again.
void TCartwallControl::SetOnAirModeEx(TCartwallOnAirMode iValue, bool iForce)
{
    RunInUpdate([&] {
        if (fOnAirMode == oamVT && !iForce)
            return;
        // Also ends the round trip through the logic engine: the value written below can come back
        // through LogicParameterChanged, and then it equals the current mode.
        if (iValue == fOnAirMode)
            return;
        // The count covers the pages in the background as well, so an active item on a page that
        // is not shown also locks the mode.
        if (fOnAirMode == oamOnAir && GetOptions().Contains(coLockOnAir) && GetActiveItemCount() > 0)
            return;
        if (fOnAirMode == oamPFL && GetOptions().Contains(coLockPFL) && GetActiveItemCount() > 0)
            return;
        fOnAirMode = iValue;
        // Goes up only for a real change and travels with the mode message, so a receiver can tell
        // whether switches happened in between.
        ++fOnAirModeChangeCount;
        SetLogicValue(cModeParameter, TParameterValue(TEnum<TCartwallOnAirMode>::ToKey(iValue)));
        MarkChanged(ccwOnAirMode);
    });
}

int TCartwallControl::GetActivePageIndex() const { return LockedRead(fActivePageIndex); }

// Accepts -1 for no active page up to the last page index, and throws for anything else.
void TCartwallControl::SetActivePageIndex(int iValue)
{
    RunInUpdate([&] {
        if (iValue == fActivePageIndex)
            return;
        if (iValue < -1 || iValue >= fPages->GetCount())
            throw EListError(QStringLiteral("Page index out of bounds"));
        fActivePageIndex = iValue;
        MarkChanged(ccwActivePage);
    });
}

TRef<ICartwallPageControl> TCartwallControl::GetActivePage() const
{
    return RunInRead([&] {
        // The range check matters even though the setter validates: while DeletePage removes the
        // last page, the index can briefly point past the end. Callers must expect an empty
        // result.
        return fActivePageIndex >= 0 && fActivePageIndex < fPages->GetCount() ? fPages->GetItem(fActivePageIndex)
                                                                               : TRef<ICartwallPageControl>();
    });
}

int TCartwallControl::GetActiveItemCount() const
{
    return RunInRead([&] {
        int count = 0;
        for (int index = 0; index < fPages->GetCount(); ++index)
            count += fPages->GetItem(index)->GetActiveItemCount();
        return count;
    });
}

// Turns a position counted from 1 into column and row. On a grid 3 wide and 2 high, position 4 is
// column 0, row 1 from left to right, but column 1, row 1 from top to bottom. Positions below 1
// give (-1, -1); there is no upper check, so position 7 from left to right gives row 2, outside
// that grid.
QPoint TCartwallControl::IndexToPosition(int iIndex) const
{
    const int i = iIndex - 1;
    if (i < 0)
        return QPoint(-1, -1);
    switch (GetNumbering()) {
    case cnLeftToRight:
        return QPoint(i % fGridWidth, i / fGridWidth);
    case cnTopToBottom:
        return QPoint(i / fGridHeight, i % fGridHeight);
    default:
        return QPoint(-1, -1);
    }
}

TRef<ICartwallPageControl> TCartwallControl::AddPage(bool iMakeActive)
{
    TRef<ICartwallPageControl> page;
    RunInUpdate([&] {
        page = MakeInstanceObject<TCartwallPageControl>(Instance(), ObjectLock().Get(), this);
        fPages->Add(page.Get());
        // With no active page, the new one becomes active even if the caller did not ask.
        // LoadPageListFromXML depends on this: its first page becomes active and the later ones
        // leave it so.
        if (iMakeActive || fActivePageIndex < 0)
            SetActivePageIndex(fPages->GetCount() - 1);
    });
    return page;
}

// With four pages and page 2 active, deleting page 0 makes the active index 1, and deleting page 2
// keeps index 2, where the following page now stands. Deleting the active last page moves to the
// one before it, and deleting the only page gives -1.
void TCartwallControl::DeletePage(int iIndex)
{
    RunInUpdate([&] {
        if (iIndex < 0 || iIndex >= fPages->GetCount())
            throw EListError(QStringLiteral("Page index out of bounds"));
        const TRef<ICartwallPageControl> active = GetActivePage();
        if (!fPages->Delete(iIndex))
            return;
        const int count = fPages->GetCount();
        int index = fActivePageIndex;
        // A page before the active one moves it down one place: the same page stays active.
        if (iIndex < index)
            --index;
        else if (index >= count)
            index = count - 1;
        if (index != fActivePageIndex) {
            fActivePageIndex = index;
            MarkChanged(ccwActivePage);
        }
        (void)active;
    });
}

void TCartwallControl::MovePage(int iOldIndex, int iNewIndex)
{
    RunInUpdate([&] {
        if (iOldIndex == iNewIndex)
            return;
        const int count = fPages->GetCount();
        if (iOldIndex < 0 || iOldIndex >= count || iNewIndex < 0 || iNewIndex >= count)
            throw EListError(QStringLiteral("Page index out of bounds"));
        // Remembers the page itself rather than its index, then looks up where it ended up. With
        // A, B, C and A active, moving 0 to 2 gives B, C, A and an active index of 2.
        const TRef<ICartwallPageControl> active = GetActivePage();
        fPages->Move(iOldIndex, iNewIndex);
        if (active) {
            const int index = fPages->IndexOf(active.Get());
            if (index != fActivePageIndex) {
                fActivePageIndex = index;
                MarkChanged(ccwActivePage);
            }
        }
    });
}

void TCartwallControl::CloseAllPages()
{
    RunInUpdate([&] {
        fPages->Clear();
        if (fActivePageIndex != -1) {
            fActivePageIndex = -1;
            MarkChanged(ccwActivePage);
        }
    });
}

// Stops the players of all pages, not just those of the active one.
void TCartwallControl::StopAllPlayers()
{
    RunInRead([&] {
        for (int index = 0; index < fPages->GetCount(); ++index)
            fPages->GetItem(index)->StopAll();
    });
}

void TCartwallControl::AddPlaylistItems(IPlaylist* iItems)
{
    RunInUpdate([&] {
        // Makes sure there is an active page to receive the items after CloseAllPages has left
        // none.
        if (fPages->GetCount() == 0)
            AddPage(true);
        if (const TRef<ICartwallPageControl> page = GetActivePage())
            page->AddPlaylistItems(iItems, QPoint(0, 0), false);
    });
}

// ---- presets ----

TRef<ISXMLNode> TCartwallControl::SavePageListAsXML(ISXMLDocument* iDocument)
{
    const TRef<ISXMLNode> element = iDocument->CreateElement(QStringLiteral("CartwallPages"));
    RunInRead([&] {
        for (int index = 0; index < fPages->GetCount(); ++index) {
            const QString filename = fPages->GetItem(index)->GetFilename();
            // A preset holds only file names, so a page that has none is left out along with its
            // items. The active page is not recorded either.
            if (filename.isEmpty())
                continue;
            const TRef<ISXMLNode> child = element->AddChild(QStringLiteral("CartwallPage"), QString());
            child->SetAttribute(QStringLiteral("Filename"), filename);
        }
    });
    return element;
}

void TCartwallControl::SavePageListToFile(const QString& iFilename)
{
    const TRef<ISXMLDocument> document = CreateXMLDoc();
    const TRef<ISXMLNode> element = SavePageListAsXML(document.Get());
    document->SetDocumentElement(element.Get());
    document->SaveToFile(iFilename, true);
}

// Replaces the current pages with those a preset names. The names are gathered before the old
// pages close, and a null node changes nothing.
void TCartwallControl::LoadPageListFromXML(ISXMLNode* iXML)
{
    if (!iXML)
        return;
    QStringList names;
    int named = 0;
    const TRef<ISXMLNodeList> children = iXML->GetChildNodes();
    for (int index = 0; index < children->GetCount(); ++index) {
        const TRef<ISXMLNode> child = children->GetItem(index);
        if (child->GetNodeName() != QLatin1String("CartwallPage"))
            continue;
        // Counting goes on past the limit so that the warning can give the full number; only the
        // first cMaxPresetPages names are kept.
        if (++named <= cMaxPresetPages)
            names.append(child->GetAttribute(QStringLiteral("Filename")));
    }
    if (named > cMaxPresetPages) {
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcWarning, QStringLiteral("A cartwall preset names %1 pages: only the first %2 are opened")
                                    .arg(named)
                                    .arg(cMaxPresetPages));
    }
    CloseAllPages();
    // Each page reads its file before it takes the lock (LoadFromFile), so
    // the players and pages of the cartwall go on while a preset loads.
    for (const QString& name : names) {
        const TRef<ICartwallPageControl> page = AddPage(false);
        // One page file that cannot be loaded must not keep the remaining pages of the preset from
        // opening.
        try {
            page->LoadFromFile(CommandFilePath(Instance(), name));
        } catch (const std::exception&) {
            // The page stays, empty or partly loaded.
        }
    }
}

void TCartwallControl::LoadPageListFromFile(const QString& iFilename)
{
    // Read first: a missing or malformed preset leaves the pages as they are.
    const TRef<ISXMLDocument> document = LoadCartwallXMLFile(iFilename);
    LoadPageListFromXML(document->GetDocumentElement().Get());
}

// ---- the state table ----

void TCartwallControl::GetActivePagePlayerStates(TCartwallPlayerStateInfoArray& oStates)
{
    // An update and not a read, because refreshing the table writes fPlayerStates and may notify
    // observers.
    RunInUpdate([&] {
        UpdatePlayerStates();
        oStates = fPlayerStates;
    });
}

// Builds a fresh table from the active page, reports each difference from the previous table, then
// keeps the new one. A position without an item keeps its default entry, so removing an item or
// switching to an emptier page shows up as a change like any other.
void TCartwallControl::UpdatePlayerStates()
{
    const int count = GetPlayerCount();
    TCartwallPlayerStateInfoArray states(count + 1);
    std::vector<TRef<IAudioCartwallItem>> items(size_t(count + 1));
    const TRef<ICartwallPageControl> page = GetActivePage();
    // Compares the pages and not their indexes, so it also notices when the active page was
    // deleted and another took over its index.
    if (page != fLastActivePage) {
        const TRef<ICartwallPageControl> previous = std::exchange(fLastActivePage, page);
        NotifyObservers(MSG_CARTWALLCONTROL_ACTIVEPAGECHANGE,
                        {QVariant::fromValue(TRef<IInterface>(previous.Get())),
                         QVariant::fromValue(TRef<IInterface>(page.Get()))},
                        nullptr);
    }
    if (page) {
        const TRef<IActiveCartwallItemList> list = page->GetItems();
        // Held for the whole loop so that an index means the same entry for GetItem and
        // GetMetadata.
        const TReadScope<IActiveCartwallItemList> read(*list);
        for (int index = 0; index < list->GetCount(); ++index) {
            const TRef<IAudioCartwallItem> item = Query<IAudioCartwallItem>(list->GetItem(index));
            if (!item)
                continue;
            const int position = item->GetIndex();
            // An item can carry a position outside this grid, for example 5 when the grid has 3
            // players. It has no slot in the tables and is skipped.
            if (position < 1 || position > count)
                continue;
            items[size_t(position)] = item;
            TCartwallPlayerStateInfo& info = states[position];
            if (const TRef<IActiveCartwallItemMetadata> metadata = list->GetMetadata(index))
                if (const TRef<ICartPlayerControl> player = metadata->GetPlayerControl())
                    info.State = player->GetState();
            if (const TRef<IPlaylistItem> playlistItem = item->GetPlaylistItem()) {
                info.Artist = playlistItem->GetArtist();
                info.Title = playlistItem->GetTitle();
            }
            info.Selected = item->GetSelected();
        }
    }
    for (int position = 1; position <= count; ++position) {
        const TCartwallPlayerStateInfo& now = states[position];
        const TCartwallPlayerStateInfo& before = fPlayerStates[position];
        // A new title or artist alone sends no message to observers; it reaches only the logic
        // engine, further down.
        if (now.State != before.State || now.Selected != before.Selected) {
            const TRef<IAudioCartwallItem>& item = items[size_t(position)];
            // Both references are empty when the position has just lost its item, so receivers
            // must cope with a null item.
            const TRef<IPlaylistItem> playlistItem = item ? item->GetPlaylistItem() : TRef<IPlaylistItem>();
            NotifyObservers(MSG_CARTWALLCONTROL_PLAYERSTATECHANGE,
                            {position, int(before.State), int(now.State),
                             QVariant::fromValue(TRef<IInterface>(item.Get())),
                             QVariant::fromValue(TRef<IInterface>(playlistItem.Get())), int(fOnAirMode), now.Selected},
                            nullptr);
        }
        // Only what changed goes to the logic engine: the values start as declared.
        const std::array<QString, 4>& ids = fPlayerParameterIDs[size_t(position)];
        if (now.State != before.State)
            SetLogicValue(ids[0], TParameterValue(TEnum<TPlayerState>::ToKey(now.State)));
        if (now.Selected != before.Selected)
            SetLogicValue(ids[1], TParameterValue(now.Selected));
        if (now.Title != before.Title)
            SetLogicValue(ids[2], TParameterValue(now.Title));
        if (now.Artist != before.Artist)
            SetLogicValue(ids[3], TParameterValue(now.Artist));
    }
    // Must stay after the loop, which compares against the old entries by reference. If something
    // throws before this point, the old table remains and the differences are reported again next
    // time.
    fPlayerStates = states;
}

// ---- update hooks and messages ----

void TCartwallControl::DoBeginUpdate()
{
    TUpdateObject::DoBeginUpdate();
    // NotifyChange reports this value as the old mode.
    fOldOnAirMode = fOnAirMode;
}

void TCartwallControl::CheckModified(bool& ioModified)
{
    TUpdateObject::CheckModified(ioModified);
    // Page and item changes mark nothing on this object, so without this flag an update would not
    // count as modified because of them. It is cleared here so that it counts once.
    if (fItemStatesMayHaveChanged) {
        fItemStatesMayHaveChanged = false;
        ioModified = true;
    }
}

void TCartwallControl::IncrementUpdateState()
{
    TUpdateObject::IncrementUpdateState();
    // The page list is still missing during updates before AfterConstruction has made it. The flag
    // stops a nested call when UpdatePlayerStates itself sets off an update.
    if (IsDeleting() || !fPages || fUpdatingPlayerStates)
        return;
    fUpdatingPlayerStates = true;
    try {
        UpdatePlayerStates();
    } catch (...) {
        // If the flag stayed set after an exception, this method would skip the player states from
        // then on.
        fUpdatingPlayerStates = false;
        throw;
    }
    fUpdatingPlayerStates = false;
}

void TCartwallControl::NotifyChange()
{
    // Sent before the inherited notification, so observers learn the old and new mode ahead of the
    // general change.
    if (Changes() & ccwOnAirMode)
        NotifyObservers(MSG_CARTWALLCONTROL_ONAIRMODECHANGE,
                        {int(fOldOnAirMode), int(fOnAirMode), QVariant::fromValue(fOnAirModeChangeCount.load())},
                        nullptr);
    TUpdateObject::NotifyChange();
}

void TCartwallControl::LogicParameterChanged(const TSetLogicParameterInfo& iInfo)
{
    TUpdateObject::LogicParameterChanged(iInfo);
    if (iInfo.ID != cModeParameter)
        return;
    // Text that is no mode key is ignored. The change goes through SetOnAirMode without force, so
    // the logic engine can neither leave oamVT nor get past the lock options.
    TCartwallOnAirMode mode = fOnAirMode;
    if (TEnum<TCartwallOnAirMode>::TryFromKey(iInfo.Value.ToString(), mode))
        SetOnAirMode(mode);
}

void TCartwallControl::DoProcessMessage(const TMessageRec& iMessage)
{
    TUpdateObject::DoProcessMessage(iMessage);
    switch (iMessage.MessageType) {
    case MSG_CARTWALLPAGELIST_CHANGE:
        NotifyObservers(MSG_CARTWALLCONTROL_PAGELISTCHANGE, TVariantArray{}, nullptr);
        // Only notes that the table may be out of date; CheckModified picks this up in an update,
        // so several messages can share one rebuild.
        fItemStatesMayHaveChanged = true;
        break;
    case MSG_CARTWALLPAGELIST_PAGECHANGE:
        if (const TRef<IObjectsChangeMessagePayload> payload = Query<IObjectsChangeMessagePayload>(iMessage.ExtData))
            for (const TObjectChanges& change : payload->GetChanges())
                NotifyObservers(MSG_CARTWALLCONTROL_PAGECHANGE, {QVariant::fromValue(qint64(change.ObjectID))},
                                nullptr);
        // Set even if the payload was of another kind, since the items may have changed all the
        // same.
        fItemStatesMayHaveChanged = true;
        break;
    case MSG_EXECUTE:
        // The first data entry is the command text; a message without data is ignored.
        if (!iMessage.Data.isEmpty())
            ExecuteCartwallCommand(*this, iMessage.Data[0].toString());
        break;
    default:
        break;
    }
}
