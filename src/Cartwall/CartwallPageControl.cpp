/*
 * Runs one cartwall page: it keeps a player beside each audio item, numbers the items, follows a
 * start sequence, fires triggers, and reads and writes page files. The list makes an item's player
 * together with its metadata and reports it to the page, which then observes the player's
 * messages. Those messages mark changes or fire triggers, while the current item, the sequence and
 * the numbers are worked out again in IncrementUpdateState. Page, list and players share one lock,
 * so a new lock has to reach all of them. On destruction the list is cut off from the page before
 * it is cleared.
 */
#include "Cartwall/CartwallPageControl.h"

#include "Actions/ActionListIntf.h"
#include "Cartwall/CartPlayerControl.h"
#include "Cartwall/CartwallControlIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/XMLDocumentType.h"
#include "Foundation/TextTools.h"
#include "logging/SystemLogIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/SourceControlIntf.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QSize>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// A fading player still counts as busy. Deleting, closing, the column interlock and the choice of
// the current item all rest on this test. An item without a player passes nullptr here and counts
// as idle.
bool PlayingOrFading(const ICartPlayerControl* iPlayer)
{
    if (!iPlayer)
        return false;
    const TPlayerState state = iPlayer->GetState();
    return state == psPlaying || state == psFading;
}

} // namespace

TRef<ISXMLDocument> LoadCartwallXMLFile(const QString& iFilename)
{
    // Regular files only, size bounded: ReadFileBytes refuses FIFOs and devices.
    const QByteArray bytes = ReadFileBytes(iFilename);
    // Tested on the raw bytes before the parser sees them, so a file that declares a document type
    // or entity is refused before anything in it could be expanded.
    if (DeclaresDocumentType(bytes))
        throw EMessage(QStringLiteral("A document type or entity is not allowed in %1").arg(iFilename));
    const TRef<ISXMLDocument> document = CreateXMLDoc();
    document->SetXMLUTF8(bytes);
    return document;
}

// ---- TActiveCartwallItemMetadata ----

KV_DEFINE_CLASS(TActiveCartwallItemMetadata, [](TClassInfoBuilder<TActiveCartwallItemMetadata>& b) {
    b.Implements<IActiveCartwallItemMetadata>();
})

TActiveCartwallItemMetadata::TActiveCartwallItemMetadata(IInstanceData* iInstance, TSerializableList* iOwner,
                                                         TRef<ICartPlayerControl> iPlayerControl)
    : TSerializableListMetadata(iInstance, iOwner), fPlayerControl(std::move(iPlayerControl))
{
}

// ---- TActiveCartwallItemList ----

KV_DEFINE_CLASS(TActiveCartwallItemList, [](TClassInfoBuilder<TActiveCartwallItemList>& b) {
    b.Implements<IActiveCartwallItemList>();
})

TActiveCartwallItemList::TActiveCartwallItemList(IInstanceData* iInstance, TCartwallPageControl* iPageControl)
    : TCartwallItemList(iInstance, false), fPageControl(iPageControl)
{
}

// The metadata is where an item's player is kept, so this is the way from a list index to the
// player for callers that hold only the interface.
TRef<IActiveCartwallItemMetadata> TActiveCartwallItemList::GetMetadata(int iIndex) const
{
    return RunInRead([&] { return Query<IActiveCartwallItemMetadata>(MetadataAt(iIndex)); });
}

// Cuts the way back to the page, first in the players and then in the list. From then on ItemAdded
// and ItemRemoved no longer call the page, and CanDelete no longer refuses an item because it is
// playing.
void TActiveCartwallItemList::PageGone()
{
    const TReadScope<TActiveCartwallItemList> read(*this);
    for (int index = 0; index < ItemCount(); ++index)
        if (const TRef<TCartPlayerControl> player = Query<TCartPlayerControl>(PlayerAt(index)))
            player->PageGone();
    fPageControl = nullptr;
}

// Moves the list and its players to the new lock together. A player left on the old lock would no
// longer be kept apart from threads working on the page. Items are not touched, since they have
// locks of their own.
void TActiveCartwallItemList::FollowLock(TRef<IMutex> iMutex)
{
    SetSharedLock(iMutex);
    for (int index = 0; index < ItemCount(); ++index)
        if (ICartPlayerControl* player = PlayerAt(index))
            player->SetSharedLock(iMutex);
}

// Gives nullptr for an item that has no player. The result is a bare pointer, kept alive by the
// item's metadata alone, so use it under the lock or put it into a TRef before leaving, as
// GetPlayerControl does.
ICartPlayerControl* TActiveCartwallItemList::PlayerAt(int iIndex) const
{
    const TRef<IActiveCartwallItemMetadata> metadata = Query<IActiveCartwallItemMetadata>(MetadataAt(iIndex));
    // The metadata holds the player.
    return metadata ? metadata->GetPlayerControl().Get() : nullptr;
}

// Posts to each player's message handle instead of calling the player, so the players handle the
// message later and not inside this read scope.
void TActiveCartwallItemList::PostToPlayers(const TMessageRec& iMessage)
{
    const TReadScope<TActiveCartwallItemList> read(*this);
    IMessageDispatcher* bus = Instance()->GetMessageDispatcher();
    for (int index = 0; index < ItemCount(); ++index)
        if (ICartPlayerControl* player = PlayerAt(index))
            bus->PostMessage(player->GetMessageHandle(), iMessage);
}

// Makes sure that IDs are unique within the page, because sequence entries and triggers find their
// items by ID. An item that comes without an ID, or with one another item already has, gets a new
// GUID. If "A" is on the page and a copy of it is inserted, the copy is renamed and the first "A"
// keeps its references.
void TActiveCartwallItemList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TCartwallItemList::CheckInsert(iItem, iMetadata, iIndex);
    const TRef<ICartwallItem> item = QueryForced<ICartwallItem>(iItem);
    const QString id = item->GetID();
    bool taken = id.isEmpty();
    // The item itself is left out of the comparison by pointer; otherwise it would clash with its
    // own ID if it were already in the list.
    for (int index = 0; !taken && index < ItemCount(); ++index)
        taken = CartwallItemAt(index) != item.Get() && CartwallItemAt(index)->GetID() == id;
    if (taken)
        item->SetID(CreateGUIDString());
}

bool TActiveCartwallItemList::CanDelete(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    if (!TCartwallItemList::CanDelete(iItem, iMetadata, iIndex))
        return false;
    // With the page gone nobody is left to protect a running player for, and the list has to be
    // able to empty itself.
    if (!fPageControl)
        return true;
    const TRef<IActiveCartwallItemMetadata> metadata = Query<IActiveCartwallItemMetadata>(iMetadata);
    return !metadata || !PlayingOrFading(metadata->GetPlayerControl().Get());
}

// Only audio items get a player; other items get metadata with an empty player, which is why users
// of PlayerAt test for nullptr. The player takes the list's lock from the start.
TRef<IInterface> TActiveCartwallItemList::CreateMetadata(IInterface* iItem)
{
    TRef<ICartPlayerControl> player;
    if (const TRef<IAudioCartwallItem> audio = Query<IAudioCartwallItem>(iItem))
        player = MakeInstanceObject<TCartPlayerControl>(Instance(), audio, ObjectLock().Get(), fPageControl);
    return MakeInstanceObject<TActiveCartwallItemMetadata>(Instance(), this, player);
}

// Tells the page about the new player so that it can observe it. The player may be empty here;
// ItemsChanged then only marks the items as changed.
void TActiveCartwallItemList::ItemAdded(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TCartwallItemList::ItemAdded(iItem, iMetadata, iIndex);
    if (const TRef<IActiveCartwallItemMetadata> metadata = Query<IActiveCartwallItemMetadata>(iMetadata);
        metadata && fPageControl)
        fPageControl->ItemsChanged(metadata->GetPlayerControl().Get(), nullptr);
}

// The counterpart of ItemAdded: the page stops observing the player that leaves. The metadata is
// still passed in at this point, so the player can be reached although its item is out of the
// list.
void TActiveCartwallItemList::ItemRemoved(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TCartwallItemList::ItemRemoved(iItem, iMetadata, iIndex);
    if (const TRef<IActiveCartwallItemMetadata> metadata = Query<IActiveCartwallItemMetadata>(iMetadata);
        metadata && fPageControl)
        fPageControl->ItemsChanged(nullptr, metadata->GetPlayerControl().Get());
}

// ---- TCartwallPageControl ----

KV_DEFINE_CLASS(TCartwallPageControl, [](TClassInfoBuilder<TCartwallPageControl>& b) {
    b.Implements<ICartwallPageControl>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("CartwallPage")));
    b.Attribute(PersistencyUseClassNameAttribute(false));
    b.Attribute(MessageQueueTypeAttribute(mqtAudio));
    b.Attribute(ChangeMessageAttribute(MSG_CARTWALLPAGE_CHANGE));
    // Caption, items and sequence make up the stored form, and so also what StoredFormHash
    // compares. File name and modified flag are not registered here, so changing them alone does
    // not make the page modified.
    b.Field("fCaption", &TCartwallPageControl::fCaption,
            PersistentStringAttribute(QStringLiteral("Caption"), QString()));
    b.Field("fItems", &TCartwallPageControl::fItems,
            PersistentSerializableAttribute(QStringLiteral("CartwallItems"), 0, cAllChanges, true));
    b.Field("fSequence", &TCartwallPageControl::fSequence,
            PersistentStringsAttribute(QStringLiteral("Sequence"), QStringLiteral("Item")));
})

TCartwallPageControl::TCartwallPageControl(IInstanceData* iInstance) : TSerializableObject(iInstance)
{
    // A page cannot work without the lock and controller given to the other constructor, so
    // creating one through the class registration fails at once.
    throw EMessage(QStringLiteral("Default constructor cannot be used"));
}

TCartwallPageControl::TCartwallPageControl(IInstanceData* iInstance, TRef<IMutex> iMutex,
                                           ICartwallControl* iCartwallControl)
    : TSerializableObject(iInstance), fSequence(MakeRef<TStringsAdapter>()), fCartwallControl(iCartwallControl)
{
    // The lock is exchanged before the list is made, because the list takes over whatever
    // ObjectLock() holds below and passes it on to its players.
    if (iMutex)
        ObjectLock().Replace(iMutex);
    const TRef<TActiveCartwallItemList> list = MakeInstanceObject<TActiveCartwallItemList>(iInstance, this);
    list->SetSharedLock(ObjectLock().Get());
    // fList and fItems are the same object: fItems is the reference that is stored and handed out,
    // fList gives access to the class's own methods such as PlayerAt and FollowLock.
    fList = list.Get();
    fItems = list;
}

TCartwallPageControl::~TCartwallPageControl() = default;

void TCartwallPageControl::AfterConstruction()
{
    TSerializableObject::AfterConstruction();
    // The list's messages report added, removed and edited items; the controller's report changes
    // of options or grid and the on-air mode. Players are added to the observed objects one by one
    // in ItemsChanged.
    MessageQueue()->BeginObserve(fItems.Get());
    if (ICartwallControl* cartwall = fCartwallControl)
        MessageQueue()->BeginObserve(cartwall);
    // Gives a new page its baseline. Without it the first update would compare against an empty
    // hash and mark an untouched page as modified.
    RunInRead([&] { RecordHash(); });
}

void TCartwallPageControl::BeforeDestroy()
{
    // Marked first, so that ItemsChanged and IncrementUpdateState do no more work for a page on
    // its way out.
    MarkDeleting();
    if (fList) {
        // Players and list may outlive the page (references elsewhere, messages in flight).
        fList->PageGone();
        // Needs PageGone before it: while the list still knows its page, CanDelete holds back
        // items that play or fade.
        fList->Clear();
    }
    TSerializableObject::BeforeDestroy();
}

void TCartwallPageControl::CartwallControlGone()
{
    // No lock: the caller holds the cartwall's, which the page shares until it leaves the list.
    fCartwallControl = nullptr;
}

void TCartwallPageControl::SetMutex(TRef<IMutex> iMutex)
{
    // The base class takes the lock first; FollowLock then passes on what ObjectLock() holds after
    // that. fList is tested because a lock may be set before the list exists.
    TSerializableObject::SetMutex(iMutex);
    if (fList)
        fList->FollowLock(ObjectLock().Get());
}

// Remembers the present stored form as the unmodified one. It has to run whenever the page starts
// to count as unmodified, or the next update would compare with an older state.
void TCartwallPageControl::RecordHash() { fHashBeforeModified = StoredFormHash(); }

QString TCartwallPageControl::StoredFormHash() const
{
    // A cart's load writes the measured length of its file into the item
    // ("Duration"): what a load learns is no edit, so a page just opened is
    // not marked modified when its carts load. Saving still writes it.
    QJsonValue stored = QJsonDocument::fromJson(Save(0)->AsJSon(false, true).toUtf8()).object();
    // Walks through objects and arrays at any depth and removes each "Duration" key:
    // {"Duration":5,"Items":[{"Duration":3,"X":1}]} becomes {"Items":[{"X":1}]}. Qt hands out
    // children as copies, so each one is changed and then written back into its parent.
    const std::function<void(QJsonValue&)> dropDurations = [&](QJsonValue& ioValue) {
        if (ioValue.isObject()) {
            QJsonObject object = ioValue.toObject();
            object.remove(QStringLiteral("Duration"));
            for (auto it = object.begin(); it != object.end(); ++it) {
                QJsonValue child = it.value();
                dropDurations(child);
                it.value() = child;
            }
            ioValue = object;
        } else if (ioValue.isArray()) {
            QJsonArray array = ioValue.toArray();
            for (qsizetype index = 0; index < array.size(); ++index) {
                QJsonValue child = array[index];
                dropDurations(child);
                array[index] = child;
            }
            ioValue = array;
        }
    };
    dropDurations(stored);
    // QJsonObject keeps its keys sorted and the compact form has no layout, so equal content gives
    // an equal hash whatever the order in which fields were saved.
    return MD5HexUTF8(QString::fromUtf8(QJsonDocument(stored.toObject()).toJson(QJsonDocument::Compact)));
}

QString TCartwallPageControl::GetCaption() const { return LockedRead(fCaption); }
void TCartwallPageControl::SetCaption(const QString& iValue) { LockedWrite(fCaption, iValue); }
QString TCartwallPageControl::GetFilename() const { return LockedRead(fFilename); }
void TCartwallPageControl::SetFilename(const QString& iValue) { LockedWrite(fFilename, iValue); }
bool TCartwallPageControl::GetModified() const { return LockedRead(fModified); }

void TCartwallPageControl::SetModified(bool iValue)
{
    // Setting false records the hash again even if the flag was already false. That is how a save
    // or load makes the present content the new baseline; setting true leaves the baseline alone.
    RunInUpdate([&] {
        if (fModified != iValue) {
            fModified = iValue;
            MarkChanged(cAllChanges);
        }
        if (!fModified)
            RecordHash();
    });
}

// Hands out the live list, so changes made through it reach the page at once, unlike the copy from
// GetSequence.
TRef<IActiveCartwallItemList> TCartwallPageControl::GetItems() const { return fItems; }

TRef<IStrings> TCartwallPageControl::GetSequence() const
{
    // A copy, so a caller can walk through it without the lock. Editing it has no effect on the
    // page until it goes back through SetSequence.
    return RunInRead([&] { return fSequence->Clone(); });
}

void TCartwallPageControl::SetSequence(const IStrings* iValue)
{
    // The caller's list is copied before the update begins, so it is not read while the page's
    // lock is held. A null list empties the sequence.
    const TRef<IStrings> copy = iValue ? iValue->Clone() : TRef<IStrings>(MakeRef<TStringsAdapter>());
    RunInUpdate([&] {
        fSequence->Assign(copy.Get());
        MarkChanged(cAllChanges);
    });
}

// Expects the caller to hold the lock. An empty item and an item that is not on this page both
// give nullptr, so callers can pass the result of a failed search straight in.
ICartPlayerControl* TCartwallPageControl::PlayerOf(const ICartwallItem* iItem) const
{
    if (!iItem)
        return nullptr;
    const int index = fList->IndexOf(const_cast<ICartwallItem*>(iItem));
    return index < 0 ? nullptr : fList->PlayerAt(index);
}

TRef<ICartPlayerControl> TCartwallPageControl::GetPlayerControl(int iIndex) const
{
    return RunInRead([&] {
        (void)fList->GetListItem(iIndex);
        return TRef<ICartPlayerControl>(fList->PlayerAt(iIndex));
    });
}

TRef<ICartPlayerControl> TCartwallPageControl::GetPlayerControlOfItem(ICartwallItem* iItem) const
{
    return RunInRead([&] { return TRef<ICartPlayerControl>(PlayerOf(iItem)); });
}

TRef<ICartwallItem> TCartwallPageControl::GetCurrentItem() const { return LockedRead(fCurrentItem); }

void TCartwallPageControl::GetCurrentItemEx(TRef<ICartwallItem>& oItem, qint64& oStartTickCount) const
{
    // Item and start time are read together so that they belong to each other. The time means
    // something only while there is an item: UpdateCurrentItem leaves the old number standing when
    // nothing plays.
    RunInRead([&] {
        oItem = fCurrentItem;
        oStartTickCount = fCurrentItemStartTickCount;
    });
}

TRef<ICartwallItem> TCartwallPageControl::GetCurrentInSequence() const { return LockedRead(fCurrentInSequence); }
TRef<ICartwallItem> TCartwallPageControl::GetNextInSequence() const { return LockedRead(fNextInSequence); }

int TCartwallPageControl::GetActiveItemCount() const
{
    return RunInRead([&] {
        int count = 0;
        // Only players in state psPlaying count, not fading ones, unlike the test used for closing
        // an item.
        for (int index = 0; index < fList->GetCount(); ++index)
            if (const ICartPlayerControl* player = fList->PlayerAt(index))
                count += player->GetState() == psPlaying ? 1 : 0;
        return count;
    });
}

bool TCartwallPageControl::CanCloseItem(ICartwallItem* iItem) const
{
    // An item without a player, or one that is not on this page, may be closed.
    return RunInRead([&] { return !PlayingOrFading(PlayerOf(iItem)); });
}

void TCartwallPageControl::StopAll()
{
    RunInUpdate([&] {
        for (int index = 0; index < fList->GetCount(); ++index)
            if (ICartPlayerControl* player = fList->PlayerAt(index))
                player->StopOrFadeOut();
    });
}

void TCartwallPageControl::FadeOutAll()
{
    RunInUpdate([&] {
        for (int index = 0; index < fList->GetCount(); ++index)
            if (ICartPlayerControl* player = fList->PlayerAt(index))
                player->FadeOut();
    });
}

void TCartwallPageControl::StartNext()
{
    // Clicks the running sequence item and then the one after it. With A playing and B stopped in
    // the sequence A, B, both get a click; with nothing running only the first stopped entry gets
    // one.
    RunInUpdate([&] {
        // The states may have changed since the last update step.
        UpdateSequence();
        // Both items are held before the first click, so the second click goes to the item chosen
        // at the start even if the first one changes the sequence fields.
        const TRef<ICartwallItem> current = fCurrentInSequence;
        const TRef<ICartwallItem> next = fNextInSequence;
        if (ICartPlayerControl* player = PlayerOf(current.Get()))
            player->Click();
        if (ICartPlayerControl* player = PlayerOf(next.Get()))
            player->Click();
    });
}

void TCartwallPageControl::UnselectItem(ICartwallItem* iItem)
{
    if (iItem)
        iItem->SetSelected(false);
}

void TCartwallPageControl::SelectItem(ICartwallItem* iItem)
{
    if (!iItem)
        return;
    // Selects the item, and with the column interlock on first takes the selection away from the
    // others in its grid column. An item that is already selected is left as it is, and so is its
    // column.
    RunInUpdate([&] {
        if (iItem->GetSelected())
            return;
        if (ICartwallControl* cartwall = fCartwallControl) {
            const TCartwallOptions options = cartwall->GetOptions();
            const TCartwallNumbering numbering = cartwall->GetNumbering();
            // The interlock works for the two numberings in which a number stands for a fixed
            // cell. In the occupied numberings a number only tells an item's rank, so it could not
            // be turned back into a column.
            if (options.Contains(coSelectionInterlockColumn)
                && (numbering == cnLeftToRight || numbering == cnTopToBottom)) {
                const int column = cartwall->IndexToPosition(iItem->GetIndex()).x();
                QList<ICartwallItem*> sameColumn;
                for (int index = 0; index < fList->GetCount(); ++index) {
                    ICartwallItem* item = fList->GetItem(index).Get();
                    // Items with number 0 have no cell of their own in the numbering and stay out
                    // of the interlock.
                    if (item->GetIndex() > 0 && cartwall->IndexToPosition(item->GetIndex()).x() == column)
                        sameColumn.append(item);
                }
                // With this option one playing or fading cart holds the whole column: the
                // selection is refused and the existing selection stays. All players are therefore
                // tested before anything is unselected.
                if (options.Contains(coSelectionInterlockColumnPlaying)) {
                    if (PlayingOrFading(PlayerOf(iItem)))
                        return;
                    for (ICartwallItem* item : sameColumn)
                        if (PlayingOrFading(PlayerOf(item)))
                            return;
                }
                // Clears the column before the new item is selected below, so at most one item of
                // the column ends up selected.
                for (ICartwallItem* item : sameColumn)
                    item->SetSelected(false);
            }
        }
        iItem->SetSelected(true);
    });
}

// ---- positions ----

QSize TCartwallPageControl::GridSize() const
{
    // Without a controller the page acts as a grid of one cell, and Numbering falls back to left
    // to right. Both getters work on this basis once CartwallControlGone has run.
    const ICartwallControl* cartwall = fCartwallControl;
    return cartwall ? QSize(cartwall->GetGridWidth(), cartwall->GetGridHeight()) : QSize(1, 1);
}

TCartwallNumbering TCartwallPageControl::Numbering() const
{
    const ICartwallControl* cartwall = fCartwallControl;
    return cartwall ? cartwall->GetNumbering() : cnLeftToRight;
}

TRef<ICartwallItem> TCartwallPageControl::GetItemAtPos(const QPoint& iCell) const
{
    // Goes by the whole rectangle, so each cell covered by a wide item finds that item. If
    // rectangles overlap, the first one in list order wins.
    return RunInRead([&] {
        for (int index = 0; index < fList->GetCount(); ++index) {
            const TRef<ICartwallItem> item = fList->GetItem(index);
            if (item->GetRect().Contains(iCell))
                return item;
        }
        return TRef<ICartwallItem>();
    });
}

bool TCartwallPageControl::CellFree(const QPoint& iCell) const { return !GetItemAtPos(iCell); }

bool TCartwallPageControl::GetFirstFreeSpot(const QPoint& iFrom, QPoint& oCell) const
{
    // Walks the grid in numbering order from iFrom on and does not start again at the beginning.
    // In a grid 4 wide and 3 high, walked by rows from (2,1), the order is (2,1), (3,1), (0,2) and
    // so on to (3,2). If nothing is free, the result is false and oCell is left alone.
    return RunInRead([&] {
        const QSize grid = GridSize();
        const TCartwallNumbering numbering = Numbering();
        // The outer loop runs over columns for the top-to-bottom numberings and over rows for all
        // others, cnNone included. This makes new items fill the page in the direction in which it
        // is numbered.
        const bool byColumn = numbering == cnTopToBottom || numbering == cnTopToBottomOccupied;
        const int outerCount = byColumn ? grid.width() : grid.height();
        const int innerCount = byColumn ? grid.height() : grid.width();
        const int fromOuter = byColumn ? iFrom.x() : iFrom.y();
        const int fromInner = byColumn ? iFrom.y() : iFrom.x();
        for (int outer = 0; outer < outerCount; ++outer) {
            for (int inner = 0; inner < innerCount; ++inner) {
                // Cells before iFrom in walking order are skipped.
                if (outer < fromOuter || (outer == fromOuter && inner < fromInner))
                    continue;
                const QPoint cell = byColumn ? QPoint(outer, inner) : QPoint(inner, outer);
                if (CellFree(cell)) {
                    oCell = cell;
                    return true;
                }
            }
        }
        return false;
    });
}

bool TCartwallPageControl::PositionItem(ICartwallItem* iItem, const TCartwallRect& iRect)
{
    bool result = false;
    RunInUpdate([&] {
        // Refuses an item from elsewhere and a rectangle turned inside out. A single cell, with
        // Right equal to Left, is allowed because the edges given here are inclusive.
        if (!iItem || fList->IndexOf(iItem) < 0 || iRect.Right < iRect.Left || iRect.Bottom < iRect.Top)
            return;
        // Turns the inclusive edges into the exclusive ones that items use: Left 1 and Right 2
        // become 1 and 3, a width of 2. Neighbours that only touch do not overlap in this form.
        const TCartwallRect target{iRect.Left, iRect.Top, iRect.Right + 1, iRect.Bottom + 1};
        for (int index = 0; index < fList->GetCount(); ++index) {
            const TRef<ICartwallItem> other = fList->GetItem(index);
            // The item's own old place is no obstacle, so it can be moved by one cell or enlarged
            // over itself. Nothing has been changed yet when the method leaves here.
            if (other.Get() != iItem && other->GetRect().Intersects(target))
                return;
        }
        // Groups the four setters into one update of the item, so observers are not told of a
        // half-moved rectangle.
        const TUpdateScope<ICartwallItem> update(*iItem);
        iItem->SetLeft(target.Left);
        iItem->SetTop(target.Top);
        iItem->SetWidth(target.Right - target.Left);
        iItem->SetHeight(target.Bottom - target.Top);
        result = true;
    });
    return result;
}

bool TCartwallPageControl::AddPlaylistItems(IPlaylist* iItems, const QPoint& iCell, bool iAllowReplaceForFirst)
{
    if (!iItems)
        return false;
    int added = 0;
    bool ranOut = false;
    // Places the items one after another. Each search begins at iCell and sees the items added
    // before it, so the next one lands in the next free cell.
    RunInUpdate([&] {
        const QSize grid = GridSize();
        const ICartwallControl* cartwall = fCartwallControl;
        const int defaultWidth = cartwall ? std::max(1, cartwall->GetDefaultWidth()) : 1;
        const int defaultHeight = cartwall ? std::max(1, cartwall->GetDefaultHeight()) : 1;
        const int count = iItems->GetCount();
        for (int position = 0; position < count; ++position) {
            if (position == 0 && iAllowReplaceForFirst) {
                const TRef<ICartwallItem> present = GetItemAtPos(iCell);
                // Only the first new item may push out an old one, and only if that one is neither
                // playing nor fading. Otherwise the old item stays and the first new one goes to
                // the next free spot.
                if (present && CanCloseItem(present.Get()))
                    fList->Remove(present.Get());
            }
            QPoint cell;
            if (!GetFirstFreeSpot(iCell, cell)) {
                // Leaves the whole update, not just this round: with no free cell left, later
                // items would find none either. Items placed so far stay on the page.
                ranOut = true;
                return;
            }
            // Looks for the largest size that fits at the cell, giving up height before width. A
            // default of 2 x 2 is tried as 2 x 2, 2 x 1, 1 x 2 and 1 x 1, each width by height.
            std::optional<TCartwallRect> chosen;
            for (int width = defaultWidth; width >= 1 && !chosen; --width) {
                for (int height = defaultHeight; height >= 1 && !chosen; --height) {
                    const TCartwallRect rect{cell.x(), cell.y(), cell.x() + width, cell.y() + height};
                    // Inside the grid's edges.
                    if (rect.Right > grid.width() || rect.Bottom > grid.height())
                        continue;
                    bool free = true;
                    for (int index = 0; free && index < fList->GetCount(); ++index)
                        free = !fList->GetItem(index)->GetRect().Intersects(rect);
                    if (free)
                        chosen = rect;
                }
            }
            if (!chosen)
                continue;
            const TRef<IPlaylistItem> source = iItems->GetItem(position);
            // The page's own copy: the caller's list keeps its items.
            const TRef<IPlaylistItem> playlistItem = QueryForced<IPlaylistItem>(source->Clone());
            const TRef<TAudioCartwallItem> item = MakeInstanceObject<TAudioCartwallItem>(Instance(), playlistItem);
            // The rectangle is set before the item joins the list, so the page does not see it at
            // its default place first.
            item->SetRect(*chosen);
            fList->Add(item.Get());
            ++added;
        }
    });
    // True means that something was added and the space lasted. With 5 items and 3 free cells,
    // three are added and the result is still false.
    return added > 0 && !ranOut;
}

// ---- messages and the update step ----

void TCartwallPageControl::ItemsChanged(ICartPlayerControl* iAddedPlayer, ICartPlayerControl* iRemovedPlayer)
{
    // Observing follows the list: a player is observed from the moment its item is added until it
    // is removed. That is how its state changes and triggers reach DoProcessMessage.
    if (MessageQueue()) {
        if (iAddedPlayer)
            MessageQueue()->BeginObserve(iAddedPlayer);
        if (iRemovedPlayer)
            MessageQueue()->EndObserve(iRemovedPlayer);
    }
    // Numbers are current when the change that added or removed the item ends.
    if (!IsDeleting())
        InvalidateEx(ccpgItems);
}

void TCartwallPageControl::DoProcessMessage(const TMessageRec& iMessage)
{
    TSerializableObject::DoProcessMessage(iMessage);
    // Most messages only set change bits, and the work follows in the update step. Triggers are
    // the exception: they act at once, because they stand for a moment in a player's run and not
    // for a state that can be read later.
    switch (iMessage.MessageType) {
    case MSG_CARTWALLITEMS_CHANGE:
        MarkChanged(ccpgItems);
        break;
    case MSG_CARTWALLITEMS_ITEMCHANGE:
        MarkChanged(ccpgItemChange);
        break;
    case MSG_CARTPLAYERCONTROL_CHANGE:
        MarkChanged(ccpgPlayers);
        break;
    case MSG_CARTPLAYERCONTROL_TRIGGERS: {
        // The message carries the item first and the condition second. The number is checked
        // against the first and last condition before the cast, so this test has to follow the
        // enumeration if conditions are added at either end.
        const TRef<ICartwallItem> item = Query<ICartwallItem>(iMessage.Data.value(0).value<TRef<IInterface>>());
        const int condition = iMessage.Data.value(1).toInt();
        if (item && condition >= tcOnStart && condition <= tcOnStartNext)
            FireTriggers(item.Get(), static_cast<TCartwallTriggerCondition>(condition));
        break;
    }
    case MSG_CARTWALLCONTROL_CHANGE:
        // Only a flag is set, since a change of the controller is no change of the page's own
        // data. CheckModified turns it into a reason for the next update step.
        fCartwallControlChanged = true;
        break;
    case MSG_CARTWALLCONTROL_ONAIRMODECHANGE:
        // The players follow the mode; they do not observe the controller themselves.
        if (fList)
            fList->PostToPlayers(iMessage);
        break;
    default:
        break;
    }
}

void TCartwallPageControl::CheckModified(bool& ioModified)
{
    TSerializableObject::CheckModified(ioModified);
    // Makes a new grid size or numbering reach the items although no change bit of the page is
    // set. The flag is cleared here so that one message counts once.
    if (fCartwallControlChanged) {
        fCartwallControlChanged = false;
        ioModified = true;
    }
}

void TCartwallPageControl::IncrementUpdateState()
{
    // The page's derived state is brought up to date here, in one place, after whatever changes
    // the update contained. During destruction this is skipped.
    TSerializableObject::IncrementUpdateState();
    if (IsDeleting() || !fList)
        return;
    // These three come before the modified test, so the hash is taken from items that already have
    // their new numbers.
    UpdateCurrentItem();
    UpdateSequence();
    UpdateNumbering();
    // Player states alone do not change what is stored.
    if (!fModified && (Changes() & ~ccpgPlayers) != 0 && StoredFormHash() != fHashBeforeModified) {
        // The flag is only raised here. Undoing an edit by hand does not lower it again; that
        // takes SetModified(false) or a load.
        fModified = true;
        MarkChanged(cAllChanges);
    }
}

void TCartwallPageControl::AfterLoad()
{
    TSerializableObject::AfterLoad();
    // Numbers are assigned before the hash is recorded. In the other order, numbers worked out
    // after loading could look like an edit by the user.
    fModified = false;
    UpdateNumbering();
    RecordHash();
}

void TCartwallPageControl::UpdateCurrentItem()
{
    // Picks the item started last among those playing or fading. With starts at ticks 1000 and
    // 4000, the second is current; when it ends, the first becomes current again. On equal ticks
    // the earlier item in the list stays.
    TRef<ICartwallItem> best;
    qint64 bestTicks = 0;
    for (int index = 0; index < fList->GetCount(); ++index) {
        const ICartPlayerControl* player = fList->PlayerAt(index);
        if (!PlayingOrFading(player))
            continue;
        const TRef<ISourceControl> control = player->GetCurrentSourceControl();
        // A busy player without a source control counts with 0. It can still become the current
        // item if no other player offers a later start.
        const qint64 ticks = control ? control->GetStartTickCount() : 0;
        if (!best || ticks > bestTicks) {
            best = fList->GetItem(index);
            bestTicks = ticks;
        }
    }
    fCurrentItem = best;
    if (best)
        fCurrentItemStartTickCount = bestTicks;
}

void TCartwallPageControl::UpdateSequence()
{
    // Entries whose ID is no longer on the page are left out here but stay in fSequence, so they
    // take part again if an item with that ID comes back.
    QList<TRef<ICartwallItem>> entries;
    for (int index = 0; index < fSequence->GetCount(); ++index)
        if (const TRef<ICartwallItem> item = fList->FindByUniqueID(fSequence->GetItem(index)))
            entries.append(item);
    int current = -1;
    // The loop runs on to the end on purpose: if several entries play, the last one in the
    // sequence is the current one. Fading entries do not count.
    for (int index = 0; index < entries.size(); ++index) {
        const ICartPlayerControl* player = PlayerOf(entries[index].Get());
        if (player && player->GetState() == psPlaying)
            current = index;
    }
    fCurrentInSequence = current >= 0 ? entries[current] : TRef<ICartwallItem>();
    // The next item is the first stopped one behind the current. With A playing, B fading and C
    // stopped, it is C. With nothing playing, current is -1 and the search starts at the first
    // entry.
    fNextInSequence = nullptr;
    // No wrap-around.
    for (int index = current + 1; index < entries.size(); ++index) {
        const ICartPlayerControl* player = PlayerOf(entries[index].Get());
        if (player && player->GetState() == psStopped) {
            fNextInSequence = entries[index];
            break;
        }
    }
}

void TCartwallPageControl::UpdateNumbering()
{
    const QSize grid = GridSize();
    const TCartwallNumbering numbering = Numbering();
    const int count = fList->GetCount();
    // Works on its own list of references, which the sorting below can then reorder without
    // touching the stored order of the page.
    QList<TRef<ICartwallItem>> items;
    items.reserve(count);
    for (int index = 0; index < count; ++index)
        items.append(fList->GetItem(index));
    switch (numbering) {
    case cnNone:
        // Number 0 stands for "no number"; the selection interlock leaves such items out as well.
        for (const TRef<ICartwallItem>& item : items)
            item->SetIndex(0);
        break;
    case cnLeftToRight:
    case cnTopToBottom: {
        QSet<int> taken;
        for (const TRef<ICartwallItem>& item : items) {
            const TCartwallRect rect = item->GetRect();
            // A number belongs to the item's top left cell and counts from 1. In a grid 5 wide,
            // Left 2 and Top 1 give 1 * 5 + 2 + 1 = 8. Counted by columns in a grid 4 high, the
            // same cell gives 2 * 4 + 1 + 1 = 10.
            const int number = numbering == cnLeftToRight ? rect.Top * grid.width() + rect.Left + 1
                                                          : rect.Left * grid.height() + rect.Top + 1;
            // The first item in list order keeps a number and later ones get 0. This also happens
            // beyond the grid's edge: in a grid 5 wide, Left 5 and Top 0 give 6, the same as Left
            // 0 and Top 1.
            item->SetIndex(taken.contains(number) ? 0 : number);
            taken.insert(number);
        }
        break;
    }
    case cnLeftToRightOccupied:
    case cnTopToBottomOccupied: {
        QList<TRef<ICartwallItem>> sorted = items;
        const bool byRow = numbering == cnLeftToRightOccupied;
        // Numbers only the occupied places, without gaps. Items at Left 3 Top 0, Left 0 Top 1 and
        // Left 1 Top 1 get 1, 2 and 3 by rows, but 3, 1 and 2 by columns. The stable sort keeps
        // list order for items in the same place, so their numbers do not jump between updates.
        std::stable_sort(sorted.begin(), sorted.end(), [&](const TRef<ICartwallItem>& a, const TRef<ICartwallItem>& b) {
            const TCartwallRect ra = a->GetRect();
            const TCartwallRect rb = b->GetRect();
            return byRow ? std::pair(ra.Top, ra.Left) < std::pair(rb.Top, rb.Left)
                         : std::pair(ra.Left, ra.Top) < std::pair(rb.Left, rb.Top);
        });
        for (int index = 0; index < sorted.size(); ++index)
            sorted[index]->SetIndex(index + 1);
        break;
    }
    }
}

void TCartwallPageControl::FireTriggers(ICartwallItem* iItem, TCartwallTriggerCondition iCondition)
{
    // The trigger message was posted earlier, and the item may have left the page since then.
    if (fList->IndexOf(iItem) < 0)
        return;
    const TRef<ICartwallTriggerList> triggers = iItem->GetTriggers();
    // The matching triggers are collected first and carried out after the read scope has ended, so
    // the list is not locked while players start and stop. The references keep the triggers alive
    // until then.
    QList<TRef<ICartwallTrigger>> due;
    {
        const TReadScope<ICartwallTriggerList> read(*triggers);
        for (int index = 0; index < triggers->GetCount(); ++index) {
            const TRef<ICartwallTrigger> trigger = triggers->GetItem(index);
            if (trigger->GetCondition() == iCondition)
                due.append(trigger);
        }
    }
    const ICartPlayerControl* own = PlayerOf(iItem);
    for (const TRef<ICartwallTrigger>& trigger : due) {
        // The other item is looked up on this page at the moment the trigger fires. If its ID is
        // not found, other is nullptr and the start, stop or fade does nothing.
        ICartPlayerControl* other = PlayerOf(fList->FindByUniqueID(trigger->GetOtherItem()).Get());
        switch (trigger->GetAction()) {
        case taStartItem:
            if (other)
                other->Play();
            break;
        case taStopItem:
            if (other)
                other->Stop();
            break;
        case taFadeOutItem:
            if (other)
                other->FadeOut();
            break;
        case taStopAllOnThisPage:
        case taFadeOutAllOnThisPage:
            for (int index = 0; index < fList->GetCount(); ++index) {
                ICartPlayerControl* player = fList->PlayerAt(index);
                // The item that fired the trigger is spared; otherwise a cart set to stop all
                // others when it starts would stop itself.
                if (!player || player == own)
                    continue;
                if (trigger->GetAction() == taStopAllOnThisPage)
                    player->StopOrFadeOut();
                else
                    player->FadeOut();
            }
            break;
        case taNothing:
            break;
        }
        const TRef<IActionList> actions = trigger->GetAdditionalActions();
        // The additional actions run after the main one and do not depend on it: they also run for
        // taNothing and when the other item was not found.
        if (actions && actions->GetCount() > 0) {
            if (ISystemLog* log = Instance()->GetSystemLog())
                log->Log(lcInfo, QStringLiteral("Cartwall item %1 (%2): running the additional actions of a trigger")
                                     .arg(iItem->GetIndex())
                                     .arg(iItem->GetID()));
            actions->ExecuteAsync(-1, 0.0);
        }
    }
}

// ---- page files ----

void TCartwallPageControl::SaveToFile(const QString& iFilename)
{
    RunInUpdate([&] {
        // The document is written first. If that throws, file name and modified flag keep their
        // old values, and the page still counts as unsaved.
        const TRef<ISXMLDocument> document = GetXMLDoc();
        document->SaveToFile(iFilename, true);
        fFilename = iFilename;
        // Also records the hash of what was just written, so the next real edit is noticed.
        SetModified(false);
        MarkChanged(cAllChanges);
    });
}

void TCartwallPageControl::LoadFromFile(const QString& iFilename)
{
    // Read before anything changes: a failure leaves the page as it is.
    const TRef<ISXMLDocument> document = LoadCartwallXMLFile(iFilename);
    // An empty document is refused here, still ahead of the update that replaces the page's
    // content.
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    if (!root)
        throw EMessage(QStringLiteral("No document element in %1").arg(iFilename));
    RunInUpdate([&] {
        // The suffix alone decides on the format, in upper or lower case. Pages in the present
        // format take over the file name, so a later save can go to the same place.
        if (QFileInfo(iFilename).suffix().toLower() != QLatin1String("kvc")) {
            LoadFromXML(root.Get());
            fFilename = iFilename;
        } else {
            TRef<ISXMLNode> cartwall;
            if (root->TrySelectNode(QStringLiteral("CartWall"), cartwall) && cartwall) {
                LoadFromV4XML(cartwall.Get());
                // An imported page takes its caption from the file: "Jingles.kvc" gives "Jingles".
                // fFilename is not set on this path.
                SetCaption(QFileInfo(iFilename).completeBaseName());
            }
        }
        SetModified(false);
    });
}

void TCartwallPageControl::LoadFromV4XML(ISXMLNode* iNode)
{
    if (!iNode)
        return;
    // Builds the page in two passes. The first makes an item for each filled slot and notes its ID
    // under the slot's position; the second translates the slot numbers in the triggers into those
    // IDs. One pass would not do, as a trigger may point to a slot further down.
    RunInUpdate([&] {
        fList->Clear();
        const TRef<ISXMLNodeList> slotNodes = iNode->GetChildNodes();
        const int slotCount = slotNodes->GetCount();
        QStringList slotIDs;
        QList<TRef<ICartwallTrigger>> created;
        for (int slot = 0; slot < slotCount; ++slot) {
            // One entry is added per child node, even for nodes that are skipped below, so that
            // the position in slotIDs stays equal to the position in the file.
            slotIDs.append(QString());
            const TRef<ISXMLNode> node = slotNodes->GetItem(slot);
            if (node->GetNodeName() != QLatin1String("CartSlot"))
                continue;
            TRef<ICartwallItem> current;
            TRef<IPlaylist> playlist;
            const TRef<ISXMLNodeList> children = node->GetChildNodes();
            for (int index = 0; index < children->GetCount(); ++index) {
                const TRef<ISXMLNode> child = children->GetItem(index);
                const QString name = child->GetNodeName();
                if (name == QLatin1String("Stack") || name == QLatin1String("Content")) {
                    playlist = Instance()->GetFactory()->CreatePlaylist();
                    playlist->LoadFromXML(child.Get());
                    // An empty stack yields no item, and current stays unset, so triggers that
                    // follow in this slot are passed over.
                    if (playlist->GetCount() < 1)
                        continue;
                    QPoint cell;
                    // With the grid full, this leaves the loop over the slot's children, and the
                    // slot ends without an item.
                    if (!GetFirstFreeSpot(QPoint(0, 0), cell))
                        break;
                    // Only the first entry of a stack is taken over, as a copy, because the
                    // playlist read here is just a temporary carrier.
                    const TRef<IPlaylistItem> playlistItem =
                        QueryForced<IPlaylistItem>(playlist->GetItem(0)->Clone());
                    const TRef<TAudioCartwallItem> item =
                        MakeInstanceObject<TAudioCartwallItem>(Instance(), playlistItem);
                    item->SetRect(TCartwallRect{cell.x(), cell.y(), cell.x() + 1, cell.y() + 1});
                    fList->Add(item.Get());
                    current = item;
                    // Read after Add, since CheckInsert may have given the item a new ID while it
                    // was being added.
                    slotIDs[slot] = item->GetID();
                } else if (name == QLatin1String("Triggers") && current) {
                    // Triggers are attached to the item made earlier in the same slot, so they
                    // count only if they come after its content in the file.
                    const TRef<ISXMLNodeList> triggers = child->GetChildNodes();
                    for (int t = 0; t < triggers->GetCount(); ++t) {
                        const TRef<ISXMLNode> element = triggers->GetItem(t);
                        if (element->GetNodeName() != QLatin1String("Trigger"))
                            continue;
                        // Unknown types are skipped without an error, and no trigger is made for
                        // them.
                        const QString type = element->GetAttribute(QStringLiteral("type"));
                        TCartwallTriggerAction action = taStartItem;
                        if (type == QLatin1String("START"))
                            action = taStartItem;
                        else if (type == QLatin1String("STOP"))
                            action = taStopItem;
                        else if (type == QLatin1String("FADE"))
                            action = taFadeOutItem;
                        else
                            continue;
                        const TRef<TCartwallTrigger> trigger = MakeInstanceObject<TCartwallTrigger>(Instance());
                        trigger->SetCondition(tcOnStart);
                        trigger->SetAction(action);
                        // Holds the slot number as text for now; the loop at the end replaces it
                        // with an item ID.
                        trigger->SetOtherItem(element->GetAttribute(QStringLiteral("player")));
                        current->GetTriggers()->Add(trigger.Get());
                        created.append(trigger);
                    }
                }
            }
        }
        // Slot numbers become the IDs of the items those slotNodes produced.
        for (const TRef<ICartwallTrigger>& trigger : created) {
            bool isNumber = false;
            // The numbers count from 0: "2" becomes the ID of the item from the third child node.
            // Text that is no number, or a number outside the slots, is left as it stands.
            const int slot = trigger->GetOtherItem().toInt(&isNumber);
            if (isNumber && slot >= 0 && slot < slotCount)
                trigger->SetOtherItem(slotIDs[slot]);
        }
    });
}
